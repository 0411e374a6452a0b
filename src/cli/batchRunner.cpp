// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion flow of kurvato-cli: every input planned (its mode and settings, given or
// detected), converted and reported, several at once, as one after the other.
//
// Each input is converted on a worker thread with a mode object, a message bus, an error
// handler and two text buffers of its own; the buffers are written to the real streams on the
// calling thread in input order, so standard output lists the paths in input order and every
// message stays whole and in its input's place. At most a few inputs per thread are started
// and not yet reported, and a finished input keeps nothing but its text, so memory follows the
// work in flight, not the number of inputs. An input whose curve file an earlier input writes,
// or that would replace an input of the call, is refused as one at a time refuses it: an input
// saves only after every earlier input has said which files it writes.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "cli/cliRunner.h"
#include "errors/errorUtil.h"
#include "errors/standardErrorHandler.h"
#include "errors/warnings.h"
#include "model/orderedTasks.h"
#include "modes/curveFileGuard.h"
#include "modes/inputChecks.h"
#include "modes/modeTable.h"

namespace kvt {

namespace {

// Inputs started ahead of the one reported, per thread.
constexpr std::size_t kInputsAheadPerThread = 2;

// The claims of the inputs' curve files in input order (TCurveFileClaims), whatever order
// the inputs reach their saves in.
class TSaveOrder {
 public:
  explicit TSaveOrder(const std::vector<std::string>& aInputs)
      : fClaims(aInputs), fSettled(aInputs.size()) {}

  // Input aIndex is about to write aFiles: waits until every earlier input has claimed its
  // files or given up, then claims them (CurveFileRefused when an earlier input or another
  // input of the call has one of them). Earlier inputs never wait for later ones and start
  // first, so this always ends.
  void beforeSave(std::size_t aIndex, const std::vector<std::string>& aFiles) {
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [&] {
      return std::all_of(fSettled.begin(), fSettled.begin() + static_cast<std::ptrdiff_t>(aIndex),
                         [](bool aSettled) { return aSettled; });
    });
    struct TSettle {
      TSaveOrder& order;
      std::size_t index;
      ~TSettle() {
        order.fSettled[index] = true;
        order.fChanged.notify_all();
      }
    } settle{*this, aIndex};
    fClaims.claim(aIndex, aFiles);
  }

  // Input aIndex claims nothing more (whether it saved, failed or never got that far).
  void done(std::size_t aIndex) {
    std::lock_guard lock(fMutex);
    fSettled[aIndex] = true;
    fChanged.notify_all();
  }

 private:
  std::mutex fMutex;
  std::condition_variable fChanged;
  TCurveFileClaims fClaims;
  std::vector<bool> fSettled;
};

struct TInputReport {
  std::string out;
  std::string err;
  TInputOutcome outcome;
  bool interrupted = false;  // left out: the run was interrupted before it wrote anything
};

}  // namespace

