// SPDX-License-Identifier: GPL-3.0-or-later
// Construction of the main window's controls, their layout and their signal connections.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <map>

#include "app/formStyle.h"
#include "app/kurvatoMain.h"
#include "app/kvtBuildConfig.h"
#include "app/panelWidgets.h"
#include "app/profilesMenu.h"
#include "app/recentFilesMenu.h"
#include "modes/modeTable.h"
#include "modes/panelValues.h"

namespace kvt {

using namespace form;

namespace {

// Builds the main window: it creates the controls, gives them their start values, places them and
// connects their signals. The constructor fixes the order, because later steps use the member
// pointers, fonts and captions set by earlier ones. Mode buttons come from the mode tables, while
// the rows of the settings boxes are made by small local helpers. The layout methods measure the
// captions and place the controls for the smallest width of each box. From then on a
// TColumnStretcher per settings box spreads extra width whenever the box is resized.
constexpr int kOpenWidthBudget = 1366;
// Both budgets are in logical pixels. The constructor compares them with limits in device pixels
// divided by the screen's scale and takes the smaller ones.
constexpr int kOpenHeightBudget = 688;

// A label is measured as its text on one line in its current font, so fonts must be set before any
// measuring. Other controls use their size hint, which includes the indicator of a radio button.
int textWidth(const QWidget* aWidget) {
  if (const auto* label = qobject_cast<const QLabel*>(aWidget))
    return label->fontMetrics().horizontalAdvance(label->text());
  return aWidget->sizeHint().width();
}

// An empty list gives 0.
int widest(std::initializer_list<const QWidget*> aWidgets) {
  int width = 0;
  for (const QWidget* w : aWidgets) width = std::max(width, textWidth(w));
  return width;
}

// Lets the controls of a group box use the width the panel gives it. The controls are placed
// for the box's smallest width; extra width goes to the columns by weight (each column's
// controls grow by their share, and the columns right of it move by it), and the word-wrapped
// texts across the box grow with it. Only x and width are touched, so rows keep their places.
class TColumnStretcher : public QObject {
 public:
  // The weight is the column's share of the extra width. The weights of a box are expected to add
  // up to 1: a smaller sum leaves a gap at the right, a larger one pushes the last column out of
  // the box.
  struct TColumn {
    std::vector<QWidget*> widgets;
    double weight;
  };

  // The stretcher of aBox, made on first use.
  static TColumnStretcher& of(QWidget* aBox) {
    // The name marks the one child that is a stretcher. The class has no Q_OBJECT macro, so the
    // search is for a plain QObject and the cast relies on no other direct child having this name.
    static const QString kName = QStringLiteral("columnStretcher");
    auto* found = aBox->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    if (found != nullptr) return *static_cast<TColumnStretcher*>(found);
    // The box becomes the parent and deletes the stretcher with itself, so the returned reference
    // is valid as long as the box.
    auto* stretcher = new TColumnStretcher(aBox);
    stretcher->setObjectName(kName);
    return *stretcher;
  }

  // Takes the current places as those at the smallest width (aBaseWidth), then fits them to
  // the box's width.
  void setColumns(int aBaseWidth, std::vector<TColumn> aColumns, std::vector<QWidget*> aSpanning) {
    // Callers must place the widgets for aBaseWidth before this call, because their x and width at
    // this moment become the base. Calling it again replaces the old columns and base.
    fBaseWidth = aBaseWidth;
    fColumns = std::move(aColumns);
    fSpanning = std::move(aSpanning);
    fBase.clear();
    // Every widget that apply() moves has to be entered here, since it looks them up with at(),
    // which throws for a missing key.
    for (const TColumn& column : fColumns)
      for (QWidget* w : column.widgets) fBase[w] = {w->x(), w->width()};
    for (QWidget* w : fSpanning) fBase[w] = {w->x(), w->width()};
    apply();
  }

  // Returning false lets the box handle the event as usual; the filter only watches.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aWatched == fBox && aEvent->type() == QEvent::Resize) apply();
    return false;
  }

 private:
  explicit TColumnStretcher(QWidget* aBox) : QObject(aBox), fBox(aBox) {
    aBox->installEventFilter(this);
  }

  // Computes from the stored base and not from the current places, so repeated resizing adds up no
  // error. With a base of 300, a width of 400 and weights 0.2, 0.5 and 0.3, the columns grow by
  // 20, 50 and 30 and move by 0, 20 and 70.
  void apply() {
    // A box narrower than its base counts as having no extra width, so controls do not shrink
    // below their base.
    const int extra = std::max(0, fBox->width() - fBaseWidth);
    auto place = [this](QWidget* w, int aShift, int aGrow) {
      const auto [x, width] = fBase.at(w);
      w->setGeometry(x + aShift, w->y(), width + aGrow, w->height());
    };
    int shift = 0;
    for (const TColumn& column : fColumns) {
      // Rounded down, so a few pixels can remain at the right: an extra of 7 with weights 0.2, 0.5
      // and 0.3 gives 1, 3 and 2.
      const int grow = static_cast<int>(extra * column.weight);
      for (QWidget* w : column.widgets) place(w, shift, grow);
      shift += grow;
    }
    for (QWidget* w : fSpanning) {
      // Spanning texts cross all columns and therefore take the whole extra width without moving.
      place(w, 0, extra);
      // A narrower text may need a smaller font again.
      if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->wordWrap())
        fitWrappedLabel(label, kCaptionPixels);
    }
  }

