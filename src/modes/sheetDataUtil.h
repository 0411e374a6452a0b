// Readers of a summary sheet's rows, shared by the series modes.
#pragma once

#include <cstdint>
#include <string>

#include "curvefiles/qvopCurve.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/excel/excelAccess.h"

namespace kvt {

// The cell as a number; 0 for empty and non-numeric cells.
double readSheetNumber(const IExcelSheet& aSheet, int aColumn, int aRow);

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4). Values that are no
// finite number or lie beyond +-2^62 give 0.
std::int64_t roundKeyNumber(double aValue);

void setPositionFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                          const IConversionInputAccess& aInput, int aRow);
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
