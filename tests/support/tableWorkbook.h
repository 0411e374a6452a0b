// SPDX-License-Identifier: GPL-3.0-or-later
// A .xls workbook from sheets given as rows of cell texts: a text that reads as a number is
// written as a number, "" leaves the cell out, anything else is a text cell (Latin-1).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "model/numberText.h"
#include "readers/excel/xlsWriter.h"

namespace kvt::test {

using TSheetRows = std::vector<std::vector<std::string>>;

inline void writeTableWorkbook(const std::filesystem::path& aFile,
                               const std::vector<std::pair<std::string, TSheetRows>>& aSheets) {
  std::vector<xls::Sheet> sheets;
  for (const auto& [name, rows] : aSheets) {
    xls::Sheet sheet{name, std::string(), 0};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& text = rows[r][c];
        if (text.empty()) continue;
        const auto row = static_cast<std::uint16_t>(r);
        const auto col = static_cast<std::uint16_t>(c);
        double value = 0;
        if (tryStringToDouble(text, value)) {
          sheet.cells += xls::number(row, col, value);
        } else {
          sheet.cells +=
              xls::label(row, col, static_cast<std::uint16_t>(text.size()), xls::compressed(text));
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  std::ofstream(aFile, std::ios::binary | std::ios::trunc) << xls::workbook(sheets);
}

}  // namespace kvt::test
