// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorMessageBox.h"

#include <QMessageBox>

namespace kvt {

// Brings texts to single line feeds and shows them in modal boxes, one error or a whole list at a
// time. The box text is set as plain text before exec(), which blocks until the user closes it.
QString normalizeMessageText(const std::string& aText) {
  QString text = QString::fromStdString(aText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  // Lone CRs come last: replaced first, they would turn "\r\n" into two line breaks instead of
  // one.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// The parent is held in a QPointer, so once that widget is destroyed the boxes open without a
// parent.
TErrorDisplay::TErrorDisplay(QWidget* aParent) : fParent(aParent) {}

void TErrorDisplay::displayInputError(int aNumber, const std::string& aText) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Kurvato"),
                  normalizeMessageText(buildInputErrorDisplayText(aNumber, aText)), QMessageBox::Ok,
                  fParent);
  // Without this Qt guesses the format, and a text with tag-like parts could be drawn as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TErrorDisplay::displayInputErrors(const std::vector<TInputErrorEntry>& aErrors) {
  // A single error takes the simple box, so the count text below is used for several.
  if (aErrors.size() == 1) {
    displayInputError(aErrors.front().number, aErrors.front().text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Kurvato"),
                  QStringLiteral("%1 inputs need correcting; they are marked on the panel.")
                      .arg(aErrors.size()),
                  QMessageBox::Ok, fParent);
  box.setInformativeText(normalizeMessageText(buildInputErrorListText(aErrors)));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void showFailureBox(QWidget* aParent, const std::string& aText) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Kurvato"), normalizeMessageText(aText),
                  QMessageBox::Ok, aParent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace kvt
