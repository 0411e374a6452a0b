// SPDX-License-Identifier: GPL-3.0-or-later
// Command line of kurvato-cli: the options, their parsing, and the panel values and mode they
// select. Nothing here reads or writes a file except buildPanelValues (the settings file).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modes/panelValues.h"

namespace kvt {

enum class TCliAction { convert, help, version };

struct TCliOptions {
  TCliAction action = TCliAction::convert;
  std::optional<std::string> settingsFile;
  // Index into createModes() chosen with --mode; unset: the mode the settings select.
  std::optional<int> modeIndex;
  // --set KEY=VALUE pairs in command-line order.
  std::vector<std::pair<std::string, std::string>> settings;
  bool effectiveModulus = true;
  TContactInput contactInput = TContactInput::hardness;
  bool modulusGiven = false, contactGiven = false;  // --modulus, --contact on the command line
  bool keepSurfaceDetection = false;
  bool autoDetect = false;   // --auto: per INPUT the detected mode and settings first
  bool skipMissing = false;  // --skip-missing: series convert the measurements present
  bool eachSheet = false;    // --each-sheet: single-sheet workbook modes convert each sheet
  bool strict = false;       // --strict: warnings are errors
  // -0/--null: each written path ends in a NUL character, unescaped, instead of a line end.
  bool nullSeparated = false;
  // -j: inputs converted at the same time; 0 (not given): one per core.
  unsigned jobs = 0;
  std::vector<std::string> inputs;
};

// The --mode names, indexed like createModes().
const std::vector<std::string>& cliModeNames();
// Index into createModes() of a --mode name; -1 when unknown.
int cliModeIndex(const std::string& aName);

// Parses the arguments (without the program name). Returns false with aError (one line, no
// program name) on a usage error: an unknown option, a missing or bad option value, or no
// INPUT for a conversion. --help and --version need no INPUT.
bool parseCommandLine(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                      std::string& aError);

// The mode the desktop program starts with for these values: the measurement type, then the
// checked mode of that type; the indentation text mode when none of that type is checked.
int defaultModeIndex(const TPanelValues& aValues);

// Panel values for a conversion: the settings file (--settings, else "kvt.ini" in the current
// folder when it exists, else the settings defaults), then every --set, then the result-row
// choices and the surface-detection switch. Returns false with aError when the settings file
// cannot be read or a --set is rejected.
bool buildPanelValues(const TCliOptions& aOptions, TPanelValues& aValues, std::string& aError);

std::string cliHelpText();
// "kurvato-cli " + major.minor.patch of the build.
std::string cliVersionText();

}  // namespace kvt
