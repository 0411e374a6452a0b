// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/kurvatoMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <map>

#include "app/appState.h"
#include "app/conversionRunner.h"
#include "app/emailUtil.h"
#include "app/errorMessageBox.h"
#include "app/fileOpener.h"
#include "app/formStyle.h"
#include "app/helpDocuments.h"
#include "app/kvtBuildConfig.h"
#include "app/openDialogFMX.h"
#include "app/openUrlOrFileUtil.h"
#include "app/panelWidgets.h"
#include "app/previewDialog.h"
#include "app/recentFilesMenu.h"
#include "app/versionNumberUtil.h"
#include "chart/qt/tchartlinegraph.h"
#include "curvefiles/iniFileCreator.h"
#include "errors/errorTypes.h"
#include "errors/errorUtil.h"
#include "errors/warnings.h"
#include "model/exceptions.h"
#include "modes/conversionJob.h"
#include "modes/inputChecks.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "modes/settingsFileCheck.h"

namespace kvt {

using namespace form;

// Starts up the main window, keeps its input panel in step with the chosen conversion mode, and
// handles the "load data" button, the menu, the status line and the marks on fields that fail a
// check. FormActivate builds the parts in dependency order; the mode buttons then select an entry
// of fModes, and updatePanel shows the inputs that entry asks for. "Load data" checks the panel,
// asks for files and hands them to the preview, whose callback leads back to requestConversions.
// Input errors pass through fErrorBatch, so a check can run silently and its errors come back as a
// list for marking fields. Settings travel between the controls and the file by way of fIniValues,
// the struct that fIniData is bound to.
TForm1::~TForm1() = default;

// ---------------------------------------------------------------------------------------------
// Start-up and close

void TForm1::showEvent(QShowEvent* aEvent) {
  // Qt sends a show event each time the window is shown again, so FormActivate has to tolerate
  // repeated calls.
  QMainWindow::showEvent(aEvent);
  // Start-up runs before the first paint, so the first frame already shows the loaded panel.
  FormActivate();
}

// The order of the steps matters. The error display and fState come first because later steps use
// them; createModes and registerSettings must precede loadSettings, which selects a mode through
// the button tags and loads through fIniData.
void TForm1::FormActivate() {
  if (fStarted) return;
  // Set before the work begins, so a second show event cannot run start-up again. A second run
  // would, among other things, append the version to the window title twice.
  fStarted = true;
  IMessageDialogPtr display = fServices.messageDialog;
  if (!display) display = std::make_shared<TErrorDisplay>(this);
  // The batch sits between the error handler and the real display. Outside a batch errors pass
  // straight through; inside one they are held, which is how Button1Click and recheckMarkedFields
  // check the panel without opening a box.
  fErrorBatch = std::make_shared<TBatchingMessageDialog>(display);
  fErrorHandler = std::make_unique<TStandardErrorHandler>(fErrorBatch);
  fState = std::make_unique<TAppState>(QString::fromStdString(fServices.stateFile));
  fOpenDialog = fServices.openDialog;
  if (!fOpenDialog) {
    auto own = std::make_shared<TOpenDialogFMX>(this);
    // A plain pointer beside the shared one, kept because setDirectory is called on the concrete
    // type. The object is owned through fOpenDialog and the remembering wrapper. With an injected
    // dialog it stays null, and reportConversion tests for that.
    fOwnDialog = own.get();
    fOwnDialog->setDirectory(fState->lastFolder());
    fOpenDialog = own;
  }
  // From here on fOpenDialog is the wrapper, whether the inner dialog was injected or made here.
  // fRememberingDialog refers to the same object by its concrete type, so convertFile can set an
  // answer that the mode then gets through the ordinary dialog interface.
  fRememberingDialog = std::make_shared<TRememberingOpenDialog>(fOpenDialog);
  fOpenDialog = fRememberingDialog;
  createChart();
  applyColors();
  createModes();
  registerSettings();
  loadSettings();
  // loadSettings reaches updatePanel only through a checked mode button. This call covers the case
  // where none is checked and the first mode, set by createModes, stays active.
  updatePanel();
  setWindowTitle(windowTitle() + QString::fromStdString(getVersionText()));
  // Connected last, so the value changes made while settings are loaded do not start rechecks.
  connectRecheck();
}

// A close during a conversion is refused for the moment: cancel() asks the worker to stop, and
// fCloseAfterConversion records that the window should still close. Without a conversion the
// settings are saved first; a failed save is reported but does not keep the window open, as the
// result of FormClose is not used here.
void TForm1::closeEvent(QCloseEvent* aEvent) {
  if (fRunner != nullptr && fRunner->running()) {
    // The conversion stops at its next step; the window closes when it has.
    fCloseAfterConversion = true;
    fRunner->cancel();
    aEvent->ignore();
    return;
  }
  FormClose();
  aEvent->accept();
}

// Turns an exception from saveSettings into a failure box and a false result, so nothing is thrown
// into the close event.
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

// Both drawers share ownership of the one chart, so indentation and scratch curves are drawn into
// the same graph. fChartHolder must exist by now, since the chart is aligned to it.
void TForm1::createChart() {
  fChart = std::make_shared<TChartForm>();
  fChart->alignGraph(fChartHolder);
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
  // The qualifier is needed: inside the class the plain name would find this member function and
  // call it again.
  fModes = kvt::createModes();
  // Tags are index + 1, so the button of fModes[2] carries tag 3 and modeRadioButtonClick
  // subtracts 1 again. The list of buttons must therefore have the same order as the list of
  // modes.
  const auto buttons = modeRadioButtons();
  for (std::size_t i = 0; i < fModes.size() && i < buttons.size(); ++i)
    buttons[i]->setProperty("tag", static_cast<int>(i) + 1);
  // Requires at least one mode; front() on an empty vector is undefined.
  fActiveMode = fModes.front();
  const QFontMetrics fm = loadLabel->fontMetrics();
  // Measures the load and depth captions of all modes rather than those of the active one, so the
  // column stays wide enough when the mode changes. layoutDataSettings has to follow, once the
  // width is known.
  for (const auto& mode : fModes) {
    for (const std::string& name : {mode->getLoadDisplayName(), mode->getDepthDisplayName()})
      fDataLabelWidth = std::max(fDataLabelWidth, fm.horizontalAdvance(labelText(name)) + 4);
  }
  layoutDataSettings();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TForm1::registerSettings() {
  // Binds the settings keys to the members of fIniValues. Loading and saving then work on that
  // struct in place, so it must be filled from the controls before a save and applied to them
  // after a load.
  fIniData = std::make_unique<TUVOIniAccess>();
  registerPanelSettings(*fIniData, fIniValues);
}

// Fills fIniValues from the file and applies it to the controls. A read failure is reported and
// replaced by defaults, so start-up goes on either way.
void TForm1::loadSettings() {
  // Starting from the controls gives a value to the choices the file does not keep.
  fIniValues = panelValues();
  // Asked before the file is opened, so that nothing done while reading can influence the answer.
  const bool firstStart = !QFileInfo::exists(QString::fromUtf8(kSettingsFileName));
  try {
    // A binary or unreadable file is reported, not silently read as empty.
    const std::string problem = describeSettingsFileProblem(kSettingsFileName);
    if (!problem.empty()) throw FileError(problem);
    IUVOIniFilePtr ini = createIniFile(kSettingsFileName);
    fIniData->load(*ini);
    ini->freeFile();
  } catch (const std::exception& e) {
    // An unreadable file counts as a missing one: every entry takes its default.
    showFailure(std::string("The settings could not be read; the defaults are used.\n") + e.what());
    // A failed load may have filled part of fIniValues, so the whole struct is replaced. The three
    // members copied back are not kept in the file; resetting them would change choices the file
    // has no say in.
    const TPanelValues current = fIniValues;
    fIniValues = TPanelValues();
    fIniValues.effectiveModulusInput = current.effectiveModulusInput;
    fIniValues.contactInput = current.contactInput;
    fIniValues.removeSurfaceDetection = current.removeSurfaceDetection;
  }
  // A first start has no settings file: the indenter is the usual diamond Berkovich tip.
  if (firstStart && fIniValues.indenterEmod == 0 && fIniValues.indenterNy == 0) {
    fIniValues.indenterEmod = kDiamondModulusGPa;
    fIniValues.indenterEmodUnit = 1;  // GPa
    fIniValues.indenterNy = kDiamondPoisson;
  }
  applyPanelValues(fIniValues);
}

// Setting a radio button from code emits no clicked signal, so the click handler of the checked
// measurement type is called directly. It finds the checked mode button, makes that mode active
// and updates the panel.
void TForm1::applyPanelValues(const TPanelValues& aValues) {
  setPanelValues(aValues);
  showMeasurementType(measIndRB->isChecked());
  if (measIndRB->isChecked())
    measIndRBClick();
  else
    measScrRBClick();
}

void TForm1::saveSettings() {
  // Reads the controls afresh, so changes made since the last load are in fIniValues before
  // fIniData writes them. Exceptions go on to the caller; FormClose catches them.
  fIniValues = panelValues();
  IUVOIniFilePtr ini = createIniFile(kSettingsFileName);
  fIniData->save(*ini, true);
  ini->freeFile();
}

// ---------------------------------------------------------------------------------------------
// Measurement type, mode and panel

void TForm1::showMeasurementType(bool aIndentation) {
  for (QRadioButton* rb : modeRadioButtons(TMeasurementType::indentation))
    rb->setVisible(aIndentation);
  for (QRadioButton* rb : modeRadioButtons(TMeasurementType::scratch))
    rb->setVisible(!aIndentation);
  CheckBox1->setVisible(aIndentation);
  // The draw modes are those of scratch curves.
  for (QRadioButton* rb : {RadioButton1, RadioButton2, RadioButton3}) rb->setEnabled(!aIndentation);
}

// The checked mode button of the type goes to the click handler (in the order of the mode
// table; the group is exclusive, so at most one is checked).
void TForm1::measIndRBClick() {
  showMeasurementType(true);
  for (const TModeInfo& info : modeTable()) {
    QRadioButton* rb = radioOfFlag(info.checked);
    if (info.type == TMeasurementType::indentation && rb->isChecked()) modeRadioButtonClick(rb);
  }
}

void TForm1::measScrRBClick() {
  showMeasurementType(false);
  for (const TModeInfo& info : modeTable()) {
    QRadioButton* rb = radioOfFlag(info.checked);
    if (info.type == TMeasurementType::scratch && rb->isChecked()) modeRadioButtonClick(rb);
  }
}

void TForm1::modeRadioButtonClick(QRadioButton* aSender) {
  // A tag of 0 gives index -1 and is refused by the range test below, as is a tag beyond the list.
  // Tag 1 selects fModes[0].
  const int index = tagOf(aSender) - 1;
  if (index < 0 || index >= static_cast<int>(fModes.size())) return;  // before createModes
  fActiveMode = fModes[static_cast<std::size_t>(index)];
  updatePanel();
}

// Rebuilds the visible panel from what the active mode reports about itself. It sets texts,
// positions and visibility but no input values, so what was entered in a field that gets hidden is
// still there when a mode shows it again.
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
  // The header row has one height for each measurement type, and only y is changed, so the headers
  // stay above their columns.
  const int headerY = mode.isIndentationMode() ? kHeaderYIndentation : kHeaderYScratch;
  for (QLabel* header : {dataValueLabel, dataColumnLabel, dataDimensionLabel})
    header->move(header->x(), headerY);

  // The position labels and unit boxes serve both ways of giving a position, by column or by
  // number, so either flag shows them. The spin boxes and the number boxes each follow their own
  // flag.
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
  // Number boxes and column boxes are alternatives, so each branch shows one set and hides the
  // other. If a mode reported both, the column branch would win because it runs last. If it
  // reports neither, the group box is already hidden and the boxes stay as they were.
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
  // Fitted after the hint has been chosen, because the two hints can need different room.
  fitWrappedLabel(opResultLabel, kCaptionPixels);
}

// Leaves the number and unit boxes enabled just for the chosen modulus and the chosen contact
// quantity. With hardness selected, for instance, the contact area and contact radius boxes are
// disabled. The column spin boxes are not touched here.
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
  // Before start-up fActiveMode is null and the call does nothing, which also protects the uses of
  // fErrorBatch and fOpenDialog below. While a conversion runs, "load data" is ignored rather than
  // queued.
  if (!fActiveMode || fRunner->running()) return;
  try {
    // The panel's checks do not stand in the way of the preview: the fields that fail stay
    // marked until corrected, and the preview lists the same problems (Convert runs the
    // checks again and shows them in one box).
    postReset();
    fErrorBatch->beginBatch();
    checkInputs(*fActiveMode, panelValues());
    // With false the errors are returned without being shown; the box is left to Convert.
    const std::vector<TInputErrorEntry> errors = fErrorBatch->endBatch(false);
    postReset();
    // Also called with an empty list, which removes the marks of an earlier check.
    markInputErrors(errors);
    // Columns that clash are no choice to start from: the preview starts from the file's
    // layout in the panel's mode instead.
    const bool columnsClash = std::any_of(errors.begin(), errors.end(), [](const auto& aError) {
      return aError.number == kErrIndentationColumnsNotUnique ||
             aError.number == kErrScratchColumnsNotUnique ||
             aError.number == kErrResultColumnsNotUnique ||
             aError.number == kErrPositionColumnsNotUnique;
    });
    // A copy, so the mode that asks for the files is the same one whose index goes to the preview,
    // even if fActiveMode changes while the dialog is open.
    const IConversionModePtr mode = fActiveMode;
    const auto files = chooseInputFiles(*mode, *fOpenDialog, fInputAccess);
    // Recent files are those converted: a file the preview does not convert is not one.
    fRememberingDialog->takeChosenFiles();
    if (!files || files->empty()) return;
    // The position in fModes, counted from 0, unlike the button tags, which count from 1. The mode
    // came from fModes, so the search finds it.
    const auto modeIndex =
        static_cast<int>(std::find(fModes.begin(), fModes.end(), mode) - fModes.begin());
    // Runs when Convert is pressed in the preview, which can be long after this function has
    // returned, as the preview is not modal. It therefore captures the window and none of the
    // local variables.
    const TPreviewConvert convert = [this](const std::vector<TPreviewConversion>& aConversions) {
      requestConversions(aConversions);
    };
    if (fServices.previewLoadData)
      fServices.previewLoadData(*files, panelValues(), modeIndex, convert);
    else
      showPreview(*files, panelValues(), modeIndex,
                  columnsClash ? TPreviewStart::detected : TPreviewStart::panel, convert);
  } catch (const std::exception& e) {
    // Nothing may leave the event loop's handler; the modes report their own errors, so this
    // is a safety net only.
    Button1->setEnabled(true);
    showFailure(std::string("The data could not be loaded.\n") + e.what());
  }
}

