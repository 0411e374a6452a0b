// SPDX-License-Identifier: GPL-3.0-or-later
// Units lines under the titles, checked against the titles and against each other: a units
// line that agrees with the titles or repeats itself stands, units that disagree leave the
// column without a unit and the layout with a warning naming them; --auto then waits for the
// user's choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"
#include "modes/layoutSettings.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt {
namespace {

const std::string kData = "0\t0\t0\n1\t3\t11\n2\t6\t22\n3\t9\t33\n4\t6\t27\n5\t3\t22\n";

std::string warningsOf(const TFileLayout& aLayout) {
  std::string all;
  for (const std::string& w : aLayout.warnings) all += w + "\n";
  return all;
}

TEST(UnitsLines, AreCheckedAgainstTheTitlesAndEachOther) {
  const struct {
    const char* name;
    std::string header;
    std::vector<std::string> units;  // per column: the unit's name, "" none
    long titleLine;
    // Parts of the one warning expected; none when the units stand.
    std::vector<std::string> warning;
    bool timeFound;
  } cases[] = {
      {"a units line repeated three times is one",
       "Time\tLoad\tDepth\ns\tmN\tnm\ns\tmN\tnm\ns\tmN\tnm\n",
       {"s", "mN", "nm"},
       1,
       {},
       true},
      {"two units lines that disagree",
       "Time\tLoad\tDepth\ns\tmN\tnm\nms\tN\tum\n",
       {"", "", ""},
       1,
       {"column 1 \"Time\": s in units line 2 and ms in units line 3",
        "column 2 \"Load\": mN in units line 2 and N in units line 3",
        "column 3 \"Depth\": nm in units line 2 and um in units line 3",
        "none of them is taken from the file"},
       true},
      {"a units line that contradicts the titles",
       "Time (s)\tLoad (mN)\tDepth (nm)\n(s)\t(N)\t(um)\n",
       {"s", "", ""},
       1,
       {"columns disagree (column 2 \"Load (mN)\": mN in the title and N in units line 2; "
        "column 3 \"Depth (nm)\": nm in the title and um in units line 2)"},
       true},
      {"a units line that confirms the titles",
       "Time (s)\tLoad (mN)\tDepth (um)\n[s]\t[mN]\t[\xC2\xB5m]\n",
       {"s", "mN", "\xC2\xB5m"},
       1,
       {},
       true},
      {"one column contradicted, a units line repeated",
       "Time [s]\tLoad [mN]\tDepth [nm]\ns\tmN\tnm\ns\tuN\tnm\n",
       {"s", "", "nm"},
       1,
       {"a column disagree (column 2 \"Load [mN]\": mN in the title and uN in units line 3)"},
       true},
      {"units only in the units line",
       "Time\tLoad\tDepth\ns\tmN\tnm\n",
       {"s", "mN", "nm"},
       1,
       {},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspectBytes(c.header + kData, "units.txt");
    ASSERT_EQ(l.tables.size(), 1u);
    const TTableInfo& t = l.tables[0];
    EXPECT_EQ(t.titleLine, c.titleLine);
    EXPECT_EQ(t.unitLine, c.titleLine + 1);
    ASSERT_EQ(t.columns.size(), c.units.size());
    for (size_t i = 0; i < c.units.size(); ++i) {
      EXPECT_EQ(t.columns[i].unit.name, c.units[i]) << "column " << i + 1;
      EXPECT_EQ(t.columns[i].unit.dimension == TDimension::none, c.units[i].empty());
    }
    const std::string warnings = warningsOf(l);
    if (c.warning.empty()) {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_EQ(l.warnings.size(), 1u) << warnings;
      for (const std::string& part : c.warning) {
        EXPECT_NE(warnings.find(part), std::string::npos) << part << "\n" << warnings;
      }
    }
    ASSERT_EQ(l.curves.size(), 1u);
    EXPECT_EQ(l.curves[0].channels.time.column != 0, c.timeFound);
    // A unit left open is one the suggestion lacks: --auto refuses until it is given.
    const TSuggestion s = suggestSettings(l);
    const bool loadUnitMissing =
        std::find(s.missing.begin(), s.missing.end(), "load unit") != s.missing.end();
    EXPECT_EQ(loadUnitMissing, c.units[1].empty());
  }
}

// The same on a sheet: the warning names the sheet and counts rows.
TEST(UnitsLines, OfASheetNameTheSheet) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "units.xls";
  test::writeTableWorkbook(file, {{"Test 1",
                                   {{"Time", "Load", "Depth"},
                                    {"s", "mN", "nm"},
                                    {"s", "N", "nm"},
                                    {"0", "0", "0"},
                                    {"1", "3", "11"},
                                    {"2", "6", "22"},
                                    {"3", "2", "15"}}}});
  const TFileLayout l = inspectFile(file.string());
  ASSERT_EQ(l.tables.size(), 1u);
  EXPECT_EQ(l.tables[0].columns[0].unit.name, "s");
  EXPECT_EQ(l.tables[0].columns[1].unit.dimension, TDimension::none);
  EXPECT_EQ(l.tables[0].columns[2].unit.name, "nm");
  EXPECT_NE(warningsOf(l).find("sheet \"Test 1\": the units stated for a column disagree (column "
                               "2 \"Load\": mN in units row 2 and N in units row 3)"),
            std::string::npos)
      << warningsOf(l);
}

}  // namespace
}  // namespace kvt
