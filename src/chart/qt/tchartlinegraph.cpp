// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/qt/tchartlinegraph.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSvgGenerator>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <vector>

#include "model/exceptions.h"

namespace kvt {

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kAzure(0xF0, 0xFF, 0xFF);
const QColor kPanelColour(0xEC, 0xF6, 0xF7);  // ARGB FFECF6F7
const QColor kSilver(0xC0, 0xC0, 0xC0);

// Line colours, handed out in turn as lines are created.
const std::array<QColor, 12> kPalette = {
    QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xFF, 0xA5, 0x00),
    QColor(0x00, 0x00, 0xFF), QColor(0x80, 0x00, 0x80), QColor(0x00, 0x80, 0x80),
    QColor(0x80, 0x80, 0x00), QColor(0xFF, 0x00, 0xFF), QColor(0x8B, 0x45, 0x13),
    QColor(0x00, 0x00, 0x80), QColor(0x2E, 0x8B, 0x57), QColor(0x69, 0x69, 0x69)};

// Line styles, the next one after each round of the colours: 60 lines differ in colour or
// style.
const std::array<Qt::PenStyle, 5> kLineStyles = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                 Qt::DashDotLine, Qt::DashDotDotLine};

// The pen of the n-th line created.
QPen linePen(std::size_t aNumber) {
  const Qt::PenStyle style = kLineStyles[(aNumber / kPalette.size()) % kLineStyles.size()];
  QPen pen(kPalette[aNumber % kPalette.size()], style == Qt::SolidLine ? 1.0 : 1.5);
  pen.setStyle(style);
  return pen;
}

constexpr int kLegendMaxWidth = 220;
constexpr double kReadoutPixels = 10.0;  // how near the cursor a point must be to be read out

// The unit in the last pair of parentheses of an axis title ("indentation load (mN)" -> "mN").
QString unitOfTitle(const QString& aTitle) {
  const int open = aTitle.lastIndexOf(QLatin1Char('('));
  const int close = aTitle.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close <= open) return QString();
  return aTitle.mid(open + 1, close - open - 1);
}

QString withUnit(double aValue, const QString& aUnit) {
  const QString number = QString::number(aValue, 'g', 6);
  return aUnit.isEmpty() ? number : number + QLatin1Char(' ') + aUnit;
}

// The export's legend: the smallest text size still read without effort, the part of the
// picture's width the legend column may take at most, and the room around the legend frame
// within its column (the frame's pen draws one pixel right of and below its rect).
constexpr double kMinLegendPointSize = 7.0;
constexpr double kMaxLegendShare = 0.45;
const QMargins kLegendBoxMargins(4, 2, 8, 8);

// Runs the plot's layout for a picture of aSize, as drawing one does.
void layOutAt(QCustomPlot& aPlot, const QSize& aSize) {
  aPlot.setViewport(QRect(QPoint(0, 0), aSize));
  QCPLayoutGrid* layout = aPlot.plotLayout();
  layout->update(QCPLayoutElement::upPreparation);
  layout->update(QCPLayoutElement::upMargins);
  layout->update(QCPLayoutElement::upLayout);
}

// While alive, the plot is laid out for an export: a column right of the axis rect holds a
// legend of the lines, or a note with their number when they cannot be listed readably in
// the room there. Undone (the column removed, the viewport back) when destroyed.
class TExportArrangement {
 public:
  // aLines: the lines in the order of the legend on screen; aSize: the picture's size.
  TExportArrangement(QCustomPlot& aPlot, const QCPTextElement& aTitle,
                     const std::vector<QCPCurve*>& aLines, const QSize& aSize)
      : fPlot(aPlot), fViewport(aPlot.viewport()), fBaseFont(aPlot.legend->font()) {
    if (fBaseFont.pointSizeF() <= 0) fBaseFont.setPointSizeF(9);
    if (!aLines.empty()) {
      fBox = new QCPLayoutGrid;
      fPlot.plotLayout()->addElement(1, 1, fBox);
      fBox->setMargins(kLegendBoxMargins);
      // Below the legend, an empty element takes the rest of the height: a row is no taller
      // than its elements allow, and the legend alone would cut the plot's row to its height.
      fBox->addElement(1, 0, new QCPLayoutElement(&fPlot));
      // Laid out with the column still empty, the box shows the room the legend has.
      layOutAt(fPlot, aSize);
      const QSize room(static_cast<int>(kMaxLegendShare * aSize.width()) -
                           kLegendBoxMargins.left() - kLegendBoxMargins.right(),
                       fBox->rect().height());
      if (!listLines(aLines, room)) showCount(static_cast<int>(aLines.size()));
      fLegend->setMaximumSize(fLegend->minimumOuterSizeHint());
    }
    layOutAt(fPlot, aSize);
    record(aTitle, aSize);
  }
  ~TExportArrangement() {
    if (fBox != nullptr) {
      fPlot.plotLayout()->remove(fBox);  // deletes the legend with it
      fPlot.plotLayout()->simplify();
    }
    fPlot.setViewport(fViewport);
    fPlot.replot();
  }
  TExportArrangement(const TExportArrangement&) = delete;
  TExportArrangement& operator=(const TExportArrangement&) = delete;

