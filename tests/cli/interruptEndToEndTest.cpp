// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli stopped by SIGINT or SIGTERM in the middle of a batch: what it wrote is listed,
// nothing else is left, and standard error says how far it got.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

TEST(CliInterrupt, CompletedFilesAreListedAndNothingElseIsLeft) {
  constexpr int kInputs = 1000;
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir work;
    fs::copy_file(dataFile("cli/kvt.ini"), work.path() / "kvt.ini");
    const std::string bytes = readFile(dataFile("cli/indent.txt"));
    TCliLaunch launch;
    launch.workDir = work.path();
    launch.args = {"-j", "2"};
    std::set<std::string> inputs;
    for (int i = 0; i < kInputs; ++i) {
      const std::string name = "m" + std::to_string(1000 + i) + ".txt";
      writeFile(work.path() / name, bytes);
      launch.args.push_back(name);
      inputs.insert(name);
    }
    launch.signalAfterFirstLine = signal;
    const TCliRun run = runCliProcess(launch);
    ASSERT_EQ(run.exitCode, 128 + signal) << run.err;

    std::set<std::string> listed;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) listed.insert(line);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        run.err, match,
        std::regex("kurvato-cli: interrupted: ([0-9]+) of 1000 inputs done[^\n]*\n$")))
        << run.err;
    const std::size_t done = std::stoul(match[1].str());
    EXPECT_GE(done, 1u);
    EXPECT_LT(done, static_cast<std::size_t>(kInputs));
    EXPECT_EQ(listed.size(), done);
    // The folder holds the inputs, the settings and exactly the curve files listed, each whole.
    std::set<std::string> others;
    for (const auto& e : fs::directory_iterator(work.path())) {
      const std::string name = e.path().filename().string();
      if (inputs.count(name) != 0 || name == "kvt.ini") continue;
      if (listed.count(name) == 0) others.insert(name);
    }
    EXPECT_TRUE(others.empty()) << *others.begin();
    const std::string golden = readFile(dataFile("cli/expected/indent_text.qvop"));
    for (const std::string& name : listed) EXPECT_EQ(readFile(work.path() / name), golden) << name;
  }
}

}  // namespace
}  // namespace kvt::test