  QWidget* fBox;
  int fBaseWidth = 0;
  std::vector<TColumn> fColumns;
  std::vector<QWidget*> fSpanning;
  // x and width of each widget at fBaseWidth.
  std::map<QWidget*, std::pair<int, int>> fBase;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction: the controls with the layout's values

TForm1::TForm1(TFormServices aServices, QWidget* aParent)
    : QMainWindow(aParent),
      TPanelInputAccess([this] { return panelValues(); }),
      fServices(std::move(aServices)) {
  setWindowTitle(QStringLiteral("UVO Kurvato"));
  // Set before the controls exist, because the create methods derive their caption fonts from
  // font().
  setFont(pixelFont(font(), kControlPixels));
  // The layout comes after all controls and captions because it measures them. The signals are
  // connected last, so setting start values during construction calls no handler.
  createControls();
  applySettingsTable();
  createMenu();
  createStatusAndWarnings();
  layoutPanel();
  connectEvents();
  setAcceptDrops(true);  // dropped input files open with the preview
  // Non-owning: the window lives until the program ends, whatever the modes keep.
  fInputAccess = IConversionInputAccessPtr(std::shared_ptr<void>(),
                                           static_cast<IConversionInputAccess*>(this));
  // The layout's client area of 1048 x 648 below the menu and above the status line, but
  // no more than leaves room for a title bar and a panel of the desktop: 1366 x 688 at 100 %,
  // 1920 x 1000 device pixels at 150 % (a 1080p screen).
  const double scale = std::max(1.0, devicePixelRatioF());
  // At a scale of 1.5 the limits become 666 and 1280, below the budgets of 688 and 1366; at a
  // scale of 1 the budgets apply.
  const int budgetHeight = std::min(kOpenHeightBudget, static_cast<int>(1000 / scale));
  const int budgetWidth = std::min(kOpenWidthBudget, static_cast<int>(1920 / scale));
  const int wanted = 648 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  // The minimum size hint wins over the budgets, so on a very small screen the window may open
  // larger than the budget rather than squeeze its controls.
  resize(std::max(minimumSizeHint().width(), std::min(1048, budgetWidth)),
         std::max(minimumSizeHint().height(), std::min(wanted, budgetHeight)));
}

void TForm1::createControls() {
  fCentral = new QWidget(this);
  fCentral->setObjectName(QStringLiteral("client"));
  fCentral->setAutoFillBackground(true);
  fCentral->setMinimumSize(1024, 612);
  // Group box captions sit on the frame line, on the panel colour.
  fCentral->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid #A9C4C8; border-radius: 4px; margin-top: 9px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
      " padding: 0px 3px; background-color: #ECF6F7; }"
      "QAbstractSpinBox[inputError=\"true\"] { background-color: #FFD2D2;"
      " border: 1px solid #C00000; border-radius: 2px; }"));
  setCentralWidget(fCentral);

  modeRect = new TRoundedRect(fCentral);
  settingsRect = new TRoundedRect(fCentral);
  optionsRect = new TRoundedRect(fCentral, 15.5);
  graphRect = new TRoundedRect(fCentral);
  // With fixed heights for the mode row and both input panels, additional window height goes to
  // the chart.
  modeRect->setFixedHeight(96);
  settingsRect->setFixedHeight(201);
  optionsRect->setFixedHeight(31);

  // The input panel and the chart share the room below the mode row through a splitter: on a
  // small screen the panel can be dragged smaller, or closed, to give the chart more height.
  auto* panel = new QWidget(fCentral);
  panel->setObjectName(QStringLiteral("inputPanel"));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  panelColumn->setSpacing(8);
  panelColumn->addWidget(settingsRect);
  panelColumn->addWidget(optionsRect);
  fPanelSplitter = new QSplitter(Qt::Vertical, fCentral);
  fPanelSplitter->setObjectName(QStringLiteral("panelSplitter"));
  fPanelSplitter->setChildrenCollapsible(true);
  fPanelSplitter->setHandleWidth(8);
  fPanelSplitter->addWidget(panel);
  fPanelSplitter->addWidget(graphRect);
  // Overrides the general setting for the second widget: the input panel can be dragged shut, the
  // chart cannot.
  fPanelSplitter->setCollapsible(1, false);
  // Stretch 0 against 1 keeps the panel's height when the window is resized and lets the chart
  // take the difference.
  fPanelSplitter->setStretchFactor(0, 0);
  fPanelSplitter->setStretchFactor(1, 1);

  auto* column = new QVBoxLayout(fCentral);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  column->addWidget(modeRect);
  column->addWidget(fPanelSplitter, 1);

  // These methods need the rounded rectangles made above as parents. They create controls without
  // placing most of them, which layoutPanel does once all exist.
  createModeControls();
  createDataSettings();
  createResultInputs();
  createExperimentalSettings();
  createOptions();

  // The chart comes into its holder in graphRect at start-up; the inner padding keeps it off
  // the corners. The warnings of the last conversion share graphRect with it, below it, in a
  // list the user can make larger or smaller (or hide through the status line's link).
  auto* graphLayout = new QVBoxLayout(graphRect);
  graphLayout->setContentsMargins(6, 6, 6, 6);
  fChartSplitter = new QSplitter(Qt::Vertical, graphRect);
  fChartSplitter->setObjectName(QStringLiteral("chartSplitter"));
  fChartHolder = new QWidget(fChartSplitter);
  fChartHolder->setObjectName(QStringLiteral("chartHolder"));
  fChartHolder->setMinimumHeight(kChartMinimumHeight);
  fChartSplitter->addWidget(fChartHolder);
  // Index 0 is the chart holder. A widget added to this splitter later remains collapsible, which
  // is the splitter's default.
  fChartSplitter->setCollapsible(0, false);
  fChartSplitter->setStretchFactor(0, 1);
  graphLayout->addWidget(fChartSplitter);
}

