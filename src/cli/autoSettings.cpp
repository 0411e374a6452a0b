// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/autoSettings.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "cli/inspectCommand.h"
#include "cli/settingsKeys.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"

namespace kvt {

namespace {

bool assigns(const TPanelAssignment& aAssignment, const TChannelRow& aRow) {
  return std::any_of(aAssignment.columns.begin(), aAssignment.columns.end(),
                     [&](const TColumnAssignment& a) { return a.row == &aRow; });
}

std::string lowerCase(std::string aText) {
  for (char& c : aText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return aText;
}

// The keys the user gives: those of the profile and of every --set.
struct TUserKeys {
  std::set<std::string> keys;
  bool has(const std::string& aKey) const { return keys.count(aKey) != 0; }
  bool anyModeKey() const {
    for (const auto& type : measurementTypeTable()) {
      if (has(type.settingsKey)) return true;
    }
    for (const auto& mode : modeTable()) {
      if (has(mode.settingsKey)) return true;
    }
    return false;
  }
};

// "load column (--set load_column=2; 1 to 20)".
std::string keyHint(const std::string& aWhat, const std::string& aKey) {
  for (const TSettingInfo& info : panelSettingTable()) {
    if (info.key == aKey) {
      return aWhat + " (--set " + aKey + "=" + settingExample(aKey) + "; " +
             settingRangeShort(info) + ")";
    }
  }
  return aWhat;
}

}  // namespace

bool buildAutoSettings(const TCliOptions& aOptions, const TSuggestion& aSuggestion,
                       TAutoSettings& aSettings, std::string& aError) {
  aSettings = TAutoSettings();
  // The settings file first, below everything else.
  TCliOptions base = aOptions;
  base.settings.clear();
  base.profile.reset();
  if (!buildPanelValues(base, aSettings.values, aError)) return false;
  TPanelValues& v = aSettings.values;

  // What the user gives: the profile's keys and every --set, applied to a copy to learn the
  // mode they select.
  TUserKeys user;
  TPanelValues given = v;
  std::vector<std::string> profileKeys;
  if (aOptions.profile && !loadNamedProfile(*aOptions.profile, given, &profileKeys, aError)) {
    return false;
  }
  user.keys.insert(profileKeys.begin(), profileKeys.end());
  for (const auto& [key, text] : aOptions.settings) {
    if (!applySetOption(given, key, text, aError)) return false;
    user.keys.insert(lowerCase(key));
  }
  int mode = aSuggestion.modeIndex;
  if (aOptions.modeIndex) {
    mode = *aOptions.modeIndex;
  } else if (user.anyModeKey()) {
    mode = checkedModeIndex(given);
  }
  if (mode < 0 && !aSuggestion.unreadable.empty()) {
    aError = aSuggestion.unreadable;
    return false;
  }
  if (mode < 0) {
    aError =
        "layout not recognised, missing: a conversion mode (give --mode MODE or --profile "
        "NAME)";
    for (const std::string& m : aSuggestion.missing) aError += "; the file lacks " + m;
    return false;
  }

  // The inspection fills in what the user leaves open.
  TPanelAssignment assignment = aSuggestion.assignment;
  assignment.modeIndex = mode;
  std::vector<TColumnAssignment> open;
  for (TColumnAssignment a : assignment.columns) {
    if (a.row == nullptr || user.has(a.row->columnKey)) continue;
    if (user.has(a.row->unitKey)) a.unitIndex = -1;
    open.push_back(a);
  }
  assignment.columns = std::move(open);
  // What the file does not hold is "none" rather than whatever the settings file says.
  const bool scratch = modeInfo(mode).type == TMeasurementType::scratch;
  const bool series = mode == kModeIndentSeriesExcel || mode == kModeIndentSeriesExcelText;
  for (const TChannelRow& row : channelTable()) {
    // The optional channels of a scratch, and a series' results and positions.
    const bool optionalChannel = row.role == TChannelRole::curve && scratch &&
                                 row.scratchName != nullptr && !row.requiredInScratch;
    const bool summaryColumn = row.role != TChannelRole::curve && series;
    if ((optionalChannel || summaryColumn) && !assigns(assignment, row) &&
        !user.has(row.columnKey)) {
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
  if (aOptions.profile && !loadNamedProfile(*aOptions.profile, v, nullptr, aError)) return false;
  for (const auto& [key, text] : aOptions.settings) {
    if (!applySetOption(v, key, text, aError)) return false;
  }
  aSettings.modeIndex = mode;

  // Refused only for what is still missing: a channel the mode needs whose column neither
  // the user nor the inspection gives, or a detected column whose unit is unknown. The data
  // columns of a series with text files and of QVF files are not the panel's.
  if (!aSuggestion.missing.empty() && mode != kModeIndentSeriesExcelText &&
      mode != kModeIndentQvf) {
    std::vector<std::string> missing;
    for (const TChannelRow* row : curveRows(scratch)) {
      const std::string name = rowName(*row, scratch);
      const auto detected = std::find_if(assignment.columns.begin(), assignment.columns.end(),
                                         [&](const TColumnAssignment& a) { return a.row == row; });
      if (!(scratch ? row->requiredInScratch : row->requiredInIndentation)) {
        // A channel the mode can go without (the time) is read in the settings' unit when
        // the file's is unknown or not the panel's ("Time (min)"): its values would be off by
        // that unit's scale, so it is asked for too.
        if (!user.has(row->columnKey) && !user.has(row->unitKey) &&
            detected != assignment.columns.end() && detected->column != kColumnNone &&
            detected->unitIndex < 0) {
          missing.push_back(keyHint(name + " unit", row->unitKey) + ", or --set " + row->columnKey +
                            "=0 to leave the " + name + " out");
        }
        continue;
      }
      if (user.has(row->columnKey)) {
        if (!user.has(row->unitKey) &&
            (detected == assignment.columns.end() || detected->unitIndex < 0)) {
          const std::vector<std::string>* items = unitItemsOfKey(row->unitKey);
          const auto unit = static_cast<size_t>(v.*(row->unit));
          aSettings.warnings.push_back(
              "the " + name + " unit is not known from the file: " +
              (items != nullptr && unit < items->size() ? (*items)[unit] : std::string("?")) +
              " of the settings is used; " + keyHint("give it", row->unitKey));
        }
      } else if (detected == assignment.columns.end() || detected->column == kColumnNone) {
        missing.push_back(keyHint(name + " column", row->columnKey));
      } else if (detected->unitIndex < 0 && !user.has(row->unitKey)) {
        missing.push_back(keyHint(name + " unit", row->unitKey));
      }
    }
    if (!missing.empty()) {
      aError = "layout not recognised, still missing: ";
      for (size_t i = 0; i < missing.size(); ++i) aError += (i == 0 ? "" : ", ") + missing[i];
      return false;
    }
  }

  // A column the file lacks is no doubt once the user gives its key: the user chose for it.
  const auto chosenByUser = [&](const std::string& aText) {
    return std::any_of(aSuggestion.absentColumns.begin(), aSuggestion.absentColumns.end(),
                       [&](const auto& a) { return a.second == aText && user.has(a.first); });
  };
  for (const std::string& warning : aSuggestion.warnings) {
    if (chosenByUser(warning)) continue;
    const bool sheetsMissing =
        warning.find("have no measurement sheet with data") != std::string::npos;
    aSettings.warnings.push_back(
        sheetsMissing && !aOptions.skipMissing
            ? warning + " (--skip-missing converts the measurements that are present)"
            : warning);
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