int runInputs(const TInputPlanner& aPlanner, const std::vector<std::string>& aInputs,
              std::ostream& aOut, std::ostream& aErr, const TRunOptions& aOptions) {
  const unsigned jobs = std::max(aOptions.jobs, 1u);
  const unsigned workers =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(jobs, aInputs.size())));
  // The threads left over go to the pieces of each input (the sheets of a workbook).
  const unsigned before = conversionThreads();
  setConversionThreads(std::max(1u, jobs / workers));

  TSaveOrder saveOrder(aInputs);
  bool allOk = true;
  std::size_t done = 0;  // inputs reported
  try {
    runOrdered<TInputReport>(
        aInputs.size(), workers, kInputsAheadPerThread * workers,
        [&](std::size_t i) {
          struct TDone {
            TSaveOrder& order;
            std::size_t index;
            ~TDone() { order.done(index); }
          } doneGuard{saveOrder, i};
          TMessageBus bus;
          TThreadBusScope scope(bus);
          std::ostringstream out;
          std::ostringstream err;
          const std::string& file = aInputs[i];
          TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(err, file), bus);
          // Doubts count against the input with --strict; notes never do.
          std::size_t doubts = 0;
          const TSubscription warnings = subscribeWarningKinds(
              [&err, &doubts, &aOptions](const std::string& aText, TWarningKind aKind) {
                const bool error = aOptions.strict && aKind == TWarningKind::doubt;
                if (!aOptions.quiet || error) {
                  err << warningPrefix(aKind, aOptions.strict) << aText << '\n';
                }
                if (aKind == TWarningKind::doubt) ++doubts;
              },
              bus);
          TInputReport report;
          if (interruptSignal() != 0) {
            report.interrupted = true;
            return report;
          }
          try {
            const TInputPlan plan = aPlanner(file);
            if (!plan.refusal.empty()) {
              err << inputMessagePrefix(file) << plan.refusal << '\n';
            } else {
              const IConversionModePtr mode = modeInfo(plan.modeIndex).create();
              postReset(bus);
              if (plan.checkValues) checkInputs(*mode, plan.values, plan.typedResultsNeeded);
              if (!queryErrorOccurred(bus)) {
                for (const auto& w : plan.warnings) postWarning("'" + file + "': " + w, bus);
                for (const auto& n : plan.notes) postNote("'" + file + "': " + n, bus);
                report.outcome = convertOneInput(
                    *mode, createPanelInputAccess(plan.values, file, plan.layout, plan.workbook),
                    file, out, err, aOptions.nullSeparated,
                    [&](const std::vector<std::string>& aFiles) {
                      // Whatever --strict makes an error is decided before anything is
                      // written, and the input then claims no file.
                      if (aOptions.strict) refuseWarnedInput(doubts);
                      if (interruptSignal() != 0) throw TRunInterrupted();
                      saveOrder.beforeSave(i, aFiles);
                      // An input is interrupted only before it settles, so every input after
                      // it sees the request here and writes nothing either.
                      if (interruptSignal() != 0) throw TRunInterrupted();
                    },
                    aOptions.output);
                if (aOptions.strict && doubts > 0) report.outcome.ok = false;
              }
            }
          } catch (const TRunInterrupted&) {
            report = TInputReport();
            report.interrupted = true;
            return report;
          } catch (const std::exception& e) {
            err << inputMessagePrefix(file) << e.what() << '\n';
            report.outcome.ok = false;
          }
          report.out = out.str();
          report.err = err.str();
          return report;
        },
        [&](std::size_t i, TInputReport aReport) {
          // The inputs after an interrupted one wrote nothing: they are left out.
          if (aReport.interrupted) return false;
          ++done;
          aOut << aReport.out;
          aOut.flush();
          aErr << aReport.err;
          if (aOptions.progress) {
            writeProgressLine(aErr, i, aInputs.size(), aInputs[i], aReport.outcome);
          }
          aErr.flush();
          allOk = allOk && aReport.outcome.ok;
          return true;
        });
  } catch (...) {
    setConversionThreads(before);
    throw;
  }
  setConversionThreads(before);
  if (done < aInputs.size() && interruptSignal() != 0) {
    aErr << "kurvato-cli: interrupted: " << done << " of " << aInputs.size()
         << " inputs done; the curve files of those are listed, no other was written\n";
    aErr.flush();
    return kCliExitSignalBase + interruptSignal();
  }
  return allOk ? kCliExitOk : kCliExitFailed;
}

int runGivenSettings(int aModeIndex, const TPanelValues& aValues,
                     const std::vector<std::string>& aInputs, std::ostream& aOut,
                     std::ostream& aErr, const TRunOptions& aOptions) {
  postReset();
  checkInputs(*modeInfo(aModeIndex).create(), aValues);
  if (queryErrorOccurred()) return kCliExitFailed;
  TInputPlan plan;
  plan.modeIndex = aModeIndex;
  plan.values = aValues;
  return runInputs([&plan](const std::string&) { return plan; }, aInputs, aOut, aErr, aOptions);
}

}  // namespace kvt
