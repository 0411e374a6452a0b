// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/excel/externExcelSheetImpl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/numberText.h"

namespace kvt {

// Answers queries on one worksheet, cell by cell as text or down a column as numbers. The base
// version of readColumnNumbers asks getCellAsString for each row, counting in 64 bits so that rows
// past the int range give 0.0 instead of overflowing. The override must yield the same numbers,
// but walks the sorted cells of the shared workbook data.
void IExcelSheet::readColumnNumbers(int aColIdx, int aFirstRowIdx,
                                    std::span<double> aValues) const {
  for (std::size_t i = 0; i < aValues.size(); ++i) {
    const std::int64_t row = static_cast<std::int64_t>(aFirstRowIdx) + static_cast<std::int64_t>(i);
    aValues[i] = row > std::numeric_limits<int>::max()
                     ? 0.0
                     : stringToDoubleDef(getCellAsString(aColIdx, static_cast<int>(row)), 0.0);
  }
}

// fBook is declared before fSheet and so is set first; fSheet points into its content. An index
// out of range throws from at().
TExcelSheetExternComp::TExcelSheetExternComp(excel::WorkbookDataPtr aBook, std::size_t aIndex)
    : fBook(std::move(aBook)), fSheet(&fBook->sheets.at(aIndex)) {}

void TExcelSheetExternComp::calcDimensions() {}

int TExcelSheetExternComp::getFirstRowIndex() const { return fSheet->firstRow; }

int TExcelSheetExternComp::getLastRowIndex() const { return fSheet->lastRow; }

int TExcelSheetExternComp::getFirstColumnIndex() const { return fSheet->firstCol; }

int TExcelSheetExternComp::getLastColumnIndex() const { return fSheet->lastCol; }

std::string TExcelSheetExternComp::getCellAsString(int aColIdx, int aRowIdx) const {
  // A negative index would become a huge unsigned one in the casts below.
  if (aColIdx < 0 || aRowIdx < 0) return {};
  const excel::Cell* cell =
      fSheet->find(static_cast<std::uint32_t>(aRowIdx), static_cast<std::uint32_t>(aColIdx));
  return cell ? fBook->cellText(*cell) : std::string();
}

void TExcelSheetExternComp::readColumnNumbers(int aColIdx, int aFirstRowIdx,
                                              std::span<double> aValues) const {
  // Every early exit and every gap below relies on these zeros.
  std::fill(aValues.begin(), aValues.end(), 0.0);
  // A sheet without cells has lastCol -1, so it always returns here.
  if (aColIdx < 0 || aColIdx > fSheet->lastCol || aFirstRowIdx > fSheet->lastRow) return;
  // Rows before the sheet's first one hold nothing.
  const std::size_t skip =
      aFirstRowIdx < 0 ? std::min(aValues.size(), static_cast<std::size_t>(-(aFirstRowIdx + 1)) + 1)
                       : 0;
  const auto col = static_cast<std::uint16_t>(aColIdx);
  const std::vector<excel::Cell>& cells = fSheet->cells;
  auto before = [](const excel::Cell& aCell, std::uint32_t aRow, std::uint16_t aCol) {
    return aCell.row != aRow ? aCell.row < aRow : aCell.col < aCol;
  };
  auto it = cells.begin();
  // For aFirstRowIdx -3, skip is 3: elements 0 to 2 keep 0.0 and element 3 is row 0.
  for (std::size_t i = skip; i < aValues.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(static_cast<std::int64_t>(aFirstRowIdx) +
                                                static_cast<std::int64_t>(i));
    if (row > static_cast<std::uint32_t>(fSheet->lastRow)) break;
    // Only the first row needs a binary search; later rows lie further on, so the iterator just
    // moves forward.
    if (i == skip) {
      excel::Cell key;
      key.row = row;
      key.col = col;
      it = std::lower_bound(
          cells.begin(), cells.end(), key,
          [&](const excel::Cell& a, const excel::Cell& b) { return before(a, b.row, b.col); });
    } else {
      while (it != cells.end() && before(*it, row, col)) ++it;
    }
    if (it == cells.end()) break;
    // The iterator may already stand on a later cell; it stays there for the coming rows.
    if (it->row != row || it->col != col) continue;
    aValues[i] = it->kind == excel::CellKind::Number ? numberThroughText(it->number)
                                                     : stringToDoubleDef(fBook->cellText(*it), 0.0);
  }
}

std::any TExcelSheetExternComp::getCompleteSheet() { return {}; }

void TExcelSheetExternComp::freeSheet() {}

bool TExcelSheetExternComp::useCompleteSheet() const { return false; }

}  // namespace kvt
