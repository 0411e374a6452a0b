// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>

#include "app/panelWidgets.h"
#include "modes/modeTable.h"

namespace kvt {

namespace {

// Rows of the table above the file's rows: the quantity and the unit of each column.
constexpr int kQuantityRow = 0;
// The two index constants address fChoiceRows as well, whose two rows are these and nothing else.
constexpr int kUnitRow = 1;
// Row r of a section lands in table row kFirstFileRow + r: the file's first row is table row 2,
// and 100 rows make a table of 102.
constexpr int kFirstFileRow = 2;

// Joins type, group and caption with commas, as in "Scratch, series, ..." followed by the trimmed
// caption. Both conditions have two outcomes: whatever is not indentation reads as scratch,
// whatever is not a series as a single measurement.
QString modeCaption(const TModeInfo& aInfo) {
  const QString type = aInfo.type == TMeasurementType::indentation ? QStringLiteral("Indentation")
                                                                   : QStringLiteral("Scratch");
  const QString group = aInfo.group == TModeGroup::series ? QStringLiteral("series")
                                                          : QStringLiteral("single measurement");
  return type + QStringLiteral(", ") + group + QStringLiteral(", ") +
         QString::fromUtf8(aInfo.caption).trimmed();
}

// The unknown quantity gets a text of its own, "none", and so can stand as an entry in a column's
// box. The name is passed with its length, so no terminating zero is relied upon.
QString quantityCaption(TQuantity aQuantity) {
  if (aQuantity == TQuantity::unknown) return QStringLiteral("none");
  return QString::fromUtf8(quantityName(aQuantity).data(),
                           static_cast<int>(quantityName(aQuantity).size()));
}

// A character that is not listed ends in the default branch and reads as a file of one column.
QString separatorName(char aSeparator) {
  switch (aSeparator) {
    case '\t':
      return QStringLiteral("tab-separated");
    case ';':
      return QStringLiteral("semicolon-separated");
    case ',':
      return QStringLiteral("comma-separated");
    case ' ':
      return QStringLiteral("blank-separated");
    default:
      return QStringLiteral("one column");
  }
}

// The layout's column of the section's table, nullptr when it has none.
const TColumnInfo* layoutColumn(const TFilePreview& aPreview, const TPreviewSection& aSection,
                                int aColumn) {
  // A negative table index marks a section without a table in the layout. Columns are matched by
  // their number, counted from 1, and not by their place in the list. The result points into
  // aPreview and must not outlive it.
  if (aSection.table < 0) return nullptr;
  for (const TColumnInfo& c : aPreview.layout.tables[static_cast<size_t>(aSection.table)].columns)
    if (c.number == aColumn) return &c;
  return nullptr;
}

// Curve files listed by name and values in the plan; the rest are counted.
constexpr std::size_t kPlanFilesShown = 8;

// The labels show rich text, so text from files has to be escaped: a sheet named "a<b" would
// otherwise be taken for markup and vanish in part.
QString html(const std::string& aText) { return QString::fromStdString(aText).toHtmlEscaped(); }

// Typed values are set in bold to tell them from those the file supplies; the other sources share
// the plain form. Both texts go into one arg() call, which replaces in a single pass, so a "%2"
// inside a value stays as it is.
QString sourceMark(const TPlannedValue& aValue) {
  switch (aValue.source) {
    case TValueSource::typed:
      return QStringLiteral("<b>%1</b> (%2)").arg(html(aValue.value), html(aValue.from));
    case TValueSource::stated:
      return QStringLiteral("%1 (%2)").arg(html(aValue.value), html(aValue.from));
    case TValueSource::column:
      return QStringLiteral("%1 (%2)").arg(html(aValue.value), html(aValue.from));
    case TValueSource::none:
      break;
  }
  return QStringLiteral("%1 (%2)").arg(html(aValue.value), html(aValue.from));
}

// The plan as a short text and a table of the first files and their values.
QString planText(const TConversionPlan& aPlan) {
  // The number of files the plan lists; when moreFiles is set the text adds that there are more
  // than this number.
  const std::size_t n = aPlan.files.size();
  QString text =
      QStringLiteral("<b>Convert writes %1%2</b>")
          .arg(n == 1 ? QStringLiteral("1 curve file") : QStringLiteral("%1 curve files").arg(n))
          .arg(aPlan.moreFiles ? QStringLiteral(" and more (the summary goes on)") : QString());
  // Needed before the table is built: the header below reads files.front(), which must not be
  // called on an empty list.
  if (n == 0) return text;
  text += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\"><tr><th align=left>file</th>");
  // The header cells come from the first file's values alone. The rows fit under them as long as
  // the files of a plan list the same values in the same order.
  for (const TPlannedValue& v : aPlan.files.front().values)
    text += QStringLiteral("<th align=left>%1</th>").arg(html(v.what));
  text += QStringLiteral("</tr>");
  // With 11 planned files the loop writes 8 rows, and the line after the table says "... and 3
  // more curve files".
  for (std::size_t i = 0; i < n && i < kPlanFilesShown; ++i) {
    const TPlannedFile& f = aPlan.files[i];
    text += QStringLiteral("<tr><td>%1</td>").arg(html(f.name));
    for (const TPlannedValue& v : f.values)
      text += QStringLiteral("<td>%1</td>").arg(sourceMark(v));
    text += QStringLiteral("</tr>");
  }
  text += QStringLiteral("</table>");
  if (n > kPlanFilesShown)
    text += QStringLiteral("... and %1 more curve files").arg(n - kPlanFilesShown);
  return text;
}

// Keeps the order of the list, because a box's current index is stored as the unit index and must
// mean the same entry in both.
QStringList unitItems(const std::vector<std::string>& aItems) {
  QStringList items;
  for (const std::string& item : aItems) items << QString::fromStdString(item);
  return items;
}

}  // namespace

