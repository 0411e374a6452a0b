// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/errorHandlerLogic.h"

#include <algorithm>
#include <utility>

#include "errors/errorMessages.h"
#include "errors/errorTypes.h"

namespace kvt {

namespace {

// True when aText has a character other than blanks and control characters (codes 0 to 32);
// bytes of multi-byte characters count as text.
bool hasVisibleText(const std::string& aText) {
  return std::any_of(aText.begin(), aText.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

}  // namespace

TErrorHandlerLogic::TErrorHandlerLogic(IMessageDialogPtr aMessageDialog, TMessageBus& aBus)
    : fMsgDialog(std::move(aMessageDialog)) {
  fNumberSubscription = subscribeScoped<TErrorNumberMsg>(aBus, [this](TErrorNumberMsg& aMsg) {
    showError(aMsg.fNumber, aMsg.fAddText, aMsg.fInputError);
  });
  fResetSubscription = subscribeScoped<TResetErrorMsg>(aBus, [this](TResetErrorMsg&) { reset(); });
  fDetailSubscription = subscribeScoped<TErrorDetailMsg>(aBus, [this](TErrorDetailMsg& aMsg) {
    aMsg.fWasError = fErrOccured;
    aMsg.fLastNumber = fLastError;
    aMsg.fLastMsg = fLastMessage;
  });
}

void TErrorHandlerLogic::reset() {
  fErrOccured = false;
  fLastMessage.clear();
  fLastError = 0;
}

void TErrorHandlerLogic::recordError(int aNumber, const std::string& aText) {
  fErrOccured = true;
  fLastMessage = aText;
  fLastError = aNumber;
}

std::string TErrorHandlerLogic::buildErrorText(int aNumber, const std::string& aAddText) {
  std::string text = getErrorMessage(aNumber);
  if (hasVisibleText(aAddText)) {
    // Line feed before carriage return: the order the message box has always received.
    text += "\n\rMessage: ";
    text += aAddText;
  }
  return text;
}

}  // namespace kvt
