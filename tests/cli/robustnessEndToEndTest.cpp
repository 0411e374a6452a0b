// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli end to end on the collected inputs that once broke the converter (the shared
// robustness folder beside the real data): each gives a correct curve file or a clear error,
// and no file but the curve file is written or changed. Also the hostile situations around
// the files themselves: an input named like its curve file, a read-only curve file, a binary
// settings file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

fs::path robustnessFolder() { return fs::path(KVT_REALDATA).parent_path() / "robustness"; }

struct TRobustCase {
  std::string name;
  std::string input;                       // file of the robustness folder, copied as-is
  std::map<std::string, std::string> add;  // further files of the work folder: name -> bytes
  std::vector<std::string> args;           // before the input
  int exitCode = 0;
  std::vector<std::string> written;  // curve files, in the order printed
  std::string errPattern;            // ECMAScript pattern of the whole standard error
  std::function<void(const std::string&)> checkCurve;  // on the first written file's bytes
};

void PrintTo(const TRobustCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

const std::vector<std::string> kIndentText = {"--mode", "indent-text"};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<TRobustCase> cases() {
  return {
      {.name = "QvfFactorIntMinSmallLoads",
       .input = "qvf-factor-int-min-small-loads.qvf",
       .args = {"--mode", "indent-qvf"},
       .exitCode = 1,
       .errPattern =
           "input error 13: [^\n]*\nMessage: '[^\n]*qvf-factor-int-min-small-loads\\.qvf': "
           "\"loadfactor\" in \\[setting\\] is '-2147483648', outside [^\n]*\n"},
      {.name = "QvfFactorIntMin",
       .input = "qvf-factor-int-min.qvf",
       .args = {"--mode", "indent-qvf"},
       .exitCode = 1,
       .errPattern = "input error 13: [^\n]*\nMessage: '[^\n]*qvf-factor-int-min\\.qvf': "
                     "\"loadfactor\" in \\[setting\\] is '-2147483648', outside [^\n]*\n"},
      {.name = "SeriesNameWithNul",
       .input = "series-name-with-nul.xlsx",
       .add = {{"data.csv", "1\t2\t3\n4\t5\t6\n"}},
       .args = {"--mode", "indent-series-excel-text"},
       .exitCode = 1,
       .errPattern = "input error 14: Text file does not exist: \nMessage: [^\n]*data\\.csv_\\.txt "
                     "\\(--skip-missing converts the measurements that are present\\)\n"},
  };
}
#pragma GCC diagnostic pop

class RobustnessEndToEnd : public ::testing::TestWithParam<TRobustCase> {};

TEST_P(RobustnessEndToEnd, CorrectCurveFileOrClearErrorAndNothingElseWritten) {
  const TRobustCase& c = GetParam();
  if (!fs::is_directory(robustnessFolder())) GTEST_SKIP() << "robustness inputs not available";
  TempDir work;
  fs::copy_file(dataFile("cli/kvt.ini"), work.path() / "kvt.ini");
  std::string input = c.input;
  if (!input.empty()) {
    fs::copy_file(robustnessFolder() / input, work.path() / input);
    fs::permissions(work.path() / input, fs::perms::owner_read | fs::perms::owner_write);
  }
  for (const auto& [name, bytes] : c.add) writeFile(work.path() / name, bytes);
  if (input.empty()) {
    // The encoding case: a text input whose curve file exists already.
    input = "probe.txt";
    fs::copy_file(robustnessFolder() / "ini-cp1252-comment.ini", work.path() / "probe.qvop");
    fs::permissions(work.path() / "probe.qvop", fs::perms::owner_read | fs::perms::owner_write);
  }
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(work.path())) {
    before[e.path().filename().string()] = readFile(e.path());
  }

  TCliLaunch launch;
  launch.workDir = work.path();
  launch.args = c.args;
  launch.args.push_back(input);
  const TCliRun run = runCliProcess(launch);

  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  std::string out;
  for (const auto& w : c.written) out += w + "\n";
  EXPECT_EQ(run.out, out);
  EXPECT_TRUE(std::regex_match(run.err, std::regex(c.errPattern))) << run.err;
  for (const auto& e : fs::directory_iterator(work.path())) {
    const std::string name = e.path().filename().string();
    if (std::find(c.written.begin(), c.written.end(), name) != c.written.end()) continue;
    ASSERT_TRUE(before.count(name)) << "written: " << name;
    EXPECT_EQ(readFile(e.path()), before[name]) << "changed: " << name;
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(fs::exists(work.path() / name)) << name;
  if (c.checkCurve && !c.written.empty()) c.checkCurve(readFile(work.path() / c.written.front()));
}

INSTANTIATE_TEST_SUITE_P(Collected, RobustnessEndToEnd, ::testing::ValuesIn(cases()),
                         [](const auto& aInfo) { return aInfo.param.name; });

// Situations around the files: the conversion refuses before writing anything, names the file
// and leaves every file as it was.
TEST(RobustnessSituations, OwnInputAndReadOnlyCurveFileAreNotReplaced) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* input;
    const char* readOnly;  // made 0444 before the run, or nullptr
    std::string errPattern;
  } cases[] = {
      {"TextInputNamedLikeItsCurveFile", kIndentText, "x.qvop", nullptr,
       "kurvato-cli: 'x\\.qvop' is the input of this conversion[^\n]*no curve file was "
       "written\n"},
      {"ReadOnlyCurveFile", kIndentText, "probe.txt", "probe.qvop",
       "kurvato-cli: 'probe\\.qvop' is read-only[^\n]*no curve file was written\n"},
      {"ScratchInputNamedLikeItsCurveFile",
       {"--mode", "scratch-text"},
       "s.qvskq",
       nullptr,
       "kurvato-cli: 's\\.qvskq' is the input of this conversion[^\n]*\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    fs::copy_file(dataFile("cli/kvt.ini"), work.path() / "kvt.ini");
    writeFile(work.path() / c.input, "0\t0\t0\t0\t0\n1\t2\t3\t4\t5\n2\t4\t6\t8\t10\n");
    if (c.readOnly != nullptr) {
      writeFile(work.path() / c.readOnly, "[curve]\r\npoint_count=0\r\n");
      ASSERT_EQ(::chmod((work.path() / c.readOnly).c_str(), 0444), 0);
    }
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(work.path())) {
      before[e.path().filename().string()] = readFile(e.path());
    }
    TCliLaunch launch;
    launch.workDir = work.path();
    launch.args = c.args;
    launch.args.push_back(c.input);
    const TCliRun run = runCliProcess(launch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.errPattern))) << run.err;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(work.path())) {
      after[e.path().filename().string()] = readFile(e.path());
    }
    EXPECT_EQ(after, before);
  }
}

