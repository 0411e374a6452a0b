// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliRunner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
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

// Turns command-line arguments into one command run and an exit status, printing results on one
// stream and messages on another. runCli wraps the message stream in an escaping buffer and calls
// runCommand, which parses, checks the settings and output folder, then hands the inputs to a
// runner with fixed settings or with a plan made per file by autoInputPlan. runConversions is a
// sequential loop over inputs, and convertOneInput does the load, list, check and save steps for
// one of them. Failures of one input are printed and recorded in its outcome so that the loop can
// go on, while usage errors end the run before any conversion starts.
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
  std::shared_ptr<const excel::WorkbookData> workbook;
  try {
    *layout = inspectBeforeConversion(aFile, isWorkbookFile(aFile), &workbook);
    suggestion = suggestSettings(*layout);
  } catch (const std::exception& e) {
    suggestion.missing.push_back(e.what());
    layout.reset();
    workbook.reset();
  }
  TAutoSettings settings;
  if (!buildAutoSettings(aOptions, suggestion, settings, error)) {
    plan.refusal = error;
    // The inspection's doubts tell why (units that disagree leave a unit to the user).
    if (layout) {
      for (const std::string& warning : layout->warnings) plan.refusal += "; " + warning;
    }
    return plan;
  }
  plan.modeIndex = settings.modeIndex;
  plan.values = settings.values;
  // The typed results are needed only where a curve takes them: not when every curve of the
  // file states its modulus and hardness (or contact).
  plan.typedResultsNeeded = !(layout && everyCurveStatesResults(*layout));
  plan.layout = std::move(layout);
  plan.workbook = std::move(workbook);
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

void refuseWarnedInput(size_t aWarnings) {
  if (aWarnings == 0) return;
  throw CurveFileRefused(
      "--strict: " + std::to_string(aWarnings) +
      (aWarnings == 1 ? " warning counts as an error" : " warnings count as errors") +
      "; nothing written");
}

namespace {

std::atomic<int> gInterruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onInterruptSignal(int aSignal) { requestInterrupt(aSignal); }

// While it lives, SIGINT and SIGTERM ask the conversions to stop (requestInterrupt); a second
// signal ends the program at once, as without it.
#ifdef _WIN32
// The C library's handlers are reset to the default before each is called, as a second signal
// needs.
class TInterruptHandlers {
 public:
  TInterruptHandlers()
      : fInt(std::signal(SIGINT, onInterruptSignal)),
        fTerm(std::signal(SIGTERM, onInterruptSignal)) {}
  ~TInterruptHandlers() {
    std::signal(SIGINT, fInt);
    std::signal(SIGTERM, fTerm);
  }
  TInterruptHandlers(const TInterruptHandlers&) = delete;
  TInterruptHandlers& operator=(const TInterruptHandlers&) = delete;

 private:
  void (*fInt)(int);
  void (*fTerm)(int);
};
#else
class TInterruptHandlers {
 public:
  TInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, &fInt);
    ::sigaction(SIGTERM, &action, &fTerm);
  }
  ~TInterruptHandlers() {
    ::sigaction(SIGINT, &fInt, nullptr);
    ::sigaction(SIGTERM, &fTerm, nullptr);
  }
  TInterruptHandlers(const TInterruptHandlers&) = delete;
  TInterruptHandlers& operator=(const TInterruptHandlers&) = delete;

 private:
  struct sigaction fInt {};
  struct sigaction fTerm {};
};
#endif

}  // namespace

void requestInterrupt(int aSignal) noexcept { gInterruptSignal.store(aSignal); }

int interruptSignal() noexcept { return gInterruptSignal.load(); }

const char* warningPrefix(TWarningKind aKind, bool aStrict) {
  if (aKind == TWarningKind::note) return "note: ";
  return aStrict ? "error: " : "warning: ";
}

std::string inputMessagePrefix(const std::string& aInput) {
  return std::string(kProgramName) + ": '" + aInput + "': ";
}

