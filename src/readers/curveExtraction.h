// Builds complete curves from a column text file or a worksheet, with the columns and units
// chosen on the input panel. Every channel is created fresh, shifted once by the panel's unit
// choice and optimised once; all channels of a curve get the same number of values.
#pragma once

#include <string>

#include "model/measurementCurve.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/excel/excelAccess.h"

namespace kvt {

// Load, depth and time from the text table. A column number beyond the table's width gives a
// channel of zeros; a chosen column shorter than the first one raises RangeError.
ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName);
// Normal load, lateral load, penetration depth, path and post scan from the text table.
ICurveScratchPtr loadScratchCurveFromText(const IConversionInputAccess& aInput,
                                          const std::string& aFileName);

// The workbook's first sheet (found again by its name). Throws RangeError for a workbook
// without sheets.
IExcelSheetPtr getFirstSheet(IAccessCurveExcel& aWorkbook);

// Appends one value per row of the sheet's used range: the cell in column aColIdx as a number,
// 0 for empty and non-numeric cells.
void readSheetColumn(const IExcelSheet& aSheet, int aColIdx, IDataContainer& aChannel);

ICurveIndentationPtr loadIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const IConversionInputAccess& aInput);
ICurveScratchPtr loadScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput);

}  // namespace kvt
