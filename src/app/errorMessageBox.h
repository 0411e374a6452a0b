// SPDX-License-Identifier: GPL-3.0-or-later
// Modal message boxes of the desktop program: numbered input errors (IMessageDialog) and
// failures outside the numbered errors (a file that cannot be written).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

#include "app/inputErrorBatch.h"
#include "errors/errorDisplay.h"

namespace kvt {

// Error texts join the message and its additional text with LF CR; a Qt label would show the
// CR as a second break (or a box), so every CR LF, LF CR or lone CR becomes one LF.
QString normalizeMessageText(const std::string& aText);

class TErrorDisplay : public IMessageDialog, public IInputErrorListDisplay {
 public:
  explicit TErrorDisplay(QWidget* aParent);
  // A modal warning box "input error N: text"; returns when the user has closed it.
  void displayInputError(int aNumber, const std::string& aText) override;
  // One modal warning box listing every error, one "input error N: text" per line.
  void displayInputErrors(const std::vector<TInputErrorEntry>& aErrors) override;

 private:
  QPointer<QWidget> fParent;
};

// A modal error box with aText (normalised as above).
void showFailureBox(QWidget* aParent, const std::string& aText);

}  // namespace kvt
