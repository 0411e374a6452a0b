// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion flow of kurvato-cli: every input planned (its mode and settings, given or
// detected), converted and reported, several at once, as one after the other.
//
// Each input is converted on a worker thread with a mode object, a message bus, an error
// handler and two text buffers of its own; the buffers are written to the real streams on the
// calling thread in input order, so standard output lists the paths in input order and every
// message stays whole and in its input's place. At most a few inputs per thread are started
// and not yet reported, and a finished input keeps nothing but its text, so memory follows the
// work in flight, not the number of inputs. Curve files that two inputs both write are written
// in input order: an input saves only after every earlier input that writes one of its files.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "cli/cliRunner.h"
#include "errors/errorUtil.h"
#include "errors/standardErrorHandler.h"
#include "errors/warnings.h"
#include "model/orderedTasks.h"
#include "modes/inputChecks.h"
#include "modes/modeTable.h"

namespace kvt {

namespace {

// Inputs started ahead of the one reported, per thread.
constexpr std::size_t kInputsAheadPerThread = 2;

// The order of the saves of inputs that write the same file.
class TSaveOrder {
 public:
  explicit TSaveOrder(std::size_t aCount) : fFiles(aCount), fKnown(aCount), fDone(aCount) {}

  // Input aIndex is about to write aFiles: waits until every earlier input has said which files
  // it writes and those writing one of aFiles are done. Earlier inputs never wait for later
  // ones and start first, so this always ends.
  void beforeSave(std::size_t aIndex, const std::vector<std::string>& aFiles) {
    std::set<std::string> files;
    for (const auto& f : aFiles) files.insert(sameFileKey(f));
    std::unique_lock lock(fMutex);
    fFiles[aIndex] = files;
    fKnown[aIndex] = true;
    fChanged.notify_all();
    fChanged.wait(lock, [&] {
      for (std::size_t j = 0; j < aIndex; ++j) {
        if (fDone[j]) continue;
        if (!fKnown[j]) return false;
        for (const auto& f : fFiles[j]) {
          if (files.count(f) != 0) return false;
        }
      }
      return true;
    });
  }

  // Input aIndex writes nothing more (whether it saved, failed or never got that far).
  void done(std::size_t aIndex) {
    std::lock_guard lock(fMutex);
    fKnown[aIndex] = true;
    fDone[aIndex] = true;
    fFiles[aIndex].clear();
    fChanged.notify_all();
  }

 private:
  // One text per file however the path was spelled ("a.qvop", "./a.qvop").
  static std::string sameFileKey(const std::string& aPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(aPath, ec);
    if (ec) return aPath;
    const std::filesystem::path full = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : full.string();
  }

  std::mutex fMutex;
  std::condition_variable fChanged;
  std::vector<std::set<std::string>> fFiles;
  std::vector<bool> fKnown;
  std::vector<bool> fDone;
};

struct TInputReport {
  std::string out;
  std::string err;
  TInputOutcome outcome;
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

  TSaveOrder saveOrder(aInputs.size());
  bool allOk = true;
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
          TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(err), bus);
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
          const std::string& file = aInputs[i];
          try {
            const TInputPlan plan = aPlanner(file);
            if (!plan.refusal.empty()) {
              err << "kurvato-cli: '" << file << "': " << plan.refusal << '\n';
            } else {
              const IConversionModePtr mode = modeInfo(plan.modeIndex).create();
              postReset(bus);
              if (plan.checkValues) checkInputs(*mode, plan.values);
              if (!queryErrorOccurred(bus)) {
                for (const auto& w : plan.warnings) postWarning("'" + file + "': " + w, bus);
                for (const auto& n : plan.notes) postNote("'" + file + "': " + n, bus);
                report.outcome = convertOneInput(
                    *mode, createPanelInputAccess(plan.values, file, plan.layout), file, out, err,
                    aOptions.nullSeparated,
                    [&](const std::vector<std::string>& aFiles) {
                      saveOrder.beforeSave(i, aFiles);
                    },
                    aOptions.output);
                if (aOptions.strict && doubts > 0) report.outcome.ok = false;
              }
            }
          } catch (const std::exception& e) {
            err << "kurvato-cli: '" << file << "': " << e.what() << '\n';
            report.outcome.ok = false;
          }
          report.out = out.str();
          report.err = err.str();
          return report;
        },
        [&](std::size_t i, TInputReport aReport) {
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
  return allOk ? kCliExitOk : kCliExitFailed;
}

int runConversionsInParallel(int aModeIndex, const TPanelValues& aValues,
                             const std::vector<std::string>& aInputs, std::ostream& aOut,
                             std::ostream& aErr, bool aProgress, unsigned aJobs,
                             bool aNullSeparated) {
  postReset();
  checkInputs(*modeInfo(aModeIndex).create(), aValues);
  if (queryErrorOccurred()) return kCliExitFailed;
  TInputPlan plan;
  plan.modeIndex = aModeIndex;
  plan.values = aValues;
  return runInputs([&plan](const std::string&) { return plan; }, aInputs, aOut, aErr,
                   {aProgress, aNullSeparated, false, aJobs, false, {}});
}

}  // namespace kvt