void TStreamMessageDialog::displayInputError(int aNumber, const std::string& aText) {
  std::string text = buildInputErrorDisplayText(aNumber, aText);
  std::string shown;
  shown.reserve(text.size() + 64);
  if (!fInput.empty()) {
    shown = inputMessagePrefix(fInput);
    shown.back() = '\n';  // the numbered text starts a line of its own
  }
  for (size_t i = 0; i < text.size(); ++i) {
    shown.push_back(text[i]);
    if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
  }
  if (shown.back() != '\n') shown.push_back('\n');
  // What to type follows the message on a line of its own: the key, its range and an example.
  const std::string hint = inputErrorHint(aNumber, aText);
  if (!hint.empty()) shown += "hint: " + hint + '\n';
  fStream << shown;
  fStream.flush();
}

TInputOutcome convertOneInput(IConversionMode& aMode, const IConversionInputAccessPtr& aInput,
                              const std::string& aFile, std::ostream& aOut, std::ostream& aErr,
                              bool aNullSeparated, const TBeforeSave& aBeforeSave,
                              const TOutputControl& aOutput) {
  TInputOutcome outcome;
  const std::string reason = unpickableReason(aFile);
  if (!reason.empty()) {
    aErr << inputMessagePrefix(aFile) << "cannot open: " << reason << '\n';
    return outcome;
  }
  const auto listPaths = [&](const std::vector<std::string>& aFiles, size_t aCount) {
    for (size_t k = 0; k < aCount; ++k) {
      if (aNullSeparated) {
        aOut << aFiles[k] << '\0';
      } else {
        aOut << nameAsLine(aFiles[k]) << '\n';
      }
    }
  };
  try {
    TFixedFileDialog dialog(aFile);
    if (aMode.loadData(dialog, aInput)) {
      if (!aOutput.folder.empty()) aMode.setCurveFileFolder(aOutput.folder);
      const std::vector<std::string> curveFiles = aMode.getCurveFileNames();
      try {
        // Every check the writing makes comes first, so that a dry run refuses what the real
        // run refuses and a refused input leaves every file as it was.
        if (aOutput.noClobber) {
          for (const std::string& file : curveFiles) {
            os::TFileStatus status;
            if (os::statusOf(file, status, false) == 0) {
              throw CurveFileRefused("'" + nameAsLine(file) +
                                     "' exists and --no-clobber replaces no file; nothing written");
            }
          }
        }
        aMode.checkCurveFiles();
        if (aBeforeSave) aBeforeSave(curveFiles);
        if (aOutput.dryRun) {
          outcome.dryRun = true;
        } else if (aOutput.noClobber) {
          // The check above is repeated by the save itself, in the one step that puts each
          // file in place: a file that appears meanwhile is never replaced.
          aMode.saveNewCurves();
        } else {
          aMode.saveCurves();
        }
        outcome.written = curveFiles.size();
        outcome.ok = true;
      } catch (const CurveFileRefused& e) {
        aErr << inputMessagePrefix(aFile) << e.what() << '\n';
      } catch (const TCurveSaveError& e) {
        outcome.written = e.writtenCount();
        aErr << inputMessagePrefix(aFile) << e.what() << '\n';
      }
      listPaths(curveFiles, outcome.written);
      if (outcome.ok && curveFiles.empty()) {
        aErr << inputMessagePrefix(aFile) << "no measurement found, nothing written\n";
      }
    } else if (!queryErrorOccurred()) {
      // A mode that gives up without a numbered error of its own.
      aErr << inputMessagePrefix(aFile) << "no curve could be converted\n";
    }
  } catch (const TRunInterrupted&) {
    throw;
  } catch (const std::exception& e) {
    aErr << inputMessagePrefix(aFile) << e.what() << '\n';
  }
  return outcome;
}

