// SPDX-License-Identifier: GPL-3.0-or-later
// Internal parts of the inspection shared by the text and the workbook inspection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/fileInspection.h"
#include "inspect/tableBuilder.h"

namespace kvt {

// Parses a number field ("-1.5e3", "3928,59"); aMark receives '.' or ',' when the field has a
// decimal mark, else stays. Fields of more than 64 characters are no numbers.
bool parseNumberField(std::string_view aText, bool aAllowComma, double& aValue, char& aMark);

// True when the table holds the channels of an indentation curve (load and depth) or of a
// scratch curve (a normal or lateral force column, or a load and a path column).
// aHint: what the file's header says (indentation or scratch words, stated O&P results);
// unknown when it says nothing. A file that says indentation is one whatever its forces are
// called ("Fn", "Pd"); columns known by their units alone count where the data's shape fits.
// aSample (TBuiltTable::sampleRows), when given, lets what the data do decide where the units
// alone name a force and a length: a force that rises steadily to its largest value and then
// holds or falls, with a length that rises with it, is an indentation (a creep or relaxation
// test among them); a ramp to the last row is none.
TMeasurementKind tableMeasurement(const TTableInfo& aTable, int aFirstColumn, int aLastColumn,
                                  TMeasurementKind aHint = TMeasurementKind::unknown,
                                  const std::vector<std::vector<double>>* aSample = nullptr);

// What header lines say of the measurement: indentation words ("Indentation", "Eindring",
// "压痕") and results of an indentation ("HIT", "Er"), or scratch words; unknown when neither
// or both.
TMeasurementKind measurementHint(const std::vector<std::string>& aLines);

// The panel channels for the columns aFirstColumn .. aLastColumn of the table. aSample (rows
// kept evenly over the table, TBuiltTable::sampleRows), when given, lets what the data do
// break a tie of titles and units: the load is the force that rises steadily, the depth the
// length that rises with it.
TCurveChannels pickChannels(const TTableInfo& aTable, int aFirstColumn, int aLastColumn,
                            TMeasurementKind aKind,
                            const std::vector<std::vector<double>>* aSample = nullptr);

// Curves of one table: split at empty rows where the time restarts, or into side-by-side
// column groups; one curve otherwise. aTableIndex is the table's index in the layout.
std::vector<TCurveInfo> curvesOfTable(const TBuiltTable& aTable, int aTableIndex,
                                      TMeasurementKind aKind, TCurveSeparation& aSeparation,
                                      std::vector<std::string>& aNotes);

// Measurements stacked in one run of untitled data: a column that rises and drops back to its
// smallest values (within a twentieth of its range) where another column is low on both sides
// (a third of its range), as a time does where a measurement starts again, each piece at least
// five rows. The pieces' first and last lines and rows; none when no column pair does so.
struct TRestartPiece {
  long firstLine = 0, lastLine = 0, points = 0;
};
std::vector<TRestartPiece> untitledRestarts(const TBuiltTable& aTable, int& aTimeColumn);

// A column of whole numbers that never decrease, titled as a counter (or untitled), that did not
// split the table: it may count measurements that the rows read do not show whole (the head of
// a long file); 0 none.
int possibleCounterColumn(const TBuiltTable& aTable, const TCurveChannels& aChannels);

// Curves of the tables of one text file or one sheet, appended to aLayout.curves; the tables
// are aLayout.tables[aTableOffset + i]. aSeparation and aKind receive how they are separated
// and what they measure.
void assembleCurves(std::vector<TBuiltTable>& aTables, int aTableOffset, TFileLayout& aLayout,
                    TCurveSeparation& aSeparation, TMeasurementKind& aKind);

// Layout of a workbook held in memory; aLimit as for excel::readWorkbook. aBook, when given,
// receives the cells read.
void inspectWorkbookBytes(std::string_view aBytes, TFileLayout& aLayout,
                          const std::function<std::uint32_t(std::string_view)>& aLimit = {},
                          std::shared_ptr<const excel::WorkbookData>* aBook = nullptr);
// True for the names of a series' summary sheet ("Results", "Summary").
bool isSummarySheetName(const std::string& aName);

// Names curves "Curve n" (from 1) when there are several and they have no name.
void nameCurves(std::vector<TCurveInfo>& aCurves);

}  // namespace kvt
