// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/errorUtil.h"

namespace kvt {

// Builds each message as a local variable and posts it by reference, which works because the bus
// finishes delivery before post returns. Both error shortcuts go through postError.
void postError(int aNumber, const std::string& aAddText, bool aInputError, TMessageBus& aBus) {
  TErrorNumberMsg msg(aNumber, aAddText, aInputError);
  aBus.post(msg);
}

void postInputError(int aNumber, const std::string& aAddText, TMessageBus& aBus) {
  postError(aNumber, aAddText, true, aBus);
}

void postFlowError(int aNumber, const std::string& aAddText, TMessageBus& aBus) {
  postError(aNumber, aAddText, true, aBus);
}

void postReset(TMessageBus& aBus) {
  TResetErrorMsg msg;
  aBus.post(msg);
}

bool queryErrorOccurred(TMessageBus& aBus) { return queryLastError(aBus).fWasError; }

TErrorDetailMsg queryLastError(TMessageBus& aBus) {
  TErrorDetailMsg msg;
  // The handler writes its state into msg during this call.
  aBus.post(msg);
  return msg;
}

}  // namespace kvt
