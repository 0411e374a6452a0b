// SPDX-License-Identifier: GPL-3.0-or-later
// "Open with preview": the input files, each with its own detection and choice, read in the
// background (a file still read can be given up); the first rows of the shown file as a
// table with the recognised quantity and unit per column, columns whose titles contradict the
// choice marked; what Convert will write for each file (curve files, their names and the
// modulus, contact result and position going into them, typed or read) and the typed values
// and material constants that need typing, entered here. "Convert" hands every file with its
// own panel values to the window.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modes/conversionPlan.h"
#include "modes/filePreview.h"
#include "modes/panelValues.h"
#include "modes/previewSession.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace kvt {

class TPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  // aPanel gives the units the files do not show, the material constants and the range checks
  // of the panel. aModeIndex >= 0 starts every file in that mode (a recent file, "load data");
  // otherwise each file starts as its layout suggests. With TPreviewStart::panel every file
  // starts with the panel's choice in mode aModeIndex. The files are read in the background.
  TPreviewDialog(std::vector<std::string> aFiles, const TPanelValues& aPanel,
                 QWidget* aParent = nullptr, int aModeIndex = -1,
                 TPreviewStart aStart = TPreviewStart::detected);
  ~TPreviewDialog() override;

  // The size the dialog opens with on a screen whose free area is aAvailable.
  static QSize defaultSize(const QRect& aAvailable);

  std::vector<std::string> files() const;
  // A file of the list is still being read.
  bool reading() const;
  // Gives up the files still being read: they leave the list.
  void cancelReading();
  // The shown file's choice and preview (an empty preview while it is read).
  const TPreviewChoice& choice() const;
  const TFilePreview& shownPreview() const;
  int shownFile() const { return fShownFile; }
  const TPreviewSection* shownSection() const;
  // What Convert writes for the shown file, and the panel values it converts with.
  TConversionPlan shownPlan() const;
  const TPanelValues& shownValues() const;
  // The marked contradictions of the shown file's chosen columns with their titles.
  std::vector<TColumnContradiction> shownContradictions() const;
  // Every file with the values it is converted with, in list order.
  std::vector<TPreviewConversion> conversions() const;

  // What a user does (also called by tests in place of clicks).
  void showFile(int aIndex);
  void removeFile(int aIndex);
  void showSection(int aIndex);
  void chooseMode(int aModeIndex);
  // aColumn from 1, in the shown section; the unit -1 keeps the current one when the quantity
  // stays in the same dimension, else the first unit the title suggests or the panel's.
  void chooseQuantity(int aColumn, TQuantity aQuantity);
  void chooseUnit(int aColumn, int aUnitIndex);
  // A single-sheet workbook mode: each sheet of the first measurement sheet's columns, or the
  // first sheet only.
  void chooseEachSheet(bool aEachSheet);
  // The shown file takes the choice its layout suggests (offered when it differs from the
  // choice the file started with).
  void useDetectedChoice();
  // The shown file's layout suggests another choice than the one shown.
  bool detectionDiffers() const;
  // The panel values the shown file's choice gives; false with aError when it is incomplete.
  bool choiceValues(TPanelValues& aValues, std::string& aError) const;
  // Accepts the dialog when every file can be converted as chosen, else shows why not. A
  // chosen column whose title names another quantity or dimension is converted only when the
  // user confirms it (the question names each such column).
  void convert();
  // Asks the user a yes/no question; a message box unless replaced (tests answer it).
  using TConfirm = std::function<bool(QWidget* aParent, const QString& aQuestion)>;
  void setConfirmation(TConfirm aConfirm) { fConfirm = std::move(aConfirm); }
  // The files, their choices and typed values, and the check that decides "ready".
  const TPreviewSession& session() const { return fSession; }

  // Controls (tests and screenshots find them by object name as well).
  QListWidget* fileList() const { return fFileList; }
  QPushButton* removeButton() const { return fRemove; }
  QPushButton* cancelReadingButton() const { return fCancelReading; }
  QComboBox* modeBox() const { return fModeBox; }
  QComboBox* sectionBox() const { return fSectionBox; }
  QTableWidget* table() const { return fTable; }
  // The quantity and unit rows above the table (they do not scroll with the file's rows).
  QTableWidget* choiceRows() const { return fChoiceRows; }
  QLabel* summaryLabel() const { return fSummary; }
  QLabel* planLabel() const { return fPlan; }
  QLabel* problemLabel() const { return fProblem; }
  QPushButton* convertButton() const { return fConvert; }
  QCheckBox* eachSheetBox() const { return fEachSheet; }
  QGroupBox* valuesBox() const { return fValues; }
  QDoubleSpinBox* modulusBox() const { return fModulus; }
  QDoubleSpinBox* contactBox() const { return fContact; }
  QDoubleSpinBox* xPositionBox() const { return fXPos; }
  QDoubleSpinBox* yPositionBox() const { return fYPos; }
  QDoubleSpinBox* indenterModulusBox() const { return fIndenterModulus; }
  QDoubleSpinBox* indenterPoissonBox() const { return fIndenterPoisson; }
  QDoubleSpinBox* samplePoissonBox() const { return fSamplePoisson; }
  QCheckBox* skipMissingBox() const { return fSkipMissing; }
  // Values typed go to the shown file only (shown with several files).
  QCheckBox* ownValuesBox() const { return fOwnValues; }
  // The quantity and unit boxes of a column (from 1) of the shown section; nullptr when the
  // column has none.
  QComboBox* quantityBox(int aColumn) const;
  QComboBox* unitBox(int aColumn) const;

 private:
  TPreviewRole shownRole() const;
  // The shown file of the session, nullptr when none is shown.
  const TPreviewSession::TFile* shownEntry() const;
  void startReading(const TPreviewSession::TFile& aFile);
  void fileRead(int aId, std::shared_ptr<const TPreviewedFile> aFile);
  void fillFileList();
  void fillSections();
  void fillTable();
  void fillColumnBoxes();
  // The quantity and unit rows in line with the table's columns.
  void alignChoiceRows();
  void markContradictions();
  void updateSummary();
  void updateState();
  void updateEachSheetBox();
  void updateValueBoxes(const TConversionPlan& aPlan);
  void valueEdited();

  TPreviewSession fSession;
  TConfirm fConfirm;
  int fShownFile = -1;
  int fShownSection = -1;
  bool fFilling = false;

  QListWidget* fFileList = nullptr;
  QPushButton* fRemove = nullptr;
  QPushButton* fCancelReading = nullptr;
  QLabel* fSummary = nullptr;
  QComboBox* fModeBox = nullptr;
  QComboBox* fSectionBox = nullptr;
  QCheckBox* fEachSheet = nullptr;
  QTableWidget* fTable = nullptr;
  QTableWidget* fChoiceRows = nullptr;
  QLabel* fNotes = nullptr;
  QLabel* fPlan = nullptr;
  QGroupBox* fValues = nullptr;
  QLabel* fModulusLabel = nullptr;
  QDoubleSpinBox* fModulus = nullptr;
  QComboBox* fModulusUnit = nullptr;
  QLabel* fContactLabel = nullptr;
  QDoubleSpinBox* fContact = nullptr;
  QComboBox* fContactUnit = nullptr;
  QLabel* fPositionLabel = nullptr;
  QDoubleSpinBox* fXPos = nullptr;
  QDoubleSpinBox* fYPos = nullptr;
  QComboBox* fPositionUnit = nullptr;
  QLabel* fConstantsLabel = nullptr;
  QDoubleSpinBox* fIndenterModulus = nullptr;
  QDoubleSpinBox* fIndenterPoisson = nullptr;
  QDoubleSpinBox* fSamplePoisson = nullptr;
  QCheckBox* fSkipMissing = nullptr;
  QCheckBox* fOwnValues = nullptr;
  QLabel* fProblem = nullptr;
  QPushButton* fConvert = nullptr;
};

}  // namespace kvt
