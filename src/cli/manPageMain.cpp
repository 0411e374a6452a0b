// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page of kurvato-cli at build time: the page TEMPLATE with its marker lines
// replaced from the option table that --help prints, the examples of the commands' help, and
// the sections of the command-line reference REFERENCE (docs/cli.md, Markdown).
//   kvt-cli-manpage TEMPLATE OUTPUT VERSION REFERENCE
#include <cctype>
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

// Markdown's inline marks as roff: `code` bold, [text](link) as its text.
std::string roffInline(const std::string& aText) {
  std::string out;
  bool code = false;
  for (size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '`') {
      out += code ? "\\fR" : "\\fB";
      code = !code;
      continue;
    }
    if (!code && c == '[') {
      const size_t close = aText.find("](", i);
      const size_t end = close == std::string::npos ? close : aText.find(')', close);
      if (end != std::string::npos) {
        out += roffInline(aText.substr(i + 1, close - i - 1));
        i = end;
        continue;
      }
    }
    out += roffText(std::string(1, c));
  }
  return out;
}

// The section "## aTitle" of a Markdown text as roff: paragraphs, "- " lists and fenced code.
std::string markdownSection(const std::string& aMarkdown, const std::string& aTitle, bool& aFound) {
  std::istringstream lines(aMarkdown);
  std::string line;
  bool inside = false, fenced = false;
  std::string out, paragraph;
  const auto flush = [&] {
    if (!paragraph.empty()) out += roffInline(paragraph) + "\n";
    paragraph.clear();
  };
  while (std::getline(lines, line)) {
    if (!fenced && line.rfind("## ", 0) == 0) {
      if (inside) break;
      inside = line.substr(3) == aTitle;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("```", 0) == 0) {
      flush();
      out += fenced ? ".fi\n.RE\n" : ".PP\n.RS\n.nf\n";
      fenced = !fenced;
      continue;
    }
    if (fenced) {
      out += roffText(line) + "\n";
    } else if (line.empty()) {
      flush();
    } else if (line.rfind("- ", 0) == 0) {
      flush();
      out += ".IP \\(bu 2\n";
      paragraph = line.substr(2);
    } else {
      // A line after a blank one starts a paragraph; others continue the paragraph or item.
      if (paragraph.empty()) out += ".PP\n";
      paragraph += (paragraph.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    }
  }
  flush();
  aFound = inside || !out.empty();
  // The first paragraph needs no paragraph break after the section heading.
  if (out.rfind(".PP\n", 0) == 0) out.erase(0, 4);
  return out;
}

// The examples of every command's help, each command line as a literal block.
std::string exampleList() {
  std::string out;
  for (const std::string& command : kvt::cliCommandNames()) {
    for (const kvt::TCliExample& example : kvt::cliExamples(command)) {
      std::string what = example.what;
      if (!what.empty())
        what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
      out += ".PP\n" + roffText(what) + ":\n.PP\n.RS\n.nf\n" + roffText(example.command) +
             "\n.fi\n.RE\n";
    }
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
  if (argc != 5) {
    std::cerr << "usage: kvt-cli-manpage TEMPLATE OUTPUT VERSION REFERENCE\n";
    return 2;
  }
  std::ifstream referenceFile(argv[4]);
  if (!referenceFile) {
    std::cerr << "kvt-cli-manpage: cannot read '" << argv[4] << "'\n";
    return 1;
  }
  std::ostringstream reference;
  reference << referenceFile.rdbuf();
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
    } else if (line == "@EXAMPLES@") {
      page << exampleList();
    } else if (line.rfind("@REFERENCE ", 0) == 0 && line.back() == '@') {
      const std::string title = line.substr(11, line.size() - 12);
      bool found = false;
      const std::string section = markdownSection(reference.str(), title, found);
      if (!found) {
        std::cerr << "kvt-cli-manpage: no section '" << title << "' in '" << argv[4] << "'\n";
        return 1;
      }
      page << section;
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
