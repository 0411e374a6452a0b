// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/messageBus.h"

namespace kvt {
namespace {

// Exercises the message bus with two small message types: a listener can write into the Ping it
// receives, and Pong carries a value. Posting calls the listeners of that type synchronously, in
// subscription order, and passes the message by reference, so the poster can read afterwards who
// saw it. The tests then change the subscriptions, post again or throw from inside a running
// delivery. The last one covers the scoped subscription object, which ties a listener to a
// lifetime.
struct Ping {
  std::vector<std::string> seenBy;
};
struct Pong {
  int value = 0;
};

// Appends its name to every Ping it receives.
auto recorder(const std::string& aName) {
  // The name is captured by copy because the returned function outlives the argument, which is
  // often a temporary.
  return std::function<void(Ping&)>([aName](Ping& aMsg) { aMsg.seenBy.push_back(aName); });
}

using Names = std::vector<std::string>;

TEST(MessageBus, DeliversToEveryListenerOfTheTypeInSubscriptionOrder) {
  TMessageBus bus;
  bus.subscribe<Ping>(recorder("a"));
  int pongs = 0;
  bus.subscribe<Pong>([&pongs](Pong& aMsg) { pongs += aMsg.value; });
  bus.subscribe<Ping>(recorder("b"));
  bus.subscribe<Ping>(recorder("c"));

  Ping ping;
  bus.post(ping);
  EXPECT_EQ(ping.seenBy, Names({"a", "b", "c"}));
  EXPECT_EQ(pongs, 0);

  Pong pong{5};
  bus.post(pong);
  EXPECT_EQ(pongs, 5);
  EXPECT_EQ(bus.listenerCount<Ping>(), 3u);
  EXPECT_EQ(bus.listenerCount<Pong>(), 1u);
}

TEST(MessageBus, PostWithoutListenersLeavesMessageUntouched) {
  TMessageBus bus;
  Pong pong{7};
  bus.post(pong);
  EXPECT_EQ(pong.value, 7);
}

TEST(MessageBus, UnsubscribeStopsDeliveryAndIdsAreUnique) {
  TMessageBus bus;
  TSubscriptionId a = bus.subscribe<Ping>(recorder("a"));
  TSubscriptionId b = bus.subscribe<Ping>(recorder("b"));
  TSubscriptionId p = bus.subscribe<Pong>([](Pong&) {});
  // 0 is never given out and so can stand for "no subscription"; unsubscribing it below reports
  // false.
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  // Ids differ across message types as well, since unsubscribe() takes only the id and no type.
  EXPECT_NE(b, p);

  EXPECT_TRUE(bus.unsubscribe(a));
  EXPECT_FALSE(bus.unsubscribe(a));
  EXPECT_FALSE(bus.unsubscribe(0));
  TSubscriptionId c = bus.subscribe<Ping>(recorder("c"));
  // A released id is not handed out again at once, so a stale copy of it cannot remove the
  // newcomer.
  EXPECT_NE(c, a);

  Ping ping;
  bus.post(ping);
  EXPECT_EQ(ping.seenBy, Names({"b", "c"}));
}

// An object that listens while it exists and unsubscribes in its destructor.
class Listener {
 public:
  Listener(TMessageBus& aBus, std::string aName, Names& aLog)
      : fName(std::move(aName)), fLog(aLog) {
    // The listener captures this, so the object must stay at its address while subscribed; the
    // tests below hold it through unique_ptr.
    fSub = subscribeScoped<Ping>(aBus, [this](Ping&) { fLog.push_back(fName); });
  }

