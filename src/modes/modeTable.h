// SPDX-License-Identifier: GPL-3.0-or-later
// Every conversion mode in one table: its index in createModes(), its kurvato-cli name, its
// settings key, its measurement type, its radio button (box and caption) and its factory.
// Everything that lists the modes reads this table; adding a mode is adding a row.
#pragma once

#include <string_view>
#include <vector>

#include "modes/conversionModeInterface.h"
#include "modes/panelValues.h"

namespace kvt {

enum class TMeasurementType { indentation, scratch };

// The box of the panel a mode's radio button sits in.
enum class TModeGroup { single, series };

struct TModeInfo {
  TModeIndex index;             // position in createModes()
  const char* cliName;          // value of kurvato-cli --mode
  const char* settingsKey;      // key of the radio button in section "settings"
  bool TPanelValues::*checked;  // the radio button on the panel
  TMeasurementType type;
  TModeGroup group;
  const char* caption;  // caption of the radio button
  IConversionModePtr (*create)();
};

// The measurement type radio buttons.
struct TMeasurementTypeInfo {
  TMeasurementType type;
  const char* settingsKey;
  bool TPanelValues::*checked;
  const char* caption;
};

// Every mode once, in the order of the keys in the settings file (and the order in which the
// window hands checked buttons to its click handler). The indices are 0 .. size-1.
const std::vector<TModeInfo>& modeTable();
// Indentation, then scratch, in the order of the keys in the settings file.
const std::vector<TMeasurementTypeInfo>& measurementTypeTable();

// The row of a mode index; throws std::out_of_range for an unknown index.
const TModeInfo& modeInfo(int aIndex);
// The rows in index order: the order of createModes(), of the command-line names and of the
// radio buttons inside their box.
std::vector<const TModeInfo*> modesInIndexOrder();
// The rows of one measurement type (optionally of one box), in index order.
std::vector<const TModeInfo*> modesOfType(TMeasurementType aType);
std::vector<const TModeInfo*> modesOfType(TMeasurementType aType, TModeGroup aGroup);
// Index of a command-line name (exact match); -1 when unknown.
int modeIndexOfCliName(std::string_view aName);

// The measurement type the panel values select: indentation when its button is checked,
// otherwise scratch (as the window treats both buttons unchecked).
TMeasurementType checkedMeasurementType(const TPanelValues& aValues);
// The mode the window starts with for these values: of the selected type, the last checked
// mode button in table order; the indentation text mode when none of that type is checked.
int checkedModeIndex(const TPanelValues& aValues);

}  // namespace kvt
