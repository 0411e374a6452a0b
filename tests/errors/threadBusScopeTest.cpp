// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "errors/errorHandlerLogic.h"
#include "errors/errorUtil.h"
#include "errors/messageBus.h"
#include "errors/standardErrorHandler.h"
#include "support/recordingMessageDialog.h"

namespace kvt {
namespace {

using test::TRecordingMessageDialog;

// Shows that messageBus() can be redirected for one thread at a time. Each test gives its buses a
// handler with a recording box, posts without naming a bus and compares the error numbers this
// helper collects from the boxes. Scopes nest: the innermost one receives the thread's errors, and
// its end brings back the bus that was active before.
std::vector<int> numbers(const TRecordingMessageDialog& aBox) {
  std::vector<int> n;
  for (const auto& s : aBox.shown()) n.push_back(s.number);
  return n;
}

TEST(ThreadBusScope, RoutesTheThreadsErrorsToItsBusUntilItEnds) {
  TMessageBus& process = messageBus();
  auto processBox = std::make_shared<TRecordingMessageDialog>();
  TStandardErrorHandler processHandler(processBox, process);
  TMessageBus outer;
  auto outerBox = std::make_shared<TRecordingMessageDialog>();
  TStandardErrorHandler outerHandler(outerBox, outer);
  TMessageBus inner;
  auto innerBox = std::make_shared<TRecordingMessageDialog>();
  TStandardErrorHandler innerHandler(innerBox, inner);

  postFlowError(1);
  {
    TThreadBusScope outerScope(outer);
    EXPECT_EQ(&messageBus(), &outer);
    postFlowError(2);
    {
      TThreadBusScope innerScope(inner);
      postFlowError(3);
      EXPECT_TRUE(queryErrorOccurred());
      // The reset follows the same route, so it clears only the inner handler; the outer one still
      // holds error 2 below.
      postReset();
      EXPECT_FALSE(queryErrorOccurred());
      // Another thread without a scope of its own still posts on the process bus.
      std::thread other([] { postFlowError(4); });
      // Joined while both scopes are active here, which proves that they do not affect other
      // threads. It also fixes the order in the process box: 4 arrives before 6.
      other.join();
    }
    EXPECT_EQ(queryLastError().fLastNumber, 2);
    postFlowError(5);
  }
  EXPECT_EQ(&messageBus(), &process);
  postFlowError(6);

  EXPECT_EQ(numbers(*processBox), (std::vector<int>{1, 4, 6}));
  EXPECT_EQ(numbers(*outerBox), (std::vector<int>{2, 5}));
  EXPECT_EQ(numbers(*innerBox), (std::vector<int>{3}));
  EXPECT_FALSE(innerHandler.isErrorOccurred());
}

TEST(ThreadBusScope, ThreadsWithBusesOfTheirOwnKeepTheirErrorsApart) {
  constexpr int kThreads = 4;
  constexpr int kErrors = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen] {
      TMessageBus bus;
      TThreadBusScope scope(bus);
      auto box = std::make_shared<TRecordingMessageDialog>();
      // Must come after the scope, or the handler would subscribe to the process bus. On exit the
      // handler goes first, then the scope, then the bus.
      TStandardErrorHandler handler(box);  // subscribes on this thread's bus
      // The thread number is encoded in thousands: thread 2 posts 2000 to 2199. With 200 errors
      // per thread the ranges cannot overlap, so a stray error is recognisable.
      for (int i = 0; i < kErrors; ++i) postFlowError(t * 1000 + i);
      // Each thread writes only its own element of a vector sized beforehand, and the main thread
      // reads after joining, so no lock is needed.
      seen[static_cast<std::size_t>(t)] = numbers(*box);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    std::vector<int> expected;
    for (int i = 0; i < kErrors; ++i) expected.push_back(t * 1000 + i);
    EXPECT_EQ(seen[static_cast<std::size_t>(t)], expected);
  }
}

}  // namespace
}  // namespace kvt
