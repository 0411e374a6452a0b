// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formStyle.h"

#include <QLabel>

namespace kvt::form {

// Small text and font helpers: captions become label text, strings become Qt lists, and a wrapped
// label gets the largest pixel size that fits it.
QString labelText(const std::string& aCaption) {
  QString text = QString::fromStdString(aCaption);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

QFont pixelFont(const QFont& aBase, int aPixels) {
  QFont font(aBase);
  font.setPixelSize(aPixels);
  return font;
}

QStringList toQStringList(const std::vector<std::string>& aItems) {
  QStringList list;
  for (const auto& item : aItems) list << QString::fromStdString(item);
  return list;
}

void fitWrappedLabel(QLabel* aLabel, int aPixels) {
  // If even 10 pixels is too large, the label keeps that size. A start below 10 leaves the font as
  // it was.
  for (int px = aPixels; px >= 10; --px) {
    aLabel->setFont(pixelFont(aLabel->font(), px));
    // The height of 10000 leaves the wrapping unlimited downwards, so the real need is measured.
    // The width test catches a single word wider than the label, which cannot wrap.
    const QRect needed = aLabel->fontMetrics().boundingRect(
        QRect(0, 0, aLabel->width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, aLabel->text());
    if (needed.height() <= aLabel->height() && needed.width() <= aLabel->width()) return;
  }
}

}  // namespace kvt::form