// Creates the buttons from the measurement type and mode tables. The checked flag of a table row
// is also the key that radioMemberOfFlag turns into the form's member for that button.
void TForm1::createModeControls() {
  const QFont big = pixelFont(font(), kCaptionPixels);
  Rectangle4 = new TRoundedRect(modeRect);
  fMeasurementTypeGroup = new QButtonGroup(this);
  fMeasurementTypeGroup->setObjectName(QStringLiteral("measurementType"));
  for (const TMeasurementTypeInfo& info : measurementTypeTable()) {
    // A reference to the member pointer itself, so the assignment below fills measIndRB or
    // measScrRB, which the rest of the form uses by name.
    QRadioButton*& button = this->*radioMemberOfFlag(info.checked);
    button = new QRadioButton(QString::fromUtf8(info.caption), Rectangle4);
    fMeasurementTypeGroup->addButton(button);
  }
  measIndRB->setChecked(true);
  Button1 = new QPushButton(QStringLiteral("load data"), Rectangle4);

  GroupBox2 = new QGroupBox(QStringLiteral("conversion modes"), Rectangle4);
  GroupBox4 = new QGroupBox(QStringLiteral("single measurement"), GroupBox2);
  measurementSeriesGB = new QGroupBox(QStringLiteral("measurement series"), GroupBox2);
  // Each measurement type has its own exclusive group, so its chosen mode stays checked while the
  // other type's buttons are shown. For buttons in a group, Qt applies the group's exclusivity
  // instead of that of the common parent.
  fIndentModeGroup = new QButtonGroup(this);
  fIndentModeGroup->setObjectName(QStringLiteral("dataTypeIndent"));
  fScratchModeGroup = new QButtonGroup(this);
  fScratchModeGroup->setObjectName(QStringLiteral("dataTypeScratch"));
  // One radio button per row of the mode table, in its box, in the exclusive group of its
  // measurement type (the groups span both boxes).
  for (const TModeInfo* info : modesInIndexOrder()) {
    // As above, the button is stored in its named member. A mode member without a row in the table
    // would stay without a button, although layoutPanel places all of them.
    QRadioButton*& button = this->*radioMemberOfFlag(info->checked);
    button = new QRadioButton(QString::fromUtf8(info->caption),
                              info->group == TModeGroup::single ? GroupBox4 : measurementSeriesGB);
    button->setFont(big);
    (info->type == TMeasurementType::indentation ? fIndentModeGroup : fScratchModeGroup)
        ->addButton(button);
  }
  // The layout's state: the scratch text mode checked, the scratch buttons hidden.
  typeSingleScratchTextRB->setChecked(true);
  // The buttons of both types lie over each other in the same boxes, so those of one type have to
  // be hidden.
  for (QRadioButton* rb : modeRadioButtons(TMeasurementType::scratch)) rb->setVisible(false);

  infoLabel = new QLabel(modeRect);
  infoLabel->setWordWrap(true);
  infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // Done before layoutPanel, which takes the column widths from these fonts.
  for (QWidget* w : std::initializer_list<QWidget*>{measIndRB, measScrRB, Button1, GroupBox2,
                                                    GroupBox4, measurementSeriesGB, infoLabel})
    w->setFont(big);
}

void TForm1::createDataSettings() {
  dataSetupGroupBox = new QGroupBox(QStringLiteral("data settings"), settingsRect);
  QGroupBox* box = dataSetupGroupBox;
  dataSetupLabel = new QLabel(QStringLiteral("dataSetupLabel"), box);
  dataSetupLabel->setWordWrap(true);
  dataSetupLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  dataValueLabel = new QLabel(QStringLiteral("value"), box);
  dataDimensionLabel = new QLabel(QStringLiteral("dimension"), box);
  dataColumnLabel = new QLabel(QStringLiteral("column"), box);

  // Builds one row and stores its three controls in the members passed by reference. Places are
  // set later by layoutDataSettings.
  auto row = [&](QLabel*& aLabel, const char* aCaption, QComboBox*& aCombo,
                 const std::vector<std::string>& aItems, int aIndex, QSpinBox*& aSpin,
                 int aColumn) {
    aLabel = new QLabel(QString::fromUtf8(aCaption), box);
    aCombo = new QComboBox(box);
    aCombo->addItems(toQStringList(aItems));
    aCombo->setCurrentIndex(aIndex);
    aSpin = new QSpinBox(box);
    // The range comes before the value, since a spin box limits a value to the range it has at
    // that time.
    aSpin->setRange(kColumnMin, kColumnMax);
    aSpin->setValue(aColumn);
  };
  // The number after the unit list is a position in that list, so reordering the list would change
  // the default unit. Columns start as load or lateral load 1, path or depth 2, time 3 and post
  // scan 4.
  row(pathLabel, "path", pathDimensionCB, lengthUnitItems(), 2, pathColumnSpinBox, 2);
  row(lateralLoadLabel, "lateral load", lateralLoadDimensionCB, forceUnitItems(), 2,
      lateralLoadColumnSpinBox, 1);
  row(loadLabel, "load", loadDimensionCB, forceUnitItems(), 2, loadColumnSpinBox, 1);
  row(depthLabel, "depth", depthDimensionCB, lengthUnitItems(), 2, depthColumnSpinBox, 2);
  row(timeLabel, "time", timeDimensionCB, timeUnitItems(), 0, timeColumnSpinBox, 3);
  row(postScanLabel, "post scan", postScanDimensionCB, lengthUnitItems(), 2, postScanColumnSpinBox,
      4);
  // Post scan occupies the same row as time in layoutDataSettings, so the two are not shown
  // together at the start.
  for (QWidget* w :
       {static_cast<QWidget*>(postScanLabel), static_cast<QWidget*>(postScanDimensionCB),
        static_cast<QWidget*>(postScanColumnSpinBox)})
    w->setVisible(false);
}

