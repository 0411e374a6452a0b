// SPDX-License-Identifier: GPL-3.0-or-later
// A small indentation series workbook for tests of whole conversions: summary sheet "Results"
// (number, x, y, hardness, modulus per row) and one sheet "Test n" per measurement (time in s,
// load in mN, depth in nm under a heading row). Curve files of the indentation series mode:
// "<name> Test n.qvop" beside the workbook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "readers/excel/xlsWriter.h"

namespace kvt::test {

struct TSeriesWorkbook {
  std::string file;                     // the workbook
  std::vector<std::string> curveFiles;  // the curve files of its measurements, in row order
};

// Writes aDir/aName.xls with aMeasurements measurements of aPoints points each.
inline TSeriesWorkbook writeSeriesWorkbook(const std::filesystem::path& aDir,
                                           const std::string& aName, int aMeasurements,
                                           int aPoints = 40) {
  auto text = [](std::uint16_t aRow, std::uint16_t aCol, const std::string& aText) {
    return xls::label(aRow, aCol, static_cast<std::uint16_t>(aText.size()), xls::compressed(aText));
  };
  TSeriesWorkbook result;
  xls::Sheet results{"Results", text(0, 0, "Test") + text(0, 1, "X"), 0};
  std::vector<xls::Sheet> curves;
  for (int n = 1; n <= aMeasurements; ++n) {
    const auto row = static_cast<std::uint16_t>(n);
    results.cells += xls::number(row, 0, n) + xls::number(row, 1, 0.5 * n) +
                     xls::number(row, 2, -1.25 * n) + xls::number(row, 3, 2.0 + 0.125 * n) +
                     xls::number(row, 4, 150.0 + n);
    xls::Sheet sheet{"Test " + std::to_string(n), text(0, 0, "Time") + text(0, 1, "Load"), 0};
    for (int p = 0; p < aPoints; ++p) {
      const auto r = static_cast<std::uint16_t>(p + 1);
      const double t = 0.1 * (p + 1);
      sheet.cells += xls::number(r, 0, t) + xls::number(r, 1, n * 0.25 + t * t) +
                     xls::number(r, 2, n * 3.0 + t * 17.5);
    }
    curves.push_back(std::move(sheet));
    result.curveFiles.push_back((aDir / (aName + " Test " + std::to_string(n) + ".qvop")).string());
  }
  std::vector<xls::Sheet> sheets{results};
  sheets.insert(sheets.end(), curves.begin(), curves.end());
  result.file = (aDir / (aName + ".xls")).string();
  std::ofstream(result.file, std::ios::binary | std::ios::trunc) << xls::workbook(sheets);
  return result;
}

}  // namespace kvt::test
