// SPDX-License-Identifier: GPL-3.0-or-later
// The inspect command's report and JSON, --list-keys and unit names for unit keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cliOptions.h"
#include "cli/cliRunner.h"
#include "cli/inspectCommand.h"
#include "modes/panelSettings.h"
#include "testSupport.h"

namespace kvt {
namespace {

struct RunResult {
  int status;
  std::string out, err;
};

// Runs the command in this process with string streams in place of the console, so a test can
// check the status and both outputs together; most tests print err when the status is not the
// expected one.
RunResult run(const std::vector<std::string>& aArgs) {
  std::ostringstream out, err;
  const int status = runInspectCommand(aArgs, out, err);
  return {status, out.str(), err.str()};
}

TEST(InspectCommand, ExitStatusPerInput) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 0 needs every named file to be read. One file that fails gives 1 even when a good one
  // stands before it, and a wrong command line gives 2: no file at all, "--json" without a file,
  // or an unknown option, although the file beside it is good.
  const Case cases[] = {
      {{test::dataFile("cli/indent.txt")}, 0},
      {{test::dataFile("cli/indent.txt"), test::dataFile("cli/no_data.txt")}, 1},
      {{test::dataFile("cli/missing.txt")}, 1},
      {{"--json"}, 2},
      {{"--bogus", test::dataFile("cli/indent.txt")}, 2},
      {{}, 2},
  };
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    EXPECT_EQ(run(c.args).status, c.status);
  }
}

