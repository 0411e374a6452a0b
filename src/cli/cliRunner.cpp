#include "cli/cliRunner.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "cli/autoSettings.h"
#include "cli/cliOptions.h"
#include "cli/inspectCommand.h"
#include "errors/errorUtil.h"
#include "errors/standardErrorHandler.h"
#include "errors/warnings.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/inputChecks.h"

namespace kvt {

namespace {

constexpr const char* kProgramName = "kurvato-cli";

// The open dialog of the command line: every selectFiles "picks" the one given file.
class TFixedFileDialog : public IDelphiOpenDialog {
 public:
  explicit TFixedFileDialog(std::string aFileName) : fFileName(std::move(aFileName)) {}
  bool selectFiles() override { return true; }
  std::vector<std::string> getSelectedFileNames() override { return {fFileName}; }
  void setFilterAndDefaultExtension(const std::string&, const std::string&) override {}
  void setTitle(const std::string&) override {}
  void allowMultiSelection(bool) override {}

 private:
  std::string fFileName;
};

// Why a file cannot be picked in a file dialog (missing, a folder, ...); empty when it can.
std::string unpickableReason(const std::string& aFileName) {
  struct stat st {};
  if (::stat(aFileName.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return std::string();
}

// Number of curve files written before saveCurves failed with aMessage: the writer's error
// names the file it could not write ('<file>'); the ones before it in the list were written.
size_t writtenBeforeFailure(const std::vector<std::string>& aFiles, const std::string& aMessage) {
  for (size_t i = 0; i < aFiles.size(); ++i) {
    if (aMessage.find("'" + aFiles[i] + "'") != std::string::npos) return i;
  }
  return 0;
}

}  // namespace

int runAutoConversions(const TCliOptions& aOptions, const std::vector<IConversionModePtr>& aModes,
                       std::ostream& aOut, std::ostream& aErr, bool aProgress) {
  bool allOk = true;
  for (const std::string& file : aOptions.inputs) {
    TAutoSettings settings;
    std::string error;
    if (unpickableReason(file).empty()) {
      TSuggestion suggestion;
      try {
        suggestion = suggestSettings(inspectFile(file));
      } catch (const std::exception& e) {
        suggestion.missing.push_back(e.what());
      }
      if (!buildAutoSettings(aOptions, suggestion, settings, error)) {
        aErr << kProgramName << ": '" << file << "': " << error << '\n';
        allOk = false;
        continue;
      }
    } else {
      // runConversions reports why the file cannot be opened.
      if (!buildPanelValues(aOptions, settings.values, error)) return kCliExitUsage;
      settings.modeIndex = aOptions.modeIndex.value_or(defaultModeIndex(settings.values));
    }
    const int status = runConversions(*aModes.at(static_cast<size_t>(settings.modeIndex)),
                                      settings.values, {file}, aOut, aErr, aProgress,
                                      aOptions.nullSeparated, aOptions.strict, settings.notes);
    allOk = allOk && status == kCliExitOk;
  }
  return allOk ? kCliExitOk : kCliExitFailed;
}

void TStreamMessageDialog::displayInputError(int aNumber, const std::string& aText) {
  std::string text = buildInputErrorDisplayText(aNumber, aText);
  std::string shown;
  shown.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    shown.push_back(text[i]);
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  fStream << shown << '\n';
  fStream.flush();
}

int runConversions(IConversionMode& aMode, const TPanelValues& aValues,
                   const std::vector<std::string>& aInputs, std::ostream& aOut, std::ostream& aErr,
                   bool aProgress, bool aNullSeparated, bool aStrict,
                   const std::vector<std::string>& aNotes) {
  postReset();
  checkInputs(aMode, aValues);
  if (queryErrorOccurred()) return kCliExitFailed;

  const IConversionInputAccessPtr input = createPanelInputAccess(aValues);
  // Warnings never stop a conversion; they leave the exit status alone unless they are to
  // count as errors.
  size_t warningCount = 0;
  const TSubscription warnings =
      subscribeWarnings([&aErr, &warningCount, aStrict](const std::string& aText) {
        aErr << (aStrict ? "error: " : "warning: ") << aText << '\n';
        aErr.flush();
        ++warningCount;
      });
  bool allOk = true;
  for (size_t i = 0; i < aInputs.size(); ++i) {
    const std::string& file = aInputs[i];
    postReset();
    warningCount = 0;
    for (const auto& note : aNotes) postWarning("'" + file + "': " + note);
    bool ok = false;
    size_t written = 0;
    const std::string reason = unpickableReason(file);
    if (!reason.empty()) {
      aErr << kProgramName << ": cannot open '" << file << "': " << reason << '\n';
    } else {
      try {
        TFixedFileDialog dialog(file);
        if (aMode.loadData(dialog, input)) {
          const std::vector<std::string> curveFiles = aMode.getCurveFileNames();
          try {
            aMode.saveCurves();
            written = curveFiles.size();
            ok = true;
          } catch (const CurveFileRefused& e) {
            aErr << kProgramName << ": " << e.what() << '\n';
          } catch (const std::exception& e) {
            written = writtenBeforeFailure(curveFiles, e.what());
            aErr << kProgramName << ": " << e.what() << '\n';
          }
          for (size_t k = 0; k < written; ++k) {
            if (aNullSeparated) {
              aOut << curveFiles[k] << '\0';
            } else {
              aOut << nameAsLine(curveFiles[k]) << '\n';
            }
          }
          if (ok && curveFiles.empty()) {
            aErr << kProgramName << ": '" << file << "': no measurement found, nothing written\n";
          }
        } else if (!queryErrorOccurred()) {
          // A mode that gives up without a numbered error of its own.
          aErr << kProgramName << ": '" << file << "': no curve could be converted\n";
        }
      } catch (const std::exception& e) {
        aErr << kProgramName << ": '" << file << "': " << e.what() << '\n';
      }
    }
    if (aStrict && warningCount > 0) ok = false;
    aOut.flush();
    if (aProgress) {
      aErr << "[" << (i + 1) << "/" << aInputs.size() << "] " << file << ": "
           << (ok ? std::to_string(written) + " curve file(s) written" : std::string("failed"))
           << '\n';
    }
    aErr.flush();
    allOk = allOk && ok;
  }
  return allOk ? kCliExitOk : kCliExitFailed;
}

int runCli(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr,
           bool aProgress) {
  if (!aArgs.empty() && aArgs.front() == "inspect") {
    return runInspectCommand({aArgs.begin() + 1, aArgs.end()}, aOut, aErr);
  }
  if (aArgs.size() == 1 && aArgs.front() == "--list-keys") {
    aOut << listKeysText();
    return kCliExitOk;
  }
  TCliOptions options;
  std::string error;
  if (!parseCommandLine(aArgs, options, error)) {
    aErr << kProgramName << ": " << error << "\nTry '" << kProgramName
         << " --help' for more information.\n";
    return kCliExitUsage;
  }
  if (options.action == TCliAction::help) {
    aOut << cliHelpText();
    return kCliExitOk;
  }
  if (options.action == TCliAction::version) {
    aOut << cliVersionText() << '\n';
    return kCliExitOk;
  }
  TPanelValues values;
  if (!buildPanelValues(options, values, error)) {
    aErr << kProgramName << ": " << error << '\n';
    return kCliExitUsage;
  }
  TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(aErr));
  const std::vector<IConversionModePtr> modes = createModes();
  if (options.autoDetect) return runAutoConversions(options, modes, aOut, aErr, aProgress);
  const int modeIndex = options.modeIndex.value_or(defaultModeIndex(values));
  return runConversions(*modes.at(static_cast<size_t>(modeIndex)), values, options.inputs, aOut,
                        aErr, aProgress, options.nullSeparated, options.strict);
}

}  // namespace kvt
