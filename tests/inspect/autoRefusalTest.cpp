// SPDX-License-Identifier: GPL-3.0-or-later
// --auto over a file's inspection: what the user gives is taken, the rest detected; a column the
// user chooses keeps the unit the file states for it; what neither gives is refused naming the
// candidates of this file and the --set that takes each.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/autoSettings.h"
#include "inspect/fileInspection.h"
#include "modes/layoutSettings.h"
#include "modes/modeTable.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Rows of an indentation under aTitles (tab-separated): time, load, depth, and a fourth column
// that is the depth again (a second length channel).
std::string file(const std::string& aTitles, const std::string& aUnitsLine = "") {
  std::string text = aTitles + "\n" + (aUnitsLine.empty() ? "" : aUnitsLine + "\n");
  const double load[] = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0.5};
  const double depth[] = {0, 20, 40, 60, 80, 82, 75, 68, 61, 58};
  for (int i = 0; i < 10; ++i) {
    text += std::to_string(0.5 * i) + "\t" + std::to_string(load[i]) + "\t" +
            std::to_string(depth[i]) + "\t" + std::to_string(depth[i] / 1000) + "\n";
  }
  return text;
}

// The same rows without a title line.
std::string headerless() {
  const std::string text = file("t");
  return text.substr(text.find('\n') + 1);
}

TEST(AutoRefusal, UsersColumnsKeepTheFilesUnitsAndWhatIsMissingNamesTheCandidates) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> sets;
    std::optional<int> mode;
    const char* error;  // part of the refusal; "" converted
    int depthColumn;    // when converted
    int depthUnit;      // panel index: 2 µm, 3 nm
  };
  const Case cases[] = {
      {"chosen column keeps its title's unit",
       file("Time (s)\tLoad (mN)\tDepth (nm)\tDepth 2 (um)"),
       {{"depth_column", "4"}},
       {},
       "",
       4,
       2},
      {"chosen column keeps the units row's unit",
       file("Time\tLoad\tDepth\tDepth 2", "s\tmN\tnm\tum"),
       {{"depth_column", "4"}},
       {},
       "",
       4,
       2},
      {"a unit given with the column wins",
       file("Time (s)\tLoad (mN)\tDepth (nm)\tDepth 2 (um)"),
       {{"depth_column", "4"}, {"depth_column_unit", "nm"}},
       {},
       "",
       4,
       3},
      {"a chosen column whose unit nothing states is asked for",
       file("Time (s)\tLoad (mN)\tDepth (nm)\tc4"),
       {{"depth_column", "4"}},
       {},
       "still missing: depth unit (--set depth_column_unit=nm; m, mm, µm, nm): the file states "
       "none for column 4",
       0,
       0},
      {"lengths alike: both named with their titles",
       file("Zeit (s)\tKraft (mN)\tWeg A (mm)\tWeg B (mm)"),
       {},
       {},
       "still missing: depth column (columns 3 \"Weg A (mm)\" and 4 \"Weg B (mm)\" fit the depth "
       "alike: --set depth_column=3 or 4)",
       0,
       0},
      {"headerless: the columns holding numbers",
       headerless(),
       {},
       kModeIndentText,
       "still missing: load column (no title names the load; columns 1, 2, 3 and 4 hold "
       "numbers: --set load_column=1, 2, 3 or 4)",
       0,
       0},
      {"scratch forces without a path: the path is named",
       "Scratch test\n" + file("Fn (mN)\tPd (nm)\tTime (s)\tPd 2 (um)"),
       {},
       {},
       "the file lacks a path column: the file holds a scratch's forces, but no column title "
       "names the path",
       0,
       0},
      {"scratch forces without a path, its lateral force there",
       file("Fn (mN)\tPd (nm)\tTime (s)\tFt (mN)"),
       {},
       {},
       "still missing: path column (every column of this file that holds numbers is read as "
       "another channel: it holds no path)",
       0,
       0},
      {"no mode: the modes that read the file",
       headerless(),
       {},
       {},
       "(give --mode MODE or --profile NAME); modes that read it: indent-text, scratch-text",
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSuggestion s = suggestSettings(inspectBytes(c.text, "f.txt"));
    TCliOptions options;
    options.noSettings = true;
    options.autoDetect = true;
    options.settings = c.sets;
    options.modeIndex = c.mode;
    TAutoSettings settings;
    std::string error;
    const bool ok = buildAutoSettings(options, s, settings, error);
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(settings.values.depthColumn, c.depthColumn);
      EXPECT_EQ(settings.values.depthDimension, c.depthUnit);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// A series whose summary lists its tests but states no result: what neither the file nor the
// user gives is refused with the keys that supply it, as for a single file.
TEST(AutoRefusal, SeriesResultsNobodyGives) {
  test::TempDir dir;
  const std::string path = dir.file("s.xls");
  const test::TSheetRows curve = {{"Time (s)", "Load (mN)", "Depth (nm)"},
                                  {"0", "0", "0"},
                                  {"1", "2", "20"},
                                  {"2", "4", "40"},
                                  {"3", "2", "35"},
                                  {"4", "0.5", "30"}};
  test::writeTableWorkbook(
      path, {{"Results", {{"Test", "X Pos (um)", "Y Pos (um)"}, {"1", "1", "2"}, {"2", "3", "4"}}},
             {"Test 1", curve},
             {"Test 2", curve}});
  const TSuggestion s = suggestSettings(inspectFile(path));
  ASSERT_EQ(s.modeIndex, kModeIndentSeriesExcel);
  struct Case {
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> missing;  // "" none: converted
  } cases[] = {
      {{},
       {"modulus (the summary has no modulus column and none is typed: --set eff_emod=VALUE",
        "hardness (the summary has no hardness column and none is typed: --set hardness="}},
      {{{"eff_emod", "200"}}, {"hardness (the summary has no hardness column"}},
      {{{"eff_emod", "200"}, {"hardness", "3"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sets));
    TCliOptions options;
    options.noSettings = true;
    options.autoDetect = true;
    options.settings = c.sets;
    TAutoSettings settings;
    std::string error;
    EXPECT_EQ(buildAutoSettings(options, s, settings, error), c.missing.empty()) << error;
    for (const std::string& part : c.missing) {
      EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    if (c.missing.size() == 1) {
      EXPECT_EQ(error.find("modulus"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace kvt
