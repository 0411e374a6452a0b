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

#include "modes/modeTable.h"
#include "modes/panelSettings.h"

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
};

constexpr const char* kHelpIndent = "                    ";

std::string modeList(const char* aSeparator, const char* aPrefix) {
  std::string list;
  for (const TModeInfo* mode : modesInIndexOrder()) {
    list += (list.empty() ? "" : aSeparator) + std::string(aPrefix) + mode->cliName;
  }
  return list;
}

// Every option of kurvato-cli, once: its names, what it stores in aOptions, and its lines of
// the help text (the option's description, in the order the options are added). Values are
// checked as they are read; a bad one throws TUsageError.
void defineOptions(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions) {
  // An option with one value per occurrence; aStore sees every occurrence in order.
  const auto valued = [&](const std::string& aNames, const std::string& aHelp,
                          std::function<void(const std::string&)> aStore) {
    aApp.add_option(aNames, aHelp)->each(std::move(aStore))->take_all()->allow_extra_args(false);
  };
  // An option without a value ("--flag=x" is refused).
  const auto flag = [&](const std::string& aNames, const std::string& aHelp, bool& aTarget) {
    aApp.add_flag(aNames, aTarget, aHelp)->disable_flag_override();
  };

  valued("--settings",
         "  --settings FILE   settings file (section \"settings\", the keys of kvt.ini);\n"
         "                    default: kvt.ini in the current folder when it exists,\n"
         "                    otherwise the settings defaults\n",
         [&](const std::string& aValue) { aOptions.settingsFile = aValue; });
  valued("--set",
         "  --set KEY=VALUE   override one settings key (repeatable, applied after FILE)\n",
         [&](const std::string& aValue) {
           const auto eq = aValue.find('=');
           if (eq == std::string::npos || eq == 0) {
             throw TUsageError("--set expects KEY=VALUE, got '" + aValue + "'");
           }
           aOptions.settings.emplace_back(aValue.substr(0, eq), aValue.substr(eq + 1));
         });
  valued("--mode",
         "  --mode MODE       conversion mode; default: the one the settings select\n" +
             modeList("\n", kHelpIndent) + "\n",
         [&](const std::string& aValue) {
           const int index = modeIndexOfCliName(aValue);
           if (index < 0) {
             throw TUsageError("unknown mode '" + aValue + "' (expected one of " +
                               modeList(", ", "") + ")");
           }
           aOptions.modeIndex = index;
         });
  valued("--modulus",
         "  --modulus effective|reduced      result row of the modulus (default effective)\n",
         [&](const std::string& aValue) {
           if (aValue != "effective" && aValue != "reduced") {
             throw TUsageError("--modulus expects 'effective' or 'reduced', got '" + aValue + "'");
           }
           aOptions.effectiveModulus = aValue == "effective";
           aOptions.modulusGiven = true;
         });
  valued(
      "--contact",
      "  --contact hardness|area|radius   result row of the contact (default hardness)\n",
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
  flag("--keep-surface-detection",
       "  --keep-surface-detection         keep the surface-detection part of\n"
       "                                   indentation curves\n",
       aOptions.keepSurfaceDetection);
  flag("--auto",
       "  --auto            per INPUT, the mode and the columns, units and result\n"
       "                    columns its inspection finds are applied first; --mode,\n"
       "                    --modulus, --contact and every --set still win\n",
       aOptions.autoDetect);
  flag("--skip-missing",
       "  --skip-missing    series: convert the measurements that are present and\n"
       "                    name each missing one in a warning\n",
       aOptions.skipMissing);
  flag("--each-sheet",
       "  --each-sheet      single-sheet workbook modes: one curve file per sheet that\n"
       "                    has the columns of the first measurement sheet, named\n"
       "                    after the sheet (without it, the first sheet only)\n",
       aOptions.eachSheet);
  flag("--strict", "  --strict          warnings count as errors (exit status 1)\n",
       aOptions.strict);
  flag("-0,--null",
       "  -0, --null        end each written path with a NUL character instead of a line\n"
       "                    end; without it a path holding a control character is\n"
       "                    printed in double quotes with C escapes\n",
       aOptions.nullSeparated);
  valued("-j,--jobs",
         "  -j, --jobs N      convert up to N inputs at the same time (default: the number\n"
         "                    of cores); output and messages keep the input order\n",
         [&](const std::string& aValue) {
           unsigned jobs = 0;
           const auto [end, ec] =
               std::from_chars(aValue.data(), aValue.data() + aValue.size(), jobs);
           if (ec != std::errc() || end != aValue.data() + aValue.size() || jobs == 0) {
             throw TUsageError("--jobs expects a whole number of at least 1, got '" + aValue + "'");
           }
           aOptions.jobs = jobs;
         });
  flag("-h,--help", "  --help            show this text and exit\n", aActions.help);
  flag("--version", "  --version         show the version and exit\n", aActions.version);
  aApp.add_option("INPUT", aOptions.inputs);
}

// The parser with every option, without the parser's own help option; unknown options are
// collected, not thrown.
void setUpParser(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions) {
  aApp.set_help_flag();
  aApp.allow_extras(true);
  defineOptions(aApp, aOptions, aActions);
}

// The message of a parser error in the wording of this program.
std::string usageErrorText(const CLI::App& aApp, const CLI::ParseError& aError) {
  const std::string message = aError.what();
  for (const CLI::Option* option : aApp.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      if (message.rfind("--" + name + ":", 0) == 0) {
        return "option '--" + name + "' needs a value";
      }
      if (message.rfind(name + " was given a disallowed flag override", 0) == 0) {
        return "option '--" + name + "' takes no value";
      }
    }
  }
  return message;
}

}  // namespace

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
  setUpParser(app, aOptions, actions);
  // The parser takes the arguments last first.
  std::vector<std::string> reversed(aArgs.rbegin(), aArgs.rend());
  try {
    app.parse(reversed);
  } catch (const TUsageError& e) {
    aError = e.what();
    return false;
  } catch (const CLI::ParseError& e) {
    aError = usageErrorText(app, e);
    return false;
  }
  // What the parser left: the "--" that ends the options, and unknown options.
  bool endSeen = false;
  for (const std::string& extra : app.remaining()) {
    if (extra == "--" && !endSeen) {
      endSeen = true;
      continue;
    }
    aError = "unknown option '" + extra.substr(0, extra.find('=')) + "'";
    return false;
  }
  // The parser takes a negative number for an input; before "--" it is an unknown option.
  const auto end = std::find(aArgs.begin(), aArgs.end(), "--");
  const size_t afterEnd = end == aArgs.end() ? 0 : static_cast<size_t>(aArgs.end() - end - 1);
  for (size_t i = 0; i + afterEnd < aOptions.inputs.size(); ++i) {
    const std::string& input = aOptions.inputs[i];
    if (input.size() > 1 && input[0] == '-') {
      aError = "unknown option '" + input + "'";
      return false;
    }
  }
  if (actions.help) {
    aOptions.action = TCliAction::help;
  } else if (actions.version) {
    aOptions.action = TCliAction::version;
  } else if (aOptions.inputs.empty()) {
    aError = "no INPUT given";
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
  } else {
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
  for (const auto& [key, text] : aOptions.settings) {
    std::string error;
    std::string value = text;
    if (!translateUnitSetting(key, value, error) ||
        !applyPanelSetting(aValues, key, value, error)) {
      aError = "--set " + key + "=" + text + ": " + error;
      return false;
    }
  }
  aValues.effectiveModulusInput = aOptions.effectiveModulus;
  aValues.contactInput = aOptions.contactInput;
  aValues.removeSurfaceDetection = !aOptions.keepSurfaceDetection;
  aValues.skipMissingMeasurements = aOptions.skipMissing;
  aValues.eachSheet = aOptions.eachSheet;
  return true;
}