// Builds the widgets, then connects the selection boxes, and last fills the list, starts the
// reading and shows the first file. fSession holds the files, choices and typed values; the
// widgets are refreshed from it. Handlers of boxes that the code also sets itself test fFilling,
// so that a refresh is not taken for the user's input.
TPreviewDialog::TPreviewDialog(std::vector<std::string> aFiles, const TPanelValues& aPanel,
                               QWidget* aParent, int aModeIndex, TPreviewStart aStart)
    : QDialog(aParent), fSession(std::move(aFiles), aPanel, aModeIndex, aStart) {
  setObjectName(QStringLiteral("previewDialog"));
  setWindowTitle(QStringLiteral("Open with preview"));

  fFileList = new QListWidget(this);
  fFileList->setObjectName(QStringLiteral("previewFiles"));
  fFileList->setMaximumWidth(260);
  fRemove = new QPushButton(QStringLiteral("Remove from list"), this);
  fRemove->setObjectName(QStringLiteral("previewRemove"));
  fRemove->setToolTip(QStringLiteral("Leave the selected file out of this conversion"));
  fCancelReading = new QPushButton(QStringLiteral("Stop reading"), this);
  fCancelReading->setObjectName(QStringLiteral("previewStopReading"));
  fCancelReading->setToolTip(
      QStringLiteral("Give up the files that are still being read: they leave the list"));

  fSummary = new QLabel(this);
  fSummary->setObjectName(QStringLiteral("previewSummary"));
  fSummary->setWordWrap(true);
  // Setting the flags replaces the label's defaults, so the link flag has to be named here too;
  // without it a click on the link of updateSummary() would do nothing.
  fSummary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // The link's target is not looked at: the summary holds one link at most, the one that switches
  // to the detected choice.
  connect(fSummary, &QLabel::linkActivated, this, [this] { useDetectedChoice(); });

  fModeBox = new QComboBox(this);
  fModeBox->setObjectName(QStringLiteral("previewMode"));
  // Each item carries the mode's index as its data. Code goes by findData() and itemData(), so the
  // row in the box need not equal the mode index.
  for (const TModeInfo* info : modesInIndexOrder())
    fModeBox->addItem(modeCaption(*info), static_cast<int>(info->index));
  fSectionBox = new QComboBox(this);
  fSectionBox->setObjectName(QStringLiteral("previewSection"));
  fSectionBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  fEachSheet = new QCheckBox(QStringLiteral("One curve file per sheet"), this);
  fEachSheet->setObjectName(QStringLiteral("previewEachSheet"));
  fEachSheet->setToolTip(
      QStringLiteral("Converts every sheet with the columns of the first measurement sheet into "
                     "a curve file named after the sheet; unchecked, the first sheet only."));

  fTable = new QTableWidget(this);
  fTable->setObjectName(QStringLiteral("previewTable"));
  fTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fTable->setSelectionMode(QAbstractItemView::NoSelection);
  fTable->setWordWrap(false);
  fTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The quantity and unit of each column stand in rows of their own above the file's rows,
  // so that they stay in view while those scroll; the table's own two rows for them stay
  // hidden (its rows keep their numbers).
  fChoiceRows = new QTableWidget(2, 0, this);
  fChoiceRows->setObjectName(QStringLiteral("previewChoiceRows"));
  fChoiceRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fChoiceRows->setSelectionMode(QAbstractItemView::NoSelection);
  fChoiceRows->horizontalHeader()->setVisible(false);
  fChoiceRows->setVerticalHeaderLabels({QStringLiteral("quantity"), QStringLiteral("unit")});
  // The height is fixed at exactly two rows in alignChoiceRows(); a scroll bar would cover part of
  // them. The position follows the table below instead.
  fChoiceRows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fChoiceRows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fChoiceRows->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  fChoiceRows->setFrameShape(QFrame::NoFrame);
  fChoiceRows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The value can be passed on unchanged because both tables scroll by pixels and fillTable()
  // gives their columns equal widths. Scrolling by items in one of them would make the two numbers
  // mean different things.
  connect(fTable->horizontalScrollBar(), &QScrollBar::valueChanged,
          fChoiceRows->horizontalScrollBar(), &QScrollBar::setValue);

  fNotes = new QLabel(this);
  fNotes->setObjectName(QStringLiteral("previewNotes"));
  fNotes->setWordWrap(true);
  fPlan = new QLabel(this);
  fPlan->setObjectName(QStringLiteral("previewPlan"));
  fPlan->setWordWrap(true);
  fPlan->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fPlan->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  // The typed values and material constants the files take, where they are needed.
  fValues = new QGroupBox(QStringLiteral("Values to type"), this);
  fValues->setObjectName(QStringLiteral("previewValues"));
  auto* grid = new QGridLayout(fValues);
  // Makes a box inside the values group with the given range and ties its changes to
  // valueEdited(). The range belongs to the box itself, so a number outside it does not reach the
  // session.
  auto numberBox = [this](const char* aName, double aMin, double aMax) {
    auto* box = new TNumberBox(aMin, aMax, fValues);
    box->setObjectName(QString::fromUtf8(aName));
    // updateValueBoxes() sets these boxes one after the other. Without the fFilling test the first
    // change would send a half-updated set of boxes back to the session.
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
      if (!fFilling) valueEdited();
    });
    return box;
  };
  auto unitBoxOf = [this](const char* aName) {
    auto* box = new QComboBox(fValues);
    box->setObjectName(QString::fromUtf8(aName));
    // Clearing and refilling a unit box changes its index too, to -1 and back to 0, so the same
    // test is needed here.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!fFilling) valueEdited();
    });
    return box;
  };
  fModulusLabel = new QLabel(fValues);
  fModulus = numberBox("previewModulus", 0, kResultMax);
  fModulusUnit = unitBoxOf("previewModulusUnit");
  fContactLabel = new QLabel(fValues);
  fContact = numberBox("previewContact", 0, kResultMax);
  fContactUnit = unitBoxOf("previewContactUnit");
  fPositionLabel = new QLabel(QStringLiteral("x and y position"), fValues);
  fXPos = numberBox("previewX", -kPositionLimit, kPositionLimit);
  fYPos = numberBox("previewY", -kPositionLimit, kPositionLimit);
  fPositionUnit = unitBoxOf("previewPositionUnit");
  // The position units are one fixed list, filled once. The modulus and contact units depend on
  // which input the panel uses and are filled anew in updateValueBoxes().
  fPositionUnit->addItems(unitItems(lengthUnitItems()));
  fConstantsLabel = new QLabel(QStringLiteral("indenter modulus (GPa), indenter and sample "
                                              "Poisson's ratios"),
                               fValues);
  fIndenterModulus = numberBox("previewIndenterModulus", 0, kResultMax);
  fIndenterPoisson = numberBox("previewIndenterPoisson", 0, kPoissonMax);
  fSamplePoisson = numberBox("previewSamplePoisson", 0, kPoissonMax);
  fSkipMissing = new QCheckBox(QStringLiteral("Skip missing measurements"), fValues);
  fSkipMissing->setObjectName(QStringLiteral("previewSkipMissing"));
  fSkipMissing->setToolTip(QStringLiteral(
      "Convert the measurements that have a sheet and leave out, with a warning, those the "
      "summary lists without one"));
  connect(fSkipMissing, &QCheckBox::toggled, this, [this] {
    if (!fFilling) valueEdited();
  });
  fOwnValues = new QCheckBox(QStringLiteral("Only for this file"), fValues);
  fOwnValues->setObjectName(QStringLiteral("previewOwnValues"));
  fOwnValues->setToolTip(QStringLiteral(
      "Unchecked, the values typed here go into every file of this preview that has no values "
      "of its own; checked, into the file shown only"));
  connect(fOwnValues, &QCheckBox::toggled, this, [this] {
    if (!fFilling) valueEdited();
  });
  grid->addWidget(fModulusLabel, 0, 0);
  grid->addWidget(fModulus, 0, 1);
  grid->addWidget(fModulusUnit, 0, 2);
  grid->addWidget(fContactLabel, 1, 0);
  grid->addWidget(fContact, 1, 1);
  grid->addWidget(fContactUnit, 1, 2);
  grid->addWidget(fPositionLabel, 2, 0);
  grid->addWidget(fXPos, 2, 1);
  grid->addWidget(fYPos, 2, 2);
  grid->addWidget(fPositionUnit, 2, 3);
  grid->addWidget(fConstantsLabel, 3, 0);
  grid->addWidget(fIndenterModulus, 3, 1);
  grid->addWidget(fIndenterPoisson, 3, 2);
  grid->addWidget(fSamplePoisson, 3, 3);
  grid->addWidget(fSkipMissing, 4, 0, 1, 2);
  grid->addWidget(fOwnValues, 4, 2, 1, 2);
  // Column 4 holds no widget. It takes the spare width, so that the boxes stay next to their
  // labels instead of spreading over the group.
  grid->setColumnStretch(4, 1);

  fProblem = new QLabel(this);
  fProblem->setObjectName(QStringLiteral("previewProblem"));
  fProblem->setWordWrap(true);
  fProblem->setStyleSheet(QStringLiteral("color: #b00020;"));

  auto* buttons = new QDialogButtonBox(this);
  fConvert = buttons->addButton(QStringLiteral("Convert"), QDialogButtonBox::AcceptRole);
  fConvert->setObjectName(QStringLiteral("previewConvert"));
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The button box's accepted signal is not connected. convert() decides whether the dialog
  // closes, since it may have to ask about contradictions first.
  connect(fConvert, &QPushButton::clicked, this, [this] { convert(); });
  // The row is read at the moment of the click. With nothing selected it is -1, which removeFile()
  // ignores.
  connect(fRemove, &QPushButton::clicked, this, [this] { removeFile(fFileList->currentRow()); });
  connect(fCancelReading, &QPushButton::clicked, this, [this] { cancelReading(); });

  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(new QLabel(QStringLiteral("Mode:"), this));
  choiceRow->addWidget(fModeBox, 1);
  choiceRow->addSpacing(12);
  choiceRow->addWidget(new QLabel(QStringLiteral("Sheet or table:"), this));
  choiceRow->addWidget(fSectionBox);
  choiceRow->addSpacing(12);
  choiceRow->addWidget(fEachSheet);
  // The plan may be long (a series): it scrolls.
  auto* planScroll = new QScrollArea(this);
  planScroll->setObjectName(QStringLiteral("previewPlanScroll"));
  planScroll->setWidget(fPlan);
  // The label takes the width of the scroll area, so its lines wrap there and only the height has
  // to scroll.
  planScroll->setWidgetResizable(true);
  planScroll->setFrameShape(QFrame::NoFrame);
  // The file's rows in the middle; what Convert will do beside them: the values to type on
  // top, where nothing above them changes while the user types, then the plan and, growing
  // into the plan's room, the problems.
  auto* middle = new QVBoxLayout;
  middle->addWidget(fSummary);
  middle->addLayout(choiceRow);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(0);
  // Indented by the table's frame, so that the columns line up.
  auto* choiceLine = new QHBoxLayout;
  choiceLine->setContentsMargins(fTable->frameWidth(), 0, fTable->frameWidth(), 0);
  choiceLine->addWidget(fChoiceRows);
  rows->addLayout(choiceLine);
  rows->addWidget(fTable, 1);
  middle->addLayout(rows, 1);
  middle->addWidget(fNotes);
  auto* right = new QVBoxLayout;
  right->addWidget(fValues);
  right->addWidget(planScroll, 1);
  right->addWidget(fProblem);
  auto* left = new QVBoxLayout;
  left->addWidget(fFileList, 1);
  left->addWidget(fRemove);
  left->addWidget(fCancelReading);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  // Spare width is shared 3 to 2 between the file's rows and the plan; the file list on the left
  // gets no stretch factor.
  body->addLayout(middle, 3);
  body->addLayout(right, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
  // The size is taken from the screen the parent window is on, which need not be the primary one.
  // If no screen is known, 1366 x 728 is assumed, which gives a dialog of 1326 x 688.
  const QScreen* screen = aParent != nullptr ? aParent->screen() : QGuiApplication::primaryScreen();
  resize(defaultSize(screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1366, 728)));

  connect(fFileList, &QListWidget::currentRowChanged, this, [this](int aRow) {
    if (!fFilling) showFile(aRow);
  });
  // The box reports -1 when it has no current item; there is no mode to look up then.
  connect(fModeBox, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!fFilling && aIndex >= 0) chooseMode(fModeBox->itemData(aIndex).toInt());
  });
  connect(fSectionBox, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!fFilling) showSection(aIndex);
  });
  connect(fEachSheet, &QCheckBox::toggled, this, [this](bool aChecked) {
    if (!fFilling) chooseEachSheet(aChecked);
  });

  fillFileList();
  // No result can arrive before the constructor is done: the readers queue it for the event loop,
  // which runs on this thread. The first file is therefore shown below as still being read, and
  // fileRead() fills it in later.
  for (const TPreviewSession::TFile& file : fSession.files()) startReading(file);
  if (fSession.size() > 0) showFile(0);
  updateState();
}

