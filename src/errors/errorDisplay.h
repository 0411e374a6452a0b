// SPDX-License-Identifier: GPL-3.0-or-later
// The display of numbered errors. The desktop program shows a modal message box, the
// command-line tool writes to its error stream; both implement IMessageDialog.
#pragma once

#include <memory>
#include <string>

namespace kvt {

class IMessageDialog {
 public:
  IMessageDialog() = default;
  virtual ~IMessageDialog() = default;
  IMessageDialog(const IMessageDialog&) = delete;
  IMessageDialog& operator=(const IMessageDialog&) = delete;

  // Shows error aNumber with its full text (the error's own text, possibly followed by
  // LF CR "Message: " and the additional text; see TErrorHandlerLogic::buildErrorText).
  // Returns when the user has closed the display. The text to show is
  // buildInputErrorDisplayText(aNumber, aText).
  virtual void displayInputError(int aNumber, const std::string& aText) = 0;
};

using IMessageDialogPtr = std::shared_ptr<IMessageDialog>;

// "input error " + aNumber in decimal + ": " + aText: what the user sees for an error.
std::string buildInputErrorDisplayText(int aNumber, const std::string& aText);

}  // namespace kvt