  const TChartForm::TExportLayout& layout() const { return fLayout; }

 private:
  // A new, empty legend in the column, replacing the one before.
  void newLegend(double aPointSize) {
    if (fLegend != nullptr) fBox->remove(fLegend);
    fLegend = new QCPLegend;
    fBox->addElement(0, 0, fLegend);
    fLegend->setLayer(QStringLiteral("legend"));
    fLegend->setSizeConstraintRect(QCPLayoutElement::scrOuterRect);
    fLegend->setFillOrder(QCPLayoutGrid::foRowsFirst, false);
    QFont font = fBaseFont;
    font.setPointSizeF(aPointSize);
    fLegend->setFont(font);
    const int textHeight = QFontMetrics(font).height();
    fLegend->setIconSize(2 * textHeight, textHeight);
    fLegend->setIconTextPadding(std::max(3, textHeight / 3));
    fLegend->setRowSpacing(1);
    fLegend->setColumnSpacing(textHeight);
    fLegend->setMargins(QMargins(6, 4, 6, 4));
  }

  // Puts the lines into aRows rows, column after column.
  void wrapInto(int aRows) {
    fLegend->setWrap(aRows);
    fLegend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
  }

  // Lists the lines in the largest text size, down to the smallest readable one, whose
  // columns fit into aRoom; false when none does.
  bool listLines(const std::vector<QCPCurve*>& aLines, const QSize& aRoom) {
    const int count = static_cast<int>(aLines.size());
    for (double size = fBaseFont.pointSizeF(); size >= kMinLegendPointSize - 1e-9; size -= 1) {
      newLegend(size);
      for (QCPCurve* line : aLines) fLegend->addItem(new QCPPlottableLegendItem(fLegend, line));
      const QMargins margins = fLegend->margins();
      const int spacing = fLegend->rowSpacing();
      const int rowHeight = fLegend->item(0)->minimumOuterSizeHint().height() + spacing;
      int rows = std::min(count, (aRoom.height() - margins.top() - margins.bottom() + spacing) /
                                     std::max(1, rowHeight));
      if (rows < 1) continue;
      // As few rows as the columns need, so that the last column is not much shorter.
      const int columns = (count + rows - 1) / rows;
      rows = (count + columns - 1) / columns;
      wrapInto(rows);
      while (rows > 1 && fLegend->minimumOuterSizeHint().height() > aRoom.height())
        wrapInto(--rows);
      const QSize needed = fLegend->minimumOuterSizeHint();
      if (needed.height() <= aRoom.height() && needed.width() <= aRoom.width()) return true;
    }
    return false;
  }

  void showCount(int aCount) {
    newLegend(fBaseFont.pointSizeF());
    const QString note = aCount == 1
                             ? QStringLiteral("1 curve (no room to list it)")
                             : QStringLiteral("%1 curves (no room to list them)").arg(aCount);
    fNote = new QCPTextElement(&fPlot, note, fLegend->font());
    fLegend->addElement(0, 0, fNote);
    fNote->setLayer(QStringLiteral("legend"));
  }

  void record(const QCPTextElement& aTitle, const QSize& aSize) {
    fLayout.size = aSize;
    fLayout.title = aTitle.rect();
    fLayout.plotArea = fPlot.axisRect()->rect();
    if (fLegend == nullptr) return;
    fLayout.legendFrame = fLegend->outerRect().adjusted(0, 0, 1, 1);
    fLayout.legendPointSize = fLegend->font().pointSizeF();
    if (fNote != nullptr) fLayout.note = fNote->text();
    for (int i = 0; i < fLegend->itemCount(); ++i) {
      auto* item = qobject_cast<QCPPlottableLegendItem*>(fLegend->item(i));
      if (item == nullptr) continue;
      fLayout.listed << item->plottable()->name();
      fLayout.entries.push_back(item->outerRect());
    }
  }