// Does not wait for files still being read. Their queued results find the guarded pointer null and
// are dropped.
TPreviewDialog::~TPreviewDialog() = default;

// 40 pixels are left free in each direction before the upper limit applies: 1366 x 728 gives 1326
// x 688, while 1920 x 1040 gives 1400 x 800.
QSize TPreviewDialog::defaultSize(const QRect& aAvailable) {
  // Nearly the whole of a small screen (1366 x 768), no more than a comfortable size on a
  // large one; room for the window frame.
  return {std::min(aAvailable.width() - 40, 1400), std::min(aAvailable.height() - 40, 800)};
}

void TPreviewDialog::startReading(const TPreviewSession::TFile& aFile) {
  // The file is read on a pooled thread; its result comes back through the application's
  // event loop, and is dropped when the dialog or the entry has gone meanwhile.
  QPointer<TPreviewDialog> self(this);
  // The id and the path are copied, since the entry they come from can be removed from the list
  // while the thread is still reading.
  const int id = aFile.id;
  const std::string path = aFile.path;
  QThreadPool::globalInstance()->start([self, id, path] {
    auto file = std::make_shared<const TPreviewedFile>(previewForConversion(path));
    // Without an application object there is no event loop left to deliver to, and the result is
    // given up.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // The application and not the dialog is the receiver, because the dialog may be destroyed
    // while this thread runs. The queued connection moves the call to the application's thread,
    // where widgets may be touched.
    QMetaObject::invokeMethod(
        app,
        [self, id, file] {
          // Tested on the thread that also destroys the dialog, so it cannot disappear between the
          // test and the call.
          if (self) self->fileRead(id, file);
        },
        Qt::QueuedConnection);
  });
}

