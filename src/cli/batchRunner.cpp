// SPDX-License-Identifier: GPL-3.0-or-later
// Several inputs of kurvato-cli converted at once, reported as one after the other.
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
};

}  // namespace

int runConversionsInParallel(const std::function<IConversionModePtr()>& aMakeMode,
                             const TPanelValues& aValues, const std::vector<std::string>& aInputs,
                             std::ostream& aOut, std::ostream& aErr, bool aProgress, unsigned aJobs,
                             bool aNullSeparated) {
  postReset();
  checkInputs(*aMakeMode(), aValues);
  if (queryErrorOccurred()) return kCliExitFailed;

  const unsigned workers =
      static_cast<unsigned>(std::min<std::size_t>(std::max(aJobs, 1u), aInputs.size()));
  // The threads left over go to the pieces of each input (the sheets of a workbook).
  const unsigned before = conversionThreads();
  setConversionThreads(std::max(1u, std::max(aJobs, 1u) / std::max(workers, 1u)));

  TSaveOrder saveOrder(aInputs);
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
          const TSubscription warnings = subscribeWarningKinds(
              [&err](const std::string& aText, TWarningKind aKind) {
                err << warningPrefix(aKind, false) << aText << '\n';
              },
              bus);
          const IConversionModePtr mode = aMakeMode();
          TInputReport report;
          report.outcome = convertOneInput(
              *mode, createPanelInputAccess(aValues), aInputs[i], out, err, aNullSeparated,
              [&](const std::vector<std::string>& aFiles) { saveOrder.beforeSave(i, aFiles); });
          report.out = out.str();
          report.err = err.str();
          return report;
        },
        [&](std::size_t i, TInputReport aReport) {
          aOut << aReport.out;
          aOut.flush();
          aErr << aReport.err;
          if (aProgress) writeProgressLine(aErr, i, aInputs.size(), aInputs[i], aReport.outcome);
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

}  // namespace kvt
