// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/panelVocabulary.h"

#include <algorithm>

#include "model/dataContainer.h"

namespace kvt {

// The position in this list is the index forceScaleOfIndex takes, and each entry is a thousandth
// of the one before; inserting or reordering entries breaks the conversions.
const std::vector<std::string>& forceUnitItems() {
  static const std::vector<std::string> items{"kN", "N", "mN", "\u00B5N", "nN"};
  return items;
}

const std::vector<std::string>& lengthUnitItems() {
  static const std::vector<std::string> items{"m", "mm", "\u00B5m", "nm"};
  return items;
}

// Stops at microseconds, so the valid indexes for timeScaleOfIndex are 0 to 2.
const std::vector<std::string>& timeUnitItems() {
  static const std::vector<std::string> items{"s", "ms", "\u00B5s"};
  return items;
}

// Neighbours differ by a factor of 1000, so getValueInUnit needs a step of 3 here.
const std::vector<std::string>& modulusUnitItems() {
  static const std::vector<std::string> items{"TPa", "GPa", "MPa", "kPa", "Pa"};
  return items;
}

// Neighbours are squares of units 1000 apart and so differ by 10^6: getValueInUnit needs a step of
// 6, not 3. From mm² (index 1) to µm² (index 2) the exponent is 6 * (2 - 1) = 6.
const std::vector<std::string>& areaUnitItems() {
  static const std::vector<std::string> items{"m\u00B2", "mm\u00B2", "\u00B5m\u00B2", "nm\u00B2"};
  return items;
}

// Power of ten of the unit relative to N: kN (0) gives 3, N (1) gives 0, nN (4) gives -9. The
// index is not range checked.
int forceScaleOfIndex(int aIndex) { return 3 - 3 * aIndex; }
// Relative to µm, not to m: m (0) gives 6, µm (2) gives 0 and nm (3) gives -3.
int lengthScaleOfIndex(int aIndex) { return 6 - 3 * aIndex; }
// Relative to s, the first entry: ms (1) gives -3, µs (2) gives -6.
int timeScaleOfIndex(int aIndex) { return -3 * aIndex; }

// Both indexes must come from the same unit list, and aStep is the power of ten between its
// neighbours. Lists run from large to small units, so a larger target index gives a positive
// exponent: 5 mN (index 2) in N (index 1) with step 3 has the exponent 3 * (1 - 2) = -3, which is
// 0.005 N.
double getValueInUnit(double aValue, int aChosenIndex, int aTargetIndex, int aStep) {
  return scaleByPowerOfTen(aValue, aStep * (aTargetIndex - aChosenIndex));
}

TDimension dimensionOf(TQuantity aQuantity) {
  switch (aQuantity) {
    case TQuantity::load:
    case TQuantity::normalForce:
    case TQuantity::lateralForce:
      return TDimension::force;
    case TQuantity::depth:
    case TQuantity::penetrationDepth:
    case TQuantity::postScan:
    case TQuantity::path:
    case TQuantity::contactRadius:
    case TQuantity::xPosition:
    case TQuantity::yPosition:
      return TDimension::length;
    case TQuantity::time:
      return TDimension::time;
    case TQuantity::effectiveModulus:
    case TQuantity::reducedModulus:
    case TQuantity::planeStrainModulus:
    case TQuantity::hardness:
      return TDimension::pressure;
    case TQuantity::contactArea:
      return TDimension::area;
    // Quantities without a case, TQuantity::unknown among them, have no dimension, and unitItemsOf
    // then offers no units for them.
    default:
      return TDimension::none;
  }
}

const std::vector<std::string>& unitItemsOf(TDimension aDimension) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> none;
  switch (aDimension) {
    case TDimension::force:
      return forceUnitItems();
    case TDimension::length:
      return lengthUnitItems();
    case TDimension::time:
      return timeUnitItems();
    case TDimension::pressure:
      return modulusUnitItems();
    case TDimension::area:
      return areaUnitItems();
    default:
      return none;
  }
}

