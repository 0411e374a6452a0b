// SPDX-License-Identifier: GPL-3.0-or-later
// Several inputs of kurvato-cli converted at once, reported as one after the other.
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