// aIndex counts from zero and is shown from one: index 0 of 3 prints "[1/3]".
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
  std::optional<TCurveFileClaims> ownClaims;
  if (aClaims == nullptr) aClaims = &ownClaims.emplace(aInputs);
  bool allOk = true;
  for (size_t i = 0; i < aInputs.size(); ++i) {
    // Each input's messages name it: a bus and a handler of its own.
    TMessageBus bus;
    TThreadBusScope scope(bus);
    TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(aErr, aInputs[i]), bus);
    // Warnings never stop a conversion; they leave the exit status alone unless they are to
    // count as errors. Notes never count.
    size_t warningCount = 0;
    const TSubscription warnings = subscribeWarningKinds(
        [&aErr, &warningCount, aStrict](const std::string& aText, TWarningKind aKind) {
          aErr << warningPrefix(aKind, aStrict) << aText << '\n';
          aErr.flush();
          if (aKind == TWarningKind::doubt) ++warningCount;
        },
        bus);
    for (const auto& warning : aWarnings) postWarning("'" + aInputs[i] + "': " + warning);
    for (const auto& note : aNotes) postNote("'" + aInputs[i] + "': " + note);
    const size_t index = aFirstIndex + i;
    TInputOutcome outcome = convertOneInput(aMode, input, aInputs[i], aOut, aErr, aNullSeparated,
                                            [&](const std::vector<std::string>& aFiles) {
                                              if (aStrict) refuseWarnedInput(warningCount);
                                              aClaims->claim(index, aFiles);
                                            });
    if (aStrict && warningCount > 0) outcome.ok = false;
    aOut.flush();
    if (aProgress) writeProgressLine(aErr, i, aInputs.size(), aInputs[i], outcome);
    aErr.flush();
    allOk = allOk && outcome.ok;
  }
  return allOk ? kCliExitOk : kCliExitFailed;
}

namespace {

// Returns a message for the first two inputs that share a stem but lie in different folders, or an
// empty string. For example a/x.csv and b/x.txt conflict, while a/x.csv and a/x.txt pass.
std::string outputFolderConflict(const std::vector<std::string>& aInputs) {
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<std::string, std::string>> byName;  // stem: folder, input
  for (const std::string& input : aInputs) {
    const fs::path path(input);
    std::error_code ec;
    // The parent is taken before links are resolved, so a linked input counts by the folder
    // holding the link, and "./a" and "a" compare equal.
    fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
    if (ec) folder = fs::absolute(path).parent_path().lexically_normal();
    const std::string stem = path.stem().string();
    // emplace keeps the first entry for a stem. Comparing later inputs with that one is enough,
    // since all accepted ones share its folder.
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
  const auto& commands = cliCommandNames();
  const bool command = !aArgs.empty() && aArgs.front() != "convert" && aArgs.front() != "help" &&
                       std::find(commands.begin(), commands.end(), aArgs.front()) != commands.end();
  TCliOptions options;
  std::string error;
  if (!parseCommandLine(aArgs, options, error)) {
    aErr << kProgramName << ": " << error << "\nTry '" << kProgramName
         << (command ? " " + aArgs.front() : std::string()) << " --help' for more information.\n";
    return kCliExitUsage;
  }
  if (options.action == TCliAction::help) {
    aOut << commandHelpText(options.helpTopic);
    return kCliExitOk;
  }
  if (options.action == TCliAction::listProfiles) {
    aOut << listProfilesText();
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
  const TInterruptHandlers interruptHandlers;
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
  // No put area is set up, so single characters arrive here. An eof argument carries nothing to
  // write and is answered with a value that means success.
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
    // Success is judged by the escaped length but reported in the caller's units: a tab goes out
    // as two characters and must still return 1, or the stream would take the write as failed.
    return fTarget->sputn(text.data(), size) == size ? aCount : 0;
  }
  int sync() override { return fTarget->pubsync(); }

 private:
  std::streambuf* fTarget;
};

}  // namespace

// Exceptions from the command end here as a message and a failed status. Only aErr is escaped;
// aOut passes through unchanged, which the NUL-separated paths need.
int runCli(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr,
           bool aProgress) {
  TEscapingBuffer escaping(aErr.rdbuf());
  std::ostream err(&escaping);
  // Starts as failed so that none of the handlers has to set it.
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
  // Cleared so that a nonzero value after the flush stems from the flush and not from some earlier
  // call.
  errno = 0;
  aOut.flush();
  if (!aOut) {
    // Copied before the message is written, as that output may itself change errno.
    const int error = errno;  // 0 when the stream failed before
    err << kProgramName << ": cannot write to standard output"
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    // Overrides even a successful run, because a caller reading the paths would otherwise take a
    // cut-off list as complete.
    status = kCliExitFailed;
  }
  err.flush();
  return status;
}

}  // namespace kvt
