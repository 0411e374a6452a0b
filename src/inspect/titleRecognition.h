// SPDX-License-Identifier: GPL-3.0-or-later
// Recognition of column titles and unit texts: the quantity a title names and the unit it
// states, in the spellings instrument exports use ("Load (mN)", "Depth [nm]", "Force_µN",
// "Time On Sample" with a units row, micro as µ, "u" or the double-encoded "Âµ").
#pragma once

#include <string>
#include <string_view>

#include "inspect/fileInspection.h"

namespace kvt {

// The unit a text names, ignoring surrounding blanks and a trailing period ("sec."). Units of
// force (kN..nN), length (m..nm, also as words: "microns"), time (s, sec, ms, µs, min), pressure
// (TPa..Pa, N/mm²) and area (m²..nm²) get their dimension and scale; a few other unit texts ("V",
// "%", "N/m", "nm/s", "Hz") get TDimension::other; anything else TDimension::none.
TUnit parseUnit(std::string_view aText);

struct TTitleParts {
  std::string name;      // the title without its unit part, trimmed
  std::string unitText;  // the unit part as it stands ("µN" of "Load (µN)"); "" when none
  TUnit unit;            // parseUnit(unitText)
};

// Splits a title into its name and a unit in (), [] or {} at its end, after a last "_"
// ("Time_s") or after a slash that follows a name of a quantity ("Load/mN"); a title quoted
// whole is read without its quotes. A bracket whose content is no unit ("Avg Modulus
// [100-200 nm]") stays part of the name.
TTitleParts splitTitle(std::string_view aTitle);

// The quantity a title names, given its unit (dimension none when unknown). The unit decides
// between readings of one name ("h [nm]" depth, "H [GPa]" hardness) and turns a name into
// TQuantity::other when it contradicts it ("Load (V)").
TQuantity quantityOfName(std::string_view aName, const TUnit& aUnit);

// What a title says of its column's quantity, and how strongly: weight 3 a word of any of the
// languages known ("Load", "Kraft", "profondeur", "深度"), 2 a short symbol ("Fn", "h", "Pd"),
// 1 only its unit's dimension (a force unit a load, a length unit a depth, a time unit a time,
// whatever the name), 0 nothing. aReason tells what was seen ("word \"Kraft\"").
struct TTitleEvidence {
  TQuantity quantity = TQuantity::unknown;
  int weight = 0;
  std::string reason;
};
TTitleEvidence titleEvidence(std::string_view aName, const TUnit& aUnit);

// The text inside one pair of enclosing brackets ("[s]", "(mN)"), else the text itself; both
// trimmed.
std::string_view unbracketed(std::string_view aText);

// True when every non-blank character of the text could be part of a unit and parseUnit
// recognises it with a dimension other than none (a cell of a units row).
bool isUnitText(std::string_view aText);

// The panel's name of a unit index of a dimension ("mN" for force 2); "" outside the list.
std::string panelUnitName(TDimension aDimension, int aIndex);

}  // namespace kvt
