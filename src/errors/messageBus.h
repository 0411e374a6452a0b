// SPDX-License-Identifier: GPL-3.0-or-later
// A process-wide, synchronous message bus with delivery by message type.
//
// Any copyable or non-copyable class can be a message type. `post` hands the message, by
// reference, to every listener subscribed to exactly that type, in subscription order, and
// returns only after the last of them has returned; a listener may therefore fill in the
// message as an answer to the poster.
//
// A bus takes no locks: one thread at a time uses it. Conversions running on several threads
// each give their thread a bus of its own (TThreadBusScope). It stays consistent when a listener
// subscribes or unsubscribes (itself or another listener) while a message is delivered:
//   - a listener subscribed during a delivery first receives the next message posted;
//   - a listener unsubscribed during a delivery is not called again, not even for the message
//     being delivered, so an object may unsubscribe in its destructor while a delivery runs.
// An exception thrown by a listener propagates out of `post`; the remaining listeners of that
// message are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvt {

using TSubscriptionId = std::uint64_t;

class TMessageBus {
 public:
  TMessageBus() = default;
  TMessageBus(const TMessageBus&) = delete;
  TMessageBus& operator=(const TMessageBus&) = delete;

  // Adds a listener for messages of type T. The returned id is never 0 and never reused by
  // this bus.
  template <class T>
  TSubscriptionId subscribe(std::function<void(T&)> aListener) {
    auto call = [listener = std::move(aListener)](void* aMessage) {
      listener(*static_cast<T*>(aMessage));
    };
    return addListener(std::type_index(typeid(T)), std::move(call));
  }

  // Removes the listener with this id. Returns false when the id is unknown (already removed,
  // or 0).
  bool unsubscribe(TSubscriptionId aId);

  // Delivers aMessage to every listener of its type (see the top of this file).
  template <class T>
  void post(T& aMessage) {
    deliver(std::type_index(typeid(T)), &aMessage);
  }

  // Number of listeners currently subscribed to type T.
  template <class T>
  std::size_t listenerCount() const {
    return countListeners(std::type_index(typeid(T)));
  }

 private:
  struct TListener {
    TSubscriptionId fId;
    std::function<void(void*)> fCall;
    bool fActive;
  };
  using TListenerList = std::vector<std::shared_ptr<TListener>>;

  TSubscriptionId addListener(std::type_index aType, std::function<void(void*)> aCall);
  void deliver(std::type_index aType, void* aMessage);
  std::size_t countListeners(std::type_index aType) const;

  std::unordered_map<std::type_index, TListenerList> fListeners;
  std::unordered_map<TSubscriptionId, std::type_index> fTypeOfId;
  TSubscriptionId fNextId = 1;
};

// The bus of the calling thread: the one a TThreadBusScope on this thread set, else the bus of
// the process (created on first use; lives until the program ends).
TMessageBus& messageBus();

// While it lives, messageBus() on the constructing thread returns aBus; other threads are not
// affected. Scopes nest; each restores the bus it found. Destroy it on the thread that made it.
class TThreadBusScope {
 public:
  explicit TThreadBusScope(TMessageBus& aBus);
  ~TThreadBusScope();
  TThreadBusScope(const TThreadBusScope&) = delete;
  TThreadBusScope& operator=(const TThreadBusScope&) = delete;

 private:
  TMessageBus* fPrevious;
};

// Owns one subscription and removes it when destroyed, so an object that keeps its
// subscriptions as members cannot be called after its destruction. Move-only.
class TSubscription {
 public:
  TSubscription() = default;
  TSubscription(TMessageBus& aBus, TSubscriptionId aId) : fBus(&aBus), fId(aId) {}
  ~TSubscription() { reset(); }

  TSubscription(const TSubscription&) = delete;
  TSubscription& operator=(const TSubscription&) = delete;
  TSubscription(TSubscription&& aOther) noexcept
      : fBus(std::exchange(aOther.fBus, nullptr)), fId(std::exchange(aOther.fId, 0)) {}
  TSubscription& operator=(TSubscription&& aOther) noexcept {
    if (this != &aOther) {
      reset();
      fBus = std::exchange(aOther.fBus, nullptr);
      fId = std::exchange(aOther.fId, 0);
    }
    return *this;
  }

  // Unsubscribes now (if still subscribed).
  void reset() {
    if (fBus != nullptr) {
      fBus->unsubscribe(fId);
    }
    fBus = nullptr;
    fId = 0;
  }

  TSubscriptionId id() const { return fId; }
  bool active() const { return fBus != nullptr; }

 private:
  TMessageBus* fBus = nullptr;
  TSubscriptionId fId = 0;
};

// Subscribes aListener to messages of type T and returns the owning handle.
template <class T>
[[nodiscard]] TSubscription subscribeScoped(TMessageBus& aBus, std::function<void(T&)> aListener) {
  TSubscriptionId id = aBus.subscribe<T>(std::move(aListener));
  return TSubscription(aBus, id);
}

}  // namespace kvt