// Button1Click does the work as if the user had picked aFile in the dialog; the answer must be set
// before that call.
void TForm1::convertFile(const std::string& aFile) {
  if (!fRememberingDialog) return;  // before start-up
  fRememberingDialog->answerNextWith(aFile);
  Button1Click();
  // A check that failed before the dialog was asked leaves the answer unused: forget it, so
  // that the next "load data" shows the dialog.
  fRememberingDialog->forgetAnswer();
}

void TForm1::RadioButton3Click(QRadioButton* aSender) {
  // The tag of the clicked button is the draw mode itself, with no offset. Before start-up there
  // is no drawer and the click has no effect.
  if (fScratchDataDrawer) fScratchDataDrawer->setDrawMode(tagOf(aSender));
}

// The release notes of the working folder, else those beside the installed program, in the
// program's own viewer: no desktop program is needed to read them.
void TForm1::MenuItemReleaseClick() {
  const QString path = releaseNotesPath();
  if (path.isEmpty()) {
    showFailure(
        "The release notes (release.md) were not found in the working folder, beside the "
        "program nor in its documentation folder.");
    return;
  }
  showDocument(fReleaseNotesViewer, path, "releaseNotes", "Kurvato release notes");
}

void TForm1::MenuItemAddFormatClick() {
  if (!sendFormatRequestEmail())
    showOpenFailure("No mail program could be started for the format request.",
                    build::kFormatRequestEmail);
}