  QCustomPlot& fPlot;
  QRect fViewport;  // of the plot on screen
  QFont fBaseFont;
  QCPLayoutGrid* fBox = nullptr;  // the legend's column
  QCPLegend* fLegend = nullptr;
  QCPTextElement* fNote = nullptr;
  TChartForm::TExportLayout fLayout;
};

}  // namespace

TChartForm::TChartForm(QWidget* aParent) : QWidget(aParent) {
  auto* view = new QWidget(this);
  fView = view;
  auto* own = new QVBoxLayout(this);
  own->setContentsMargins(0, 0, 0, 0);
  own->addWidget(view);

  auto* chart = new QCustomPlot(view);
  fChart = chart;
  chart->setBackground(kAzure);
  chart->axisRect()->setBackground(kSkyBlue);
  chart->setPlottingHint(QCP::phFastPolylines, true);
  chart->setAutoAddPlottableToLegend(true);

  chart->plotLayout()->insertRow(0);
  fTitle = new QCPTextElement(chart, QStringLiteral("TChart"),
                              QFont(chart->font().family(), 12, QFont::Bold));
  chart->plotLayout()->addElement(0, 0, fTitle);

  // The plot's own legend is used only for exports, beside the plot; on screen the legend list
  // stands beside the plot, so it never covers a curve and scrolls when it is long.
  chart->legend->setVisible(false);
  chart->setAntialiasedElement(QCP::aeLegend, true);

  // Dragging with the left button zooms into the rectangle (or pans, in pan mode); the wheel
  // zooms; a double click or "Reset view" shows all again.
  chart->setSelectionRectMode(QCP::srmZoom);
  chart->selectionRect()->setPen(QPen(kSilver));
  chart->selectionRect()->setBrush(Qt::NoBrush);
  chart->setInteraction(QCP::iRangeZoom, true);
  connect(chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { resetView(); });
  connect(chart, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* aEvent) { fReadout->setText(readoutAt(aEvent->position())); });
  chart->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chart, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { showContextMenu(aPos); });

  fLegend = new QListWidget(view);
  fLegend->setObjectName(QStringLiteral("chartLegend"));
  fLegend->setSelectionMode(QAbstractItemView::NoSelection);
  fLegend->setIconSize(QSize(24, 14));
  fLegend->setFocusPolicy(Qt::NoFocus);
  fLegend->setMaximumWidth(kLegendMaxWidth);
  fLegend->setVisible(false);  // shown once it lists a line

  createTools();

  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(fTools);
  top->addWidget(fReadout, 1);
  column->addLayout(top);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(chart, 1);
  row->addWidget(fLegend);
  column->addLayout(row, 1);
}