TEST(InspectCommand, ReportNumbersColumnsAsThePanel) {
  const RunResult r = run({test::dataFile("cli/scratch.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Column 2 is "Normal (mN)", the normal force; the suggestion names the same column.
  EXPECT_NE(r.out.find("    2    Normal (mN)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("normal force"), std::string::npos);
  EXPECT_NE(r.out.find("suggested mode: scratch-text"), std::string::npos);
  // The leading blank keeps a longer key that merely ends in load_column from matching.
  const size_t at = r.out.find(" load_column=2");
  ASSERT_NE(at, std::string::npos);
  // The text searched for is 14 characters long, so at + 14 is the character after the 2. It must
  // end the setting, or load_column=21 would pass too. If the report stopped there, the index
  // would equal size(), which std::string answers with a null character, and the check would fail
  // without reading out of range.
  EXPECT_TRUE(r.out[at + 14] == ' ' || r.out[at + 14] == '\n');
}

TEST(InspectCommand, JsonHoldsLayoutAndSuggestionOfEachFile) {
  const RunResult r = run(
      {"--json", test::dataFile("cli/indent.txt"), test::dataFile("inspect/stacked_curves.xlsx")});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["kind"], "text");
  EXPECT_EQ(j[0]["separator"], "tab");
  // JSON arrays count from 0 while settings count columns from 1: columns[1] here is the column
  // that load_column=2 names below. The panel_index 2 is the place of mN in the list kN, N, mN,
  // µN, nN, also counted from 0.
  EXPECT_EQ(j[0]["tables"][0]["columns"][1]["title"], "Load (mN)");
  EXPECT_EQ(j[0]["tables"][0]["columns"][1]["unit"]["panel_index"], 2);
  EXPECT_EQ(j[0]["schema"], 1);
  EXPECT_EQ(j[0]["suggestion"]["settings"]["load_column"], 2);
  EXPECT_FALSE(j[0]["suggestion"].contains("mode_index"));
  EXPECT_FALSE(j[0].contains("path_bytes"));
  EXPECT_EQ(j[1]["curves"].size(), 3u);
  EXPECT_EQ(j[1]["curves"][1]["first_line"], 7);
  EXPECT_EQ(j[1]["curves"][1]["sheet"], "Load-Depth Curves");
  EXPECT_EQ(j[1]["suggestion"]["mode"], "indent-excel");
}

// The results each block states, in the report and the JSON; the note on typed results apart
// from the warnings.
TEST(InspectCommand, StatedResultsPerCurveAndTypedResultsNote) {
  const RunResult r = run({test::dataFile("cli/blocks.txt"), test::dataFile("cli/indent.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The expected lines are matched as one piece, so nothing may stand between the second curve's
  // results and the suggested mode.
  EXPECT_NE(r.out.find("    Curve 1 states: plane-strain modulus 83.7 GPa, hardness 8553.6 MPa\n"
                       "    Curve 2 states: plane-strain modulus 79.3 GPa, hardness 7797.1 MPa\n"
                       "  suggested mode: indent-text\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Curve 3 states"), std::string::npos);
  EXPECT_NE(r.out.find("  note: the file holds no modulus and hardness: the typed results are "
                       "used\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("warning: the file holds no modulus"), std::string::npos);

  const RunResult js =
      run({"--json", test::dataFile("cli/blocks.txt"), test::dataFile("cli/indent.txt")});
  ASSERT_EQ(js.status, 0) << js.err;
  const nlohmann::json j = nlohmann::json::parse(js.out);
  const nlohmann::json& results = j[0]["curves"][1]["results"];
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["quantity"], "plane-strain modulus");
  EXPECT_EQ(results[0]["value"], 79.3);
  EXPECT_EQ(results[1]["unit"], "MPa");
  // A curve that states nothing has no "results" key at all, not an empty array. contains() is
  // needed for this, as operator[] with an absent key is undefined on a const json.
  EXPECT_FALSE(j[0]["curves"][2].contains("results"));
  EXPECT_TRUE(j[0]["suggestion"]["results_from_file"]);
  EXPECT_TRUE(j[0]["suggestion"]["notes"].empty());
  EXPECT_EQ(j[1]["suggestion"]["notes"].size(), 1u);
  EXPECT_TRUE(j[1]["suggestion"]["warnings"].empty());
}

// A file name that is not UTF-8 comes back whole as its bytes.
TEST(InspectCommand, JsonGivesANameThatIsNotUtf8AsBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names are UTF-16: a name that is no UTF-8 cannot exist";
#else
  test::TempDir dir;
  // 0xE9 opens a three-byte sequence in UTF-8, but a full stop follows it instead of a
  // continuation byte, so the name is not valid.
  const std::string name = dir.file("caf\xE9.txt");
  test::writeFile(name, test::readFile(test::dataFile("cli/indent.txt")));
  const RunResult r = run({"--json", name});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  std::string bytes;
  for (const auto& b : j[0]["path_bytes"]) bytes.push_back(static_cast<char>(b.get<int>()));
  EXPECT_EQ(bytes, name);
  const std::string shown = j[0]["path"];
  // The directory in front varies, so only the end is compared: 3 bytes of "caf", 3 of the
  // replacement character U+FFFD and 4 of ".txt" make 10.
  EXPECT_EQ(shown.substr(shown.size() - 10), "caf\xEF\xBF\xBD.txt");
#endif
}

TEST(InspectCommand, ListKeysNamesEveryKeyAndTheUnits) {
  const std::string text = listKeysText();
  for (const TSettingInfo& info : panelSettingTable()) {
    // The blank after the key keeps load_column from being found only as the start of
    // load_column_unit.
    EXPECT_NE(text.find(info.key + " "), std::string::npos) << info.key;
  }
  EXPECT_NE(text.find("0=kN 1=N 2=mN 3=\xC2\xB5N 4=nN"), std::string::npos);
}

TEST(InspectCommand, UnitListOfEveryUnitKeyMatchesItsRange) {
  for (const TSettingInfo& info : panelSettingTable()) {
    SCOPED_TRACE(info.key);
    const std::vector<std::string>* items = unitItemsOfKey(info.key);
    EXPECT_EQ(items != nullptr, info.kind == TSettingKind::unitIndex);
    if (items != nullptr) {
      // The maximum is the last item's number, counted from 0: the five load units give 4. A unit
      // added to a list without raising the setting's maximum fails here.
      EXPECT_EQ(static_cast<double>(items->size() - 1), info.maximum);
    }
  }
}

TEST(InspectCommand, UnitNamesInSettings) {
  struct Case {
    const char* key;
    const char* value;
    bool ok;
    const char* result;
  };
  // Keys match in either case, and micro may be written as u, as the UTF-8 sign, or as that sign
  // encoded twice (C3 82 C2 B5). A unit of another quantity, such as nm for a load, is refused
  // like an unknown word.
  const Case cases[] = {
      {"load_column_unit", "mN", true, "2"},
      {"load_column_unit", "uN", true, "3"},
      {"LOAD_COLUMN_UNIT", "\xC2\xB5N", true, "3"},
      {"time_column_unit", "s", true, "0"},
      {"time_column_unit", "ms", true, "1"},
      {"depth_column_unit", "\xC3\x82\xC2\xB5m", true, "2"},
      {"cont_area_unit", "nm^2", true, "3"},
      {"hardness_unit", "GPa", true, "1"},
      {"load_column_unit", "3", true, "3"},  // item numbers stay
      {"load_column", "mN", true, "mN"},     // no unit key: left to the settings
      {"load_column_unit", "nm", false, "nm"},
      {"time_column_unit", "min", false, "min"},
      {"depth_column_unit", "furlong", false, "furlong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // The value is translated in place, so each case works on a copy. On failure it must stay as
    // typed and the error must be filled; on success the error stays empty.
    std::string value = c.value, error;
    EXPECT_EQ(translateUnitSetting(c.key, value, error), c.ok);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(error.empty(), c.ok);
  }
}

// The command line routes "inspect" and "--list-keys" here and reads unit names in --set.
TEST(InspectCommand, CommandLineHookup) {
  std::ostringstream out, err;
  EXPECT_EQ(runCli({"inspect", test::dataFile("cli/indent.txt")}, out, err, false), 0);
  EXPECT_EQ(out.str(), run({test::dataFile("cli/indent.txt")}).out);
  std::ostringstream keys, keysErr;
  EXPECT_EQ(runCli({"--list-keys", "--no-settings"}, keys, keysErr, false), 0);
  EXPECT_EQ(keys.str(), listKeysText());
  EXPECT_NE(cliHelpText().find("kurvato-cli inspect [--json] FILE..."), std::string::npos);

  // A load or time of -1 means that the case does not check that dimension.
  struct Case {
    const char* set;
    bool ok;
    int load, time;
  };
  const Case cases[] = {{"load_column_unit=mN", true, 2, -1},
                        {"load_column_unit=nN", true, 4, -1},
                        {"time_column_unit=s", true, -1, 0},
                        {"time_column_unit=2", true, -1, 2},
                        {"load_column_unit=nm", false, -1, -1}};
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    TCliOptions options;
    std::string error;
    // Parsing accepts even load_column_unit=nm; the unit name is refused only when the panel
    // values are built, with an error that lists the names allowed.
    ASSERT_TRUE(parseCommandLine(
        {"--settings", test::dataFile("cli/kvt.ini"), "--set", c.set, "in.txt"}, options, error))
        << error;
    TPanelValues values;
    EXPECT_EQ(buildPanelValues(options, values, error), c.ok) << error;
    if (c.load >= 0) {
      EXPECT_EQ(values.loadDimension, c.load);
    }
    if (c.time >= 0) {
      EXPECT_EQ(values.timeDimension, c.time);
    }
    if (!c.ok) {
      EXPECT_NE(error.find("kN, N, mN"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace kvt