// Results are matched by id, as positions shift when files are removed. The list and the overall
// state are refreshed for any file, since each one can hold up Convert; the section and the
// summary only when the file is the one on display.
void TPreviewDialog::fileRead(int aId, std::shared_ptr<const TPreviewedFile> aFile) {
  const int index = fSession.fileRead(aId, std::move(aFile));
  if (index < 0) return;  // removed meanwhile
  fillFileList();
  if (index == fShownFile) {
    fillSections();
    updateSummary();
  }
  updateState();
}

void TPreviewDialog::fillFileList() {
  // Clearing the list moves its current row, which would otherwise call showFile() in the middle
  // of the refill. The flag is a plain bool and no counter: a method that clears it at its end
  // must not be called from within another one's filling.
  fFilling = true;
  fFileList->clear();
  for (const TPreviewSession::TFile& e : fSession.files()) {
    QString name = QFileInfo(QString::fromStdString(e.path)).fileName();
    if (!e.file) name += QStringLiteral(" (reading...)");
    auto* item = new QListWidgetItem(name);
    item->setToolTip(QString::fromStdString(e.path));
    fFileList->addItem(item);
  }
  // Rebuilding has lost the selection, so it is set again. removeFile() sets fShownFile to -1
  // beforehand to skip this step and selects the row itself.
  if (fShownFile >= 0) fFileList->setCurrentRow(fShownFile);
  fFilling = false;
  fFileList->setVisible(fSession.size() > 1);
  fRemove->setVisible(fSession.size() > 1);
  fCancelReading->setVisible(reading());
}

std::vector<std::string> TPreviewDialog::files() const {
  std::vector<std::string> result;
  for (const TPreviewSession::TFile& e : fSession.files()) result.push_back(e.path);
  return result;
}

bool TPreviewDialog::reading() const { return fSession.reading(); }

// The threads are not interrupted. Their entries leave the list, and a result that still arrives
// finds no entry with its id.
void TPreviewDialog::cancelReading() {
  // Runs from the end because a removal shifts the later entries. With files 1 and 2 of four
  // unread, removing 2 first leaves index 1 valid.
  for (int i = fSession.size() - 1; i >= 0; --i)
    if (!fSession.file(i).file) removeFile(i);
}

// Null when the list is empty or nothing is shown. The pointer leads into the session's list, so
// fetch it again after a removal instead of keeping it.
const TPreviewSession::TFile* TPreviewDialog::shownEntry() const {
  if (fShownFile < 0 || fShownFile >= fSession.size()) return nullptr;
  return &fSession.file(fShownFile);
}

const TPreviewChoice& TPreviewDialog::choice() const {
  // A reference is returned, so the empty choice for "no file" has to be an object that outlives
  // the call.
  static const TPreviewChoice none;
  const TPreviewSession::TFile* e = shownEntry();
  return e != nullptr ? e->choice : none;
}

// A file that is not yet read gives an empty preview, as does no file at all. Callers can go
// through its sections without asking first, and find none.
const TFilePreview& TPreviewDialog::shownPreview() const {
  static const TFilePreview none;
  const TPreviewSession::TFile* e = shownEntry();
  return e != nullptr && e->file ? e->file->preview : none;
}

// Null while fShownSection is -1, as it is between the change of file and the choice of its
// section, and for files without sections.
const TPreviewSection* TPreviewDialog::shownSection() const {
  const TFilePreview& preview = shownPreview();
  if (fShownSection < 0 || fShownSection >= static_cast<int>(preview.sections.size()))
    return nullptr;
  return &preview.sections[static_cast<std::size_t>(fShownSection)];
}

TPreviewRole TPreviewDialog::shownRole() const {
  const TPreviewSection* section = shownSection();
  return section != nullptr ? section->role : TPreviewRole::other;
}

bool TPreviewDialog::choiceValues(TPanelValues& aValues, std::string& aError) const {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file) {
    aError = "the file is still being read";
    return false;
  }
  return fSession.valuesOf(fShownFile, aValues, aError);
}

const TPanelValues& TPreviewDialog::shownValues() const {
  const TPreviewSession::TFile* e = shownEntry();
  return e != nullptr ? e->values : fSession.panel();
}

// Worked out anew at each call, so it reflects the latest choice and typed values. updateState()
// therefore computes the plan once and hands it on.
TConversionPlan TPreviewDialog::shownPlan() const {
  if (shownEntry() == nullptr) return {};
  return fSession.check(fShownFile).plan;
}

std::vector<TColumnContradiction> TPreviewDialog::shownContradictions() const {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file) return {};
  return columnContradictions(e->file->preview, e->choice);
}

std::vector<TPreviewConversion> TPreviewDialog::conversions() const {
  return fSession.conversions();
}

// Positions outside the list are ignored, which covers the -1 of an empty selection. The row in
// the list is set under fFilling, because its signal would call this method a second time.
void TPreviewDialog::showFile(int aIndex) {
  if (aIndex < 0 || aIndex >= fSession.size()) return;
  fShownFile = aIndex;
  if (fFileList->currentRow() != aIndex) {
    fFilling = true;
    fFileList->setCurrentRow(aIndex);
    fFilling = false;
  }
  fillSections();
  updateSummary();
}

void TPreviewDialog::removeFile(int aIndex) {
  if (aIndex < 0 || aIndex >= fSession.size()) return;
  fSession.remove(aIndex);
  // If the last of three files is shown, index 2, and one is removed, 2 is no longer valid and
  // becomes 1. Removing the only file gives -1, which means that no file is shown.
  if (fShownFile >= fSession.size()) fShownFile = fSession.size() - 1;
  const int shown = fShownFile;
  fShownFile = -1;
  fillFileList();
  if (shown >= 0) {
    showFile(shown);
  } else {
    // With no entry left, the preview is empty: this clears the table and the section box, and the
    // summary says that the list has no file.
    fillSections();
    updateSummary();
  }
  updateState();
}

// Refills the section box for the shown file and picks the section to start with. A file with an
// error or one still being read has no sections and ends in the clearing branch of showSection().
void TPreviewDialog::fillSections() {
  const TFilePreview& preview = shownPreview();
  // The first item added to an empty combo box becomes current and raises its signal; without the
  // flag a section would be shown while the list is still incomplete.
  fFilling = true;
  fSectionBox->clear();
  int first = -1;
  for (size_t i = 0; i < preview.sections.size(); ++i) {
    const TPreviewSection& s = preview.sections[i];
    fSectionBox->addItem(QString::fromStdString(s.name));
    // The first table whose columns the mode reads is shown first.
    if (first < 0 && s.role == TPreviewRole::curve) first = static_cast<int>(i);
  }
  fFilling = false;
  fSectionBox->setEnabled(preview.sections.size() > 1);
  // The old index refers to the sections of the file shown before and must not be used with the
  // new ones.
  fShownSection = -1;
  // If no section has the curve role the first one is taken. For an empty preview this passes 0,
  // which showSection() rejects because 0 is not below a count of 0.
  showSection(first < 0 ? 0 : first);
}