// The table is built on the first call and never changed, so the row pointers handed out by
// curveRows and channelRow stay valid. Rows are filled by position, so their values must keep the
// order of the TChannelRow fields. A null name marks a row that the measurement kind lacks, and
// the first quantity of a list is the one rowQuantity reports.
const std::vector<TChannelRow>& channelTable() {
  using P = TPanelValues;
  using Q = TQuantity;
  using D = TDimension;
  constexpr auto curve = TChannelRole::curve;
  constexpr auto result = TChannelRole::result;
  constexpr auto position = TChannelRole::position;
  // The indentation depth and the scratch penetration depth share one control, and so do the
  // indentation load and the scratch normal force.
  static const std::vector<TChannelRow> rows{
      {"load",
       curve,
       "load_column",
       "load_column_unit",
       &P::loadColumn,
       &P::loadDimension,
       D::force,
       "load",
       "normal force",
       {Q::load, Q::normalForce},
       {Q::normalForce, Q::load},
       true,
       true,
       kColumnMin,
       0},
      {"depth",
       curve,
       "depth_column",
       "depth_column_unit",
       &P::depthColumn,
       &P::depthDimension,
       D::length,
       "depth",
       "penetration depth",
       {Q::depth, Q::penetrationDepth},
       {Q::penetrationDepth, Q::depth},
       true,
       false,
       kColumnNone,
       2},
      {"time",
       curve,
       "time_column",
       "time_column_unit",
       &P::timeColumn,
       &P::timeDimension,
       D::time,
       "time",
       nullptr,
       {Q::time},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"lateral_load",
       curve,
       "lateral_load_column",
       "lateral_load_column_unit",
       &P::lateralLoadColumn,
       &P::lateralLoadDimension,
       D::force,
       nullptr,
       "lateral force",
       {},
       {Q::lateralForce},
       false,
       false,
       kColumnNone,
       1},
      {"post_scan",
       curve,
       "post_scan_column",
       "post_scan_column_unit",
       &P::postScanColumn,
       &P::postScanDimension,
       D::length,
       nullptr,
       "post scan",
       {},
       {Q::postScan, Q::depth},
       false,
       false,
       kColumnNone,
       4},
      {"path",
       curve,
       "path_column",
       "path_column_unit",
       &P::pathColumn,
       &P::pathDimension,
       D::length,
       nullptr,
       "path",
       {},
       {Q::path},
       false,
       true,
       kColumnMin,
       3},
      {"eff_emod",
       result,
       "eff_emod_column",
       "eff_emod_unit",
       &P::effEmodColumn,
       &P::effEmodUnit,
       D::pressure,
       "effective modulus",
       nullptr,
       {Q::effectiveModulus, Q::reducedModulus},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"red_emod",
       result,
       "red_emod_column",
       "red_emod_unit",
       &P::redEmodColumn,
       &P::redEmodUnit,
       D::pressure,
       "reduced modulus",
       nullptr,
       {Q::reducedModulus, Q::effectiveModulus},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"hardness",
       result,
       "hardness_column",
       "hardness_unit",
       &P::hardnessColumn,
       &P::hardnessUnit,
       D::pressure,
       "hardness",
       nullptr,
       {Q::hardness},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"cont_area",
       result,
       "cont_area_column",
       "cont_area_unit",
       &P::contactAreaColumn,
       &P::contactAreaUnit,
       D::area,
       "contact area",
       nullptr,
       {Q::contactArea},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"cont_radius",
       result,
       "cont_radius_column",
       "cont_radius_unit",
       &P::contactRadiusColumn,
       &P::contactRadiusUnit,
       D::length,
       "contact radius",
       nullptr,
       {Q::contactRadius},
       {},
       false,
       false,
       kColumnNone,
       -1},
      // "X" alone reads as a scratch path; above a position column it is the x position.
      {"x_pos",
       position,
       "x_pos_column",
       "x_pos_unit",
       &P::xPosColumn,
       &P::xPosUnit,
       D::length,
       "x position",
       nullptr,
       {Q::xPosition, Q::path},
       {},
       false,
       false,
       kColumnNone,
       -1},
      {"y_pos",
       position,
       "y_pos_column",
       "y_pos_unit",
       &P::yPosColumn,
       &P::yPosUnit,
       D::length,
       "y position",
       nullptr,
       {Q::yPosition},
       {},
       false,
       false,
       kColumnNone,
       -1},
  };
  return rows;
}

// Indentation rows keep the table order: load, depth, time. Scratch rows are ordered by
// scratchPlace instead: load, lateral_load, depth, path, post_scan.
std::vector<const TChannelRow*> curveRows(bool aScratch) {
  std::vector<const TChannelRow*> rows;
  for (const TChannelRow& row : channelTable()) {
    // The empty name drops time for a scratch and lateral_load, post_scan and path for an
    // indentation.
    if (row.role == TChannelRole::curve && !rowName(row, aScratch).empty()) rows.push_back(&row);
  }
  if (aScratch) {
    // std::sort does not keep the order of equal elements, so the scratch curve rows need distinct
    // places; they hold 0 to 4.
    std::sort(rows.begin(), rows.end(), [](const TChannelRow* a, const TChannelRow* b) {
      return a->scratchPlace < b->scratchPlace;
    });
  }
  return rows;
}

// Returns the first row in table order that matches, or nullptr for an unknown text, which the
// caller has to check.
const TChannelRow* channelRow(std::string_view aIdOrKey) {
  for (const TChannelRow& row : channelTable()) {
    // One lookup serves three spellings: "load", "load_column" and "load_column_unit" all find the
    // load row. The whole text must match, including case.
    if (aIdOrKey == row.id || aIdOrKey == row.columnKey || aIdOrKey == row.unitKey) return &row;
  }
  return nullptr;
}

TQuantity rowQuantity(const TChannelRow& aRow, bool aScratch) {
  const std::vector<TQuantity>& q = aScratch ? aRow.scratchQuantities : aRow.indentationQuantities;
  // The order within a quantity list matters: depth gives penetrationDepth for a scratch because
  // that entry comes first there. An empty list, such as time for a scratch, gives unknown.
  return q.empty() ? TQuantity::unknown : q.front();
}

std::string rowName(const TChannelRow& aRow, bool aScratch) {
  const char* name = aScratch ? aRow.scratchName : aRow.indentationName;
  // Constructing a std::string from a null pointer is not allowed, so a missing name becomes an
  // empty string, which curveRows uses as its filter.
  return name == nullptr ? std::string() : std::string(name);
}

}  // namespace kvt
