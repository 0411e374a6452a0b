// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliOptions.h"
#include "cli/inspectCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "cli/settingsKeys.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "modes/profileFiles.h"

#ifndef KVT_VERSION_TEXT
#define KVT_VERSION_TEXT "0.0.0"
#endif

namespace kvt {

namespace {

// A value an option cannot take; the text is the whole message.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TActionFlags {
  bool help = false;
  bool version = false;
  bool listKeys = false;
};

constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 20;

std::string modeList(const char* aSeparator, const char* aPrefix) {
  std::string list;
  for (const TModeInfo* mode : modesInIndexOrder()) {
    list += (list.empty() ? "" : aSeparator) + std::string(aPrefix) + mode->cliName;
  }
  return list;
}

// The option's synopsis and description travel in the parser's description, split at the
// first tab, so that --help and the manual page read the one table.
std::string docText(const std::string& aSynopsis, const std::string& aDescription) {
  return aSynopsis + '\t' + aDescription;
}

TOptionDoc docOf(const CLI::Option& aOption) {
  const std::string& text = aOption.get_description();
  const auto tab = text.find('\t');
  if (tab == std::string::npos) return {std::string(), text};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// Every option of the convert command (also given without naming it) and of list-keys,
// once: its names, what it stores in aOptions, its synopsis and description. Values are
// checked as they are read; a bad one throws TUsageError.
void defineOptions(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions) {
  // An option with one value per occurrence; aStore sees every occurrence in order.
  const auto valued = [&](const std::string& aNames, const std::string& aSynopsis,
                          const std::string& aHelp,
                          std::function<void(const std::string&)> aStore) {
    aApp.add_option(aNames)
        ->description(docText(aSynopsis, aHelp))
        ->each(std::move(aStore))
        ->take_all()
        ->allow_extra_args(false);
  };
  // An option without a value ("--flag=x" is refused).
  const auto flag = [&](const std::string& aNames, const std::string& aSynopsis,
                        const std::string& aHelp, bool& aTarget) {
    aApp.add_flag(aNames, aTarget, docText(aSynopsis, aHelp))->disable_flag_override();
  };

  valued("--settings", "--settings FILE",
         "settings file (section \"settings\", the keys of kvt.ini); default: kvt.ini in the "
         "current folder when it exists, otherwise the settings defaults",
         [&](const std::string& aValue) { aOptions.settingsFile = aValue; });
  flag("--no-settings", "--no-settings",
       "ignore kvt.ini in the current folder: start from the settings defaults",
       aOptions.noSettings);
  valued("--profile", "--profile NAME",
         "load the panel profile NAME over the settings: a user profile (" +
             std::string("$XDG_CONFIG_HOME/Kurvato/profiles/NAME.ini") +
             ") or a shipped instrument profile, as the desktop program lists them; a "
             "profile sets the columns and units of an export, not the sample's values",
         [&](const std::string& aValue) { aOptions.profile = aValue; });
  valued("--set", "--set KEY=VALUE",
         "set one settings key (repeatable, applied after FILE and the profile); list-keys "
         "shows the keys",
         [&](const std::string& aValue) {
           const auto eq = aValue.find('=');
           if (eq == std::string::npos || eq == 0) {
             throw TUsageError("--set expects KEY=VALUE, got '" + aValue + "'");
           }
           aOptions.settings.emplace_back(aValue.substr(0, eq), aValue.substr(eq + 1));
         });
  valued("--mode", "--mode MODE",
         "conversion mode, one of " + modeList(", ", "") +
             "; default: the one the settings "
             "select",
         [&](const std::string& aValue) {
           const int index = modeIndexOfCliName(aValue);
           if (index < 0) {
             throw TUsageError("unknown mode '" + aValue + "' (expected one of " +
                               modeList(", ", "") + ")");
           }
           aOptions.modeIndex = index;
         });
  valued("--modulus", "--modulus effective|reduced",
         "result row of the modulus (default effective)", [&](const std::string& aValue) {
           if (aValue != "effective" && aValue != "reduced") {
             throw TUsageError("--modulus expects 'effective' or 'reduced', got '" + aValue + "'");
           }
           aOptions.effectiveModulus = aValue == "effective";
           aOptions.modulusGiven = true;
         });
  valued(
      "--contact", "--contact hardness|area|radius", "result row of the contact (default hardness)",
      [&](const std::string& aValue) {
        static const std::pair<const char*, TContactInput> kRows[] = {
            {"hardness", TContactInput::hardness},
            {"area", TContactInput::area},
            {"radius", TContactInput::radius}};
        for (const auto& [name, input] : kRows) {
          if (aValue == name) {
            aOptions.contactInput = input;
            aOptions.contactGiven = true;
            return;
          }
        }
        throw TUsageError("--contact expects 'hardness', 'area' or 'radius', got '" + aValue + "'");
      });
  flag("--keep-surface-detection", "--keep-surface-detection",
       "keep the surface-detection part of indentation curves", aOptions.keepSurfaceDetection);
  flag("--auto", "--auto",
       "per INPUT, --mode, --profile and every --set are applied first, and the inspection of "
       "the INPUT fills in the mode, columns, units and result columns they leave open; an "
       "INPUT is refused only for what is still missing then",
       aOptions.autoDetect);
  flag("--skip-missing", "--skip-missing",
       "series: convert the measurements that are present and name each missing one in a "
       "warning",
       aOptions.skipMissing);
  flag("--each-sheet", "--each-sheet",
       "single-sheet workbook modes: one curve file per sheet that has the columns of the "
       "first measurement sheet, named after the sheet (without it, the first sheet only)",
       aOptions.eachSheet);
  valued("-o,--output-dir", "-o, --output-dir DIR",
         "write the curve files into DIR (it must exist), with the names they would have "
         "beside their INPUT; INPUTs of one name from different folders are refused before "
         "anything is written",
         [&](const std::string& aValue) {
           if (aValue.empty()) throw TUsageError("--output-dir expects a folder, got ''");
           aOptions.outputDir = aValue;
         });
  flag("-n,--no-clobber", "-n, --no-clobber",
       "never replace an existing curve file: such an INPUT fails with an error naming the "
       "file, and none of its curve files is written",
       aOptions.noClobber);
  flag("--dry-run", "--dry-run",
       "read and convert every INPUT and print the paths of the curve files that would be "
       "written, but write nothing",
       aOptions.dryRun);
  flag("-q,--quiet", "-q, --quiet",
       "no progress lines, warnings or notes on standard error (errors still; with --strict "
       "a warning is still shown as an error)",
       aOptions.quiet);
  flag("--strict", "--strict", "warnings count as errors (exit status 1)", aOptions.strict);
  flag("-0,--null", "-0, --null",
       "end each written path with a NUL character instead of a line end; without it a path "
       "holding a control character is printed in double quotes with C escapes",
       aOptions.nullSeparated);
  valued("-j,--jobs", "-j, --jobs N",
         "convert up to N inputs at the same time (default: the number of cores); output and "
         "messages keep the input order",
         [&](const std::string& aValue) {
           unsigned jobs = 0;
           const auto [end, ec] =
               std::from_chars(aValue.data(), aValue.data() + aValue.size(), jobs);
           if (ec != std::errc() || end != aValue.data() + aValue.size() || jobs == 0) {
             throw TUsageError("--jobs expects a whole number of at least 1, got '" + aValue + "'");
           }
           aOptions.jobs = jobs;
         });
  flag("--list-keys", "--list-keys",
       "the same as the list-keys command: every settings key with its value, range and "
       "description, then exit",
       aActions.listKeys);
  flag("-h,--help", "-h, --help", "show this text and exit", aActions.help);
  flag("--version", "--version", "show the version and exit", aActions.version);
  aApp.add_option("INPUT", aOptions.inputs);
}

void defineInspectOptions(CLI::App& aInspect, TCliOptions& aOptions, TActionFlags& aActions) {
  aInspect
      .add_flag("--json", aOptions.json,
                docText("--json", "print one JSON array, an object per FILE (schema 1)"))
      ->disable_flag_override();
  aInspect
      .add_flag("-h,--help", aActions.help,
                docText("-h, --help", "show the help of inspect and exit"))
      ->disable_flag_override();
  aInspect.add_option("FILE", aOptions.inputs);
}

// The parser with every option and command, without the parser's own help option; unknown
// options are collected, not thrown.
void setUpParser(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions, CLI::App*& aConvert,
                 CLI::App*& aInspect, CLI::App*& aListKeys) {
  aApp.set_help_flag();
  aApp.allow_extras(true);
  // A path such as "/data/test.txt" is an INPUT on every system, never a Windows-style option.
  aApp.allow_windows_style_options(false);
  defineOptions(aApp, aOptions, aActions);
  // convert and list-keys take the options above (parseCommandLine takes their names off);
  // inspect has its own.
  aConvert = aApp.add_subcommand("convert", "convert each INPUT (the default command)");
  aListKeys = aApp.add_subcommand("list-keys", "list the settings keys");
  aInspect = aApp.add_subcommand("inspect", "show what each FILE holds");
  aInspect->fallthrough(false);
  aInspect->allow_extras(true);
  defineInspectOptions(*aInspect, aOptions, aActions);
}

// The message of a parser error in the wording of this program.
std::string usageErrorText(const CLI::App& aApp, const CLI::ParseError& aError) {
  const std::string message = aError.what();
  std::vector<const CLI::App*> apps{&aApp};
  for (const CLI::App* sub : aApp.get_subcommands({})) apps.push_back(sub);
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& name : option->get_lnames()) {
        if (message.rfind("--" + name + ":", 0) == 0) {
          return "option '--" + name + "' needs a value";
        }
        if (message.rfind(name + " was given a disallowed flag override", 0) == 0) {
          return "option '--" + name + "' takes no value";
        }
      }
    }
  }
  return message;
}

