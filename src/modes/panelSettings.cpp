// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/panelSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "curvefiles/iniFileCreator.h"
#include "model/asciiCase.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "modes/modeTable.h"
#include "modes/settingsFileCheck.h"

namespace kvt {

namespace {

using TMember = std::variant<double TPanelValues::*, int TPanelValues::*, bool TPanelValues::*>;

// Ties one settings key to one member of TPanelValues. The kind in info and the alternative held
// by member have to agree: number goes with double, column and unitIndex with int, flag with bool.
// storeValue and readValue branch on the alternative, makeEntry and parseSettingText on the kind.
struct TBinding {
  TSettingInfo info;
  TMember member;
  int group;  // radio group of a flag: 0 none, 1 measurement type, 2 indentation, 3 scratch
};

// The order of the push_back calls is the order in which keys are registered, loaded and saved. It
// matters for the radio flags: each checked one clears its group, so of several checked in a file
// the last in this order stays.
std::vector<TBinding> makeBindings() {
  using P = TPanelValues;
  std::vector<TBinding> b;
  auto number = [&](const char* key, double P::*m, double lo, double hi) {
    b.push_back({{key, TSettingKind::number, lo, hi, 0}, m, 0});
  };
  // The highest index is the list's size less one, so a list of four units accepts 0 to 3. The
  // default is index 1, the second entry, which therefore has to exist in every list passed here.
  auto unit = [&](const std::string& key, int P::*m, size_t items) {
    b.push_back({{key, TSettingKind::unitIndex, 0, double(items) - 1, 1}, m, 0});
  };
  auto column = [&](const char* key, int P::*m, int lowest = kColumnMin) {
    // A missing column is column 1, also where "none" (0) may be chosen.
    b.push_back(
        {{key, TSettingKind::column, double(lowest), kColumnMax, double(kColumnMin)}, m, 0});
  };
  auto flag = [&](const char* key, bool P::*m, bool def, int group) {
    b.push_back({{key, TSettingKind::flag, 0, 1, def ? 1.0 : 0.0}, m, group});
  };
  const size_t moduli = modulusUnitItems().size();
  const size_t lengths = lengthUnitItems().size();
  number("eff_emod", &P::effEmod, 0, kResultMax);
  unit("eff_emod_unit", &P::effEmodUnit, moduli);
  number("red_emod", &P::redEmod, 0, kResultMax);
  unit("red_emod_unit", &P::redEmodUnit, moduli);
  number("hardness", &P::hardness, 0, kResultMax);
  unit("hardness_unit", &P::hardnessUnit, moduli);
  number("cont_radius", &P::contactRadius, 0, kResultMax);
  unit("cont_radius_unit", &P::contactRadiusUnit, lengths);
  number("cont_area", &P::contactArea, 0, kResultMax);
  unit("cont_area_unit", &P::contactAreaUnit, areaUnitItems().size());
  number("ind_emod", &P::indenterEmod, 0, kResultMax);
  unit("ind_emod_unit", &P::indenterEmodUnit, moduli);
  number("x_pos", &P::xPos, -kPositionLimit, kPositionLimit);
  unit("x_pos_unit", &P::xPosUnit, lengths);
  number("y_pos", &P::yPos, -kPositionLimit, kPositionLimit);
  unit("y_pos_unit", &P::yPosUnit, lengths);
  number("ind_ny", &P::indenterNy, 0, kPoissonMax);
  number("sample_ny", &P::sampleNy, 0, kPoissonMax);
  // The column controls: a curve channel's column and unit; a result's or position's column
  // (their units belong to the typed values above).
  for (const TChannelRow& row : channelTable()) {
    // Two passes over the same table put the curve channels with their units first and the
    // remaining columns after them, whatever order the table has.
    if (row.role != TChannelRole::curve) continue;
    column(row.columnKey, row.column, row.lowestColumn);
    unit(row.unitKey, row.unit, unitItemsOf(row.dimension).size());
  }
  for (const TChannelRow& row : channelTable()) {
    if (row.role != TChannelRole::curve) column(row.columnKey, row.column, row.lowestColumn);
  }
  // The radio buttons: measurement type (group 1), then the modes of each type (groups 2, 3),
  // checked as in fresh panel values.
  const TPanelValues start;
  for (const auto& type : measurementTypeTable()) {
    // The dot binds tighter than .*, so this reads the member of start that type.checked points
    // to. The default of a flag thus follows the initial values of TPanelValues and needs no
    // second list here.
    flag(type.settingsKey, type.checked, start.*type.checked, 1);
  }
  for (const auto& mode : modeTable()) {
    flag(mode.settingsKey, mode.checked, start.*mode.checked,
         mode.type == TMeasurementType::indentation ? 2 : 3);
  }
  return b;
}

const std::vector<TBinding>& bindings() {
  // Built on the first call and never changed afterwards, so pointers to its elements stay valid;
  // makeEntry and findSetting hand such pointers out.
  static const std::vector<TBinding> table = makeBindings();
  return table;
}

// Stores a loaded value the way the control takes it: numbers and columns clamped into the
// range, unit indices outside the list replaced by the default, radio groups kept exclusive.
void storeValue(TPanelValues& aValues, const TBinding& aBinding, double aValue) {
  const TSettingInfo& info = aBinding.info;
  if (const auto* d = std::get_if<double TPanelValues::*>(&aBinding.member)) {
    aValues.*(*d) = std::clamp(aValue, info.minimum, info.maximum);
  } else if (const auto* i = std::get_if<int TPanelValues::*>(&aBinding.member)) {
    int v = static_cast<int>(aValue);
    if (info.kind == TSettingKind::column) {
      // A column out of range moves to the nearest limit, whereas a unit index out of range says
      // nothing about a nearby unit and falls back to the default: with four units, 7 becomes 1,
      // not 3.
      v = std::clamp(v, static_cast<int>(info.minimum), static_cast<int>(info.maximum));
    } else if (v < info.minimum || v > info.maximum) {
      v = static_cast<int>(info.defaultValue);
    }
    aValues.*(*i) = v;
  } else {
    const bool checked = aValue != 0;
    // Only checking a button touches the others. Storing 0 clears just this flag, so a group can
    // end up with none checked.
    if (checked && aBinding.group != 0) {
      for (const auto& other : bindings()) {
        // The flag being stored is cleared here too and set again below. std::get would throw for
        // a member that is not bool, so a group other than 0 may be given to flags only.
        if (other.group == aBinding.group)
          aValues.*std::get<bool TPanelValues::*>(other.member) = false;
      }
    }
    aValues.*std::get<bool TPanelValues::*>(aBinding.member) = checked;
  }
}

// Every kind travels as a double: an int fits exactly, and a flag reads as 1 or 0, the same form
// storeValue takes.
double readValue(const TPanelValues& aValues, const TBinding& aBinding) {
  if (const auto* d = std::get_if<double TPanelValues::*>(&aBinding.member)) return aValues.*(*d);
  if (const auto* i = std::get_if<int TPanelValues::*>(&aBinding.member)) return aValues.*(*i);
  return aValues.*std::get<bool TPanelValues::*>(aBinding.member) ? 1.0 : 0.0;
}

}  // namespace

std::string panelSettingRangeText(const TSettingInfo& aInfo) {
  switch (aInfo.kind) {
    case TSettingKind::flag:
      return "0 or 1";
    case TSettingKind::number:
      return "a number from " + formatDouble(aInfo.minimum, '.') + " to " +
             formatDouble(aInfo.maximum, '.');
    case TSettingKind::unitIndex:
      // The lower limit is written out because makeBindings gives every unit index the minimum 0.
      return "a unit index from 0 to " + formatDouble(aInfo.maximum, '.');
    case TSettingKind::column:
      return "a column from " + formatDouble(aInfo.minimum, '.') + " to " +
             formatDouble(aInfo.maximum, '.');
  }
  return std::string();
}

namespace {

// The load-and-save entry of one key, bound to aValues.
IUVOLoadSaveEntryPtr makeEntry(const TBinding& aBinding, TPanelValues& aValues) {
  // The lambdas keep these raw pointers. The binding lives in the static table, but aValues
  // belongs to the caller and must outlive the entry.
  const TBinding* b = &aBinding;
  TPanelValues* v = &aValues;
  switch (b->info.kind) {
    case TSettingKind::number:
      return std::make_shared<TLoadSaveEntryDouble>(
          b->info.key, [v, b](double x) { storeValue(*v, *b, x); },
          [v, b] { return readValue(*v, *b); }, b->info.defaultValue, 1.0);
    case TSettingKind::column:
      return std::make_shared<TLoadSaveEntrySpinBox>(
          b->info.key, [v, b](int x) { storeValue(*v, *b, x); },
          [v, b] { return static_cast<int>(readValue(*v, *b)); },
          static_cast<int>(b->info.defaultValue));
    case TSettingKind::unitIndex:
      return std::make_shared<TLoadSaveEntryInteger>(
          b->info.key, [v, b](int x) { storeValue(*v, *b, x); },
          [v, b] { return static_cast<int>(readValue(*v, *b)); },
          static_cast<int>(b->info.defaultValue));
    case TSettingKind::flag:
      break;
  }
  // Flags are handled after the switch so that every path returns an entry.
  return std::make_shared<TLoadSaveEntryBoolean>(
      b->info.key, [v, b](bool x) { storeValue(*v, *b, x ? 1.0 : 0.0); },
      [v, b] { return readValue(*v, *b) != 0; }, b->info.defaultValue != 0);
}

// The value of aText for the key of aInfo, when it is readable and inside the range.
bool parseSettingText(const TSettingInfo& aInfo, const std::string& aText, double& aValue) {
  // aValue may be overwritten even when the result is false, so callers use it only after true.
  // Values out of range are refused here, not clamped as in storeValue.
  bool readable = false;
  const std::string_view text = trimText(aText);
  if (aInfo.kind == TSettingKind::number) {
    try {
      aValue = stringToDouble(text);
      // Infinity and NaN count as unreadable; text that stringToDouble rejects by throwing leaves
      // readable false.
      readable = std::isfinite(aValue);
    } catch (const std::exception&) {
    }
  } else {
    int whole = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), whole);
    // The whole text must be consumed: for "3.0" from_chars stops at the dot after reading 3, so
    // the text is refused. A number too large for int fails through res.ec.
    readable = res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty();
    aValue = whole;
  }
  return readable && aValue >= aInfo.minimum && aValue <= aInfo.maximum;
}

}  // namespace

