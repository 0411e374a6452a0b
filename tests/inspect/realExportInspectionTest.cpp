// SPDX-License-Identifier: GPL-3.0-or-later
// The real instrument exports: layout, suggested columns and units, and point counts checked
// against the source cells and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "curvefiles/textEncoding.h"
#include "inspect/fileInspection.h"
#include "modes/conversionModeInterface.h"
#include "modes/layoutSettings.h"
#include "readers/excel/excelAccess.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Re-reads real instrument files and holds the inspected layout against what the source itself
// shows. Each test skips when its data is absent, then inspectFile gives the layout and
// suggestSettings the mode. Curves in workbooks are recounted cell by cell through
// createExcelAccess, curves in text files line by line through textLines and field. Columns, rows
// and lines in the layout count from 1, while sheet cells and vectors count from 0, so the helpers
// shift by one. An expected column of 0 means the channel or summary column is absent.
struct RealCase {
  const char* file;
  int mode;  // -1: not recognised (headerless)
  TCurveSeparation separation;
  size_t curves;
  // Channels of the first curve: column and panel unit index (load, depth, time).
  int load, loadUnit, depth, depthUnit, time, timeUnit;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its file path
// rather than raw bytes. It has to stay in the namespace of RealCase to be found.
std::ostream& operator<<(std::ostream& aOut, const RealCase& aCase) { return aOut << aCase.file; }

// Used by the TEST_P below only. The plain TESTs of the same name do not derive from it; the
// instantiation prefix registers the parameterised suite as "Files/RealExportInspection", which
// keeps the two apart.
class RealExportInspection : public ::testing::TestWithParam<RealCase> {};

// Takes a text as a number only if strtod consumes all of it. A decimal comma is turned into a
// point first: "0,5" passes, whereas "12 N" stops at the blank and "1.234,5" at its second point,
// so both fail. Leading blanks are accepted, trailing ones are not.
bool isNumber(const std::string& aText) {
  if (aText.empty()) return false;
  char* end = nullptr;
  std::string t = aText;
  std::replace(t.begin(), t.end(), ',', '.');
  std::strtod(t.c_str(), &end);
  return end != t.c_str() && *end == '\0';
}

// The load cells of a curve's rows in the sheet: a number on every counted row, none on the
// row above the first and below the last.
void checkSheetCurve(IAccessCurveExcel& aBook, const TCurveInfo& aCurve) {
  auto sheet = aBook.getSheetByName(aCurve.sheet);
  // A fatal failure leaves this helper only; the caller goes on with its next curve.
  ASSERT_NE(sheet, nullptr);
  const int col = aCurve.channels.load.column - 1;
  long numbers = 0;
  for (long row = aCurve.firstLine; row <= aCurve.lastLine; ++row) {
    // A row without a number is passed over here and fails the check only through the total.
    if (isNumber(sheet->getCellAsString(col, static_cast<int>(row - 1)))) ++numbers;
  }
  EXPECT_EQ(numbers, aCurve.pointCount);
  // Index firstLine - 2 is the row just above the curve: with firstLine 3 it is index 1, the
  // second row.
  EXPECT_FALSE(isNumber(sheet->getCellAsString(col, static_cast<int>(aCurve.firstLine - 2))));
  // Used as a 0-based index, lastLine is already the row after the curve.
  EXPECT_FALSE(isNumber(sheet->getCellAsString(col, static_cast<int>(aCurve.lastLine))));
}

// Splits at LF, CR or CR LF, also when one file mixes them, so that entry n - 1 is line n of the
// layout. A line end at the very end of the file adds no empty line.
std::vector<std::string> textLines(const std::string& aFile) {
  std::string bytes = test::readFile(aFile);
  decodeToUtf8(bytes);
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Steps over the LF of a pair; otherwise each CR LF would add an empty line and shift all
      // later line numbers.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// Skips aColumn - 1 separators and returns the text up to the next one or the line's end. For
// "a;b;c" and column 2, start moves to 2, end is 3 and the result is "b". A line with too few
// columns gives an empty text, which isNumber rejects. Each separator counts, so two in a row
// enclose an empty field.
std::string field(const std::string& aLine, char aSeparator, int aColumn) {
  size_t start = 0;
  for (int i = 1; i < aColumn; ++i) {
    start = aLine.find(aSeparator, start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const size_t end = aLine.find(aSeparator, start);
  return aLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void checkTextCurve(const std::vector<std::string>& aLines, char aSeparator,
                    const TCurveInfo& aCurve) {
  long numbers = 0;
  for (long line = aCurve.firstLine; line <= aCurve.lastLine; ++line) {
    const std::string& l = aLines.at(static_cast<size_t>(line - 1));
    // Blank lines may stand inside a curve, between its load segments for instance, and are not
    // points.
    if (l.find_first_not_of(" \t") == std::string::npos) continue;
    EXPECT_TRUE(isNumber(field(l, aSeparator, aCurve.channels.load.column))) << "line " << line;
    ++numbers;
  }
  EXPECT_EQ(numbers, aCurve.pointCount);
  // The line above the first point must hold no number in the load column, or the curve was
  // started too late. This needs firstLine to be at least 2; for 1 the index wraps round and at()
  // throws.
  EXPECT_FALSE(isNumber(field(aLines.at(static_cast<size_t>(aCurve.firstLine - 2)), aSeparator,
                              aCurve.channels.load.column)));
}

// The point counts the command-line check expects per file (converted points per curve).
std::vector<long> expectedPointCounts(const std::string& aFile) {
  const std::filesystem::path path =
      std::filesystem::path(KVT_REALDATA) / ".." / "realdata-check" / "expected.json";
  std::ifstream in(path);
  // An empty result means that there is nothing to compare with, and the caller then leaves the
  // comparison out. An existing file that is not valid JSON makes parse throw instead.
  if (!in) return {};
  const nlohmann::json j = nlohmann::json::parse(in);
  std::vector<long> counts;
  if (!j.contains(aFile)) return counts;
  for (const auto& c : j[aFile]["curves"]) counts.push_back(c[2].get<long>());
  // Sorted here and in the caller, so the counts are compared without regard to the order of the
  // curves.
  std::sort(counts.begin(), counts.end());
  return counts;
}

TEST_P(RealExportInspection, LayoutAndSuggestion) {
  const RealCase& c = GetParam();
  const std::string file = test::realDataFile(c.file);
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "real data missing";
  const TFileLayout l = inspectFile(file);
  const TSuggestion s = suggestSettings(l);
  EXPECT_EQ(s.modeIndex, c.mode);
  EXPECT_EQ(l.separation, c.separation) << separationName(l.separation);
  // Fatal because front() below needs at least one curve.
  ASSERT_EQ(l.curves.size(), c.curves);
  // A headerless file ends here: the zeros in its RealCase are placeholders for channels and are
  // not compared, and no points are recounted.
  if (c.mode < 0) {
    EXPECT_FALSE(s.missing.empty());
    return;
  }
  // The message is evaluated only on failure, when missing has an entry, so front() is not called
  // on an empty list.
  EXPECT_TRUE(s.missing.empty()) << s.missing.front();
  const TCurveChannels& ch = l.curves.front().channels;
  EXPECT_EQ(ch.load.column, c.load);
  EXPECT_EQ(ch.load.unit.panelIndex, c.loadUnit);
  EXPECT_EQ(ch.depth.column, c.depth);
  EXPECT_EQ(ch.depth.unit.panelIndex, c.depthUnit);
  EXPECT_EQ(ch.time.column, c.time);
  EXPECT_EQ(ch.time.unit.panelIndex, c.timeUnit);

  // Point counts against the source.
  if (l.kind == TInspectedKind::workbook) {
    auto book = createExcelAccess();
    book->openFile(file);
    for (const TCurveInfo& curve : l.curves) {
      SCOPED_TRACE(curve.name);
      checkSheetCurve(*book, curve);
    }
  } else {
    const std::vector<std::string> lines = textLines(file);
    // Checked before the curves, since their line numbers index this vector.
    EXPECT_EQ(static_cast<long>(lines.size()), l.lineCount);
    for (const TCurveInfo& curve : l.curves) {
      SCOPED_TRACE(curve.name);
      checkTextCurve(lines, l.separator, curve);
    }
  }
  const std::vector<long> expected = expectedPointCounts(c.file);
  if (!expected.empty()) {
    std::vector<long> got;
    for (const TCurveInfo& curve : l.curves) got.push_back(curve.pointCount);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
}

// Unit indices: force kN 0, N 1, mN 2, µN 3; length m 0, mm 1, µm 2, nm 3; time s 0.
INSTANTIATE_TEST_SUITE_P(
    Files, RealExportInspection,
    ::testing::Values(RealCase{"hysitron-txt/RobinSteel0000LC.txt", kModeIndentText,
                               TCurveSeparation::single, 1, 2, 3, 1, 3, 3, 0},
                      RealCase{"hysitron-hld/Exp-50mN_0000.hld", kModeIndentText,
                               TCurveSeparation::tables, 1, 3, 3, 2, 3, 1, 0},
                      RealCase{"fischerscope-txt/FS1.txt", kModeIndentText,
                               TCurveSeparation::blocks, 10, 1, 2, 2, 2, 3, 0},
                      RealCase{"optics11-txt/2NapFF 16mgmL GdL S-1 X-1 Y-1 I-1.txt",
                               kModeIndentText, TCurveSeparation::single, 1, 2, 3, 3, 3, 1, 0},
                      RealCase{"micromaterials-txt/1000nmXX 1 6958 -4555.txt", -1,
                               TCurveSeparation::single, 1, 0, 0, 0, 0, 0, 0},
                      RealCase{"g200-xls/Popin.xls", kModeIndentSeriesExcel,
                               TCurveSeparation::sheets, 12, 3, 2, 2, 3, 4, 0},
                      RealCase{"g200-xls/Example.xls", kModeIndentSeriesExcel,
                               TCurveSeparation::sheets, 2, 3, 2, 2, 3, 4, 0},
                      RealCase{"mts-xp-xls/mts-XP_Indcon5um_Al2O3-40nm.xls", kModeIndentExcel,
                               TCurveSeparation::sheets, 50, 3, 2, 2, 3, 4, 0},
                      RealCase{"kla-inview-xlsx/Tungsten_FrameStiffness.xlsx",
                               kModeIndentSeriesExcel, TCurveSeparation::sheets, 8, 3, 2, 2, 3, 4,
                               0},
                      RealCase{"kla-inview-xlsx/FusedSilica.xlsx", kModeIndentSeriesExcel,
                               TCurveSeparation::sheets, 16, 3, 2, 4, 3, 2, 0},
                      RealCase{"micromaterials-xlsx/SESG6034-C2 data.xlsx", kModeIndentExcel,
                               TCurveSeparation::emptyLines, 10, 2, 2, 1, 3, 3, 0}));

// A scratch test has path and lateral load channels beside the normal load. Column 0 for depth and
// post-scan states that this workbook offers neither, and missing must still be empty, so the mode
// does not require them.
TEST(RealExportInspection, ScratchWorkbook) {
  const std::string file = test::realDataFile("scratch-xlsx/12N-40Cr.xlsx");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "real data missing";
  const TFileLayout l = inspectFile(file);
  const TSuggestion s = suggestSettings(l);
  EXPECT_EQ(s.modeIndex, kModeScratchExcel);
  ASSERT_EQ(l.curves.size(), 1u);
  const TCurveChannels& ch = l.curves[0].channels;
  EXPECT_EQ(ch.path.column, 1);
  EXPECT_EQ(ch.path.unit.name, "mm");
  // "Measured Fn (N)" over the commanded "Fn (N)", which holds 12 N throughout: a constant
  // column is no channel, named as the runner-up only.
  EXPECT_EQ(ch.load.column, 3);
  EXPECT_EQ(ch.load.runnerUp, 2);
  // Having a runner-up does not by itself make the choice contested.
  EXPECT_FALSE(ch.load.contested);
  EXPECT_EQ(ch.lateralLoad.column, 4);
  EXPECT_EQ(ch.depth.column, 0);
  EXPECT_EQ(ch.postScan.column, 0);
  EXPECT_TRUE(s.missing.empty());
  auto book = createExcelAccess();
  book->openFile(file);
  checkSheetCurve(*book, l.curves[0]);
}

// Each block of the multi-indent text export states its modulus and hardness in result lines.
TEST(RealExportInspection, BlockResultLines) {
  const std::string file = test::realDataFile("fischerscope-txt/FS1.txt");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "real data missing";
  const TFileLayout l = inspectFile(file);
  ASSERT_EQ(l.curves.size(), 10u);
  for (const TCurveInfo& c : l.curves) {
    SCOPED_TRACE(c.name);
    bool modulus = false, hardness = false;
    // The flags gather over all results of the block, so other quantities may stand between the
    // two, but every value must be positive.
    for (const auto& r : c.results) {
      // "EIT/(1-vs^2)": the plane-strain modulus, not the sample's Young's modulus itself.
      modulus = modulus || (r.quantity == TQuantity::planeStrainModulus && r.unit.name == "GPa");
      hardness = hardness || (r.quantity == TQuantity::hardness && r.unit.name == "MPa");
      EXPECT_GT(r.value, 0);
    }
    EXPECT_TRUE(modulus);
    EXPECT_TRUE(hardness);
    // Each result line stands among the block's header lines, above the curve's data.
    const TTableInfo& t = l.tables.at(static_cast<size_t>(c.table));
    for (const std::string& line : c.resultLines) {
      EXPECT_NE(std::find(t.headerLines.begin(), t.headerLines.end(), line), t.headerLines.end());
    }
  }
  // With results stated in the file, the suggestion takes them from there.
  EXPECT_TRUE(suggestSettings(l).resultsFromFile);
}

// The series' summary columns by their titles, and the stated counts of the text exports.
TEST(RealExportInspection, SummaryColumnsAndStatedCounts) {
  const std::string popin = test::realDataFile("g200-xls/Popin.xls");
  if (!std::filesystem::exists(popin)) GTEST_SKIP() << "real data missing";
  struct Case {
    const char* file;
    int modulus, hardness, x, y;
    // Tests named by the summary, which can exceed the curves found: Example.xls lists 16 here but
    // has 2 curves in the table above.
    size_t listed;
  };
  const Case cases[] = {
      {"g200-xls/Popin.xls", 2, 3, 0, 0, 12},
      {"g200-xls/Example.xls", 2, 3, 0, 0, 16},
      {"kla-inview-xlsx/Tungsten_FrameStiffness.xlsx", 0, 0, 0, 0, 8},
      {"kla-inview-xlsx/FusedSilica.xlsx", 0, 0, 5, 6, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TFileLayout l = inspectFile(test::realDataFile(c.file));
    // Guards the optional before it is dereferenced; a failure ends the whole test, not just this
    // file.
    ASSERT_TRUE(l.series.has_value());
    EXPECT_EQ(l.series->summarySheet, "Results");
    EXPECT_EQ(l.series->effectiveModulus.column, c.modulus);
    EXPECT_EQ(l.series->hardness.column, c.hardness);
    EXPECT_EQ(l.series->xPosition.column, c.x);
    EXPECT_EQ(l.series->yPosition.column, c.y);
    EXPECT_EQ(l.series->listedTests.size(), c.listed);
    // The modulus column alone decides the expectation: column 2 gives true, 0 gives false, as for
    // FusedSilica.xlsx, whose summary has positions but no modulus.
    EXPECT_EQ(suggestSettings(l).resultsFromFile, c.modulus > 0);
  }
  // "Number of Points = 5304" and "Test Data Points: 1068" state the curve's length.
  const std::pair<const char*, const char*> stated[] = {
      {"hysitron-txt/RobinSteel0000LC.txt", "Number of Points = "},
      {"hysitron-hld/Exp-50mN_0000.hld", "Test Data Points: "}};
  for (const auto& [file, key] : stated) {
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = textLines(test::realDataFile(file));
    // Stays -1 when no line starts with the key, so a missing statement fails the comparison
    // below.
    long count = -1;
    for (const std::string& line : lines) {
      // rfind with position 0 tests for a prefix only. The number is read from behind the key,
      // 5304 from "Number of Points = 5304"; if several lines match, the last one counts.
      if (line.rfind(key, 0) == 0) count = std::stol(line.substr(std::string(key).size()));
    }
    const TFileLayout l = inspectFile(test::realDataFile(file));
    ASSERT_EQ(l.curves.size(), 1u);
    EXPECT_EQ(l.curves[0].pointCount, count);
  }
}

}  // namespace
}  // namespace kvt
