// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run of kurvato-cli: every INPUT through the active mode, as the desktop
// program runs one "load data" per picked file, with errors on a text stream.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/cliOptions.h"
#include "errors/errorDisplay.h"
#include "errors/warnings.h"
#include "inspect/fileInspection.h"
#include "modes/conversionModeInterface.h"
#include "modes/curveFileGuard.h"
#include "modes/layoutSettings.h"
#include "modes/panelValues.h"

namespace kvt {

// Exit statuses of kurvato-cli.
inline constexpr int kCliExitOk = 0;
inline constexpr int kCliExitFailed = 1;
inline constexpr int kCliExitUsage = 2;
// A run stopped by a signal exits with 128 + the signal's number (130 for SIGINT).
inline constexpr int kCliExitSignalBase = 128;

// Asks the conversions to stop (async-signal-safe): no input starts converting and none writes
// a curve file after the call; an input writing its files finishes them.
void requestInterrupt(int aSignal) noexcept;
// The signal of the last requestInterrupt, 0 when none was made.
int interruptSignal() noexcept;

// Stands for an input the run left out because it was interrupted.
class TRunInterrupted : public std::runtime_error {
 public:
  TRunInterrupted() : std::runtime_error("interrupted") {}
};

// Shows each numbered error as one block of lines on a stream: "input error N: " + the text,
// the additional text on its own line ("Message: ..."), each line as the box shows it (its LF
// CR line break becomes a plain line feed), then what to type on a line of its own
// ("hint: ..."). Errors about one input (aInput not empty) are led by a line naming the program
// and the input: "kurvato-cli: 'x.txt':".
class TStreamMessageDialog : public IMessageDialog {
 public:
  explicit TStreamMessageDialog(std::ostream& aStream, std::string aInput = std::string())
      : fStream(aStream), fInput(std::move(aInput)) {}
  void displayInputError(int aNumber, const std::string& aText) override;

