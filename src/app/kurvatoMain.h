// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: choice of measurement type and conversion mode, the input panel, the
// "load data" button, the draw options, the chart and the help menu.
#pragma once

#include <QMainWindow>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/appState.h"
#include "app/inputErrorBatch.h"
#include "app/loadDataPreview.h"
#include "chart/indentationCurveDataDrawer.h"
#include "chart/scratchCurveDataDrawer.h"
#include "errors/errorDisplay.h"
#include "errors/standardErrorHandler.h"
#include "model/conversionProgress.h"
#include "modes/conversionModeInterface.h"
#include "modes/conversionPlan.h"
#include "modes/modeTable.h"
#include "modes/openDialogInterface.h"
#include "modes/panelValues.h"
#include "modes/uvoIniAccess.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSplitter;
class QListWidget;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kvt {

class TChartForm;
class TConversionRunner;
class TOpenDialogFMX;
class TPreviewDialog;
struct TPreviewChoice;
enum class TPreviewStart;
class TNumberBox;
class TRoundedRect;
class TProfilesMenu;
class TRecentFilesMenu;
class TRememberingOpenDialog;
struct TSettingInfo;

// The height the chart keeps however many warnings are listed below it.
inline constexpr int kChartMinimumHeight = 180;

// The indenter a first start sets: diamond, as in Oliver and Pharr, J. Mater. Res. 7 (1992)
// 1564, which takes E = 1141 GPa and ν = 0.07 for a diamond Berkovich indenter.
inline constexpr double kDiamondModulusGPa = 1141;
inline constexpr double kDiamondPoisson = 0.07;
inline constexpr const char* kIndenterDefaultSource =
    "A first start sets a diamond Berkovich indenter: E = 1141 GPa, \u03BD = 0.07 (Oliver & "
    "Pharr, J. Mater. Res. 7 (1992) 1564).";

// What the window shows the user modally. Every member left empty gets the desktop
// implementation at start-up; tests put recorders in.
struct TFormServices {
  // Shows the numbered errors (the window's error handler reports to it).
  IMessageDialogPtr messageDialog;
  // Asks for the input file of a conversion.
  IDelphiOpenDialogPtr openDialog;
  // Shows a failure outside the numbered errors: a curve file or the settings file that
  // cannot be written. The text names the file and the system's reason.
  std::function<void(const std::string& aText)> showFailure;
  // The file of the state kept between runs (last folder, recent files); empty: "state.ini"
  // in the user's configuration folder.
  std::string stateFile;
  // Tells that no program could open a link, a mail or a file (aWhat) and offers to copy
  // aAddress.
  std::function<void(const std::string& aWhat, const std::string& aAddress)> showOpenFailure;
  // Shows an information box (the About box).
  std::function<void(const std::string& aTitle, const std::string& aText)> showInformation;
  // Asks for curve files to open into the chart; an empty list means cancelled. Empty: the
  // desktop's file dialog.
  std::function<std::vector<std::string>()> chooseCurveFiles;
  // Asks for input files to open with the preview; an empty list means cancelled. Empty: the
  // desktop's file dialog.
  std::function<std::vector<std::string>()> chooseFilesToPreview;
  // The folder of the user's panel profiles; empty: "profiles" in the user's configuration
  // folder.
  std::string profilesFolder;
  // Asks for the name of a profile to save (aSuggestion prefilled); empty when cancelled.
  // Empty: a desktop input box.
  std::function<std::string(const std::string& aSuggestion)> askProfileName;
  // Asks a yes/no question (replacing or deleting a profile, converting a column whose title
  // says it holds something else). Empty: a desktop question box.
  std::function<bool(const std::string& aQuestion)> confirm;
  // Called on the conversion's worker thread after each step of a "load data" (for tests).
  TConversionProgress::TListener conversionStepObserver;
  // The preview of "load data" (see TLoadDataPreview). Empty: the preview dialog, non-modal,
  // starting with the panel's choice.
  TLoadDataPreview previewLoadData;
};

// The window is also the panel as the conversions see it: every IConversionInputAccess call
// reads the widgets at that moment.
// The input files named on the command line ("kurvato FILE..."; what a file manager's "Open
// with" runs): every argument after the program's name that is no option, and every one after
// "--". The window system's options are gone from aArguments already.
std::vector<std::string> inputFilesOfArguments(const QStringList& aArguments);

// Curves a conversion puts on the chart at most; beyond, the status line says how many there
// were.
inline constexpr std::size_t kChartCurveLimit = 100;

class TForm1 : public QMainWindow, public TPanelInputAccess {
  Q_OBJECT

