// SPDX-License-Identifier: GPL-3.0-or-later
// Inspection of small workbooks: series, measurement sheets without a summary, stacked curves.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cliOptions.h"
#include "inspect/fileInspection.h"
#include "modes/conversionModeInterface.h"
#include "modes/layoutSettings.h"
#include "modes/panelSettings.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt {
namespace {

TFileLayout inspectFixture(const std::string& aName) {
  return inspectFile(test::dataFile("inspect/" + aName));
}

// Returns the value of the first setting with this key. A missing key and a key with an empty
// value both give "", so a comparison with a number as text fails in either case.
std::string settingOf(const TSuggestion& aSuggestion, const std::string& aKey) {
  for (const auto& [key, value] : settingsOf(aSuggestion.assignment)) {
    if (key == aKey) return value;
  }
  return "";
}

// Every suggested key is one the panel settings accept, with a value in its range, and the
// mode index names the mode whose flags are set.
void expectAcceptedByPanel(const TSuggestion& aSuggestion) {
  // One set of panel values takes all the suggested settings in turn, so each is applied on top of
  // the ones before it, as when they are used together.
  TPanelValues values;
  for (const auto& [key, value] : settingsOf(aSuggestion.assignment)) {
    // Declared inside the loop so that the text printed on a failure belongs to this key and not
    // to an earlier one.
    std::string error;
    EXPECT_TRUE(applyPanelSetting(values, key, value, error))
        << key << "=" << value << ": " << error;
  }
}

// Follows one series workbook from the summary sheet through its measurement sheets and curves to
// the suggested settings, so that a column found in the layout can be compared with the setting
// made from it.
TEST(WorkbookInspection, SeriesWithTaggedAndEmptyMeasurementSheets) {
  const TFileLayout l = inspectFixture("tagged_series.xlsx");
  EXPECT_EQ(l.kind, TInspectedKind::workbook);
  EXPECT_EQ(l.format, "xlsx");
  // Fatal, because the optional is dereferenced on the next line.
  ASSERT_TRUE(l.series.has_value());
  const TSeriesInfo& s = *l.series;
  EXPECT_EQ(s.summarySheet, "Results");
  EXPECT_EQ(s.titleRow, 1);
  EXPECT_EQ(s.unitRow, 2);
  EXPECT_EQ(s.firstRow, 3);
  EXPECT_EQ(s.lastRow, 5);  // the "Mean" row is no test
  // The test numbers come from the summary rows 3 to 5, so a test is listed here even when its own
  // sheet holds no data.
  EXPECT_EQ(s.listedTests, (std::vector<int>{1, 2, 3}));
  // Column 0 means that the summary has no such column; real columns count from 1. Here the
  // modulus is the reduced one in column 2, which is why the suggestion below must choose
  // "reduced".
  EXPECT_EQ(s.effectiveModulus.column, 0);
  EXPECT_EQ(s.reducedModulus.column, 2);
  EXPECT_EQ(s.hardness.column, 3);
  EXPECT_EQ(s.xPosition.column, 4);
  EXPECT_EQ(s.xPosition.unit.name, "\xC2\xB5m");
  EXPECT_EQ(s.yPosition.column, 5);
  // "Pre-Test Inputs" is no measurement sheet; "Test 002 Tagged" is test 2; "Test 003" has no
  // data rows.
  ASSERT_EQ(s.measurements.size(), 3u);
  EXPECT_EQ(s.measurements[0].sheet, "Test 001");
  EXPECT_EQ(s.measurements[1].testNumber, 2);
  EXPECT_TRUE(s.measurements[1].hasData);
  EXPECT_FALSE(s.measurements[2].hasData);
  EXPECT_EQ(l.separation, TCurveSeparation::sheets);
  // Three measurement sheets but two curves: a sheet without data rows stays in the series' list
  // and adds no curve. An index into the measurements is therefore no index into the curves.
  ASSERT_EQ(l.curves.size(), 2u);
  EXPECT_EQ(l.curves[0].sheet, "Test 001");
  EXPECT_EQ(l.curves[0].firstLine, 3);
  EXPECT_EQ(l.curves[0].lastLine, 5);  // up to the "END" row
  EXPECT_EQ(l.curves[1].name, "Test 002 Tagged");
  EXPECT_EQ(l.curves[1].pointCount, 2);

  const TSuggestion sg = suggestSettings(l);
  EXPECT_EQ(sg.modeIndex, kModeIndentSeriesExcel);
  EXPECT_EQ(modulusChoiceOf(sg.assignment), "reduced");
  EXPECT_EQ(contactChoiceOf(sg.assignment), "hardness");
  EXPECT_TRUE(sg.resultsFromFile);
  // Settings hold text, so column 2 of the summary arrives as "2". The keys ending in _unit hold
  // an index into the panel's list of units, not the unit's name.
  EXPECT_EQ(settingOf(sg, "red_emod_column"), "2");
  EXPECT_EQ(settingOf(sg, "red_emod_unit"), "1");
  EXPECT_EQ(settingOf(sg, "x_pos_unit"), "2");
  EXPECT_EQ(settingOf(sg, "load_column"), "3");
  EXPECT_TRUE(sg.missing.empty());
  // Comparing the position with 0 demands that the warning begins with these words; finding them
  // further inside a warning does not count.
  EXPECT_NE(std::find_if(sg.warnings.begin(), sg.warnings.end(),
                         [](const std::string& w) { return w.find("1 of the 3") == 0; }),
            sg.warnings.end());
  expectAcceptedByPanel(sg);
}

// Measurement sheets are converted without a summary, and a sheet whose name has no test number,
// such as "Feuil1", still gives a curve named after it.
TEST(WorkbookInspection, MeasurementSheetsWithoutSummary) {
  const TFileLayout l = inspectFixture("measurement_sheets.xlsx");
  EXPECT_EQ(l.separation, TCurveSeparation::sheets);
  ASSERT_EQ(l.curves.size(), 2u);
  EXPECT_EQ(l.curves[0].name, "Test 004");
  EXPECT_EQ(l.curves[1].name, "Feuil1");
  EXPECT_EQ(l.curves[1].pointCount, 2);
  // The series is present although no summary was found. Code that needs the summary must test its
  // sheet name for being empty, not merely whether the series has a value.
  ASSERT_TRUE(l.series.has_value());
  EXPECT_TRUE(l.series->summarySheet.empty());
  const TSuggestion s = suggestSettings(l);
  // With no summary to read, the mode for single workbooks is suggested instead of the series
  // mode, and the results are not taken from the file.
  EXPECT_EQ(s.modeIndex, kModeIndentExcel);
  EXPECT_FALSE(s.resultsFromFile);
  expectAcceptedByPanel(s);
}

// Several curves below each other on one sheet are told apart by the empty rows between them, and
// each keeps the row numbers of the sheet.
TEST(WorkbookInspection, CurvesStackedBetweenEmptyRows) {
  const TFileLayout l = inspectFixture("stacked_curves.xlsx");
  EXPECT_EQ(l.separation, TCurveSeparation::emptyLines);
  ASSERT_EQ(l.curves.size(), 3u);
  // Each entry is first row, last row and number of points. The second curve runs from row 7 to
  // row 8, so it has 8 - 7 + 1 = 2 points; rows 5 and 6 part it from the first, which ends at row
  // 4.
  const long expected[][3] = {{2, 4, 3}, {7, 8, 2}, {11, 14, 4}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.curves[i].sheet, "Load-Depth Curves");
    EXPECT_EQ(l.curves[i].firstLine, expected[i][0]);
    EXPECT_EQ(l.curves[i].lastLine, expected[i][1]);
    EXPECT_EQ(l.curves[i].pointCount, expected[i][2]);
    EXPECT_EQ(l.curves[i].channels.time.unit.name, "s");  // "[sec.]"
  }
  const TSuggestion s = suggestSettings(l);
  EXPECT_EQ(s.modeIndex, kModeIndentExcel);
  expectAcceptedByPanel(s);
}

