// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions never turn missing or misplaced data into plausible numbers in silence: a result
// cell without a number is an error, a position cell without one is 0 and named in a warning,
// a missing measurement an error or, on request, a warning.
#include <gtest/gtest.h>

#include "errors/errorTypes.h"
#include "errors/warnings.h"
#include "modeTestSupport.h"
#include "model/exceptions.h"
#include "modes/sheetDataUtil.h"
#include "support/memorySheet.h"
#include "support/tableWorkbook.h"

namespace kvt::test {
namespace {

using SummarySheet = TMemorySheet;

// Row arguments count from 0 with the header as row 0, while messages count from 1 as a
// spreadsheet does: index 2 is reported as row 3. One writer and one gap record go through the
// rows in turn, so the warnings at the end sum up all calls before them.
TEST(SummaryCells, ResultCellsWithoutANumberAreErrorsPositionCellsZeros) {
  // Test, x, y, hardness, modulus; row 2 is complete, rows 3 and 4 lack values, row 5 holds a
  // hardness beyond the range of a double.
  const SummarySheet sheet({{"Test", "X", "Y", "H", "E"},
                            {"1", "10", "20", "2.5", "200"},
                            {"2", "", "n/a", " ", "0"},
                            {"3", "", "7", "1", "1"},
                            {"4", "1e999", "1", "1e399", "1"}});
  TPanelValues v;
  // Panel columns count from 1, so column 2 is "X" and column 5 is "E".
  v.xPosColumn = 2, v.yPosColumn = 3, v.hardnessColumn = 4, v.effEmodColumn = 5;
  auto input = createPanelInputAccess(v);
  TCurveQVOP writer;
  TPositionGaps gaps;
  setPositionFromSheet(writer, sheet, *input, 1, gaps);
  EXPECT_EQ(writer.getXPosition(), 10);
  EXPECT_TRUE(gaps.warnings("s.xlsx").empty());
  EXPECT_EQ(createContactDataFromSheet(sheet, *input, 1, 1.0)->getHardnessInGigaPascal(), 2.5);

  // Empty or text position cells: 0, one warning per column with the first row and the count.
  setPositionFromSheet(writer, sheet, *input, 2, gaps);
  // The writer still held 10 from the complete row, so this shows that a gap actively writes 0 and
  // does not leave the previous position standing.
  EXPECT_EQ(writer.getXPosition(), 0);
  EXPECT_EQ(writer.getYPosition(), 0);
  setPositionFromSheet(writer, sheet, *input, 3, gaps);
  // The gap in x does not affect y of the same row. It is the second gap in column 2, after the
  // one in row 3.
  EXPECT_EQ(writer.getYPosition(), 7);
  // A number beyond a double is no gap: its warning says so.
  setPositionFromSheet(writer, sheet, *input, 4, gaps);
  EXPECT_EQ(writer.getXPosition(), 0);
  // The gaps are grouped by column and kind, not by row: column 2 lacks a number in rows 3 and 4,
  // which gives one warning with count 2 and first row 3. Its out-of-range value in row 5 is
  // counted separately and listed after the missing numbers.
  EXPECT_EQ(
      gaps.warnings("s.xlsx"),
      (std::vector<std::string>{"'s.xlsx': 2 rows of the summary sheet have no number in "
                                "column 2 (x position), the first row 3; 0 is written there",
                                "'s.xlsx': 1 row of the summary sheet has no number in "
                                "column 3 (y position), the first row 3; 0 is written there",
                                "'s.xlsx': 1 row of the summary sheet holds a number out of "
                                "range in column 2 (x position), the first row 5; 0 is written "
                                "there"}));

  // The read is stored as a function so that its exception is thrown inside the try block of the
  // loop and not while the table is built.
  struct Case {
    const char* name;
    std::function<void()> read;
    std::string message;
  };
  // The hardness cell of row 3 holds a single blank and is still reported as empty.
  // readSheetResult takes the column before the row, both from 0: (3, 4) is column 4, row 5, the
  // cell with "1e399".
  const std::vector<Case> cases{
      {"hardness", [&] { createContactDataFromSheet(sheet, *input, 2, 1.0); },
       "row 3, column 4 of the summary sheet (hardness) is empty"},
      {"text", [&] { readSheetResult(sheet, 2, 2, "y position"); },
       "row 3, column 3 of the summary sheet (y position) holds \"n/a\", no number"},
      {"beyond a double", [&] { readSheetResult(sheet, 3, 4, "hardness"); },
       "row 5, column 4 of the summary sheet (hardness) holds \"1e399\", a number out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.read();
      // Reached only if the read returned normally; without it a read that throws nothing would
      // pass unnoticed.
      ADD_FAILURE() << "a cell without a number was read";
    } catch (const KvtError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A typed 0 is a number here; the modulus check refuses it later.
  EXPECT_EQ(createEmodDataFromSheet(sheet, *input, 2)->getEffectiveData()->getEmodInGPa(), 0);

  // Position columns "none": 0 without reading the row.
  v.xPosColumn = v.yPosColumn = kColumnNone;
  // A new record is needed because the first one already holds the three warnings above.
  TPositionGaps none;
  // This row has gaps in both position cells, so an empty warning list shows that neither was
  // looked at.
  setPositionFromSheet(writer, sheet, *createPanelInputAccess(v), 2, none);
  EXPECT_TRUE(none.warnings("s.xlsx").empty());
}

TEST_F(ModeTest, SeriesResultColumnWithoutNumbersIsError12) {
  const std::string input = copyFixture("indent_series.xlsx");
  TPanelValues panel = indentationPanel();
  panel.hardnessColumn = 9;  // beyond the summary's columns: every cell empty
  EXPECT_FALSE(convert(kModeIndentSeriesExcel, input, panel));
  // Exactly one message is expected, not one for each row. The ASSERT also protects the access to
  // the first message below.
  ASSERT_EQ(shownNumbers(), std::vector<int>{kErrLoadFromSheet});
  EXPECT_NE(fBox->shown()[0].text.find("row 2, column 9 of the summary sheet (hardness) is empty"),
            std::string::npos)
      << fBox->shown()[0].text;
  // The failure is in the first data row, and no output file may be left behind.
  EXPECT_TRUE(filesWithExtension(".qvop").empty());
}

TEST_F(ModeTest, SeriesWithTextFilesReportsSummaryCellsAsError12) {
  const std::string workbook = copyFixture("indent_series_text.xlsx");
  // The measurement files are provided so that the load does not end with the error for a missing
  // text file, 14, instead of the one for the summary cell.
  copyFixture("indent.txt", "probe_1.txt");
  copyFixture("indent.txt", "probe_2.txt");
  TPanelValues panel = indentationPanel();
  panel.effEmodColumn = 1;  // the names: text, no modulus
  EXPECT_FALSE(convert(kModeIndentSeriesExcelText, workbook, panel));
  ASSERT_EQ(shownNumbers(), std::vector<int>{kErrLoadFromSheet});
  EXPECT_NE(fBox->shown()[0].text.find("holds \"probe 1\", no number"), std::string::npos)
      << fBox->shown()[0].text;
}

// The single-sheet modes read the first sheet: an empty one is named as such, not read as data
// of no columns, whatever the sheets after it hold.
TEST_F(ModeTest, AnEmptyFirstSheetIsNamed) {
  const TSheetRows curve{
      {"Time (s)", "Load (mN)", "Depth (nm)"}, {"1", "1", "10"}, {"2", "3", "20"}};
  const std::string file = fDir.file("w.xls");
  writeTableWorkbook(file, {{"Blank", {}}, {"Blank 2", {}}, {"Data", curve}});
  for (const int mode : {kModeIndentExcel, kModeScratchExcel}) {
    SCOPED_TRACE(mode);
    const std::size_t before = fBox->shown().size();
    const TPanelValues panel = mode == kModeIndentExcel ? indentationPanel() : scratchPanel();
    EXPECT_FALSE(convert(mode, file, panel));
    ASSERT_EQ(fBox->shown().size(), before + 1);
    EXPECT_EQ(fBox->shown().back().number, kErrLoadFromSheet);
    EXPECT_NE(
        fBox->shown().back().text.find("'" + file + "': the first sheet, \"Blank\", is empty"),
        std::string::npos)
        << fBox->shown().back().text;
  }
}

TEST_F(ModeTest, PositionColumnsNoneStoreZeros) {
  const std::string input = copyFixture("indent_series.xlsx");
  TPanelValues panel = indentationPanel();
  panel.xPosColumn = panel.yPosColumn = kColumnNone;
  // Has to be an ASSERT, since the file read next exists only after a successful conversion. Its
  // name is the workbook's name followed by the sheet's name.
  ASSERT_TRUE(convert(kModeIndentSeriesExcel, input, panel)) << fBox->shown().size();
  const std::string written = readFile(fDir.file("indent_series Test 1.qvop"));
  // The line end is part of the search text; without it "x_pos=0" would also match a value such as
  // 0.5.
  EXPECT_NE(written.find("x_pos=0\r\n"), std::string::npos);
  EXPECT_NE(written.find("y_pos=0\r\n"), std::string::npos);
}

// Partial series: what is missing stops the conversion, unless it is to be skipped; then each
// missing measurement is one warning and the present ones are written.
TEST_F(ModeTest, MissingMeasurementsAreErrorsOrNamedWarnings) {
  // Each case fixes the whole outcome: error numbers shown, warnings collected and files written.
  // A case with no errors must also report success.
  struct Case {
    const char* name;
    int mode;
    const char* fixture;
    std::vector<std::string> extraFiles;  // copies of indent.txt
    bool skip;
    std::vector<int> errors;
    std::vector<std::string> warningParts;  // one per expected warning
    std::vector<std::string> written;
  };
  // Indentation series stop at a missing sheet with error 12 and at a missing text file with error
  // 14 unless skip is set. The scratch series has skip off and still goes on with a warning. The
  // expected files are in string order, so "Test 003" comes before "Test 01" and "Test 2".
  const std::vector<Case> cases{
      {"sheet missing",
       kModeIndentSeriesExcel,
       "indent_series_missing.xlsx",
       {},
       false,
       {12},
       {},
       {}},
      {"sheets skipped",
       kModeIndentSeriesExcel,
       "indent_series_missing.xlsx",
       {},
       true,
       {},
       {"\"Test 2\" (nor with leading zeros), named in row 4", "\"Test 4\""},
       {"indent_series_missing Test 1.qvop"}},
      {"text file missing",
       kModeIndentSeriesExcelText,
       "indent_series_text_missing.xlsx",
       {"probe_1.txt"},
       false,
       {14},
       {},
       {}},
      {"text file skipped",
       kModeIndentSeriesExcelText,
       "indent_series_text_missing.xlsx",
       {"probe_1.txt"},
       true,
       {},
       {"probe_3.txt', named in row 3 of the summary sheet, does not exist"},
       {"probe_1.qvop"}},
      {"scratch series names the sheet it skips",
       kModeScratchSeriesExcel,
       "scratch_series.xlsx",
       {},
       false,
       {},
       {"\"Test 9\""},
       {"scratch_series Test 003.qvskq", "scratch_series Test 01.qvskq",
        "scratch_series Test 2.qvskq"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that the listing at the end does not find files written by an
    // earlier one.
    TempDir dir;
    std::filesystem::copy_file(dataFile(std::string("modes/") + c.fixture), dir.file(c.fixture));
    for (const auto& f : c.extraFiles) {
      std::filesystem::copy_file(dataFile("modes/indent.txt"), dir.file(f));
    }
    TPanelValues panel = c.mode == kModeScratchSeriesExcel ? scratchPanel() : indentationPanel();
    panel.skipMissingMeasurements = c.skip;
    // The collector is not handed to the mode, so it must exist before loadData runs. A new one
    // for each case keeps the counts apart.
    TWarningCollector warnings;
    // The recording box lives as long as the test and keeps the messages of earlier cases; only
    // those from this position on belong to the current case.
    const size_t shownBefore = fBox->shown().size();
    auto dialog = TScriptedOpenDialog::selecting({dir.file(c.fixture)});
    IConversionMode& mode = *fModes.at(static_cast<size_t>(c.mode));
    const bool ok = mode.loadData(*dialog, createPanelInputAccess(panel));
    if (ok) mode.saveCurves();
    EXPECT_EQ(ok, c.errors.empty());
    std::vector<int> errors;
    for (size_t i = shownBefore; i < fBox->shown().size(); ++i) {
      errors.push_back(fBox->shown()[i].number);
    }
    EXPECT_EQ(errors, c.errors);
    // The loop below indexes the warnings by the expected parts, so a differing count has to end
    // the test here.
    ASSERT_EQ(warnings.warnings().size(), c.warningParts.size());
    for (size_t i = 0; i < c.warningParts.size(); ++i) {
      EXPECT_NE(warnings.warnings()[i].find(c.warningParts[i]), std::string::npos)
          << warnings.warnings()[i];
      EXPECT_NE(warnings.warnings()[i].find("skipped"), std::string::npos);
    }
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string ext = e.path().extension().string();
      // The folder also holds the copied workbook and text files; only the two output formats are
      // compared.
      if (ext == ".qvop" || ext == ".qvskq") written.push_back(e.path().filename().string());
    }
    // A directory iterator has no specified order, so the names are sorted before the comparison.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
  }
}

// A unit stated in a title against the chosen one is named; the conversion goes on.
TEST_F(ModeTest, TitleUnitAgainstTheChosenUnitIsAWarning) {
  // The dimensions are indices into the unit lists of the panel, and the warnings are the expected
  // texts without the file name in front.
  struct Case {
    const char* name;
    int loadDimension, depthDimension, timeDimension;
    std::vector<std::string> warnings;
  };
  // The fixture's titles state s, mN and nm, which are the indices 0, 2 and 3 of the first case,
  // so that one gives no warning. Each differing column gives a warning of its own, in column
  // order.
  const std::vector<Case> cases{
      {"as titled", 2, 3, 0, {}},
      {"time in ms", 2, 3, 1, {"column 1 is titled \"Time (s)\", in s, but the chosen unit is ms"}},
      {"load in N and depth in µm",
       1,
       2,
       0,
       {"column 2 is titled \"Load (mN)\", in mN, but the chosen unit is N",
        "column 3 is titled \"Depth (nm)\", in nm, but the chosen unit is \u00B5m"}},
  };
  // Copied once and converted again for each case; only the units chosen in the panel change.
  const std::string input = copyFixture("indent.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPanelValues panel = indentationPanel();
    panel.loadDimension = c.loadDimension;
    panel.depthDimension = c.depthDimension;
    panel.timeDimension = c.timeDimension;
    TWarningCollector warnings;
    // Must succeed in the mismatched cases too, since a wrong unit is reported but does not stop
    // the conversion.
    EXPECT_TRUE(convert(kModeIndentText, input, panel));
    ASSERT_EQ(warnings.warnings().size(), c.warnings.size());
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      // Compared as a whole: the path as it was passed in, in single quotes, then the text for the
      // column.
      EXPECT_EQ(warnings.warnings()[i], "'" + input + "': " + c.warnings[i]);
    }
  }
}

}  // namespace
}  // namespace kvt::test
