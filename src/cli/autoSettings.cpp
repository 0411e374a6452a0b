// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/autoSettings.h"

#include <algorithm>

#include "modes/modeTable.h"
#include "modes/panelSettings.h"

namespace kvt {

namespace {

bool assigns(const TPanelAssignment& aAssignment, const TChannelRow& aRow) {
  return std::any_of(aAssignment.columns.begin(), aAssignment.columns.end(),
                     [&](const TColumnAssignment& a) { return a.row == &aRow; });
}

}  // namespace

bool buildAutoSettings(const TCliOptions& aOptions, const TSuggestion& aSuggestion,
                       TAutoSettings& aSettings, std::string& aError) {
  aSettings = TAutoSettings();
  if (!aSuggestion.missing.empty()) {
    aError = "layout not recognised, missing: ";
    for (size_t i = 0; i < aSuggestion.missing.size(); ++i) {
      aError += (i == 0 ? "" : ", ") + aSuggestion.missing[i];
    }
    return false;
  }
  if (aSuggestion.modeIndex < 0 && !aOptions.modeIndex) {
    aError = "layout not recognised, missing: a conversion mode (give --mode)";
    return false;
  }
  TCliOptions base = aOptions;
  base.settings.clear();
  if (!buildPanelValues(base, aSettings.values, aError)) return false;
  TPanelValues& v = aSettings.values;

  // What the file does not hold is "none" rather than whatever the settings file says.
  TPanelAssignment assignment = aSuggestion.assignment;
  const int mode = assignment.modeIndex;
  const bool scratch = mode >= 0 && modeInfo(mode).type == TMeasurementType::scratch;
  const bool series = mode == kModeIndentSeriesExcel || mode == kModeIndentSeriesExcelText;
  for (const TChannelRow& row : channelTable()) {
    // The optional channels of a scratch, and a series' results and positions.
    const bool optionalChannel = row.role == TChannelRole::curve && scratch &&
                                 row.scratchName != nullptr && !row.requiredInScratch;
    const bool summaryColumn = row.role != TChannelRole::curve && series;
    if ((optionalChannel || summaryColumn) && !assigns(assignment, row)) {
      assignment.columns.push_back({&row, kColumnNone, -1});
    }
  }
  // The command line's result rows and sheet choice win over the detected ones.
  if (aOptions.modulusGiven) assignment.effectiveModulus.reset();
  if (aOptions.contactGiven) assignment.contact.reset();
  assignment.eachSheet = assignment.eachSheet || aOptions.eachSheet;
  if (!applyAssignment(assignment, v, aError)) {
    aError = "the detected settings are refused: " + aError;
    return false;
  }
  for (const auto& [key, text] : aOptions.settings) {
    std::string error;
    if (!applyPanelSetting(v, key, text, error)) {
      aError = "--set " + key + "=" + text + ": " + error;
      return false;
    }
  }
  aSettings.modeIndex = aOptions.modeIndex.value_or(aSuggestion.modeIndex);
  // A column the file lacks is no doubt once --set gives its key: the user chose for it.
  const auto chosenByUser = [&](const std::string& aText) {
    return std::any_of(
        aSuggestion.absentColumns.begin(), aSuggestion.absentColumns.end(), [&](const auto& a) {
          return a.second == aText &&
                 std::any_of(aOptions.settings.begin(), aOptions.settings.end(),
                             [&](const auto& aSet) { return aSet.first == a.first; });
        });
  };
  for (const std::string& warning : aSuggestion.warnings) {
    if (!chosenByUser(warning)) aSettings.warnings.push_back(warning);
  }
  for (const std::string& note : aSuggestion.notes) {
    if (!chosenByUser(note)) aSettings.notes.push_back(note);
  }
  aSettings.typedResultsUsed = aSuggestion.typedResultsUsed;
  return true;
}

bool typedResultsGiven(const TPanelValues& aValues) {
  const double modulus = aValues.effectiveModulusInput ? aValues.effEmod : aValues.redEmod;
  const double contact = aValues.contactInput == TContactInput::hardness ? aValues.hardness
                         : aValues.contactInput == TContactInput::area   ? aValues.contactArea
                                                                         : aValues.contactRadius;
  return modulus != 0 && contact != 0;
}

}  // namespace kvt