void TPreviewDialog::showSection(int aIndex) {
  const TFilePreview& preview = shownPreview();
  if (aIndex < 0 || aIndex >= static_cast<int>(preview.sections.size())) {
    fShownSection = -1;
    fTable->clear();
    fTable->setRowCount(0);
    fTable->setColumnCount(0);
    // clearContents() and not clear(), which would also remove the row titles "quantity" and
    // "unit". Those are set once in the constructor, while fillTable() writes the titles of the
    // other table each time.
    fChoiceRows->clearContents();
    fChoiceRows->setColumnCount(0);
    updateState();
    return;
  }
  fShownSection = aIndex;
  if (fSectionBox->currentIndex() != aIndex) {
    fFilling = true;
    fSectionBox->setCurrentIndex(aIndex);
    fFilling = false;
  }
  fillTable();
}

// Needs a valid fShownSection, as the section is used without a test; showSection() makes sure of
// it before the call. The order counts: the column boxes must exist before widths are measured,
// and widths be equal before the rows are aligned.
void TPreviewDialog::fillTable() {
  const TPreviewSection& section = *shownSection();
  const TFilePreview& preview = shownPreview();
  fTable->setUpdatesEnabled(false);
  // Also drops the header items and with them the plain titles markContradictions() keeps there,
  // so that no title of the previous section survives.
  fTable->clear();
  fTable->setColumnCount(section.columnCount);
  fTable->setRowCount(kFirstFileRow + static_cast<int>(section.rows.size()));
  // Columns numbered as the panel counts them, with the quantity and unit the title shows.
  QStringList columnTitles;
  for (int c = 1; c <= section.columnCount; ++c) {
    QString title = QString::number(c);
    // A recognised column gets a second line in its title, the quantity and then the unit in
    // brackets; any other column shows its number alone.
    const TColumnInfo* info = layoutColumn(preview, section, c);
    if (info != nullptr && info->quantity != TQuantity::unknown) {
      title += QStringLiteral("\n") + quantityCaption(info->quantity);
      if (!info->unit.name.empty())
        title += QStringLiteral(" [") + QString::fromStdString(info->unit.name) + QLatin1Char(']');
    }
    columnTitles << title;
  }
  fTable->setHorizontalHeaderLabels(columnTitles);
  QStringList rowTitles{QStringLiteral("quantity"), QStringLiteral("unit")};
  QFont headerFont = fTable->font();
  headerFont.setItalic(true);
  const QBrush grey(QColor(0x70, 0x70, 0x70));
  const QBrush headerBackground(QColor(0xF0, 0xF0, 0xF0));
  for (size_t r = 0; r < section.rows.size(); ++r) {
    const TPreviewRow& row = section.rows[r];
    // The title is the row's line number in the file, not its place in the table, so gaps can show
    // where lines are not listed.
    rowTitles << QString::number(row.line);
    for (size_t c = 0; c < row.cells.size(); ++c) {
      // Empty cells need no item, except in header rows, where the item carries the grey
      // background.
      if (row.cells[c].empty() && !row.header) continue;
      auto* item = new QTableWidgetItem(QString::fromStdString(row.cells[c]));
      if (row.header) {
        item->setFont(headerFont);
        item->setForeground(grey);
        item->setBackground(headerBackground);
      } else if (!row.ledgerNote.empty()) {
        // A line the conversion reads as no point: struck through, with the reason.
        QFont struck = fTable->font();
        struck.setStrikeOut(true);
        item->setFont(struck);
        item->setForeground(grey);
        item->setToolTip(QString::fromStdString(row.ledgerNote));
      }
      // Cells are placed by zero-based column here, while titles, choices and contradictions count
      // columns from 1. The table takes ownership of the item.
      fTable->setItem(kFirstFileRow + static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  fTable->setVerticalHeaderLabels(rowTitles);
  fTable->setRowHidden(kQuantityRow, true);
  fTable->setRowHidden(kUnitRow, true);
  // Comes before fillColumnBoxes(), which puts its boxes into these columns.
  fChoiceRows->setColumnCount(section.columnCount);
  fillColumnBoxes();
  fTable->resizeColumnsToContents();
  fChoiceRows->resizeColumnsToContents();
  for (int c = 0; c < fTable->columnCount(); ++c) {
    // The wider of the two tables decides, within 90 to 260 pixels: 60 and 120 give 120, 40 and 50
    // give 90, 400 gives 260. Both tables must get the same number or their columns drift apart.
    const int width =
        std::min(std::max({fTable->columnWidth(c), fChoiceRows->columnWidth(c), 90}), 260);
    fTable->setColumnWidth(c, width);
    fChoiceRows->setColumnWidth(c, width);
  }
  alignChoiceRows();
  fTable->setUpdatesEnabled(true);
  markContradictions();
  updateState();
}

void TPreviewDialog::fillColumnBoxes() {
  const TPreviewSection* section = shownSection();
  if (section == nullptr) return;
  const TPreviewRole role = shownRole();
  // Which quantities a column may hold depends on the mode and on the section's role, so the boxes
  // are rebuilt when either changes. An empty list leaves the section without boxes.
  const std::vector<TQuantity> quantities = choosableQuantities(choice().modeIndex, role);
  const std::vector<TColumnChoice>& chosen =
      role == TPreviewRole::summary ? choice().summaryColumns : choice().curveColumns;
  fFilling = true;
  for (int c = 1; c <= section->columnCount; ++c) {
    fChoiceRows->removeCellWidget(kQuantityRow, c - 1);
    fChoiceRows->removeCellWidget(kUnitRow, c - 1);
    if (quantities.empty()) continue;
    // The choice may list fewer columns than the table has; the remaining ones count as not
    // assigned.
    const TColumnChoice current = static_cast<size_t>(c) <= chosen.size()
                                      ? chosen[static_cast<size_t>(c) - 1]
                                      : TColumnChoice();
    auto* quantity = new QComboBox;
    quantity->setObjectName(QStringLiteral("quantity%1").arg(c));
    for (TQuantity q : quantities) quantity->addItem(quantityCaption(q), static_cast<int>(q));
    // findData() gives -1 for a quantity the mode does not offer; the box then shows its first
    // entry. The index is set before the signal is connected, and under fFilling besides.
    quantity->setCurrentIndex(std::max(0, quantity->findData(static_cast<int>(current.quantity))));
    fChoiceRows->setCellWidget(kQuantityRow, c - 1, quantity);
    // chooseQuantity() rebuilds all the boxes, including the one whose signal is running. The
    // value is therefore read from the box before the call, and nothing touches the box
    // afterwards.
    connect(quantity, &QComboBox::currentIndexChanged, this, [this, quantity, c](int aIndex) {
      if (!fFilling && aIndex >= 0)
        chooseQuantity(c, static_cast<TQuantity>(quantity->itemData(aIndex).toInt()));
    });
    const std::vector<std::string>& items = unitItemsOf(current.quantity);
    // A quantity without units gets no unit box; unitBox() then returns null for that column.
    if (items.empty()) continue;
    auto* unit = new QComboBox;
    unit->setObjectName(QStringLiteral("unit%1").arg(c));
    for (const std::string& item : items) unit->addItem(QString::fromStdString(item));
    unit->setCurrentIndex(current.unitIndex);
    fChoiceRows->setCellWidget(kUnitRow, c - 1, unit);
    connect(unit, &QComboBox::currentIndexChanged, this, [this, c](int aIndex) {
      if (!fFilling) chooseUnit(c, aIndex);
    });
  }
  fFilling = false;
}

void TPreviewDialog::alignChoiceRows() {
  // The same row headers' width as the table, two rows high.
  const int headerWidth = std::max(fTable->verticalHeader()->sizeHint().width(),
                                   fChoiceRows->verticalHeader()->sizeHint().width());
  // Equal header widths make the first column of both tables start at the same place.
  fTable->verticalHeader()->setFixedWidth(headerWidth);
  fChoiceRows->verticalHeader()->setFixedWidth(headerWidth);
  // The rows must be fitted to their boxes first, since the next line adds up their heights.
  fChoiceRows->resizeRowsToContents();
  fChoiceRows->setFixedHeight(fChoiceRows->rowHeight(0) + fChoiceRows->rowHeight(1));
  // The connection between the scroll bars passes on changes only. After new columns or widths the
  // position has to be copied once.
  fChoiceRows->horizontalScrollBar()->setValue(fTable->horizontalScrollBar()->value());
}

// aColumn counts from 1. The result is null when the column has no box, and it is no longer valid
// after the next fillColumnBoxes().
QComboBox* TPreviewDialog::quantityBox(int aColumn) const {
  return qobject_cast<QComboBox*>(fChoiceRows->cellWidget(kQuantityRow, aColumn - 1));
}

QComboBox* TPreviewDialog::unitBox(int aColumn) const {
  return qobject_cast<QComboBox*>(fChoiceRows->cellWidget(kUnitRow, aColumn - 1));
}

// Contradictions come for the summary and the curve columns together; the ones of the other role
// are left out, since their column numbers would mark the wrong columns of this table.
void TPreviewDialog::markContradictions() {
  const TPreviewRole role = shownRole();
  std::vector<TColumnContradiction> found;
  for (const TColumnContradiction& c : shownContradictions())
    if (c.role == role) found.push_back(c);
  for (int c = 0; c < fTable->columnCount(); ++c) {
    QTableWidgetItem* header = fTable->horizontalHeaderItem(c);
    if (header == nullptr) continue;
    // The plain title is kept in the item on the first pass and the shown text is built from it
    // each time. Working from the shown text instead would add another warning sign with every
    // call.
    QString title = header->data(Qt::UserRole).toString();
    if (title.isEmpty()) {
      title = header->text();
      header->setData(Qt::UserRole, title);
    }
    auto it = std::find_if(found.begin(), found.end(),
                           [c](const TColumnContradiction& x) { return x.column == c + 1; });
    const bool marked = it != found.end();
    // A column without contradiction is reset as well, in text, colour and tooltip, so that a mark
    // disappears once the choice is corrected.
    header->setText(marked ? QStringLiteral("\u26A0 ") + title : title);
    header->setForeground(marked ? QBrush(QColor(0xb0, 0x00, 0x20)) : QBrush());
    header->setToolTip(marked ? QString::fromStdString(it->text) : QString());
    header->setData(Qt::UserRole + 1, marked);
  }
}

void TPreviewDialog::chooseMode(int aModeIndex) {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file) return;
  // The session comes first: the calls below read the new columns back from it. The box is set
  // only if it differs, as when the mode was not chosen through the box.
  fSession.chooseMode(fShownFile, aModeIndex);
  const int row = fModeBox->findData(aModeIndex);
  if (row >= 0 && fModeBox->currentIndex() != row) {
    fFilling = true;
    fModeBox->setCurrentIndex(row);
    fFilling = false;
  }
  fillColumnBoxes();
  markContradictions();
  updateEachSheetBox();
  updateState();
}

void TPreviewDialog::chooseEachSheet(bool aEachSheet) {
  if (shownEntry() == nullptr) return;
  fSession.setEachSheet(fShownFile, aEachSheet);
  updateEachSheetBox();
  updateState();
}

bool TPreviewDialog::detectionDiffers() const { return fSession.detectionDiffers(fShownFile); }

void TPreviewDialog::useDetectedChoice() {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file) return;
  fSession.useDetectedChoice(fShownFile);
  // Done first because it moves the mode box to the detected mode and leaves the link out once the
  // choices agree.
  updateSummary();
  fillColumnBoxes();
  markContradictions();
  updateState();
}

void TPreviewDialog::updateEachSheetBox() {
  // Shown for a workbook of several sheets in a single-sheet workbook mode.
  const TFilePreview& p = shownPreview();
  const bool workbook = p.layout.kind == TInspectedKind::workbook && p.layout.sheets.size() > 1;
  const bool singleSheetMode =
      choice().modeIndex == kModeIndentExcel || choice().modeIndex == kModeScratchExcel;
  // Setting the check mark raises toggled, which would store the value as if the user had chosen
  // it.
  fFilling = true;
  fEachSheet->setChecked(choice().eachSheet);
  fEachSheet->setVisible(workbook && singleSheetMode);
  fFilling = false;
}

void TPreviewDialog::chooseQuantity(int aColumn, TQuantity aQuantity) {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || shownSection() == nullptr) return;
  const TPreviewRole role = shownRole();
  const std::vector<TColumnChoice>& columns =
      role == TPreviewRole::summary ? e->choice.summaryColumns : e->choice.curveColumns;
  // A copy, taken before assignColumn() changes the list. The lists' addresses are compared below:
  // two quantities sharing one unit list keep, say, index 1, while in a different list index 1
  // would be another unit.
  const TColumnChoice before = static_cast<size_t>(aColumn) <= columns.size()
                                   ? columns[static_cast<size_t>(aColumn) - 1]
                                   : TColumnChoice();
  // The unit: kept within the same list, else the one of the column's title or the panel's.
  const int unit = &unitItemsOf(before.quantity) == &unitItemsOf(aQuantity) && before.unitIndex >= 0
                       ? before.unitIndex
                       : unitForColumn(layoutColumn(shownPreview(), *shownSection(), aColumn),
                                       aQuantity, fSession.panel());
  fSession.assignColumn(fShownFile, role, aColumn, aQuantity, unit);
  // The whole row of boxes is rebuilt, as a new quantity may bring another unit list or none at
  // all.
  fillColumnBoxes();
  markContradictions();
  updateState();
}

