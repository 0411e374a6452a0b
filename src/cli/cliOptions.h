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

// What the command line asks for: the convert command (also when no command is named), the
// inspect, list-keys and list-profiles commands, or the help and version texts.
enum class TCliAction { convert, inspect, listKeys, listProfiles, help, version };

struct TCliOptions {
  TCliAction action = TCliAction::convert;
  // The command whose help is asked for ("help inspect", "inspect --help"); "" for the help of
  // the whole program.
  std::string helpTopic;
  std::optional<std::string> settingsFile;
  bool noSettings = false;             // --no-settings: ./kvt.ini is not read
  std::optional<std::string> profile;  // --profile NAME: a user or shipped profile
  // Output control: --output-dir, --no-clobber, --dry-run, --quiet.
  std::optional<std::string> outputDir;
  bool noClobber = false;
  bool dryRun = false;
  bool quiet = false;
  bool json = false;  // inspect --json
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
  bool eachCurve = false;    // --each-curve: each curve of a text file into a file of its own
  bool strict = false;       // --strict: warnings are errors
  // -0/--null: each written path ends in a NUL character, unescaped, instead of a line end.
  bool nullSeparated = false;
  // -j: inputs converted at the same time; 0 (not given): one per core.
  unsigned jobs = 0;
  // The INPUTs of convert, the FILEs of inspect.
  std::vector<std::string> inputs;
};

// One option as the help text and the manual page show it: its synopsis ("--set KEY=VALUE",
// "-j, --jobs N") and what it does (one paragraph, unwrapped).
struct TOptionDoc {
  std::string synopsis;
  std::string description;
};

// The options of the convert command (also given without naming it) and of list-keys, in
// the order --help lists them; read from the parser's own option table.
std::vector<TOptionDoc> cliOptionDocs();
// The options of the inspect command.
std::vector<TOptionDoc> inspectOptionDocs();

// The commands, in the order the help lists them: convert, inspect, list-keys, list-profiles,
// help, version.
const std::vector<std::string>& cliCommandNames();

// One example of a command as its help, docs/cli.md and the manual page show it: the command
// line (run by a test in a folder holding the files it names) and what it does.
struct TCliExample {
  std::string command;
  std::string what;
};
// The examples of aCommand ("" for those of the whole program's help).
const std::vector<TCliExample>& cliExamples(const std::string& aCommand);

// The help of aCommand (one of cliCommandNames()) with its own options and examples, or of the
// whole program for "".
std::string commandHelpText(const std::string& aCommand);

// The name of aNames closest to aWord when it is within a small edit distance (a letter left
// out, added, changed, or two swapped; at most two of these, and fewer for short words); ""
// when none is.
std::string closestName(const std::string& aWord, const std::vector<std::string>& aNames);

// The text of list-profiles: each user and shipped profile with its source, the mode it sets
// and its description.
std::string listProfilesText();

// The --mode names, indexed like createModes().
const std::vector<std::string>& cliModeNames();
// Index into createModes() of a --mode name; -1 when unknown.
int cliModeIndex(const std::string& aName);

// Parses the arguments (without the program name). Returns false with aError (one line, no
// program name) on a usage error: an unknown option, a missing or bad option value, or no
// INPUT for a conversion. --help and --version need no INPUT. "inspect" and "list-keys" as
// the first argument name those commands ("convert" names the default one); --list-keys is
// the same as list-keys and combines with --settings, --profile, --set and --no-settings.
bool parseCommandLine(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                      std::string& aError);

// The mode the desktop program starts with for these values: the measurement type, then the
// checked mode of that type; the indentation text mode when none of that type is checked.
int defaultModeIndex(const TPanelValues& aValues);

// One --set over aValues: a unit name of a unit key is taken as its item. Returns false with
// aError naming the key, its range, what it is and an example.
bool applySetOption(TPanelValues& aValues, const std::string& aKey, const std::string& aText,
                    std::string& aError);

// Loads the user or shipped profile aName over aValues; aKeys (when given) receives the keys
// it holds. Returns false with aError naming the profile and the known ones when there is no
// such profile, or why it cannot be read.
bool loadNamedProfile(const std::string& aName, TPanelValues& aValues,
                      std::vector<std::string>* aKeys, std::string& aError);

// Panel values for a conversion: the settings file (--settings, else "kvt.ini" in the current
// folder when it exists and --no-settings is not given, else the settings defaults), then the
// profile (--profile), then every --set, then the result-row choices and the
// surface-detection switch. Returns false with aError when the settings file or the profile
// cannot be read or a --set is rejected.
bool buildPanelValues(const TCliOptions& aOptions, TPanelValues& aValues, std::string& aError);

std::string cliHelpText();
// The paragraph of --help (and the manual page) on what an inspection finds and what the user
// gives.
std::string cliDetectionText();
// "kurvato-cli " + major.minor.patch of the build.
std::string cliVersionText();

}  // namespace kvt