void TChartForm::createTools() {
  fTools = new QToolBar(fView);
  fTools->setObjectName(QStringLiteral("chartTools"));
  fTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fTools->setStyleSheet(QStringLiteral("QToolBar { border: none; background: transparent; }"));
  fResetAction = fTools->addAction(QStringLiteral("Reset view"), this, [this] { resetView(); });
  fResetAction->setToolTip(QStringLiteral("Show all curves again (also: double click)"));
  fPanAction = fTools->addAction(QStringLiteral("Pan"));
  fPanAction->setCheckable(true);
  fPanAction->setToolTip(
      QStringLiteral("Drag to move the view; off: drag a rectangle to zoom. The wheel zooms."));
  connect(fPanAction, &QAction::toggled, this, [this](bool aOn) { setPanMode(aOn); });
  fLegendAction = fTools->addAction(QStringLiteral("Legend"));
  fLegendAction->setCheckable(true);
  fLegendAction->setChecked(true);
  connect(fLegendAction, &QAction::toggled, this, [this](bool aOn) { setLegendShown(aOn); });
  fExportAction =
      fTools->addAction(QStringLiteral("Export..."), this, [this] { exportWithDialog(); });
  fExportAction->setToolTip(QStringLiteral("Save the chart as PNG, SVG or PDF"));
  fReadout = new QLabel(fView);
  fReadout->setObjectName(QStringLiteral("chartReadout"));
  fReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

TChartForm::~TChartForm() {
  // The view may live in another widget since alignGraph; it belongs to this window anyway.
  delete fView.data();
}

void TChartForm::alignGraph(QWidget* aParent) {
  if (!fView || aParent == nullptr) return;
  QLayout* layout = aParent->layout();
  if (layout == nullptr) {
    auto* box = new QVBoxLayout(aParent);
    box->setContentsMargins(0, 0, 0, 0);
    layout = box;
  }
  layout->addWidget(fView);  // reparents the view
  fChart->setBackground(kPanelColour);
  // Indexes handed out already stay taken.
  if (fLines.empty()) fLastIdx = 1;
  scheduleUpdate();
}

void TChartForm::setChartCaption(const std::string& aCaption) {
  fTitle->setText(QString::fromStdString(aCaption));
  scheduleUpdate();
}

QString TChartForm::chartCaption() const { return fTitle->text(); }

void TChartForm::setLeftAxisTitle(const std::string& aTitle) {
  fChart->yAxis->setLabel(QString::fromStdString(aTitle));
  scheduleUpdate();
}

void TChartForm::setBottomAxisTitle(const std::string& aTitle) {
  fChart->xAxis->setLabel(QString::fromStdString(aTitle));
  scheduleUpdate();
}

int TChartForm::addLine() {
  auto* curve = new QCPCurve(fChart->xAxis, fChart->yAxis);
  curve->setPen(linePen(fLines.size()));
  curve->setName(QStringLiteral(" "));
  curve->setVisible(true);
  const int index = fLastIdx++;
  fLines[index] = curve;
  scheduleUpdate();
  return index;
}

QCPCurve* TChartForm::line(int aIndex) const {
  auto it = fLines.find(aIndex);
  if (it == fLines.end()) throw RangeError("chart line " + std::to_string(aIndex) + " not found");
  return it->second;
}

void TChartForm::clearLine(int aIndex) {
  line(aIndex)->data()->clear();
  fReadoutIndexes.erase(aIndex);
  scheduleUpdate();
}

void TChartForm::addPoint(int aIndex, double aX, double aY) {
  line(aIndex)->addData(aX, aY);  // parameter t continues after the last point
  fReadoutIndexes.erase(aIndex);
  scheduleUpdate();
}

void TChartForm::addPoints(int aIndex, std::span<const double> aX, std::span<const double> aY) {
  if (aX.size() != aY.size()) {
    throw RangeError("chart line " + std::to_string(aIndex) + ": " + std::to_string(aX.size()) +
                     " x values but " + std::to_string(aY.size()) + " y values");
  }
  auto data = line(aIndex)->data();
  double t = data->isEmpty() ? 0.0 : (data->constEnd() - 1)->t + 1.0;
  QVector<QCPCurveData> points;
  points.reserve(static_cast<qsizetype>(aX.size()));
  for (std::size_t i = 0; i < aX.size(); ++i) points.append(QCPCurveData(t++, aX[i], aY[i]));
  data->add(points, true);
  fReadoutIndexes.erase(aIndex);
  scheduleUpdate();
}

void TChartForm::setLineTitle(int aIndex, const std::string& aTitle) {
  line(aIndex)->setName(QString::fromStdString(aTitle));
  scheduleUpdate();
}

void TChartForm::setLineVisible(int aIndex, bool aVisible) {
  QCPCurve* curve = line(aIndex);
  curve->setVisible(aVisible);
  if (aVisible)
    curve->addToLegend();
  else
    curve->removeFromLegend();
  scheduleUpdate();
}

void TChartForm::scheduleUpdate() {
  if (fUpdatePending) return;
  fUpdatePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (fUpdatePending) runUpdate();
      },
      Qt::QueuedConnection);
}

void TChartForm::updateNow() {
  if (fUpdatePending) runUpdate();
  if (fChart) fChart->replot(QCustomPlot::rpImmediateRefresh);
}

void TChartForm::runUpdate() {
  fUpdatePending = false;
  if (!fChart) return;
  fitAxes();
  // A legend that appears or changes its width resizes the plot, which replots it; only
  // without such a resize is the replot left to do here, so that an update draws once.
  const QSize before = fChart->size();
  refreshLegend();
  if (fView->layout() != nullptr && fView->isVisible()) fView->layout()->activate();
  if (fChart->size() == before || !fChart->isVisible()) fChart->replot();
}

std::vector<QCPCurve*> TChartForm::orderedLegendLines() const {
  std::vector<QCPCurve*> lines;
  for (const auto& [index, curve] : fLines)
    if (curve->visible()) lines.push_back(curve);
  return lines;
}

