// SPDX-License-Identifier: GPL-3.0-or-later
// The panel as plain values: one table binds each control of the window to its member of
// TPanelValues, and both directions of the copy walk it.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/kurvatoMain.h"
#include "app/panelWidgets.h"
#include "modes/panelSettings.h"

namespace kvt {

namespace {

using P = TPanelValues;

// A row holds pointers to members, not to widgets, so it can name a control before any window or
// control exists. A window applies it with this->*widget. The type of the row picks the branch in
// the std::visit calls below.
struct TNumberBinding {
  TNumberBox* TForm1::*widget;
  double P::*value;
};
// A separate type from TUnitBinding, although both hold an int: here the number shown in the box
// is the value, there it is the position in the list.
struct TColumnBinding {
  QSpinBox* TForm1::*widget;
  int P::*value;
};
// The value is the index of the chosen item, so it depends on the order in which the unit lists
// are filled. With nothing chosen it is -1, in both directions of the copy.
struct TUnitBinding {
  QComboBox* TForm1::*widget;
  int P::*value;
};
// A radio button that stands for one flag of its own (measurement type, mode buttons).
struct TRadioFlagBinding {
  // Such a flag may have to be cleared while its button is the checked one of an exclusive group,
  // so it is written through setRadioChecked and not with a plain setChecked.
  QRadioButton* TForm1::*widget;
  bool P::*value;
};
// Also bound to a bool, but radioMemberOfFlag passes over these rows because it looks at
// TRadioFlagBinding alone.
struct TCheckBinding {
  QCheckBox* TForm1::*widget;
  bool P::*value;
};
// A radio group whose checked button is one value: the index of the checked button (the last
// one when none is checked) is the value.
struct TChoiceBinding {
  // The order is part of the meaning: get and set speak of positions in this list. For the contact
  // input the position is cast to and from TContactInput, so the buttons must stand in the order
  // of its enumerators' numbers.
  std::vector<QRadioButton * TForm1::*> widgets;
  std::function<int(const P&)> get;
  std::function<void(P&, int)> set;
};

using TBinding = std::variant<TNumberBinding, TColumnBinding, TUnitBinding, TRadioFlagBinding,
                              TCheckBinding, TChoiceBinding>;

// In the order in which setPanelValues sets the controls: of several checked buttons of one
// group the last one wins.
const std::vector<TBinding>& bindings() {
  using F = TForm1;
  // Built once, on the first call, and shared from then on. As it holds member pointers only,
  // createModeControls can search it before the buttons are created. A new control of the panel
  // needs a row here, or neither panelValues nor setPanelValues will touch it.
  static const std::vector<TBinding> table = {
      TNumberBinding{&F::effEmodInputBox, &P::effEmod},
      TNumberBinding{&F::redEmodInputBox, &P::redEmod},
      TNumberBinding{&F::hardnessInputBox, &P::hardness},
      TNumberBinding{&F::contactRadiusInputBox, &P::contactRadius},
      TNumberBinding{&F::contactAreaInputBox, &P::contactArea},
      TUnitBinding{&F::effEmodUnitBox, &P::effEmodUnit},
      TUnitBinding{&F::redEmodUnitBox, &P::redEmodUnit},
      TUnitBinding{&F::hardnessUnitBox, &P::hardnessUnit},
      TUnitBinding{&F::contactRadiusUnitBox, &P::contactRadiusUnit},
      TUnitBinding{&F::contactAreaUnitBox, &P::contactAreaUnit},
      TColumnBinding{&F::effEmodColumnSpinBox, &P::effEmodColumn},
      TColumnBinding{&F::redEmodColumnSpinBox, &P::redEmodColumn},
      TColumnBinding{&F::hardnessColumnSpinBox, &P::hardnessColumn},
      TColumnBinding{&F::contactAreaColumnSpinBox, &P::contactAreaColumn},
      TColumnBinding{&F::contactRadiusColumnSpinBox, &P::contactRadiusColumn},
      TChoiceBinding{{&F::effEmodInputRB, &F::redEmodInputRB},
                     [](const P& v) { return v.effectiveModulusInput ? 0 : 1; },
                     [](P& v, int i) { v.effectiveModulusInput = i == 0; }},
      TChoiceBinding{{&F::hardnessInputRB, &F::contactAreaInputRB, &F::contactRadiusInputRB},
                     [](const P& v) { return static_cast<int>(v.contactInput); },
                     [](P& v, int i) { v.contactInput = static_cast<TContactInput>(i); }},

      TNumberBinding{&F::indenterEmodInputBox, &P::indenterEmod},
      TNumberBinding{&F::indenterNyInputBox, &P::indenterNy},
      TNumberBinding{&F::sampleNyInputBox, &P::sampleNy},
      TNumberBinding{&F::xPosInputBox, &P::xPos},
      TNumberBinding{&F::yPosInputBox, &P::yPos},
      TUnitBinding{&F::indenterEmodUnitBox, &P::indenterEmodUnit},
      TUnitBinding{&F::xPosUnitBox, &P::xPosUnit},
      TUnitBinding{&F::yPosUnitBox, &P::yPosUnit},
      TColumnBinding{&F::xPosColumnSpinBox, &P::xPosColumn},
      TColumnBinding{&F::yPosColumnSpinBox, &P::yPosColumn},

      TColumnBinding{&F::loadColumnSpinBox, &P::loadColumn},
      TColumnBinding{&F::depthColumnSpinBox, &P::depthColumn},
      TColumnBinding{&F::timeColumnSpinBox, &P::timeColumn},
      TColumnBinding{&F::lateralLoadColumnSpinBox, &P::lateralLoadColumn},
      TColumnBinding{&F::postScanColumnSpinBox, &P::postScanColumn},
      TColumnBinding{&F::pathColumnSpinBox, &P::pathColumn},
      TUnitBinding{&F::loadDimensionCB, &P::loadDimension},
      TUnitBinding{&F::depthDimensionCB, &P::depthDimension},
      TUnitBinding{&F::timeDimensionCB, &P::timeDimension},
      TUnitBinding{&F::lateralLoadDimensionCB, &P::lateralLoadDimension},
      TUnitBinding{&F::postScanDimensionCB, &P::postScanDimension},
      TUnitBinding{&F::pathDimensionCB, &P::pathDimension},

      TRadioFlagBinding{&F::measIndRB, &P::measurementIndentation},
      TRadioFlagBinding{&F::measScrRB, &P::measurementScratch},
      TRadioFlagBinding{&F::typeSingleIndentTextRB, &P::modeIndSingleText},
      TRadioFlagBinding{&F::typeSingleIndentExcelRB, &P::modeIndSingleExcel},
      TRadioFlagBinding{&F::typeSingleIndentQVFRB, &P::modeIndSingleQvf},
      TRadioFlagBinding{&F::typeSeriesIndentExcelAndTextRB, &P::modeIndSeriesExcelText},
      TRadioFlagBinding{&F::typeSeriesIndentExcelRB, &P::modeIndSeriesExcel},
      TRadioFlagBinding{&F::typeSingleScratchTextRB, &P::modeScrSingleText},
      TRadioFlagBinding{&F::typeSingleScratchExcelRB, &P::modeScrSingleExcel},
      TRadioFlagBinding{&F::typeSeriesScratchExcelRB, &P::modeScrSeriesExcel},

      TCheckBinding{&F::CheckBox1, &P::removeSurfaceDetection},
  };
  return table;
}

// Checks or unchecks a radio button of an exclusive group; unchecking is allowed, so that a
// group may end with no button checked (as a settings file can say).
void setRadioChecked(QRadioButton* aButton, bool aChecked) {
  // Nothing to do when the state already fits. This also keeps the exclusive setting of the group
  // from being switched off and on for nothing.
  if (aButton->isChecked() == aChecked) return;
  QButtonGroup* group = aButton->group();
  // Qt ignores setChecked(false) on the checked button of an exclusive group, so the group is made
  // non-exclusive for the moment of the change. Switching it back afterwards does not check
  // another button, and the group stays empty.
  if (!aChecked && group != nullptr && group->exclusive()) {
    group->setExclusive(false);
    aButton->setChecked(false);
    group->setExclusive(true);
  } else {
    // Checking a button of an exclusive group unchecks the one checked before it, which is how the
    // last of several set flags wins.
    aButton->setChecked(aChecked);
  }
}

// An index outside the list selects nothing instead of some other unit: with five items, 4 is
// kept, while 5 and -3 both become -1. panelValues then reads back -1, not the number given.
void setComboIndex(QComboBox* aBox, int aIndex) {
  aBox->setCurrentIndex(aIndex >= 0 && aIndex < aBox->count() ? aIndex : -1);
}

}  // namespace

// Searches the table for the radio row of this flag and returns the member, not the button.
// createModeControls relies on that: it gets the member first and then stores the new button in
// it.
QRadioButton* TForm1::*TForm1::radioMemberOfFlag(bool TPanelValues::*aFlag) {
  for (const TBinding& binding : bindings()) {
    if (const auto* radio = std::get_if<TRadioFlagBinding>(&binding);
        radio && radio->value == aFlag)
      return radio->widget;
  }
  // Reached for a flag that has no radio row, for example removeSurfaceDetection, which belongs to
  // a check box. It means that the table and the caller disagree, not that the user entered
  // something wrong.
  throw std::logic_error("no radio button bound to this panel flag");
}

// Reads the button out of its member, so it is of use only after createModeControls has filled
// that member.
QRadioButton* TForm1::radioOfFlag(bool TPanelValues::*aFlag) const {
  return this->*radioMemberOfFlag(aFlag);
}

// Reads the controls whether they are visible or not, so the values of hidden rows are part of the
// result too. Members of TPanelValues without a row in the table are not set from the window.
TPanelValues TForm1::panelValues() const {
  TPanelValues v;
  for (const TBinding& binding : bindings()) {
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, TNumberBinding>) {
            v.*b.value = (this->*b.widget)->value();
          } else if constexpr (std::is_same_v<B, TColumnBinding>) {
            v.*b.value = (this->*b.widget)->value();
          } else if constexpr (std::is_same_v<B, TUnitBinding>) {
            v.*b.value = (this->*b.widget)->currentIndex();
          } else if constexpr (std::is_same_v<B, TRadioFlagBinding> ||
                               std::is_same_v<B, TCheckBinding>) {
            v.*b.value = (this->*b.widget)->isChecked();
          } else {
            // Starts from the last button and lets the first checked one replace it. With the two
            // modulus buttons both unchecked, chosen stays 1 and effectiveModulusInput becomes
            // false; with the first checked it is 0 and the flag becomes true.
            int chosen = static_cast<int>(b.widgets.size()) - 1;
            for (std::size_t i = 0; i < b.widgets.size(); ++i) {
              if ((this->*b.widgets[i])->isChecked()) {
                chosen = static_cast<int>(i);
                break;
              }
            }
            b.set(v, chosen);
          }
        },
        binding);
  }
  return v;
}

