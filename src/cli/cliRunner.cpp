// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <streambuf>
#include <thread>

#include "cli/autoSettings.h"
#include "cli/cliOptions.h"
#include "cli/inspectCommand.h"
#include "cli/settingsKeys.h"
#include "errors/errorUtil.h"
#include "errors/standardErrorHandler.h"
#include "errors/warnings.h"
#include "model/orderedTasks.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/fixedFileDialog.h"
#include "modes/inputChecks.h"
#include "modes/modeTable.h"
#include "modes/multiCurveConversion.h"
#include "platform/osFiles.h"

namespace kvt {

namespace {

constexpr const char* kProgramName = "kurvato-cli";

// Why a file cannot be picked in a file dialog (missing, a folder, ...); empty when it can.
std::string unpickableReason(const std::string& aFileName) {
  os::TFileStatus status;
  if (const int error = os::statusOf(aFileName, status); error != 0) return std::strerror(error);
  if (status.kind == os::TFileKind::folder) return std::strerror(EISDIR);
  if (status.kind != os::TFileKind::regular) return "not a regular file";
  return std::string();
}

}  // namespace

TInputPlan autoInputPlan(const TCliOptions& aOptions, const std::string& aFile) {
  TInputPlan plan;
  std::string error;
  if (!unpickableReason(aFile).empty()) {
    // The conversion reports why the file cannot be opened.
    if (!buildPanelValues(aOptions, plan.values, error)) {
      plan.refusal = error;
      return plan;
    }
    plan.modeIndex = aOptions.modeIndex.value_or(defaultModeIndex(plan.values));
    return plan;
  }
  TSuggestion suggestion;
  auto layout = std::make_shared<TFileLayout>();
  try {
    *layout = inspectBeforeConversion(aFile, isWorkbookFile(aFile));
    suggestion = suggestSettings(*layout);
  } catch (const std::exception& e) {
    suggestion.missing.push_back(e.what());
    layout.reset();
  }
  TAutoSettings settings;
  if (!buildAutoSettings(aOptions, suggestion, settings, error)) {
    plan.refusal = error;
    return plan;
  }
  plan.modeIndex = settings.modeIndex;
  plan.values = settings.values;
  // The typed results are needed only where a curve takes them: not when every curve of the
  // file states its modulus and hardness (or contact).
  plan.typedResultsNeeded = !(layout && everyCurveStatesResults(*layout));
  plan.layout = std::move(layout);
  plan.checkValues = true;
  plan.warnings = std::move(settings.warnings);
  plan.notes = std::move(settings.notes);
  // Typed results that stand in are the user's input, named in a note. A series with "none"
  // result columns takes them unchecked: a 0 there, as on a first start, is no one's input.
  if (settings.typedResultsUsed && !modeInfo(plan.modeIndex).create()->usesResultInputs() &&
      !typedResultsGiven(plan.values)) {
    plan.warnings.push_back(
        "the typed results stand in for the file's, but the modulus or contact value typed is 0");
  }
  return plan;
}

const char* warningPrefix(TWarningKind aKind, bool aStrict) {
  if (aKind == TWarningKind::note) return "note: ";
  return aStrict ? "error: " : "warning: ";
}

void TStreamMessageDialog::displayInputError(int aNumber, const std::string& aText) {
  std::string text = buildInputErrorDisplayText(aNumber, aText);
  std::string shown;
  shown.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    shown.push_back(text[i]);
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  // What to type follows the message: the key, its range and an example.
  const std::string hint = inputErrorHint(aNumber, aText);
  if (!hint.empty()) {
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    shown += ' ' + hint;
  }
  fStream << shown << '\n';
  fStream.flush();
}

TInputOutcome convertOneInput(IConversionMode& aMode, const IConversionInputAccessPtr& aInput,
                              const std::string& aFile, std::ostream& aOut, std::ostream& aErr,
                              bool aNullSeparated, const TBeforeSave& aBeforeSave,
                              const TOutputControl& aOutput) {
  TInputOutcome outcome;
  const std::string reason = unpickableReason(aFile);
  if (!reason.empty()) {
    aErr << kProgramName << ": cannot open '" << aFile << "': " << reason << '\n';
    return outcome;
  }
  try {
    TFixedFileDialog dialog(aFile);
    if (aMode.loadData(dialog, aInput)) {
      if (!aOutput.folder.empty()) aMode.setCurveFileFolder(aOutput.folder);
      const std::vector<std::string> curveFiles = aMode.getCurveFileNames();
      if (aOutput.dryRun) {
        for (const std::string& file : curveFiles) {
          if (aNullSeparated) {
            aOut << file << '\0';
          } else {
            aOut << nameAsLine(file) << '\n';
          }
        }
        outcome.ok = true;
        outcome.dryRun = true;
        outcome.written = curveFiles.size();
        return outcome;
      }
      if (aOutput.noClobber) {
        for (const std::string& file : curveFiles) {
          os::TFileStatus status;
          if (os::statusOf(file, status, false) == 0) {
            aErr << kProgramName << ": '" << file
                 << "' exists and --no-clobber replaces no file; nothing of '" << aFile
                 << "' written\n";
            return outcome;
          }
        }
      }
      try {
        if (aBeforeSave) aBeforeSave(curveFiles);
        // Under --no-clobber the check above is repeated by the save itself, in the one step
        // that puts each file in place: a file that appears meanwhile is never replaced.
        if (aOutput.noClobber) {
          aMode.saveNewCurves();
        } else {
          aMode.saveCurves();
        }
        outcome.written = curveFiles.size();
        outcome.ok = true;
      } catch (const CurveFileRefused& e) {
        aErr << kProgramName << ": " << e.what() << '\n';
      } catch (const TCurveSaveError& e) {
        outcome.written = e.writtenCount();
        aErr << kProgramName << ": " << e.what() << '\n';
      }
      for (size_t k = 0; k < outcome.written; ++k) {
        if (aNullSeparated) {
          aOut << curveFiles[k] << '\0';
        } else {
          aOut << nameAsLine(curveFiles[k]) << '\n';
        }
      }
      if (outcome.ok && curveFiles.empty()) {
        aErr << kProgramName << ": '" << aFile << "': no measurement found, nothing written\n";
      }
    } else if (!queryErrorOccurred()) {
      // A mode that gives up without a numbered error of its own.
      aErr << kProgramName << ": '" << aFile << "': no curve could be converted\n";
    }
  } catch (const std::exception& e) {
    aErr << kProgramName << ": '" << aFile << "': " << e.what() << '\n';
  }
  return outcome;
}

void writeProgressLine(std::ostream& aErr, size_t aIndex, size_t aCount, const std::string& aFile,
                       const TInputOutcome& aOutcome) {
  aErr << "[" << (aIndex + 1) << "/" << aCount << "] " << aFile << ": "
       << (aOutcome.ok ? std::to_string(aOutcome.written) + (aOutcome.dryRun
                                                                 ? " curve file(s) would be written"
                                                                 : " curve file(s) written")
                       : std::string("failed"))
       << '\n';
}

int runConversions(IConversionMode& aMode, const TPanelValues& aValues,
                   const std::vector<std::string>& aInputs, std::ostream& aOut, std::ostream& aErr,
                   bool aProgress, bool aNullSeparated, bool aStrict,
                   const std::vector<std::string>& aWarnings,
                   const std::vector<std::string>& aNotes, TCurveFileClaims* aClaims,
                   size_t aFirstIndex) {
  postReset();
  checkInputs(aMode, aValues);
  if (queryErrorOccurred()) return kCliExitFailed;

  const IConversionInputAccessPtr input = createPanelInputAccess(aValues);
  // Warnings never stop a conversion; they leave the exit status alone unless they are to
  // count as errors. Notes never count.
  size_t warningCount = 0;
  const TSubscription warnings = subscribeWarningKinds(
      [&aErr, &warningCount, aStrict](const std::string& aText, TWarningKind aKind) {
        aErr << warningPrefix(aKind, aStrict) << aText << '\n';
        aErr.flush();
        if (aKind == TWarningKind::doubt) ++warningCount;
      });
  std::optional<TCurveFileClaims> ownClaims;
  if (aClaims == nullptr) aClaims = &ownClaims.emplace(aInputs);
  bool allOk = true;
  for (size_t i = 0; i < aInputs.size(); ++i) {
    postReset();
    warningCount = 0;
    for (const auto& warning : aWarnings) postWarning("'" + aInputs[i] + "': " + warning);
    for (const auto& note : aNotes) postNote("'" + aInputs[i] + "': " + note);
    const size_t index = aFirstIndex + i;
    TInputOutcome outcome = convertOneInput(
        aMode, input, aInputs[i], aOut, aErr, aNullSeparated,
        [&](const std::vector<std::string>& aFiles) { aClaims->claim(index, aFiles); });
    if (aStrict && warningCount > 0) outcome.ok = false;
    aOut.flush();
    if (aProgress) writeProgressLine(aErr, i, aInputs.size(), aInputs[i], outcome);
    aErr.flush();
    allOk = allOk && outcome.ok;
  }
  return allOk ? kCliExitOk : kCliExitFailed;
}

namespace {

std::string outputFolderConflict(const std::vector<std::string>& aInputs) {
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<std::string, std::string>> byName;  // stem: folder, input
  for (const std::string& input : aInputs) {
    const fs::path path(input);
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
    if (ec) folder = fs::absolute(path).parent_path().lexically_normal();
    const std::string stem = path.stem().string();
    const auto [it, inserted] = byName.emplace(stem, std::make_pair(folder.string(), input));
    if (!inserted && it->second.first != folder.string()) {
      return "'" + it->second.second + "' and '" + input +
             "' come from different folders but would write curve files of the same names; "
             "nothing written (convert them into different folders)";
    }
  }
  return std::string();
}

int runCommand(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr,
               bool aProgress) {
  const bool inspect = !aArgs.empty() && aArgs.front() == "inspect";
  TCliOptions options;
  std::string error;
  if (!parseCommandLine(aArgs, options, error)) {
    aErr << kProgramName << ": " << error << "\nTry '" << kProgramName
         << (inspect ? " inspect" : "") << " --help' for more information.\n";
    return kCliExitUsage;
  }
  if (options.action == TCliAction::help) {
    aOut << (inspect ? inspectHelpText() : cliHelpText());
    return kCliExitOk;
  }
  if (options.action == TCliAction::inspect) {
    return inspectFiles(options.inputs, options.json, aOut, aErr);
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
  if (options.action == TCliAction::listKeys) {
    aOut << listKeysText(values);
    return kCliExitOk;
  }
  TOutputControl output{options.outputDir.value_or(std::string()), options.noClobber,
                        options.dryRun};
  if (!output.folder.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(output.folder, ec)) {
      aErr << kProgramName << ": --output-dir '" << output.folder << "': "
           << (std::filesystem::exists(output.folder, ec) ? "not a folder" : "no such folder")
           << '\n';
      return kCliExitUsage;
    }
    const std::string conflict = outputFolderConflict(options.inputs);
    if (!conflict.empty()) {
      aErr << kProgramName << ": --output-dir: " << conflict << '\n';
      return kCliExitUsage;
    }
  }
  TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(aErr));
  const unsigned jobs =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  const TRunOptions run{aProgress && !options.quiet,
                        options.nullSeparated,
                        options.strict,
                        jobs,
                        options.quiet,
                        output};
  if (options.autoDetect) {
    return runInputs([&options](const std::string& aFile) { return autoInputPlan(options, aFile); },
                     options.inputs, aOut, aErr, run);
  }
  return runGivenSettings(options.modeIndex.value_or(defaultModeIndex(values)), values,
                          options.inputs, aOut, aErr, run);
}

// Writes what reaches it to another stream buffer with every control character but the line
// feed escaped (\t, \r, \xNN), so that a file name or a column title cannot move the cursor,
// clear the screen or retitle the window of the terminal that shows the messages.
class TEscapingBuffer : public std::streambuf {
 public:
  explicit TEscapingBuffer(std::streambuf* aTarget) : fTarget(aTarget) {}

