// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli -j: the built program on a batch of inputs, with several inputs at a time and
// with one, prints the same paths in input order, the same whole lines on standard error and
// gives the same exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

struct TJobsCase {
  const char* name;
  std::vector<std::string> extraArgs;  // before the inputs
  std::vector<std::string> inputs;
  int exitCode;
  std::vector<std::string> out;  // the expected standard output, line by line
};

class CliJobs : public ::testing::TestWithParam<TJobsCase> {
 protected:
  // The inputs in a fresh folder "run": every name ending in ".txt" but "bad.txt" and
  // "missing.txt" is a copy of the indentation fixture, or of the block fixture when it starts
  // with "blocks"; "bad.txt" has no data line.
  TCliRun run(const std::string& aJobs) {
    const fs::path dir = fDir.path() / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(dataFile("cli/kvt.ini"), dir / "kvt.ini");
    for (const std::string& input : GetParam().inputs) {
      if (input == "bad.txt") {
        writeFile(dir / input, "time\tload\tdepth\n");
      } else if (input != "missing.txt") {
        const bool blocks = input.rfind("blocks", 0) == 0;
        fs::copy_file(dataFile(blocks ? "cli/blocks.txt" : "cli/indent.txt"), dir / input,
                      fs::copy_options::skip_existing);
      }
    }
    TCliLaunch launch;
    launch.workDir = dir;
    launch.args = {"-j", aJobs};
    launch.args.insert(launch.args.end(), GetParam().extraArgs.begin(), GetParam().extraArgs.end());
    launch.args.insert(launch.args.end(), GetParam().inputs.begin(), GetParam().inputs.end());
    return runCliProcess(launch);
  }

  TempDir fDir;
};

std::vector<std::string> linesOf(const std::string& aText) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < aText.size()) {
    const auto end = aText.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(aText.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(aText.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST_P(CliJobs, PathsInInputOrderAndTheSameMessagesAsOneAtATime) {
  const TJobsCase& c = GetParam();
  const TCliRun one = run("1");
  EXPECT_EQ(one.exitCode, c.exitCode);
  EXPECT_EQ(linesOf(one.out), c.out);
  for (const char* jobs : {"2", "5"}) {
    SCOPED_TRACE(jobs);
    const TCliRun many = run(jobs);
    EXPECT_EQ(many.exitCode, one.exitCode);
    EXPECT_EQ(linesOf(many.out), c.out);
    EXPECT_EQ(many.err, one.err);
  }
}

std::vector<std::string> numbered(const std::string& aStem, int aCount, const std::string& aExt) {
  std::vector<std::string> names;
  for (int i = 1; i <= aCount; ++i) names.push_back(aStem + std::to_string(i) + aExt);
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Batches, CliJobs,
    ::testing::Values(
        TJobsCase{"TwelveTextFiles", {}, numbered("m", 12, ".txt"), 0, numbered("m", 12, ".qvop")},
        TJobsCase{"FailuresBetween",
                  {},
                  {"a.txt", "missing.txt", "b.txt", "bad.txt", "c.txt"},
                  1,
                  {"a.qvop", "b.qvop", "c.qvop"}},
        TJobsCase{"OneInputUsesTheThreadsItself", {}, {"only.txt"}, 0, {"only.qvop"}},
        // Each input's note on its third curve comes in its place, as one at a time.
        TJobsCase{"BlockFilesWithNotes",
                  {"--each-curve", "--set", "load_column=1", "--set", "depth_column=2", "--set",
                   "depth_column_unit=um", "--set", "time_column=3"},
                  {"blocks1.txt", "blocks2.txt", "blocks3.txt"},
                  0,
                  {"blocks1 Curve 1.qvop", "blocks1 Curve 2.qvop", "blocks1 Curve 3.qvop",
                   "blocks2 Curve 1.qvop", "blocks2 Curve 2.qvop", "blocks2 Curve 3.qvop",
                   "blocks3 Curve 1.qvop", "blocks3 Curve 2.qvop", "blocks3 Curve 3.qvop"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliJobsOption, RefusesWhatIsNoCountOfThreads) {
  TempDir dir;
  for (const char* value : {"0", "-1", "two", "2x", ""}) {
    SCOPED_TRACE(value);
    TCliLaunch launch;
    launch.workDir = dir.path();
    launch.args = {"-j", value, "input.txt"};
    const TCliRun run = runCliProcess(launch);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("jobs"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace kvt::test
