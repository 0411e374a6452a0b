// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line tells about the settings keys: a description and an example per key,
// the compact range, and the hint that turns an input error into what to type.
#pragma once

#include <string>

#include "modes/panelSettings.h"

namespace kvt {

// One line about the key ("indenter Young's modulus (diamond: 1141 GPa)"); never empty.
std::string settingDescription(const std::string& aKey);

// A value to show in "--set KEY=VALUE" examples: a typical value for material constants, a
// unit name for unit keys, a column for column keys.
std::string settingExample(const std::string& aKey);

// The range as a message shows it: "0 to 1e9", "0 to 0.5", "1 to 20", "0 or 1", or the unit
// names of a unit key ("kN, N, mN, µN, nN").
std::string settingRangeShort(const TSettingInfo& aInfo);

// What to type to clear the input error aNumber (with its additional text aText), or "" for
// an error no key clears: "--set ind_emod=1141; 0 to 1e9; ...".
std::string inputErrorHint(int aNumber, const std::string& aText);

}  // namespace kvt