void TForm1::createResultInputs() {
  // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
  opInputGroupBox = new QGroupBox(QStringLiteral("Oliver && Pharr results"), settingsRect);
  QGroupBox* box = opInputGroupBox;
  opResultLabel = new QLabel(labelText(kResultInputHint), box);
  opResultLabel->setWordWrap(true);
  opResultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Builds one result row with two alternative inputs, a number to type and a column to read from.
  auto row = [&](QRadioButton*& aRadio, QLabel*& aLabel, const char* aCaption, TNumberBox*& aNumber,
                 QSpinBox*& aSpin, int aColumn, QComboBox*& aUnit,
                 const std::vector<std::string>& aItems, int aIndex) {
    aRadio = new QRadioButton(box);
    aLabel = new QLabel(QString::fromUtf8(aCaption), box);
    aNumber = new TNumberBox(0, kResultMax, box);
    aNumber->setValue(0);
    aSpin = new QSpinBox(box);
    aSpin->setRange(kColumnMin, kColumnMax);
    aSpin->setValue(aColumn);
    // layoutPanel puts the spin box exactly over the number box, so one of the two has to be
    // hidden.
    aSpin->setVisible(false);
    aUnit = new QComboBox(box);
    aUnit->addItems(toQStringList(aItems));
    aUnit->setCurrentIndex(aIndex);
  };
  row(effEmodInputRB, Label11, "effective modulus", effEmodInputBox, effEmodColumnSpinBox, 1,
      effEmodUnitBox, modulusUnitItems(), 1);
  row(redEmodInputRB, Label7, "reduced modulus", redEmodInputBox, redEmodColumnSpinBox, 2,
      redEmodUnitBox, modulusUnitItems(), 1);
  row(hardnessInputRB, Label8, "hardness", hardnessInputBox, hardnessColumnSpinBox, 3,
      hardnessUnitBox, modulusUnitItems(), 1);
  row(contactAreaInputRB, Label9, "contact area", contactAreaInputBox, contactAreaColumnSpinBox, 4,
      contactAreaUnitBox, areaUnitItems(), 2);
  row(contactRadiusInputRB, Label10, "contact radius", contactRadiusInputBox,
      contactRadiusColumnSpinBox, 5, contactRadiusUnitBox, lengthUnitItems(), 2);

  // Two independent groups: one of the two moduli and one of the three contact quantities are
  // chosen at the same time.
  fModulusGroup = new QButtonGroup(this);
  fModulusGroup->setObjectName(QStringLiteral("modulus"));
  fModulusGroup->addButton(effEmodInputRB);
  fModulusGroup->addButton(redEmodInputRB);
  fContactGroup = new QButtonGroup(this);
  fContactGroup->setObjectName(QStringLiteral("contactInput"));
  fContactGroup->addButton(hardnessInputRB);
  fContactGroup->addButton(contactAreaInputRB);
  fContactGroup->addButton(contactRadiusInputRB);
  // The toggled signals are not connected yet, so the enabled state of the rows has to be updated
  // by the direct call below.
  effEmodInputRB->setChecked(true);
  hardnessInputRB->setChecked(true);
  updateResultRowEnabling();
}

void TForm1::createExperimentalSettings() {
  GroupBox3 = new QGroupBox(QStringLiteral("experimental settings"), settingsRect);
  QGroupBox* box = GroupBox3;
  Label12 = new QLabel(
      QStringLiteral("Enter the indenter material parameter and the measurement position."), box);
  Label12->setWordWrap(true);
  Label12->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label17 = new QLabel(QStringLiteral("indenter modulus"), box);
  Label13 = new QLabel(QStringLiteral("indenter Poisson's ratio"), box);
  Label14 = new QLabel(QStringLiteral("sample Poisson's ratio"), box);
  Label15 = new QLabel(QStringLiteral("measurement pos x"), box);
  Label16 = new QLabel(QStringLiteral("measurement pos y"), box);

  // This start value belongs with the unit index set further down; changing just one of them would
  // change the modulus that is meant.
  indenterEmodInputBox = new TNumberBox(0, kResultMax, box);
  indenterEmodInputBox->setValue(1141);
  indenterNyInputBox = new TNumberBox(0, kPoissonMax, box);
  indenterNyInputBox->setValue(0.07);
  sampleNyInputBox = new TNumberBox(0, kPoissonMax, box);
  sampleNyInputBox->setValue(0.3);
  // Positions may be negative, unlike the other numbers of this box, which start at 0.
  xPosInputBox = new TNumberBox(-kPositionLimit, kPositionLimit, box);
  yPosInputBox = new TNumberBox(-kPositionLimit, kPositionLimit, box);
  xPosInputBox->setValue(0);
  yPosInputBox->setValue(0);

  indenterEmodUnitBox = new QComboBox(box);
  indenterEmodUnitBox->addItems(toQStringList(modulusUnitItems()));
  indenterEmodUnitBox->setCurrentIndex(1);
  xPosUnitBox = new QComboBox(box);
  yPosUnitBox = new QComboBox(box);
  for (QComboBox* unit : {xPosUnitBox, yPosUnitBox}) {
    unit->addItems(toQStringList(lengthUnitItems()));
    unit->setCurrentIndex(2);
  }
  xPosColumnSpinBox = new QSpinBox(box);
  yPosColumnSpinBox = new QSpinBox(box);
  for (QSpinBox* spin : {xPosColumnSpinBox, yPosColumnSpinBox}) {
    spin->setRange(kColumnMin, kColumnMax);
    spin->setValue(1);
  }
}