void TForm1::MenuItemReportBugClick() {
  if (!sendBugReportEmail())
    showOpenFailure("No mail program could be started for the bug report.", build::kBugReportEmail);
}

void TForm1::MenuItemHandbookClick() {
  const QString path = manualPath();
  if (path.isEmpty()) {
    showFailure(
        "The user manual (manual.md) was not found in docs/ of the working folder nor "
        "beside the installed program.");
    return;
  }
  showDocument(fManualViewer, path, "manual", "Kurvato user manual");
}

// aViewer is a reference to the member that keeps this document's viewer, so the first call stores
// the new dialog there and later calls reuse it. The window is the dialog's parent and deletes it.
void TForm1::showDocument(QWidget*& aViewer, const QString& aPath, const char* aName,
                          const char* aTitle) {
  const QString name = QString::fromLatin1(aName);
  if (aViewer == nullptr) {
    auto* viewer = new QDialog(this);
    viewer->setObjectName(name + QStringLiteral("Viewer"));
    viewer->setWindowTitle(QString::fromUtf8(aTitle));
    viewer->setModal(false);
    auto* browser = new QTextBrowser(viewer);
    browser->setObjectName(name + QStringLiteral("Text"));
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(browser);
    viewer->resize(760, 600);
    aViewer = viewer;
  }
  // Found by object name, which must match the one given at creation; a caller therefore has to
  // pass the same aName for the same viewer each time.
  auto* browser = aViewer->findChild<QTextBrowser*>(name + QStringLiteral("Text"));
  // Relative links and images in the Markdown text are looked up in the document's own folder. The
  // path is set before the source so that it already holds when the document loads.
  browser->setSearchPaths({QFileInfo(aPath).absolutePath()});
  browser->setSource(QUrl::fromLocalFile(aPath), QTextDocument::MarkdownResource);
  aViewer->show();
  // A viewer that is already open may lie behind the main window; show() alone would leave it
  // there.
  aViewer->raise();
}