void TPreviewDialog::chooseUnit(int aColumn, int aUnitIndex) {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr) return;
  const TPreviewRole role = shownRole();
  const std::vector<TColumnChoice>& columns =
      role == TPreviewRole::summary ? e->choice.summaryColumns : e->choice.curveColumns;
  if (aColumn < 1 || static_cast<size_t>(aColumn) > columns.size()) return;
  // The quantity stays and only the unit changes. It is copied because the reference leads into
  // the list that assignColumn() is about to change.
  const TColumnChoice c = columns[static_cast<size_t>(aColumn) - 1];
  if (c.quantity == TQuantity::unknown) return;
  fSession.assignColumn(fShownFile, role, aColumn, c.quantity, aUnitIndex);
  // The list of units is the same as before, so the boxes need no rebuilding. The index is set
  // only if the call did not come from the box itself.
  if (QComboBox* box = unitBox(aColumn); box != nullptr && box->currentIndex() != aUnitIndex) {
    fFilling = true;
    box->setCurrentIndex(aUnitIndex);
    fFilling = false;
  }
  markContradictions();
  updateState();
}

void TPreviewDialog::updateSummary() {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr) {
    fSummary->setText(QStringLiteral("No file in the list."));
    fNotes->setVisible(false);
    return;
  }
  const QString name = QFileInfo(QString::fromStdString(e->path)).fileName().toHtmlEscaped();
  if (!e->file) {
    fSummary->setText(QStringLiteral("<b>%1</b><br>Reading the file...").arg(name));
    fNotes->setVisible(false);
    updateEachSheetBox();
    return;
  }
  const TFilePreview& p = e->file->preview;
  const TFileLayout& l = p.layout;
  QStringList lines;
  lines << QStringLiteral("<b>%1</b>").arg(name);
  // An error takes the place of the detection lines. The method still goes on to the notes and the
  // mode box, so both fit the shown file.
  if (!p.error.empty()) {
    lines << QString::fromStdString(p.error).toHtmlEscaped();
  } else {
    QString kind = QString::fromUtf8(kindName(l.kind).data());
    if (l.kind == TInspectedKind::text)
      kind += QStringLiteral(" (%1, %2, decimal %3)")
                  .arg(QString::fromStdString(l.encoding), separatorName(l.separator),
                       l.decimalMark == ',' ? QStringLiteral("comma") : QStringLiteral("point"));
    if (l.kind == TInspectedKind::workbook)
      kind += QStringLiteral(" (%1, %2 sheets)")
                  .arg(QString::fromStdString(l.format))
                  .arg(l.sheets.size());
    // The layout for the conversion takes precedence where there is one; otherwise the preview's
    // own layout supplies the measurement, the separation and the number of curves.
    const TFileLayout& full = e->file->conversionLayout ? *e->file->conversionLayout : l;
    QString detected = QString::fromUtf8(measurementName(full.measurement).data());
    detected += QStringLiteral(", ") + QString::fromUtf8(separationName(full.separation).data());
    if (full.curves.size() > 1) detected += QStringLiteral(", %1 curves").arg(full.curves.size());
    QString mode = QStringLiteral("none");
    if (p.suggestion.modeIndex >= 0) mode = modeCaption(modeInfo(p.suggestion.modeIndex));
    // Escaped as a whole after the parts are filled in, so encoding and format names need no
    // escaping of their own. The link below is added unescaped because it is markup.
    lines << QStringLiteral("File: %1. Detected: %2. Mode detected: %3.")
                 .arg(kind, detected, mode)
                 .toHtmlEscaped();
    if (e->fromPanel && detectionDiffers())
      lines << QStringLiteral(
          "The mode and columns shown are the panel's; the detection suggests others "
          "(<a href=\"detected\">use the detected ones</a>).");
  }
  fSummary->setText(lines.join(QStringLiteral("<br>")));
  QStringList notes;
  for (const std::string& w : p.suggestion.warnings) notes << QString::fromStdString(w);
  for (const std::string& n : p.suggestion.notes) notes << QString::fromStdString(n);
  for (const std::string& n : p.layout.notes) notes << QString::fromStdString(n);
  fNotes->setText(notes.join(QStringLiteral("\n")));
  fNotes->setVisible(!notes.isEmpty());
  fFilling = true;
  // Set under fFilling, or showing a file would count as choosing its mode. A mode that is not in
  // the box falls back to the first row.
  fModeBox->setCurrentIndex(std::max(0, fModeBox->findData(e->choice.modeIndex)));
  fFilling = false;
  updateEachSheetBox();
}

