// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/orderedTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvt::test {
namespace {

// Holds runOrdered to one contract over a table of piece counts, thread counts, windows, stops and
// failures: pieces may be computed on other threads, but their results are taken over in index
// order on the calling thread, up to the first refusal or exception. compute raises inFlight and
// takeOver lowers it, so the recorded peak is the number of pieces begun but not yet taken over.
// What should have been taken over is worked out from the case alone and compared with what the
// callbacks noted.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

struct OrderedCase {
  const char* name;
  std::size_t count;
  unsigned threads;
  std::size_t window;
  std::size_t stopAt;   // take-over of this piece returns false
  std::size_t throwAt;  // compute of this piece throws
};

class RunOrdered : public ::testing::TestWithParam<OrderedCase> {};

TEST_P(RunOrdered, TakesOverInOrderUpToTheFirstStop) {
  const OrderedCase& c = GetParam();
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  std::mutex idsMutex;
  std::set<std::thread::id> computeThreads;
  // These need no lock because only takeOver writes them, on the calling thread; computeThreads is
  // filled by several workers and does.
  std::vector<std::size_t> takenOrder;
  std::vector<std::string> takenResults;
  bool takeOverOnCaller = true;

  auto compute = [&](std::size_t i) {
    const int now = ++inFlight;
    int most = mostInFlight;
    // A failed exchange loads the current peak into most, so the loop ends as soon as another
    // thread has recorded a value at least as high.
    while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
    }
    {
      std::lock_guard lock(idsMutex);
      computeThreads.insert(std::this_thread::get_id());
    }
    if (i == c.throwAt) throw std::runtime_error("piece " + std::to_string(i));
    return "r" + std::to_string(i * i);
  };
  auto takeOver = [&](std::size_t i, std::string aResult) {
    --inFlight;
    takeOverOnCaller = takeOverOnCaller && std::this_thread::get_id() == caller;
    takenOrder.push_back(i);
    takenResults.push_back(std::move(aResult));
    return i != c.stopAt;
  };

  // A refused piece has still been taken over, a throwing one has not: stopAt 20 gives 21 pieces,
  // throwAt 13 gives 13. kNever is kept out of the + 1, which would wrap it to 0 and make the
  // minimum 0.
  const std::size_t end = std::min({c.count, c.stopAt == kNever ? kNever : c.stopAt + 1,
                                    c.throwAt == kNever ? kNever : c.throwAt});
  std::size_t returned = kNever;
  std::string error;
  try {
    returned = runOrdered<std::string>(c.count, c.threads, c.window, compute, takeOver);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }

  std::vector<std::size_t> expectedOrder;
  std::vector<std::string> expectedResults;
  for (std::size_t i = 0; i < end; ++i) {
    expectedOrder.push_back(i);
    expectedResults.push_back("r" + std::to_string(i * i));
  }
  EXPECT_EQ(takenOrder, expectedOrder);
  EXPECT_EQ(takenResults, expectedResults);
  // An exception counts only if its piece comes up before the stop. With stop 40 and throw 45,
  // piece 45 may already have been computed ahead, yet its error must not surface.
  const bool throws = c.throwAt < c.count && (c.stopAt == kNever || c.throwAt <= c.stopAt);
  if (throws) {
    EXPECT_EQ(error, "piece " + std::to_string(c.throwAt));
  } else {
    EXPECT_EQ(error, "");
    EXPECT_EQ(returned, end);
  }
  EXPECT_TRUE(takeOverOnCaller);
  const bool parallel = c.threads > 1 && c.count > 1;
  // With several threads and pieces the caller computes nothing itself; otherwise it computes
  // every piece, or none if there are none.
  EXPECT_EQ(computeThreads.count(caller), parallel ? 0u : (c.count > 0 ? 1u : 0u));
  if (parallel) {
    // The larger of the two is the limit: a window of 1 with 3 threads may still have 3 pieces
    // under way.
    EXPECT_LE(static_cast<std::size_t>(mostInFlight.load()),
              std::max<std::size_t>(c.window, c.threads));
  } else {
    EXPECT_LE(mostInFlight.load(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunOrdered,
                         ::testing::Values(OrderedCase{"Empty", 0, 4, 8, kNever, kNever},
                                           OrderedCase{"OnePiece", 1, 4, 8, kNever, kNever},
                                           OrderedCase{"OneThread", 50, 1, 8, kNever, kNever},
                                           OrderedCase{"OneThreadStops", 50, 1, 8, 20, kNever},
                                           OrderedCase{"OneThreadThrows", 50, 1, 8, kNever, 13},
                                           OrderedCase{"AllPieces", 200, 4, 8, kNever, kNever},
                                           OrderedCase{"WindowOfOne", 60, 3, 1, kNever, kNever},
                                           OrderedCase{"StopsInTheMiddle", 200, 4, 8, 77, kNever},
                                           OrderedCase{"StopsAtTheFirst", 200, 4, 8, 0, kNever},
                                           OrderedCase{"StopsAtTheLast", 30, 2, 4, 29, kNever},
                                           OrderedCase{"ThrowsInTheMiddle", 200, 4, 8, kNever, 101},
                                           OrderedCase{"ThrowsAtTheFirst", 200, 2, 8, kNever, 0},
                                           OrderedCase{"StopBeforeThrow", 200, 4, 16, 40, 45},
                                           OrderedCase{"ThrowBeforeStop", 200, 4, 16, 45, 40},
                                           OrderedCase{"MoreThreadsThanPieces", 3, 8, 2, kNever,
                                                       kNever}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionThreads, ZeroMeansOnePerCoreAndOtherCountsStay) {
  // 0 comes last, so the setting of one thread per core is what this test leaves behind.
  for (unsigned set : {1u, 2u, 7u, 0u}) {
    SCOPED_TRACE(set);
    setConversionThreads(set);
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one thread
    // is expected even then.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(conversionThreads(), set == 0 ? cores : set);
  }
}

}  // namespace
}  // namespace kvt::test
