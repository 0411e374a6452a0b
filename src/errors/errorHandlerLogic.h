// SPDX-License-Identifier: GPL-3.0-or-later
// The receiving end of the numbered errors: the base of the error handler.
//
// On construction the handler subscribes to the three error messages (errorTypes.h) on the
// bus: an error number makes it call showError, a reset clears its state, and a detail query
// gets its state copied in. It keeps the last recorded error until the next reset. The program
// creates one handler that lives until it ends; the subscriptions are removed when a handler is
// destroyed, so it is never called afterwards.
#pragma once

#include <string>

#include "errors/errorDisplay.h"
#include "errors/messageBus.h"

namespace kvt {

class TErrorHandlerLogic {
 public:
  explicit TErrorHandlerLogic(IMessageDialogPtr aMessageDialog, TMessageBus& aBus = messageBus());
  virtual ~TErrorHandlerLogic() = default;

  // The listeners refer to this object: it can be neither copied nor moved.
  TErrorHandlerLogic(const TErrorHandlerLogic&) = delete;
  TErrorHandlerLogic& operator=(const TErrorHandlerLogic&) = delete;

  // Back to "no error": no error occurred, empty last message, last number 0.
  virtual void reset();
  // Handles one posted error.
  virtual void showError(int aErrNumber, const std::string& aAddText, bool aInputError) = 0;

  bool isErrorOccurred() const { return fErrOccured; }
  const std::string& getLastMessage() const { return fLastMessage; }
  int getLastErrorNumber() const { return fLastError; }

  // getErrorMessage(aNumber), followed by LF CR "Message: " and aAddText (untrimmed) when
  // aAddText holds anything but blanks and control characters.
  static std::string buildErrorText(int aNumber, const std::string& aAddText);

 protected:
  // Makes aNumber with its full text the last error.
  void recordError(int aNumber, const std::string& aText);

  const IMessageDialogPtr& messageDialog() const { return fMsgDialog; }

 private:
  bool fErrOccured = false;
  std::string fLastMessage;
  int fLastError = 0;
  IMessageDialogPtr fMsgDialog;
  // Declared last: destroyed first, so no listener runs on a partly destroyed handler.
  TSubscription fNumberSubscription;
  TSubscription fResetSubscription;
  TSubscription fDetailSubscription;
};

}  // namespace kvt