void TForm1::createOptions() {
  CheckBox1 = new QCheckBox(QStringLiteral("remove surface detection part"), optionsRect);
  CheckBox1->setFont(pixelFont(font(), kCaptionPixels));
  CheckBox1->setChecked(true);
  CheckBox1->setVisible(false);
  RadioButton1 = new QRadioButton(QStringLiteral("draw normal force"), optionsRect);
  RadioButton2 = new QRadioButton(QStringLiteral("draw lateral force"), optionsRect);
  RadioButton3 = new QRadioButton(QStringLiteral("draw penetration depth"), optionsRect);
  fDrawGroup = new QButtonGroup(this);
  fDrawGroup->setObjectName(QStringLiteral("drawMode"));
  // The tags 0, 1 and 2 follow the order of the list below, and tagOf reads them back. Reordering
  // the buttons there changes their tags.
  int tag = 0;
  for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3}) {
    rb->setProperty("tag", tag++);
    fDrawGroup->addButton(rb);
  }
  RadioButton1->setChecked(true);

  auto* row = new QHBoxLayout(optionsRect);
  row->setContentsMargins(12, 2, 12, 2);
  row->setSpacing(24);
  row->addWidget(CheckBox1);
  row->addWidget(RadioButton1);
  row->addWidget(RadioButton2);
  row->addWidget(RadioButton3);
  // The stretch takes the remaining width, so the options stay at the left. A hidden check box
  // takes no room in the row.
  row->addStretch(1);
}

// Creates the actions and stores them in members; their handlers are attached later in
// connectEvents. The order of the calls is the order in the menus.
void TForm1::createMenu() {
  MainMenu1 = menuBar();
  QMenu* fileMenu = MainMenu1->addMenu(QStringLiteral("&File"));
  MenuItemOpen = fileMenu->addAction(QStringLiteral("&Open..."));
  MenuItemOpen->setShortcut(QKeySequence::Open);
  MenuItemOpenCurves = fileMenu->addAction(QStringLiteral("Open &curve files..."));
  createProfileAndRecentMenus(fileMenu);
  fileMenu->addSeparator();
  MenuItemQuit = fileMenu->addAction(QStringLiteral("&Quit"));
  MenuItemQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // On macOS this role moves the action to the application menu.
  MenuItemQuit->setMenuRole(QAction::QuitRole);
  MenuItemHandbook = MainMenu1->addAction(QStringLiteral("&User Manual"));
  MenuItemRelease = MainMenu1->addAction(QStringLiteral("&Release Notes"));
  MenuItemAddFormat = MainMenu1->addAction(QStringLiteral("Missing format"));
  MenuItemReportBug = MainMenu1->addAction(QStringLiteral("Report Bug"));
  // A build without the maker's addresses (the placeholders of the build settings) offers no
  // e-mail that would go nowhere.
  const auto configured = [](const char* aAddress) {
    return !QString::fromUtf8(aAddress).endsWith(QStringLiteral(".invalid"));
  };
  // An action without a usable address is hidden but still exists, so connectEvents can connect it
  // without a check.
  MenuItemAddFormat->setVisible(configured(build::kFormatRequestEmail));
  MenuItemReportBug->setVisible(configured(build::kBugReportEmail));
  MenuItemAbout = MainMenu1->addAction(QStringLiteral("About"));
}

// The two menus get callbacks instead of the window itself. These callbacks capture this, and the
// menus are children of the window.
void TForm1::createProfileAndRecentMenus(QMenu* aFileMenu) {
  TRecentFilesServices recent;
  // fState is tested at the time of the call, so the menu also works while there is no state and
  // then lists nothing.
  recent.files = [this] { return fState ? fState->recentFiles() : QStringList(); };
  // A recent file goes through the preview like an opened one, but with the mode index that fState
  // gives for it; without a state the index is -1.
  recent.open = [this](const QString& aFile) {
    openFilesWithPreview({aFile.toStdString()}, fState ? fState->recentMode(aFile) : -1);
  };
  recent.clear = [this] {
    if (fState) fState->clearRecentFiles();
  };
  fRecentFilesMenu = new TRecentFilesMenu(std::move(recent), this);
  aFileMenu->addMenu(fRecentFilesMenu);

  TProfilesMenuServices profiles;
  profiles.readPanel = [this] { return panelValues(); };
  profiles.applyPanel = [this](const TPanelValues& aValues) { applyPanelValues(aValues); };
  profiles.showFailure = [this](const std::string& aText) { showFailure(aText); };
  // These two are copied now, so a later change of fServices would not reach the menu.
  profiles.askName = fServices.askProfileName;
  profiles.confirm = fServices.confirm;
  fProfilesMenu = new TProfilesMenu(TProfileStore(QString::fromStdString(fServices.profilesFolder)),
                                    std::move(profiles), this);
  MainMenu1->addMenu(fProfilesMenu);
}

