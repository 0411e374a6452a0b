// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks whose sheets are read on several threads: every cell as on one thread, each text
// in its place, and the error of the first damaged sheet in workbook order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/exceptions.h"
#include "model/numberText.h"
#include "model/orderedTasks.h"
#include "readers/excel/workbookData.h"
#include "support/zipPackage.h"
#include "xlsWriter.h"

namespace kvt {
namespace {

namespace x = test::xls;

constexpr int kSheets = 9;
constexpr int kRows = 40;
// Empty rows after the cells of each .xlsx sheet: the reader hands neighbouring sheets to a
// thread together until they inflate to 256 KiB, so each sheet is made larger than that to be
// a piece of its own on every thread count below.
constexpr int kPaddingRows = 17000;

// Every cell text of the workbook, sheet by sheet ("name|row|col|text" lines).
std::string allCells(const excel::WorkbookData& aBook) {
  std::string out;
  for (const auto& sheet : aBook.sheets) {
    out += sheet.name + " " + std::to_string(sheet.firstRow) + ".." +
           std::to_string(sheet.lastRow) + "\n";
    for (const auto& cell : sheet.cells) {
      out += std::to_string(cell.row) + "|" + std::to_string(cell.col) + "|" +
             aBook.cellText(cell) + "\n";
    }
  }
  return out;
}

// The text a cell of the generated workbooks must read: column A a number, B a text of the
// sheet itself, C one of the shared strings.
std::string expectedText(int aSheet, int aRow, int aCol) {
  switch (aCol) {
    case 0:
      return formatDouble(aSheet * 1000.0 + aRow + 0.125);
    case 1:
      return "own " + std::to_string(aSheet) + "/" + std::to_string(aRow);
    default:
      return "shared " + std::to_string((aSheet + aRow) % 5);
  }
}

void expectGeneratedCells(const excel::WorkbookData& aBook) {
  ASSERT_EQ(aBook.sheets.size(), static_cast<std::size_t>(kSheets));
  for (int s = 0; s < kSheets; ++s) {
    const auto& sheet = aBook.sheets[static_cast<std::size_t>(s)];
    EXPECT_EQ(sheet.name, "S" + std::to_string(s));
    ASSERT_EQ(sheet.cells.size(), static_cast<std::size_t>(3 * kRows));
    for (const auto& cell : sheet.cells) {
      ASSERT_EQ(aBook.cellText(cell),
                expectedText(s, static_cast<int>(cell.row), static_cast<int>(cell.col)))
          << sheet.name << " row " << cell.row << " col " << cell.col;
    }
  }
}

// ---- .xls ----

std::string xlsWorkbook(int aDamagedFrom = -1, int aDamagedTo = -1) {
  std::string sstParts;
  for (int k = 0; k < 5; ++k) sstParts += x::le16(8) + x::compressed("shared " + std::to_string(k));
  std::vector<x::Sheet> sheets;
  for (int s = 0; s < kSheets; ++s) {
    x::Sheet sheet{"S" + std::to_string(s), "", 0};
    for (int r = 0; r < kRows; ++r) {
      const auto row = static_cast<std::uint16_t>(r);
      const std::string own = expectedText(s, r, 1);
      sheet.cells += x::number(row, 0, s * 1000.0 + r + 0.125) +
                     x::label(row, 1, static_cast<std::uint16_t>(own.size()), x::compressed(own)) +
                     x::labelSst(row, 2, static_cast<std::uint32_t>((s + r) % 5));
    }
    if (s == aDamagedFrom || s == aDamagedTo) {
      sheet.cells += x::record(0x0203, x::le16(0) + x::le16(5));  // NUMBER record too short
    }
    sheets.push_back(sheet);
  }
  return x::workbook(sheets, x::sst(5, {sstParts}));
}

// ---- .xlsx ----

std::string columnCell(int aCol, int aRow) {
  return std::string(1, static_cast<char>('A' + aCol)) + std::to_string(aRow + 1);
}

// aDamaged sheets hold broken XML; aWithoutPart has a relationship to a part that is missing.
std::string xlsxWorkbook(std::vector<int> aDamaged = {}, int aWithoutPart = -1) {
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string book = "<workbook " + ns + " xmlns:r=\"" + rel + "\"><sheets>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
      "relationships\">";
  std::vector<test::ZipPart> parts;
  for (int s = 0; s < kSheets; ++s) {
    const std::string id = std::to_string(s + 1);
    book += "<sheet name=\"S" + std::to_string(s) + "\" sheetId=\"" + id + "\" r:id=\"rId" + id +
            "\"/>";
    rels += "<Relationship Id=\"rId" + id + "\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet" + id + ".xml\"/>";
    std::string sheet = "<worksheet " + ns + "><sheetData>";
    for (int r = 0; r < kRows; ++r) {
      sheet += "<row r=\"" + std::to_string(r + 1) + "\"><c r=\"" + columnCell(0, r) + "\"><v>" +
               expectedText(s, r, 0) + "</v></c>";
      // Own texts alternate between inline strings and formula results.
      sheet += r % 2 ? "<c r=\"" + columnCell(1, r) + "\" t=\"inlineStr\"><is><t>" +
                           expectedText(s, r, 1) + "</t></is></c>"
                     : "<c r=\"" + columnCell(1, r) + "\" t=\"str\"><f>A1</f><v>" +
                           expectedText(s, r, 1) + "</v></c>";
      sheet += "<c r=\"" + columnCell(2, r) + "\" t=\"s\"><v>" + std::to_string((s + r) % 5) +
               "</v></c></row>";
    }
    for (int r = kRows; r < kRows + kPaddingRows; ++r) {
      sheet += "<row r=\"" + std::to_string(r + 1) + "\"/>";
    }
    sheet += "</sheetData></worksheet>";
    if (std::find(aDamaged.begin(), aDamaged.end(), s) != aDamaged.end()) sheet += "<broken";
    if (s != aWithoutPart) parts.push_back({"xl/worksheets/sheet" + id + ".xml", sheet});
  }
  rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
          "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  std::string shared = "<sst " + ns + ">";
  for (int k = 0; k < 5; ++k) shared += "<si><t>shared " + std::to_string(k) + "</t></si>";
  parts.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
  parts.push_back({"xl/_rels/workbook.xml.rels", rels});
  parts.push_back({"xl/sharedStrings.xml", shared + "</sst>"});
  return test::zipBytes(parts);
}

// ---- the cases ----

struct ReadCase {
  const char* name;
  std::function<std::string()> bytes;
  std::string error;  // part of the expected error; "" when the workbook reads
};

class ParallelRead : public ::testing::TestWithParam<ReadCase> {
 protected:
  void TearDown() override { setConversionThreads(0); }

