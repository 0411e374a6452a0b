// SPDX-License-Identifier: GPL-3.0-or-later
// "Open with preview": the picked input files, the first rows of the shown file as a table, the
// detected mode and per column the recognised quantity and unit; the user chooses what each
// column holds and a unit for it, then "Convert" hands the choice to the window.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "modes/filePreview.h"
#include "modes/panelValues.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace kvt {

class TPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  // aPanel gives the units the files do not show and the range checks of the panel. The
  // choice starts as the first file's layout suggests.
  TPreviewDialog(std::vector<std::string> aFiles, const TPanelValues& aPanel,
                 QWidget* aParent = nullptr);

  const std::vector<std::string>& files() const { return fFiles; }
  const TPreviewChoice& choice() const { return fChoice; }
  // The preview of the file shown (read when it is first shown).
  const TFilePreview& shownPreview() const;
  int shownFile() const { return fShownFile; }
  const TPreviewSection* shownSection() const;

  // What a user does (also called by tests in place of clicks).
  void showFile(int aIndex);
  void showSection(int aIndex);
  void chooseMode(int aModeIndex);
  // aColumn from 1, in the shown section; the unit -1 keeps the current one when the quantity
  // stays in the same dimension, else the first unit the title suggests or the panel's.
  void chooseQuantity(int aColumn, TQuantity aQuantity);
  void chooseUnit(int aColumn, int aUnitIndex);
  // A single-sheet workbook mode: each sheet of the first measurement sheet's columns, or the
  // first sheet only.
  void chooseEachSheet(bool aEachSheet);
  // The panel values the choice gives; false with aError when Convert cannot go ahead.
  bool choiceValues(TPanelValues& aValues, std::string& aError) const;
  // Accepts the dialog when the choice is complete, else shows why not and stays open.
  void convert();

  // Controls (tests and screenshots find them by object name as well).
  QListWidget* fileList() const { return fFileList; }
  QComboBox* modeBox() const { return fModeBox; }
  QComboBox* sectionBox() const { return fSectionBox; }
  QTableWidget* table() const { return fTable; }
  QLabel* summaryLabel() const { return fSummary; }
  QLabel* problemLabel() const { return fProblem; }
  QPushButton* convertButton() const { return fConvert; }
  QCheckBox* eachSheetBox() const { return fEachSheet; }
  // The quantity and unit boxes of a column (from 1) of the shown section; nullptr when the
  // column has none.
  QComboBox* quantityBox(int aColumn) const;
  QComboBox* unitBox(int aColumn) const;

 private:
  TPreviewRole shownRole() const;
  void fillSections();
  void fillTable();
  void fillColumnBoxes();
  void updateSummary();
  void updateState();
  void updateEachSheetBox();
  TFilePreview& previewOf(int aIndex);

  std::vector<std::string> fFiles;
  TPanelValues fPanel;
  std::map<int, TFilePreview> fPreviews;
  TPreviewChoice fChoice;
  int fShownFile = -1;
  int fShownSection = -1;
  bool fFilling = false;

  QListWidget* fFileList = nullptr;
  QLabel* fSummary = nullptr;
  QComboBox* fModeBox = nullptr;
  QComboBox* fSectionBox = nullptr;
  QCheckBox* fEachSheet = nullptr;
  QTableWidget* fTable = nullptr;
  QLabel* fNotes = nullptr;
  QLabel* fProblem = nullptr;
  QPushButton* fConvert = nullptr;
};

}  // namespace kvt
