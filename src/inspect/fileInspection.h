// SPDX-License-Identifier: GPL-3.0-or-later
// Inspection of an input file without any panel setting: what the file holds (encoding, line
// ends, tables, column titles with their quantities and units, curves, a series' summary sheet)
// and the panel settings that layout determines.
//
// Contract for callers:
//  - Nothing here is a guess. A quantity, unit, separator or decimal mark that the file does
//    not show is reported as unknown (TQuantity::unknown, TDimension::none with panelIndex -1,
//    '\0', column number 0); the suggestion then lists it under `missing`.
//  - Numbering: columns from 1 as the panel counts them (a text field's position in its line;
//    a sheet column, A = 1); lines and rows from 1 as an editor or a spreadsheet shows them.
//  - inspectFile and inspectBytes never throw for the content of a file: a file that is no
//    text, workbook or QVF gives kind unknown with the reason in `problem`. They throw
//    FileError (model/exceptions.h) when the file cannot be opened or read, and FormatError
//    when it is larger than kMaxInspectedBytes. Time and memory are linear in the file size.
//  - suggestSettings never throws.
// The functions hold no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/panelVocabulary.h"
#include "readers/textTable.h"

namespace kvt {

namespace excel {
struct WorkbookData;
}

// Largest file inspected (bytes); larger files raise FormatError.
inline constexpr std::uint64_t kMaxInspectedBytes = 512ull * 1024 * 1024;

enum class TInspectedKind { unknown, text, workbook, qvf };

struct TUnit {
  TDimension dimension = TDimension::none;  // none: no unit recognised
  int exponent = 0;   // decimal exponent relative to N, m, s, Pa or m² ("mN": -3, "nm²": -18)
  double toBase = 1;  // one of this unit in N, m, s, Pa or m² ("min": 60, "mN": 0.001)
  std::string name;   // canonical name: "mN", "µm", "s", "min", "GPa", "nm²"; "" when none
  // Item index in the panel's list of this dimension (force: kN..nN, length: m..nm, time:
  // s..µs, pressure: TPa..Pa, area: m²..nm²); -1 when none or the panel lists it not ("min").
  int panelIndex = -1;
};

enum class TUnitSource { none, title, unitsRow, blockText };

struct TColumnInfo {
  int number = 0;        // from 1
  std::string title;     // the title as it stands (UTF-8); "" when the column has none
  std::string unitText;  // the unit text as it stands ("Âµm", "uN"); "" when none
  TUnitSource unitSource = TUnitSource::none;
  TQuantity quantity = TQuantity::unknown;
  TUnit unit;
  int group = 0;  // side-by-side curves: the curve's group, from 1 in column order; 0 otherwise
  // How strongly the title says the quantity: 3 a word ("Kraft", "Depth"), 2 a symbol ("Fn",
  // "h"), 1 only the unit's dimension ("Foo (nN)": a force), 0 nothing.
  int evidenceWeight = 0;
  std::string evidence;  // what was seen: "word \"Tiefe\"", "unit nN (force)"; "" none
  // The data's shape, where the column's values were followed (the first 256 columns).
  bool constant = false;         // every value the same: no channel
  bool neverDecreasing = false;  // each value at least the one before (a time, a counter)
  long decreases = 0;            // steps down from one value to the next
  // The values rise from the first to a largest one inside the column and fall back at least a
  // third of the way: an indentation's load (and depth).
  bool risesAndFallsBack = false;
  long maximumRow = 0;  // the data row (from 1, counted over the table) of the largest value
  long points = 0;      // numbers in the column
};

// One table: a title line (optional), an optional units line and a run of data lines or rows.
struct TTableInfo {
  std::string sheet;                     // workbook: the sheet's name; text: ""
  std::vector<std::string> headerLines;  // text above the titles, as it stands (bounded)
  long titleLine = 0;                    // line/row of the titles; 0 none
  long unitLine = 0;                     // line/row of a units line; 0 none
  std::vector<TColumnInfo> columns;      // titled or filled columns, in order
  long firstDataLine = 0;                // first and last data line/row, inclusive; 0 none
  long lastDataLine = 0;
  long pointCount = 0;  // data lines/rows (empty lines inside are not counted)
};

// How the curves of a file are separated.
enum class TCurveSeparation {
  none,          // no curve found
  single,        // one curve
  blocks,        // blocks with their own title/result lines and table header
  emptyLines,    // runs of data separated by empty lines/rows, the time restarting
  tables,        // several tables of which one holds the curve
  columnGroups,  // side-by-side groups of numbered columns
  sheets,        // one curve per measurement sheet
  counter,       // measurements stacked in one table, told apart by a counter column
  restarts,      // measurements stacked in one table, the time starting again for each
};

// A panel channel's column and unit for one curve; column 0 when the file has none.
struct TChannel {
  int column = 0;
  TUnit unit;
  // Why this column: its title's evidence and the rule that preferred it ("the sample's load
  // over an actuator or raw load"); "" when nothing was weighed.
  std::string evidence;
  // Another column that fits the channel, not chosen (0 none), with why it lost.
  int runnerUp = 0;
  std::string runnerUpTitle;
  std::string runnerUpReason;
  // The runner-up's title names the channel as well as the chosen one's: a choice the user
  // is told of.
  bool contested = false;
};

// Channels in the panel's terms: in scratch files `load` is the normal force and `depth` the
// penetration depth.
struct TCurveChannels {
  TChannel load, depth, time, lateralLoad, postScan, path;
};

struct TCurveInfo {
  int table = -1;      // index into TFileLayout::tables
  std::string sheet;   // workbook: the sheet; text: ""
  std::string name;    // sheet name, or "Curve n" (from 1, file order) for several curves
  long firstLine = 0;  // first and last data line/row of this curve, inclusive
  long lastLine = 0;
  int firstColumn = 0;  // columns of this curve, inclusive (the table's unless column groups)
  int lastColumn = 0;
  long pointCount = 0;  // data lines/rows in [firstLine, lastLine]
  TCurveChannels channels;
  // Result lines of a block as they stand ("HIT [N/mm²] 8553.6"); empty when none.
  std::vector<std::string> resultLines;
  // The results among them whose name and unit are recognised (modulus, hardness, ...).
  struct TStatedResult {
    TQuantity quantity = TQuantity::unknown;
    double value = 0;
    TUnit unit;
  };
  std::vector<TStatedResult> results;
  // The position a block's header states ("x= 44.65 y= 6.01", "X [µm]: 12 Y [µm]: 3"): x and y
  // in the stated unit (dimension none where none is stated); empty when none.
  std::vector<TStatedResult> position;
};

struct TResultColumn {
  int column = 0;  // 0: the summary sheet has none
  std::string title;
  TUnit unit;
};

struct TMeasurementSheet {
  std::string sheet;
  int testNumber = 0;    // the number in the name ("Test 004 Tagged": 4); 0 none
  int table = -1;        // index into TFileLayout::tables; -1 when the sheet holds no table
  bool hasData = false;  // false: a measurement sheet without data rows
};

struct TSeriesInfo {
  std::string summarySheet;  // "" when the workbook has no summary sheet
  long titleRow = 0, unitRow = 0, firstRow = 0, lastRow = 0;  // summary rows, 0 none
  std::vector<int> listedTests;  // test numbers the summary lists, in order
  // Rows of the summary whose first cell names a sheet holding a curve (by any name), and the
  // sheet, in row order; the rows count from 1.
  std::vector<std::pair<long, std::string>> namedSheets;
  std::vector<TMeasurementSheet> measurements;  // in workbook order
  TResultColumn effectiveModulus, reducedModulus, hardness, contactArea, contactRadius, xPosition,
      yPosition;
  // A summary whose rows name one text file per measurement (no measurement sheets): the
  // column of the names; 0 otherwise.
  int fileNameColumn = 0;
};

enum class TMeasurementKind { unknown, indentation, scratch };

// What a line of a text is to a conversion.
enum class TLineRole {
  header,   // above the data or between tables: titles, units, metadata, results
  data,     // a point of a curve
  skipped,  // inside a table but no data line (a label, a comment, the titles again): no point
  leftOut,  // data lines of a table no converted curve takes
  footer,   // below the last data line: not read
};

// Consecutive lines of one role (a blank line takes the role of the line before it).
struct TLedgerRange {
  long first = 0, last = 0;  // lines, from 1, inclusive
  TLineRole role = TLineRole::header;
  int curve = -1;      // data: index into TFileLayout::curves
  std::string reason;  // skipped, leftOut: why
  long lines = 0;      // the lines of the range that are not blank
};

struct TFileLayout {
  std::string path;
  TInspectedKind kind = TInspectedKind::unknown;
  std::string format;   // "text", "xlsx", "xls", "qvf"; "" unknown
  std::string problem;  // why the file could not be read as any kind; "" otherwise
  // Text files.
  std::string encoding;     // "ASCII", "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "Windows-1252"
  char separator = '\0';    // '\t', ';', ',', ' '; '\0' unknown (single column or no data)
  char decimalMark = '\0';  // '.', ','; '\0' when no number shows one
  TLineEnds lineEnds = TLineEnds::none;
  long lineCount = 0;
  // Workbooks.
  std::vector<std::string> sheets;
  // Every kind.
  std::vector<TTableInfo> tables;
  TMeasurementKind measurement = TMeasurementKind::unknown;
  TCurveSeparation separation = TCurveSeparation::none;
  std::vector<TCurveInfo> curves;
  std::optional<TSeriesInfo> series;
  std::vector<std::string> notes;  // observations that did not fit a field
  // Sheets of a mean, average or statistics beside the measurements: no curve of the layout.
  std::vector<std::string> aggregateSheets;
  // The file holds more tables or runs of data than an inspection tells apart (limitNote says
  // which): its curves may not be all there, and later runs join earlier ones.
  bool truncated = false;
  std::string limitNote;
  // Doubts about the file that a conversion repeats as warnings (a sheet read under another
  // name).
  std::vector<std::string> warnings;
  // Text files: every line in ranges of one role, in file order.
  std::vector<TLedgerRange> ledger;
  // Only the first lines of the text were inspected (a plain table: every line below its
  // header starts like a number); the tables, curves and ledger end within them.
  bool headOnly = false;
  // A column that may count measurements stacked in one table although the rows inspected show
  // no whole measurement apart (a file inspected by its head may show them further down); 0 none.
  int possibleCounter = 0;
};

// Reads and inspects the file (see the contract above). aBook, when given, receives the cells
// of a workbook (null for any other file, or a workbook that cannot be read).
TFileLayout inspectFile(const std::string& aPath,
                        std::shared_ptr<const excel::WorkbookData>* aBook = nullptr);
// The same for bytes in memory; aPath only names the file (its extension is a hint for QVF).
TFileLayout inspectBytes(std::string_view aBytes, const std::string& aPath,
                         std::shared_ptr<const excel::WorkbookData>* aBook = nullptr);

// The layout of a workbook's head, for a quick look: the first aRows rows of every sheet and
// a summary sheet ("Results", "Summary") whole, so that the time does not grow with the length
// of the measurements. Tables, curves and point counts end within the rows read (a note says
// so). aBook, when given, receives the cells read (null when the file is no readable
// workbook). A file that is no workbook is inspected whole as by inspectFile. Throws as
// inspectFile.
TFileLayout inspectWorkbookHead(const std::string& aPath, std::uint32_t aRows,
                                std::shared_ptr<const excel::WorkbookData>* aBook = nullptr);

// The fields of a text line split with aSeparator (a layout's separator) as the conversion
// splits them (splitFields, readers/textTable.h).
std::vector<std::string_view> splitTextLine(std::string_view aLine, char aSeparator);

// Short English names used by reports ("load", "CR LF", "columns side by side").
std::string_view quantityName(TQuantity aQuantity);
std::string_view lineEndsName(TLineEnds aLineEnds);
std::string_view separationName(TCurveSeparation aSeparation);
std::string_view kindName(TInspectedKind aKind);
std::string_view measurementName(TMeasurementKind aKind);
std::string_view lineRoleName(TLineRole aRole);
// One warning per range of data lines of the ledger that no curve takes ("lines 195..506 are
// not converted: table 1 has other columns than the curve's"); none when the file has no curve.
std::vector<std::string> leftOutWarnings(const TFileLayout& aLayout);
// The data lines of the ledger in the ranges that start from aFirst to aLast (all of them when
// aFirst is 0).
long ledgerDataLines(const TFileLayout& aLayout, long aFirst = 0, long aLast = 0);

}  // namespace kvt
