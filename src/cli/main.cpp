// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli: batch conversion with the settings of the desktop program.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cliRunner.h"
#include "platform/osFiles.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kvt::os::useBinaryStandardOutput();
  const std::vector<std::string> args = kvt::os::commandLineArguments(argc, argv);
  const int status = kvt::runCli(args, std::cout, std::cerr, kvt::os::standardErrorIsTerminal());
  std::cout.flush();
  return std::cout ? status : kvt::kCliExitFailed;
}
