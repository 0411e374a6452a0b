#include "cli/cliOptions.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "modes/conversionModeInterface.h"
#include "modes/panelSettings.h"

#ifndef KVT_VERSION_TEXT
#define KVT_VERSION_TEXT "0.0.0"
#endif

namespace kvt {

namespace {

// Splits "--name=value" into name and value; a plain "--name" gives no value.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& aArg) {
  const auto eq = aArg.find('=');
  if (eq == std::string::npos) return {aArg, std::nullopt};
  return {aArg.substr(0, eq), aArg.substr(eq + 1)};
}

}  // namespace

const std::vector<std::string>& cliModeNames() {
  static const std::vector<std::string> names = {
      "indent-text",  "indent-qvf",   "indent-series-excel", "indent-series-excel-text",
      "indent-excel", "scratch-text", "scratch-excel",       "scratch-series-excel"};
  return names;
}

int cliModeIndex(const std::string& aName) {
  const auto& names = cliModeNames();
  const auto it = std::find(names.begin(), names.end(), aName);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool parseCommandLine(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                      std::string& aError) {
  aOptions = TCliOptions();
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  for (size_t i = 0; i < aArgs.size(); ++i) {
    const std::string& arg = aArgs[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      aOptions.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    auto [name, inlineValue] = splitOption(arg);
    // Options without a value.
    if (name == "--help" || name == "-h" || name == "--version" ||
        name == "--keep-surface-detection" || name == "--auto" || name == "--skip-missing" ||
        name == "--strict") {
      if (inlineValue) {
        aError = "option '" + name + "' takes no value";
        return false;
      }
      if (name == "--version") {
        version = true;
      } else if (name == "--keep-surface-detection") {
        aOptions.keepSurfaceDetection = true;
      } else if (name == "--auto") {
        aOptions.autoDetect = true;
      } else if (name == "--skip-missing") {
        aOptions.skipMissing = true;
      } else if (name == "--strict") {
        aOptions.strict = true;
      } else {
        help = true;
      }
      continue;
    }
    if (name != "--settings" && name != "--mode" && name != "--set" && name != "--modulus" &&
        name != "--contact") {
      aError = "unknown option '" + name + "'";
      return false;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < aArgs.size()) {
      value = aArgs[++i];
    } else {
      aError = "option '" + name + "' needs a value";
      return false;
    }
    if (name == "--settings") {
      aOptions.settingsFile = value;
    } else if (name == "--mode") {
      const int index = cliModeIndex(value);
      if (index < 0) {
        std::string list;
        for (const auto& mode : cliModeNames()) list += (list.empty() ? "" : ", ") + mode;
        aError = "unknown mode '" + value + "' (expected one of " + list + ")";
        return false;
      }
      aOptions.modeIndex = index;
    } else if (name == "--set") {
      const auto eq = value.find('=');
      if (eq == std::string::npos || eq == 0) {
        aError = "--set expects KEY=VALUE, got '" + value + "'";
        return false;
      }
      aOptions.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (name == "--modulus") {
      if (value != "effective" && value != "reduced") {
        aError = "--modulus expects 'effective' or 'reduced', got '" + value + "'";
        return false;
      }
      aOptions.effectiveModulus = value == "effective";
      aOptions.modulusGiven = true;
    } else {
      if (value == "hardness") {
        aOptions.contactInput = TContactInput::hardness;
      } else if (value == "area") {
        aOptions.contactInput = TContactInput::area;
      } else if (value == "radius") {
        aOptions.contactInput = TContactInput::radius;
      } else {
        aError = "--contact expects 'hardness', 'area' or 'radius', got '" + value + "'";
        return false;
      }
      aOptions.contactGiven = true;
    }
  }
  if (help) {
    aOptions.action = TCliAction::help;
  } else if (version) {
    aOptions.action = TCliAction::version;
  } else if (aOptions.inputs.empty()) {
    aError = "no INPUT given";
    return false;
  }
  return true;
}

int defaultModeIndex(const TPanelValues& aValues) {
  // The window hands every checked mode button of the type, in this order, to its click
  // handler; the last one wins. With none checked the start mode (indentation text) stays.
  int index = kModeIndentText;
  if (aValues.measurementIndentation) {
    const std::pair<bool, int> buttons[] = {
        {aValues.modeIndSingleText, kModeIndentText},
        {aValues.modeIndSingleExcel, kModeIndentExcel},
        {aValues.modeIndSingleQvf, kModeIndentQvf},
        {aValues.modeIndSeriesExcel, kModeIndentSeriesExcel},
        {aValues.modeIndSeriesExcelText, kModeIndentSeriesExcelText}};
    for (const auto& [checked, mode] : buttons) {
      if (checked) index = mode;
    }
  } else {
    const std::pair<bool, int> buttons[] = {{aValues.modeScrSingleText, kModeScratchText},
                                            {aValues.modeScrSingleExcel, kModeScratchExcel},
                                            {aValues.modeScrSeriesExcel, kModeScratchSeriesExcel}};
    for (const auto& [checked, mode] : buttons) {
      if (checked) index = mode;
    }
  }
  return index;
}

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
    if (!applyPanelSetting(aValues, key, text, error)) {
      aError = "--set " + key + "=" + text + ": " + error;
      return false;
    }
  }
  aValues.effectiveModulusInput = aOptions.effectiveModulus;
  aValues.contactInput = aOptions.contactInput;
  aValues.removeSurfaceDetection = !aOptions.keepSurfaceDetection;
  aValues.skipMissingMeasurements = aOptions.skipMissing;
  return true;
}

std::string cliHelpText() {
  std::string modes;
  for (const auto& mode : cliModeNames()) modes += "                    " + mode + "\n";
  return "Usage: kurvato-cli [OPTION]... INPUT...\n"
         "       kurvato-cli --help | --version\n"
         "\n"
         "Converts measurement files into curve files (.qvop for indentation, .qvskq for\n"
         "scratch tests) with the panel settings of the desktop program. Each INPUT is\n"
         "converted as if it had been picked in the file dialog of the mode; the curve files\n"
         "are written beside it and their paths printed, one per line.\n"
         "\n"
         "Options:\n"
         "  --settings FILE   settings file (section \"settings\", the keys of kvt.ini);\n"
         "                    default: kvt.ini in the current folder when it exists,\n"
         "                    otherwise the settings defaults\n"
         "  --set KEY=VALUE   override one settings key (repeatable, applied after FILE)\n"
         "  --mode MODE       conversion mode; default: the one the settings select\n" +
         modes +
         "  --modulus effective|reduced      result row of the modulus (default effective)\n"
         "  --contact hardness|area|radius   result row of the contact (default hardness)\n"
         "  --keep-surface-detection         keep the surface-detection part of\n"
         "                                   indentation curves\n"
         "  --auto            per INPUT, the mode and the columns, units and result\n"
         "                    columns its inspection finds are applied first; --mode,\n"
         "                    --modulus, --contact and every --set still win\n"
         "  --skip-missing    series: convert the measurements that are present and\n"
         "                    name each missing one in a warning\n"
         "  --strict          warnings count as errors (exit status 1)\n"
         "  --help            show this text and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Numbers are written with the decimal separator of the user's locale, taken from\n"
         "LC_ALL, LC_NUMERIC or LANG (the first one set), as in the desktop program:\n"
         "LC_ALL=C gives \".\", a German locale \",\". Input files may use either.\n"
         "\n"
         "Before the first INPUT the panel values are checked as the desktop program checks\n"
         "them; any input error stops the run before a file is read.\n"
         "\n"
         "Exit status: 0 every INPUT converted; 1 an input check failed or an INPUT could\n"
         "not be converted or written (the others are still converted); 2 usage error.\n";
}

std::string cliVersionText() { return std::string("kurvato-cli ") + KVT_VERSION_TEXT; }

}  // namespace kvt