// Places the controls: the rows keep their vertical places; the columns start where the layout
// has them and move right only as far as the captions need at the font in use, so that no
// caption is cut off whatever font the desktop provides.
void TForm1::layoutPanel() {
  // Every label has the caption size; the column widths below are measured with it.
  for (QLabel* label : fCentral->findChildren<QLabel*>())
    label->setFont(pixelFont(font(), kCaptionPixels));
  // All rows share one control height: a size hint of 27 becomes 24, one of 20 becomes 22.
  const int ctlH = std::clamp(effEmodUnitBox->sizeHint().height(), 22, 24);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
  };
  // Adds 6 pixels of room to the measured caption.
  auto fits = [](const QWidget* w) { return textWidth(w) + 6; };

  // Mode selection: type buttons and "load data" on the left, the mode group box on the right.
  const int leftW = std::max({widest({measIndRB, measScrRB}) + 6, Button1->sizeHint().width(), 90});
  // Mode buttons at x 8, 62 and 110 (series: 8 and 70), moved right where a caption needs it.
  const int qvfX = std::max(62, 8 + fits(typeSingleIndentTextRB));
  // Depends on the column before it: if the text button needs 70 pixels, the QVF button starts at
  // 78, and with 50 for its own caption the Excel button moves from 110 to 128.
  const int singleExcelX = std::max(110, qvfX + fits(typeSingleIndentQVFRB));
  // The scratch buttons have columns of their own, although they use the same box as the
  // indentation buttons.
  const int scratchExcelX = std::max(62, 8 + fits(typeSingleScratchTextRB));
  const int seriesTextX = std::max(70, 8 + fits(typeSeriesIndentExcelRB));
  // Takes the wider of both measurement types, so the box need not change when the other type's
  // buttons are shown.
  const int singleW = std::max(singleExcelX + fits(typeSingleIndentExcelRB),
                               scratchExcelX + fits(typeSingleScratchExcelRB));
  const int seriesW = seriesTextX + fits(typeSeriesIndentExcelAndTextRB);
  auto titleW = [](const QGroupBox* g) { return g->fontMetrics().horizontalAdvance(g->title()); };
  // One width for both inner boxes, wide enough for their buttons and also for the three titles.
  const int innerW = std::max({179, singleW + 4, seriesW + 4, titleW(GroupBox4) + 16,
                               titleW(measurementSeriesGB) + 16, titleW(GroupBox2)});
  const int groupW = innerW + 8;
  // With the smallest values, leftW 90 and innerW 179, groupW is 187 and the sum 293, so the
  // minimum of 300 applies.
  const int rect4W = std::max(300, 8 + leftW + 8 + groupW);
  Rectangle4->setFixedSize(rect4W, 88);
  place(measIndRB, 8, 4, leftW, 22);
  place(measScrRB, 8, 28, leftW, 22);
  place(Button1, 8, 56, leftW, 28);
  // Aligned to the right edge of Rectangle4; any width above the sum lies between the buttons and
  // this box.
  place(GroupBox2, rect4W - groupW, 0, groupW, 88);
  place(GroupBox4, 4, 17, innerW, 35);
  place(measurementSeriesGB, 4, 52, innerW, 35);
  const int modeY = 14;
  const int modeH = 19;
  place(typeSingleIndentTextRB, 8, modeY, qvfX - 8, modeH);
  place(typeSingleIndentQVFRB, qvfX, modeY, singleExcelX - qvfX, modeH);
  place(typeSingleIndentExcelRB, singleExcelX, modeY, fits(typeSingleIndentExcelRB), modeH);
  place(typeSingleScratchTextRB, 8, modeY, scratchExcelX - 8, modeH);
  place(typeSingleScratchExcelRB, scratchExcelX, modeY, fits(typeSingleScratchExcelRB), modeH);
  place(typeSeriesIndentExcelRB, 8, modeY, seriesTextX - 8, modeH);
  place(typeSeriesIndentExcelAndTextRB, seriesTextX, modeY, fits(typeSeriesIndentExcelAndTextRB),
        modeH);
  place(typeSeriesScratchExcelRB, 8, modeY, fits(typeSeriesScratchExcelRB), modeH);

  // The selection keeps its fixed size and infoLabel gets the remaining width.
  auto* modeRow = new QHBoxLayout(modeRect);
  modeRow->setContentsMargins(4, 4, 4, 4);
  modeRow->setSpacing(8);
  modeRow->addWidget(Rectangle4);
  modeRow->addWidget(infoLabel, 1);

  layoutDataSettings();

  // (b) Oliver & Pharr results
  const int resultLabelW = widest({Label11, Label7, Label8, Label9, Label10}) + 4;
  // The label starts at 27 and gets 2 pixels of space: a width of 110 leaves the number box at
  // 143, a width of 130 moves it to 159.
  const int numberX = std::max(143, 27 + resultLabelW + 2);
  // One unit width for this box and the experimental settings, so it is computed before both.
  const int unitW =
      std::max({61, effEmodUnitBox->sizeHint().width(), contactAreaUnitBox->sizeHint().width()});
  const int unitX = numberX + 88 + 8;
  const int resultW = unitX + unitW + 8;
  // The minimum equals the base width given to the stretcher below, so the layout does not make
  // the box narrower than its controls need.
  opInputGroupBox->setMinimumWidth(resultW);
  opInputGroupBox->setFixedHeight(kGroupHeight);
  // Fills the space between the title and the first row and ends 2 pixels above that row.
  place(opResultLabel, 5, 18, resultW - 9, kResultRowY - 18 - 2);
  const struct {
    QRadioButton* radio;
    QLabel* label;
    TNumberBox* number;
    QSpinBox* spin;
    QComboBox* unit;
  } resultRows[] = {
      {effEmodInputRB, Label11, effEmodInputBox, effEmodColumnSpinBox, effEmodUnitBox},
      {redEmodInputRB, Label7, redEmodInputBox, redEmodColumnSpinBox, redEmodUnitBox},
      {hardnessInputRB, Label8, hardnessInputBox, hardnessColumnSpinBox, hardnessUnitBox},
      {contactAreaInputRB, Label9, contactAreaInputBox, contactAreaColumnSpinBox,
       contactAreaUnitBox},
      {contactRadiusInputRB, Label10, contactRadiusInputBox, contactRadiusColumnSpinBox,
       contactRadiusUnitBox}};
  int y = kResultRowY;
  // The number and the column spin box get identical places; which of them is visible decides how
  // the value is entered.
  for (const auto& r : resultRows) {
    place(r.radio, 8, y, 18, ctlH);
    place(r.label, 27, y, resultLabelW, ctlH);
    place(r.number, numberX, y, 88, ctlH);
    place(r.spin, numberX, y, 88, ctlH);
    place(r.unit, unitX, y, unitW, ctlH);
    y += kRowPitch;
  }

  // (c) experimental settings: the same rows as (b), without radio buttons.
  const int expLabelW = widest({Label17, Label13, Label14, Label15, Label16}) + 4;
  const int expNumberX = std::max(143, 8 + expLabelW + 4);
  const int expUnitX = expNumberX + 88 + 8;
  // With the number box at 143 and units 61 wide, the unit starts at 239 and the box needs 308,
  // which is also the minimum here.
  const int expW = std::max(308, expUnitX + unitW + 8);
  GroupBox3->setMinimumWidth(expW);
  GroupBox3->setFixedHeight(kGroupHeight);
  place(Label12, 8, 18, expW - 16, kResultRowY - 18 - 2);
  // Null marks a row without a column or unit, and the loop skips those controls.
  const struct {
    QLabel* label;
    QWidget* number;
    QWidget* spin;
    QWidget* unit;
  } expRows[] = {{Label17, indenterEmodInputBox, nullptr, indenterEmodUnitBox},
                 {Label13, indenterNyInputBox, nullptr, nullptr},
                 {Label14, sampleNyInputBox, nullptr, nullptr},
                 {Label15, xPosInputBox, xPosColumnSpinBox, xPosUnitBox},
                 {Label16, yPosInputBox, yPosColumnSpinBox, yPosUnitBox}};
  y = kResultRowY;
  for (const auto& r : expRows) {
    place(r.label, 8, y, expLabelW, ctlH);
    place(r.number, expNumberX, y, 88, ctlH);
    if (r.spin != nullptr) place(r.spin, expNumberX, y, 88, ctlH);
    if (r.unit != nullptr) place(r.unit, expUnitX, y, unitW, ctlH);
    y += kRowPitch;
  }

  auto* panelRow = new QHBoxLayout(settingsRect);
  panelRow->setContentsMargins(4, 4, 4, 4);
  panelRow->setSpacing(6);
  // The three groups share the width of the panel.
  panelRow->addWidget(dataSetupGroupBox, 1);
  // Equal stretch factors divide the spare width evenly, while the minimum widths set above still
  // hold.
  panelRow->addWidget(opInputGroupBox, 1);
  panelRow->addWidget(GroupBox3, 1);
  // Must follow the place calls, because the stretcher takes the current places as its base. The
  // radio buttons are not listed and so stay where they are. Number and spin boxes share a column,
  // which keeps them exactly over each other.
  TColumnStretcher::of(opInputGroupBox)
      .setColumns(resultW,
                  {{{Label11, Label7, Label8, Label9, Label10}, 0.2},
                   {{effEmodInputBox, redEmodInputBox, hardnessInputBox, contactAreaInputBox,
                     contactRadiusInputBox, effEmodColumnSpinBox, redEmodColumnSpinBox,
                     hardnessColumnSpinBox, contactAreaColumnSpinBox, contactRadiusColumnSpinBox},
                    0.5},
                   {{effEmodUnitBox, redEmodUnitBox, hardnessUnitBox, contactAreaUnitBox,
                     contactRadiusUnitBox},
                    0.3}},
                  {opResultLabel});
  TColumnStretcher::of(GroupBox3).setColumns(
      expW,
      {{{Label17, Label13, Label14, Label15, Label16}, 0.2},
       {{indenterEmodInputBox, indenterNyInputBox, sampleNyInputBox, xPosInputBox, yPosInputBox,
         xPosColumnSpinBox, yPosColumnSpinBox},
        0.5},
       {{indenterEmodUnitBox, xPosUnitBox, yPosUnitBox}, 0.3}},
      {Label12});

  fitWrappedLabel(opResultLabel, kCaptionPixels);
  fitWrappedLabel(Label12, kCaptionPixels);
}

