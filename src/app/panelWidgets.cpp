// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/panelWidgets.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "model/numberText.h"

namespace kvt {

// Paints a rounded panel, and lets a spin box read and print numbers through parseNumber and
// formatDouble instead of Qt's own conversion. While the user types, validate lets unfinished or
// out-of-range text stand; fixup then rewrites it from the clamped value, so that text and value
// agree.
TRoundedRect::TRoundedRect(QWidget* aParent, double aRadius) : QWidget(aParent), fRadius(aRadius) {}

void TRoundedRect::setFillColor(const QColor& aColor) {
  fFill = aColor;
  update();
}

void TRoundedRect::paintEvent(QPaintEvent* /*aEvent*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fFill);
  // The radius is capped at half the shorter side: 16 on a 100 by 20 panel becomes 10.
  const double r = std::min({fRadius, width() / 2.0, height() / 2.0});
  painter.drawRoundedRect(QRectF(rect()), r, r);
}

namespace {

// Enough decimals that no typed value is rounded by the spin box (values down to 1e-12 keep
// their digits); the text shows at most 15 significant digits anyway.
constexpr int kNumberBoxDecimals = 12;

bool parseNumber(const QString& aText, double& aValue) {
  const std::string text = aText.trimmed().toStdString();
  if (text.empty()) return false;
  try {
    aValue = stringToDouble(text);
  } catch (const std::exception&) {
    return false;
  }
  return std::isfinite(aValue);
}

}  // namespace

TNumberBox::TNumberBox(double aMinimum, double aMaximum, QWidget* aParent)
    : QDoubleSpinBox(aParent) {
  // Decimals come before the range, because setRange rounds both limits to the decimals in force.
  setDecimals(kNumberBoxDecimals);
  setRange(aMinimum, aMaximum);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(false);
  setFocusPolicy(Qt::StrongFocus);  // no value changes by the mouse wheel while scrolling past
}

QString TNumberBox::textFromValue(double aValue) const {
  if (aValue == 0) return QStringLiteral("0");  // also -0
  return QString::fromStdString(formatDouble(aValue, decimalSeparator()));
}

double TNumberBox::valueFromText(const QString& aText) const {
  double value = 0;
  // Unreadable text gives the value nearest zero in the range: 5 for 5 to 9, -2 for -9 to -2, else
  // 0.
  if (!parseNumber(aText, value)) return minimum() > 0 ? minimum() : std::min(0.0, maximum());
  return std::clamp(value, minimum(), maximum());
}

QValidator::State TNumberBox::validate(QString& aText, int& /*aPos*/) const {
  const QString text = aText.trimmed();
  if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
    return QValidator::Intermediate;
  for (QChar c : text) {
    if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
          c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E')))
      return QValidator::Invalid;
  }
  double value = 0;
  if (!parseNumber(text, value)) return QValidator::Intermediate;
  // Out of range is Intermediate, not Invalid, so that 1 can be typed on the way to 15 when the
  // minimum is 10.
  return (value >= minimum() && value <= maximum()) ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

void TNumberBox::fixup(QString& aText) const { aText = textFromValue(valueFromText(aText)); }

}  // namespace kvt
