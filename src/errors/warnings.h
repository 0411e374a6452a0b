// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings: the channel beside the numbered errors for what a conversion notices but does not
// stop for (a missing measurement that was skipped, a unit in a title that contradicts the
// chosen one, ...).
//
// A warning is one line of text that names what it is about (the file, sheet, row or column)
// so that it reads on its own. Code that notices something posts it with postWarning and goes
// on; posting never throws unless a listener does, and nothing is recorded when nobody
// listens. Whoever shows warnings subscribes: the command-line tool prints each one on its
// error stream as "warning: " + text, the desktop window lists them. Delivery is synchronous
// on the message bus (messageBus.h), in posting order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "errors/messageBus.h"

namespace kvt {

// What a warning is. Most are doubts about the data. A note is information on the user's own
// input that the user expects (the typed results stand in for results the file does not hold):
// it is shown like a warning, but whoever turns warnings into errors leaves notes alone.
enum class TWarningKind { doubt, note };

// The message that carries one warning on the bus.
struct TWarningMsg {
  std::string fText;
  TWarningKind fKind = TWarningKind::doubt;
};

// Sends one warning (a doubt) to every subscribed listener.
void postWarning(const std::string& aText, TMessageBus& aBus = messageBus());
// Sends one note: a warning of kind TWarningKind::note.
void postNote(const std::string& aText, TMessageBus& aBus = messageBus());

// Calls aListener with the text of every warning posted on aBus while the returned
// subscription lives.
[[nodiscard]] TSubscription subscribeWarnings(std::function<void(const std::string&)> aListener,
                                              TMessageBus& aBus = messageBus());
// The same with the kind of each warning.
[[nodiscard]] TSubscription subscribeWarningKinds(
    std::function<void(const std::string&, TWarningKind)> aListener,
    TMessageBus& aBus = messageBus());

// Keeps the text of every warning posted on the bus during its life, in posting order.
class TWarningCollector {
 public:
  explicit TWarningCollector(TMessageBus& aBus = messageBus());
  TWarningCollector(const TWarningCollector&) = delete;
  TWarningCollector& operator=(const TWarningCollector&) = delete;

  const std::vector<std::string>& warnings() const { return fWarnings; }
  // Forgets the warnings kept so far.
  void clear() { fWarnings.clear(); }

 private:
  std::vector<std::string> fWarnings;
  // Declared last: unsubscribed before the list goes.
  TSubscription fSubscription;
};

}  // namespace kvt