// (a) data settings. The load and depth captions change with the mode; the label column is as
// wide as the widest caption of all modes (known once the modes exist).
void TForm1::layoutDataSettings() {
  // Creates no layout and replaces the stretcher's columns, so it can run again when
  // fDataLabelWidth has changed. layoutPanel, in contrast, adds layouts and is meant for one call.
  const int ctlH = std::clamp(loadDimensionCB->sizeHint().height(), 22, 24);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
  };
  auto fits = [](const QWidget* w) { return textWidth(w) + 6; };
  // fDataLabelWidth covers captions that are not shown at the moment; the visible captions and 120
  // are lower limits.
  const int dataLabelW = std::max(
      {120, fDataLabelWidth,
       widest({pathLabel, lateralLoadLabel, loadLabel, depthLabel, timeLabel, postScanLabel}) + 4});
  // A label width of 120 gives exactly 132 (8 + 120 + 4); a wider label moves the units, and with
  // them the column boxes, to the right.
  const int dimX = std::max(132, 8 + dataLabelW + 4);
  const int dimW = std::max(65, loadDimensionCB->sizeHint().width());
  // Narrower than the layout's 84 so that the three group boxes fit the smallest window even
  // with the longest captions.
  const int colW = 76;
  const int colX = dimX + dimW + 14;
  // With the unit at 132 and 65 wide, the column box starts at 211 and the base width is 299.
  const int dataW = colX + colW + 12;
  dataSetupGroupBox->setMinimumWidth(dataW);
  dataSetupGroupBox->setFixedHeight(kGroupHeight);
  place(dataSetupLabel, 14, 24, dataW - 35, 69);
  // Time and post scan both have row 4, so a mode can show one of them in that place.
  const struct {
    QLabel* label;
    QComboBox* combo;
    QSpinBox* spin;
    int row;
  } dataRows[] = {{pathLabel, pathDimensionCB, pathColumnSpinBox, 0},
                  {lateralLoadLabel, lateralLoadDimensionCB, lateralLoadColumnSpinBox, 1},
                  {loadLabel, loadDimensionCB, loadColumnSpinBox, 2},
                  {depthLabel, depthDimensionCB, depthColumnSpinBox, 3},
                  {timeLabel, timeDimensionCB, timeColumnSpinBox, 4},
                  {postScanLabel, postScanDimensionCB, postScanColumnSpinBox, 4}};
  for (const auto& r : dataRows) {
    const int y = kPathRowY + r.row * kRowPitch;
    place(r.label, 8, y, dataLabelW, ctlH);
    place(r.combo, dimX, y, dimW, ctlH);
    place(r.spin, colX, y, colW, ctlH);
  }
  // The header goes back to the height for indentation on each call. Resizing leaves its height
  // alone, since the stretcher keeps the current y.
  place(dataValueLabel, 27, kHeaderYIndentation, fits(dataValueLabel), 20);
  place(dataDimensionLabel, dimX, kHeaderYIndentation, fits(dataDimensionLabel), 20);
  place(dataColumnLabel, colX + 10, kHeaderYIndentation, fits(dataColumnLabel), 20);
  // The header labels belong to the columns below them and move with them; dataSetupLabel spans
  // the box.
  TColumnStretcher::of(dataSetupGroupBox)
      .setColumns(
          dataW,
          {{{dataValueLabel, pathLabel, lateralLoadLabel, loadLabel, depthLabel, timeLabel,
             postScanLabel},
            0.2},
           {{dataDimensionLabel, pathDimensionCB, lateralLoadDimensionCB, loadDimensionCB,
             depthDimensionCB, timeDimensionCB, postScanDimensionCB},
            0.4},
           {{dataColumnLabel, pathColumnSpinBox, lateralLoadColumnSpinBox, loadColumnSpinBox,
             depthColumnSpinBox, timeColumnSpinBox, postScanColumnSpinBox},
            0.4}},
          {dataSetupLabel});
}

