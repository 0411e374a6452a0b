#include "chart/qt/tchartlinegraph.h"

#include <qcustomplot.h>

#include <QVBoxLayout>
#include <array>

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

// Top-left corner of the legend, in pixels from the top-left corner of the plot widget.
constexpr int kLegendLeft = 100;
constexpr int kLegendTop = 34;
constexpr double kLegendCornerRadius = 6.0;

// Legend at a fixed pixel position of the plot (not of the axis rect), in a rounded frame.
class TRoundedLegend : public QCPLegend {
 public:
  void update(UpdatePhase aPhase) override {
    // The inset layout has sized the legend to its contents; only its place is changed.
    if (aPhase == upLayout) setOuterRect(QRect(QPoint(kLegendLeft, kLegendTop), mOuterRect.size()));
    QCPLegend::update(aPhase);
  }

 protected:
  void draw(QCPPainter* aPainter) override {
    aPainter->setBrush(getBrush());
    aPainter->setPen(getBorderPen());
    aPainter->drawRoundedRect(QRectF(mOuterRect), kLegendCornerRadius, kLegendCornerRadius);
  }
};

void replaceLegend(QCustomPlot& aPlot) {
  auto* inset = aPlot.axisRect()->insetLayout();
  inset->remove(aPlot.legend);  // deletes the default legend
  auto* legend = new TRoundedLegend;
  aPlot.legend = legend;
  inset->addElement(legend, Qt::AlignLeft | Qt::AlignTop);
  legend->setLayer(QLatin1String("legend"));
  legend->setVisible(false);  // shown once it lists a line
}

}  // namespace

TChartForm::TChartForm(QWidget* aParent) : QWidget(aParent) {
  auto* chart = new QCustomPlot(this);
  fChart = chart;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chart);

  chart->setBackground(kAzure);
  chart->axisRect()->setBackground(kSkyBlue);
  chart->setPlottingHint(QCP::phFastPolylines, true);
  chart->setAutoAddPlottableToLegend(true);

  chart->plotLayout()->insertRow(0);
  fTitle = new QCPTextElement(chart, QStringLiteral("TChart"),
                              QFont(chart->font().family(), 12, QFont::Bold));
  chart->plotLayout()->addElement(0, 0, fTitle);

  replaceLegend(*chart);
  chart->setAntialiasedElement(QCP::aeLegend, true);

  // Dragging with the left button zooms into the rectangle; a double click shows all again.
  chart->setSelectionRectMode(QCP::srmZoom);
  chart->selectionRect()->setPen(QPen(kSilver));
  chart->selectionRect()->setBrush(Qt::NoBrush);
  chart->setInteraction(QCP::iRangeZoom, true);
  connect(chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) {
    if (!fChart) return;
    fitAxes();
    fChart->replot();
  });
}

TChartForm::~TChartForm() {
  // The plot may live in another widget since alignGraph; it belongs to this window anyway.
  delete fChart.data();
}

void TChartForm::alignGraph(QWidget* aParent) {
  if (!fChart || aParent == nullptr) return;
  QLayout* layout = aParent->layout();
  if (layout == nullptr) {
    auto* box = new QVBoxLayout(aParent);
    box->setContentsMargins(0, 0, 0, 0);
    layout = box;
  }
  layout->addWidget(fChart);  // reparents the plot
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
  curve->setPen(QPen(kPalette[fLines.size() % kPalette.size()], 1));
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
  scheduleUpdate();
}

void TChartForm::addPoint(int aIndex, double aX, double aY) {
  line(aIndex)->addData(aX, aY);  // parameter t continues after the last point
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
  scheduleUpdate();
}

void TChartForm::setLineTitle(int aIndex, const std::string& aTitle) {
  line(aIndex)->setName(QString::fromStdString(aTitle));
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
  // An empty legend would show as a bare frame.
  fChart->legend->setVisible(fChart->legend->itemCount() > 0);
  fChart->replot();
}

void TChartForm::fitAxes() {
  fChart->rescaleAxes();
  // A small margin keeps the extreme points off the frame of the plot area.
  for (QCPAxis* axis : {fChart->xAxis, fChart->yAxis}) {
    const QCPRange range = axis->range();
    const double margin = range.size() * 0.02;
    if (margin > 0) axis->setRange(range.lower - margin, range.upper + margin);
  }
}

}  // namespace kvt