void TForm1::MenuItemAboutClick() {
  const std::string text = aboutText(QString::fromStdString(getVersionText())).toStdString();
  if (fServices.showInformation)
    fServices.showInformation("About Kurvato", text);
  else
    QMessageBox::about(this, QStringLiteral("About Kurvato"), QString::fromStdString(text));
}

// The injected service replaces the box completely. Otherwise the address can be selected with the
// mouse or copied with the extra button, which is compared with clickedButton() after exec()
// returns.
void TForm1::showOpenFailure(const std::string& aWhat, const std::string& aAddress) {
  if (fServices.showOpenFailure) {
    fServices.showOpenFailure(aWhat, aAddress);
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Kurvato"),
                  QString::fromStdString(aWhat), QMessageBox::Close, this);
  box.setInformativeText(QString::fromStdString(aAddress));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPushButton* copy = box.addButton(QStringLiteral("Copy address"), QMessageBox::ActionRole);
  box.exec();
  if (box.clickedButton() == copy)
    QGuiApplication::clipboard()->setText(QString::fromStdString(aAddress));
}

// ---------------------------------------------------------------------------------------------
// Status line and warnings

void TForm1::createStatusAndWarnings() {
  fStatusLabel = new QLabel(this);
  fStatusLabel->setObjectName(QStringLiteral("conversionStatus"));
  // Links rather than buttons keep the status line as high as its text.
  fOpenFolderButton = new QLabel(QStringLiteral("<a href=\"folder\">Open folder</a>"), this);
  fOpenFolderButton->setToolTip(QStringLiteral("Open the folder of the written curve files"));
  fOpenFolderButton->setVisible(false);
  fWarningsButton = new QLabel(this);
  fWarningsButton->setVisible(false);
  // Open folder stands right after the status text, far from the progress and its Cancel
  // button at the right end.
  statusBar()->addWidget(fStatusLabel);
  statusBar()->addWidget(fOpenFolderButton);
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The stretch factor of 1 lets the spacer take the free width, which keeps the link next to the
  // status text.
  statusBar()->addWidget(spacer, 1);
  statusBar()->addPermanentWidget(fWarningsButton);
  fQueueLabel = new QLabel(this);
  fQueueLabel->setObjectName(QStringLiteral("conversionQueue"));
  fQueueLabel->setVisible(false);
  statusBar()->addPermanentWidget(fQueueLabel);
  connect(fQueueLabel, &QLabel::linkActivated, this, [this] { cancelQueuedConversions(); });
  fRunner = new TConversionRunner(statusBar(), this);
  fRunner->setStepObserver(fServices.conversionStepObserver);
  connect(fOpenFolderButton, &QLabel::linkActivated, this, [this] { openOutputFolder(); });

  fWarningsPanel = new QWidget(fChartSplitter);
  fWarningsPanel->setObjectName(QStringLiteral("warningsPanel"));
  auto* warningsLayout = new QVBoxLayout(fWarningsPanel);
  warningsLayout->setContentsMargins(0, 4, 0, 0);
  warningsLayout->setSpacing(2);
  auto* caption = new QLabel(QStringLiteral("Warnings of the last conversion"), fWarningsPanel);
  warningsLayout->addWidget(caption);
  fWarningsList = new QListWidget(fWarningsPanel);
  fWarningsList->setObjectName(QStringLiteral("warningsList"));
  fWarningsList->setWordWrap(true);
  // However many warnings there are, the list scrolls inside the room it has.
  fWarningsList->setMinimumHeight(fWarningsList->fontMetrics().height() * 2);
  warningsLayout->addWidget(fWarningsList, 1);
  fChartSplitter->addWidget(fWarningsPanel);
  fChartSplitter->setStretchFactor(1, 0);
  // Hidden explicitly, so that isHidden() gives true from the start; showWarningsPanel and the
  // link's toggle both rely on it.
  fWarningsPanel->setVisible(false);
  connect(fWarningsButton, &QLabel::linkActivated, this,
          [this] { showWarningsPanel(fWarningsPanel->isHidden()); });
}