// Runs once, after every control and action exists. The lambdas use this as context, so the
// connections end with the window.
void TForm1::connectEvents() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Uses clicked, which checking a button from code does not emit, so code that sets the mode does
  // not enter the user's click handler.
  for (QRadioButton* rb : modeRadioButtons())
    connect(rb, &QRadioButton::clicked, this, [this, rb] { modeRadioButtonClick(rb); });
  connect(measIndRB, &QRadioButton::clicked, this, [this] { measIndRBClick(); });
  connect(measScrRB, &QRadioButton::clicked, this, [this] { measScrRBClick(); });
  // The button is captured by value, so one handler serves all three and can tell which was
  // clicked.
  for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3})
    connect(rb, &QRadioButton::clicked, this, [this, rb] { RadioButton3Click(rb); });
  // Whichever order the group reports the unchecked and the checked button in, the enabled
  // state follows the checked ones.
  for (QRadioButton* rb :
       {effEmodInputRB, redEmodInputRB, hardnessInputRB, contactAreaInputRB, contactRadiusInputRB})
    connect(rb, &QRadioButton::toggled, this, [this] { updateResultRowEnabling(); });
  connect(MenuItemRelease, &QAction::triggered, this, [this] { MenuItemReleaseClick(); });
  connect(MenuItemAddFormat, &QAction::triggered, this, [this] { MenuItemAddFormatClick(); });
  connect(MenuItemReportBug, &QAction::triggered, this, [this] { MenuItemReportBugClick(); });
  connect(MenuItemHandbook, &QAction::triggered, this, [this] { MenuItemHandbookClick(); });
  connect(MenuItemAbout, &QAction::triggered, this, [this] { MenuItemAboutClick(); });
  connect(MenuItemOpenCurves, &QAction::triggered, this, [this] { MenuItemOpenCurvesClick(); });
  connect(MenuItemOpen, &QAction::triggered, this, [this] { MenuItemOpenClick(); });
  // As closing the window: a running conversion is cancelled first, the panel is saved.
  connect(MenuItemQuit, &QAction::triggered, this, [this] { close(); });
}

// The result follows the mode table's index order. It needs the buttons made by
// createModeControls.
std::vector<QRadioButton*> TForm1::modeRadioButtons() const {
  std::vector<QRadioButton*> result;
  for (const TModeInfo* info : modesInIndexOrder()) result.push_back(radioOfFlag(info->checked));
  return result;
}

// The same for one measurement type; createModeControls uses it to hide the scratch buttons.
std::vector<QRadioButton*> TForm1::modeRadioButtons(TMeasurementType aType) const {
  std::vector<QRadioButton*> result;
  for (const TModeInfo* info : modesOfType(aType)) result.push_back(radioOfFlag(info->checked));
  return result;
}

// Null, or a control without the property, gives 0, which is also the tag of the first draw
// button.
int TForm1::tagOf(const QObject* aControl) {
  return aControl != nullptr ? aControl->property("tag").toInt() : 0;
}

}  // namespace kvt