 public:
  explicit TForm1(TFormServices aServices = {}, QWidget* aParent = nullptr);
  ~TForm1() override;

  // Start-up: error handler, dialog, chart and drawers, colours, modes, settings (loaded from
  // "kvt.ini" in the current folder), panel and caption. Runs once, when the window is first
  // shown; later calls do nothing.
  void FormActivate();
  // Saves the settings; a file that cannot be written is reported through showFailure.
  // Runs when the window closes. Returns false when the settings could not be saved.
  bool FormClose();

  // Event handlers (also called by tests in place of clicks).
  // "load data": checks the panel, asks for the file with the mode's dialog, then shows the
  // file in the preview with the panel's values as its choice; the preview's Convert converts
  // it as requestConversions does (left unchanged: with the panel's values of that moment),
  // Cancel writes nothing.
  void Button1Click();
  void modeRadioButtonClick(QRadioButton* aSender);
  void measIndRBClick();
  void measScrRBClick();
  void RadioButton3Click(QRadioButton* aSender);
  void MenuItemReleaseClick();
  void MenuItemAddFormatClick();
  void MenuItemReportBugClick();
  void MenuItemHandbookClick();
  void MenuItemAboutClick();
  // Asks for curve files and opens them into the chart.
  void MenuItemOpenCurvesClick();
  // Reads the curve files and shows them on the chart: the indentation curves or the scratch
  // curves, the kind of the first file that reads, in place of what the chart showed. Files
  // that are no curve files, and files of the other kind, are named in one failure box.
  // Returns the number of curves shown.
  int openCurveFiles(const std::vector<std::string>& aFiles);
  // "Open..." and dropped files: the preview of the files (non-modal, on top of the window);
  // its Convert writes the choice into the panel and converts every file with it.
  void MenuItemOpenClick();
  // aModeIndex >= 0 starts every file in that mode (a recent file); else as detected.
  void openFilesWithPreview(const std::vector<std::string>& aFiles, int aModeIndex = -1);
  TPreviewDialog* previewDialog() const { return fPreviewDialog; }
  // Applies the choice to the panel's values and converts the files with them (see
  // requestConversions). Returns false when the choice does not fit the panel (reported
  // through showFailure) or nothing was written.
  bool convertWithChoice(const TPreviewChoice& aChoice, const std::vector<std::string>& aFiles);
  // Converts every file with its own panel values, one after the other, each as "load data"
  // would with those values on the panel; the chart then shows the curves of them all and the
  // status line counts the curve files written and the files that failed. Asked for while a
  // conversion runs, the files wait in a queue (shown in the status bar, cancellable) and the
  // panel changes only when their turn comes. Returns the curve files written (0 when queued).
  std::size_t requestConversions(const std::vector<TPreviewConversion>& aConversions);
  // Files waiting for the running conversion to end.
  std::size_t queuedConversions() const;
  void cancelQueuedConversions();
  QLabel* queueLabel() const { return fQueueLabel; }
  QLabel* openFolderLink() const { return fOpenFolderButton; }
  // The manual viewer (non-modal), once "User Manual" has opened it; the same for the release
  // notes.
  QWidget* manualViewer() const { return fManualViewer; }
  QWidget* releaseNotesViewer() const { return fReleaseNotesViewer; }

  void updatePanel();
  void showMeasurementType(bool aIndentation);

  void registerSettings();
  void loadSettings();
  // Writes section "settings" of "kvt.ini"; throws FileError when it cannot be written.
  void saveSettings();