void TForm1::showWarningsPanel(bool aShown) {
  // isHidden() tells whether the panel itself was hidden, while isVisible() would also be false as
  // long as the main window is not on screen. Returning when nothing changes keeps a splitter
  // position the user has set.
  if (aShown == !fWarningsPanel->isHidden()) return;
  fWarningsPanel->setVisible(aShown);
  if (!aShown) return;
  // The list opens at a quarter of the room, the chart keeps the rest.
  const int room = fChartSplitter->height();
  // With 800 pixels of room and a minimum of 40 the list gets 200 and the chart 600. With 120
  // pixels a quarter would be 30, so the list gets its minimum of 40 and the chart 80.
  const int list = std::max(fWarningsList->minimumHeight(), room / 4);
  fChartSplitter->setSizes({std::max(0, room - list), list});
}

// Updates the status line, the remembered folder and the warnings list from one finished
// conversion. The warnings replace those shown before, and the list opens or closes according to
// whether there are new ones.
void TForm1::reportConversion(const std::vector<std::string>& aFiles,
                              const std::vector<std::string>& aWarnings) {
  const std::vector<std::string>& files = aFiles;
  // Every folder written to, in the order of the files; Open folder opens the first.
  QStringList folders;
  for (const std::string& file : files) {
    const QString folder =
        QDir::toNativeSeparators(QFileInfo(QString::fromStdString(file)).absolutePath());
    // Files of the same folder add it once, so three files in two folders give two entries.
    if (!folders.contains(folder)) folders << folder;
  }
  // Without a written file the last folder is left as it was, both for the link and for the next
  // open dialog.
  if (!files.empty()) {
    fLastOutputFolder = folders.front();
    fState->setLastFolder(QFileInfo(QString::fromStdString(files.front())).absolutePath());
    if (fOwnDialog != nullptr) fOwnDialog->setDirectory(fState->lastFolder());
  }
  const QString count = files.size() == 1 ? QStringLiteral("1 curve file")
                                          : QStringLiteral("%1 curve files").arg(files.size());
  // A few folders are named, more are counted (the tooltip lists them all).
  constexpr int kFoldersNamed = 3;
  // Two or three folders are joined by commas; four give "4 folders", and the tooltip set below
  // lists them one per line.
  const QString where = folders.size() <= 1 ? fLastOutputFolder
                        : folders.size() <= kFoldersNamed
                            ? folders.join(QStringLiteral(", "))
                            : QStringLiteral("%1 folders").arg(folders.size());
  fStatusLabel->setText(count + QStringLiteral(" written to ") + where);
  fStatusLabel->setToolTip(folders.size() > 1 ? folders.join(QLatin1Char('\n')) : QString());
  fOpenFolderButton->setVisible(!fLastOutputFolder.isEmpty());

  fWarningsList->clear();
  for (const std::string& warning : aWarnings)
    fWarningsList->addItem(QString::fromStdString(warning));
  const auto n = static_cast<int>(aWarnings.size());
  fWarningsButton->setText(
      QStringLiteral("<a href=\"warnings\">%1</a>")
          .arg(n == 1 ? QStringLiteral("1 warning") : QStringLiteral("%1 warnings").arg(n)));
  fWarningsButton->setVisible(n > 0);
  // Opens the list even if the user had closed it after an earlier conversion, and closes it when
  // there are no warnings.
  showWarningsPanel(n > 0);
}