const std::vector<TSettingInfo>& panelSettingTable() {
  static const std::vector<TSettingInfo> table = [] {
    std::vector<TSettingInfo> t;
    for (const auto& b : bindings()) t.push_back(b.info);
    return t;
  }();
  return table;
}

// The entries write into aValues when aAccess loads and read from it when aAccess saves, so
// aValues has to live as long as aAccess is used.
void registerPanelSettings(TUVOIniAccess& aAccess, TPanelValues& aValues) {
  aAccess.setSection(kSettingsSection);
  for (const auto& binding : bindings()) aAccess.addEntry(makeEntry(binding, aValues));
}

TPanelValues loadPanelSettings(const std::string& aFileName) {
  TPanelValues values;
  TUVOIniAccess access;
  registerPanelSettings(access, values);
  const std::string problem = describeSettingsFileProblem(aFileName);
  // Thrown before the file is opened for loading, so a file with a reported problem never yields a
  // set of default values that looks loaded.
  if (!problem.empty()) throw FileError(problem);
  IUVOIniFilePtr ini = createIniFile(aFileName);
  access.load(*ini);
  ini->freeFile();
  return values;
}

void savePanelSettings(const std::string& aFileName, const TPanelValues& aValues) {
  // The entries need a modifiable object because they can also store, hence a copy of the const
  // argument.
  TPanelValues values = aValues;
  TUVOIniAccess access;
  registerPanelSettings(access, values);
  IUVOIniFilePtr ini = createIniFile(aFileName);
  access.save(*ini, true);
  ini->freeFile();
}

