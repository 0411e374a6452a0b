// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary of the input panel, in one place: what a column of a file can hold (the
// quantities and their dimensions), the panel's values as plain data, the unit lists of its
// combo boxes, and one row per column control of the panel (a curve channel, a result or a
// position) that everything naming such a control reads: its settings keys, its unit list, the
// quantities a column for it may hold, whether a mode needs it, and its display names. Adding a
// channel is adding a row to channelTable() (and its member to TPanelValues).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// What a column holds. Indentation curves use load, depth and time; scratch curves normal and
// lateral force, penetration depth, path and post scan; the other values are result and
// position columns of a summary sheet.
enum class TQuantity {
  unknown,
  load,              // indentation load (also a generic force column)
  normalForce,       // scratch normal force ("Fn")
  lateralForce,      // scratch lateral force ("Ft")
  depth,             // indentation depth / displacement
  penetrationDepth,  // scratch penetration depth
  postScan,          // scratch post-scan depth
  path,              // scratch path (distance along the scratch)
  time,
  effectiveModulus,    // the sample's Young's modulus E (the panel's effective modulus)
  reducedModulus,      // Er, indenter and sample together
  planeStrainModulus,  // E / (1 - ν²) of the sample ("EIT/(1-vs^2)"): no indenter in it
  hardness,            // the contact (indentation) hardness F / Ac
  contactArea,
  contactRadius,
  xPosition,
  yPosition,
  temperature,  // neither a channel nor a result: named so that choosing it can be flagged
  drift,        // a drift rate or drift correction, likewise
  other,        // a recognised title whose unit is no channel's (e.g. "Load (V)")
};

enum class TDimension { none, force, length, time, pressure, area, other };

// Ranges of the panel's controls.
inline constexpr int kColumnMin = 1;  // every column spin box
inline constexpr int kColumnMax = 20;
// Optional channels (indentation time, scratch lateral force, penetration depth, post scan)
// and the position columns of a series also offer "none": column 0, which stores zeros on
// purpose. The depth
// box is shared with the indentation depth, which refuses "none" when a file is converted.
// A series' result columns "none" take the typed result instead.
inline constexpr int kColumnNone = 0;
inline constexpr double kResultMax = 1e9;       // result and indenter modulus boxes, from 0
inline constexpr double kPoissonMax = 0.5;      // Poisson's ratio boxes, from 0
inline constexpr double kPositionLimit = 1e12;  // position boxes, -limit .. limit

// Item texts of the panel's unit and dimension combo boxes.
const std::vector<std::string>& forceUnitItems();    // "kN", "N", "mN", "µN", "nN"
const std::vector<std::string>& lengthUnitItems();   // "m", "mm", "µm", "nm"
const std::vector<std::string>& timeUnitItems();     // "s", "ms", "µs"
const std::vector<std::string>& modulusUnitItems();  // "TPa", "GPa", "MPa", "kPa", "Pa"
const std::vector<std::string>& areaUnitItems();     // "m²", "mm²", "µm²", "nm²"

// Scales of the dimension combo boxes (exponent relative to N, µm, s) by item index.
int forceScaleOfIndex(int aIndex);   // 3 - 3 x index
int lengthScaleOfIndex(int aIndex);  // 6 - 3 x index
int timeScaleOfIndex(int aIndex);    // -3 x index

// aValue x 10^(aStep x (aTargetIndex - aChosenIndex)), with one correctly rounded operation:
// 5000 "MPa" is exactly 5 GPa, 500 "nm" exactly 0.5 µm.
double getValueInUnit(double aValue, int aChosenIndex, int aTargetIndex, int aStep);

// Which result the contact row radio group selects.
enum class TContactInput { hardness, area, radius };

struct TPanelValues {
  // Oliver & Pharr result rows: typed values, unit indices, column numbers, choices.
  double effEmod = 0, redEmod = 0, hardness = 0, contactRadius = 0, contactArea = 0;
  int effEmodUnit = 1, redEmodUnit = 1, hardnessUnit = 1, contactRadiusUnit = 1,
      contactAreaUnit = 1;
  int effEmodColumn = 1, redEmodColumn = 1, hardnessColumn = 1, contactAreaColumn = 1,
      contactRadiusColumn = 1;
  bool effectiveModulusInput = true;  // else the reduced modulus
  TContactInput contactInput = TContactInput::hardness;