QString TForm1::statusText() const { return fStatusLabel->text(); }

// Reads the texts back from the list widget, which is the one place the window keeps them.
QStringList TForm1::lastWarnings() const {
  QStringList result;
  for (int i = 0; i < fWarningsList->count(); ++i) result << fWarningsList->item(i)->text();
  return result;
}

void TForm1::openOutputFolder() {
  if (fLastOutputFolder.isEmpty()) return;
  if (!openUrlOrFile(fLastOutputFolder.toStdString()))
    showOpenFailure("No program could open the folder of the curve files.",
                    fLastOutputFolder.toStdString());
}

// ---------------------------------------------------------------------------------------------
// Marks of failed input checks

std::vector<QWidget*> TForm1::fieldsOfInputError(int aNumber) const {
  // Of two to four column boxes, the ones whose number another one has too ("none" may repeat).
  auto clashing = [](std::initializer_list<QSpinBox*> aBoxes) {
    std::vector<QWidget*> result;
    for (QSpinBox* box : aBoxes) {
      if (box->value() == kColumnNone) continue;
      int same = 0;
      // Each box also counts itself, hence the test for more than 1. With load 3, depth 3 and time
      // 5 the counts are 2, 2 and 1, so load and depth are returned and time is not.
      for (QSpinBox* other : aBoxes) same += other->value() == box->value() ? 1 : 0;
      if (same > 1) result.push_back(box);
    }
    return result;
  };
  switch (aNumber) {
    case kErrIndentationColumnsNotUnique:
      return clashing({loadColumnSpinBox, depthColumnSpinBox, timeColumnSpinBox});
    case kErrScratchColumnsNotUnique:
      return clashing({loadColumnSpinBox, depthColumnSpinBox, postScanColumnSpinBox});
    case kErrEffectiveModulusZero:
      return {effEmodInputBox};
    case kErrReducedModulusZero:
      return {redEmodInputBox};
    case kErrHardnessZero:
      return {hardnessInputBox};
    case kErrContactAreaZero:
      return {contactAreaInputBox};
    case kErrContactRadiusZero:
      return {contactRadiusInputBox};
    case kErrResultColumnsNotUnique: {
      // The error concerns one modulus column and one contact column, the two whose radio buttons
      // are checked. Contact radius is the remaining case when neither hardness nor contact area
      // is checked.
      QSpinBox* modulus = effEmodInputRB->isChecked() ? effEmodColumnSpinBox : redEmodColumnSpinBox;
      QSpinBox* contact = hardnessInputRB->isChecked()      ? hardnessColumnSpinBox
                          : contactAreaInputRB->isChecked() ? contactAreaColumnSpinBox
                                                            : contactRadiusColumnSpinBox;
      return {modulus, contact};
    }
    case kErrIndenterModulusZero:
      return {indenterEmodInputBox};
    case kErrIndenterPoissonZero:
      return {indenterNyInputBox};
    case kErrSamplePoissonZero:
      return {sampleNyInputBox};
    case kErrPositionColumnsNotUnique:
      return {xPosColumnSpinBox, yPosColumnSpinBox};
    // A number that belongs to no field marks nothing.
    default:
      return {};
  }
}

