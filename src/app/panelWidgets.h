// SPDX-License-Identifier: GPL-3.0-or-later
// Small widgets of the main window: a rounded panel and a floating-point number box.
#pragma once

#include <QColor>
#include <QDoubleSpinBox>
#include <QWidget>

namespace kvt {

// A filled rectangle with rounded corners and no outline; children lie on top of it.
class TRoundedRect : public QWidget {
  Q_OBJECT

 public:
  explicit TRoundedRect(QWidget* aParent = nullptr, double aRadius = 16.0);

  void setFillColor(const QColor& aColor);
  double radius() const { return fRadius; }

 protected:
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  QColor fFill = Qt::white;
  double fRadius;
};

// A number box without arrows: shows its value with as many digits as it needs (0.07, 1141,
// 0.000125, at most 15 significant digits) and no trailing zeros; takes a point or a comma as
// the decimal separator. Values outside the range are clamped when typing ends.
class TNumberBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  TNumberBox(double aMinimum, double aMaximum, QWidget* aParent = nullptr);

  QString textFromValue(double aValue) const override;
  double valueFromText(const QString& aText) const override;
  QValidator::State validate(QString& aText, int& aPos) const override;
  void fixup(QString& aText) const override;
};

}  // namespace kvt