  // The panel as plain values, read from the controls now; and the reverse.
  TPanelValues panelValues() const;
  void setPanelValues(const TPanelValues& aValues);
  // Sets the controls and then the measurement type and mode they select, as loading the
  // settings file does (a profile, for one).
  void applyPanelValues(const TPanelValues& aValues);
  // Converts aFile with the current mode through the flow of "load data", the open dialog
  // answered by aFile (a recent file, for one).
  void convertFile(const std::string& aFile);
  TProfilesMenu* profilesMenu() const { return fProfilesMenu; }
  TRecentFilesMenu* recentFilesMenu() const { return fRecentFilesMenu; }
  // Every control bound to a key of the settings file, with its key; the result row choices and
  // "remove surface detection part", which the file does not keep, with nullptr.
  std::vector<std::pair<QWidget*, const TSettingInfo*>> boundSettings() const;
  // The window as the conversions see it: reads the controls at every call.
  // The window as IConversionInputAccess; the reference does not own the window.
  IConversionInputAccessPtr inputAccess() const { return fInputAccess; }

  const IConversionModePtr& activeMode() const { return fActiveMode; }
  const std::vector<IConversionModePtr>& modes() const { return fModes; }
  TChartForm* chart() const { return fChart.get(); }

  // The controls that error aNumber of the input checks is about, for the panel as it is now
  // (for a column clash only the clashing columns). Empty for other numbers.
  std::vector<QWidget*> fieldsOfInputError(int aNumber) const;
  // The controls marked as failing a check of the last "load data"; a mark goes as soon as a
  // change of the panel makes the control pass the checks again.
  std::vector<QWidget*> markedFields() const;
  static bool isMarked(const QWidget* aControl);

  // After a conversion: "N curve files written to FOLDER" in the status line, the folder
  // (empty before the first conversion), and the warnings of the last conversion, which a
  // non-modal list beside the chart shows.
  QString statusText() const;
  const QString& lastOutputFolder() const { return fLastOutputFolder; }
  // Opens the folder of the last curve files with the desktop's file manager; says so, naming
  // the folder, when no program takes it.
  void openOutputFolder();
  QStringList lastWarnings() const;
  // The list of the warnings, below the chart in the chart's room (hidden without warnings),
  // and the splitters between the input panel and the chart, and between chart and warnings.
  QWidget* warningsPanel() const { return fWarningsPanel; }
  QSplitter* panelSplitter() const { return fPanelSplitter; }
  QSplitter* chartSplitter() const { return fChartSplitter; }
  // The widget holding the chart.
  QWidget* chartHolder() const { return fChartHolder; }
  // Runs the conversions of "load data" off the window's thread.
  TConversionRunner* conversionRunner() const { return fRunner; }
  TAppState& state() { return *fState; }

  // The mode radio buttons in the order of the mode list (tag = index + 1 after start-up).
  std::vector<QRadioButton*> modeRadioButtons() const;
  // The mode radio buttons of one measurement type, in index order.
  std::vector<QRadioButton*> modeRadioButtons(TMeasurementType aType) const;
  // The radio button bound to a flag of the panel values (mode and measurement type buttons);
  // throws std::logic_error for a flag without one.
  QRadioButton* radioOfFlag(bool TPanelValues::*aFlag) const;
  static QRadioButton* TForm1::*radioMemberOfFlag(bool TPanelValues::*aFlag);
  static int tagOf(const QObject* aControl);

  // Controls, named as in the layout.
  TRoundedRect* modeRect = nullptr;
  TRoundedRect* settingsRect = nullptr;
  TRoundedRect* optionsRect = nullptr;
  TRoundedRect* graphRect = nullptr;
  TRoundedRect* Rectangle4 = nullptr;

  QRadioButton* measIndRB = nullptr;
  QRadioButton* measScrRB = nullptr;
  QPushButton* Button1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QGroupBox* measurementSeriesGB = nullptr;
  QRadioButton* typeSingleIndentTextRB = nullptr;
  QRadioButton* typeSingleIndentQVFRB = nullptr;
  QRadioButton* typeSingleIndentExcelRB = nullptr;
  QRadioButton* typeSeriesIndentExcelRB = nullptr;
  QRadioButton* typeSeriesIndentExcelAndTextRB = nullptr;
  QRadioButton* typeSingleScratchTextRB = nullptr;
  QRadioButton* typeSingleScratchExcelRB = nullptr;
  QRadioButton* typeSeriesScratchExcelRB = nullptr;
  QLabel* infoLabel = nullptr;