std::vector<QWidget*> TForm1::markedFields() const { return fMarkedFields; }

bool TForm1::isMarked(const QWidget* aControl) {
  return aControl != nullptr && aControl->property("inputError").toBool();
}

// Replaces the whole set of marks: the old ones are undone first, then the fields of aErrors are
// marked. A field named by several errors is marked once and lists each reason in its tooltip.
void TForm1::markInputErrors(const std::vector<TInputErrorEntry>& aErrors) {
  for (QWidget* field : fMarkedFields) {
    field->setProperty("inputError", false);
    field->setToolTip(field->property("plainToolTip").toString());
    // Qt does not re-evaluate style sheet rules by itself when a dynamic property changes;
    // unpolish and polish make it apply them again, here and in the loop below.
    field->style()->unpolish(field);
    field->style()->polish(field);
  }
  fMarkedFields.clear();
  std::map<QWidget*, QStringList> reasons;
  for (const auto& error : aErrors) {
    for (QWidget* field : fieldsOfInputError(error.number)) {
      // Tested before the next line, because reasons[field] creates the entry. The vector thus
      // receives each field once, in the order of the errors, while the map is ordered by pointer.
      if (reasons.find(field) == reasons.end()) fMarkedFields.push_back(field);
      reasons[field] << normalizeMessageText(buildInputErrorDisplayText(error.number, error.text));
    }
  }
  for (QWidget* field : fMarkedFields) {
    field->setProperty("inputError", true);
    const QString plain = field->property("plainToolTip").toString();
    const QString why = reasons[field].join(QLatin1Char('\n'));
    // The reasons come first, then a blank line and the field's usual tooltip. That text is read
    // from "plainToolTip" and not from the current tooltip, so repeated marking does not pile up
    // old reasons.
    field->setToolTip(plain.isEmpty() ? why : why + QStringLiteral("\n\n") + plain);
    field->style()->unpolish(field);
    field->style()->polish(field);
  }
}

