// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli end to end on the collected inputs that once broke the converter (the shared
// robustness folder beside the real data): each gives a correct curve file or a clear error,
// and no file but the curve file is written or changed. Also the hostile situations around
// the files themselves: an input named like its curve file, a read-only curve file, a binary
// settings file, FIFOs where files are read, names and titles with terminal control sequences,
// too little memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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
           "kurvato-cli: 'qvf-factor-int-min-small-loads\\.qvf':\n"
           "input error 13: [^\n]*\nMessage: '[^\n]*qvf-factor-int-min-small-loads\\.qvf': "
           "\"loadfactor\" in \\[setting\\] is '-2147483648', outside [^\n]*\n"},
      {.name = "QvfFactorIntMin",
       .input = "qvf-factor-int-min.qvf",
       .args = {"--mode", "indent-qvf"},
       .exitCode = 1,
       .errPattern = "kurvato-cli: 'qvf-factor-int-min\\.qvf':\n"
                     "input error 13: [^\n]*\nMessage: '[^\n]*qvf-factor-int-min\\.qvf': "
                     "\"loadfactor\" in \\[setting\\] is '-2147483648', outside [^\n]*\n"},
      {.name = "SeriesNameWithNul",
       .input = "series-name-with-nul.xlsx",
       .add = {{"data.csv", "1\t2\t3\n4\t5\t6\n"}},
       .args = {"--mode", "indent-series-excel-text"},
       .exitCode = 1,
       .errPattern =
           "kurvato-cli: 'series-name-with-nul\\.xlsx':\n"
           "input error 14: Text file does not exist: \nMessage: [^\n]*data\\.csv_\\.txt\n"
           "hint: --skip-missing converts the measurements that are present\n"},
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
       "kurvato-cli: 'x\\.qvop': 'x\\.qvop' is the input of this conversion[^\n]*no curve file was "
       "written\n"},
      {"ReadOnlyCurveFile", kIndentText, "probe.txt", "probe.qvop",
       "kurvato-cli: 'probe\\.txt': 'probe\\.qvop' is read-only[^\n]*no curve file was written\n"},
      {"ScratchInputNamedLikeItsCurveFile",
       {"--mode", "scratch-text"},
       "s.qvskq",
       nullptr,
       "kurvato-cli: 's\\.qvskq': 's\\.qvskq' is the input of this conversion[^\n]*\n"},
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

// Opens every FIFO of a folder for writing and closes it again once a reader holds it, so that
// a reader that waits on one gets to its end instead of hanging the test.
class TFifoRescuer {
 public:
  explicit TFifoRescuer(std::vector<fs::path> aFifos)
      : fFifos(std::move(aFifos)), fThread([this] { loop(); }) {}
  ~TFifoRescuer() {
    fDone = true;
    fThread.join();
  }
  TFifoRescuer(const TFifoRescuer&) = delete;
  TFifoRescuer& operator=(const TFifoRescuer&) = delete;

 private:
  void loop() {
    while (!fDone) {
      for (const fs::path& fifo : fFifos) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO while no reader
        if (fd >= 0) ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  std::vector<fs::path> fFifos;
  std::atomic<bool> fDone{false};
  std::thread fThread;
};

// Every command reports what it cannot read, and how it failed, on standard error at once:
// FIFOs as input or settings file, a missing file with --auto, too little memory; texts of the
// file or its name reach the terminal without control sequences.
TEST(RobustnessSituations, ClearMessagesInsteadOfHangsCrashesAndControlSequences) {
  const std::string curve = "Time (s)\tLoad (mN)\tDepth (nm)\n0\t1\t10\n1\t2\t20\n2\t1\t15\n";
  const std::string escTitle =
      "Time\x1b]0;owned\x07 (s)\tLoad\x1b[2J (mN)\tDepth (nm)\n0\t1\t10\n1\t2\t20\n";
  const std::vector<std::string> columns = {"--set",         "time_column=1", "--set",
                                            "load_column=2", "--set",         "depth_column=3"};
  std::vector<std::string> convert = {"--mode", "indent-text"};
  convert.insert(convert.end(), columns.begin(), columns.end());
  const struct {
    const char* name;
    std::vector<std::string> fifos;            // made in the work folder
    std::map<std::string, std::string> files;  // name -> bytes
    bool settings;                             // kvt.ini of the fixtures in the folder
    std::vector<std::string> args;
    std::optional<long> addressSpace;
    std::vector<int> exitCodes;         // any of them
    std::vector<std::string> errParts;  // each in standard error
    std::vector<std::string> outParts;  // each in standard output
  } cases[] = {
      {"inspect of a FIFO",
       {"f.txt"},
       {},
       false,
       {"inspect", "f.txt"},
       {},
       {1},
       {"kurvato-cli: cannot read 'f.txt': not a regular file\n"},
       {}},
      {"a FIFO as kvt.ini",
       {"kvt.ini"},
       {{"a.txt", curve}},
       false,
       {"a.txt"},
       {},
       {2},
       {"kurvato-cli: cannot read settings file 'kvt.ini': not a regular file.\n"},
       {}},
      {"--auto on a missing file",
       {},
       {},
       false,
       {"--auto", "missing.txt"},
       {},
       {1},
       {"kurvato-cli: 'missing.txt': cannot open: No such file or directory\n"},
       {}},
      {"a title with control sequences",
       {},
       {{"t.txt", escTitle}},
       false,
       {"inspect", "t.txt"},
       {},
       {0, 1},
       {},
       {"Time\\x1b]0;owned\\x07 (s)", "Load\\x1b[2J (mN)"}},
      {"a file name with control sequences",
       {},
       {},
       true,
       {"inspect", "a\x1b[2Jb.txt"},
       {},
       {1},
       {"cannot open 'a\\x1b[2Jb.txt'"},
       {"\"a\\x1b[2Jb.txt\""}},
      {"a curve file name with control sequences",
       {},
       {{"c\x1b[2J.txt", "x"}},
       true,
       {"--set", "time_column=9", "c\x1b[2J.txt"},
       {},
       {1},
       {"c\\x1b[2J.txt"},
       {}},
      {"inspect with too little memory",
       {},
       {{"l.txt", ""}},
       false,
       {"inspect", "l.txt"},
       64L << 20,
       {0, 1},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    // A sanitizer's shadow memory does not fit in a limited address space: the program would
    // not even start.
    if (c.addressSpace && kSanitized) continue;
    if (c.settings) fs::copy_file(dataFile("cli/kvt.ini"), work.path() / "kvt.ini");
    std::vector<fs::path> fifos;
    for (const std::string& f : c.fifos) {
      fifos.push_back(work.path() / f);
      ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    for (const auto& [name, bytes] : c.files) writeFile(work.path() / name, bytes);
    if (c.addressSpace) {
      // One line of 30 MB of numbers: more than the limit lets any reading of it take.
      std::string line;
      while (line.size() < (30u << 20)) line += "1.25\t";
      writeFile(work.path() / "l.txt", line + "\n");
    }
    const TFifoRescuer rescuer(fifos);
    TCliLaunch launch;
    launch.workDir = work.path();
    launch.args = c.args;
    launch.addressSpaceLimit = c.addressSpace;
    const TCliRun run = runCliProcess(launch);
    EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), run.exitCode), c.exitCodes.end())
        << "exit " << run.exitCode << ": " << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    for (const std::string& part : c.errParts) {
      EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
    for (const std::string& part : c.outParts) {
      EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
    }
    if (run.exitCode == 1 && c.addressSpace) {
      EXPECT_NE(run.err.find("kurvato-cli: "), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace kvt::test
