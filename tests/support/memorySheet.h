// SPDX-License-Identifier: GPL-3.0-or-later
// A worksheet held in memory: rows of cell texts, five columns wide as the panel's tests need.
#pragma once

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "readers/excel/excelAccess.h"

namespace kvt::test {

class TMemorySheet : public IExcelSheet {
 public:
  explicit TMemorySheet(std::vector<std::vector<std::string>> aRows) : fRows(std::move(aRows)) {}
  void calcDimensions() override {}
  int getFirstRowIndex() const override { return 0; }
  int getLastRowIndex() const override { return static_cast<int>(fRows.size()) - 1; }
  int getFirstColumnIndex() const override { return 0; }
  int getLastColumnIndex() const override { return 4; }
  std::string getCellAsString(int aCol, int aRow) const override {
    const auto& row = fRows.at(static_cast<size_t>(aRow));
    return aCol < static_cast<int>(row.size()) ? row[static_cast<size_t>(aCol)] : "";
  }
  std::any getCompleteSheet() override { return {}; }
  void freeSheet() override {}
  bool useCompleteSheet() const override { return false; }

 private:
  std::vector<std::vector<std::string>> fRows;
};

}  // namespace kvt::test
