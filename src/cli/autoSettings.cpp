// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/autoSettings.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "cli/inspectCommand.h"
#include "cli/settingsKeys.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "modes/profileFiles.h"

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

// A column as a refusal names it: 3 "Weg A (mm)", or 3 where it has no title.
std::string columnName(const TColumnInfo& aColumn) {
  return std::to_string(aColumn.number) +
         (aColumn.title.empty() ? std::string() : " \"" + aColumn.title + "\"");
}

// "a, b and c".
std::string listed(const std::vector<std::string>& aItems, const char* aLast) {
  std::string text;
  for (size_t i = 0; i < aItems.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == aItems.size() ? aLast : ", ") + aItems[i];
  }
  return text;
}

// Candidates named in a refusal, at most.
constexpr size_t kNamedCandidates = 8;

// What a refusal says of a channel column neither the user nor the inspection gives: the
// columns of this file that may hold it, and the --set that takes each. Those whose titles
// name the channel (they fit alike), else those holding numbers that no title names as
// anything; aTaken: columns the other channels read.
std::string missingColumn(const TChannelRow& aRow, bool aScratch, const TSuggestion& aSuggestion,
                          const std::vector<int>& aTaken) {
  const std::string name = rowName(aRow, aScratch);
  const std::vector<TQuantity>& fitting =
      aScratch ? aRow.scratchQuantities : aRow.indentationQuantities;
  std::vector<const TColumnInfo*> named, numbers;
  for (const TColumnInfo& c : aSuggestion.columns) {
    if (c.points == 0 || c.constant ||
        std::find(aTaken.begin(), aTaken.end(), c.number) != aTaken.end()) {
      continue;
    }
    if (std::find(fitting.begin(), fitting.end(), c.quantity) != fitting.end()) {
      named.push_back(&c);
    } else if (c.quantity == TQuantity::unknown) {
      numbers.push_back(&c);
    }
  }
  const std::vector<const TColumnInfo*>& shown = named.empty() ? numbers : named;
  if (shown.empty() && !aSuggestion.columns.empty()) {
    return name + " column (every column of this file that holds numbers is read as another " +
           "channel: it holds no " + name + ")";
  }
  if (shown.empty()) return keyHint(name + " column", aRow.columnKey);
  std::vector<std::string> columns, numbersOnly;
  for (size_t i = 0; i < shown.size() && i < kNamedCandidates; ++i) {
    columns.push_back(columnName(*shown[i]));
    numbersOnly.push_back(std::to_string(shown[i]->number));
  }
  if (shown.size() > kNamedCandidates) {
    columns.push_back("others");
    numbersOnly.push_back("another");
  }
  const std::string choice =
      "--set " + std::string(aRow.columnKey) + "=" + listed(numbersOnly, " or ");
  const bool one = shown.size() == 1;
  if (!named.empty()) {
    return name + " column (" + (one ? "column " : "columns ") + listed(columns, " and ") +
           (one ? " fits" : " fit") + " the " + name + (one ? "" : " alike") + ": " + choice + ")";
  }
  return name + " column (no title names the " + name + "; " + (one ? "column " : "columns ") +
         listed(columns, " and ") + (one ? " holds" : " hold") + " numbers: " + choice + ")";
}

// The modes that read a file of this kind: the text modes for text, the workbook modes for a
// workbook, and only those of its measurement where that is known.
bool modeFits(int aMode, const TSuggestion& aSuggestion) {
  const bool text = aMode == kModeIndentText || aMode == kModeScratchText;
  const bool workbook = aMode == kModeIndentExcel || aMode == kModeIndentSeriesExcel ||
                        aMode == kModeIndentSeriesExcelText || aMode == kModeScratchExcel ||
                        aMode == kModeScratchSeriesExcel;
  if (aSuggestion.kind == TInspectedKind::text && !text) return false;
  if (aSuggestion.kind == TInspectedKind::workbook && !workbook) return false;
  if (aSuggestion.kind == TInspectedKind::qvf && aMode != kModeIndentQvf) return false;
  if (aSuggestion.measurement == TMeasurementKind::unknown) return true;
  return (modeInfo(aMode).type == TMeasurementType::scratch) ==
         (aSuggestion.measurement == TMeasurementKind::scratch);
}