void TForm1::recheckMarkedFields() {
  // Without marks nothing is checked, so editing a panel does not raise marks before "load data"
  // has set some. Once there are marks, the full check runs and can also mark a further field that
  // fails after the change.
  if (fMarkedFields.empty() || !fActiveMode || !fErrorBatch) return;
  fErrorBatch->beginBatch();
  postReset();
  checkInputs(*fActiveMode, panelValues());
  const std::vector<TInputErrorEntry> errors = fErrorBatch->endBatch(false);
  postReset();
  markInputErrors(errors);
}

// findChildren sees the controls that exist at this moment; one added later would have to be
// connected separately. Choosing another radio button of a group emits toggled from both the old
// and the new one, so the recheck runs for each.
void TForm1::connectRecheck() {
  auto recheck = [this] { recheckMarkedFields(); };
  for (QSpinBox* box : fCentral->findChildren<QSpinBox*>())
    connect(box, &QSpinBox::valueChanged, this, recheck);
  for (QDoubleSpinBox* box : fCentral->findChildren<QDoubleSpinBox*>())
    connect(box, &QDoubleSpinBox::valueChanged, this, recheck);
  for (QRadioButton* radio : fCentral->findChildren<QRadioButton*>())
    connect(radio, &QRadioButton::toggled, this, recheck);
}

void TForm1::showFailure(const std::string& aText) {
  if (fServices.showFailure)
    fServices.showFailure(aText);
  else
    showFailureBox(this, aText);
}

}  // namespace kvt
