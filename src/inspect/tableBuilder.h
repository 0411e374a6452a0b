// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the tables in a sequence of rows (text lines split into fields, or sheet rows): runs of
// data rows with the title and units rows above them, the empty rows inside a run, and per
// column the first and last value of each run of data between empty rows.
#pragma once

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
};

// A run of data rows between empty rows, with the first and last value of each column
// (bounded to the first kTrackedColumns columns).
struct TDataSegment {
  long firstLine = 0, lastLine = 0, points = 0;
  std::vector<double> first, last, maximum;
};

struct TBuiltTable {
  TTableInfo info;
  std::vector<TDataSegment> segments;
};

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
  void addRow(long aLine, const std::vector<TField>& aFields, std::string_view aRaw);
  void addEmpty(long aLine);
  // Closes the open table; returns every table found with at least one data row.
  std::vector<TBuiltTable> finish();
  // Some rows were not told apart as the file has them: more tables than kMaxTables (the rest
  // is not inspected) or more runs than kMaxSegments (later runs join the run before them).
  bool truncated() const { return fTruncated; }

 private:
  void closeTable();
  void openTable(long aLine);
  std::string fSheet;
  bool fSheetRows;
  std::vector<TBuiltTable> fTables;
  bool fOpen = false;
  bool fTruncated = false;
  bool fGap = false;  // an empty row since the last data row of the open table
  // Rows above the next table: the last kMaxHeaderLines, each with its fields (texts copied).
  struct TPendingRow {
    long line = 0;
    std::string raw;
    std::vector<std::string> cells;  // by column - 1, bounded
    bool empty = true;
  };
  std::deque<TPendingRow> fPending;
  size_t fSegments = 0;
  TBuiltTable fCurrent;
};

// Fills a table's columns from its title and units rows (already in info.columns as titles).
void recogniseColumns(TTableInfo& aTable);

}  // namespace kvt
