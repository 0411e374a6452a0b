// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page written at build time lists the options exactly as --help does.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>;  // synopsis, description

std::string collapsed(const std::string& aText) {
  std::string out;
  for (const char c : aText) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Plain text of roff: font changes dropped, escapes resolved.
std::string unroffed(std::string aText) {
  aText = std::regex_replace(aText, std::regex(R"(\\f[BIRP])"), "");
  aText = std::regex_replace(aText, std::regex(R"(\\-)"), "-");
  aText = std::regex_replace(aText, std::regex(R"(\\&)"), "");
  return std::regex_replace(aText, std::regex(R"(\\e)"), "\\");
}

// The entries of the OPTIONS section: ".TP", the synopsis line, the description lines.
TEntries manOptions(const std::string& aPage) {
  const size_t start = aPage.find("\n.SH OPTIONS\n");
  EXPECT_NE(start, std::string::npos);
  const size_t end = aPage.find("\n.SH ", start + 1);
  const std::string section = aPage.substr(start, end - start);
  TEntries entries;
  size_t at = section.find("\n.TP\n");
  while (at != std::string::npos) {
    const size_t synopsisEnd = section.find('\n', at + 5);
    const size_t next = section.find("\n.TP\n", synopsisEnd);
    entries.emplace_back(
        collapsed(unroffed(section.substr(at + 5, synopsisEnd - at - 5))),
        collapsed(unroffed(section.substr(synopsisEnd + 1, next == std::string::npos
                                                               ? std::string::npos
                                                               : next - synopsisEnd - 1))));
    at = next;
  }
  return entries;
}

// The entries of --help's "Options:" block: a line at column 2 starts one, its synopsis
// ending at two blanks; the lines at column 20 continue the description.
TEntries helpOptions(const std::string& aHelp) {
  const size_t start = aHelp.find("\nOptions:\n");
  EXPECT_NE(start, std::string::npos);
  const size_t end = aHelp.find("\n\n", start + 1);
  std::istringstream lines(aHelp.substr(start + 10, end - start - 10));
  TEntries entries;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) == 0) {
      const size_t gap = line.find("  ", 2);
      entries.emplace_back(line.substr(2, gap == std::string::npos ? gap : gap - 2),
                           gap == std::string::npos ? "" : line.substr(gap));
    } else if (!entries.empty()) {
      entries.back().second += " " + line;
    }
  }
  for (auto& [synopsis, description] : entries) description = collapsed(description);
  return entries;
}

TEST(ManPage, OptionsAreThoseOfHelp) {
  const std::string page = readFile(KVT_CLI_MANPAGE);
  TCliLaunch launch;
  launch.args = {"--help"};
  launch.workDir = std::filesystem::temp_directory_path();
  const TCliRun help = runCliProcess(launch);
  ASSERT_EQ(help.exitCode, 0);
  const TEntries fromHelp = helpOptions(help.out);
  ASSERT_GE(fromHelp.size(), 20u);
  EXPECT_EQ(manOptions(page), fromHelp);
  // The hand-written sections are there, and the paragraph on what is detected.
  for (const char* section : {"\n.SH FILES\n", "\n.SH EXAMPLES\n", "\n.SH EXIT STATUS\n",
                              "\n.SH COMMANDS\n", "\n.B list-keys\n", "\n.B inspect\n"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  EXPECT_NE(collapsed(unroffed(page)).find("Material constants (the indenter modulus ind_emod"),
            std::string::npos);
  EXPECT_EQ(page.find('@'), std::string::npos) << "a marker was left";
}

}  // namespace
}  // namespace kvt::test
