// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/warnings.h"

namespace kvt {

// Sends doubts and notes as one message type, so every subscriber receives both and only the kind
// tells them apart. The subscribe functions wrap a plain callback in a message listener.
void postWarning(const std::string& aText, TMessageBus& aBus) {
  TWarningMsg msg{aText};
  aBus.post(msg);
}

void postNote(const std::string& aText, TMessageBus& aBus) {
  TWarningMsg msg{aText, TWarningKind::note};
  aBus.post(msg);
}

TSubscription subscribeWarnings(std::function<void(const std::string&)> aListener,
                                TMessageBus& aBus) {
  // The kind is dropped here: this listener cannot tell a note from a doubt.
  return subscribeScoped<TWarningMsg>(
      aBus, [listener = std::move(aListener)](TWarningMsg& aMsg) { listener(aMsg.fText); });
}

TSubscription subscribeWarningKinds(std::function<void(const std::string&, TWarningKind)> aListener,
                                    TMessageBus& aBus) {
  return subscribeScoped<TWarningMsg>(aBus, [listener = std::move(aListener)](TWarningMsg& aMsg) {
    listener(aMsg.fText, aMsg.fKind);
  });
}

// The listener captures this, so the collector must stay in place; fWarnings is constructed before
// the subscription starts.
TWarningCollector::TWarningCollector(TMessageBus& aBus)
    : fSubscription(subscribeWarnings(
          [this](const std::string& aText) { fWarnings.push_back(aText); }, aBus)) {}

}  // namespace kvt