// Lines of at most kHelpWidth characters: aFirst, then the words of aText from column aColumn
// (on aFirst's line when it leaves room).
std::string wrapped(const std::string& aFirst, const std::string& aText, std::size_t aColumn) {
  std::string out = aFirst;
  std::string line;
  if (aFirst.empty()) {
    line = std::string(aColumn, ' ');
  } else if (aFirst.size() + 2 <= aColumn) {
    line = aFirst + std::string(aColumn - aFirst.size(), ' ');
    out.clear();
  } else {
    out += '\n';
    line = std::string(aColumn, ' ');
  }
  std::size_t words = 0;
  std::size_t i = 0;
  while (i < aText.size()) {
    const std::size_t end = std::min(aText.find(' ', i), aText.size());
    const std::string word = aText.substr(i, end - i);
    i = end + 1;
    if (word.empty()) continue;
    if (words > 0 && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + '\n';
      line = std::string(aColumn, ' ');
      words = 0;
    }
    line += (words > 0 ? " " : "") + word;
    ++words;
  }
  return out + line + '\n';
}

std::string optionLines(const std::vector<TOptionDoc>& aDocs) {
  std::string lines;
  for (const TOptionDoc& doc : aDocs)
    lines += wrapped("  " + doc.synopsis, doc.description, kHelpColumn);
  return lines;
}