 private:
  std::ostream& fStream;
  std::string fInput;
};

// "kurvato-cli: 'x.txt': ", the start of every message about the input x.txt.
std::string inputMessagePrefix(const std::string& aInput);

// What converting one input gave: whether it converted and saved completely, and how many
// curve files it wrote.
struct TInputOutcome {
  bool ok = false;
  size_t written = 0;
  bool dryRun = false;  // nothing written: "written" counts the files that would be
};

// Where and whether curve files are written: --output-dir, --no-clobber, --dry-run.
struct TOutputControl {
  std::string folder;  // empty: beside the input
  bool noClobber = false;
  bool dryRun = false;
};

// Called with the paths of the curve files just before they are saved (or, in a dry run, would
// be); a CurveFileRefused it throws is reported as the save's refusal and nothing is written.
using TBeforeSave = std::function<void(const std::vector<std::string>&)>;

// One input as runConversions converts each: the mode's loadData with a dialog selecting the
// file, then every check before writing (--no-clobber, the mode's checks of its curve files,
// aBeforeSave), then saveCurves; written paths to aOut, one per line, the command line's own
// messages to aErr (numbered errors go to the handler on the bus). A dry run makes the same
// checks and lists the paths, but writes nothing. Call postReset before.
TInputOutcome convertOneInput(IConversionMode& aMode, const IConversionInputAccessPtr& aInput,
                              const std::string& aFile, std::ostream& aOut, std::ostream& aErr,
                              bool aNullSeparated = false, const TBeforeSave& aBeforeSave = {},
                              const TOutputControl& aOutput = {});
// "[i/n] file: k curve file(s) written" or "... failed".
void writeProgressLine(std::ostream& aErr, size_t aIndex, size_t aCount, const std::string& aFile,
                       const TInputOutcome& aOutcome);

// Checks the panel values once for the mode, then converts every input in turn: the mode's
// loadData with a dialog selecting that one file, then saveCurves. Written curve files go to
// aOut, one path per line (nameAsLine: a name holding a control character is escaped), or
// with aNullSeparated each path as it is followed by a NUL character; errors to aErr; with
// aProgress a line per input on aErr as well. Needs an error handler on the process bus.
// Returns kCliExitOk or kCliExitFailed.
// Each warning goes to aErr as "warning: " + text; with aStrict as "error: " + text, and the
// input it came with counts as failed. A note goes as "note: " + text and never counts.
// aWarnings and aNotes are posted as warnings and notes about each input before it is
// converted. An input whose curve file would replace a curve file of an earlier input or
// another input of the call is refused whole (TCurveFileClaims); aClaims, when given, holds
// the claims of the whole call, in which aInputs start at aFirstIndex.
int runConversions(IConversionMode& aMode, const TPanelValues& aValues,
                   const std::vector<std::string>& aInputs, std::ostream& aOut, std::ostream& aErr,
                   bool aProgress, bool aNullSeparated = false, bool aStrict = false,
                   const std::vector<std::string>& aWarnings = {},
                   const std::vector<std::string>& aNotes = {}, TCurveFileClaims* aClaims = nullptr,
                   size_t aFirstIndex = 0);

// The prefix of a warning's line on the error stream: "note: " for a note, otherwise
// "warning: ", or "error: " with --strict.
const char* warningPrefix(TWarningKind aKind, bool aStrict);

// With --strict, called before an input's curve files are written: throws CurveFileRefused
// when aWarnings (the warnings posted about the input so far) is not 0, whatever they say.
void refuseWarnedInput(size_t aWarnings);

// How one input is converted: its mode and panel values, and what is known of it beforehand.
struct TInputPlan {
  int modeIndex = 0;  // index into createModes()
  TPanelValues values;
  // Posted as warnings and notes about the input (prefixed with its name) before it converts.
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  // The input's inspection, which its conversion uses instead of inspecting it again, and the
  // cells of a workbook it read, which the conversion uses instead of reading it again.
  std::shared_ptr<const TFileLayout> layout;
  std::shared_ptr<const excel::WorkbookData> workbook;
  // The values are checked for this input alone (they differ from input to input).
  bool checkValues = false;
  // Some curve takes the typed results; false when every curve states its own, so that typed
  // values of 0 are no error.
  bool typedResultsNeeded = true;
  // When not empty the input is not converted, and this is why ("layout not recognised, ...").
  std::string refusal;
};

// Plans an input; called on a worker thread, once per input. May throw: the input then fails
// with the exception's message.
using TInputPlanner = std::function<TInputPlan(const std::string& aFile)>;

struct TRunOptions {
  bool progress = false;
  bool nullSeparated = false;
  bool strict = false;  // warnings count as errors: the input they came with fails
  unsigned jobs = 1;    // inputs converted at the same time
  bool quiet = false;   // no warnings and notes (a warning that --strict makes an error stays)
  TOutputControl output;
};

// The one conversion flow: each input planned by aPlanner and converted with a mode of its
// own, up to aOptions.jobs at the same time, and reported in input order exactly as one after
// the other would report it (paths on aOut; messages, warnings and progress lines on aErr, whole
// and in their input's place). Threads that jobs leave over when there are fewer inputs go to
// the pieces of each input. Returns kCliExitOk or kCliExitFailed.
int runInputs(const TInputPlanner& aPlanner, const std::vector<std::string>& aInputs,
              std::ostream& aOut, std::ostream& aErr, const TRunOptions& aOptions);

// runInputs with the settings given: one mode and one set of values for every input, checked
// once before any input is read (input errors go to the handler on the process bus).
int runGivenSettings(int aModeIndex, const TPanelValues& aValues,
                     const std::vector<std::string>& aInputs, std::ostream& aOut,
                     std::ostream& aErr, const TRunOptions& aOptions);

// The plan of --auto for one input (autoSettings.h): its inspection decides the mode and the
// settings the command line leaves open; an input whose layout is not recognised is refused.
TInputPlan autoInputPlan(const TCliOptions& aOptions, const std::string& aFile);

// Why the inputs cannot go into one output folder: two inputs of one name (without extension)
// from different folders would write curve files of the same names. "" when they can.
std::string outputFolderConflict(const std::vector<std::string>& aInputs);

// The whole program behind main(): options, settings, error handler, modes, conversions.
int runCli(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr,
           bool aProgress);

}  // namespace kvt
