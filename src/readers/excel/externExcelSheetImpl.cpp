#include "readers/excel/externExcelSheetImpl.h"

namespace kvt {

TExcelSheetExternComp::TExcelSheetExternComp(excel::WorkbookDataPtr aBook, std::size_t aIndex)
    : fBook(std::move(aBook)), fSheet(&fBook->sheets.at(aIndex)) {}

void TExcelSheetExternComp::calcDimensions() {}

int TExcelSheetExternComp::getFirstRowIndex() const { return fSheet->firstRow; }

int TExcelSheetExternComp::getLastRowIndex() const { return fSheet->lastRow; }

int TExcelSheetExternComp::getFirstColumnIndex() const { return fSheet->firstCol; }

int TExcelSheetExternComp::getLastColumnIndex() const { return fSheet->lastCol; }

std::string TExcelSheetExternComp::getCellAsString(int aColIdx, int aRowIdx) const {
  if (aColIdx < 0 || aRowIdx < 0) return {};
  const excel::Cell* cell =
      fSheet->find(static_cast<std::uint32_t>(aRowIdx), static_cast<std::uint32_t>(aColIdx));
  return cell ? fBook->cellText(*cell) : std::string();
}

std::any TExcelSheetExternComp::getCompleteSheet() { return {}; }

void TExcelSheetExternComp::freeSheet() {}

bool TExcelSheetExternComp::useCompleteSheet() const { return false; }

}  // namespace kvt
