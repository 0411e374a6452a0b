// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/standardErrorHandler.h"

namespace kvt {

// Turns a posted number into recorded state and a display call.
void TStandardErrorHandler::showError(int aErrNumber, const std::string& aAddText,
                                      bool /*aInputError*/) {
  const std::string text = buildErrorText(aErrNumber, aAddText);
  // Recorded before the blocking display, so queries made meanwhile, or without a display, see it.
  recordError(aErrNumber, text);
  if (messageDialog()) {
    messageDialog()->displayInputError(aErrNumber, text);
  }
}

}  // namespace kvt
