// SPDX-License-Identifier: GPL-3.0-or-later
// The worksheet object behind IExcelSheet.
#pragma once

#include <cstddef>

#include "readers/excel/excelAccess.h"
#include "readers/excel/workbookData.h"

namespace kvt {

class TExcelSheetExternComp final : public IExcelSheet {
 public:
  // aIndex is the sheet's 0-based position in the workbook; the sheet shares the workbook's
  // content, which thereby stays alive as long as the sheet.
  TExcelSheetExternComp(excel::WorkbookDataPtr aBook, std::size_t aIndex);

  void calcDimensions() override;
  int getFirstRowIndex() const override;
  int getLastRowIndex() const override;
  int getFirstColumnIndex() const override;
  int getLastColumnIndex() const override;
  std::string getCellAsString(int aColIdx, int aRowIdx) const override;
  // One pass along the sorted cells; numbers are not formatted as texts on the way.
  void readColumnNumbers(int aColIdx, int aFirstRowIdx, std::span<double> aValues) const override;
  std::any getCompleteSheet() override;
  void freeSheet() override;
  bool useCompleteSheet() const override;

 private:
  excel::WorkbookDataPtr fBook;
  const excel::SheetData* fSheet;
};

}  // namespace kvt
