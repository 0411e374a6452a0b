// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/warnings.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "errors/errorUtil.h"
#include "errors/standardErrorHandler.h"
#include "support/recordingMessageDialog.h"

namespace kvt {
namespace {

using Texts = std::vector<std::string>;

// Covers warnings, which travel over the message bus like errors but leave the error state alone.
// A listener stays subscribed as long as the object returned by subscribeWarnings() lives, so that
// object has to be kept. A collector does the same for its own lifetime and stores the texts it
// receives. Notes use the same channel and differ only in the kind that kind-aware listeners are
// given.
TEST(Warnings, ReachEverySubscriberInPostingOrderWhileSubscribed) {
  TMessageBus bus;
  Texts first, second;
  auto a = subscribeWarnings([&](const std::string& t) { first.push_back(t); }, bus);
  {
    auto b = subscribeWarnings([&](const std::string& t) { second.push_back(t); }, bus);
    postWarning("one", bus);
    postWarning("two", bus);
  }
  // The second subscription ended with the block above, so only the first list receives this text.
  postWarning("three", bus);
  EXPECT_EQ(first, Texts({"one", "two", "three"}));
  EXPECT_EQ(second, Texts({"one", "two"}));
  a.reset();
  postWarning("four", bus);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(bus.listenerCount<TWarningMsg>(), 0u);
}

TEST(Warnings, NotesAreWarningsOfTheirOwnKind) {
  TMessageBus bus;
  TWarningCollector collector(bus);
  std::vector<std::pair<std::string, TWarningKind>> kinds;
  auto s = subscribeWarningKinds(
      [&](const std::string& t, TWarningKind k) { kinds.emplace_back(t, k); }, bus);
  postWarning("unit differs", bus);
  postNote("typed results stand in", bus);
  // Text-only listeners get both, in posting order.
  EXPECT_EQ(collector.warnings(), Texts({"unit differs", "typed results stand in"}));
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], std::make_pair(std::string("unit differs"), TWarningKind::doubt));
  // The same two posts reach both listeners; only the one subscribed for kinds can tell a doubt
  // from a note.
  EXPECT_EQ(kinds[1], std::make_pair(std::string("typed results stand in"), TWarningKind::note));
}

TEST(Warnings, CollectorKeepsWarningsOfItsBusOnly) {
  TMessageBus bus, other;
  TWarningCollector collector(bus);
  postWarning("sheet \"Test 3\" is missing", bus);
  // Posted on a bus the collector does not listen to, so it must not show up in its list.
  postWarning("elsewhere", other);
  postWarning("", bus);  // an empty text is still a warning
  EXPECT_EQ(collector.warnings(), Texts({"sheet \"Test 3\" is missing", ""}));
  collector.clear();
  EXPECT_TRUE(collector.warnings().empty());
  postWarning("again", bus);
  EXPECT_EQ(collector.warnings(), Texts({"again"}));
}

// Errors and warnings are kept apart in both directions: a warning opens no box and sets no error
// state, while an error adds nothing to the collector.
TEST(Warnings, NeitherAreErrorsNorResetByThem) {
  TMessageBus bus;
  auto dialog = std::make_shared<test::TRecordingMessageDialog>();
  TStandardErrorHandler handler(dialog, bus);
  TWarningCollector collector(bus);
  postWarning("unit differs", bus);
  EXPECT_FALSE(queryErrorOccurred(bus));
  EXPECT_TRUE(dialog->shown().empty());
  postFlowError(kErrLoadFromSheet, "broken", bus);
  EXPECT_EQ(dialog->shown().size(), 1u);
  postReset(bus);
  // The reset cleared the error, but the collector keeps its texts until clear() is called on it.
  EXPECT_EQ(collector.warnings(), Texts({"unit differs"}));
}

TEST(Warnings, CollectorUnsubscribesWhenDestroyed) {
  TMessageBus bus;
  {
    TWarningCollector collector(bus);
    EXPECT_EQ(bus.listenerCount<TWarningMsg>(), 1u);
  }
  EXPECT_EQ(bus.listenerCount<TWarningMsg>(), 0u);
  postWarning("nobody listens", bus);  // must not reach a destroyed collector
}

}  // namespace
}  // namespace kvt
