// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the tables in a sequence of rows (text lines split into fields, or sheet rows): runs of
// data rows with the title and units rows above them, the empty rows inside a run, and per
// column the first and last value of each run of data between empty rows.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/fileInspection.h"

namespace kvt {

struct TField {
  int column = 0;  // from 1
  std::string_view text;
  bool isNumber = false;
  double value = 0;
  // A time of day or a duration as clock text ("0:01:25", "12:30:05.5"): no number the
  // conversion reads, but no text that makes the row a header either.
  bool isClock = false;
};

// A run of data rows between empty rows, with the first and last value of each column
// (bounded to the first kTrackedColumns columns).
struct TDataSegment {
  long firstLine = 0, lastLine = 0, points = 0;
  std::vector<double> first, last, maximum;
};

// The shape of one column's values over the whole table (empty rows between runs ignored).
struct TColumnShape {
  long points = 0;  // numbers seen
  double first = 0, last = 0, minimum = 0, maximum = 0;
  long maximumRow = 0;  // the data row (from 1, counted over the table) of the first maximum
  long decreases = 0, increases = 0;
  bool integral = true;       // whole numbers only
  long lastChangeLine = 0;    // the last line whose value differs from the line before's
  long rowsAtLastChange = 0;  // data rows of the table up to that line
  // Where the values drop within a run of data (the first kMaxDrops, in the first
  // kCounterTracked columns): the line after the drop, the data rows of the table before it,
  // the value it drops to, and the rows on either side (by column - 1).
  struct TDrop {
    long line = 0, rowsBefore = 0;
    double value = 0;
    std::vector<double> before, after;
  };
  static constexpr size_t kMaxDrops = 200;
  std::vector<TDrop> drops;
};

// A run of equal values in a column that may count measurements (whole numbers that never
// decrease), with the first, last and largest value of the other columns within the run.
struct TCounterRun {
  double value = 0;
  long firstLine = 0, lastLine = 0, points = 0;
  std::vector<double> first, last, maximum;  // by column - 1, the first kCounterTracked
};

struct TBuiltTable {
  TTableInfo info;
  std::vector<TDataSegment> segments;
  std::vector<TColumnShape> shapes;  // by column - 1, the first kTrackedColumns
  // By column - 1 (the first kCounterTracked): the runs of a column that may count
  // measurements; empty for any other column.
  std::vector<std::vector<TCounterRun>> counterRuns;
  std::vector<bool> clockColumns;  // by column - 1: a column holding clock texts
  // Doubts about the table a conversion repeats: units of a column that its title and units
  // rows state differently ("the units stated for a column disagree (...)").
  std::vector<std::string> warnings;
  // Rows kept evenly over the table (every sampleStep-th data row, at most kSampledRows), each
  // the numbers of the first kCounterTracked columns (NaN where none): what the columns do
  // against each other.
  static constexpr size_t kSampledRows = 128;
  std::vector<std::vector<double>> sampleRows;
  long sampleStep = 1;
};

// True for a clock text: hours or minutes, then one or two ":" and two digits each, the last
// with an optional fraction ("0:01", "1:02:03", "12:30:05.25").
bool isClockText(std::string_view aText);

inline constexpr int kCounterTracked = 32;

class TTableBuilder {
 public:
  static constexpr int kTrackedColumns = 256;
  static constexpr size_t kMaxHeaderLines = 256;
  static constexpr size_t kMaxLineText = 512;
  static constexpr int kMaxListedColumns = 4096;
  static constexpr size_t kMaxTables = 10000;
  static constexpr size_t kMaxSegments = 100000;  // runs of data rows, all tables together

  // aSheetRows: sheet rows (a row with one text cell and several numbers is data, the text
  // being a marker); text lines otherwise.
  TTableBuilder(std::string aSheet, bool aSheetRows);

  // Rows in ascending order. aRaw is the row as it stands (for header lines).
  // aHeaderOnly: a row that is never data (a comment line of a text, "# 1 2 3").
  void addRow(long aLine, const std::vector<TField>& aFields, std::string_view aRaw,
              bool aHeaderOnly = false);
  void addEmpty(long aLine);
  // Closes the open table; returns every table found with at least one data row.
  std::vector<TBuiltTable> finish();
  // Some rows were not told apart as the file has them: more tables than the bounds allow (the
  // rest is not inspected) or more runs (later runs join the run before them); boundsText says
  // which.
  bool truncated() const { return fTruncated; }
  // A table is open: a data row added now joins it, and of its fields only the values and
  // whether a text is blank count, not the texts themselves.
  bool tableOpen() const { return fOpen; }
  // Lowers the bounds to what a file of aBytes may need: every table or run costs the layout
  // (and a report of it) far more than the few bytes a degenerate file spends on it, so their
  // number follows the file's size (six times it and 64 MiB of bookkeeping), which files of
  // real curves never reach.
  void limitForFileSize(std::uint64_t aBytes);
  // What truncated() means, with this builder's bounds: "more than 4257 tables or 11352 runs of
  // data lines, more than an inspection tells apart" ("rows" for sheet rows).
  std::string boundsText() const;
  // Text lines whose fields are separated by blanks: header rows stand above the data by the
  // position of their words (fixed-width columns, titles holding blanks, comment markers).
  void setBlankSeparated(bool aBlank) { fBlankSeparated = aBlank; }

 private:
  static constexpr size_t kMaxCounterRuns = 2000;
  // What a table and a run of data rows cost at most once inspected and reported (measured
  // with the JSON report of files of two-line curves).
  static constexpr std::uint64_t kTableCost = 16 * 1024;
  static constexpr std::uint64_t kSegmentCost = 6 * 1024;
  size_t fMaxTables = kMaxTables;
  size_t fMaxSegments = kMaxSegments;

  void closeTable();
  void openTable(std::string_view aFirstDataRaw, int aDataColumns);
  // Compares the units a column's title and units rows state: one that the rows repeat or
  // confirm stands; units that differ leave the column without a unit and the table with a
  // warning naming them, so that the user chooses.
  void crossCheckUnits();
  void followShapes(long aLine, const std::vector<TField>& aFields, bool aRunStart);
  std::string fSheet;
  bool fSheetRows;
  std::vector<TBuiltTable> fTables;
  bool fOpen = false;
  bool fTruncated = false;
  bool fBlankSeparated = false;
  bool fGap = false;  // an empty row since the last data row of the open table
  // Rows above the next table: the last kMaxHeaderLines, each with its fields (texts copied).
  struct TPendingRow {
    long line = 0;
    std::string raw;
    std::vector<std::string> cells;  // by column - 1, bounded
    bool empty = true;
  };
  std::deque<TPendingRow> fPending;
  // The units rows of the open table, top first.
  struct TUnitRow {
    long line = 0;
    std::vector<std::string> cells;
  };
  std::vector<TUnitRow> fUnitRows;
  size_t fSegments = 0;
  TBuiltTable fCurrent;
  std::vector<bool> fCounterDropped;   // by column - 1: no counter of measurements
  std::vector<double> fRowValues;      // the row's numbers by column - 1 (kCounterTracked)
  std::vector<double> fLastRowValues;  // the same of the row before
};

// Fills a table's columns from its title and units rows (already in info.columns as titles).
void recogniseColumns(TTableInfo& aTable);

}  // namespace kvt
