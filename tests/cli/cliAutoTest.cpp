// kurvato-cli --auto, --skip-missing and --strict, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

std::string replaceAll(std::string aText, const std::string& aFrom, const std::string& aTo) {
  for (size_t pos = aText.find(aFrom); pos != std::string::npos;
       pos = aText.find(aFrom, pos + aTo.size())) {
    aText.replace(pos, aFrom.size(), aTo);
  }
  return aText;
}

class CliAuto : public ::testing::Test {
 protected:
  CliAuto() {
    // The settings of the fixtures with every data column and unit wrong: --auto must not
    // depend on them.
    std::string ini = readFile(dataFile("cli/kvt.ini"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"load_column=2", "load_column=3"},
             {"depth_column=3", "depth_column=1"},
             {"time_column=1", "time_column=2"},
             {"load_column_unit=2", "load_column_unit=0"},
             {"path_column=1", "path_column=4"},
             {"post_scan_column=5", "post_scan_column=2"},
             {"lateral_load_column=4", "lateral_load_column=5"}}) {
      ini = replaceAll(ini, from, to);
    }
    writeFile(fWork.path() / "wrong.ini", ini);
  }

  void copy(const std::string& aFixture, const std::string& aAs = "") {
    fs::copy_file(dataFile(aFixture),
                  fWork.path() / (aAs.empty() ? fs::path(aFixture).filename().string() : aAs));
  }

  TCliRun run(std::vector<std::string> aArgs) {
    TCliLaunch launch;
    launch.workDir = fWork.path();
    launch.args = std::move(aArgs);
    return runCliProcess(launch);
  }

  std::string written(const std::string& aName) { return readFile(fWork.path() / aName); }

  TempDir fWork;
};

TEST_F(CliAuto, DetectedColumnsAndUnitsReplaceTheSettingsFile) {
  copy("cli/indent.txt");
  copy("cli/scratch.txt");
  const TCliRun r = run({"--auto", "--settings", "wrong.ini", "indent.txt", "scratch.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "indent.qvop\nscratch.qvskq\n");
  // The same files as with the right settings by hand.
  EXPECT_EQ(written("indent.qvop"), readFile(dataFile("cli/expected/indent_text.qvop")));
  EXPECT_EQ(written("scratch.qvskq"), readFile(dataFile("cli/expected/scratch.qvskq")));
}

TEST_F(CliAuto, ModeAndEverySetStillWin) {
  copy("cli/indent.txt");
  const TCliRun r =
      run({"--auto", "--settings", "wrong.ini", "--set", "depth_column_unit=2", "indent.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(written("indent.qvop").find("depthfactor=-6\r\n"), std::string::npos);  // µm
  const TCliRun q =
      run({"--auto", "--settings", "wrong.ini", "--mode", "scratch-text", "--set", "path_column=1",
           "--set", "post_scan_column=0", "--set", "lateral_load_column=0", "indent.txt"});
  EXPECT_EQ(q.out, "indent.qvskq\n") << q.err;
}

TEST_F(CliAuto, UnrecognisedInputIsNamedAndTheOthersConvert) {
  writeFile(fWork.path() / "plain.txt", "a\tb\n1\t2\n3\t4\n");
  copy("cli/indent.txt");
  const TCliRun r = run({"--auto", "--settings", "wrong.ini", "plain.txt", "indent.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "indent.qvop\n");
  EXPECT_NE(r.err.find("kurvato-cli: 'plain.txt': layout not recognised, missing: "),
            std::string::npos)
      << r.err;
}

TEST_F(CliAuto, SkippedMeasurementsAreWarningsAndStrictMakesThemErrors) {
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    std::string out;
    std::string prefix;  // of the lines about the missing sheets
  };
  const std::vector<Case> cases{
      {{}, 1, "", "input error 12"},
      {{"--skip-missing"}, 0, "indent_series_missing Test 1.qvop\n", "warning: "},
      {{"--skip-missing", "--strict"}, 1, "indent_series_missing Test 1.qvop\n", "error: "},
  };
  copy("modes/indent_series_missing.xlsx");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args{"--settings", "{ini}", "--mode", "indent-series-excel"};
    args[1] = dataFile("cli/kvt.ini");
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("indent_series_missing.xlsx");
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.prefix), std::string::npos) << r.err;
    if (c.prefix != "input error 12") {
      EXPECT_NE(r.err.find(c.prefix + "'indent_series_missing.xlsx' has no sheet named \"Test 2\""),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.prefix + "'indent_series_missing.xlsx' has no sheet named \"Test 4\""),
                std::string::npos)
          << r.err;
    }
  }
}

}  // namespace
}  // namespace kvt::test
