// SPDX-License-Identifier: GPL-3.0-or-later
// Readers of a summary sheet's rows, shared by the series modes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "curvefiles/qvopCurve.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/excel/excelAccess.h"

namespace kvt {

// The cell as a number; 0 for empty and non-numeric cells.
double readSheetNumber(const IExcelSheet& aSheet, int aColumn, int aRow);

// The cell (0-based indices) of a summary sheet as a number. Throws KvtError naming the row,
// the column (both counted from 1) and aWhat when the cell is empty or holds text: a result
// or position that is not there is never read as 0.
double readSheetResult(const IExcelSheet& aSheet, int aColumn, int aRow, const std::string& aWhat);

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4). Values that are no
// finite number or lie beyond +-2^62 give 0.
std::int64_t roundKeyNumber(double aValue);

// The position cells of a series' summary that held no number, or one out of range, and were
// read as 0, per position column: one warning per file, column and kind names the first such
// row and the count.
class TPositionGaps {
 public:
  // Records that the cell (0-based indices) of position aWhat held no number, or with
  // aOutOfRange a number beyond the range of a double ("1e999").
  void add(int aColumn, int aRow, const std::string& aWhat, bool aOutOfRange = false);
  // "'s.xlsx': 2 rows of the summary sheet have no number in column 7 (x position), the
  // first row 3; 0 is written there" ("hold a number out of range" for the other kind), one
  // per column and kind, in the order first met.
  std::vector<std::string> warnings(const std::string& aFileName) const;

 private:
  struct TGap {
    int column;
    int firstRow;
    long count;
    std::string what;
    bool outOfRange;
  };
  std::vector<TGap> fGaps;
};

// The row's x and y position from the panel's position columns; a position column "none"
// (kColumnNone) gives 0, and so does a cell that is empty or holds no number (recorded in
// aGaps). The result readers below take the panel's result columns; every cell they read goes
// through readSheetResult. A result column "none" gives the typed result.
void setPositionFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                          const IConversionInputAccess& aInput, int aRow, TPositionGaps& aGaps);
IContactDataPtr createContactDataFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput, int aRow,
                                           double aMaxLoadInNewton);
void setContactDataFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                             const IConversionInputAccess& aInput, double aMaxLoadInNewton,
                             int aRow);
IEffectiveAndReducedEmodDataPtr createEmodDataFromSheet(const IExcelSheet& aSheet,
                                                        const IConversionInputAccess& aInput,
                                                        int aRow);
void setEmodDataFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                          const IConversionInputAccess& aInput, int aRow);

// The text file a summary cell names: blanks, control characters (NUL included), "/" and "\"
// become "_", ":" becomes "-", "," goes; then aFolder + result + ".txt". The result always
// lies directly in aFolder and holds no control character the cell brought.
std::string buildMeasurementTextFileName(const std::string& aText, const std::string& aFolder);

// The sheet of measurement aNumber: "Test " + n, or with up to five zeros inserted before the
// number ("Test 07" ... "Test 000007"). aFoundName receives the name under which it was found.
IExcelSheetPtr findMeasurementSheet(IAccessCurveExcel& aWorkbook, std::int64_t aNumber,
                                    std::string& aFoundName);

}  // namespace kvt