std::string paragraph(const std::string& aText) { return wrapped("", aText, 0); }

}  // namespace

namespace {

// The documented options of the whole parser, or of its inspect command.
std::vector<TOptionDoc> optionDocs(bool aInspect) {
  TCliOptions options;
  TActionFlags actions;
  CLI::App app;
  CLI::App *convert = nullptr, *inspect = nullptr, *listKeys = nullptr;
  setUpParser(app, options, actions, convert, inspect, listKeys);
  std::vector<TOptionDoc> docs;
  for (const CLI::Option* option : (aInspect ? inspect : &app)->get_options()) {
    if (option->nonpositional()) docs.push_back(docOf(*option));
  }
  return docs;
}

}  // namespace

std::vector<TOptionDoc> cliOptionDocs() { return optionDocs(false); }

std::vector<TOptionDoc> inspectOptionDocs() { return optionDocs(true); }

const std::vector<std::string>& cliModeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const TModeInfo* mode : modesInIndexOrder()) list.emplace_back(mode->cliName);
    return list;
  }();
  return names;
}

int cliModeIndex(const std::string& aName) { return modeIndexOfCliName(aName); }

bool parseCommandLine(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                      std::string& aError) {
  aOptions = TCliOptions();
  TActionFlags actions;
  CLI::App app;
  CLI::App *convert = nullptr, *inspect = nullptr, *listKeys = nullptr;
  setUpParser(app, aOptions, actions, convert, inspect, listKeys);
  // A command is named by the first argument only: a later "inspect" is an INPUT. The
  // options of convert and list-keys are the main parser's, so those two names are taken off
  // here; inspect is parsed as its own command with its own options.
  const std::string command =
      !aArgs.empty() && (aArgs.front() == "convert" || aArgs.front() == "inspect" ||
                         aArgs.front() == "list-keys")
          ? aArgs.front()
          : std::string("convert");
  std::vector<std::string> args = aArgs;
  if (command != "inspect") {
    if (!args.empty() && args.front() == command) args.erase(args.begin());
    convert->disabled();
    listKeys->disabled();
    inspect->disabled();
  }
  // The parser takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  const std::string who = command == "inspect" ? "inspect: " : "";
  try {
    app.parse(reversed);
  } catch (const TUsageError& e) {
    aError = who + e.what();
    return false;
  } catch (const CLI::ParseError& e) {
    aError = who + usageErrorText(app, e);
    return false;
  }
  // What the parser left: the "--" that ends the options, and unknown options.
  bool endSeen = false;
  for (const std::string& extra : app.remaining(true)) {
    if (extra == "--" && !endSeen) {
      endSeen = true;
      continue;
    }
    if (extra.size() > 1 && extra[0] == '-' && !endSeen) {
      aError = who + "unknown option '" + extra.substr(0, extra.find('=')) + "'";
    } else {
      aError = who + "unexpected argument '" + extra + "'";
    }
    return false;
  }
  // The parser takes a negative number for an input; before "--" it is an unknown option.
  const auto end = std::find(aArgs.begin(), aArgs.end(), "--");
  const size_t afterEnd = end == aArgs.end() ? 0 : static_cast<size_t>(aArgs.end() - end - 1);
  for (size_t i = 0; i + afterEnd < aOptions.inputs.size(); ++i) {
    const std::string& input = aOptions.inputs[i];
    if (input.size() > 1 && input[0] == '-') {
      aError = who + "unknown option '" + input + "'";
      return false;
    }
  }
  if (aOptions.noSettings && aOptions.settingsFile) {
    aError = "--no-settings and --settings exclude each other";
    return false;
  }
  if (command == "inspect") {
    aOptions.action = actions.help ? TCliAction::help : TCliAction::inspect;
    if (!actions.help && aOptions.inputs.empty()) {
      aError = who + "no FILE given";
      return false;
    }
    return true;
  }
  if (actions.help) {
    aOptions.action = TCliAction::help;
  } else if (actions.version) {
    aOptions.action = TCliAction::version;
  } else if (command == "list-keys" || actions.listKeys) {
    aOptions.action = TCliAction::listKeys;
    if (!aOptions.inputs.empty()) {
      aError = "list-keys takes no INPUT, got '" + aOptions.inputs.front() + "'";
      return false;
    }
  } else if (aOptions.inputs.empty()) {
    aError = "no INPUT given";
    return false;
  }
  return true;
}

