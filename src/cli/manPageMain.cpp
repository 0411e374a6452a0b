// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page of kurvato-cli at build time: the hand-written page TEMPLATE with
// its marker lines replaced from the option table that --help prints.
//   kvt-cli-manpage TEMPLATE OUTPUT VERSION
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cliOptions.h"

namespace {

// Text for roff: backslashes and minus signs escaped, no line starting a request.
std::string roffText(const std::string& aText) {
  std::string out;
  for (const char c : aText) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// "-j, --jobs N": the option names bold, the values italic.
std::string roffSynopsis(const std::string& aSynopsis) {
  std::string out;
  std::istringstream words(aSynopsis);
  std::string word;
  while (words >> word) {
    if (!out.empty()) out += ' ';
    const bool comma = word.back() == ',';
    if (comma) word.pop_back();
    out += (word.front() == '-' ? "\\fB" : "\\fI") + roffText(word) + "\\fR" + (comma ? "," : "");
  }
  return out;
}

std::string optionList(const std::vector<kvt::TOptionDoc>& aDocs) {
  std::string out;
  for (const kvt::TOptionDoc& doc : aDocs) {
    out += ".TP\n" + roffSynopsis(doc.synopsis) + "\n" + roffText(doc.description) + "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: kvt-cli-manpage TEMPLATE OUTPUT VERSION\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "kvt-cli-manpage: cannot read '" << argv[1] << "'\n";
    return 1;
  }
  std::ostringstream page;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "@OPTIONS@") {
      page << optionList(kvt::cliOptionDocs());
    } else if (line == "@INSPECT_OPTIONS@") {
      page << optionList(kvt::inspectOptionDocs());
    } else if (line == "@DETECTION@") {
      page << roffText(kvt::cliDetectionText()) << "\n";
    } else {
      for (size_t at = line.find("@KVT_VERSION@"); at != std::string::npos;
           at = line.find("@KVT_VERSION@")) {
        line.replace(at, 13, argv[3]);
      }
      page << line << "\n";
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::cerr << "kvt-cli-manpage: cannot write '" << argv[2] << "'\n";
    return 1;
  }
  return 0;
}