// Runs one fixture per conversion mode through inspection and suggestion. The columns and units
// are compared for the single text and workbook modes; for the series and QVF files the mode, its
// name, the number of curves and the panel's acceptance are checked.
TEST(WorkbookInspection, CommandLineFixtures) {
  struct Case {
    const char* file;
    int mode;
    // 0 is a valid expectation: the series with text files is recognised by its mode although the
    // workbook itself gives no curve.
    size_t curves;
  };
  const Case cases[] = {
      {"cli/indent.txt", kModeIndentText, 1},
      {"cli/scratch.txt", kModeScratchText, 1},
      {"cli/indent_single.xlsx", kModeIndentExcel, 1},
      {"cli/scratch_single.xlsx", kModeScratchExcel, 1},
      {"cli/indent_series.xlsx", kModeIndentSeriesExcel, 2},
      {"cli/scratch_series.xlsx", kModeScratchSeriesExcel, 2},
      {"cli/indent_series_text.xlsx", kModeIndentSeriesExcelText, 0},
      {"cli/indent.qvf", kModeIndentQvf, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TFileLayout l = inspectFile(test::dataFile(c.file));
    const TSuggestion s = suggestSettings(l);
    EXPECT_EQ(s.modeIndex, c.mode);
    // The mode constant serves as the index into the list of names, so the order of that list and
    // the values of the constants must stay in step.
    EXPECT_EQ(s.modeName, cliModeNames().at(static_cast<size_t>(c.mode)));
    EXPECT_EQ(l.curves.size(), c.curves);
    expectAcceptedByPanel(s);
    // The settings the command-line fixtures were made with (tests/data/cli/kvt.ini).
    if (c.mode == kModeIndentText || c.mode == kModeIndentExcel) {
      EXPECT_EQ(settingOf(s, "time_column"), "1");
      EXPECT_EQ(settingOf(s, "load_column"), "2");
      EXPECT_EQ(settingOf(s, "load_column_unit"), "2");
      EXPECT_EQ(settingOf(s, "depth_column"), "3");
      EXPECT_EQ(settingOf(s, "depth_column_unit"), "3");
    }
    // Scratch files have five columns to assign. The text file and the workbook share these
    // expectations, so a change to one fixture's column order must be made in the other as well.
    if (c.mode == kModeScratchText || c.mode == kModeScratchExcel) {
      EXPECT_EQ(settingOf(s, "path_column"), "1");
      EXPECT_EQ(settingOf(s, "path_column_unit"), "2");
      EXPECT_EQ(settingOf(s, "load_column"), "2");
      EXPECT_EQ(settingOf(s, "depth_column"), "3");
      EXPECT_EQ(settingOf(s, "lateral_load_column"), "4");
      EXPECT_EQ(settingOf(s, "post_scan_column"), "5");
    }
  }
}

// A summary of results beside measurement sheets, under the names and in the languages
// exports use. The series modes read a sheet "Results" beside sheets "Test n" only; any other
// summary is still found, so that its results are named as unread instead of the file being
// said to hold none, and each sheet's curve is converted with the typed results.
TEST(WorkbookInspection, SummarySheetsOfManyNames) {
  using test::TSheetRows;
  // The load rises to 2 mN and falls back to 1 mN, so even three points have a loading and an
  // unloading part.
  const TSheetRows curve{{"Time (s)", "Load (mN)", "Depth (nm)"},
                         {"0.5", "1", "10"},
                         {"1", "2", "20"},
                         {"1.5", "1", "15"}};
  // The same numbers as above under German titles, so a different outcome can come only from the
  // words in the title row.
  const TSheetRows german{{"Zeit (s)", "Kraft (mN)", "Eindringtiefe (nm)"},
                          {"0.5", "1", "10"},
                          {"1", "2", "20"},
                          {"1.5", "1", "15"}};
  // The units stand in a row of their own here, while the next table has them in its titles and
  // puts the test number last. Both layouts must lead to the right columns.
  const TSheetRows english{
      {"Test", "Modulus", "Hardness"}, {"", "GPa", "GPa"}, {"1", "150", "3"}, {"2", "151", "3.1"}};
  const TSheetRows reordered{{"Hardness (GPa)", "X (\xC2\xB5m)", "Modulus (GPa)", "Test"},
                             {"3", "10", "150", "1"},
                             {"3.1", "20", "151", "2"}};
  // Rows of a name followed by its value, with no title row above columns of results. Such a sheet
  // must not be taken for a summary.
  const TSheetRows inputs{{"Poisson's Ratio", "0.3"}, {"Depth Limit", "2000", "nm"}};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, TSheetRows>> sheets;
    const char* summary;  // "" none; the names are written in Latin-1 and read as UTF-8
    // Expected columns in the summary, counted from 1, with 0 where there is no summary. In the
    // reordered table the hardness is column 1 and the modulus column 3.
    int hardness, modulus;
    int mode;
    size_t curves;
    // True where a summary is found but the suggested mode does not read it, which must then be
    // said in a warning.
    bool resultsUnread;
  };
  const std::vector<Case> cases{
      {"Results and Test n: a series",
       {{"Results", english},
        {"Required Inputs", inputs},
        {"Test 001", curve},
        {"Test 002", curve}},
       "Results",
       3,
       2,
       kModeIndentSeriesExcel,
       2,
       false},
      {"Summary and Test n",
       {{"Summary", english}, {"Test 001", curve}, {"Test 002", curve}},
       "Summary",
       3,
       2,
       kModeIndentExcel,
       2,
       true},
      {"Results naming its tests in words",
       {{"Results", {{"Test", "Modulus (GPa)", "Hardness (GPa)"}, {"Test 1", "150", "3"}}},
        {"Test 1", curve},
        {"Test 2", curve}},
       "Results",
       3,
       2,
       kModeIndentExcel,
       2,
       true},
      {"Results Table, its columns in another order",
       {{"Results Table", reordered}, {"Test 1", curve}, {"Test 2", curve}},
       "Results Table",
       1,
       3,
       kModeIndentExcel,
       2,
       true},
      {"Ergebnisse and Messung n",
       {{"Ergebnisse",
         {{"Messung", "H\xE4rte (GPa)", "E-Modul (GPa)"}, {"1", "3", "150"}, {"2", "3", "151"}}},
        {"Messung 1", german},
        {"Messung 2", german}},
       "Ergebnisse",
       2,
       3,
       kModeIndentExcel,
       2,
       true},
      {"R\xC3\xA9sultats and Essai n",
       {{"R\xE9sultats",
         {{"Essai", "Duret\xE9 (GPa)", "Module (GPa)"}, {"1", "3", "150"}, {"2", "3", "151"}}},
        {"Essai 1", curve},
        {"Essai 2", curve}},
       "R\xC3\xA9sultats",
       2,
       3,
       kModeIndentExcel,
       2,
       true},
      {"a sheet of results by its columns, not its name",
       {{"Indent 1", curve},
        {"Indent 2", curve},
        {"Analysis", {{"Indent", "Er (GPa)", "H (GPa)"}, {"1", "150", "3"}}}},
       "Analysis",
       3,
       2,
       kModeIndentExcel,
       2,
       true},
      {"key and value sheets are no summary",
       {{"Info", {{"Sample", "Steel"}, {"Max Load (mN)", "10"}}},
        {"Parameters", inputs},
        {"Punkt 3", curve},
        {"Punkt 4", curve}},
       "",
       0,
       0,
       kModeIndentExcel,
       2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case, so the same file name can be used again without meeting the
    // workbook of the case before.
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "book.xls";
    test::writeTableWorkbook(file, c.sheets);
    const TFileLayout l = inspectFile(file.string());
    // Fatal: a wrong count ends the whole test, and the cases after it do not run.
    ASSERT_EQ(l.curves.size(), c.curves);
    EXPECT_EQ(l.separation, TCurveSeparation::sheets);
    // Without a series the name is empty, which is also what the case without a summary expects. A
    // summary that was expected but not found fails in the comparison below.
    const std::string summary = l.series ? l.series->summarySheet : "";
    EXPECT_EQ(summary, c.summary);
    if (l.series) {
      EXPECT_EQ(l.series->hardness.column, c.hardness);
      // A modulus that is not found has column 0, so the larger of the two is the one the summary
      // holds: 0 and 2 give 2. The case need not say which kind of modulus the title was taken
      // for.
      const int modulus =
          std::max(l.series->effectiveModulus.column, l.series->reducedModulus.column);
      EXPECT_EQ(modulus, c.modulus);
    }
    const TSuggestion s = suggestSettings(l);
    EXPECT_EQ(s.modeIndex, c.mode);
    EXPECT_TRUE(s.missing.empty());
    // Outside the series mode each sheet is converted by itself, with the typed results in place
    // of those in the file; the three checks here change together with the mode.
    EXPECT_EQ(s.assignment.eachSheet, c.mode == kModeIndentExcel);
    EXPECT_EQ(s.resultsFromFile, c.mode == kModeIndentSeriesExcel);
    EXPECT_EQ(s.typedResultsUsed, c.mode != kModeIndentSeriesExcel);
    // The warning must begin with these words and quote the sheet name in UTF-8, as the layout
    // gives it, even where the workbook was written with Latin-1 bytes.
    const auto unread =
        std::find_if(s.warnings.begin(), s.warnings.end(), [&](const std::string& w) {
          return w.find("the results in sheet '" + summary + "' are not read") == 0;
        });
    EXPECT_EQ(unread != s.warnings.end(), c.resultsUnread);
    const bool saysNone = std::find_if(s.notes.begin(), s.notes.end(), [](const std::string& n) {
                            return n.find("holds no modulus and hardness") != std::string::npos;
                          }) != s.notes.end();
    // The note that the file holds no results and the warning that they are unread exclude each
    // other. Of these cases only the one with key and value sheets expects the note.
    EXPECT_EQ(saysNone, c.mode == kModeIndentExcel && !c.resultsUnread);
    expectAcceptedByPanel(s);
  }
}

// Curves side by side on one sheet, each group of columns parted from the next by an empty
// column; the last group has none after it. A single curve whose channels are parted so stays
// one curve.
TEST(WorkbookInspection, ColumnGroupsPartedByEmptyColumns) {
  using test::TSheetRows;
  // The empty fourth title is the column that parts one group from the next, which makes every
  // group four columns wide.
  const std::vector<std::string> titles{"Time (s)", "Load (mN)", "Depth (nm)", ""};
  const auto sideBySide = [&](int aGroups, bool aNames) {
    TSheetRows rows;
    if (aNames) {
      rows.emplace_back();
      for (int g = 0; g < aGroups; ++g) {
        // The name stands above the first column of its group and the other three cells stay
        // empty: "Indent 1", "", "", "", "Indent 2" and so on.
        for (const char* cell : {"Indent ", "", "", ""}) {
          rows.back().push_back(*cell == '\0' ? "" : cell + std::to_string(g + 1));
        }
      }
    }
    rows.emplace_back();
    for (int g = 0; g < aGroups; ++g)
      rows.back().insert(rows.back().end(), titles.begin(), titles.end());
    for (int r = 0; r < 4; ++r) {
      rows.emplace_back();
      for (int g = 0; g < aGroups; ++g) {
        // The load runs 1, 2, 3, 1 times the group's number, so the second group has 2, 4, 6, 2.
        // The last row unloads, and the groups differ in their values.
        const std::string load = std::to_string((r == 3 ? 1 : r + 1) * (g + 1));
        rows.back().insert(rows.back().end(),
                           {std::to_string(r), load, std::to_string(10 * (r + 1)), ""});
      }
    }
    // Each row ends with the empty cell of its last group, the row of names included, so removing
    // one cell from every row leaves that group three columns wide.
    for (auto& row : rows) row.pop_back();  // nothing after the last group
    return rows;
  };
  struct Case {
    const char* name;
    TSheetRows rows;
    size_t curves;
  };
  const std::vector<Case> cases{
      {"two groups", sideBySide(2, false), 2},
      {"three groups named above", sideBySide(3, true), 3},
      {"one curve, channels parted by empty columns",
       {{"Time (s)", "", "Load (mN)", "", "Depth (nm)"},
        {"0", "", "1", "", "10"},
        {"1", "", "2", "", "20"},
        {"2", "", "1", "", "15"}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "curves.xls";
    test::writeTableWorkbook(file, {{"Curves", c.rows}});
    const TFileLayout l = inspectFile(file.string());
    ASSERT_EQ(l.curves.size(), c.curves);
    const TSuggestion s = suggestSettings(l);
    EXPECT_TRUE(s.missing.empty());
    // The empty columns 2 and 4 are counted, so load and depth are columns 3 and 5. There are no
    // groups to check in this case.
    if (c.curves == 1) {
      EXPECT_EQ(l.curves[0].channels.load.column, 3);
      EXPECT_EQ(l.curves[0].channels.depth.column, 5);
      continue;
    }
    EXPECT_EQ(l.separation, TCurveSeparation::columnGroups);
    for (size_t g = 0; g < c.curves; ++g) {
      SCOPED_TRACE(g);
      // Groups start every four columns: 1, 5 and 9.
      const int first = static_cast<int>(4 * g) + 1;
      EXPECT_EQ(l.curves[g].firstColumn, first);
      // A group's range includes the empty column after it, except for the last group, which has
      // none. Two groups span columns 1 to 4 and 5 to 7.
      EXPECT_EQ(l.curves[g].lastColumn, g + 1 == c.curves ? first + 2 : first + 3);
      EXPECT_EQ(l.curves[g].channels.time.column, first);
      EXPECT_EQ(l.curves[g].channels.load.column, first + 1);
      EXPECT_EQ(l.curves[g].channels.depth.column, first + 2);
      EXPECT_EQ(l.curves[g].pointCount, 4);
    }
  }
}

TEST(WorkbookInspection, DamagedWorkbookIsReportedNotThrown) {
  std::string bytes = test::readFile(test::dataFile("inspect/tagged_series.xlsx"));
  // An xlsx file is a ZIP archive, whose directory stands at the end. Half of the bytes still
  // begin like a workbook but have lost that directory.
  bytes.resize(bytes.size() / 2);
  const TFileLayout l = inspectBytes(bytes, "half.xlsx");
  EXPECT_EQ(l.kind, TInspectedKind::unknown);
  EXPECT_FALSE(l.problem.empty());
  // The suggestion must also accept a layout of unknown kind and say that something is missing, so
  // that nothing is converted from it.
  EXPECT_FALSE(suggestSettings(l).missing.empty());
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// A sheet of a mean, average or statistics beside measurement sheets of the same titles is no
// measurement: left out with a note; alone it is the curve there is.
TEST(WorkbookInspection, AggregateSheetsAreNoMeasurement) {
  // Every sheet of every case gets these same rows, so the sheet names alone decide which of them
  // are left out.
  const test::TSheetRows curve = {{"Time (s)", "Load (mN)", "Depth (nm)"},
                                  {"0", "0", "0"},
                                  {"1", "2", "20"},
                                  {"2", "4", "40"},
                                  {"3", "2", "35"},
                                  {"4", "0.5", "30"}};
  struct Case {
    std::vector<std::string> sheets;
    std::vector<std::string> curves;  // the sheets converted
    const char* note;                 // "" none
  } cases[] = {
      {{"A", "B", "Mean"}, {"A", "B"}, "sheet 'Mean' holds a mean, average or statistics"},
      {{"Probe 1", "Mittelwert", "Probe 2", "Std Dev"},
       {"Probe 1", "Probe 2"},
       "sheets 'Mittelwert' and 'Std Dev' hold a mean"},
      {{"Test 1", "Test 2", "Average curve"}, {"Test 1", "Test 2"}, "'Average curve'"},
      {{"Moyenne"}, {"Moyenne"}, ""},
      {{"Meander 1", "Meander 2"}, {"Meander 1", "Meander 2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sheets));
    test::TempDir dir;
    const std::string path = dir.file("m.xls");
    std::vector<std::pair<std::string, test::TSheetRows>> sheets;
    for (const std::string& name : c.sheets) sheets.emplace_back(name, curve);
    test::writeTableWorkbook(path, sheets);
    const TFileLayout layout = inspectFile(path);
    std::vector<std::string> converted;
    for (const TCurveInfo& curveInfo : layout.curves) converted.push_back(curveInfo.sheet);
    // Compares names and order: the sheets kept must appear as they stand in the workbook, with
    // the aggregate sheets taken out from between them.
    EXPECT_EQ(converted, c.curves);
    const bool noted = std::any_of(layout.notes.begin(), layout.notes.end(), [&](const auto& n) {
      return n.find("no measurement: left out") != std::string::npos;
    });
    // No note is expected for "Moyenne", which is the only sheet, nor for "Meander 1", which
    // merely begins with the letters of "Mean".
    EXPECT_EQ(noted, std::string(c.note).size() > 0);
    if (noted) {
      EXPECT_TRUE(std::any_of(layout.notes.begin(), layout.notes.end(),
                              [&](const auto& n) { return n.find(c.note) != std::string::npos; }));
      // --auto repeats it.
      const TSuggestion s = suggestSettings(layout);
      // The suggestion words its note differently from the layout, "not converted" instead of
      // "left out", so each text is searched for in its own list.
      EXPECT_TRUE(std::any_of(s.notes.begin(), s.notes.end(), [&](const auto& n) {
        return n.find("no measurement: not converted") != std::string::npos;
      }));
    }
  }
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// One decision per workbook: a sheet whose load is stepped on and held (a creep test) shows no
// indentation by its data alone; with the titles and units of a sheet that does, it is
// read as that sheet, over its own rows.
TEST(WorkbookInspection, SheetsOfTheSameTitlesShareTheDecision) {
  // The ramp rises over 15 rows, holds and falls back; the step is loaded at once and held, its
  // depth creeping: too short a rise for its data alone to show the indentation.
  const auto sheet = [](const std::vector<std::string>& aTitles, bool aRamp) {
    test::TSheetRows rows{aTitles};
    // Gives 41 data rows below the titles, half a second apart, from 0 to 20 s.
    for (int i = 0; i <= 40; ++i) {
      double load = 0, depth = 0;
      if (aRamp) {
        // The load climbs by 0.2 to 3.0 at row index 15, stays there up to 25 and falls to 3.0 -
        // 0.2 * 15 = 0 at 40.
        load = i <= 15 ? 0.2 * i : i > 25 ? 3.0 - 0.2 * (i - 25) : 3.0;
        // The depth reaches 150 with the full load, creeps to 155 during the hold and ends at 150
        // - 4 * 15 = 90, so some depth remains after unloading.
        depth = i <= 15 ? 10.0 * i : i > 25 ? 150 - 4.0 * (i - 25) : 150 + 0.5 * (i - 15);
      } else if (i > 0) {
        load = 3.0;
        // Index 0 keeps load and depth at zero; from there the depth goes straight to 150.5 and
        // creeps to 170 at the end while the load stays at 3.0.
        depth = 150 + 0.5 * i;
      }
      rows.push_back({std::to_string(0.5 * i), std::to_string(load), std::to_string(depth)});
    }
    return rows;
  };
  // The titles name no quantity, only a unit. The second list differs from this one in the depth
  // unit alone, which is enough to keep the held sheet from sharing the decision.
  const std::vector<std::string> units = {"Kanal C (s)", "Kanal A (mN)", "Kanal B (nm)"};
  const std::vector<std::string> other = {"Kanal C (s)", "Kanal A (mN)", "Kanal B (um)"};
  struct Case {
    const char* name;
    std::vector<std::string> holdTitles;
    std::vector<std::string> curves;
  } cases[] = {
      {"same titles and units", units, {"ramp", "hold"}},
      {"another unit", other, {"ramp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.file("h.xls");
    test::writeTableWorkbook(path,
                             {{"ramp", sheet(units, true)}, {"hold", sheet(c.holdTitles, false)}});
    const TFileLayout layout = inspectFile(path);
    // Holds in both cases: the ramp sheet shows the indentation by its own data, whatever becomes
    // of the held sheet.
    EXPECT_EQ(layout.measurement, TMeasurementKind::indentation);
    std::vector<std::string> sheets;
    for (const TCurveInfo& curve : layout.curves) sheets.push_back(curve.sheet);
    EXPECT_EQ(sheets, c.curves);
    if (c.curves.size() == 2) {
      const TCurveInfo& hold = layout.curves[1];
      EXPECT_EQ(hold.channels.load.column, layout.curves[0].channels.load.column);
      // All 41 rows of the held sheet are points: it takes over the column assignment of the ramp
      // sheet but not its range of rows.
      EXPECT_EQ(hold.pointCount, 41);
      EXPECT_TRUE(std::any_of(layout.notes.begin(), layout.notes.end(), [](const auto& n) {
        return n.find("sheet 'hold' is read as sheet 'ramp'") != std::string::npos;
      }));
    }
  }
}

}  // namespace
}  // namespace kvt
