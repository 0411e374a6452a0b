// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader on workbooks built record by record: every cell record kind, strings split
// across CONTINUE records, code pages, the mini stream and the DIFAT of large files.
#include <gtest/gtest.h>

#include "model/exceptions.h"
#include "readers/excel/excelAccess.h"
#include "readers/excel/workbookData.h"
#include "testSupport.h"
#include "xlsWriter.h"

namespace kvt {
namespace {

namespace x = test::xls;

IAccessCurveExcelPtr openBytes(const test::TempDir& aDir, const std::string& aBytes) {
  const std::string file = aDir.file("book.xls");
  test::writeFile(file, aBytes);
  auto book = createExcelAccess();
  book->openFile(file);
  return book;
}

struct Expect {
  int col, row;
  std::string text;
};

void expectTexts(const IExcelSheetPtr& aSheet, const std::vector<Expect>& aCases) {
  ASSERT_NE(aSheet, nullptr);
  for (const auto& c : aCases) {
    SCOPED_TRACE(testing::Message() << "col " << c.col << " row " << c.row);
    EXPECT_EQ(aSheet->getCellAsString(c.col, c.row), c.text);
  }
}

TEST(XlsRecords, EveryCellRecordKind) {
  std::string cells;
  cells += x::number(0, 0, 0.25);
  cells += x::rk(0, 1, (123u << 2) | 2);    // integer
  cells += x::rk(0, 2, (12345u << 2) | 3);  // integer / 100
  cells += x::rk(0, 3, 0x3FF00000u);        // 1.0 as the high bits of a double
  cells += x::rk(0, 4, static_cast<std::uint32_t>(-8 << 2) | 2);
  cells += x::mulrk(1, 2, {(1u << 2) | 2, (2u << 2) | 2, (3u << 2) | 3});
  cells += x::label(2, 0, 4, x::compressed("caf\xE9"));
  cells += x::label(2, 1, 2, x::utf16(u"\u00b5\u2713"));
  cells += x::label(2, 2, 4, x::compressed("rich"), 0x00D6);
  cells += x::boolErr(3, 0, 1, false);
  cells += x::boolErr(3, 1, 0, false);
  cells += x::boolErr(3, 2, 0x2A, true);
  cells += x::formula(4, 0, x::f64(2.5));
  cells += x::formula(4, 1, x::specialResult(1, 1));
  cells += x::formula(4, 2, x::specialResult(2, 0x07));
  cells += x::formula(4, 3, x::specialResult(3, 0));  // empty text
  cells += x::formula(4, 4, x::specialResult(0, 0));
  // Its text in a STRING record continued in UTF-16.
  cells += x::record(0x0207, x::le16(5) + x::compressed("fo"));
  cells += x::record(0x003C, x::utf16(u"rm\u00e9"));
  cells += x::record(0x0201, x::le16(5) + x::le16(0) + x::le16(15));  // BLANK
  test::TempDir dir;
  auto book = openBytes(dir, x::workbook({{"Kinds", cells}}));
  auto sheet = book->getSheetByName("kinds");
  expectTexts(sheet, {{0, 0, "0.25"},
                      {1, 0, "123"},
                      {2, 0, "123.45"},
                      {3, 0, "1"},
                      {4, 0, "-8"},
                      {2, 1, "1"},
                      {3, 1, "2"},
                      {4, 1, "0.03"},
                      {0, 2, "caf\xC3\xA9"},
                      {1, 2, "\xC2\xB5\xE2\x9C\x93"},
                      {2, 2, "rich"},
                      {0, 3, "TRUE"},
                      {1, 3, "FALSE"},
                      {2, 3, "#N/A"},
                      {0, 4, "2.5"},
                      {1, 4, "TRUE"},
                      {2, 4, "#DIV/0!"},
                      {3, 4, ""},
                      {4, 4, "form\xC3\xA9"},
                      {0, 5, ""}});
  EXPECT_EQ(sheet->getLastRowIndex(), 4);  // the blank cell holds no value
  EXPECT_EQ(sheet->getLastColumnIndex(), 4);
}

// Shared strings that break at record boundaries: characters continue behind a new option
// byte (which may switch the width), formatting runs and phonetic data continue without one.
TEST(XlsRecords, SharedStringsAcrossContinueRecords) {
  // String 0: "abcdef", compressed; 3 characters in the SST, the rest UTF-16 after the break.
  std::string s0a = x::le16(6) + std::string(1, '\0') + "abc";
  std::string s0b = x::utf16(u"d\u00e9f");
  // String 1: rich (2 runs) and phonetic (6 bytes); the break falls inside the runs.
  std::string s1 = x::le16(2) + std::string(1, '\x0C') + x::le16(2) + x::le32(6) + "hi";
  std::string runs = x::le32(0) + x::le32(1);
  std::string s1a = s1 + runs.substr(0, 5);
  std::string s1b = runs.substr(5) + std::string(6, 'P');
  // String 2: UTF-16 then compressed.
  std::string s2a = x::le16(4) + x::utf16(u"\u03b1\u03b2").substr(0);
  std::string s2b = x::compressed("gz");
  const std::string sst = x::sst(3, {s0a, s0b + s1a, s1b + s2a, s2b});
  std::string cells = x::labelSst(0, 0, 0) + x::labelSst(1, 0, 1) + x::labelSst(2, 0, 2);
  test::TempDir dir;
  auto book = openBytes(dir, x::workbook({{"S", cells}}, sst));
  expectTexts(book->getSheetByName("S"), {{0, 0,
                                           "abcd\xC3\xA9"
                                           "f"},
                                          {0, 1, "hi"},
                                          {0, 2, "\xCE\xB1\xCE\xB2gz"}});

  // An index past the table is a damaged file.
  test::TempDir dir2;
  try {
    openBytes(dir2, x::workbook({{"S", x::labelSst(0, 0, 3)}}, sst));
    FAIL() << "no exception";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("shared string index out of range"), std::string::npos);
  }
}

TEST(XlsRecords, CompressedTextsFollowTheCodePage) {
  const std::string cells = x::label(0, 0, 3, x::compressed("\x80\xB5\xE4"));
  struct Case {
    std::string globals;
    std::string text;
  };
  const Case cases[] = {
      {"", "\xC2\x80\xC2\xB5\xC3\xA4"},                                // Latin-1
      {x::record(0x0042, x::le16(1200)), "\xC2\x80\xC2\xB5\xC3\xA4"},  // UTF-16 workbooks
      {x::record(0x0042, x::le16(1252)), "\xE2\x82\xAC\xC2\xB5\xC3\xA4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::TempDir dir;
    auto book = openBytes(dir, x::workbook({{"S", cells}}, c.globals));
    EXPECT_EQ(book->getSheetByName("S")->getCellAsString(0, 0), c.text);
  }
}

TEST(XlsRecords, OnlyWorksheetsCountAndEmbeddedSubstreamsAreSkipped) {
  const std::string chart = x::bof(0x0020) + x::number(0, 0, 99) + x::eof();
  x::Sheet chartSheet{"Chart", x::number(0, 0, 5), 2};
  test::TempDir dir;
  auto book =
      openBytes(dir, x::workbook({{"First", x::number(0, 0, 1) + chart + x::number(1, 0, 2)},
                                  chartSheet,
                                  {"Second", x::number(3, 3, 3)}}));
  ASSERT_EQ(book->getSheetCount(), 2);
  EXPECT_EQ(book->getSheetName(2), "Second");
  EXPECT_EQ(book->getSheetByName("Chart"), nullptr);
  expectTexts(book->getSheetByName("First"), {{0, 0, "1"}, {0, 1, "2"}});
  EXPECT_EQ(book->getSheetByName("Second")->getFirstRowIndex(), 3);
}

TEST(XlsRecords, SmallAndLargeStreamsAndTheDifat) {
  // Small: the workbook stream lives in the mini stream; a second small stream beside it.
  {
    const std::string stream = x::workbookStream({{"S", x::number(0, 0, 7)}});
    ASSERT_LT(stream.size(), 4096u);
    test::TempDir dir;
    auto book = openBytes(dir, x::compoundFile({{"\x05SummaryInformation", std::string(300, 'i')},
                                                {"Workbook", stream}})
                                   .bytes);
    EXPECT_EQ(book->getSheetByName("S")->getCellAsString(0, 0), "7");
  }
  // Large: more than 109 FAT sectors, so the FAT is found through the DIFAT chain.
  {
    std::string cells;
    const int rows = 60000;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < 8; ++c) {
        cells +=
            x::number(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), r + c / 8.0);
      }
    }
    const auto layout = x::compoundFile({{"Workbook", x::workbookStream({{"Big", cells}})}});
    ASSERT_GT(layout.fatSectors.size(), 109u);
    test::TempDir dir;
    auto book = openBytes(dir, layout.bytes);
    auto big = book->getSheetByName("Big");
    EXPECT_EQ(big->getLastRowIndex(), rows - 1);
    EXPECT_EQ(big->getCellAsString(7, rows - 1), "59999.875");
  }
}

}  // namespace
}  // namespace kvt