  // The cells, or "error: " and the message.
  static std::string read(const std::string& aBytes, unsigned aThreads, bool aCheckCells) {
    setConversionThreads(aThreads);
    try {
      const auto book = excel::readWorkbook(aBytes);
      if (aCheckCells) expectGeneratedCells(*book);
      return allCells(*book);
    } catch (const FormatError& e) {
      return std::string("error: ") + e.what();
    }
  }
};

TEST_P(ParallelRead, SameCellsAndFirstErrorOnEveryThreadCount) {
  const ReadCase& c = GetParam();
  const std::string bytes = c.bytes();
  const std::string one = read(bytes, 1, c.error.empty());
  if (c.error.empty()) {
    EXPECT_EQ(one.rfind("error: ", 0), std::string::npos) << one;
  } else {
    EXPECT_NE(one.find(c.error), std::string::npos) << one;
  }
  for (unsigned threads : {2u, 4u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(read(bytes, threads, c.error.empty()), one);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ParallelRead,
    ::testing::Values(ReadCase{"XlsAllSheets", [] { return xlsWorkbook(); }, ""},
                      ReadCase{"XlsDamagedSheetsInTheMiddle", [] { return xlsWorkbook(3, 6); },
                               "sheet 'S3': NUMBER record too short"},
                      ReadCase{"XlsDamagedLastSheet", [] { return xlsWorkbook(kSheets - 1); },
                               "sheet 'S8': NUMBER record too short"},
                      ReadCase{"XlsxAllSheets", [] { return xlsxWorkbook(); }, ""},
                      ReadCase{"XlsxDamagedSheetsInTheMiddle",
                               [] {
                                 return xlsxWorkbook({4, 7});
                               },
                               "sheet 'S4': XML error in xl/worksheets/sheet5.xml"},
                      ReadCase{"XlsxDamagedBeforeMissingPart", [] { return xlsxWorkbook({2}, 5); },
                               "sheet 'S2': XML error"},
                      ReadCase{"XlsxMissingPartBeforeDamaged", [] { return xlsxWorkbook({6}, 1); },
                               "sheet 'S1' has no part in the package"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row limit reads the first rows of each sheet, cell for cell as a whole read gives them;
// a sheet the limit exempts is read whole.
TEST(RowLimit, EachSheetGivesItsHeadOnly) {
  const struct {
    const char* name;
    std::string bytes;
  } books[] = {{"xls", xlsWorkbook()}, {"xlsx", xlsxWorkbook()}};
  for (const auto& b : books) {
    SCOPED_TRACE(b.name);
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      setConversionThreads(threads);
      const auto whole = excel::readWorkbook(b.bytes);
      const auto head = excel::readWorkbook(b.bytes, [](std::string_view aSheet) {
        return aSheet == "S2" ? excel::kMaxRows : std::uint32_t{7};
      });
      ASSERT_EQ(head->sheets.size(), whole->sheets.size());
      for (std::size_t s = 0; s < whole->sheets.size(); ++s) {
        const std::uint32_t limit = whole->sheets[s].name == "S2" ? kRows : 7;
        std::vector<std::string> expected, got;
        for (const auto& cell : whole->sheets[s].cells) {
          if (cell.row < limit) expected.push_back(whole->cellText(cell));
        }
        for (const auto& cell : head->sheets[s].cells) got.push_back(head->cellText(cell));
        EXPECT_EQ(got, expected) << whole->sheets[s].name;
        EXPECT_EQ(head->sheets[s].lastRow, static_cast<int>(limit) - 1);
      }
    }
  }
  setConversionThreads(0);
}

}  // namespace
}  // namespace kvt
