// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/messageBus.h"

#include <algorithm>

namespace kvt {

TSubscriptionId TMessageBus::addListener(std::type_index aType, std::function<void(void*)> aCall) {
  TSubscriptionId id = fNextId++;
  fListeners[aType].push_back(std::make_shared<TListener>(TListener{id, std::move(aCall), true}));
  fTypeOfId.emplace(id, aType);
  return id;
}

bool TMessageBus::unsubscribe(TSubscriptionId aId) {
  auto typeIt = fTypeOfId.find(aId);
  if (typeIt == fTypeOfId.end()) {
    return false;
  }
  auto listIt = fListeners.find(typeIt->second);
  fTypeOfId.erase(typeIt);
  if (listIt == fListeners.end()) {
    return false;
  }
  TListenerList& list = listIt->second;
  auto it = std::find_if(list.begin(), list.end(), [aId](const auto& l) { return l->fId == aId; });
  if (it == list.end()) {
    return false;
  }
  // A delivery in progress may hold its own reference to this entry; the flag keeps it from
  // calling a listener whose owner may already be gone.
  (*it)->fActive = false;
  list.erase(it);
  return true;
}

void TMessageBus::deliver(std::type_index aType, void* aMessage) {
  auto listIt = fListeners.find(aType);
  if (listIt == fListeners.end() || listIt->second.empty()) {
    return;
  }
  // Work on a copy of the list: listeners may change the real one (and rehash the map) while
  // they run. The shared entries keep each std::function alive during its own call, even when
  // the listener unsubscribes itself.
  const TListenerList snapshot = listIt->second;
  for (const auto& listener : snapshot) {
    if (listener->fActive) {
      listener->fCall(aMessage);
    }
  }
}

std::size_t TMessageBus::countListeners(std::type_index aType) const {
  auto listIt = fListeners.find(aType);
  return listIt == fListeners.end() ? 0 : listIt->second.size();
}

namespace {

thread_local TMessageBus* tThreadBus = nullptr;

}  // namespace

TMessageBus& messageBus() {
  if (tThreadBus != nullptr) return *tThreadBus;
  static TMessageBus bus;
  return bus;
}

TThreadBusScope::TThreadBusScope(TMessageBus& aBus) : fPrevious(tThreadBus) { tThreadBus = &aBus; }

TThreadBusScope::~TThreadBusScope() { tThreadBus = fPrevious; }

}  // namespace kvt