 protected:
  int_type overflow(int_type aChar) override {
    if (traits_type::eq_int_type(aChar, traits_type::eof())) return traits_type::not_eof(aChar);
    const char c = traits_type::to_char_type(aChar);
    const std::string text = controlsEscaped(std::string_view(&c, 1));
    const auto size = static_cast<std::streamsize>(text.size());
    return fTarget->sputn(text.data(), size) == size ? aChar : traits_type::eof();
  }
  std::streamsize xsputn(const char* aData, std::streamsize aCount) override {
    const std::string text =
        controlsEscaped(std::string_view(aData, static_cast<std::size_t>(aCount)));
    const auto size = static_cast<std::streamsize>(text.size());
    return fTarget->sputn(text.data(), size) == size ? aCount : 0;
  }
  int sync() override { return fTarget->pubsync(); }

 private:
  std::streambuf* fTarget;
};

}  // namespace

int runCli(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr,
           bool aProgress) {
  TEscapingBuffer escaping(aErr.rdbuf());
  std::ostream err(&escaping);
  int status = kCliExitFailed;
  try {
    status = runCommand(aArgs, aOut, err, aProgress);
  } catch (const std::bad_alloc&) {
    err << kProgramName << ": out of memory\n";
  } catch (const std::exception& e) {
    err << kProgramName << ": " << e.what() << '\n';
  } catch (...) {
    err << kProgramName << ": unknown failure\n";
  }
  errno = 0;
  aOut.flush();
  if (!aOut) {
    const int error = errno;  // 0 when the stream failed before
    err << kProgramName << ": cannot write to standard output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    status = kCliExitFailed;
  }
  err.flush();
  return status;
}

}  // namespace kvt