// Writes the controls in table order. A QSpinBox limits what it is given to its range, so a column
// outside the range set by applySettingsTable does not come back unchanged from panelValues.
void TForm1::setPanelValues(const TPanelValues& v) {
  for (const TBinding& binding : bindings()) {
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, TNumberBinding> || std::is_same_v<B, TColumnBinding>) {
            (this->*b.widget)->setValue(v.*b.value);
          } else if constexpr (std::is_same_v<B, TUnitBinding>) {
            setComboIndex(this->*b.widget, v.*b.value);
          } else if constexpr (std::is_same_v<B, TRadioFlagBinding>) {
            setRadioChecked(this->*b.widget, v.*b.value);
          } else if constexpr (std::is_same_v<B, TCheckBinding>) {
            (this->*b.widget)->setChecked(v.*b.value);
          } else {
            // A negative number turns into a very large one in this cast, so the single comparison
            // below rejects both ends. The group then keeps the button it had.
            const auto index = static_cast<std::size_t>(b.get(v));
            // Checking one button is enough, since its exclusive group unchecks the others: a
            // contactInput of 2 checks contactRadiusInputRB.
            if (index < b.widgets.size()) setRadioChecked(this->*b.widgets[index], true);
          }
        },
        binding);
  }
}

// Pairs each bound control with its entry in the key table. The buttons of a choice get nullptr,
// as their value belongs to the group and not to one button.
std::vector<std::pair<QWidget*, const TSettingInfo*>> TForm1::boundSettings() const {
  std::vector<std::pair<QWidget*, const TSettingInfo*>> result;
  for (const TBinding& binding : bindings()) {
    std::visit(
        [&](const auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, TChoiceBinding>) {
            for (const auto& widget : b.widgets) result.emplace_back(this->*widget, nullptr);
          } else {
            result.emplace_back(this->*b.widget, panelSettingOf(b.value));
          }
        },
        binding);
  }
  return result;
}