  // Experimental settings and position.
  double indenterEmod = 0, indenterNy = 0, sampleNy = 0, xPos = 0, yPos = 0;
  int indenterEmodUnit = 1, xPosUnit = 1, yPosUnit = 1;
  int xPosColumn = 1, yPosColumn = 1;

  // Data settings: column numbers and dimension indices of the channels.
  int loadColumn = 1, depthColumn = 1, timeColumn = 1, lateralLoadColumn = 1, postScanColumn = 1,
      pathColumn = 1;
  int loadDimension = 1, depthDimension = 1, timeDimension = 1, lateralLoadDimension = 1,
      postScanDimension = 1, pathDimension = 1;

  // Measurement type and the checked mode button of each type.
  bool measurementIndentation = true, measurementScratch = false;
  bool modeIndSingleText = true, modeIndSingleExcel = false, modeIndSingleQvf = false,
       modeIndSeriesExcelText = false, modeIndSeriesExcel = false;
  bool modeScrSingleText = true, modeScrSingleExcel = false, modeScrSeriesExcel = false;

  bool removeSurfaceDetection = true;
  // Not controls of the panel's settings file: the command line's --skip-missing, and
  // --each-sheet (or the choice of --auto or the preview) for workbooks of measurement sheets.
  bool skipMissingMeasurements = false;
  bool eachSheet = false;
  // A text file's curves as the inspection finds them (blocks, tables, runs), each into a curve
  // file of its own (--each-curve, --auto or the preview's choice); else the file is read as
  // one table.
  bool eachCurve = false;
};

// The dimension of a quantity's unit (force, length, time, pressure, area); none for the
// quantities no unit belongs to.
TDimension dimensionOf(TQuantity aQuantity);

// One column control of the panel and what it means.
enum class TChannelRole { curve, result, position };

struct TChannelRow {
  const char* id;  // "load", "depth", ... (also the name of the row in reports)
  TChannelRole role;
  const char* columnKey;  // settings keys of its column and unit
  const char* unitKey;
  int TPanelValues::*column;
  int TPanelValues::*unit;
  TDimension dimension;  // of its unit list (unitItemsOf)
  // Display names in the indentation and in the scratch modes; nullptr where those modes do
  // not read the control.
  const char* indentationName;
  const char* scratchName;
  // Column titles that fit the control (in the modes of each measurement type).
  std::vector<TQuantity> indentationQuantities;
  std::vector<TQuantity> scratchQuantities;
  bool requiredInIndentation;  // a curve cannot go without it (else "none" writes zeros)
  bool requiredInScratch;
  int lowestColumn;  // kColumnNone where "none" may be chosen, else kColumnMin
  // Place among the curve channels in the scratch modes (normal force, lateral force,
  // penetration depth, path, post scan); the table's order is the indentation modes' and
  // the settings file's.
  int scratchPlace;
};

// Every column control, in the order of the settings file: the curve channels, the results,
// the positions.
const std::vector<TChannelRow>& channelTable();
// The curve channel rows a measurement type reads, in the order its panel shows them.
std::vector<const TChannelRow*> curveRows(bool aScratch);
// The row of an id or of a column or unit settings key; nullptr when none has it.
const TChannelRow* channelRow(std::string_view aIdOrKey);
// The quantity a row stands for in a measurement type (its first fitting quantity); unknown
// when that type does not read it.
TQuantity rowQuantity(const TChannelRow& aRow, bool aScratch);
// The display name in a measurement type; "" when that type does not read the row.
std::string rowName(const TChannelRow& aRow, bool aScratch);
// The panel's unit list of a dimension (force, length, time, pressure, area); empty otherwise.
const std::vector<std::string>& unitItemsOf(TDimension aDimension);

}  // namespace kvt
