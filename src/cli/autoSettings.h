// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli --auto: the panel values and the mode for one INPUT from its inspection.
#pragma once

#include <string>
#include <vector>

#include "cli/cliOptions.h"
#include "inspect/fileInspection.h"
#include "modes/layoutSettings.h"

namespace kvt {

struct TAutoSettings {
  int modeIndex = -1;
  TPanelValues values;
  // What the inspection doubts (a channel the file lacks, ...), to be reported as warnings.
  std::vector<std::string> warnings;
  // What it found that is no doubt (the typed results stand in for results the file does not
  // hold), to be reported as notes.
  std::vector<std::string> notes;
  // The typed results stand in for every curve (TSuggestion::typedResultsUsed).
  bool typedResultsUsed = false;
};

// Whether the typed values of the chosen modulus and contact rows were given: neither is 0, the
// value of a first start.
bool typedResultsGiven(const TPanelValues& aValues);

// The values in this order: the settings file, the suggestion of aSuggestion (mode, columns,
// units, result rows) for what the user leaves open, then what the command line gives
// (--mode, --profile, every --set, --modulus, --contact, --keep-surface-detection,
// --skip-missing). The mode is --mode's, else the one the profile's or --set's mode keys
// select, else the suggestion's. The suggestion's warning about a column the file lacks is
// left out when the user gives that column. Channels, positions and result columns that
// neither the file nor the user gives are "none": zeros for optional channels and positions,
// the typed results for result columns. Returns false with aError naming what is still
// missing (no mode, or a channel the mode needs without column or unit, each with the key to
// set) or why a setting or the profile is refused.
bool buildAutoSettings(const TCliOptions& aOptions, const TSuggestion& aSuggestion,
                       TAutoSettings& aSettings, std::string& aError);

}  // namespace kvt