// Writes the session's values into the boxes and shows the ones the plan asks for. It runs at the
// end of updateState(), so also after each edit: the box reports to valueEdited(), the session
// stores, and this puts the stored values back. fFilling keeps that from starting over.
void TPreviewDialog::updateValueBoxes(const TConversionPlan& aPlan) {
  TPanelValues v;
  std::string error;
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file || !fSession.valuesOf(fShownFile, v, error)) {
    fValues->setVisible(false);
    return;
  }
  fFilling = true;
  auto mark = [](QWidget* aBox, bool aMarked) {
    // Both states styled alike, so that a mark coming or going changes no box's size.
    aBox->setStyleSheet(aMarked ? QStringLiteral("background: #ffd7d7;")
                                : QStringLiteral("background: palette(base);"));
  };
  // The typed results the plan takes, in the panel's terms.
  const bool eff = v.effectiveModulusInput;
  // Label, number and unit must all be taken from the same kind of modulus; valueEdited() hands
  // the number back under that same kind.
  fModulusLabel->setText(eff ? QStringLiteral("effective modulus")
                             : QStringLiteral("reduced modulus"));
  fModulus->setValue(eff ? v.effEmod : v.redEmod);
  // Clearing sets the index to -1 and adding items sets it to 0, so the stored unit is selected
  // only after the list is complete.
  fModulusUnit->clear();
  fModulusUnit->addItems(unitItems(modulusUnitItems()));
  fModulusUnit->setCurrentIndex(eff ? v.effEmodUnit : v.redEmodUnit);
  // A zero counts as not yet typed: the box is tinted as long as the plan needs the value and it
  // is 0.
  mark(fModulus, aPlan.typedModulus && fModulus->value() == 0);
  const TContactInput contact = v.contactInput;
  fContactLabel->setText(contact == TContactInput::hardness ? QStringLiteral("hardness")
                         : contact == TContactInput::area   ? QStringLiteral("contact area")
                                                            : QStringLiteral("contact radius"));
  fContact->setValue(contact == TContactInput::hardness ? v.hardness
                     : contact == TContactInput::area   ? v.contactArea
                                                        : v.contactRadius);
  // Hardness is a pressure and shares the units of the modulus; area and radius have lists of
  // their own. The same three-way choice picks list and index, so that they belong together.
  fContactUnit->clear();
  fContactUnit->addItems(unitItems(contact == TContactInput::hardness ? modulusUnitItems()
                                   : contact == TContactInput::area   ? areaUnitItems()
                                                                      : lengthUnitItems()));
  fContactUnit->setCurrentIndex(contact == TContactInput::hardness ? v.hardnessUnit
                                : contact == TContactInput::area   ? v.contactAreaUnit
                                                                   : v.contactRadiusUnit);
  mark(fContact, aPlan.typedContact && fContact->value() == 0);
  fXPos->setValue(v.xPos);
  fYPos->setValue(v.yPos);
  // One box serves both coordinates and shows the unit of x.
  fPositionUnit->setCurrentIndex(v.xPosUnit);
  fIndenterModulus->setValue(v.indenterEmod);
  fIndenterPoisson->setValue(v.indenterNy);
  fSamplePoisson->setValue(v.sampleNy);
  for (QDoubleSpinBox* box : {fIndenterModulus, fIndenterPoisson, fSamplePoisson})
    mark(box, aPlan.materialConstants && box->value() == 0);
  fIndenterModulus->setToolTip(QStringLiteral(
      "Young's modulus of the indenter in GPa (diamond: 1141 GPa, Poisson's ratio 0.07)"));
  fSkipMissing->setChecked(v.skipMissingMeasurements);
  fOwnValues->setChecked(e->ownValues);
  // With a single file there is nothing to set apart, so the box is hidden.
  fOwnValues->setVisible(fSession.size() > 1);
  fFilling = false;

  for (QWidget* w : std::initializer_list<QWidget*>{fModulusLabel, fModulus, fModulusUnit})
    w->setVisible(aPlan.typedModulus);
  for (QWidget* w : std::initializer_list<QWidget*>{fContactLabel, fContact, fContactUnit})
    w->setVisible(aPlan.typedContact);
  for (QWidget* w : std::initializer_list<QWidget*>{fPositionLabel, fXPos, fYPos, fPositionUnit})
    w->setVisible(aPlan.typedPosition);
  for (QWidget* w : std::initializer_list<QWidget*>{fConstantsLabel, fIndenterModulus,
                                                    fIndenterPoisson, fSamplePoisson})
    w->setVisible(aPlan.materialConstants);
  fSkipMissing->setVisible(!aPlan.missingMeasurements.empty());
  // The group appears if at least one of its parts does; an empty frame would be left otherwise.
  fValues->setVisible(aPlan.typedModulus || aPlan.typedContact || aPlan.typedPosition ||
                      aPlan.materialConstants || !aPlan.missingMeasurements.empty());
}

