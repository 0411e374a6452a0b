// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inputErrorBatch.h"

#include <utility>

namespace kvt {

// Holds numbered errors back between beginBatch and endBatch and then passes them on together, or
// one by one when the target cannot show a list. Outside a batch they go straight through.
std::string buildInputErrorListText(const std::vector<TInputErrorEntry>& aErrors) {
  std::string text;
  for (const auto& error : aErrors) {
    if (!text.empty()) text += '\n';
    text += buildInputErrorDisplayText(error.number, error.text);
  }
  return text;
}

TBatchingMessageDialog::TBatchingMessageDialog(IMessageDialogPtr aTarget)
    : fTarget(std::move(aTarget)) {}

void TBatchingMessageDialog::displayInputError(int aNumber, const std::string& aText) {
  if (fBatching)
    fPending.push_back({aNumber, aText});
  else if (fTarget)
    fTarget->displayInputError(aNumber, aText);
}

void TBatchingMessageDialog::beginBatch() {
  fBatching = true;
  // Errors left by a batch that was not closed do not carry over into the new one.
  fPending.clear();
}

std::vector<TInputErrorEntry> TBatchingMessageDialog::endBatch(bool aShow) {
  // The batch is over before any box opens, so an error posted while the box is up goes to the
  // target at once.
  fBatching = false;
  std::vector<TInputErrorEntry> errors = std::move(fPending);
  fPending.clear();
  if (aShow && !errors.empty() && fTarget) {
    // The list interface is unrelated to IMessageDialog, so a run-time cast finds out whether the
    // target has both, as TErrorDisplay does.
    if (auto* list = dynamic_cast<IInputErrorListDisplay*>(fTarget.get()); list != nullptr) {
      list->displayInputErrors(errors);
    } else {
      for (const auto& error : errors) fTarget->displayInputError(error.number, error.text);
    }
  }
  return errors;
}

}  // namespace kvt
