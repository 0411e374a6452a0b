// SPDX-License-Identifier: GPL-3.0-or-later
// Every cell compared with what independent readers (xlrd for .xls, openpyxl for .xlsx) see:
// the committed dumps of the fixtures, and fresh dumps of the real exports when python3 with
// both modules is at hand. Numbers compare as formatDouble of the other reader's value.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

#include "model/numberText.h"
#include "readers/excel/excelAccess.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Kind 'N' marks a number, whose value is parsed and formatted again before the comparison. Any
// other kind is compared as plain text.
struct DumpCell {
  char kind;
  std::string value;
};

struct DumpSheet {
  std::string name;
  // The key is (row, col), the reverse of the argument order of getCellAsString.
  std::map<std::pair<int, int>, DumpCell> cells;  // (row, col)
};

// Undoes the escapes that keep a cell with tabs or line breaks on one dump line. A backslash
// before any character other than t, n or r gives that character, and a single one at the end
// stays as it is.
std::string unescape(const std::string& aText) {
  std::string out;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] == '\\' && i + 1 < aText.size()) {
      // Takes the escaped character along with its backslash, so an escaped backslash followed by
      // t gives a backslash and a t, not a tab.
      const char c = aText[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += aText[i];
    }
  }
  return out;
}

// A line is either S, tab, sheet name, or row, tab, column, tab, kind, tab, value. Cell lines
// belong to the latest sheet line before them.
std::vector<DumpSheet> parseDump(const std::string& aText) {
  std::vector<DumpSheet> sheets;
  std::istringstream in(aText);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::size_t start = 0;
    // Splits at the first three tabs only. The rest of the line becomes the last field, so an
    // empty value still gives a fourth field.
    for (int k = 0; k < 3; ++k) {
      const auto tab = line.find('\t', start);
      if (tab == std::string::npos) break;
      f.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    f.push_back(line.substr(start));
    if (f[0] == "S") {
      sheets.push_back({unescape(line.substr(2)), {}});
      continue;
    }
    // Rejects a cell line that comes before any sheet line or has too few fields, so a damaged
    // dump cannot pass as a short one.
    if (sheets.empty() || f.size() != 4) throw std::runtime_error("bad dump line: " + line);
    sheets.back().cells[{std::stoi(f[0]), std::stoi(f[1])}] = {f[2][0], unescape(f[3])};
  }
  return sheets;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, which the bytes of UTF-8 text would be where char
    // is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Numbers must read as formatDouble of the other reader's value, everything else as its text.
void compareWithDump(const std::string& aWorkbook, const std::string& aDump) {
  const auto expected = parseDump(aDump);
  auto book = createExcelAccess();
  book->openFile(aWorkbook);
  // Guards the index into expected below. ASSERT leaves only this function, so a test that calls
  // it in a loop goes on with the next file.
  ASSERT_EQ(book->getSheetCount(), static_cast<int>(expected.size()));
  for (int i = 1; i <= book->getSheetCount(); ++i) {
    const DumpSheet& want = expected[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(want.name);
    ASSERT_EQ(book->getSheetName(i), want.name);
    auto sheet = book->getSheetByName(want.name);
    ASSERT_NE(sheet, nullptr);
    bool shadowed = false;  // a sheet whose name differs from an earlier one only in case
    for (int k = 1; k < i; ++k) {
      // Sheets are fetched by name, so names that differ only in case are risky to compare. With
      // "Data" before "DATA", the second still has its name and position checked, but not its
      // cells.
      shadowed = shadowed || book->getSheetByName(book->getSheetName(k)) == nullptr ||
                 sameIgnoringCase(book->getSheetName(k), want.name);
    }
    if (shadowed) continue;
    // Counting the cells with text finds those that the dump does not have. The loop over the dump
    // below finds the opposite case. Together they need a dump that lists no empty cells.
    std::size_t nonEmpty = 0;
    for (int r = sheet->getFirstRowIndex(); r <= sheet->getLastRowIndex(); ++r) {
      for (int c = sheet->getFirstColumnIndex(); c <= sheet->getLastColumnIndex(); ++c) {
        nonEmpty += sheet->getCellAsString(c, r).empty() ? 0 : 1;
      }
    }
    EXPECT_EQ(nonEmpty, want.cells.size());
    int failures = 0;
    for (const auto& [place, cell] : want.cells) {
      const std::string text = sheet->getCellAsString(place.second, place.first);
      bool same = false;
      if (cell.kind == 'N') {
        // Both sides go through the same rounding to text, so the comparison does not depend on
        // how many digits the other reader printed.
        same = text == formatDouble(std::strtod(cell.value.c_str(), nullptr));
      } else {
        same = text == cell.value;
      }
      // Details are given for the first five mismatches only, while the count goes on and is
      // reported after the loop.
      if (!same && ++failures <= 5) {
        ADD_FAILURE() << "row " << place.first << " col " << place.second << ": expected "
                      << cell.kind << " '" << cell.value << "', read '" << text << "'";
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

TEST(ExcelCrossCheck, FixturesMatchTheCommittedDumps) {
  for (const char* name : {"basic.xls", "basic.xlsx", "formulas.xls", "formulas.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string file = test::dataFile(std::string("excel/") + name);
    // The dump lies next to its workbook with .cells added to the full name, as in
    // basic.xls.cells.
    compareWithDump(file, test::readFile(file + ".cells"));
  }
}

// The python3 that has the independent readers, or "" when there is none.
std::string dumpPython() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string probe = std::string(python) + " -c 'import xlrd, openpyxl' >/dev/null 2>&1";
    // The exit status is 0 only if the interpreter starts and both imports succeed, so one probe
    // covers all three conditions.
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

class RealExportCrossCheck : public testing::TestWithParam<std::string> {};

TEST_P(RealExportCrossCheck, EveryCellMatchesAnIndependentReader) {
  const std::string file = test::realDataFile(GetParam());
  // The real exports and the Python modules are optional: without them the test is skipped, not
  // failed.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "missing " << file;
  const std::string python = dumpPython();
  if (python.empty()) GTEST_SKIP() << "python3 with xlrd and openpyxl not available";
  test::TempDir dir;
  const std::string dump = dir.file("cells.txt");
  // The quotes keep a path with a blank in it, as in the last file of the list below, as one
  // argument. They work for paths without a single quote.
  const std::string command = python + " '" + test::dataFile("excel/dump_cells.py") + "' '" + file +
                              "' '" + dump + "' 2>/dev/null";
  // Stops here when the script fails, before a missing or partial dump is read.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  compareWithDump(file, test::readFile(dump));
}

INSTANTIATE_TEST_SUITE_P(RealExports, RealExportCrossCheck,
                         testing::Values("g200-xls/Popin.xls", "g200-xls/Example.xls",
                                         "mts-xp-xls/mts-XP_Indcon5um_Al2O3-40nm.xls",
                                         "kla-inview-xlsx/Tungsten_FrameStiffness.xlsx",
                                         "kla-inview-xlsx/FusedSilica.xlsx",
                                         "scratch-xlsx/12N-40Cr.xlsx",
                                         "micromaterials-xlsx/SESG6034-C2 data.xlsx"),
                         [](const auto& aInfo) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores here, and each
                           // name must be unique. The folder is dropped and the rest replaced, so
                           // "Popin.xls" becomes "Popin_xls". Two files of the same name in
                           // different folders would clash.
                           for (char c : aInfo.param.substr(aInfo.param.find('/') + 1)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kvt
