// SPDX-License-Identifier: GPL-3.0-or-later
// The persisted panel: the 47 keys of section "settings" of the settings file, bound to
// TPanelValues with the ranges of the panel's controls.
#pragma once

#include <string>
#include <vector>

#include "modes/panelValues.h"
#include "modes/uvoIniAccess.h"

namespace kvt {

inline constexpr const char* kSettingsFileName = "kvt.ini";
inline constexpr const char* kSettingsSection = "settings";

enum class TSettingKind { number, unitIndex, column, flag };

// One key of the settings section, in registration order.
struct TSettingInfo {
  std::string key;
  TSettingKind kind;
  double minimum;  // allowed range of the control (flags: 0 .. 1, unit indices: 0 .. items-1)
  double maximum;
  double defaultValue;
};

// The 47 keys in registration order.
const std::vector<TSettingInfo>& panelSettingTable();

// Adds the entries of the key table, bound to aValues, to aAccess (section "settings").
// Loading clamps values into their control's range, gives the default for a unit index
// outside its list, and keeps the radio groups exclusive (the last true entry of a group wins).
// aValues must outlive aAccess.
void registerPanelSettings(TUVOIniAccess& aAccess, TPanelValues& aValues);

// Panel values after loading the file (a missing file, section or key gives the defaults).
// The settings file defaults: every number 0, every unit index 1, every column 1, indentation
// with the text modes. Throws FileError when an existing file cannot be read or holds binary
// data (describeSettingsFileProblem).
TPanelValues loadPanelSettings(const std::string& aFileName);
// Rewrites the section "settings" of the file with all 47 keys; other sections stay.
// Throws FileError when the file cannot be written (the old file stays intact).
void savePanelSettings(const std::string& aFileName, const TPanelValues& aValues);

// Sets one key from its text as a settings file would hold it. Returns false with aError
// naming the key and the allowed range when the key is unknown, the text unreadable or the
// value outside the control's range.
bool applyPanelSetting(TPanelValues& aValues, const std::string& aKey, const std::string& aText,
                       std::string& aError);

// The value of a key in aValues as the settings file stores it (flags 0 or 1); 0 for an
// unknown key.
double panelSettingValue(const TPanelValues& aValues, const std::string& aKey);

// The allowed values of a key as the messages name them: "0 or 1", "a number from 0 to 0.5",
// "a unit index from 0 to 4", "a column from 1 to 20".
std::string panelSettingRangeText(const TSettingInfo& aInfo);

// Loads the keys that section "settings" of aIni holds over aValues, each exactly as the
// settings file loads it (clamped into the range, the default for an unreadable value or a
// unit index outside its list, radio groups kept exclusive); keys the section lacks keep their
// value in aValues. Returns one message per unknown key and per value that is unreadable or
// outside its range. Key "each_curve" of section "profile" (1: each curve of a text file into
// a file of its own, 0 or none: the file read as one table) sets TPanelValues::eachCurve.
std::vector<std::string> overlayPanelSettings(TPanelValues& aValues, IUVOIniFile& aIni);

// The key that stores a member of the panel values; nullptr for a member no key stores (the
// result row choices, "remove surface detection part").
const TSettingInfo* panelSettingOf(double TPanelValues::*aMember);
const TSettingInfo* panelSettingOf(int TPanelValues::*aMember);
const TSettingInfo* panelSettingOf(bool TPanelValues::*aMember);

}  // namespace kvt