 private:
  std::string fName;
  Names& fLog;
  // Declared last and therefore destroyed first: the subscription ends while the name and the log
  // reference used by the callback are still valid.
  TSubscription fSub;
};

// A listener that destroys a later listener during the delivery must not get it called: it
// would run on a freed object.
TEST(MessageBus, ListenerDestroyedDuringDeliveryIsNotCalled) {
  TMessageBus bus;
  Names log;
  std::unique_ptr<Listener> victim;
  // Subscribed before the victim exists so that it runs first in the delivery; the pointer is
  // captured by reference and filled in afterwards.
  bus.subscribe<Ping>([&victim, &log](Ping&) {
    log.push_back("killer");
    victim.reset();
  });
  victim = std::make_unique<Listener>(bus, "victim", log);
  auto survivor = std::make_unique<Listener>(bus, "survivor", log);

  Ping ping;
  bus.post(ping);
  EXPECT_EQ(log, Names({"killer", "survivor"}));
  EXPECT_EQ(bus.listenerCount<Ping>(), 2u);

  log.clear();
  survivor.reset();
  // The first listener resets the victim again here; the pointer is already empty, so that does
  // nothing.
  bus.post(ping);
  EXPECT_EQ(log, Names({"killer"}));
  EXPECT_EQ(bus.listenerCount<Ping>(), 1u);
}

TEST(MessageBus, ListenerUnsubscribingItselfFinishesAndOthersStillRun) {
  TMessageBus bus;
  Names log;
  TSubscriptionId self = 0;
  // The id is known only after subscribe() returns, so it is captured by reference and read when
  // the first message arrives.
  self = bus.subscribe<Ping>([&](Ping&) {
    bus.unsubscribe(self);
    log.push_back("once");  // the listener's own state survives its removal
  });
  bus.subscribe<Ping>([&](Ping&) { log.push_back("always"); });

  Ping ping;
  bus.post(ping);
  bus.post(ping);
  EXPECT_EQ(log, Names({"once", "always", "always"}));
}

TEST(MessageBus, ListenerSubscribedDuringDeliveryGetsOnlyLaterMessages) {
  TMessageBus bus;
  Names log;
  bool added = false;
  bus.subscribe<Ping>([&](Ping&) {
    log.push_back("first");
    // Without this flag the second post would subscribe yet another listener.
    if (!added) {
      added = true;
      // Enough new entries to force the lists to reallocate during the delivery.
      for (int i = 0; i < 50; ++i) {
        bus.subscribe<Pong>([](Pong&) {});
      }
      bus.subscribe<Ping>([&log](Ping&) { log.push_back("new"); });
    }
  });
  bus.subscribe<Ping>([&](Ping&) { log.push_back("second"); });

  Ping ping;
  bus.post(ping);
  EXPECT_EQ(log, Names({"first", "second"}));
  log.clear();
  bus.post(ping);
  EXPECT_EQ(log, Names({"first", "second", "new"}));
}

// A post from inside a listener is not queued: "pong" lands between the two entries of the outer
// listener.
TEST(MessageBus, NestedPostIsDeliveredBeforeTheOuterPostContinues) {
  TMessageBus bus;
  Names log;
  bus.subscribe<Ping>([&](Ping&) {
    log.push_back("ping");
    Pong pong{1};
    bus.post(pong);
    log.push_back("ping done");
  });
  bus.subscribe<Pong>([&](Pong&) { log.push_back("pong"); });
  Ping ping;
  bus.post(ping);
  EXPECT_EQ(log, Names({"ping", "pong", "ping done"}));
}

TEST(MessageBus, ExceptionFromListenerPropagatesAndBusStaysUsable) {
  TMessageBus bus;
  bool throwNow = true;
  bus.subscribe<Ping>([&](Ping& aMsg) {
    aMsg.seenBy.push_back("thrower");
    if (throwNow) {
      throw std::runtime_error("listener failed");
    }
  });
  bus.subscribe<Ping>(recorder("next"));

  Ping ping;
  // The exception reaches the poster and ends this delivery, so "next" does not see the first
  // message.
  EXPECT_THROW(bus.post(ping), std::runtime_error);
  EXPECT_EQ(ping.seenBy, Names({"thrower"}));

  throwNow = false;
  Ping again;
  bus.post(again);
  EXPECT_EQ(again.seenBy, Names({"thrower", "next"}));
}

TEST(Subscription, UnsubscribesOnDestructionResetAndMoveAssignment) {
  TMessageBus bus;
  {
    TSubscription sub = subscribeScoped<Ping>(bus, recorder("x"));
    EXPECT_TRUE(sub.active());
    EXPECT_EQ(bus.listenerCount<Ping>(), 1u);

    // Moving hands over the subscription without ending it: the count stays 1 and only the source
    // becomes inactive.
    TSubscription moved(std::move(sub));
    EXPECT_FALSE(sub.active());  // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_EQ(bus.listenerCount<Ping>(), 1u);

    TSubscription other = subscribeScoped<Ping>(bus, recorder("y"));
    EXPECT_EQ(bus.listenerCount<Ping>(), 2u);
    other = std::move(moved);  // drops "y", keeps "x"
    Ping ping;
    bus.post(ping);
    EXPECT_EQ(ping.seenBy, Names({"x"}));

    other.reset();
    EXPECT_EQ(bus.listenerCount<Ping>(), 0u);
    other.reset();  // twice is harmless
  }
  // All three objects are inactive by the end of the block, so their destructors must not
  // unsubscribe anything twice.
  EXPECT_EQ(bus.listenerCount<Ping>(), 0u);
}

}  // namespace
}  // namespace kvt
