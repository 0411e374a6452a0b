#include "app/kurvatoMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "app/emailUtil.h"
#include "app/errorMessageBox.h"
#include "app/fileOpener.h"
#include "app/openDialogFMX.h"
#include "app/panelWidgets.h"
#include "app/versionNumberUtil.h"
#include "chart/qt/tchartlinegraph.h"
#include "curvefiles/iniFileCreator.h"
#include "errors/errorUtil.h"
#include "model/exceptions.h"
#include "modes/inputChecks.h"
#include "modes/panelSettings.h"

namespace kvt {

namespace {

const QColor kWindowColor(0xC6, 0xE9, 0xED);  // ARGB FFC6E9ED
const QColor kPanelColor(0xEC, 0xF6, 0xF7);   // ARGB FFECF6F7

constexpr int kCaptionPixels = 14;  // labels, group boxes, type and mode buttons, button
constexpr int kControlPixels = 12;  // combo boxes, spin and number boxes

// Vertical places of the panel rows and of the column headers.
constexpr int kPathRowY = 62;
constexpr int kRowPitch = 26;
constexpr int kHeaderYIndentation = 94;
constexpr int kHeaderYScratch = kHeaderYIndentation - 52;
constexpr int kResultRowY = 64;
constexpr int kGroupHeight = 193;

const char* const kResultInputHint =
    "Enter the results of the Oliver && Pharr analyzis performed in the measurement device "
    "software.";
const char* const kResultColumnHint =
    "Define the dimension and column order for the results of the Oliver && Pharr analyzis "
    "performed in the measurement device software.";

// Label texts are written as captions are ("&&" for one ampersand); a QLabel shows them as
// they are, so the doubled ampersand is reduced here.
QString labelText(const std::string& aCaption) {
  QString text = QString::fromStdString(aCaption);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

QFont pixelFont(const QFont& aBase, int aPixels) {
  QFont font(aBase);
  font.setPixelSize(aPixels);
  return font;
}

QStringList toQStringList(const std::vector<std::string>& aItems) {
  QStringList list;
  for (const auto& item : aItems) list << QString::fromStdString(item);
  return list;
}

// Checks or unchecks a radio button of an exclusive group; unchecking is allowed, so that a
// group may end with no button checked (as a settings file can say).
void setRadioChecked(QRadioButton* aButton, bool aChecked) {
  if (aButton->isChecked() == aChecked) return;
  QButtonGroup* group = aButton->group();
  if (!aChecked && group != nullptr && group->exclusive()) {
    group->setExclusive(false);
    aButton->setChecked(false);
    group->setExclusive(true);
  } else {
    aButton->setChecked(aChecked);
  }
}

void setComboIndex(QComboBox* aBox, int aIndex) {
  aBox->setCurrentIndex(aIndex >= 0 && aIndex < aBox->count() ? aIndex : -1);
}

int textWidth(const QWidget* aWidget) {
  if (const auto* label = qobject_cast<const QLabel*>(aWidget))
    return label->fontMetrics().horizontalAdvance(label->text());
  return aWidget->sizeHint().width();
}

int widest(std::initializer_list<const QWidget*> aWidgets) {
  int width = 0;
  for (const QWidget* w : aWidgets) width = std::max(width, textWidth(w));
  return width;
}

// The largest font size from aPixels down to 10 at which the word-wrapped label shows its whole
// text in its current size.
void fitWrappedLabel(QLabel* aLabel, int aPixels) {
  for (int px = aPixels; px >= 10; --px) {
    aLabel->setFont(pixelFont(aLabel->font(), px));
    const QRect needed = aLabel->fontMetrics().boundingRect(
        QRect(0, 0, aLabel->width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, aLabel->text());
    if (needed.height() <= aLabel->height() && needed.width() <= aLabel->width()) return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction: the controls with the layout's values

TForm1::TForm1(TFormServices aServices, QWidget* aParent)
    : QMainWindow(aParent),
      TPanelInputAccess([this] { return panelValues(); }),
      fServices(std::move(aServices)) {
  setWindowTitle(QStringLiteral("UVO Kurvato"));
  setFont(pixelFont(font(), kControlPixels));
  createControls();
  createMenu();
  layoutPanel();
  connectEvents();
  // Non-owning: the window lives until the program ends, whatever the modes keep.
  fInputAccess = IConversionInputAccessPtr(std::shared_ptr<void>(),
                                           static_cast<IConversionInputAccess*>(this));
  resize(1048, 648 + menuBar()->sizeHint().height());
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  fCentral = new QWidget(this);
  fCentral->setObjectName(QStringLiteral("client"));
  fCentral->setAutoFillBackground(true);
  fCentral->setMinimumSize(1024, 612);
  // Group box captions sit on the frame line, on the panel colour.
  fCentral->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid #A9C4C8; border-radius: 4px; margin-top: 9px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
      " padding: 0px 3px; background-color: #ECF6F7; }"));
  setCentralWidget(fCentral);

  modeRect = new TRoundedRect(fCentral);
  settingsRect = new TRoundedRect(fCentral);
  optionsRect = new TRoundedRect(fCentral, 15.5);
  graphRect = new TRoundedRect(fCentral);
  modeRect->setFixedHeight(96);
  settingsRect->setFixedHeight(201);
  optionsRect->setFixedHeight(31);

  auto* column = new QVBoxLayout(fCentral);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  column->addWidget(modeRect);
  column->addWidget(settingsRect);
  column->addWidget(optionsRect);
  column->addWidget(graphRect, 1);

  createModeControls();
  createDataSettings();
  createResultInputs();
  createExperimentalSettings();
  createOptions();

  // The chart comes into graphRect at start-up; the inner padding keeps it off the corners.
  auto* graphLayout = new QVBoxLayout(graphRect);
  graphLayout->setContentsMargins(6, 6, 6, 6);
}

void TForm1::createModeControls() {
  const QFont big = pixelFont(font(), kCaptionPixels);
  Rectangle4 = new TRoundedRect(modeRect);
  measIndRB = new QRadioButton(QStringLiteral("indentation"), Rectangle4);
  measScrRB = new QRadioButton(QStringLiteral("scratch"), Rectangle4);
  measIndRB->setChecked(true);
  fMeasurementTypeGroup = new QButtonGroup(this);
  fMeasurementTypeGroup->setObjectName(QStringLiteral("measurementType"));
  fMeasurementTypeGroup->addButton(measIndRB);
  fMeasurementTypeGroup->addButton(measScrRB);
  Button1 = new QPushButton(QStringLiteral("load data"), Rectangle4);

  GroupBox2 = new QGroupBox(QStringLiteral("conversion modes"), Rectangle4);
  GroupBox4 = new QGroupBox(QStringLiteral("single measurement"), GroupBox2);
  measurementSeriesGB = new QGroupBox(QStringLiteral("measurement series"), GroupBox2);
  typeSingleIndentTextRB = new QRadioButton(QStringLiteral("text"), GroupBox4);
  typeSingleIndentQVFRB = new QRadioButton(QStringLiteral("qvf"), GroupBox4);
  typeSingleIndentExcelRB = new QRadioButton(QStringLiteral("excel"), GroupBox4);
  typeSingleScratchTextRB = new QRadioButton(QStringLiteral("text"), GroupBox4);
  typeSingleScratchExcelRB = new QRadioButton(QStringLiteral("excel"), GroupBox4);
  typeSeriesIndentExcelRB = new QRadioButton(QStringLiteral("excel"), measurementSeriesGB);
  typeSeriesIndentExcelAndTextRB =
      new QRadioButton(QStringLiteral("excel + text "), measurementSeriesGB);
  typeSeriesScratchExcelRB = new QRadioButton(QStringLiteral("excel"), measurementSeriesGB);

  fIndentModeGroup = new QButtonGroup(this);
  fIndentModeGroup->setObjectName(QStringLiteral("dataTypeIndent"));
  for (QRadioButton* rb : {typeSingleIndentTextRB, typeSingleIndentQVFRB, typeSeriesIndentExcelRB,
                           typeSeriesIndentExcelAndTextRB, typeSingleIndentExcelRB})
    fIndentModeGroup->addButton(rb);
  fScratchModeGroup = new QButtonGroup(this);
  fScratchModeGroup->setObjectName(QStringLiteral("dataTypeScratch"));
  for (QRadioButton* rb :
       {typeSingleScratchTextRB, typeSingleScratchExcelRB, typeSeriesScratchExcelRB})
    fScratchModeGroup->addButton(rb);
  // The layout's state: the scratch text mode checked, the scratch buttons hidden.
  typeSingleScratchTextRB->setChecked(true);
  for (QRadioButton* rb :
       {typeSingleScratchTextRB, typeSingleScratchExcelRB, typeSeriesScratchExcelRB})
    rb->setVisible(false);

  infoLabel = new QLabel(modeRect);
  infoLabel->setWordWrap(true);
  infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  for (QWidget* w : std::initializer_list<QWidget*>{
           measIndRB, measScrRB, Button1, GroupBox2, GroupBox4, measurementSeriesGB, infoLabel,
           typeSingleIndentTextRB, typeSingleIndentQVFRB, typeSingleIndentExcelRB,
           typeSingleScratchTextRB, typeSingleScratchExcelRB, typeSeriesIndentExcelRB,
           typeSeriesIndentExcelAndTextRB, typeSeriesScratchExcelRB})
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

  auto row = [&](QLabel*& aLabel, const char* aCaption, QComboBox*& aCombo,
                 const std::vector<std::string>& aItems, int aIndex, QSpinBox*& aSpin,
                 int aColumn) {
    aLabel = new QLabel(QString::fromUtf8(aCaption), box);
    aCombo = new QComboBox(box);
    aCombo->addItems(toQStringList(aItems));
    aCombo->setCurrentIndex(aIndex);
    aSpin = new QSpinBox(box);
    aSpin->setRange(kColumnMin, kColumnMax);
    aSpin->setValue(aColumn);
  };
  row(pathLabel, "path", pathDimensionCB, lengthUnitItems(), 2, pathColumnSpinBox, 2);
  row(lateralLoadLabel, "lateral load", lateralLoadDimensionCB, forceUnitItems(), 2,
      lateralLoadColumnSpinBox, 1);
  row(loadLabel, "load", loadDimensionCB, forceUnitItems(), 2, loadColumnSpinBox, 1);
  row(depthLabel, "depth", depthDimensionCB, lengthUnitItems(), 2, depthColumnSpinBox, 2);
  row(timeLabel, "time", timeDimensionCB, timeUnitItems(), 0, timeColumnSpinBox, 3);
  row(postScanLabel, "post scan", postScanDimensionCB, lengthUnitItems(), 2, postScanColumnSpinBox,
      4);
  for (QWidget* w :
       {static_cast<QWidget*>(postScanLabel), static_cast<QWidget*>(postScanDimensionCB),
        static_cast<QWidget*>(postScanColumnSpinBox)})
    w->setVisible(false);
}

void TForm1::createResultInputs() {
  opInputGroupBox = new QGroupBox(QStringLiteral("Oliver && Pharr results"), settingsRect);
  QGroupBox* box = opInputGroupBox;
  opResultLabel = new QLabel(labelText(kResultInputHint), box);
  opResultLabel->setWordWrap(true);
  opResultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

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

  fModulusGroup = new QButtonGroup(this);
  fModulusGroup->setObjectName(QStringLiteral("modulus"));
  fModulusGroup->addButton(effEmodInputRB);
  fModulusGroup->addButton(redEmodInputRB);
  fContactGroup = new QButtonGroup(this);
  fContactGroup->setObjectName(QStringLiteral("contactInput"));
  fContactGroup->addButton(hardnessInputRB);
  fContactGroup->addButton(contactAreaInputRB);
  fContactGroup->addButton(contactRadiusInputRB);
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

  indenterEmodInputBox = new TNumberBox(0, kResultMax, box);
  indenterEmodInputBox->setValue(1141);
  indenterNyInputBox = new TNumberBox(0, kPoissonMax, box);
  indenterNyInputBox->setValue(0.07);
  sampleNyInputBox = new TNumberBox(0, kPoissonMax, box);
  sampleNyInputBox->setValue(0.3);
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
  row->addStretch(1);
}

void TForm1::createMenu() {
  MainMenu1 = menuBar();
  MenuItemHandbook = MainMenu1->addAction(QStringLiteral("&User Manual"));
  MenuItemRelease = MainMenu1->addAction(QStringLiteral("&Release Notes"));
  MenuItemAddFormat = MainMenu1->addAction(QStringLiteral("Missing format"));
  MenuItemReportBug = MainMenu1->addAction(QStringLiteral("Report Bug"));
}

// Places the controls: the rows keep their vertical places; the columns start where the layout
// has them and move right only as far as the captions need at the font in use, so that no
// caption is cut off whatever font the desktop provides.
void TForm1::layoutPanel() {
  // Every label has the caption size; the column widths below are measured with it.
  for (QLabel* label : fCentral->findChildren<QLabel*>())
    label->setFont(pixelFont(font(), kCaptionPixels));
  const int ctlH = std::clamp(effEmodUnitBox->sizeHint().height(), 22, 24);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
  };
  auto fits = [](const QWidget* w) { return textWidth(w) + 6; };

  // Mode selection: type buttons and "load data" on the left, the mode group box on the right.
  const int leftW = std::max({widest({measIndRB, measScrRB}) + 6, Button1->sizeHint().width(), 90});
  // Mode buttons at x 8, 62 and 110 (series: 8 and 70), moved right where a caption needs it.
  const int qvfX = std::max(62, 8 + fits(typeSingleIndentTextRB));
  const int singleExcelX = std::max(110, qvfX + fits(typeSingleIndentQVFRB));
  const int scratchExcelX = std::max(62, 8 + fits(typeSingleScratchTextRB));
  const int seriesTextX = std::max(70, 8 + fits(typeSeriesIndentExcelRB));
  const int singleW = std::max(singleExcelX + fits(typeSingleIndentExcelRB),
                               scratchExcelX + fits(typeSingleScratchExcelRB));
  const int seriesW = seriesTextX + fits(typeSeriesIndentExcelAndTextRB);
  auto titleW = [](const QGroupBox* g) { return g->fontMetrics().horizontalAdvance(g->title()); };
  const int innerW = std::max({179, singleW + 4, seriesW + 4, titleW(GroupBox4) + 16,
                               titleW(measurementSeriesGB) + 16, titleW(GroupBox2)});
  const int groupW = innerW + 8;
  const int rect4W = std::max(300, 8 + leftW + 8 + groupW);
  Rectangle4->setFixedSize(rect4W, 88);
  place(measIndRB, 8, 4, leftW, 22);
  place(measScrRB, 8, 28, leftW, 22);
  place(Button1, 8, 56, leftW, 28);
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

  auto* modeRow = new QHBoxLayout(modeRect);
  modeRow->setContentsMargins(4, 4, 4, 4);
  modeRow->setSpacing(8);
  modeRow->addWidget(Rectangle4);
  modeRow->addWidget(infoLabel, 1);

  layoutDataSettings();

  // (b) Oliver & Pharr results
  const int resultLabelW = widest({Label11, Label7, Label8, Label9, Label10}) + 4;
  const int numberX = std::max(143, 27 + resultLabelW + 2);
  const int unitW =
      std::max({61, effEmodUnitBox->sizeHint().width(), contactAreaUnitBox->sizeHint().width()});
  const int unitX = numberX + 88 + 8;
  const int resultW = unitX + unitW + 8;
  opInputGroupBox->setFixedSize(resultW, kGroupHeight);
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
  const int expW = std::max(308, expUnitX + unitW + 8);
  GroupBox3->setFixedSize(expW, kGroupHeight);
  place(Label12, 8, 18, expW - 16, kResultRowY - 18 - 2);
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
  panelRow->addWidget(dataSetupGroupBox);
  panelRow->addWidget(opInputGroupBox);
  panelRow->addWidget(GroupBox3);
  panelRow->addStretch(1);

  fitWrappedLabel(opResultLabel, kCaptionPixels);
  fitWrappedLabel(Label12, kCaptionPixels);
}

// (a) data settings. The load and depth captions change with the mode; the label column is as
// wide as the widest caption of all modes (known once the modes exist).
void TForm1::layoutDataSettings() {
  const int ctlH = std::clamp(loadDimensionCB->sizeHint().height(), 22, 24);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
  };
  auto fits = [](const QWidget* w) { return textWidth(w) + 6; };
  const int dataLabelW = std::max(
      {120, fDataLabelWidth,
       widest({pathLabel, lateralLoadLabel, loadLabel, depthLabel, timeLabel, postScanLabel}) + 4});
  const int dimX = std::max(132, 8 + dataLabelW + 4);
  const int dimW = std::max(65, loadDimensionCB->sizeHint().width());
  // Narrower than the layout's 84 so that the three group boxes fit the smallest window even
  // with the longest captions.
  const int colW = 76;
  const int colX = dimX + dimW + 14;
  const int dataW = colX + colW + 12;
  dataSetupGroupBox->setFixedSize(dataW, kGroupHeight);
  place(dataSetupLabel, 14, 24, dataW - 35, 69);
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
  place(dataValueLabel, 27, kHeaderYIndentation, fits(dataValueLabel), 20);
  place(dataDimensionLabel, dimX, kHeaderYIndentation, fits(dataDimensionLabel), 20);
  place(dataColumnLabel, colX + 10, kHeaderYIndentation, fits(dataColumnLabel), 20);
}

void TForm1::connectEvents() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  for (QRadioButton* rb : modeRadioButtons())
    connect(rb, &QRadioButton::clicked, this, [this, rb] { modeRadioButtonClick(rb); });
  connect(measIndRB, &QRadioButton::clicked, this, [this] { measIndRBClick(); });
  connect(measScrRB, &QRadioButton::clicked, this, [this] { measScrRBClick(); });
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
}

std::vector<QRadioButton*> TForm1::modeRadioButtons() const {
  return {typeSingleIndentTextRB,         typeSingleIndentQVFRB,   typeSeriesIndentExcelRB,
          typeSeriesIndentExcelAndTextRB, typeSingleIndentExcelRB, typeSingleScratchTextRB,
          typeSingleScratchExcelRB,       typeSeriesScratchExcelRB};
}

int TForm1::tagOf(const QObject* aControl) {
  return aControl != nullptr ? aControl->property("tag").toInt() : 0;
}

// ---------------------------------------------------------------------------------------------
// Start-up and close

void TForm1::showEvent(QShowEvent* aEvent) {
  QMainWindow::showEvent(aEvent);
  // Start-up runs before the first paint, so the first frame already shows the loaded panel.
  FormActivate();
}

void TForm1::FormActivate() {
  if (fStarted) return;
  fStarted = true;
  IMessageDialogPtr display = fServices.messageDialog;
  if (!display) display = std::make_shared<TErrorDisplay>(this);
  fErrorHandler = std::make_unique<TStandardErrorHandler>(display);
  fOpenDialog = fServices.openDialog;
  if (!fOpenDialog) fOpenDialog = std::make_shared<TOpenDialogFMX>(this);
  createChart();
  applyColors();
  createModes();
  registerSettings();
  loadSettings();
  updatePanel();
  setWindowTitle(windowTitle() + QString::fromStdString(getVersionText()));
}

void TForm1::closeEvent(QCloseEvent* aEvent) {
  FormClose();
  aEvent->accept();
}

bool TForm1::FormClose() {
  if (!fIniData) return true;  // never started: nothing was loaded, so nothing is saved
  try {
    saveSettings();
    return true;
  } catch (const std::exception& e) {
    showFailure(std::string("The settings could not be saved.\n") + e.what());
    return false;
  }
}

void TForm1::createChart() {
  fChart = std::make_shared<TChartForm>();
  fChart->alignGraph(graphRect);
  fChart->setChartCaption("measurement data");
  fIndentDataDrawer = std::make_unique<TCurveDataDrawerIndentation>(fChart);
  fScratchDataDrawer = std::make_unique<TCurveDataDrawerScratch>(fChart);
}

void TForm1::applyColors() {
  QPalette palette = fCentral->palette();
  palette.setColor(QPalette::Window, kWindowColor);
  fCentral->setPalette(palette);
  for (TRoundedRect* rect : {modeRect, settingsRect, optionsRect, graphRect, Rectangle4})
    rect->setFillColor(kPanelColor);
}

void TForm1::createModes() {
  fModes = kvt::createModes();
  const auto buttons = modeRadioButtons();
  for (std::size_t i = 0; i < fModes.size() && i < buttons.size(); ++i)
    buttons[i]->setProperty("tag", static_cast<int>(i) + 1);
  fActiveMode = fModes.front();
  const QFontMetrics fm = loadLabel->fontMetrics();
  for (const auto& mode : fModes) {
    for (const std::string& name : {mode->getLoadDisplayName(), mode->getDepthDisplayName()})
      fDataLabelWidth = std::max(fDataLabelWidth, fm.horizontalAdvance(labelText(name)) + 4);
  }
  layoutDataSettings();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TForm1::registerSettings() {
  fIniData = std::make_unique<TUVOIniAccess>();
  registerPanelSettings(*fIniData, fIniValues);
}

void TForm1::loadSettings() {
  fIniValues = panelValues();
  try {
    IUVOIniFilePtr ini = createIniFile(kSettingsFileName);
    fIniData->load(*ini);
    ini->freeFile();
  } catch (const std::exception& e) {
    // An unreadable file counts as a missing one: every entry takes its default.
    showFailure(std::string("The settings could not be read; the defaults are used.\n") + e.what());
    const TPanelValues current = fIniValues;
    fIniValues = TPanelValues();
    fIniValues.effectiveModulusInput = current.effectiveModulusInput;
    fIniValues.contactInput = current.contactInput;
    fIniValues.removeSurfaceDetection = current.removeSurfaceDetection;
  }
  setPanelValues(fIniValues);
  showMeasurementType(measIndRB->isChecked());
  if (measIndRB->isChecked())
    measIndRBClick();
  else
    measScrRBClick();
}

void TForm1::saveSettings() {
  fIniValues = panelValues();
  IUVOIniFilePtr ini = createIniFile(kSettingsFileName);
  fIniData->save(*ini, true);
  ini->freeFile();
}

TPanelValues TForm1::panelValues() const {
  TPanelValues v;
  v.effEmod = effEmodInputBox->value();
  v.redEmod = redEmodInputBox->value();
  v.hardness = hardnessInputBox->value();
  v.contactRadius = contactRadiusInputBox->value();
  v.contactArea = contactAreaInputBox->value();
  v.effEmodUnit = effEmodUnitBox->currentIndex();
  v.redEmodUnit = redEmodUnitBox->currentIndex();
  v.hardnessUnit = hardnessUnitBox->currentIndex();
  v.contactRadiusUnit = contactRadiusUnitBox->currentIndex();
  v.contactAreaUnit = contactAreaUnitBox->currentIndex();
  v.effEmodColumn = effEmodColumnSpinBox->value();
  v.redEmodColumn = redEmodColumnSpinBox->value();
  v.hardnessColumn = hardnessColumnSpinBox->value();
  v.contactAreaColumn = contactAreaColumnSpinBox->value();
  v.contactRadiusColumn = contactRadiusColumnSpinBox->value();
  v.effectiveModulusInput = effEmodInputRB->isChecked();
  v.contactInput = hardnessInputRB->isChecked()      ? TContactInput::hardness
                   : contactAreaInputRB->isChecked() ? TContactInput::area
                                                     : TContactInput::radius;

  v.indenterEmod = indenterEmodInputBox->value();
  v.indenterNy = indenterNyInputBox->value();
  v.sampleNy = sampleNyInputBox->value();
  v.xPos = xPosInputBox->value();
  v.yPos = yPosInputBox->value();
  v.indenterEmodUnit = indenterEmodUnitBox->currentIndex();
  v.xPosUnit = xPosUnitBox->currentIndex();
  v.yPosUnit = yPosUnitBox->currentIndex();
  v.xPosColumn = xPosColumnSpinBox->value();
  v.yPosColumn = yPosColumnSpinBox->value();

  v.loadColumn = loadColumnSpinBox->value();
  v.depthColumn = depthColumnSpinBox->value();
  v.timeColumn = timeColumnSpinBox->value();
  v.lateralLoadColumn = lateralLoadColumnSpinBox->value();
  v.postScanColumn = postScanColumnSpinBox->value();
  v.pathColumn = pathColumnSpinBox->value();
  v.loadDimension = loadDimensionCB->currentIndex();
  v.depthDimension = depthDimensionCB->currentIndex();
  v.timeDimension = timeDimensionCB->currentIndex();
  v.lateralLoadDimension = lateralLoadDimensionCB->currentIndex();
  v.postScanDimension = postScanDimensionCB->currentIndex();
  v.pathDimension = pathDimensionCB->currentIndex();

  v.measurementIndentation = measIndRB->isChecked();
  v.measurementScratch = measScrRB->isChecked();
  v.modeIndSingleText = typeSingleIndentTextRB->isChecked();
  v.modeIndSingleExcel = typeSingleIndentExcelRB->isChecked();
  v.modeIndSingleQvf = typeSingleIndentQVFRB->isChecked();
  v.modeIndSeriesExcelText = typeSeriesIndentExcelAndTextRB->isChecked();
  v.modeIndSeriesExcel = typeSeriesIndentExcelRB->isChecked();
  v.modeScrSingleText = typeSingleScratchTextRB->isChecked();
  v.modeScrSingleExcel = typeSingleScratchExcelRB->isChecked();
  v.modeScrSeriesExcel = typeSeriesScratchExcelRB->isChecked();

  v.removeSurfaceDetection = CheckBox1->isChecked();
  return v;
}

void TForm1::setPanelValues(const TPanelValues& v) {
  effEmodInputBox->setValue(v.effEmod);
  redEmodInputBox->setValue(v.redEmod);
  hardnessInputBox->setValue(v.hardness);
  contactRadiusInputBox->setValue(v.contactRadius);
  contactAreaInputBox->setValue(v.contactArea);
  setComboIndex(effEmodUnitBox, v.effEmodUnit);
  setComboIndex(redEmodUnitBox, v.redEmodUnit);
  setComboIndex(hardnessUnitBox, v.hardnessUnit);
  setComboIndex(contactRadiusUnitBox, v.contactRadiusUnit);
  setComboIndex(contactAreaUnitBox, v.contactAreaUnit);
  effEmodColumnSpinBox->setValue(v.effEmodColumn);
  redEmodColumnSpinBox->setValue(v.redEmodColumn);
  hardnessColumnSpinBox->setValue(v.hardnessColumn);
  contactAreaColumnSpinBox->setValue(v.contactAreaColumn);
  contactRadiusColumnSpinBox->setValue(v.contactRadiusColumn);
  setRadioChecked(v.effectiveModulusInput ? effEmodInputRB : redEmodInputRB, true);
  setRadioChecked(v.contactInput == TContactInput::hardness ? hardnessInputRB
                  : v.contactInput == TContactInput::area   ? contactAreaInputRB
                                                            : contactRadiusInputRB,
                  true);

  indenterEmodInputBox->setValue(v.indenterEmod);
  indenterNyInputBox->setValue(v.indenterNy);
  sampleNyInputBox->setValue(v.sampleNy);
  xPosInputBox->setValue(v.xPos);
  yPosInputBox->setValue(v.yPos);
  setComboIndex(indenterEmodUnitBox, v.indenterEmodUnit);
  setComboIndex(xPosUnitBox, v.xPosUnit);
  setComboIndex(yPosUnitBox, v.yPosUnit);
  xPosColumnSpinBox->setValue(v.xPosColumn);
  yPosColumnSpinBox->setValue(v.yPosColumn);

  loadColumnSpinBox->setValue(v.loadColumn);
  depthColumnSpinBox->setValue(v.depthColumn);
  timeColumnSpinBox->setValue(v.timeColumn);
  lateralLoadColumnSpinBox->setValue(v.lateralLoadColumn);
  postScanColumnSpinBox->setValue(v.postScanColumn);
  pathColumnSpinBox->setValue(v.pathColumn);
  setComboIndex(loadDimensionCB, v.loadDimension);
  setComboIndex(depthDimensionCB, v.depthDimension);
  setComboIndex(timeDimensionCB, v.timeDimension);
  setComboIndex(lateralLoadDimensionCB, v.lateralLoadDimension);
  setComboIndex(postScanDimensionCB, v.postScanDimension);
  setComboIndex(pathDimensionCB, v.pathDimension);

  // In table order, so that of several checked buttons of one group the last one wins.
  setRadioChecked(measIndRB, v.measurementIndentation);
  setRadioChecked(measScrRB, v.measurementScratch);
  setRadioChecked(typeSingleIndentTextRB, v.modeIndSingleText);
  setRadioChecked(typeSingleIndentExcelRB, v.modeIndSingleExcel);
  setRadioChecked(typeSingleIndentQVFRB, v.modeIndSingleQvf);
  setRadioChecked(typeSeriesIndentExcelAndTextRB, v.modeIndSeriesExcelText);
  setRadioChecked(typeSeriesIndentExcelRB, v.modeIndSeriesExcel);
  setRadioChecked(typeSingleScratchTextRB, v.modeScrSingleText);
  setRadioChecked(typeSingleScratchExcelRB, v.modeScrSingleExcel);
  setRadioChecked(typeSeriesScratchExcelRB, v.modeScrSeriesExcel);

  CheckBox1->setChecked(v.removeSurfaceDetection);
}

// ---------------------------------------------------------------------------------------------
// Measurement type, mode and panel

void TForm1::showMeasurementType(bool aIndentation) {
  for (QRadioButton* rb : {typeSingleIndentTextRB, typeSingleIndentQVFRB, typeSeriesIndentExcelRB,
                           typeSeriesIndentExcelAndTextRB, typeSingleIndentExcelRB})
    rb->setVisible(aIndentation);
  for (QRadioButton* rb :
       {typeSingleScratchTextRB, typeSingleScratchExcelRB, typeSeriesScratchExcelRB})
    rb->setVisible(!aIndentation);
  CheckBox1->setVisible(aIndentation);
}

void TForm1::measIndRBClick() {
  showMeasurementType(true);
  for (QRadioButton* rb : {typeSingleIndentTextRB, typeSingleIndentExcelRB, typeSingleIndentQVFRB,
                           typeSeriesIndentExcelRB, typeSeriesIndentExcelAndTextRB})
    if (rb->isChecked()) modeRadioButtonClick(rb);
}

void TForm1::measScrRBClick() {
  showMeasurementType(false);
  for (QRadioButton* rb :
       {typeSingleScratchTextRB, typeSingleScratchExcelRB, typeSeriesScratchExcelRB})
    if (rb->isChecked()) modeRadioButtonClick(rb);
}

void TForm1::modeRadioButtonClick(QRadioButton* aSender) {
  const int index = tagOf(aSender) - 1;
  if (index < 0 || index >= static_cast<int>(fModes.size())) return;  // before createModes
  fActiveMode = fModes[static_cast<std::size_t>(index)];
  updatePanel();
}

void TForm1::updatePanel() {
  if (!fActiveMode) return;
  const IConversionMode& mode = *fActiveMode;
  infoLabel->setText(labelText(mode.getInfoText()));
  dataSetupLabel->setText(labelText(mode.getDataSetupText()));
  dataSetupLabel->setVisible(mode.showDataSetupInfo());
  dataSetupGroupBox->setVisible(mode.showDataSettings());
  loadLabel->setText(labelText(mode.getLoadDisplayName()));
  depthLabel->setText(labelText(mode.getDepthDisplayName()));
  const bool time = mode.showTimeInputs();
  for (QWidget* w : std::initializer_list<QWidget*>{timeLabel, timeDimensionCB, timeColumnSpinBox})
    w->setVisible(time);
  const bool postScan = mode.showPostScanInputs();
  for (QWidget* w :
       std::initializer_list<QWidget*>{postScanDimensionCB, postScanLabel, postScanColumnSpinBox})
    w->setVisible(postScan);
  const bool scratch = !mode.isIndentationMode();
  for (QWidget* w : std::initializer_list<QWidget*>{lateralLoadDimensionCB, lateralLoadLabel,
                                                    lateralLoadColumnSpinBox, pathDimensionCB,
                                                    pathLabel, pathColumnSpinBox})
    w->setVisible(scratch);
  const int headerY = mode.isIndentationMode() ? kHeaderYIndentation : kHeaderYScratch;
  for (QLabel* header : {dataValueLabel, dataColumnLabel, dataDimensionLabel})
    header->move(header->x(), headerY);

  const bool posColumns = mode.usesPositionColumns();
  const bool posInputs = mode.usesPositionInputs();
  for (QWidget* w : std::initializer_list<QWidget*>{Label15, Label16, xPosUnitBox, yPosUnitBox})
    w->setVisible(posColumns || posInputs);
  xPosColumnSpinBox->setVisible(posColumns);
  yPosColumnSpinBox->setVisible(posColumns);
  xPosInputBox->setVisible(posInputs);
  yPosInputBox->setVisible(posInputs);

  opInputGroupBox->setVisible(mode.usesResultInputs() || mode.usesResultColumns());
  const std::initializer_list<QWidget*> numberBoxes = {effEmodInputBox, redEmodInputBox,
                                                       hardnessInputBox, contactAreaInputBox,
                                                       contactRadiusInputBox};
  const std::initializer_list<QWidget*> columnBoxes = {
      effEmodColumnSpinBox, redEmodColumnSpinBox, hardnessColumnSpinBox, contactAreaColumnSpinBox,
      contactRadiusColumnSpinBox};
  if (mode.usesResultInputs()) {
    opResultLabel->setText(labelText(kResultInputHint));
    for (QWidget* w : numberBoxes) w->setVisible(true);
    for (QWidget* w : columnBoxes) w->setVisible(false);
  }
  if (mode.usesResultColumns()) {
    opResultLabel->setText(labelText(kResultColumnHint));
    for (QWidget* w : numberBoxes) w->setVisible(false);
    for (QWidget* w : columnBoxes) w->setVisible(true);
  }
  fitWrappedLabel(opResultLabel, kCaptionPixels);
}

void TForm1::updateResultRowEnabling() {
  const bool eff = effEmodInputRB->isChecked();
  const bool red = redEmodInputRB->isChecked();
  effEmodInputBox->setEnabled(eff);
  effEmodUnitBox->setEnabled(eff);
  redEmodInputBox->setEnabled(red);
  redEmodUnitBox->setEnabled(red);
  const struct {
    QRadioButton* radio;
    QWidget* number;
    QWidget* unit;
  } contactRows[] = {{hardnessInputRB, hardnessInputBox, hardnessUnitBox},
                     {contactAreaInputRB, contactAreaInputBox, contactAreaUnitBox},
                     {contactRadiusInputRB, contactRadiusInputBox, contactRadiusUnitBox}};
  for (const auto& r : contactRows) {
    r.number->setEnabled(r.radio->isChecked());
    r.unit->setEnabled(r.radio->isChecked());
  }
}

// ---------------------------------------------------------------------------------------------
// Load data, draw mode, menu

void TForm1::Button1Click() {
  if (!fActiveMode) return;
  try {
    postReset();
    checkInputs(*fActiveMode, panelValues());
    if (queryErrorOccurred()) return;
    if (!fActiveMode->loadData(*fOpenDialog, fInputAccess)) return;
    try {
      fActiveMode->saveCurves();
    } catch (const std::exception& e) {
      // The writer names the file and the system's reason; files written before stay, and the
      // chart keeps what it showed.
      showFailure(std::string("The curve file could not be written.\n") + e.what());
      return;
    }
    if (fActiveMode->isIndentationMode())
      fIndentDataDrawer->setCurves(fActiveMode->getIndentationCurves(),
                                   fActiveMode->getCurveNames());
    else
      fScratchDataDrawer->setCurves(fActiveMode->getScratchCurves(), fActiveMode->getCurveNames());
  } catch (const std::exception& e) {
    // Nothing may leave the event loop's handler; the modes report their own errors, so this
    // is a safety net only.
    showFailure(std::string("The data could not be loaded.\n") + e.what());
  }
}

void TForm1::RadioButton3Click(QRadioButton* aSender) {
  if (fScratchDataDrawer) fScratchDataDrawer->setDrawMode(tagOf(aSender));
}

void TForm1::MenuItemReleaseClick() { TFileOpener("release.md").open(false); }

void TForm1::MenuItemAddFormatClick() { sendFormatRequestEmail(); }

void TForm1::MenuItemReportBugClick() { sendBugReportEmail(); }

void TForm1::showFailure(const std::string& aText) {
  if (fServices.showFailure)
    fServices.showFailure(aText);
  else
    showFailureBox(this, aText);
}

}  // namespace kvt