// The modes and the user's and shipped profiles that fit the file, for a refusal that asks for
// a mode: "modes that read it: indent-text, scratch-text; profiles that set one: mine".
std::string fittingChoices(const TSuggestion& aSuggestion) {
  std::vector<std::string> modes, profiles;
  for (const TModeInfo* m : modesInIndexOrder()) {
    if (modeFits(m->index, aSuggestion)) modes.push_back(m->cliName);
  }
  for (const TProfileFile& p : listProfiles(userProfileFolder(), shippedProfileFolders())) {
    TPanelValues values;
    std::vector<std::string> keys;
    try {
      if (!loadProfileOver(p.path, values, &keys).empty()) continue;
    } catch (const std::exception&) {
      continue;
    }
    bool setsMode = false;
    for (const TModeInfo& m : modeTable()) {
      setsMode = setsMode || std::find(keys.begin(), keys.end(), m.settingsKey) != keys.end();
    }
    if (setsMode && modeFits(checkedModeIndex(values), aSuggestion)) profiles.push_back(p.name);
  }
  std::string text = "modes that read it: " + listed(modes, ", ");
  text += profiles.empty() ? "; no profile sets one of them"
                           : "; profiles that set one: " + listed(profiles, ", ");
  return text;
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
        "NAME); " +
        fittingChoices(aSuggestion);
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
  std::vector<std::string> missing;
  const bool panelChannels = mode != kModeIndentSeriesExcelText && mode != kModeIndentQvf;
  // The columns the channels read, which no other channel is offered.
  std::vector<int> taken;
  for (const TChannelRow* row : curveRows(scratch)) {
    const bool chosen = user.has(row->columnKey) ||
                        std::any_of(assignment.columns.begin(), assignment.columns.end(),
                                    [&](const TColumnAssignment& a) {
                                      return a.row == row && a.column >= kColumnMin;
                                    });
    if (chosen && v.*(row->column) >= kColumnMin) taken.push_back(v.*(row->column));
  }
  if (!aSuggestion.missing.empty() && panelChannels) {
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
        continue;  // its unit is asked for below
      } else if (detected == assignment.columns.end() || detected->column == kColumnNone) {
        missing.push_back(missingColumn(*row, scratch, aSuggestion, taken));
      } else if (detected->unitIndex < 0 && !user.has(row->unitKey)) {
        missing.push_back(keyHint(name + " unit", row->unitKey));
      }
    }
  }
  // A column the user chooses is read in the unit the file states for it, unless the unit is
  // given too; a unit nothing states is asked for, never taken from the settings.
  for (const TChannelRow* row : curveRows(scratch)) {
    const int column = v.*(row->column);
    if (!panelChannels || !user.has(row->columnKey) || user.has(row->unitKey) ||
        column < kColumnMin) {
      continue;
    }
    const auto info = std::find_if(aSuggestion.columns.begin(), aSuggestion.columns.end(),
                                   [&](const TColumnInfo& c) { return c.number == column; });
    const TUnit stated = info != aSuggestion.columns.end() ? info->unit : TUnit();
    if (stated.dimension == row->dimension && stated.panelIndex >= 0) {
      v.*(row->unit) = stated.panelIndex;
      continue;
    }
    const std::string name = rowName(*row, scratch);
    const std::string why =
        stated.dimension == TDimension::none
            ? "the file states none for column " + std::to_string(column)
            : "column " + std::to_string(column) + " is in " + stated.name +
                  (stated.dimension == row->dimension ? ", which the panel's list lacks"
                                                      : ", no unit of the " + name);
    missing.push_back(keyHint(name + " unit", row->unitKey) + ": " + why);
  }
  // A series whose summary gives no column for a result and whose typed value is 0: neither
  // the file nor the user gives that result, and 0 would be written for every curve.
  if (series) {
    struct TResult {
      int column;
      double typed;
      const char* what;
      const char* valueKey;
      const char* columnKey;
    };
    const bool effective = v.effectiveModulusInput;
    const TResult modulus =
        effective ? TResult{v.effEmodColumn, v.effEmod, "modulus", "eff_emod", "eff_emod_column"}
                  : TResult{v.redEmodColumn, v.redEmod, "modulus", "red_emod", "red_emod_column"};
    const TResult contact =
        v.contactInput == TContactInput::hardness
            ? TResult{v.hardnessColumn, v.hardness, "hardness", "hardness", "hardness_column"}
        : v.contactInput == TContactInput::area
            ? TResult{v.contactAreaColumn, v.contactArea, "contact area", "cont_area",
                      "cont_area_column"}
            : TResult{v.contactRadiusColumn, v.contactRadius, "contact radius", "cont_radius",
                      "cont_radius_column"};
    for (const TResult& r : {modulus, contact}) {
      if (r.column != kColumnNone || r.typed != 0) continue;
      missing.push_back(std::string(r.what) + " (the summary has no " + r.what +
                        " column and none is typed: --set " + r.valueKey +
                        "=VALUE for every curve, or --set " + r.columnKey +
                        "=N for a column of the summary)");
    }
  }
  if (!missing.empty()) {
    aError = "layout not recognised, still missing: ";
    for (size_t i = 0; i < missing.size(); ++i) aError += (i == 0 ? "" : ", ") + missing[i];
    return false;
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
