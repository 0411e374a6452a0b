// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/settingsKeys.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/inspectCommand.h"
#include "errors/errorTypes.h"
#include "model/numberText.h"
#include "model/panelVocabulary.h"

namespace kvt {

namespace {

// Turns settings keys and input error numbers into the text the command line prints. A static
// table supplies the description and the example of a key, while ranges come from the panel's
// setting table and the unit lists. inputErrorHint chooses the keys that clear an error and hands
// them to one of three small builders, which put together "--set" fragments from settingExample
// and settingRangeShort. Key lookups are linear and case-sensitive, and a key without a row gets a
// fallback text instead of an error.
struct TKeyText {
  const char* key;
  const char* description;
  const char* example;
};

// Every key of the settings section. Material constants and typed results come first: no
// inspection finds them, the user gives them.
constexpr TKeyText kKeyTexts[] = {
    {"eff_emod", "typed effective modulus of the sample (never detected)", "200"},
    {"eff_emod_unit", "unit of eff_emod", "GPa"},
    {"red_emod", "typed reduced modulus (never detected; with --modulus reduced)", "180"},
    {"red_emod_unit", "unit of red_emod", "GPa"},
    {"hardness", "typed hardness of the sample (never detected)", "5"},
    {"hardness_unit", "unit of hardness", "GPa"},
    {"cont_radius", "typed contact radius (never detected; with --contact radius)", "1.5"},
    {"cont_radius_unit", "unit of cont_radius", "µm"},
    {"cont_area", "typed contact area (never detected; with --contact area)", "2"},
    {"cont_area_unit", "unit of cont_area", "µm²"},
    {"ind_emod", "indenter Young's modulus, material constant (diamond: 1141 GPa)", "1141"},
    {"ind_emod_unit", "unit of ind_emod", "GPa"},
    {"x_pos", "typed x position of the indent", "0"},
    {"x_pos_unit", "unit of x_pos", "µm"},
    {"y_pos", "typed y position of the indent", "0"},
    {"y_pos_unit", "unit of y_pos", "µm"},
    {"ind_ny", "indenter Poisson's ratio, material constant (diamond: 0.07)", "0.07"},
    {"sample_ny", "sample Poisson's ratio, material constant (steel: 0.3)", "0.3"},
    {"load_column", "column of the load (scratch: normal force)", "2"},
    {"load_column_unit", "unit of the load column", "mN"},
    {"depth_column", "column of the depth (scratch: penetration depth)", "1"},
    {"depth_column_unit", "unit of the depth column", "nm"},
    {"time_column", "column of the time; 0: none (zeros written)", "3"},
    {"time_column_unit", "unit of the time column", "s"},
    {"lateral_load_column", "scratch: column of the lateral force; 0: none", "3"},
    {"lateral_load_column_unit", "unit of the lateral force column", "mN"},
    {"post_scan_column", "scratch: column of the post-scan depth; 0: none", "4"},
    {"post_scan_column_unit", "unit of the post-scan column", "µm"},
    {"path_column", "scratch: column of the path (scratch distance)", "1"},
    {"path_column_unit", "unit of the path column", "µm"},
    {"eff_emod_column", "series: summary column of the effective modulus; 0: typed", "2"},
    {"red_emod_column", "series: summary column of the reduced modulus; 0: typed", "2"},
    {"hardness_column", "series: summary column of the hardness; 0: typed", "3"},
    {"cont_area_column", "series: summary column of the contact area; 0: typed", "3"},
    {"cont_radius_column", "series: summary column of the contact radius; 0: typed", "3"},
    {"x_pos_column", "series: summary column of the x position; 0: none", "4"},
    {"y_pos_column", "series: summary column of the y position; 0: none", "5"},
    {"measurement_indentation", "measurement type indentation (--mode sets it)", "1"},
    {"measurement_scratch", "measurement type scratch (--mode sets it)", "0"},
    {"mode_ind_single_text", "mode indent-text (--mode sets it)", "1"},
    {"mode_ind_single_excel", "mode indent-excel (--mode sets it)", "0"},
    {"mode_ind_single_qvf", "mode indent-qvf (--mode sets it)", "0"},
    {"mode_ind_series_excel_text", "mode indent-series-excel-text (--mode sets it)", "0"},
    {"mode_ind_series_excel", "mode indent-series-excel (--mode sets it)", "0"},
    {"mode_scr_single_text", "mode scratch-text (--mode sets it)", "1"},
    {"mode_scr_single_excel", "mode scratch-excel (--mode sets it)", "0"},
    {"mode_scr_series_excel", "mode scratch-series-excel (--mode sets it)", "0"},
};

// Null means the key has no row; the two public callers turn that into their fallbacks. The
// pointer refers to the static table and so stays valid.
const TKeyText* keyText(std::string_view aKey) {
  for (const TKeyText& t : kKeyTexts) {
    if (aKey == t.key) return &t;
  }
  return nullptr;
}

// The address of a table element is returned, so panelSettingTable must hand out a lasting object
// and not a temporary.
const TSettingInfo* settingInfo(std::string_view aKey) {
  for (const TSettingInfo& info : panelSettingTable()) {
    if (info.key == aKey) return &info;
  }
  return nullptr;
}

// A bound as a person types it: 1e9 rather than 1000000000.
std::string boundText(double aValue) {
  const double magnitude = std::fabs(aValue);
  if (magnitude >= 1e6) {
    // The logarithm can land slightly beside a whole number, hence the rounding. 1e9 gives
    // exponent 9 and "1e9"; 2e6 gives 6, but 10^6 is not 2e6, so it falls through to formatDouble.
    const double exponent = std::round(std::log10(magnitude));
    if (std::pow(10.0, exponent) == magnitude) {
      // The logarithm was taken of the magnitude, so the sign has to be put back here: -1e9
      // becomes "-1e9".
      return std::string(aValue < 0 ? "-" : "") + "1e" + std::to_string(int(exponent));
    }
  }
  return formatDouble(aValue, '.');
}

// "--set KEY=EXAMPLE; RANGE" for one key.
std::string setText(const std::string& aKey) {
  // A key missing from the panel table still gets its "--set" part, just without a range.
  const TSettingInfo* info = settingInfo(aKey);
  return "--set " + aKey + "=" + settingExample(aKey) +
         (info != nullptr ? "; " + settingRangeShort(*info) : std::string());
}

// A typed value and its unit key: "--set eff_emod=200 --set eff_emod_unit=GPa; 0 to 1e9".
std::string typedValueHint(const std::string& aKey, const std::string& aUnitKey,
                           const std::string& aWhat) {
  // The range belongs to the value key; the unit key contributes its example but not its list of
  // units.
  const TSettingInfo* info = settingInfo(aKey);
  return "--set " + aKey + "=" + settingExample(aKey) + " --set " + aUnitKey + "=" +
         settingExample(aUnitKey) + "; " + (info ? settingRangeShort(*info) : "") + "; " + aWhat;
}

// Columns that must differ: "--set a=1 --set b=2 ...; different columns, 1 to 20".
std::string columnsHint(std::initializer_list<const char*> aKeys, const char* aNone) {
  std::string text;
  for (const char* key : aKeys) {
    // Examples of keys listed together must differ in kKeyTexts, or the hint would itself propose
    // clashing columns: load, depth and time give 2, 1 and 3.
    text += std::string(text.empty() ? "" : " ") + "--set " + key + "=" + settingExample(key);
  }
  // aNone is joined directly to the upper bound, so it has to bring its own leading "; ".
  return text + "; different columns, " + std::to_string(kColumnMin) + " to " +
         std::to_string(kColumnMax) + aNone + "; or --auto to find them from the titles";
}

}  // namespace

std::string settingDescription(const std::string& aKey) {
  const TKeyText* t = keyText(aKey);
  // Falling back to the key itself keeps the line from being empty for a key without a row.
  return t != nullptr ? t->description : aKey;
}

std::string settingExample(const std::string& aKey) {
  const TKeyText* t = keyText(aKey);
  return t != nullptr ? t->example : "1";
}

std::string settingRangeShort(const TSettingInfo& aInfo) {
  if (aInfo.kind == TSettingKind::flag) return "0 or 1";
  if (aInfo.kind == TSettingKind::unitIndex) {
    // A unit key for which no list is found falls through to the numeric bounds below.
    if (const std::vector<std::string>* items = unitItemsOfKey(aInfo.key)) {
      std::string names;
      for (const std::string& item : *items) names += (names.empty() ? "" : ", ") + item;
      return names;
    }
  }
  return boundText(aInfo.minimum) + " to " + boundText(aInfo.maximum);
}

// The result is built from the error number; aText is consulted for kErrLoadFromSheet alone. An
// empty string means there is nothing to suggest, so a caller has to test for it before printing.
std::string inputErrorHint(int aNumber, const std::string& aText) {
  const std::string constant = "a material constant, never detected";
  const std::string typed = "the sample's value, never detected";
  // For example, kErrIndenterModulusZero gives "--set ind_emod=1141 --set ind_emod_unit=GPa", then
  // the range of ind_emod, then the note that it is a material constant.
  switch (aNumber) {
    case kErrIndentationColumnsNotUnique:
      return columnsHint({"load_column", "depth_column", "time_column"}, "; time_column=0: none");
    case kErrEffectiveModulusZero:
      return typedValueHint("eff_emod", "eff_emod_unit", typed);
    case kErrReducedModulusZero:
      return typedValueHint("red_emod", "red_emod_unit", typed);
    case kErrHardnessZero:
      return typedValueHint("hardness", "hardness_unit", typed);
    case kErrContactAreaZero:
      return typedValueHint("cont_area", "cont_area_unit", typed);
    case kErrContactRadiusZero:
      return typedValueHint("cont_radius", "cont_radius_unit", typed);
    case kErrIndenterModulusZero:
      return typedValueHint("ind_emod", "ind_emod_unit", constant);
    // Poisson's ratio has no unit, so both ratios use setText rather than typedValueHint.
    case kErrIndenterPoissonZero:
      return setText("ind_ny") + "; " + constant;
    case kErrSamplePoissonZero:
      return setText("sample_ny") + "; " + constant;
    case kErrResultColumnsNotUnique:
      return columnsHint({"eff_emod_column", "hardness_column"}, "; 0: the typed value");
    case kErrPositionColumnsNotUnique:
      return columnsHint({"x_pos_column", "y_pos_column"}, "; 0: none");
    case kErrScratchColumnsNotUnique:
      return columnsHint({"load_column", "depth_column", "post_scan_column"},
                         "; post_scan_column=0: none");
    case kErrTextFileMissing:
      return "--skip-missing converts the measurements that are present";
    case kErrLoadFromSheet:
      // This error number covers several causes, and the message wording tells them apart.
      // Rewording that message without changing this search would silently drop the hint.
      if (aText.find("has no sheet named") != std::string::npos) {
        return "--skip-missing converts the measurements that are present";
      }
      return std::string();
    default:
      return std::string();
  }
}

}  // namespace kvt