std::string cliHelpText() {
  TCliOptions options;
  TActionFlags actions;
  CLI::App app;
  setUpParser(app, options, actions);
  std::string optionLines;
  for (const CLI::Option* option : app.get_options()) optionLines += option->get_description();
  return "Usage: kurvato-cli [OPTION]... INPUT...\n"
         "       kurvato-cli inspect [--json] FILE...\n"
         "       kurvato-cli --list-keys | --help | --version\n"
         "\n"
         "Converts measurement files into curve files (.qvop for indentation, .qvskq for\n"
         "scratch tests) with the panel settings of the desktop program. Each INPUT is\n"
         "converted as if it had been picked in the file dialog of the mode; the curve files\n"
         "are written beside it and their paths printed, one per line (with -0, each\n"
         "ended by a NUL character).\n"
         "\n"
         "Options:\n" +
         optionLines +
         "\n"
         "Numbers are written with the decimal separator of the user's locale, taken from\n"
         "LC_ALL, LC_NUMERIC or LANG (the first one set), as in the desktop program:\n"
         "LC_ALL=C gives \".\", a German locale \",\". Input files may use either.\n"
         "\n"
         "Before the first INPUT the panel values are checked as the desktop program checks\n"
         "them; any input error stops the run before a file is read.\n"
         "\n"
         "inspect shows what each FILE holds (tables, columns with quantity and unit,\n"
         "curves) and the settings it suggests; --list-keys lists the settings keys with\n"
         "their ranges, defaults and unit names. Unit keys take a unit name as well as an\n"
         "item number: --set load_column_unit=mN.\n"
         "\n"
         "Warnings (what a conversion notices but does not stop for) are written to standard\n"
         "error as \"warning: ...\" and leave the exit status alone, unless --strict. Notes\n"
         "(\"note: ...\", such as that the typed results stand in for results a file does\n"
         "not hold) never count as errors.\n"
         "\n"
         "Exit status: 0 every INPUT converted; 1 an input check failed or an INPUT could\n"
         "not be converted or written (the others are still converted), or --strict and a\n"
         "warning; 2 usage error.\n";
}

std::string cliVersionText() { return std::string("kurvato-cli ") + KVT_VERSION_TEXT; }

}  // namespace kvt