// On false aValues is untouched and aError holds the reason; on true aError is left as it was.
bool applyPanelSetting(TPanelValues& aValues, const std::string& aKey, const std::string& aText,
                       std::string& aError) {
  const auto& table = bindings();
  auto it = std::find_if(table.begin(), table.end(), [&](const TBinding& b) {
    return equalIgnoringAsciiCase(b.info.key, aKey);
  });
  if (it == table.end()) {
    aError = "unknown settings key \"" + aKey + "\"";
    return false;
  }
  const TSettingInfo& info = it->info;
  double value = 0;
  if (!parseSettingText(info, aText, value)) {
    aError = "invalid value \"" + aText + "\" for \"" + info.key + "\": expected " +
             panelSettingRangeText(info);
    return false;
  }
  // The value has passed the range check, so nothing is clamped here, but a flag set to 1 still
  // unchecks the others of its group.
  storeValue(aValues, *it, value);
  return true;
}

// An unknown key gives 0, which a caller cannot tell from a stored 0.
double panelSettingValue(const TPanelValues& aValues, const std::string& aKey) {
  for (const TBinding& binding : bindings()) {
    if (equalIgnoringAsciiCase(binding.info.key, aKey)) return readValue(aValues, binding);
  }
  return 0;
}

// Problems are collected as text and do not stop the overlay; the remaining keys are still
// applied.
std::vector<std::string> overlayPanelSettings(TPanelValues& aValues, IUVOIniFile& aIni) {
  std::vector<std::string> problems;
  aIni.setActiveSection(kSettingsSection);
  for (const std::string& key : aIni.getSectionKeys()) {
    if (std::none_of(bindings().begin(), bindings().end(),
                     [&](const TBinding& b) { return equalIgnoringAsciiCase(b.info.key, key); }))
      problems.push_back("unknown settings key \"" + key + "\" ignored");
  }
  // In registration order, as the settings file loads, so that of several checked buttons of a
  // radio group the same one wins.
  for (const TBinding& binding : bindings()) {
    // Keys the file lacks are skipped, so aValues keeps what it held for them.
    if (!aIni.valueExists(binding.info.key)) continue;
    const std::string text = aIni.readStringValue(binding.info.key, "");
    double value = 0;
    if (!parseSettingText(binding.info, text, value))
      problems.push_back("invalid value \"" + text + "\" for \"" + binding.info.key +
                         "\": expected " + panelSettingRangeText(binding.info) +
                         "; the value is taken as the settings file takes it");
    // Runs after a reported problem as well: the entry stores through storeValue, which brings the
    // value into range. The entry is used at once and dropped, so its pointer to aValues cannot
    // outlast the call.
    makeEntry(binding, aValues)->load(aIni);
  }
  // A profile of an export that holds one curve per block or table converts each on its own.
  aIni.setActiveSection("profile");
  const std::string eachCurve = aIni.readStringValue("each_curve", "0");
  // Assigned on every call: without the key the default "0" turns eachCurve off, even if it was on
  // before. Any text other than "1" also gives false. The section "profile" stays active in aIni
  // afterwards.
  aValues.eachCurve = eachCurve == "1";
  if (eachCurve != "0" && eachCurve != "1") {
    problems.push_back("invalid value \"" + eachCurve + "\" for \"each_curve\": expected 0 or 1");
  }
  return problems;
}

namespace {

// M is one of the three member pointer types. get_if gives null for bindings of another type, so
// only like pointers are compared. The result points into the static table, or is nullptr when no
// key is bound to the member.
template <class M>
const TSettingInfo* findSetting(M aMember) {
  for (const TBinding& b : bindings()) {
    if (const auto* m = std::get_if<M>(&b.member); m != nullptr && *m == aMember) return &b.info;
  }
  return nullptr;
}

}  // namespace

const TSettingInfo* panelSettingOf(double TPanelValues::*aMember) { return findSetting(aMember); }
const TSettingInfo* panelSettingOf(int TPanelValues::*aMember) { return findSetting(aMember); }
const TSettingInfo* panelSettingOf(bool TPanelValues::*aMember) { return findSetting(aMember); }

}  // namespace kvt
