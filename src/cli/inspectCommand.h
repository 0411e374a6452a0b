// SPDX-License-Identifier: GPL-3.0-or-later
// "kurvato-cli inspect [--json] FILE...": the layout of each file and the settings it suggests,
// as a readable report (columns numbered as the panel counts them) or as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"
#include "modes/layoutSettings.h"
#include "modes/panelValues.h"

namespace kvt {

// Runs the command on the arguments after "inspect". Exit status: 0 every file was read and
// its settings are complete, 1 a file could not be read or a setting is missing (the other
// files are still reported), 2 usage error (unknown option, no FILE).
int runInspectCommand(const std::vector<std::string>& aArgs, std::ostream& aOut,
                      std::ostream& aErr);
// The command on parsed arguments: each of aFiles reported (aJson: as one JSON array).
int inspectFiles(const std::vector<std::string>& aFiles, bool aJson, std::ostream& aOut,
                 std::ostream& aErr);

// The version of the JSON that inspect --json prints (docs/inspect-json.md); raised when a
// field changes its meaning or goes away.
inline constexpr int kInspectJsonSchema = 1;

// The report of one file as text, and as one JSON object (UTF-8, two-space indent).
std::string inspectionReport(const TFileLayout& aLayout, const TSuggestion& aSuggestion);
std::string inspectionJson(const TFileLayout& aLayout, const TSuggestion& aSuggestion);

std::string inspectHelpText();

// Settings keys for the command line (the text of list-keys): every key of the settings
// section with its value in aValues, its range and a description; unit keys with their
// unit names.
std::string listKeysText(const TPanelValues& aValues = TPanelValues());

// The unit names of a unit-index settings key ("load_column_unit": kN, N, mN, µN, nN); nullptr
// for every other key.
const std::vector<std::string>* unitItemsOfKey(const std::string& aKey);

// --set with a unit name: when aKey is a unit-index key and aValue a unit name of its list
// ("mN", also spelt "uN", "um", "Âµm", "nm^2"), aValue becomes the item index. Other keys and
// numeric values stay as they are. Returns false with aError naming the key and its unit names
// when aValue is a unit of another list or no unit at all.
bool translateUnitSetting(const std::string& aKey, std::string& aValue, std::string& aError);

}  // namespace kvt
