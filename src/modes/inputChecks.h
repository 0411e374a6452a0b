// SPDX-License-Identifier: GPL-3.0-or-later
// The checks that run before a conversion, over the active mode's answers and the panel.
#pragma once

#include <initializer_list>

#include "modes/conversionModeInterface.h"
#include "modes/panelValues.h"

namespace kvt {

// True when any two of the given column numbers are equal.
bool hasDuplicates(std::initializer_list<int> aColumns);

// Runs every check the mode selects, in this order, posting each failure as an input error
// and going on: data columns (1, or 15 for scratch), typed results (2 to 6), result columns
// (10), experimental settings (7, 8, 9), position columns (11). Returns true when none failed.
// aTypedResultsNeeded false: no curve takes the typed results (each states its own), which are
// then not checked.
bool checkInputs(const IConversionMode& aMode, const TPanelValues& aValues,
                 bool aTypedResultsNeeded = true);

}  // namespace kvt
