// SPDX-License-Identifier: GPL-3.0-or-later
// Workbook access on the committed fixtures: sheet lists, name look-up, used ranges and cell
// texts, the same for .xlsx and .xls.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/excel/excelAccess.h"
#include "support/separatorGuard.h"
#include "testSupport.h"

namespace kvt {
namespace {

using test::dataFile;

// Checks what a workbook reader gives back for known files, asked through the object that
// createExcelAccess returns. One suite runs each of its tests against an .xlsx and an .xls copy,
// so a single table of expected values has to fit both formats, and a second suite does the same
// for stored formula results. The free-standing tests compare the copies with each other, read an
// .xlsx with unusual package parts and try files that must be refused. Sheets are numbered from 1,
// while cells are addressed as column, then row, both from 0.
IAccessCurveExcelPtr openWorkbook(const std::string& aFile) {
  auto book = createExcelAccess();
  EXPECT_TRUE(book->openFile(aFile));
  return book;
}

using test::SeparatorGuard;

// The parameter is a file name below the excel data folder. GoogleTest builds a new fixture for
// each test and SetUp opens the file again, so a test may close or drop fBook without disturbing
// the next one.
class BasicWorkbook : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { fBook = openWorkbook(dataFile("excel/" + GetParam())); }
  // An ASSERT_ macro cannot be used in a function that returns a value, so a missing sheet is only
  // recorded as a failure and the null pointer still goes back. A caller that must not go on with
  // null has to assert it itself.
  IExcelSheetPtr sheet(const std::string& aName) {
    auto s = fBook->getSheetByName(aName);
    EXPECT_NE(s, nullptr) << aName;
    return s;
  }
  IAccessCurveExcelPtr fBook;
};

TEST_P(BasicWorkbook, ListsSheetsInWorkbookOrder) {
  const std::vector<std::string> expected = {"Results", "Test 07", "Data",  "DATA",
                                             "Empty",   "Sparse",  "Errors"};
  // The count is asserted first because the loop asks for names by number, and a number past the
  // end throws instead of giving a name.
  ASSERT_EQ(fBook->getSheetCount(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fBook->getSheetName(static_cast<int>(i) + 1), expected[i]);
  }
}

TEST_P(BasicWorkbook, SheetIndexOutsideTheListRaisesRangeError) {
  // With seven sheets the valid numbers are 1 to 7, so 0 and 8 are the nearest values on either
  // side.
  for (int idx : {0, -1, 8, 1000}) {
    SCOPED_TRACE(idx);
    EXPECT_THROW(fBook->getSheetName(idx), RangeError);
  }
}

TEST_P(BasicWorkbook, FindsSheetsByNameThenIgnoringAsciiCaseFirstMatchWins) {
  struct Case {
    std::string query;
    std::string firstCell;  // A1 of the sheet expected, "" for no sheet
  };
  // The cell A1 tells the sheets "Data" and "DATA" apart, which a returned name check would not
  // need to do for the others. "Test 7" and "Results " with a blank at its end find nothing: apart
  // from letter case, a name has to match in full.
  const Case cases[] = {
      {"results", "Test"},    {"RESULTS", "Test"},
      {"test 07", "Segment"}, {"Test 7", ""},
      {"data", "first Data"},                           // "Data" precedes "DATA"
      {"Data", "first Data"}, {"DATA", "second DATA"},  // a sheet of that very name first
      {"Result", ""},         {"", ""},
      {"Results ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto s = fBook->getSheetByName(c.query);
    // An unknown name gives a null pointer, whereas an unknown sheet number raises RangeError.
    if (c.firstCell.empty()) {
      EXPECT_EQ(s, nullptr);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->getCellAsString(0, 0), c.firstCell);
    }
  }
}

TEST_P(BasicWorkbook, CellTextsOfEveryKind) {
  auto s = sheet("Results");
  struct Case {
    int col, row;
    std::string text;
  };
  // Numbers are given with at most 15 significant digits: the cell in column 1, row 5 was written
  // as 0.1 + 0.2, which is 0.30000000000000004 as a double, and reads "0.3". Positions outside the
  // sheet, even negative ones, give an empty text and no exception. The literal with the accented
  // letters is split because a hex escape takes in all hex digits after it, so a "c" or "d"
  // directly behind \xAF or \xB8 would become part of the escape.
  const Case cases[] = {
      {0, 0, "Test"},
      {3, 1, "\xC2\xB5m"},
      {0, 2, "1"},  // a number stored as text stays text
      {1, 2, "0.25"},
      {2, 2, "-1.5"},
      {3, 2,
       "\xC3\x9Cn\xC3\xAF"
       "c\xC3\xB8"
       "d\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E"},
      {1, 3, "1E20"},
      {2, 3, "1.5E-7"},
      {3, 3, "tab\there\nnew line"},
      {1, 4, "1.79769313486232E308"},
      {2, 4, "42"},
      {3, 4, "TRUE"},
      {1, 5, "0.3"},
      {2, 5, "-7"},
      {3, 5, "FALSE"},
      {1, 6, "123456789012345"},
      {1, 7, "3.14159265358979"},
      {2, 7, "2.5E-300"},
      {3, 7, ""},  // an empty text
      {0, 1, ""},  // never written
      {9, 9, ""},  // outside the used range
      {-1, 0, ""},
      {0, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "col " << c.col << " row " << c.row);
    EXPECT_EQ(s->getCellAsString(c.col, c.row), c.text);
  }
  // A text longer than one record.
  const std::string longText = s->getCellAsString(3, 6);
  // The text is 900 pieces of 14 characters, 12600 in all. Length and last piece together show
  // that nothing was lost or doubled where the parts were joined.
  EXPECT_EQ(longText.size(), 900u * 14u);
  EXPECT_EQ(longText.substr(longText.size() - 14), "segment 0899; ");
}

TEST_P(BasicWorkbook, ErrorValuesGiveTheirTexts) {
  auto s = sheet("Errors");
  const char* expected[] = {"#DIV/0!", "#N/A", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"};
  for (int col = 0; col < 7; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(s->getCellAsString(col, 0), expected[col]);
    // The default is -1 and not 0, so an error text wrongly converted to 0 would be noticed.
    EXPECT_EQ(stringToDoubleDef(s->getCellAsString(col, 0), -1.0), -1.0);
  }
}

TEST_P(BasicWorkbook, UsedRangeCoversTheCellsWithValues) {
  struct Case {
    std::string sheet;
    int firstRow, lastRow, firstCol, lastCol;
  };
  // Bounds are counted from 0 and include the last row and column, so "Test 07" has 400 rows. The
  // empty sheet ends at -1, before its start at 0, which makes a loop from first to last run zero
  // times.
  const Case cases[] = {
      {"Results", 0, 7, 0, 3},
      {"Test 07", 0, 399, 0, 2},
      {"Sparse", 2, 4999, 2, 200},
      {"Empty", 0, -1, 0, -1},  // no cells: an empty range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    auto s = sheet(c.sheet);
    ASSERT_NE(s, nullptr);
    s->calcDimensions();
    EXPECT_EQ(s->getFirstRowIndex(), c.firstRow);
    EXPECT_EQ(s->getLastRowIndex(), c.lastRow);
    EXPECT_EQ(s->getFirstColumnIndex(), c.firstCol);
    EXPECT_EQ(s->getLastColumnIndex(), c.lastCol);
  }
  // The first two cells are opposite corners of the range. The last one lies inside it but holds
  // no value, and gives an empty text like a cell outside.
  auto sparse = sheet("Sparse");
  EXPECT_EQ(sparse->getCellAsString(2, 2), "first");
  EXPECT_EQ(sparse->getCellAsString(200, 4999), "99.5");
  EXPECT_EQ(sparse->getCellAsString(7, 3000), "middle");
  EXPECT_EQ(sparse->getCellAsString(3, 2), "");
}

TEST_P(BasicWorkbook, NumbersFollowTheRegionalSeparatorAndConvertBack) {
  // SetUp opened the workbook before this line, so the separator has to be applied when a cell's
  // text is asked for, not when the file is opened.
  SeparatorGuard comma(',');
  auto s = sheet("Results");
  EXPECT_EQ(s->getCellAsString(1, 2), "0,25");
  EXPECT_EQ(s->getCellAsString(2, 3), "1,5E-7");
  // Values as written into the fixture (column B); 15 digits give them back closely.
  const std::pair<int, double> written[] = {
      {2, 0.25}, {3, 1e20}, {5, 0.1 + 0.2}, {6, 123456789012345.0}, {7, 3.14159265358979}};
  for (const auto& [row, value] : written) {
    SCOPED_TRACE(row);
    // Rounding to 15 significant digits changes a value by at most 5e-15 of its size, which the
    // tolerance of 1e-14 covers. A text that cannot be converted gives NAN, and that fails any
    // nearness check. Row 4 is not in the list: its text, 1.79769313486232E308, is rounded up
    // beyond the largest double.
    EXPECT_NEAR(stringToDoubleDef(s->getCellAsString(1, row), NAN), value, std::abs(value) * 1e-14);
  }
  EXPECT_EQ(stringToDoubleDef(s->getCellAsString(1, 2), 0.0), 0.25);
  EXPECT_EQ(stringToDoubleDef(s->getCellAsString(2, 3), 0.0), 1.5e-7);
}

// A column read at once gives, cell by cell, what its text reads back as: for every sheet and
// column (one beyond each side too), from rows before, inside and after the used range, and
// under either separator.
TEST_P(BasicWorkbook, ColumnNumbersAreTheCellTextsReadBack) {
  for (char sep : {'.', ','}) {
    SeparatorGuard guard(sep);
    for (int index = 1; index <= fBook->getSheetCount(); ++index) {
      const std::string name = fBook->getSheetName(index);
      auto s = sheet(name);
      ASSERT_NE(s, nullptr);
      const int first = s->getFirstRowIndex();
      const int last = s->getLastRowIndex();
      // For a sheet starting in column 0 this begins at column -1, so a column that cannot exist
      // is read as well.
      for (int col = s->getFirstColumnIndex() - 1; col <= s->getLastColumnIndex() + 1; ++col) {
        for (const int start : {first - 3, first, first + 1, (first + last) / 2, last, last + 2}) {
          SCOPED_TRACE(testing::Message()
                       << name << " col " << col << " from row " << start << " sep " << sep);
          // The span always runs past the used range. With last row 7 and start -3 it holds 14
          // values, rows -3 to 10. A start after the last row would give a negative difference,
          // which max turns into 0 before the cast to an unsigned type, leaving 4 values.
          const std::size_t count = static_cast<std::size_t>(std::max(last - start, 0)) + 4;
          // The filler -99 shows up any entry that readColumnNumbers leaves untouched: cells
          // without a number, including those outside the used range, must be set to 0.
          std::vector<double> values(count, -99.0);
          s->readColumnNumbers(col, start, values);
          for (std::size_t i = 0; i < count; ++i) {
            const std::string text = s->getCellAsString(col, start + static_cast<int>(i));
            const double expected = stringToDoubleDef(text, 0.0);
            // NaN is not equal to itself, so it needs its own check.
            if (std::isnan(expected)) {
              EXPECT_TRUE(std::isnan(values[i])) << "row " << start + static_cast<int>(i);
            } else {
              EXPECT_EQ(values[i], expected)
                  << "row " << start + static_cast<int>(i) << " \"" << text << "\"";
            }
          }
        }
      }
    }
  }
}

TEST_P(BasicWorkbook, BulkAccessIsNotOffered) {
  auto s = sheet("Results");
  EXPECT_FALSE(s->useCompleteSheet());
  EXPECT_FALSE(s->getCompleteSheet().has_value());
  // Freeing must not take the cells away: the sheet still answers afterwards.
  s->freeSheet();
  EXPECT_EQ(s->getCellAsString(0, 0), "Test");
}

TEST_P(BasicWorkbook, SheetOutlivesItsWorkbookObject) {
  auto s = sheet("Test 07");
  // Both the close and the release of the workbook come before the reads, so the sheet itself has
  // to keep alive whatever its cells need.
  fBook->close();
  fBook.reset();
  EXPECT_EQ(s->getCellAsString(0, 0), "Segment");
  EXPECT_EQ(s->getCellAsString(1, 399), "199.5");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, BasicWorkbook, testing::Values("basic.xlsx", "basic.xls"),
                         [](const auto& aInfo) {
                           // Test names may not contain a dot, so the file name cannot serve as
                           // one. The search is for ".xlsx" because ".xls" occurs in both names.
                           return aInfo.param.find(".xlsx") != std::string::npos ? "xlsx" : "xls";
                         });

// Every sheet of the .xlsx and the .xls copy gives the same range and texts.
TEST(ExcelAccess, XlsxAndXlsCopiesGiveIdenticalTexts) {
  for (const char* base : {"basic", "formulas"}) {
    SCOPED_TRACE(base);
    auto x = openWorkbook(dataFile(std::string("excel/") + base + ".xlsx"));
    auto b = openWorkbook(dataFile(std::string("excel/") + base + ".xls"));
    // Count, names and ranges are asserted before use, since the loops below take their bounds
    // from the .xlsx copy and apply them to both.
    ASSERT_EQ(x->getSheetCount(), b->getSheetCount());
    for (int i = 1; i <= x->getSheetCount(); ++i) {
      SCOPED_TRACE(x->getSheetName(i));
      ASSERT_EQ(x->getSheetName(i), b->getSheetName(i));
      auto sx = x->getSheetByName(x->getSheetName(i));
      auto sb = b->getSheetByName(b->getSheetName(i));
      ASSERT_EQ(sx->getFirstRowIndex(), sb->getFirstRowIndex());
      ASSERT_EQ(sx->getLastRowIndex(), sb->getLastRowIndex());
      ASSERT_EQ(sx->getFirstColumnIndex(), sb->getFirstColumnIndex());
      ASSERT_EQ(sx->getLastColumnIndex(), sb->getLastColumnIndex());
      int compared = 0;
      for (int r = sx->getFirstRowIndex(); r <= sx->getLastRowIndex(); ++r) {
        for (int c = sx->getFirstColumnIndex(); c <= sx->getLastColumnIndex(); ++c) {
          ASSERT_EQ(sx->getCellAsString(c, r), sb->getCellAsString(c, r))
              << "col " << c << " row " << r;
          ++compared;
        }
      }
      // Guards against a comparison that passes because it compared nothing. A sheet whose last
      // row is -1 is empty and counts as 1; any other must have had at least one cell compared.
      EXPECT_GT(compared + (sx->getLastRowIndex() < 0 ? 1 : 0), 0);
    }
  }
}

// Holds no workbook of its own; the class only carries the file name to the test.
class FormulaWorkbook : public testing::TestWithParam<std::string> {};

// Column A holds the formulas, column C what their stored result must read as.
TEST_P(FormulaWorkbook, StoredResultsAreRead) {
  auto book = openWorkbook(dataFile("excel/" + GetParam()));
  auto s = book->getSheetByName("Formulas");
  ASSERT_NE(s, nullptr);
  struct Case {
    int row;
    std::string text;
  };
  // The row is that of the formula in column A. In row 13 the square root of 2, 1.41421356237310
  // at 15 digits, loses its final zero and reads "1.4142135623731".
  const Case cases[] = {
      {0, "0.25"},
      {1, "1"},
      {2, "3.14159265358979"},
      {3, "#DIV/0!"},
      {4, "#N/A"},
      {5, "abcdef"},
      {6, "TRUE"},
      {7, "FALSE"},
      {8, ""},
      {9, "#NUM!"},
      {10, "#VALUE!"},
      {11, "#NAME?"},
      {12, "5"},
      {13, "1.4142135623731"},
      {14, "\xC2\xB5m"},
      {15, "1E-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(s->getCellAsString(0, c.row), c.text);
  }
  auto refs = book->getSheetByName("refs");
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(refs->getCellAsString(1, 0), "10");
  EXPECT_EQ(refs->getCellAsString(2, 0), "1.25");
  EXPECT_EQ(refs->getCellAsString(3, 0), "big");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, FormulaWorkbook,
                         testing::Values("formulas.xlsx", "formulas.xls"), [](const auto& aInfo) {
                           return aInfo.param.find(".xlsx") != std::string::npos ? "xlsx" : "xls";
                         });

// Package details of the SpreadsheetML format (see make_fixtures.py).
TEST(ExcelAccess, XlsxPackageDetails) {
  auto book = openWorkbook(dataFile("excel/handmade.xlsx"));
  // The chart sheet is no worksheet; the order is the workbook's, not the parts'.
  ASSERT_EQ(book->getSheetCount(), 3);
  EXPECT_EQ(book->getSheetName(1), "Inline");
  EXPECT_EQ(book->getSheetName(2), "Shared");
  EXPECT_EQ(book->getSheetName(3), "Hidden");
  // The chart sheet is missing from the look-up by name as well as from the count.
  EXPECT_EQ(book->getSheetByName("Chart"), nullptr);

  struct Case {
    std::string sheet;
    int col, row;
    std::string text;
  };
  // Column 26, row 6 on "Hidden" is cell AA7, the first column with a two-letter name. A hidden
  // sheet is listed and read like the others.
  const Case cases[] = {
      {"Inline", 0, 0, "inline"},
      {"Inline", 1, 0, "inline rich"},
      {"Inline", 2, 0, "ab"},
      {"Inline", 3, 0, "TRUE"},
      {"Inline", 4, 0, "FALSE"},
      {"Inline", 5, 0, "#DIV/0!"},
      {"Inline", 6, 0, "0.25"},
      {"Inline", 7, 0, ""},
      {"Shared", 1, 1, "plain"},
      {"Shared", 2, 1, "rich text "},  // phonetic run left out
      {"Shared", 3, 1, "line\rbreak"},
      {"Shared", 4, 1, "<&> \xC2\xB5N"},
      {"Shared", 5, 1, ""},
      {"Shared", 1, 2, "1E-7"},
      {"Shared", 2, 2, "0.3"},
      {"Shared", 3, 2, "12.5"},
      {"Shared", 4, 2, ""},  // styled, no value
      {"Shared", 5, 2, "-2.5E20"},
      {"Shared", 0, 3, "1"},  // cells without a reference continue the row
      {"Shared", 1, 3, "2"},
      {"Shared", 2, 3, "plain"},
      {"Shared", 2, 4, "5"},  // a row without number follows the previous one
      {"Shared", 3, 4, "6"},
      {"Hidden", 26, 6, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sheet << " col " << c.col << " row " << c.row);
    auto s = book->getSheetByName(c.sheet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCellAsString(c.col, c.row), c.text);
  }
  // The <dimension> claims a billion rows; the range comes from the cells.
  auto shared = book->getSheetByName("Shared");
  // Row 0 has no cells, so the range starts at 1. Column 0 belongs to it only through the cell in
  // row 3 that has no reference.
  EXPECT_EQ(shared->getFirstRowIndex(), 1);
  EXPECT_EQ(shared->getLastRowIndex(), 4);
  EXPECT_EQ(shared->getFirstColumnIndex(), 0);
  EXPECT_EQ(shared->getLastColumnIndex(), 5);
  // The inline sheet's <dimension ref="A1"> understates it.
  EXPECT_EQ(book->getSheetByName("Inline")->getLastColumnIndex(), 6);
}

TEST(ExcelAccess, UnreadableFilesRaiseFileErrorNamingTheFile) {
  test::TempDir dir;
  const std::string missing = dir.file("missing.xlsx");
  auto book = createExcelAccess();
  try {
    book->openFile(missing);
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    // Besides the path, the message has to carry the system's reason for the failure.
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  EXPECT_THROW(book->openFile(dir.path().string()), FileError);
#ifndef _WIN32  // no FIFOs on Windows
  // A FIFO without a writer is refused at once instead of waiting for one.
  const std::string fifo = dir.file("fifo.xlsx");
  // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a reader without this check would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    book->openFile(fifo);
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read workbook '" + fifo + "': not a regular file");
  }
#endif
  // After three refused files the same object still answers, as a workbook without sheets.
  EXPECT_EQ(book->getSheetCount(), 0);
  EXPECT_EQ(book->getSheetByName("Results"), nullptr);
}

TEST(ExcelAccess, ContentDecidesTheFormatNotTheName) {
  test::TempDir dir;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case notWorkbooks[] = {
      {"empty.xlsx", ""},
      {"text.xls", "Test\tLoad\n1\t2\n"},
      {"pdf.xlsx", "%PDF-1.4 something"},
      {"short.xls", "\xD0\xCF\x11"},
  };
  // These files can be read but hold no workbook, so the error is FormatError and not the
  // FileError of a file that cannot be read.
  for (const auto& c : notWorkbooks) {
    SCOPED_TRACE(c.name);
    test::writeFile(dir.file(c.name), c.bytes);
    auto book = createExcelAccess();
    try {
      book->openFile(dir.file(c.name));
      FAIL() << "no exception";
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), "not an Excel workbook: '" + dir.file(c.name) + "'");
    }
  }
  // A workbook under the other format's extension still opens.
  test::writeFile(dir.file("renamed.xlsx"), test::readFile(dataFile("excel/basic.xls")));
  // Each copy carries the bytes of one format under the extension of the other.
  test::writeFile(dir.file("renamed.xls"), test::readFile(dataFile("excel/basic.xlsx")));
  for (const char* name : {"renamed.xlsx", "renamed.xls"}) {
    SCOPED_TRACE(name);
    auto book = openWorkbook(dir.file(name));
    EXPECT_EQ(book->getSheetName(1), "Results");
  }
}

TEST(ExcelAccess, FailedOpenLeavesNoWorkbook) {
  test::TempDir dir;
  test::writeFile(dir.file("bad.xlsx"), "nothing");
  // A good workbook is opened first, so the refused file has something to displace: the count must
  // fall from 7 to 0, and sheet 1 must be out of range instead of still naming the old sheet.
  auto book = openWorkbook(dataFile("excel/basic.xlsx"));
  EXPECT_THROW(book->openFile(dir.file("bad.xlsx")), FormatError);
  EXPECT_EQ(book->getSheetCount(), 0);
  EXPECT_THROW(book->getSheetName(1), RangeError);
}

}  // namespace
}  // namespace kvt
