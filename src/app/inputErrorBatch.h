// SPDX-License-Identifier: GPL-3.0-or-later
// Numbered errors gathered into one display: while a batch is open, the errors posted to the
// window's error handler are kept, and closing the batch shows them all at once.
#pragma once

#include <string>
#include <vector>

#include "errors/errorDisplay.h"

namespace kvt {

struct TInputErrorEntry {
  int number = 0;
  std::string text;  // the error's full text, as IMessageDialog::displayInputError gets it
};

// A display that can show several numbered errors in one box.
class IInputErrorListDisplay {
 public:
  IInputErrorListDisplay() = default;
  virtual ~IInputErrorListDisplay() = default;
  IInputErrorListDisplay(const IInputErrorListDisplay&) = delete;
  IInputErrorListDisplay& operator=(const IInputErrorListDisplay&) = delete;

  // Shows every entry, in order, each as "input error N: text"; returns when it is closed.
  virtual void displayInputErrors(const std::vector<TInputErrorEntry>& aErrors) = 0;
};

// "input error N: text" for each entry, one per line (the texts' own line breaks kept).
std::string buildInputErrorListText(const std::vector<TInputErrorEntry>& aErrors);

class TBatchingMessageDialog : public IMessageDialog {
 public:
  explicit TBatchingMessageDialog(IMessageDialogPtr aTarget);

  // Outside a batch an error goes to the target at once; inside, it is kept.
  void displayInputError(int aNumber, const std::string& aText) override;

  void beginBatch();
  // Closes the batch and returns the errors kept. With aShow, they are shown: in one box when
  // the target can list several errors, else one after another.
  std::vector<TInputErrorEntry> endBatch(bool aShow = true);

 private:
  IMessageDialogPtr fTarget;
  bool fBatching = false;
  std::vector<TInputErrorEntry> fPending;
};

}  // namespace kvt
