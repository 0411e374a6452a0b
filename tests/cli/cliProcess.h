// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built kurvato-cli as a child process, the way a script would.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvt::test {

struct TCliRun {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

struct TCliLaunch {
  std::vector<std::string> args;  // without the program name
  std::filesystem::path workDir;  // the child's current folder
  // The child's whole environment; LC_ALL=C unless given otherwise.
  std::map<std::string, std::string> env = {{"LC_ALL", "C"}};
  // File size limit of the child in bytes (SIGXFSZ ignored, so writes fail with EFBIG).
  std::optional<long> fileSizeLimit;
  // Address space limit of the child in bytes (allocations beyond it fail).
  std::optional<long> addressSpaceLimit;
  // A signal sent to the child as soon as its standard output holds a whole first line.
  std::optional<int> signalAfterFirstLine;
};

// Starts the program, collects standard output and error through pipes (never terminals)
// and waits for it.
TCliRun runCliProcess(const TCliLaunch& aLaunch);

}  // namespace kvt::test
