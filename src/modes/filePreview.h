// SPDX-License-Identifier: GPL-3.0-or-later
// A quick look at an input file before converting it: its layout, the first rows of each table
// or sheet as text cells, and the user's choice of what each column holds, turned into the
// panel's settings.
//
// Reading is bounded so that a look stays quick however large the file: a plain text table is
// inspected by its first lines (as a conversion does), a workbook by the first rows of each
// sheet and its summary sheet; the rows shown come from the first few MiB of a text file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "modes/layoutSettings.h"
#include "modes/panelValues.h"

namespace kvt {

// Data rows shown below the header of each table or sheet.
inline constexpr int kPreviewDataRows = 25;
// Rows shown of a series' summary sheet (each names a measurement).
inline constexpr int kPreviewSummaryRows = 2000;
// Rows of each workbook sheet read for the layout (a summary sheet is read whole).
inline constexpr std::uint32_t kPreviewSheetRows = 256;

// What the columns of a shown table are for: a curve's channels, a series' summary (results
// and positions), or neither.
enum class TPreviewRole { curve, summary, other };

struct TPreviewRow {
  long line = 0;                   // line or row number, from 1
  bool header = false;             // above the table's first data line, or its title or units row
  std::vector<std::string> cells;  // UTF-8, by column - 1
  // A line inside or below the data that a conversion of each curve reads as no point (the
  // ledger's skipped, left-out and footer lines): why, as "skipped: no data line inside the
  // table: no point"; "" for points and header lines.
  std::string ledgerNote;
};

struct TPreviewSection {
  std::string name;   // "Test 3" (a sheet), "Block 2", "Table 1", "Text"
  std::string sheet;  // workbook: the sheet; text: ""
  int table = -1;     // index into TFileLayout::tables; -1 when the section shows no table
  TPreviewRole role = TPreviewRole::other;
  int columnCount = 0;  // cells of the widest row
  std::vector<TPreviewRow> rows;
  bool truncated = false;  // the table goes on below the rows shown
};

struct TFilePreview {
  std::string path;
  TFileLayout layout;
  TSuggestion suggestion;
  std::vector<TPreviewSection> sections;
  std::string error;  // the file could not be read (then nothing else is filled)
};

// Reads the file's layout and the rows to show; never throws (a file that cannot be read
// gives `error`).
TFilePreview previewFile(const std::string& aPath, int aDataRows = kPreviewDataRows);

// The user's choice: the mode and, per column (index = column - 1), the quantity it holds
// (TQuantity::unknown: none) and the unit as an index into the panel's list for that quantity
// (-1: keep the panel's unit).
struct TColumnChoice {
  TQuantity quantity = TQuantity::unknown;
  int unitIndex = -1;
  bool operator==(const TColumnChoice&) const = default;
};

struct TPreviewChoice {
  int modeIndex = -1;                         // index into createModes(); -1 none chosen
  std::vector<TColumnChoice> curveColumns;    // columns of the curve tables
  std::vector<TColumnChoice> summaryColumns;  // columns of a series' summary sheet
  // A single-sheet workbook mode converts each sheet of the first measurement sheet's columns
  // (suggested for measurement sheets without a summary sheet).
  bool eachSheet = false;
  // Each curve the inspection finds in a text file into a file of its own (the detected
  // choice); the panel's choice reads the file as one table.
  bool eachCurve = false;
  bool operator==(const TPreviewChoice&) const = default;
};

// The quantities a column of a section may be given for the mode, "none" (unknown) first:
// indentation load, depth, time; scratch normal and lateral force, penetration depth, path,
// post scan; a series' summary the results and positions. Empty when the mode takes nothing
// from such columns.
std::vector<TQuantity> choosableQuantities(int aModeIndex, TPreviewRole aRole);
// The unit items offered for a quantity (the panel's list of its dimension); empty for none.
const std::vector<std::string>& unitItemsOf(TQuantity aQuantity);

// The choice the layout suggests, with the units the file does not show taken from aPanel.
TPreviewChoice suggestedChoice(const TFilePreview& aPreview, const TPanelValues& aPanel);
// The choice the panel's values make for a mode: every channel the mode reads that has a
// column, with the panel's unit; of a series' result columns those of the chosen result rows
// (effective or reduced modulus; hardness, contact area or radius). Applied over the same
// values, it changes none of the columns, units, result rows or the mode they convert with.
TPreviewChoice choiceOfPanel(const TPanelValues& aValues, int aModeIndex);
// The unit a column starts with when the user gives it aQuantity: the unit of its title when
// that is of the quantity's list, else the panel's unit of that quantity. aColumn may be null.
int unitForColumn(const TColumnInfo* aColumn, TQuantity aQuantity, const TPanelValues& aPanel);
// Gives aColumn (from 1) of the role's columns the quantity and unit; any other column that
// held the quantity loses it (a channel has one column).
void assignColumn(TPreviewChoice& aChoice, TPreviewRole aRole, int aColumn, TQuantity aQuantity,
                  int aUnitIndex);
// Switches the mode; the channels carry over between indentation and scratch where they
// correspond (load and normal force, depth and penetration depth), the others become none.
void changeMode(TPreviewChoice& aChoice, int aModeIndex);

// The choice as a panel assignment (mode, data columns and units, result and position
// columns, the sheet choice), and the channels the mode needs that no column holds.
struct TChoiceSettings {
  TPanelAssignment assignment;
  std::vector<std::string> missing;  // "load column", ...
};
TChoiceSettings settingsOfChoice(const TPreviewChoice& aChoice);

// Applies the choice over aValues: mode, columns and units, each sheet or the first only;
// optional channels (the time too) and positions no column holds become "none" (0), result
// columns no column holds use the typed results.
// Material constants and typed results stay. Returns false with aError when something the
// mode needs is not chosen or a value is outside the panel's range (aValues then unchanged).
bool applyChoice(const TPreviewChoice& aChoice, TPanelValues& aValues, std::string& aError);

}  // namespace kvt
