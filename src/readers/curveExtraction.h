// SPDX-License-Identifier: GPL-3.0-or-later
// Builds complete curves from a column text file or a worksheet. What to read comes as plain
// data: per channel the column (counted from 1) and the decimal exponent of its unit. Every
// channel is created fresh, shifted once by that exponent and optimised once; all channels of
// a curve get the same number of values.
#pragma once

#include <string>
#include <vector>

#include "model/exceptions.h"
#include "model/measurementCurve.h"
#include "readers/csvCurveLoader.h"
#include "readers/excel/excelAccess.h"

namespace kvt {

// Where one channel comes from: its column, counted from 1, and the decimal exponent by which
// the chosen unit shifts the channel's base scale (N, µm, s).
struct TChannelSource {
  int column = 1;
  int scale = 0;
};

struct TIndentationSources {
  TChannelSource load, depth, time;
};

struct TScratchSources {
  TChannelSource normalLoad, lateralLoad, penetrationDepth, path, postScan;
};

// The columns-to-curve step. aColumns is one block of columns, its first column as long as
// the block; aSourceName names the block in messages. Column 0 ("none") gives a channel of
// zeros on purpose. A chosen column beyond the block's width, or shorter than the first one,
// raises RangeError naming the column and the block's width.
ICurveIndentationPtr indentationCurveFromColumns(TColumns aColumns,
                                                 const TIndentationSources& aSources,
                                                 const std::string& aSourceName);
ICurveScratchPtr scratchCurveFromColumns(TColumns aColumns, const TScratchSources& aSources,
                                         const std::string& aSourceName);

// The warnings a text table's lines give, each naming aSourceName, the first line concerned
// and how many: fields that were no number or out of range and read as 0, lines inside the
// table without a number (no point), lines below the data that are not read.
void warnOfTableLines(const TTextTable& aTable, const std::string& aSourceName);
// Calls aBuild(columns); a RangeError it throws because columns are shorter than the first
// one is rethrown naming the first line with fewer fields than the first data line.
template <class F>
auto curveOfTable(TTextTable& aTable, F&& aBuild) -> decltype(aBuild(std::move(aTable.columns)));

// Load, depth and time from the text table (TCurveLoaderCSV) of the file.
ICurveIndentationPtr readIndentationCurveFromText(const std::string& aFileName,
                                                  const TIndentationSources& aSources);
// Normal load, lateral load, penetration depth, path and post scan from the text table.
ICurveScratchPtr readScratchCurveFromText(const std::string& aFileName,
                                          const TScratchSources& aSources);

// Whether a cell text is a number (stringToDouble reads it).
bool isNumberCell(const std::string& aText);

// The workbook's first sheet (found again by its name). Throws RangeError for a workbook
// without sheets.
IExcelSheetPtr getFirstSheet(IAccessCurveExcel& aWorkbook);

// Appends one value per row of the sheet's used range: the cell in column aColIdx as a number,
// 0 for empty and non-numeric cells.
void readSheetColumn(const IExcelSheet& aSheet, int aColIdx, IDataContainer& aChannel);

// The block of rows aFirstRow .. aLastRow (0-based, inclusive) as columns for the
// columns-to-curve step: as many columns as the sheet's used range has, at most up to the
// highest of aChosen (columns counted from 1). Cells of the chosen columns are read as numbers,
// 0 for empty and non-numeric cells; the other columns hold zeros and are never read.
TColumns readSheetColumns(const IExcelSheet& aSheet, const std::vector<int>& aChosen, int aFirstRow,
                          int aLastRow);

// The same as the text functions for the rows of the sheet's used range. Leading rows none of
// whose chosen cells holds a number are header rows (titles, units, empty rows) and are
// skipped; aSourceName names the sheet in messages.
ICurveIndentationPtr readIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const TIndentationSources& aSources,
                                                   const std::string& aSourceName);
ICurveScratchPtr readScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const TScratchSources& aSources,
                                           const std::string& aSourceName);

// The text of a short line for the message of a column shorter than the first; "" when none.
std::string shortLinesText(const TTextTable& aTable);

template <class F>
auto curveOfTable(TTextTable& aTable, F&& aBuild) -> decltype(aBuild(std::move(aTable.columns))) {
  const std::string shortText = shortLinesText(aTable);
  if (shortText.empty()) return aBuild(std::move(aTable.columns));
  try {
    return aBuild(std::move(aTable.columns));
  } catch (const RangeError& e) {
    throw RangeError(std::string(e.what()) + shortText);
  }
}

}  // namespace kvt
