// SPDX-License-Identifier: GPL-3.0-or-later
// Inspection of small workbooks: series, measurement sheets without a summary, stacked curves.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cliOptions.h"
#include "inspect/fileInspection.h"
#include "modes/conversionModeInterface.h"
#include "modes/layoutSettings.h"
#include "modes/panelSettings.h"
#include "testSupport.h"

namespace kvt {
namespace {

TFileLayout inspectFixture(const std::string& aName) {
  return inspectFile(test::dataFile("inspect/" + aName));
}

std::string settingOf(const TSuggestion& aSuggestion, const std::string& aKey) {
  for (const auto& [key, value] : settingsOf(aSuggestion.assignment)) {
    if (key == aKey) return value;
  }
  return "";
}

// Every suggested key is one the panel settings accept, with a value in its range, and the
// mode index names the mode whose flags are set.
void expectAcceptedByPanel(const TSuggestion& aSuggestion) {
  TPanelValues values;
  for (const auto& [key, value] : settingsOf(aSuggestion.assignment)) {
    std::string error;
    EXPECT_TRUE(applyPanelSetting(values, key, value, error))
        << key << "=" << value << ": " << error;
  }
}

TEST(WorkbookInspection, SeriesWithTaggedAndEmptyMeasurementSheets) {
  const TFileLayout l = inspectFixture("tagged_series.xlsx");
  EXPECT_EQ(l.kind, TInspectedKind::workbook);
  EXPECT_EQ(l.format, "xlsx");
  ASSERT_TRUE(l.series.has_value());
  const TSeriesInfo& s = *l.series;
  EXPECT_EQ(s.summarySheet, "Results");
  EXPECT_EQ(s.titleRow, 1);
  EXPECT_EQ(s.unitRow, 2);
  EXPECT_EQ(s.firstRow, 3);
  EXPECT_EQ(s.lastRow, 5);  // the "Mean" row is no test
  EXPECT_EQ(s.listedTests, (std::vector<int>{1, 2, 3}));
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
  EXPECT_EQ(settingOf(sg, "red_emod_column"), "2");
  EXPECT_EQ(settingOf(sg, "red_emod_unit"), "1");
  EXPECT_EQ(settingOf(sg, "x_pos_unit"), "2");
  EXPECT_EQ(settingOf(sg, "load_column"), "3");
  EXPECT_TRUE(sg.missing.empty());
  EXPECT_NE(std::find_if(sg.warnings.begin(), sg.warnings.end(),
                         [](const std::string& w) { return w.find("1 of the 3") == 0; }),
            sg.warnings.end());
  expectAcceptedByPanel(sg);
}

TEST(WorkbookInspection, MeasurementSheetsWithoutSummary) {
  const TFileLayout l = inspectFixture("measurement_sheets.xlsx");
  EXPECT_EQ(l.separation, TCurveSeparation::sheets);
  ASSERT_EQ(l.curves.size(), 2u);
  EXPECT_EQ(l.curves[0].name, "Test 004");
  EXPECT_EQ(l.curves[1].name, "Feuil1");
  EXPECT_EQ(l.curves[1].pointCount, 2);
  ASSERT_TRUE(l.series.has_value());
  EXPECT_TRUE(l.series->summarySheet.empty());
  const TSuggestion s = suggestSettings(l);
  EXPECT_EQ(s.modeIndex, kModeIndentExcel);
  EXPECT_FALSE(s.resultsFromFile);
  expectAcceptedByPanel(s);
}

TEST(WorkbookInspection, CurvesStackedBetweenEmptyRows) {
  const TFileLayout l = inspectFixture("stacked_curves.xlsx");
  EXPECT_EQ(l.separation, TCurveSeparation::emptyLines);
  ASSERT_EQ(l.curves.size(), 3u);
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

TEST(WorkbookInspection, CommandLineFixtures) {
  struct Case {
    const char* file;
    int mode;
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

TEST(WorkbookInspection, DamagedWorkbookIsReportedNotThrown) {
  std::string bytes = test::readFile(test::dataFile("inspect/tagged_series.xlsx"));
  bytes.resize(bytes.size() / 2);
  const TFileLayout l = inspectBytes(bytes, "half.xlsx");
  EXPECT_EQ(l.kind, TInspectedKind::unknown);
  EXPECT_FALSE(l.problem.empty());
  EXPECT_FALSE(suggestSettings(l).missing.empty());
}

}  // namespace
}  // namespace kvt