bool applySetOption(TPanelValues& aValues, const std::string& aKey, const std::string& aText,
                    std::string& aError) {
  std::string error;
  std::string value = aText;
  if (translateUnitSetting(aKey, value, error) && applyPanelSetting(aValues, aKey, value, error)) {
    return true;
  }
  aError = "--set " + aKey + "=" + aText + ": " + error;
  const auto& table = panelSettingTable();
  const auto info = std::find_if(table.begin(), table.end(),
                                 [&](const TSettingInfo& aInfo) { return aInfo.key == aKey; });
  if (info != table.end()) {
    aError += " (" + settingDescription(aKey) +
              (info->kind == TSettingKind::unitIndex ? ": " + settingRangeShort(*info) : "") +
              "; e.g. --set " + aKey + "=" + settingExample(aKey) + ")";
  } else {
    aError += " ('kurvato-cli list-keys' lists the keys)";
  }
  return false;
}

bool loadNamedProfile(const std::string& aName, TPanelValues& aValues,
                      std::vector<std::string>* aKeys, std::string& aError) {
  const std::vector<TProfileFile> profiles =
      listProfiles(userProfileFolder(), shippedProfileFolders());
  const std::optional<TProfileFile> profile = findProfile(profiles, aName);
  if (!profile) {
    std::string names;
    for (const TProfileFile& p : profiles) names += (names.empty() ? "" : ", ") + p.name;
    aError = "--profile " + aName + ": no such profile (" +
             (names.empty() ? std::string("none found") : "known: " + names) + ")";
    return false;
  }
  try {
    const std::vector<std::string> problems = loadProfileOver(profile->path, aValues, aKeys);
    if (!problems.empty()) {
      aError = "--profile " + aName + " ('" + profile->path + "'): " + problems.front();
      return false;
    }
  } catch (const std::exception& e) {
    aError = "--profile " + aName + ": " + e.what();
    return false;
  }
  return true;
}

int defaultModeIndex(const TPanelValues& aValues) { return checkedModeIndex(aValues); }

