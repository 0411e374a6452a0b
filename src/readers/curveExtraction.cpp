// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/curveExtraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "errors/warnings.h"
#include "model/exceptions.h"
#include "model/numberText.h"

namespace kvt {

namespace {

// Turns a column text file or an Excel worksheet into an indentation or scratch curve. Both routes
// first bring the chosen columns into one TColumns block: text through TCurveLoaderCSV, a sheet
// through readSheetColumns once firstNumberRow has passed the header rows. The block then goes to
// the FromColumns functions, where fillFromColumns checks it and moves or copies the values into
// fresh channels. Columns count from 1 in the sources and from 0 in a ChannelChoice, where a
// negative index means none. The build uses the block up, so anything else needed from it must be
// taken before.
struct ChannelChoice {
  IDataContainerPtr channel;
  int column;  // 0-based
};

// Changes the unit of the object passed in and hands back the same pointer, so the channel must be
// a fresh one that nothing else uses yet.
IDataContainerPtr shiftedChannel(IDataContainerPtr aChannel, int aShift) {
  aChannel->getUnit()->shiftScale(aShift);
  return aChannel;
}

// Fills each channel with its column, as long as the block's first column. Column index -1
// (column 0, "none") gives zeros on purpose. A column that no later choice needs hands its
// storage over instead of being copied.
void fillFromColumns(TColumns& aColumns, const std::string& aSourceName,
                     std::vector<ChannelChoice>& aChoices) {
  // Taken before the filling starts, because the first column's storage may itself be moved out
  // below. The first column sets the length even when no channel reads it.
  const size_t rows = aColumns.empty() ? 0 : aColumns[0].size();
  // All choices are checked before the first value is moved, so a bad column raises the error
  // while the channels are still unfilled.
  for (auto& choice : aChoices) {
    if (choice.column < 0) continue;
    if (static_cast<size_t>(choice.column) >= aColumns.size()) {
      throw RangeError("'" + aSourceName + "': column " + std::to_string(choice.column + 1) +
                       " is chosen, but the data have " + std::to_string(aColumns.size()) +
                       (aColumns.size() == 1 ? " column" : " columns"));
    }
    const auto& col = aColumns[static_cast<size_t>(choice.column)];
    // Only a shorter column is refused; a longer one is cut to the common length below.
    if (col.size() < rows) {
      throw RangeError("'" + aSourceName + "': column " + std::to_string(choice.column + 1) +
                       " holds " + std::to_string(col.size()) + " values, but the first column " +
                       std::to_string(rows));
    }
  }
  for (size_t c = 0; c < aChoices.size(); ++c) {
    ChannelChoice& choice = aChoices[c];
    if (choice.column < 0) {
      choice.channel->appendValues(std::vector<double>(rows, 0.0));
      continue;
    }
    std::vector<double>& column = aColumns[static_cast<size_t>(choice.column)];
    // With the choices 2, 1, 2 the first channel gets a copy of column 2 and the third takes its
    // storage. Moving at the first use would leave the third channel without values.
    const bool neededLater =
        std::any_of(aChoices.begin() + static_cast<std::ptrdiff_t>(c) + 1, aChoices.end(),
                    [&](const ChannelChoice& aLater) { return aLater.column == choice.column; });
    if (neededLater) {
      choice.channel->appendValues(std::vector<double>(column.begin(), column.begin() + rows));
    } else {
      // Can only shorten here, since the check above refused columns with fewer values; without
      // that check it would pad with zeros unnoticed.
      column.resize(rows);
      choice.channel->appendValues(std::move(column));
      // Frees whatever storage the column still holds after the call, so a large table is not kept
      // in memory twice.
      column = std::vector<double>();
    }
  }
  // Comes last, when each channel holds its full set of values.
  for (auto& choice : aChoices) choice.channel->optimizeScale();
}

std::string linesText(std::size_t aCount, std::size_t aFirst) {
  return aCount == 1 ? "line " + std::to_string(aFirst)
                     : std::to_string(aCount) + " lines from line " + std::to_string(aFirst);
}

}  // namespace

// Starts with a blank because curveOfTable appends it directly to the message of a RangeError; an
// empty result tells curveOfTable that there is nothing to add.
std::string shortLinesText(const TTextTable& aTable) {
  if (aTable.shortLines == 0) return std::string();
  return " (" + linesText(aTable.shortLines, aTable.firstShortLine) + " " +
         (aTable.shortLines == 1 ? "has" : "have") + " fewer fields than the first data line)";
}

// One warning per file for the fields that were no number and became 0, one for those that
// were numbers out of the range of a double, one for the lines without a number inside the
// table and one for the lines below it.
void warnOfTableLines(const TTextTable& aTable, const std::string& aFileName) {
  if (aTable.textLines > 0) {
    const bool one = aTable.textLines == 1;
    postWarning("'" + aFileName + "': " + linesText(aTable.textLines, aTable.firstTextLine) +
                " inside the table " + (one ? "holds" : "hold") + " no number and " +
                (one ? "is no point" : "are no points") +
                "; the data lines after it are read into the same curve");
  }
  if (aTable.emptyFields > 0) {
    const bool one = aTable.emptyFields == 1;
    postWarning("'" + aFileName + "': " + std::to_string(aTable.emptyFields) +
                (one ? " field is" : " fields are") + " empty and read as 0, the first on line " +
                std::to_string(aTable.firstEmptyLine));
  }
  if (aTable.shortLines > 0) {
    const bool one = aTable.shortLines == 1;
    postWarning("'" + aFileName + "': " + linesText(aTable.shortLines, aTable.firstShortLine) +
                (one ? " has" : " have") +
                " fewer fields than the first data line: the last columns lack " +
                (one ? "its values" : "their values") +
                ", and after an empty field between two tabs or blanks the values are read one "
                "column to the left");
  }
  if (aTable.footerLines > 0) {
    const bool one = aTable.footerLines == 1;
    postWarning("'" + aFileName + "': " + linesText(aTable.footerLines, aTable.firstFooterLine) +
                " below the last data line " + (one ? "is" : "are") +
                " text (a footer, results) and not read");
  }
  const std::size_t outOfRange = aTable.outOfRangeFields;
  if (outOfRange > 0) {
    postWarning("'" + aFileName + "': " + std::to_string(outOfRange) +
                (outOfRange == 1 ? " field holds a number" : " fields hold numbers") +
                " out of range (beyond 1.8e308) and " + (outOfRange == 1 ? "is" : "are") +
                " read as 0, the first on line " + std::to_string(aTable.firstOutOfRangeLine));
  }
  // Relies on replacedFields including the out-of-range fields: 5 replaced with 2 out of range
  // leaves 3. The difference is unsigned, so a smaller replacedFields would wrap to a huge count.
  const std::size_t noNumber = aTable.replacedFields - outOfRange;
  if (noNumber == 0) return;
  // The first line of the other fields is known when none is out of range, or when the first
  // out-of-range field comes after the first replaced one.
  const bool firstKnown = outOfRange == 0 || aTable.firstReplacedLine < aTable.firstOutOfRangeLine;
  postWarning("'" + aFileName + "': " + std::to_string(noNumber) +
              (noNumber == 1 ? " field is" : " fields are") + " no number and read as 0" +
              (firstKnown ? ", the first on line " + std::to_string(aTable.firstReplacedLine)
                          : std::string()));
}

namespace {

// Subtracting 1 turns column 0 into the -1 that fillFromColumns reads as none.
ChannelChoice choose(IDataContainerPtr aChannel, const TChannelSource& aSource) {
  return {shiftedChannel(std::move(aChannel), aSource.scale), aSource.column - 1};
}

// Must list each column the curve reads: one missing here is not marked as wanted for the text
// loader and stays all zeros in a sheet block. Zeros for "none" may stay in the list, since its
// users skip values below 1.
std::vector<int> chosenColumns(const TIndentationSources& aSources) {
  return {aSources.load.column, aSources.depth.column, aSources.time.column};
}

std::vector<int> chosenColumns(const TScratchSources& aSources) {
  return {aSources.normalLoad.column, aSources.lateralLoad.column, aSources.penetrationDepth.column,
          aSources.path.column, aSources.postScan.column};
}

// The columns a channel reads, from 0.
std::vector<bool> wantedColumns(const std::vector<int>& aChosen) {
  // The chosen columns 3, 0, 1 give true, false, true. When no column is chosen the result is
  // empty.
  std::vector<bool> wanted;
  for (int column : aChosen) {
    if (column < 1) continue;
    if (wanted.size() < static_cast<size_t>(column)) wanted.resize(static_cast<size_t>(column));
    wanted[static_cast<size_t>(column) - 1] = true;
  }
  return wanted;
}

}  // namespace

ICurveIndentationPtr indentationCurveFromColumns(TColumns aColumns,
                                                 const TIndentationSources& aSources,
                                                 const std::string& aSourceName) {
  // The order fixes the indices used by the setters below, so a new or moved entry needs both
  // places changed.
  std::vector<ChannelChoice> choices{choose(createLoadContainer(), aSources.load),
                                     choose(createDepthContainer(), aSources.depth),
                                     choose(createTimeContainer(), aSources.time)};
  fillFromColumns(aColumns, aSourceName, choices);
  auto curve = createIndentationCurve();
  curve->setLoad(choices[0].channel);
  curve->setDepth(choices[1].channel);
  curve->setTime(choices[2].channel);
  return curve;
}

ICurveScratchPtr scratchCurveFromColumns(TColumns aColumns, const TScratchSources& aSources,
                                         const std::string& aSourceName) {
  // Lateral load shares the container kind of normal load, and path and post scan that of depth.
  // Only the position in this list tells them apart, so it must match the setters below.
  std::vector<ChannelChoice> choices{choose(createLoadContainer(), aSources.normalLoad),
                                     choose(createLoadContainer(), aSources.lateralLoad),
                                     choose(createDepthContainer(), aSources.penetrationDepth),
                                     choose(createDepthContainer(), aSources.path),
                                     choose(createDepthContainer(), aSources.postScan)};
  fillFromColumns(aColumns, aSourceName, choices);
  auto curve = createScratchCurve();
  curve->setNormalLoad(choices[0].channel);
  curve->setLateralLoad(choices[1].channel);
  curve->setPenetrationDepth(choices[2].channel);
  curve->setPath(choices[3].channel);
  curve->setPostScan(choices[4].channel);
  return curve;
}

ICurveIndentationPtr readIndentationCurveFromText(const std::string& aFileName,
                                                  const TIndentationSources& aSources) {
  const std::vector<bool> wanted = wantedColumns(chosenColumns(aSources));
  TTextTable table = TCurveLoaderCSV::loadTable(aFileName, false, &wanted);
  // Posted before the build, so the user gets the warnings even when a short or absent column
  // makes the build throw.
  warnOfTableLines(table, aFileName);
  // The lambda may capture by reference because curveOfTable calls it before returning. The
  // columns are moved out of the table, which is why the table is not const.
  return curveOfTable(table, [&](TColumns aColumns) {
    return indentationCurveFromColumns(std::move(aColumns), aSources, aFileName);
  });
}

ICurveScratchPtr readScratchCurveFromText(const std::string& aFileName,
                                          const TScratchSources& aSources) {
  const std::vector<bool> wanted = wantedColumns(chosenColumns(aSources));
  TTextTable table = TCurveLoaderCSV::loadTable(aFileName, false, &wanted);
  warnOfTableLines(table, aFileName);
  // A RangeError from the build passes through curveOfTable, which adds the place of the short
  // lines if the table has some.
  return curveOfTable(table, [&](TColumns aColumns) {
    return scratchCurveFromColumns(std::move(aColumns), aSources, aFileName);
  });
}

bool isNumberCell(const std::string& aText) {
  // NaN as the default tells a cell without a number from one holding 0, which a default of 0
  // could not.
  return !std::isnan(stringToDoubleDef(aText, std::numeric_limits<double>::quiet_NaN()));
}

IExcelSheetPtr getFirstSheet(IAccessCurveExcel& aWorkbook) {
  // Sheet numbers start at 1 in this call, unlike the row and column indices of a sheet.
  IExcelSheetPtr sheet = aWorkbook.getSheetByName(aWorkbook.getSheetName(1));
  if (!sheet) throw RangeError("the first sheet of the workbook cannot be read");
  return sheet;
}

void readSheetColumn(const IExcelSheet& aSheet, int aColIdx, IDataContainer& aChannel) {
  const int first = aSheet.getFirstRowIndex();
  const int last = aSheet.getLastRowIndex();
  // Adds the present count because values are appended to what the channel already holds. An empty
  // range, with last below first, appends nothing.
  if (last >= first) aChannel.reserve(aChannel.getCount() + (last - first + 1));
  for (int row = first; row <= last; ++row) {
    aChannel.addValue(stringToDoubleDef(aSheet.getCellAsString(aColIdx, row), 0.0));
  }
}

TColumns readSheetColumns(const IExcelSheet& aSheet, const std::vector<int>& aChosen, int aFirstRow,
                          int aLastRow) {
  const int highest = aChosen.empty() ? 0 : *std::max_element(aChosen.begin(), aChosen.end());
  // For a sheet of 5 columns and the chosen columns 2 and 7 the width is 5. Column 7 is passed
  // over here and reported later by fillFromColumns, which sees a block too narrow for it.
  const int width = std::max(0, std::min(aSheet.getLastColumnIndex() + 1, highest));
  const size_t rows = aLastRow >= aFirstRow ? static_cast<size_t>(aLastRow - aFirstRow) + 1 : 0;
  // Unread columns get the full length too, because fillFromColumns takes the row count from the
  // first column whether or not it was chosen.
  TColumns columns(static_cast<size_t>(width), std::vector<double>(rows, 0.0));
  std::vector<bool> read(static_cast<size_t>(width), false);
  for (int column : aChosen) {
    // A column chosen for several channels is read from the sheet once.
    if (column < 1 || column > width || read[static_cast<size_t>(column - 1)]) continue;
    read[static_cast<size_t>(column - 1)] = true;
    aSheet.readColumnNumbers(column - 1, aFirstRow, columns[static_cast<size_t>(column - 1)]);
  }
  return columns;
}

namespace {

// With a title in row 0, units in row 1 and values from row 2 the result is 2. One number in a
// chosen column is enough to end the header, and text rows after that point stay in the block as
// zeros.
int firstNumberRow(const IExcelSheet& aSheet, const std::vector<int>& aChosen, int aFirstRow,
                   int aLastRow) {
  for (int row = aFirstRow; row <= aLastRow; ++row) {
    for (int column : aChosen) {
      if (column >= 1 && isNumberCell(aSheet.getCellAsString(column - 1, row))) return row;
    }
  }
  // One past the last row makes readSheetColumns return columns without rows, so a sheet without
  // numbers gives empty channels, not an error, as long as the chosen columns exist.
  return aLastRow + 1;
}

}  // namespace

ICurveIndentationPtr readIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const TIndentationSources& aSources,
                                                   const std::string& aSourceName) {
  const std::vector<int> chosen = chosenColumns(aSources);
  const int last = aSheet.getLastRowIndex();
  // The same list serves the header search and the reading, so a number in a column that no
  // channel uses does not start the data.
  TColumns columns = readSheetColumns(
      aSheet, chosen, firstNumberRow(aSheet, chosen, aSheet.getFirstRowIndex(), last), last);
  return indentationCurveFromColumns(std::move(columns), aSources, aSourceName);
}

ICurveScratchPtr readScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const TScratchSources& aSources,
                                           const std::string& aSourceName) {
  const std::vector<int> chosen = chosenColumns(aSources);
  const int last = aSheet.getLastRowIndex();
  TColumns columns = readSheetColumns(
      aSheet, chosen, firstNumberRow(aSheet, chosen, aSheet.getFirstRowIndex(), last), last);
  return scratchCurveFromColumns(std::move(columns), aSources, aSourceName);
}

}  // namespace kvt
