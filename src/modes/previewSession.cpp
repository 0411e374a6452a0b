// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/previewSession.h"

#include <algorithm>
#include <utility>

#include "errors/errorDisplay.h"
#include "errors/errorHandlerLogic.h"
#include "errors/errorTypes.h"
#include "errors/messageBus.h"
#include "modes/fileNameUtil.h"
#include "modes/inputChecks.h"
#include "modes/modeTable.h"

namespace kvt {

// Holds the files of a preview, each with its read content, column choice and panel values, and
// turns them into conversions. A file enters with the panel's values; fileRead then sets its
// choice, and the edits that follow change the choice or the values. check joins both into the
// final panel values, plans the conversion and gathers what stands in its way. problems and
// conversions run check again for each file, so they reflect the latest edits. Edits of a choice
// have no effect until the file has been read.
bool checkConversionInputs(const IConversionMode& aMode, const TPreviewConversion& aConversion) {
  return checkInputs(aMode, aConversion.values, aConversion.typedResultsNeeded);
}

// Runs the conversion's own input check and returns its error messages as texts. The boolean
// result of the check is dropped, since the collected messages carry the details.
std::vector<std::string> conversionInputProblems(const TPreviewConversion& aConversion) {
  const int modeIndex = checkedModeIndex(aConversion.values);
  if (modeIndex < 0) return {"no conversion mode is chosen"};
  TMessageBus bus;
  std::vector<std::string> problems;
  // The subscription must be in place before the check runs and alive until it ends, because the
  // listener is what fills problems.
  const TSubscription listening =
      subscribeScoped<TErrorNumberMsg>(bus, [&problems](TErrorNumberMsg& aMessage) {
        problems.push_back(buildInputErrorDisplayText(
            aMessage.fNumber,
            TErrorHandlerLogic::buildErrorText(aMessage.fNumber, aMessage.fAddText)));
      });
  {
    // The inner block limits the use of the local bus to the check itself; the scope ends before
    // bus is destroyed.
    TThreadBusScope scope(bus);
    checkConversionInputs(*modeInfo(modeIndex).create(), aConversion);
  }
  return problems;
}

// Starts from the converted values and, for a mode that uses result columns, refills typed results
// that are zero from aPanel. Other modes return the converted values unchanged.
TPanelValues panelAfterConversion(const TPanelValues& aConverted, const TPanelValues& aPanel) {
  TPanelValues result = aConverted;
  const int modeIndex = checkedModeIndex(aConverted);
  if (modeIndex < 0 || !modeInfo(modeIndex).create()->usesResultColumns()) return result;
  const struct {
    double TPanelValues::*value;
    int TPanelValues::*unit;
  } typed[] = {{&TPanelValues::effEmod, &TPanelValues::effEmodUnit},
               {&TPanelValues::redEmod, &TPanelValues::redEmodUnit},
               {&TPanelValues::hardness, &TPanelValues::hardnessUnit},
               {&TPanelValues::contactArea, &TPanelValues::contactAreaUnit},
               {&TPanelValues::contactRadius, &TPanelValues::contactRadiusUnit}};
  for (const auto& t : typed) {
    // Zero counts as not typed. With a converted hardness of 0 and a panel hardness of 9 at unit
    // index 1, the result is 9 at index 1; a converted 8 would stay with its own unit. Value and
    // unit move together, as the number means nothing under another unit.
    if (result.*t.value != 0) continue;
    result.*t.value = aPanel.*t.value;
    result.*t.unit = aPanel.*t.unit;
  }
  return result;
}

TPreviewSession::TPreviewSession(std::vector<std::string> aFiles, TPanelValues aPanel,
                                 int aModeHint, TPreviewStart aStart)
    : fPanel(std::move(aPanel)), fModeHint(aModeHint), fStart(aStart) {
  // Ids follow the starting order and stay with their file, while indices shift when a file is
  // removed.
  int id = 0;
  for (std::string& path : aFiles) {
    TFile f;
    f.id = id++;
    f.path = std::move(path);
    f.values = fPanel;
    fFiles.push_back(std::move(f));
  }
}

// An empty session is not reading, as any_of over no files is false.
bool TPreviewSession::reading() const {
  return std::any_of(fFiles.begin(), fFiles.end(), [](const TFile& f) { return !f.file; });
}

namespace {

// The typed values over aValues: the results in the rows they were typed for, the positions
// and the skipping of missing measurements.
void applyTyped(TPanelValues& aValues, const TTypedPreviewValues& aTyped) {
  (aTyped.effectiveModulus ? aValues.effEmod : aValues.redEmod) = aTyped.modulus;
  (aTyped.effectiveModulus ? aValues.effEmodUnit : aValues.redEmodUnit) = aTyped.modulusUnit;
  // Only the row the value was typed for is overwritten; the other two keep their numbers, and
  // aValues.contactInput itself is not changed.
  switch (aTyped.contactInput) {
    case TContactInput::hardness:
      aValues.hardness = aTyped.contact;
      aValues.hardnessUnit = aTyped.contactUnit;
      break;
    case TContactInput::area:
      aValues.contactArea = aTyped.contact;
      aValues.contactAreaUnit = aTyped.contactUnit;
      break;
    case TContactInput::radius:
      aValues.contactRadius = aTyped.contact;
      aValues.contactRadiusUnit = aTyped.contactUnit;
      break;
  }
  aValues.xPos = aTyped.xPos;
  aValues.yPos = aTyped.yPos;
  aValues.xPosUnit = aValues.yPosUnit = aTyped.positionUnit;
  aValues.skipMissingMeasurements = aTyped.skipMissing;
}

}  // namespace

void TPreviewSession::restartValues(TFile& aFile, int aModeIndex) const {
  // Saved first because the next assignment replaces all values. Values typed for all files are
  // applied last, so their own skipping choice wins over the saved one.
  const bool skip = aFile.values.skipMissingMeasurements;
  aFile.values = startingValues(fPanel, aModeIndex);
  aFile.values.skipMissingMeasurements = skip;
  if (fTypedForAll) applyTyped(aFile.values, fTyped);
}

// Takes the id, not the index, since files can be removed while others are still being read.
// Returns the current index, or -1 when the file is gone.
int TPreviewSession::fileRead(int aId, std::shared_ptr<const TPreviewedFile> aFile) {
  auto it =
      std::find_if(fFiles.begin(), fFiles.end(), [aId](const TFile& f) { return f.id == aId; });
  if (it == fFiles.end()) return -1;
  TFile& f = *it;
  f.file = std::move(aFile);
  // With a panel start and a given mode the panel's own choice is used, and a copy is kept so that
  // valuesOf can tell whether it was edited. Otherwise detection suggests the choice and a mode
  // hint only changes its mode; the values restart after that, for the final mode.
  if (fStart == TPreviewStart::panel && fModeHint >= 0) {
    f.choice = choiceOfPanel(fPanel, fModeHint);
    f.panelChoice = f.choice;
    f.fromPanel = true;
    f.values = fPanel;
    if (fTypedForAll) applyTyped(f.values, fTyped);
  } else {
    f.choice = suggestedChoice(f.file->preview, fPanel);
    if (fModeHint >= 0 && fModeHint != f.choice.modeIndex) changeMode(f.choice, fModeHint);
    restartValues(f, f.choice.modeIndex);
  }
  return static_cast<int>(it - fFiles.begin());
}

// Later files move down one index. After remove(1) on ids 0, 1 and 2, fileRead for id 1 gives -1
// and for id 2 gives index 1.
void TPreviewSession::remove(int aIndex) {
  if (aIndex < 0 || aIndex >= size()) return;
  fFiles.erase(fFiles.begin() + aIndex);
}

// Returns null for an index out of range and for an unread file, which callers treat as nothing to
// do. The pointer is valid only until fFiles changes.
TPreviewSession::TFile* TPreviewSession::readFile(int aIndex) {
  if (aIndex < 0 || aIndex >= size()) return nullptr;
  TFile& f = fFiles[static_cast<std::size_t>(aIndex)];
  return f.file ? &f : nullptr;
}

void TPreviewSession::chooseMode(int aIndex, int aModeIndex) {
  TFile* f = readFile(aIndex);
  if (f == nullptr) return;
  changeMode(f->choice, aModeIndex);
  // Typed results the user has not entered here are never carried into a mode that hides
  // them on the panel.
  if (!f->typedHere) restartValues(*f, aModeIndex);
}

// Goes back to the plain suggestion; the mode hint is not applied again.
void TPreviewSession::useDetectedChoice(int aIndex) {
  TFile* f = readFile(aIndex);
  if (f == nullptr) return;
  f->choice = suggestedChoice(f->file->preview, fPanel);
  if (!f->typedHere) restartValues(*f, f->choice.modeIndex);
}

// False also when there is no usable suggestion to compare with: unread file, preview error or no
// suggested mode.
bool TPreviewSession::detectionDiffers(int aIndex) const {
  if (aIndex < 0 || aIndex >= size()) return false;
  const TFile& f = file(aIndex);
  if (!f.file || !f.file->preview.error.empty() || f.file->preview.suggestion.modeIndex < 0)
    return false;
  return !(suggestedChoice(f.file->preview, fPanel) == f.choice);
}

void TPreviewSession::assignColumn(int aIndex, TPreviewRole aRole, int aColumn, TQuantity aQuantity,
                                   int aUnitIndex) {
  TFile* f = readFile(aIndex);
  if (f == nullptr) return;
  // The qualification is needed because the member of the same name hides the free function.
  kvt::assignColumn(f->choice, aRole, aColumn, aQuantity, aUnitIndex);
}

void TPreviewSession::setEachSheet(int aIndex, bool aEachSheet) {
  TFile* f = readFile(aIndex);
  if (f != nullptr) f->choice.eachSheet = aEachSheet;
}

void TPreviewSession::typeValues(int aIndex, const TTypedPreviewValues& aTyped,
                                 bool aThisFileOnly) {
  if (aIndex < 0 || aIndex >= size()) return;
  if (!aThisFileOnly) {
    fTyped = aTyped;
    fTypedForAll = true;
  }
  for (int i = 0; i < size(); ++i) {
    TFile& f = fFiles[static_cast<std::size_t>(i)];
    // A file with values of its own is passed over when another file's values are typed for all.
    // If file 1 of three has its own, typing for all at file 0 changes files 0 and 2. Typing for
    // all at file 1 itself clears its mark, so it follows the others again.
    if (i != aIndex && (aThisFileOnly || f.ownValues)) continue;
    applyTyped(f.values, aTyped);
    f.typedHere = true;
    if (i == aIndex) f.ownValues = aThisFileOnly;
  }
  // The material constants are those of the instrument: every file takes them.
  fPanel.indenterEmod = aTyped.indenterEmod;
  fPanel.indenterNy = aTyped.indenterNy;
  fPanel.sampleNy = aTyped.sampleNy;
  // This loop also reaches files with values of their own; the update of fPanel serves files read
  // or restarted later.
  for (TFile& f : fFiles) {
    f.values.indenterEmod = aTyped.indenterEmod;
    f.values.indenterNy = aTyped.indenterNy;
    f.values.sampleNy = aTyped.sampleNy;
  }
}

bool TPreviewSession::valuesOf(int aIndex, TPanelValues& aValues, std::string& aError) const {
  const TFile& f = file(aIndex);
  aValues = f.values;
  // While the panel's choice is unedited, the values go through untouched. An edit that is later
  // undone compares equal again and leads back here.
  if (f.fromPanel && f.choice == f.panelChoice) return true;
  return applyChoice(f.choice, aValues, aError);
}

// Stops at the first stage that fails: unread file, choice that cannot be applied, problems of the
// plan. The conversion's own check runs only when the plan has none.
TPreviewFileCheck TPreviewSession::check(int aIndex) const {
  TPreviewFileCheck result;
  const TFile& f = file(aIndex);
  result.conversion.file = f.path;
  if (!f.file) {
    result.problems.push_back("still being read");
    return result;
  }
  result.read = true;
  std::string error;
  if (!valuesOf(aIndex, result.conversion.values, error)) {
    result.problems.push_back(error);
    return result;
  }
  result.plan = planConversion(*f.file, result.conversion.values);
  // The prefix test compares with "0 " including the space, so "0 mm" is left alone while "0.5 mm"
  // is marked as carried over.
  if (!f.typedHere) {
    // Values nobody typed in this preview came with the panel, from an earlier conversion:
    // they are named as such, so that they are not written unseen for another sample.
    for (TPlannedFile& planned : result.plan.files)
      for (TPlannedValue& v : planned.values)
        if (v.source == TValueSource::typed && v.value.rfind("0 ", 0) != 0)
          v.from = kCarriedOverValue;
  }
  const IConversionModePtr mode =
      result.plan.modeIndex >= 0 ? modeInfo(result.plan.modeIndex).create() : nullptr;
  // A file whose curves all state their results takes none of the typed ones.
  result.conversion.typedResultsNeeded = mode == nullptr || !mode->usesResultInputs() ||
                                         result.plan.files.empty() || result.plan.typedModulus ||
                                         result.plan.typedContact;
  // typedResultsNeeded must be set before the check below, which passes it on. It is false only
  // when the mode uses result inputs, files are planned and none of them needs a typed modulus or
  // contact value.
  result.problems = result.plan.problems;
  if (!result.plan.problems.empty() || mode == nullptr) return result;
  // The conversion's own check last: what it refuses is named, not repeated.
  for (const std::string& p : conversionInputProblems(result.conversion))
    result.problems.push_back(p);
  return result;
}

std::vector<std::string> TPreviewSession::problems() const {
  std::vector<std::string> result;
  for (int i = 0; i < size(); ++i) {
    // The file name is put in front only when there are several files to tell apart.
    const std::string prefix = size() > 1 ? extractFileName(file(i).path) + ": " : std::string();
    for (const std::string& p : check(i).problems) result.push_back(prefix + p);
  }
  if (fFiles.empty()) result.push_back("no file to convert");
  return result;
}

// Reports only contradictions flagged with otherQuantity. Unread files are skipped.
std::vector<std::string> TPreviewSession::contradictions() const {
  std::vector<std::string> result;
  for (int i = 0; i < size(); ++i) {
    const TFile& f = file(i);
    if (!f.file) continue;
    const std::string prefix = size() > 1 ? extractFileName(f.path) + ": " : std::string();
    for (const TColumnContradiction& c : columnContradictions(f.file->preview, f.choice))
      if (c.otherQuantity) result.push_back(prefix + c.text);
  }
  return result;
}

// Files that are not ready are left out, so positions in the result need not match the session's
// indices; the order is kept.
std::vector<TPreviewConversion> TPreviewSession::conversions() const {
  std::vector<TPreviewConversion> result;
  for (int i = 0; i < size(); ++i) {
    TPreviewFileCheck c = check(i);
    if (c.ready()) result.push_back(std::move(c.conversion));
  }
  return result;
}

}  // namespace kvt