  QGroupBox* dataSetupGroupBox = nullptr;
  QLabel* dataSetupLabel = nullptr;
  QLabel* dataValueLabel = nullptr;
  QLabel* dataDimensionLabel = nullptr;
  QLabel* dataColumnLabel = nullptr;
  QLabel* pathLabel = nullptr;
  QLabel* lateralLoadLabel = nullptr;
  QLabel* loadLabel = nullptr;
  QLabel* depthLabel = nullptr;
  QLabel* timeLabel = nullptr;
  QLabel* postScanLabel = nullptr;
  QComboBox* pathDimensionCB = nullptr;
  QComboBox* lateralLoadDimensionCB = nullptr;
  QComboBox* loadDimensionCB = nullptr;
  QComboBox* depthDimensionCB = nullptr;
  QComboBox* timeDimensionCB = nullptr;
  QComboBox* postScanDimensionCB = nullptr;
  QSpinBox* pathColumnSpinBox = nullptr;
  QSpinBox* lateralLoadColumnSpinBox = nullptr;
  QSpinBox* loadColumnSpinBox = nullptr;
  QSpinBox* depthColumnSpinBox = nullptr;
  QSpinBox* timeColumnSpinBox = nullptr;
  QSpinBox* postScanColumnSpinBox = nullptr;

  QGroupBox* opInputGroupBox = nullptr;
  QLabel* opResultLabel = nullptr;
  QRadioButton* effEmodInputRB = nullptr;
  QRadioButton* redEmodInputRB = nullptr;
  QRadioButton* hardnessInputRB = nullptr;
  QRadioButton* contactAreaInputRB = nullptr;
  QRadioButton* contactRadiusInputRB = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  TNumberBox* effEmodInputBox = nullptr;
  TNumberBox* redEmodInputBox = nullptr;
  TNumberBox* hardnessInputBox = nullptr;
  TNumberBox* contactAreaInputBox = nullptr;
  TNumberBox* contactRadiusInputBox = nullptr;
  QSpinBox* effEmodColumnSpinBox = nullptr;
  QSpinBox* redEmodColumnSpinBox = nullptr;
  QSpinBox* hardnessColumnSpinBox = nullptr;
  QSpinBox* contactAreaColumnSpinBox = nullptr;
  QSpinBox* contactRadiusColumnSpinBox = nullptr;
  QComboBox* effEmodUnitBox = nullptr;
  QComboBox* redEmodUnitBox = nullptr;
  QComboBox* hardnessUnitBox = nullptr;
  QComboBox* contactAreaUnitBox = nullptr;
  QComboBox* contactRadiusUnitBox = nullptr;

  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label12 = nullptr;
  QLabel* Label17 = nullptr;
  QLabel* Label13 = nullptr;
  QLabel* Label14 = nullptr;
  QLabel* Label15 = nullptr;
  QLabel* Label16 = nullptr;
  TNumberBox* indenterEmodInputBox = nullptr;
  TNumberBox* indenterNyInputBox = nullptr;
  TNumberBox* sampleNyInputBox = nullptr;
  TNumberBox* xPosInputBox = nullptr;
  TNumberBox* yPosInputBox = nullptr;
  QComboBox* indenterEmodUnitBox = nullptr;
  QComboBox* xPosUnitBox = nullptr;
  QComboBox* yPosUnitBox = nullptr;
  QSpinBox* xPosColumnSpinBox = nullptr;
  QSpinBox* yPosColumnSpinBox = nullptr;

  QCheckBox* CheckBox1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;

  QMenuBar* MainMenu1 = nullptr;
  QAction* MenuItemHandbook = nullptr;
  QAction* MenuItemRelease = nullptr;
  QAction* MenuItemAddFormat = nullptr;
  QAction* MenuItemReportBug = nullptr;
  QAction* MenuItemAbout = nullptr;
  QAction* MenuItemOpenCurves = nullptr;
  QAction* MenuItemOpen = nullptr;
  QAction* MenuItemQuit = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

 private:
  void createControls();
  void createModeControls();
  void createDataSettings();
  void createResultInputs();
  void createExperimentalSettings();
  void createOptions();
  void createMenu();
  void layoutPanel();
  void layoutDataSettings();
  void connectEvents();
  // Tooltips naming the settings key and range, and the ranges of the column boxes, from the
  // key table.
  void applySettingsTable();
  void createProfileAndRecentMenus(QMenu* aFileMenu);