void TChartForm::refreshLegend() {
  fLegend->clear();
  int width = 0;
  const QFontMetrics fm = fLegend->fontMetrics();
  for (const auto& [index, curve] : fLines) {
    if (!curve->visible()) continue;
    // The line's colour and style, drawn thick enough to be told apart.
    QPixmap swatch(24, 14);
    swatch.fill(Qt::transparent);
    {
      QPainter painter(&swatch);
      QPen pen = curve->pen();
      pen.setWidthF(2.5);
      painter.setPen(pen);
      painter.drawLine(0, 7, 24, 7);
    }
    auto* item = new QListWidgetItem(QIcon(swatch), curve->name(), fLegend);
    item->setData(Qt::UserRole, index);
    item->setToolTip(curve->name());
    width = std::max(width, fm.horizontalAdvance(curve->name()));
  }
  // Icon, spacing, frame and a scroll bar.
  const int wanted = width + 24 + 12 + 2 * fLegend->frameWidth() +
                     fLegend->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  fLegend->setFixedWidth(std::min(kLegendMaxWidth, std::max(60, wanted)));
  fLegend->setVisible(fLegend->count() > 0 && fLegendAction->isChecked());
}

// Room between the extreme points and the frame of the plot area, as a part of the range.
constexpr double kHeadroom = 0.06;

void TChartForm::fitAxes() {
  bool any = false;
  for (const auto& [index, curve] : fLines)
    any = any || (curve->visible() && !curve->data()->isEmpty());
  if (!any) return;  // nothing shown: the ranges stay as they are
  fChart->rescaleAxes(true);
  // A small margin keeps the extreme points off the frame of the plot area.
  for (QCPAxis* axis : {fChart->xAxis, fChart->yAxis}) {
    const QCPRange range = axis->range();
    const double margin = range.size() * kHeadroom;
    if (margin > 0) axis->setRange(range.lower - margin, range.upper + margin);
  }
}

void TChartForm::resetView() {
  if (!fChart) return;
  fitAxes();
  fChart->replot();
}

void TChartForm::setPanMode(bool aPan) {
  fChart->setSelectionRectMode(aPan ? QCP::srmNone : QCP::srmZoom);
  fChart->setInteraction(QCP::iRangeDrag, aPan);
  if (fPanAction->isChecked() != aPan) fPanAction->setChecked(aPan);
}

bool TChartForm::panMode() const { return fChart->interactions().testFlag(QCP::iRangeDrag); }

void TChartForm::setLegendShown(bool aShown) {
  if (fLegendAction->isChecked() != aShown) fLegendAction->setChecked(aShown);
  fLegend->setVisible(aShown && fLegend->count() > 0);
}

bool TChartForm::legendShown() const { return fLegendAction->isChecked(); }

bool TChartForm::exportTo(const QString& aFileName, QString* aError) {
  auto fail = [&](const QString& aText) {
    if (aError != nullptr) *aError = aText;
    return false;
  };
  if (!fChart) return fail(QStringLiteral("no chart"));
  if (fUpdatePending) runUpdate();
  const QString suffix = QFileInfo(aFileName).suffix().toLower();
  const int width = std::max(fChart->width(), 800);
  const int height = std::max(fChart->height(), 500);
  TExportArrangement arrangement(*fChart, *fTitle, orderedLegendLines(), QSize(width, height));
  fLastExport = arrangement.layout();
  bool written = false;
  if (suffix == QLatin1String("png")) {
    written = fChart->savePng(aFileName, width, height);
  } else if (suffix == QLatin1String("pdf")) {
    written = fChart->savePdf(aFileName, width, height);
  } else if (suffix == QLatin1String("svg")) {
    QFile probe(aFileName);
    if (probe.open(QIODevice::WriteOnly)) {
      probe.close();
      QSvgGenerator generator;
      generator.setFileName(aFileName);
      generator.setSize(QSize(width, height));
      generator.setViewBox(QRect(0, 0, width, height));
      generator.setTitle(fTitle->text());
      // Text is measured for the screen; at the screen's resolution it is drawn that size too.
      generator.setResolution(fChart->logicalDpiX());
      QCPPainter painter;
      written = painter.begin(&generator);
      if (written) {
        fChart->toPainter(&painter, width, height);
        written = painter.end();
      }
    }
  } else {
    return fail(QStringLiteral("unknown file type \"%1\": use .png, .svg or .pdf").arg(suffix));
  }
  if (!written || QFileInfo(aFileName).size() == 0)
    return fail(QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(aFileName)));
  return true;
}