// From the key table: each control's tooltip, e.g. "load_column_unit in kvt.ini: a unit index
// from 0 to 4 (0 kN, 1 N, 2 mN, 3 µN, 4 nN)", kept as "plainToolTip" too (the marks of failed
// checks put their reasons in front of it and restore it); and the range of each column box,
// so that the optional channels, result and position columns offer "none" (0) as the
// settings file and the command line do.
void TForm1::applySettingsTable() {
  // The controls must exist and the unit lists must be filled by now, because the tooltips are
  // built from the items found in the boxes.
  for (const auto& [widget, setting] : boundSettings()) {
    auto* spin = qobject_cast<QSpinBox*>(widget);
    if (spin != nullptr && setting != nullptr && setting->kind == TSettingKind::column) {
      // Replaces the general range given when the box was created. A value outside the new range
      // is moved to its nearest end by Qt.
      spin->setRange(static_cast<int>(setting->minimum), static_cast<int>(setting->maximum));
      // Qt shows the special text in place of the number when the box stands at its minimum, so it
      // is set only where that minimum means no column.
      if (setting->minimum == kColumnNone) spin->setSpecialValueText(QStringLiteral("none"));
    }
    QString tip;
    if (setting == nullptr) {
      tip = QStringLiteral("Not kept in %1").arg(QString::fromUtf8(kSettingsFileName));
    } else {
      tip = QStringLiteral("%1 in %2: %3")
                .arg(QString::fromStdString(setting->key), QString::fromUtf8(kSettingsFileName),
                     QString::fromStdString(panelSettingRangeText(*setting)));
      if (setting->kind == TSettingKind::column && setting->minimum == kColumnNone)
        tip += QStringLiteral(" (0: none)");
      if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
          items << QStringLiteral("%1 %2").arg(i).arg(combo->itemText(i));
        // Gives the list of indices in words, such as " (0 kN, 1 N, 2 mN)", in the order that a
        // stored index refers to.
        tip += QStringLiteral(" (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
      }
    }
    if (widget == indenterEmodInputBox || widget == indenterNyInputBox)
      tip += QStringLiteral("\n") + QString::fromUtf8(kIndenterDefaultSource);
    widget->setToolTip(tip);
    // The property holds the same text as the tooltip, so it must be written again whenever the
    // plain text changes; otherwise an outdated tip would be restored.
    widget->setProperty("plainToolTip", tip);
  }
}

}  // namespace kvt