  void createChart();
  void applyColors();
  void createModes();
  void updateResultRowEnabling();
  void showFailure(const std::string& aText);
  void showOpenFailure(const std::string& aWhat, const std::string& aAddress);
  // Shows the Markdown document aPath in the non-modal viewer aViewer (made on first use; its
  // text browser is named aName + "Text").
  void showDocument(QWidget*& aViewer, const QString& aPath, const char* aName, const char* aTitle);
  void createStatusAndWarnings();
  // Shows or hides the warnings below the chart; shown, they take a quarter of its room.
  void showWarningsPanel(bool aShown);
  // The preview dialog of aFiles (non-modal, on top of the window; it replaces one shown);
  // its Convert hands its conversions to aConvert.
  void showPreview(const std::vector<std::string>& aFiles, const TPanelValues& aPanel,
                   int aModeIndex, TPreviewStart aStart, const TPreviewConvert& aConvert);
  void reportConversion(const std::vector<std::string>& aFiles,
                        const std::vector<std::string>& aWarnings);
  void markInputErrors(const std::vector<TInputErrorEntry>& aErrors);
  std::size_t runConversions(const std::vector<TPreviewConversion>& aConversions);
  void startQueuedConversions();
  void updateQueueLabel();
  void recheckMarkedFields();
  void connectRecheck();

  TFormServices fServices;
  std::shared_ptr<TBatchingMessageDialog> fErrorBatch;
  std::unique_ptr<TStandardErrorHandler> fErrorHandler;
  IDelphiOpenDialogPtr fOpenDialog;
  std::vector<IConversionModePtr> fModes;
  IConversionModePtr fActiveMode;
  std::shared_ptr<TChartForm> fChart;
  std::unique_ptr<TCurveDataDrawerIndentation> fIndentDataDrawer;
  std::unique_ptr<TCurveDataDrawerScratch> fScratchDataDrawer;
  std::unique_ptr<TUVOIniAccess> fIniData;
  TPanelValues fIniValues;  // the values fIniData loads into and saves from
  IConversionInputAccessPtr fInputAccess;

  QButtonGroup* fMeasurementTypeGroup = nullptr;
  QButtonGroup* fIndentModeGroup = nullptr;
  QButtonGroup* fScratchModeGroup = nullptr;
  QButtonGroup* fModulusGroup = nullptr;
  QButtonGroup* fContactGroup = nullptr;
  QButtonGroup* fDrawGroup = nullptr;
  QWidget* fCentral = nullptr;
  std::vector<QWidget*> fMarkedFields;
  std::unique_ptr<TAppState> fState;
  TOpenDialogFMX* fOwnDialog = nullptr;  // the dialog when the window made it itself
  QLabel* fStatusLabel = nullptr;
  QLabel* fOpenFolderButton = nullptr;
  QLabel* fWarningsButton = nullptr;
  QWidget* fWarningsPanel = nullptr;
  QSplitter* fPanelSplitter = nullptr;
  QSplitter* fChartSplitter = nullptr;
  QWidget* fChartHolder = nullptr;
  QListWidget* fWarningsList = nullptr;
  QString fLastOutputFolder;
  QWidget* fManualViewer = nullptr;
  QWidget* fReleaseNotesViewer = nullptr;
  TPreviewDialog* fPreviewDialog = nullptr;
  std::vector<std::vector<TPreviewConversion>> fQueue;
  QLabel* fQueueLabel = nullptr;
  TProfilesMenu* fProfilesMenu = nullptr;
  TRecentFilesMenu* fRecentFilesMenu = nullptr;
  std::shared_ptr<TRememberingOpenDialog> fRememberingDialog;
  TConversionRunner* fRunner = nullptr;
  bool fCloseAfterConversion = false;
  // The curves on the chart: of this batch (a conversion and those queued while it ran).
  std::vector<ICurveIndentationPtr> fChartIndentationCurves;
  std::vector<ICurveScratchPtr> fChartScratchCurves;
  std::vector<std::string> fChartNames;
  bool fChartIndentation = true;
  bool fContinuingBatch = false;
  bool fStarted = false;
  int fDataLabelWidth = 0;  // widest load or depth caption of all modes
};

}  // namespace kvt
