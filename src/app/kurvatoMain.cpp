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
#include "app/formStyle.h"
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

using namespace form;

TForm1::~TForm1() = default;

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
    // The chart shows exactly the curves of this conversion.
    if (fActiveMode->isIndentationMode()) {
      fScratchDataDrawer->clear();
      fIndentDataDrawer->setCurves(fActiveMode->getIndentationCurves(),
                                   fActiveMode->getCurveNames());
    } else {
      fIndentDataDrawer->clear();
      fScratchDataDrawer->setCurves(fActiveMode->getScratchCurves(), fActiveMode->getCurveNames());
    }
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