bool buildPanelValues(const TCliOptions& aOptions, TPanelValues& aValues, std::string& aError) {
  aValues = TPanelValues();
  std::string file;
  if (aOptions.settingsFile) {
    file = *aOptions.settingsFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      // An explicit settings file must exist: silently falling back to the defaults would
      // convert with values the user never chose.
      aError =
          "cannot read settings file '" + file + "': " +
          (std::filesystem::exists(file, ec) ? "not a regular file" : "No such file or directory");
      return false;
    }
  } else if (!aOptions.noSettings) {
    std::error_code ec;
    if (std::filesystem::exists(kSettingsFileName, ec)) file = kSettingsFileName;
  }
  if (!file.empty()) {
    try {
      aValues = loadPanelSettings(file);
    } catch (const std::exception& e) {
      aError = e.what();
      return false;
    }
  }
  if (aOptions.profile && !loadNamedProfile(*aOptions.profile, aValues, nullptr, aError)) {
    return false;
  }
  for (const auto& [key, text] : aOptions.settings) {
    if (!applySetOption(aValues, key, text, aError)) return false;
  }
  aValues.effectiveModulusInput = aOptions.effectiveModulus;
  aValues.contactInput = aOptions.contactInput;
  aValues.removeSurfaceDetection = !aOptions.keepSurfaceDetection;
  aValues.skipMissingMeasurements = aOptions.skipMissing;
  aValues.eachSheet = aOptions.eachSheet;
  return true;
}

std::string cliDetectionText() {
  return "What is detected and what you give: with --auto (and in inspect) each INPUT is "
         "inspected; its kind, separator, decimal mark and encoding, the table, the columns "
         "of load, depth, time (scratch: forces, depth, path) with their units, the mode and a "
         "series' summary columns are found from the column titles. Material constants (the "
         "indenter modulus ind_emod and the Poisson's ratios ind_ny and sample_ny) and typed "
         "results (the sample's modulus eff_emod or red_emod, and hardness, cont_area or "
         "cont_radius, used when the file holds none) are never detected: give them with "
         "--set, a profile or kvt.ini. A message that something is missing names the key to "
         "set, its range and an example.";
}

std::string cliHelpText() {
  return "Usage: kurvato-cli [convert] [OPTION]... INPUT...\n"
         "       kurvato-cli inspect [--json] FILE...\n"
         "       kurvato-cli list-keys [--settings FILE | --no-settings] [--profile NAME]\n"
         "                             [--set KEY=VALUE]...\n"
         "       kurvato-cli --help | --version\n"
         "\n" +
         paragraph(
             "Converts measurement files into curve files (.qvop for indentation, .qvskq for "
             "scratch tests) with the panel settings of the desktop program. Each INPUT is "
             "converted as if it had been picked in the file dialog of the mode; the curve "
             "files are written beside it (or into --output-dir) and their paths printed, one "
             "per line (with -0, each ended by a NUL character).") +
         "\n" + paragraph(cliDetectionText()) + "\nOptions:\n" + optionLines(cliOptionDocs()) +
         "\nCommands:\n" +
         wrapped("  convert", "convert each INPUT; the command when none is named", kHelpColumn) +
         wrapped("  inspect",
                 "show what each FILE holds (tables, columns with quantity and unit, curves) "
                 "and the settings it suggests; --json for one JSON array (see inspect --help)",
                 kHelpColumn) +
         wrapped("  list-keys",
                 "list the settings keys with their value under the given settings, range and "
                 "description; unit keys take a unit name as well as an item number: --set "
                 "load_column_unit=mN",
                 kHelpColumn) +
         "\n" +
         paragraph(
             "Numbers are written with the decimal separator of the user's locale, taken from "
             "LC_ALL, LC_NUMERIC or LANG (the first one set), as in the desktop program: "
             "LC_ALL=C gives \".\", a German locale \",\". Input files may use either.") +
         "\n" +
         paragraph(
             "Before the first INPUT the panel values are checked as the desktop program "
             "checks them; any input error stops the run before a file is read (under --auto "
             "each INPUT is checked with its own values).") +
         "\n" +
         paragraph(
             "Warnings (what a conversion notices but does not stop for) are written to "
             "standard error as \"warning: ...\" and leave the exit status alone, unless "
             "--strict. Notes (\"note: ...\", such as that the typed results stand in for "
             "results a file does not hold) never count as errors. A progress line per INPUT "
             "is written when standard error is a terminal.") +
         "\n" +
         paragraph(
             "Exit status: 0 every INPUT converted; 1 an input check failed or an INPUT could "
             "not be converted or written (the others are still converted), or --strict and a "
             "warning; 2 usage error.");
}

std::string cliVersionText() { return std::string("kurvato-cli ") + KVT_VERSION_TEXT; }

}  // namespace kvt
