// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli end to end on units lines that disagree with the titles or each other, and on
// curve file names that one case-insensitive disk takes for one file: --auto waits for the
// user's unit, a plain conversion warns, and no input's curve file replaces another's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kResults = {"--set", "ind_emod=1141", "--set", "ind_ny=0.07",
                                           "--set", "sample_ny=0.3", "--set", "eff_emod=200",
                                           "--set", "hardness=10"};
const std::vector<std::string> kColumns = {
    "--set", "time_column=1",       "--set", "time_column_unit=s", "--set", "load_column=2",
    "--set", "load_column_unit=mN", "--set", "depth_column=3",     "--set", "depth_column_unit=nm"};
const std::string kData = "0\t0\t0\n1\t3\t11\n2\t6\t22\n3\t9\t33\n4\t6\t27\n5\t3\t22\n";

class UnitsAndNames : public ::testing::Test {
 protected:
  TCliRun run(std::vector<std::string> aArgs, const std::vector<std::string>& aFiles) {
    std::vector<std::string> args = std::move(aArgs);
    args.insert(args.end(), kResults.begin(), kResults.end());
    args.insert(args.end(), aFiles.begin(), aFiles.end());
    TCliLaunch launch;
    launch.workDir = fWork.path();
    launch.args = std::move(args);
    return runCliProcess(launch);
  }
  // The value of a key of a curve file (its lines end in CR LF).
  std::string key(const std::string& aFile, const std::string& aKey) {
    const std::string text = readFile(fWork.path() / aFile);
    const std::size_t at = text.find("\n" + aKey + "=");
    if (at == std::string::npos) return "?";
    const std::size_t start = at + aKey.size() + 2;
    return text.substr(start, text.find_first_of("\r\n", start) - start);
  }
  TempDir fWork;
};

TEST_F(UnitsAndNames, UnitsLinesThatDisagreeWaitForTheUsersUnit) {
  const struct {
    const char* name;
    std::string header;
    std::string disagreement;
  } cases[] = {
      {"titles and a units line", "Time (s)\tLoad (mN)\tDepth (nm)\n(s)\t(N)\t(um)\n",
       "column 2 \"Load (mN)\": mN in the title and N in units line 2"},
      {"two units lines", "Time\tLoad\tDepth\ns\tmN\tnm\nms\tN\tum\n",
       "column 2 \"Load\": mN in units line 2 and N in units line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(fWork.path() / "u.txt", c.header + kData);
    fs::remove(fWork.path() / "u.qvop");
    const TCliRun refused = run({"--auto"}, {"u.txt"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("load unit (--set load_column_unit="), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(c.disagreement), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(fWork.path() / "u.qvop"));
    // The user's choice converts, and the warning stays.
    const TCliRun chosen = run({"--auto", "--set", "load_column_unit=mN", "--set",
                                "depth_column_unit=nm", "--set", "time_column_unit=s"},
                               {"u.txt"});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(chosen.err.find("warning: 'u.txt': the units stated for columns disagree"),
              std::string::npos)
        << chosen.err;
    EXPECT_EQ(key("u.qvop", "loadfactor"), "-3");
    EXPECT_EQ(key("u.qvop", "time_0"), "1");
  }
}

TEST_F(UnitsAndNames, AUnitsLineRepeatedIsOne) {
  writeFile(fWork.path() / "r.txt", "Time\tLoad\tDepth\ns\tmN\tnm\ns\tmN\tnm\ns\tmN\tnm\n" + kData);
  const TCliRun r = run({"--auto"}, {"r.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_EQ(key("r.qvop", "time_0"), "1");
  EXPECT_EQ(key("r.qvop", "loadfactor"), "-3");
  EXPECT_EQ(key("r.qvop", "load_0"), "3");
}

// "s.qvop" and "S.qvop" are one file on Windows, macOS and FAT: the later input is refused
// on every disk, and the earlier one's curve file stays its own.
TEST_F(UnitsAndNames, CurveFilesThatDifferInLetterCaseOnlyAreRefused) {
  writeFile(fWork.path() / "s.txt", "Time (s)\tLoad (mN)\tDepth (nm)\n" + kData);
  writeFile(fWork.path() / "S.csv", "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t7\t70\n");
  std::vector<std::string> args = {"--mode", "indent-text"};
  args.insert(args.end(), kColumns.begin(), kColumns.end());
  const TCliRun r = run(args, {"s.txt", "S.csv"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.out, "s.qvop\n");
  EXPECT_NE(r.err.find("'S.qvop' would be one file with 's.qvop', the curve file of 's.txt', on "
                       "a disk that ignores letter case"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(fWork.path() / "S.qvop"));
  EXPECT_EQ(key("s.qvop", "load_0"), "3");
}

}  // namespace
}  // namespace kvt::test