TEST(RobustnessSituations, BinarySettingsFileIsReportedNotReplacedByDefaults) {
  const struct {
    const char* name;
    bool explicitFile;
  } cases[] = {{"kvt.ini of the folder", false}, {"--settings", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    writeFile(work.path() / "kvt.ini", std::string("PK\x03\x04\0\0\0\0binary", 14));
    writeFile(work.path() / "probe.txt", "0\t0\t0\n1\t2\t3\n");
    TCliLaunch launch;
    launch.workDir = work.path();
    if (c.explicitFile) launch.args = {"--settings", "kvt.ini"};
    launch.args.push_back("probe.txt");
    const TCliRun run = runCliProcess(launch);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kurvato-cli: settings file 'kvt.ini' holds binary data (a character 0x03), not "
              "settings text.\n");
    EXPECT_FALSE(fs::exists(work.path() / "probe.qvop"));
  }
}

TEST(RobustnessSituations, WrittenPathsWithALineBreakStayOnePerEntry) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {"lines", {}, "plain.qvop\n\"two\\nlines.qvop\"\n\"\\\"q\\t.qvop\"\n"},
      {"-0", {"-0"}, "plain.qvop\0two\nlines.qvop\0\"q\t.qvop\0"s},
      {"--null", {"--null"}, "plain.qvop\0two\nlines.qvop\0\"q\t.qvop\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    fs::copy_file(dataFile("cli/kvt.ini"), work.path() / "kvt.ini");
    const std::vector<std::string> inputs = {"plain.txt", "two\nlines.txt", "\"q\t.txt"};
    for (const auto& input : inputs) {
      writeFile(work.path() / input, "0\t0\t0\n1\t2\t3\n2\t4\t6\n");
    }
    TCliLaunch launch;
    launch.workDir = work.path();
    launch.args = c.options;
    launch.args.insert(launch.args.end(), inputs.begin(), inputs.end());
    const TCliRun run = runCliProcess(launch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(work.path() / "two\nlines.qvop"));
  }
}

}  // namespace
}  // namespace kvt::test