QString TChartForm::exportWithDialog() {
  const QString filter =
      QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");
  QString selected;
  QString file = fSaveChooser ? fSaveChooser(fView, filter, &selected)
                              : QFileDialog::getSaveFileName(fView, QStringLiteral("Export chart"),
                                                             QString(), filter, &selected);
  if (file.isEmpty()) return QString();
  // A name without extension takes the chosen filter's ("SVG drawing (*.svg)": .svg).
  if (QFileInfo(file).suffix().isEmpty()) {
    const qsizetype star = selected.indexOf(QStringLiteral("(*."));
    const qsizetype end = selected.indexOf(QLatin1Char(')'), star);
    const QString suffix = star >= 0 && end > star + 3 ? selected.mid(star + 3, end - star - 3)
                                                       : QStringLiteral("png");
    file += QLatin1Char('.') + suffix;
  }
  QString error;
  if (!exportTo(file, &error)) {
    fReadout->setText(QStringLiteral("Export failed: ") + error);
    return QString();
  }
  fReadout->setText(QStringLiteral("Chart written to ") + QDir::toNativeSeparators(file));
  return file;
}

const TNearestPointIndex& TChartForm::readoutIndexOf(int aIndex, const QCPCurve& aCurve) const {
  const QCPCurveDataContainer* data = aCurve.data().data();
  const auto size = static_cast<std::size_t>(data->size());
  auto it = fReadoutIndexes.find(aIndex);
  // The chart's own changes drop a line's index; the checks below catch points changed
  // through plot() as far as they change the container or its size.
  if (it != fReadoutIndexes.end() && it->second.data == data && it->second.index.lineSize() == size)
    return it->second.index;
  std::vector<double> x;
  std::vector<double> y;
  x.reserve(size);
  y.reserve(size);
  for (auto point = data->constBegin(); point != data->constEnd(); ++point) {
    x.push_back(point->key);
    y.push_back(point->value);
  }
  TReadoutIndex& entry = fReadoutIndexes[aIndex];
  entry.data = data;
  entry.index = TNearestPointIndex(x, y);
  return entry.index;
}

QString TChartForm::readoutAt(const QPointF& aPixel) const {
  if (!fChart) return QString();
  const QCPAxis* xAxis = fChart->xAxis;
  const QCPAxis* yAxis = fChart->yAxis;
  const QCPCurve* best = nullptr;
  double bestDistance = kReadoutPixels * kReadoutPixels;
  double bestX = 0;
  double bestY = 0;
  // The index needs axes whose pixels grow or fall steadily with the value.
  const bool linear =
      xAxis->scaleType() == QCPAxis::stLinear && yAxis->scaleType() == QCPAxis::stLinear;
  const auto toPixelX = [xAxis](double aValue) { return xAxis->coordToPixel(aValue); };
  const auto toPixelY = [yAxis](double aValue) { return yAxis->coordToPixel(aValue); };
  for (const auto& [index, curve] : fLines) {
    if (!curve->visible()) continue;
    if (linear) {
      const auto found = readoutIndexOf(index, *curve)
                             .nearest(toPixelX, toPixelY, aPixel.x(), aPixel.y(), bestDistance);
      if (found) {
        bestDistance = found->distance;
        best = curve;
        bestX = found->x;
        bestY = found->y;
      }
      continue;
    }
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) {
      const double dx = toPixelX(it->key) - aPixel.x();
      const double dy = toPixelY(it->value) - aPixel.y();
      const double distance = dx * dx + dy * dy;
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = curve;
        bestX = it->key;
        bestY = it->value;
      }
    }
  }
  if (best == nullptr) return QString();
  return QStringLiteral("%1: x = %2, y = %3")
      .arg(best->name().trimmed(), withUnit(bestX, unitOfTitle(xAxis->label())),
           withUnit(bestY, unitOfTitle(yAxis->label())));
}

QString TChartForm::readoutText() const { return fReadout->text(); }

void TChartForm::showContextMenu(const QPoint& aPos) {
  QMenu menu(fChart);
  menu.addAction(fResetAction);
  menu.addAction(fPanAction);
  menu.addAction(fLegendAction);
  menu.addSeparator();
  menu.addAction(fExportAction);
  menu.exec(fChart->mapToGlobal(aPos));
}

}  // namespace kvt
