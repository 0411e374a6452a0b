// SPDX-License-Identifier: GPL-3.0-or-later
// The files of one preview with their choices and values, and the one check that decides
// whether a file is ready to convert. The window's preview shows a session; whatever it lets
// the user convert has passed checkPreviewFile, and the conversion runs the same input check
// (checkConversionInputs) before it reads the file, so "ready" in the preview means written.
//
// Values typed in a preview (results, positions, material constants) apply to every file of
// it, also to files still being read, unless the user types them for one file only; that file
// then keeps its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modes/conversionModeInterface.h"
#include "modes/conversionPlan.h"
#include "modes/filePreview.h"
#include "modes/panelValues.h"

namespace kvt {

// Where each file's choice starts: as its layout suggests ("Open...", drops, recent files),
// or as the panel stands ("load data": the panel's columns, units and values, so that Convert
// left unchanged converts exactly as the panel would; the detection is shown as a hint).
enum class TPreviewStart { detected, panel };

// The values a user types in a preview. The modulus and contact value are of the result rows
// named here (those of the file they were typed for).
struct TTypedPreviewValues {
  bool effectiveModulus = true;
  TContactInput contactInput = TContactInput::hardness;
  double modulus = 0;
  int modulusUnit = 0;
  double contact = 0;
  int contactUnit = 0;
  double xPos = 0;
  double yPos = 0;
  int positionUnit = 0;
  bool skipMissing = false;
  double indenterEmod = 0;
  double indenterNy = 0;
  double sampleNy = 0;
};

// The input check a previewed file's conversion runs before reading the file: the mode's
// checks of the panel values (inputChecks.h), the typed results only where a curve file takes
// them. Each failure is posted as an input error; true when none failed.
bool checkConversionInputs(const IConversionMode& aMode, const TPreviewConversion& aConversion);

// The failures of checkConversionInputs as their texts, posted nowhere (a bus of its own).
std::vector<std::string> conversionInputProblems(const TPreviewConversion& aConversion);

// TPlannedValue::from of a typed value (not 0) that no one typed in the preview: it came with
// the panel.
inline constexpr const char* kCarriedOverValue = "from the last conversion";

// The panel after converting with aConverted: aConverted, but the typed results a series with
// result columns leaves at 0 (it takes the summary's) keep aPanel's, so that a series
// conversion does not wipe what the user typed for single measurements.
TPanelValues panelAfterConversion(const TPanelValues& aConverted, const TPanelValues& aPanel);

// What the preview knows of one file before Convert.
struct TPreviewFileCheck {
  bool read = false;              // the file has been read
  TConversionPlan plan;           // what Convert writes (empty when the choice does not apply)
  TPreviewConversion conversion;  // the file with the values it converts with
  // Everything that stops the conversion: the choice, the plan's problems, the input check.
  std::vector<std::string> problems;
  bool ready() const { return read && problems.empty(); }
};

class TPreviewSession {
 public:
  struct TFile {
    int id = 0;
    std::string path;
    std::shared_ptr<const TPreviewedFile> file;  // null while the file is read
    TPreviewChoice choice;
    // The values before the choice is applied: typed results, constants, skipping.
    TPanelValues values;
    // Started with the panel's choice: while the choice is that one, the file converts with
    // the panel's values as they are (rows the mode does not read included).
    bool fromPanel = false;
    TPreviewChoice panelChoice;
    bool typedHere = false;  // a value was typed in the preview for this file
    bool ownValues = false;  // typed for this file only: values typed for all leave it alone
  };

  // aPanel gives the units the files do not show, the material constants and the range
  // checks. aModeHint >= 0 starts every file in that mode; with TPreviewStart::panel every
  // file starts with the panel's choice in that mode.
  TPreviewSession(std::vector<std::string> aFiles, TPanelValues aPanel, int aModeHint = -1,
                  TPreviewStart aStart = TPreviewStart::detected);

  const std::vector<TFile>& files() const { return fFiles; }
  const TFile& file(int aIndex) const { return fFiles.at(static_cast<std::size_t>(aIndex)); }
  int size() const { return static_cast<int>(fFiles.size()); }
  const TPanelValues& panel() const { return fPanel; }
  bool reading() const;

  // The read file of the entry with aId gets its starting choice and values; returns its
  // index, or -1 when the entry left the list meanwhile.
  int fileRead(int aId, std::shared_ptr<const TPreviewedFile> aFile);
  void remove(int aIndex);

  // What a user does to the file aIndex (read files only; others are left as they are).
  void chooseMode(int aIndex, int aModeIndex);
  void useDetectedChoice(int aIndex);
  // The file's layout suggests another choice than the one it has.
  bool detectionDiffers(int aIndex) const;
  void assignColumn(int aIndex, TPreviewRole aRole, int aColumn, TQuantity aQuantity,
                    int aUnitIndex);
  void setEachSheet(int aIndex, bool aEachSheet);
  // Values typed while file aIndex is shown: for it alone with aThisFileOnly (it then keeps
  // its own values), else for it and every file that has no values of its own, also files
  // read later. The material constants are
  // the instrument's: every file takes them.
  void typeValues(int aIndex, const TTypedPreviewValues& aTyped, bool aThisFileOnly);

  // The values file aIndex converts with: its values with its choice applied; false with
  // aError when the choice does not apply.
  bool valuesOf(int aIndex, TPanelValues& aValues, std::string& aError) const;
  // The one check of a file: the problems the preview shows and that keep Convert greyed.
  TPreviewFileCheck check(int aIndex) const;
  // The problems of every file (prefixed with the file's name when there are several), and
  // "no file to convert" for an empty list.
  std::vector<std::string> problems() const;
  bool ready() const { return problems().empty(); }
  // The chosen columns of every read file whose titles name another quantity or dimension
  // (TColumnContradiction::otherQuantity), each "column 3 (...) ...", prefixed with the
  // file's name when there are several. Convert asks before converting them.
  std::vector<std::string> contradictions() const;
  // The files that are ready, with the values each converts with, in list order.
  std::vector<TPreviewConversion> conversions() const;

 private:
  TFile* readFile(int aIndex);
  // The values a file of aModeIndex starts with, typed values for all applied.
  void restartValues(TFile& aFile, int aModeIndex) const;

  std::vector<TFile> fFiles;
  TPanelValues fPanel;
  int fModeHint = -1;
  TPreviewStart fStart = TPreviewStart::detected;
  bool fTypedForAll = false;
  TTypedPreviewValues fTyped;
};

}  // namespace kvt
