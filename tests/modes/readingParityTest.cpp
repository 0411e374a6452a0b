// SPDX-License-Identifier: GPL-3.0-or-later
// The inspection and the conversion read a text file alike: for every curve the inspection
// finds, the lines it names hold exactly the rows the conversion reads, and its table is as wide
// as the conversion's; a file of one plain curve gives the conversion's table when read whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "inspect/fileInspection.h"
#include "modes/multiCurveConversion.h"
#include "readers/csvCurveLoader.h"
#include "readers/textTable.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

std::string utf16le(const std::string& aText) {
  std::string out;
  for (char c : aText) out += std::string{c, '\0'};
  return out;
}

std::string replaced(std::string aText, char aFrom, const std::string& aTo) {
  std::string out;
  for (char c : aText) out += c == aFrom ? aTo : std::string(1, c);
  return out;
}

// Shapes where the two readings used to part: an empty tab column, indented blank columns, a
// trailing separator, line ends of every kind, UTF-16 without mark, blocks of curves, a summary
// below the curve.
std::vector<std::pair<std::string, std::string>> syntheticFiles() {
  const std::string twoCurves =
      "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n2\t2\t20\n\n\n"
      "0\t0\t0\n1\t3\t30\n2\t4\t40\n";
  return {
      {"empty_tab_column.txt", "Time (s)\tLoad (mN)\t\tDepth (nm)\n1\t2\t\t3\n4\t5\t\t6\n"},
      {"indented.txt", "Time(s)  Load(mN)  Depth(nm)\n  1  2  3\n  4  5  6\n  7  8  9\n"},
      {"trailing.csv", "Time (s),Load (mN),Depth (nm),\n1,2,3,\n4,5,6,\n"},
      {"cr.txt", replaced(twoCurves, '\n', "\r")},
      {"crlf_utf16.txt", utf16le(replaced(twoCurves, '\n', "\r\n"))},
      {"mixed.txt", "Time (s)\tLoad (mN)\tDepth (nm)\r\n1\t2\t3\n4\t5\t6\r7\t8\t9\n"},
      {"summary_below.txt",
       "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t2\t20\n2\t1\t15\n\nResults\n"
       "Fmax (mN)\t2\nHmax (nm)\t20\n"},
      {"summary_row_below.csv", "Time (s);Load (mN);Depth (nm)\n0;0;0\n1;2;20\n2;1;15\nMax;2;20\n"},
      {"blocks.txt",
       "Test 1\nTime (s)\tLoad (mN)\tDepth (nm)\n0\t1\t2\n1\t2\t3\n\nTest 2\n"
       "Time (s)\tLoad (mN)\tDepth (nm)\n0\t3\t4\n1\t4\t5\n2\t5\t6\n"},
  };
}

std::vector<std::string> textFiles(const fs::path& aTemp) {
  std::vector<std::string> files;
  for (const char* dir : {"cli", "modes"}) {
    for (const auto& e : fs::directory_iterator(dataFile(dir))) {
      const std::string ext = e.path().extension().string();
      if (ext == ".txt" || ext == ".csv") files.push_back(e.path().string());
    }
  }
  const fs::path real = realDataFile("");
  if (fs::exists(real)) {
    for (const auto& e : fs::recursive_directory_iterator(real)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".txt" || ext == ".csv" || ext == ".hld") files.push_back(e.path().string());
    }
  }
  for (const auto& [name, bytes] : syntheticFiles()) {
    writeFile(aTemp / name, bytes);
    files.push_back((aTemp / name).string());
  }
  return files;
}

TEST(ReadingParity, InspectedCurvesAreTheRowsTheConversionReads) {
  TempDir dir;
  int curvesChecked = 0;
  for (const std::string& file : textFiles(dir.path())) {
    SCOPED_TRACE(file);
    const TFileLayout layout = inspectFile(file);
    if (layout.kind != TInspectedKind::text) continue;
    const TTextLines lines = TTextLines::readFile(file);
    EXPECT_EQ(lines.count(), layout.lineCount);
    for (const TCurveInfo& curve : layout.curves) {
      SCOPED_TRACE(curve.name);
      const TTextTable table = readTextTable(lines, curve.firstLine, curve.lastLine, file);
      ASSERT_FALSE(table.columns.empty());
      EXPECT_EQ(static_cast<long>(table.columns[0].size()), curve.pointCount);
      ASSERT_GE(curve.table, 0);
      EXPECT_EQ(table.columns.size(),
                layout.tables[static_cast<size_t>(curve.table)].columns.size());
      ++curvesChecked;
    }
    if (layout.curves.size() == 1 && layout.separation == TCurveSeparation::single) {
      // Text below the curve (a summary, results) is no part of it: the conversion reads the
      // curve's lines then, and the whole file only where nothing but blank lines follows.
      bool textBelow = false;
      for (long n = layout.curves[0].lastLine + 1; n <= lines.count(); ++n) {
        textBelow = textBelow || lines.line(n).find_first_not_of(" \t") != std::string::npos;
      }
      if (textBelow) {
        EXPECT_FALSE(curveBlocksOf(layout).empty()) << "the text below the curve would be read";
      } else {
        const TTextTable whole = TCurveLoaderCSV::loadTable(file);
        EXPECT_EQ(static_cast<long>(whole.columns[0].size()), layout.curves[0].pointCount);
        EXPECT_EQ(whole.columns.size(), layout.tables[0].columns.size());
      }
    }
  }
  EXPECT_GE(curvesChecked, 15);
}

}  // namespace
}  // namespace kvt::test