void TPreviewDialog::valueEdited() {
  const TPreviewSession::TFile* e = shownEntry();
  if (e == nullptr || !e->file) return;
  TPanelValues v;
  std::string error;
  // The stored values tell which kind of modulus and contact the boxes currently stand for.
  // Without them the typed numbers could not be assigned.
  if (!fSession.valuesOf(fShownFile, v, error)) return;
  // The typed results go where the choice's result rows take them.
  TTypedPreviewValues t;
  t.effectiveModulus = v.effectiveModulusInput;
  t.contactInput = v.contactInput;
  t.modulus = fModulus->value();
  t.modulusUnit = fModulusUnit->currentIndex();
  t.contact = fContact->value();
  t.contactUnit = fContactUnit->currentIndex();
  t.xPos = fXPos->value();
  t.yPos = fYPos->value();
  t.positionUnit = fPositionUnit->currentIndex();
  t.skipMissing = fSkipMissing->isChecked();
  t.indenterEmod = fIndenterModulus->value();
  t.indenterNy = fIndenterPoisson->value();
  t.sampleNy = fSamplePoisson->value();
  // The last argument decides whether the values belong to this file alone or to the files without
  // values of their own.
  fSession.typeValues(fShownFile, t, fOwnValues->isChecked());
  updateState();
}

// Brings everything that depends on the choices up to date: problems, the Convert button, the plan
// and the value boxes. Methods that change the session call it last, since it reads the session
// and not the widgets.
void TPreviewDialog::updateState() {
  QStringList problems;
  for (const std::string& p : fSession.problems()) problems << QString::fromStdString(p);
  const TPreviewSession::TFile* shown = shownEntry();
  const TConversionPlan shownPlanNow =
      shown != nullptr ? fSession.check(fShownFile).plan : TConversionPlan();
  // Decided before the contradictions join the list. They are shown in the same label, but must
  // not disable the button, because convert() lets the user accept them.
  fConvert->setEnabled(problems.isEmpty());
  // A column whose title says it holds something else is no detail: it stands with the
  // problems, and Convert asks before going ahead.
  for (const std::string& c : fSession.contradictions())
    problems << QStringLiteral("\u26A0 ") + QString::fromStdString(c);
  fProblem->setText(problems.join(QLatin1Char('\n')));
  fProblem->setVisible(!problems.isEmpty());
  fConvert->setText(fSession.size() > 1 ? QStringLiteral("Convert %1 files").arg(fSession.size())
                                        : QStringLiteral("Convert"));
  fCancelReading->setVisible(reading());

  // The plan text is left empty until the file is read; contradictions and notes are then added to
  // it as further markup, hence the escaping.
  QString plan = shown != nullptr && shown->file ? planText(shownPlanNow) : QString();
  QStringList marks;
  for (const TColumnContradiction& c : shownContradictions())
    marks << QStringLiteral("\u26A0 ") + html(c.text);
  if (!marks.isEmpty())
    plan += QStringLiteral("<p style=\"color:#b00020\">Check before Convert:<br>%1</p>")
                .arg(marks.join(QStringLiteral("<br>")));
  for (const std::string& n : shownPlanNow.notes) plan += QStringLiteral("<br>") + html(n);
  fPlan->setText(plan);
  updateValueBoxes(shownPlanNow);
}

void TPreviewDialog::convert() {
  // The button's state serves as the test in the next line, so it is refreshed first. That also
  // holds for a call that does not come from a click, which a disabled button would have stopped.
  updateState();
  if (!fConvert->isEnabled()) return;
  const std::vector<std::string> contradictions = fSession.contradictions();
  if (!contradictions.empty()) {
    QStringList lines;
    for (const std::string& c : contradictions) lines << QString::fromStdString(c);
    const QString question =
        QStringLiteral("The titles say otherwise:\n%1\n\nConvert with these columns anyway?")
            .arg(lines.join(QLatin1Char('\n')));
    // fConfirm, when set, answers in place of the message box. Anything but a yes keeps the dialog
    // open with its choices unchanged.
    const bool yes = fConfirm ? fConfirm(this, question)
                              : QMessageBox::question(this, QStringLiteral("Convert"), question) ==
                                    QMessageBox::Yes;
    if (!yes) return;
  }
  // Nothing is converted here: the dialog closes as accepted, and conversions() gives out what was
  // chosen.
  accept();
}

}  // namespace kvt
