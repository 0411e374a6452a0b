// SPDX-License-Identifier: GPL-3.0-or-later
// Files with several curves: one curve file per curve, named after the input and the curve.
#include "modes/multiCurveConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "errors/warnings.h"
#include "modeTestSupport.h"

namespace kvt::test {
namespace {

struct MultiCase {
  const char* name;
  std::string text;
  std::vector<std::string> curveNames;
  std::vector<std::vector<double>> loads;  // per curve, in mN as written (after cleaning)
};

class MultiCurveText : public ModeTest, public ::testing::WithParamInterface<MultiCase> {};

// ASCII text as UTF-16 little endian, with or without byte-order mark: its NUL bytes make no
// binary file.
std::string utf16le(const std::string& aText, bool aMark) {
  std::string out = aMark ? "\xFF\xFE" : "";
  for (char c : aText) out += std::string{c, '\0'};
  return out;
}

std::string withCrLf(const std::string& aText) {
  std::string out;
  for (char c : aText) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::string kTwoCurvesByEmptyLines =
    "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n2\t2\t20\n\n\n"
    "0\t0\t0\n1\t3\t30\n2\t4\t40\n";

TEST_P(MultiCurveText, OneCurveFilePerCurve) {
  const MultiCase& c = GetParam();
  writeFile(fDir.file("in.txt"), c.text);
  TPanelValues panel = eachCurvePanel();
  panel.removeSurfaceDetection = false;
  ASSERT_TRUE(convert(kModeIndentText, fDir.file("in.txt"), panel))
      << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
  IConversionMode& mode = *fModes[kModeIndentText];
  EXPECT_EQ(mode.getCurveNames(), c.curveNames);
  const auto curves = mode.getIndentationCurves();
  ASSERT_EQ(curves.size(), c.loads.size());
  for (size_t i = 0; i < curves.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(curves[i]->getLoad()->values(), c.loads[i]);
    EXPECT_EQ(curves[i]->getLoad()->getUnit()->getScale(), -3);
  }
  for (const auto& name : c.curveNames) EXPECT_TRUE(std::filesystem::exists(fDir.file(name)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MultiCurveText,
    ::testing::Values(
        // Time restarts after the empty lines: two curves.
        MultiCase{"EmptyLines",
                  kTwoCurvesByEmptyLines,
                  {"in Curve 1.qvop", "in Curve 2.qvop"},
                  {{1, 2}, {3, 4}}},
        MultiCase{"EmptyLinesUtf16WithMark",
                  utf16le(kTwoCurvesByEmptyLines, true),
                  {"in Curve 1.qvop", "in Curve 2.qvop"},
                  {{1, 2}, {3, 4}}},
        MultiCase{"EmptyLinesUtf16WithoutMark",
                  utf16le(kTwoCurvesByEmptyLines, false),
                  {"in Curve 1.qvop", "in Curve 2.qvop"},
                  {{1, 2}, {3, 4}}},
        MultiCase{"EmptyLinesUtf16WithoutMarkCrLf",
                  utf16le(withCrLf(kTwoCurvesByEmptyLines), false),
                  {"in Curve 1.qvop", "in Curve 2.qvop"},
                  {{1, 2}, {3, 4}}},
        // Time keeps rising across the empty line: one curve, named as always.
        MultiCase{"SegmentsOfOneCurve",
                  "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n\n2\t2\t20\n3\t4\t40\n",
                  {"in.qvop"},
                  {{1, 2, 4}}},
        // Numbered column groups: the panel's columns count within the first group.
        MultiCase{"ColumnGroups",
                  "Time 1 (s)\tLoad 1 (mN)\tDepth 1 (nm)\tTime 2 (s)\tLoad 2 (mN)\tDepth 2 (nm)\n"
                  "0\t0\t0\t0\t0\t0\n1\t1\t10\t1\t5\t50\n2\t2\t20\t2\t6\t60\n",
                  {"in Curve 1.qvop", "in Curve 2.qvop"},
                  {{1, 2}, {5, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain conversion reads a text file as one table from its first data line to its last:
// nothing is split off or cut off by the inspection's view of the file. Lines without a number
// are no points, lines below the data are not read, and each is named in a warning.
TEST_F(ModeTest, PlainConversionReadsTheFileAsOneTable) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> loads;          // in mN, after the zero rows are removed
    std::vector<std::string> warnings;  // parts of the warnings, in order
  };
  const std::string titles = "Time (s)\tLoad (mN)\tDepth (nm)\n";
  const Case cases[] = {
      {"runs parted by empty lines", kTwoCurvesByEmptyLines, {1, 2, 3, 4}, {}},
      {"segment label",
       titles + "0\t0\t0\n1\t1\t10\nSegment 2\n2\t2\t20\n",
       {1, 2},
       {"in.txt': line 4 inside the table holds no number and is no point; the data lines "
        "after it are read into the same curve"}},
      {"titles and units repeated",
       titles + "0\t0\t0\n1\t1\t10\n" + titles + "(s)\t(mN)\t(nm)\n2\t2\t20\n",
       {1, 2},
       {"in.txt': 2 lines from line 4 inside the table hold no number and are no points"}},
      {"footer",
       titles + "0\t0\t0\n1\t1\t10\n2\t2\t20\n\nMax load: 2 mN\nEND\n",
       {1, 2},
       {"in.txt': 2 lines from line 6 below the last data line are text (a footer, results) "
        "and not read"}},
      {"placeholder field",
       titles + "0\t0\t0\n1\t-\t10\n2\t2\t20\n",
       {0, 2},
       {"in.txt': 1 field is no number and read as 0, the first on line 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& old : filesWithExtension(".qvop"))
      std::filesystem::remove(fDir.file(old));
    writeFile(fDir.file("in.txt"), c.text);
    TPanelValues panel = indentationPanel();
    panel.removeSurfaceDetection = false;
    TWarningCollector warnings;
    ASSERT_TRUE(convert(kModeIndentText, fDir.file("in.txt"), panel))
        << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
    IConversionMode& mode = *fModes[kModeIndentText];
    EXPECT_EQ(mode.getCurveNames(), std::vector<std::string>{"in.qvop"});
    ASSERT_EQ(mode.getIndentationCurves().size(), 1u);
    EXPECT_EQ(mode.getIndentationCurves()[0]->getLoad()->values(), c.loads);
    ASSERT_EQ(warnings.warnings().size(), c.warnings.size());
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_NE(warnings.warnings()[i].find(c.warnings[i]), std::string::npos)
          << warnings.warnings()[i];
    }
  }
  // A short row leaves its later columns short: the refusal names the line.
  writeFile(fDir.file("in.txt"), titles + "0\t0\t0\n1\t1\n2\t2\t20\n");
  EXPECT_FALSE(convert(kModeIndentText, fDir.file("in.txt"), indentationPanel()));
  ASSERT_FALSE(fBox->shown().empty());
  EXPECT_NE(fBox->shown().back().text.find("(line 3 has fewer fields than the first data line)"),
            std::string::npos)
      << fBox->shown().back().text;
}

TEST(CurveBlocks, FromALayout) {
  TFileLayout layout;
  layout.kind = TInspectedKind::text;
  TCurveInfo one;
  one.name = "Curve 1", one.firstLine = 5, one.lastLine = 9, one.firstColumn = 1;
  TCurveInfo two = one;
  two.name = "Curve 2", two.firstColumn = 4, two.lastColumn = 6;

  layout.separation = TCurveSeparation::single;
  layout.curves = {one};
  EXPECT_TRUE(curveBlocksOf(layout).empty());  // converts as it always did

  layout.separation = TCurveSeparation::tables;  // the curve is one table among others
  auto blocks = curveBlocksOf(layout);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].name, "");  // one curve keeps the input's name
  EXPECT_EQ(blocks[0].firstLine, 5);
  EXPECT_EQ(blocks[0].lastLine, 9);
  EXPECT_EQ(curveFileNameOf("/d/in.hld", blocks[0], ".qvop"), "/d/in.qvop");

  layout.separation = TCurveSeparation::columnGroups;
  layout.curves = {one, two};
  blocks = curveBlocksOf(layout);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].columnOffset, 0);
  EXPECT_EQ(blocks[1].columnOffset, 3);
  EXPECT_EQ(curveFileNameOf("/d/in.txt", blocks[1], ".qvop"), "/d/in Curve 2.qvop");

  layout.separation = TCurveSeparation::emptyLines;  // the same columns for every curve
  EXPECT_EQ(curveBlocksOf(layout)[1].columnOffset, 0);

  layout.kind = TInspectedKind::qvf;
  EXPECT_TRUE(curveBlocksOf(layout).empty());
}

TEST_F(ModeTest, BlockColumnBeyondTheDataNamesTheCurve) {
  writeFile(fDir.file("in.txt"),
            "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n2\t2\t20\n\n\n"
            "0\t0\t0\n1\t3\t30\n2\t4\t40\n");
  TPanelValues panel = eachCurvePanel();
  panel.timeColumn = 4;
  EXPECT_FALSE(convert(kModeIndentText, fDir.file("in.txt"), panel));
  ASSERT_EQ(shownNumbers(), std::vector<int>{13});
  EXPECT_NE(fBox->shown()[0].text.find("(Curve 1)': column 4 is chosen"), std::string::npos)
      << fBox->shown()[0].text;
  EXPECT_TRUE(filesWithExtension(".qvop").empty());
}

// A plain table is first inspected by its first lines only; curves whose rows run far beyond
// that prefix must still get every row, and a plain single table still converts as one curve.
TEST_F(ModeTest, PlainTablesLongerThanTheInspectedPrefix) {
  constexpr int kRows = 20000;  // about 600 KB, well past the prefix
  std::string groups =
      "Time 1 (s)\tLoad 1 (mN)\tDepth 1 (nm)\tTime 2 (s)\tLoad 2 (mN)\tDepth 2 (nm)\n";
  std::string single = "Time (s)\tLoad (mN)\tDepth (nm)\n";
  for (int r = 0; r < kRows; ++r) {
    const std::string t = std::to_string(r);
    groups += t + "\t" + t + "\t" + t + "\t" + t + "\t" + std::to_string(2 * r) + "\t" + t + "\n";
    single += t + "\t" + t + "\t" + t + "\n";
  }
  TPanelValues panel = eachCurvePanel();
  panel.removeSurfaceDetection = false;
  IConversionMode& mode = *fModes[kModeIndentText];

  writeFile(fDir.file("groups.txt"), groups);
  ASSERT_TRUE(convert(kModeIndentText, fDir.file("groups.txt"), panel));
  EXPECT_EQ(mode.getCurveNames(),
            (std::vector<std::string>{"groups Curve 1.qvop", "groups Curve 2.qvop"}));
  auto curves = mode.getIndentationCurves();
  ASSERT_EQ(curves.size(), 2u);
  for (const auto& curve : curves) EXPECT_EQ(curve->getLoad()->getCount(), kRows - 1);
  EXPECT_EQ(curves[1]->getLoad()->values().back(), 2.0 * (kRows - 1));

  writeFile(fDir.file("single.txt"), single);
  ASSERT_TRUE(convert(kModeIndentText, fDir.file("single.txt"), panel));
  EXPECT_EQ(mode.getCurveNames(), std::vector<std::string>{"single.qvop"});
  curves = mode.getIndentationCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->getLoad()->getCount(), kRows - 1);
}

// Result lines above the curve's titles, in the spellings and units exports use; the curve's
// largest load is 2 mN. The panel types 150 GPa (effective) and 2 GPa; the sample's Poisson's
// ratio is 0.3, the indenter's 1141 GPa and 0.07.
struct StatedCase {
  const char* name;
  std::string lines;
  double effectiveGPa;  // as the curve file holds it
  double hardnessGPa;
  std::vector<std::string> warningParts;  // of the warnings and notes, in order
};

constexpr double kNy = 0.3, kEi = 1141, kNyi = 0.07, kMaxLoadN = 0.002;

class StatedResults : public ModeTest, public ::testing::WithParamInterface<StatedCase> {};

TEST_P(StatedResults, ReplaceTheTypedOnes) {
  const StatedCase& c = GetParam();
  writeFile(fDir.file("in.txt"), c.lines + "\nTime (s)\tLoad (mN)\tDepth (nm)\n" +
                                     "0\t0\t0\n1\t1\t10\n2\t2\t20\n3\t0.5\t15\n");
  TWarningCollector warnings;
  ASSERT_TRUE(convert(kModeIndentText, fDir.file("in.txt"), indentationPanel()))
      << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
  EXPECT_EQ(fModes[kModeIndentText]->getCurveNames(), std::vector<std::string>{"in.qvop"});
  const std::string text = readFile(fDir.file("in.qvop"));
  EXPECT_NEAR(curveFileValue(text, "effective_e_value"), c.effectiveGPa, 1e-9 * c.effectiveGPa);
  EXPECT_NEAR(curveFileValue(text, "hardness_value"), c.hardnessGPa, 1e-9 * c.hardnessGPa);
  EXPECT_EQ(curveFileValue(text, "effective_ny"), kNy);
  ASSERT_EQ(warnings.warnings().size(), c.warningParts.size());
  for (size_t i = 0; i < c.warningParts.size(); ++i) {
    EXPECT_NE(warnings.warnings()[i].find(c.warningParts[i]), std::string::npos)
        << warnings.warnings()[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatedResults,
    ::testing::Values(
        // E / (1 - ν²) is stored as E with the panel's sample ratio; N/mm² is MPa.
        StatedCase{"PlaneStrainModulus",
                   "EIT/(1-vs^2)\t[GPa]\t100\nHIT\t[N/mm\xC2\xB2]\t5000\n",
                   100 * (1 - kNy * kNy),
                   5,
                   {}},
        StatedCase{"EffectiveInMegapascal", "EIT\t[MPa]\t150000\nH\t[GPa]\t4\n", 150, 4, {}},
        // The curve file derives E from Er with the indenter pair.
        StatedCase{"ReducedModulus",
                   "Er\t[GPa]\t120\nHardness\t[MPa]\t3000\n",
                   120 * kEi*(1 - kNy * kNy) / (kEi - 120 * (1 - kNyi * kNyi)),
                   3,
                   {}},
        // The hardness follows from the contact at the largest load: 1 N/µm² = 1000 GPa.
        StatedCase{"ContactArea",
                   "E\t[GPa]\t90\nContact Area\t[\xC2\xB5m\xC2\xB2]\t0.5\n",
                   90,
                   kMaxLoadN / 0.5 * 1000,
                   {}},
        StatedCase{"ContactRadiusInNanometres",
                   "E\t[GPa]\t90\nContact Radius\t[nm]\t500\n",
                   90,
                   kMaxLoadN / (std::numbers::pi * 0.5 * 0.5) * 1000,
                   {}},
        // A stated 0 is passed over like a missing line: the typed hardness stands in.
        StatedCase{"ZeroHardness",
                   "EIT\t[GPa]\t90\nHIT\t[N/mm\xC2\xB2]\t0\n",
                   90,
                   2,
                   {"in.txt': the curve states a hardness of 0 MPa: passed over",
                    "the curve states no hardness: the typed hardness is used"}},
        // Martens hardness is no contact hardness: the typed one stands in.
        StatedCase{"MartensHardnessIsNotTaken",
                   "EIT\t[GPa]\t90\nHM\t[N/mm\xC2\xB2]\t4000\n",
                   90,
                   2,
                   {"the curve states no hardness: the typed hardness is used"}}),
    [](const auto& info) { return std::string(info.param.name); });

// More curves than the inspection tells apart: none is written, and the error names the limit,
// where curves would otherwise be merged into the last file or left out.
TEST_F(ModeTest, CurvesBeyondTheInspectionsLimitAreRefusedNotMerged) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string blocks, runs = "Time (s)\tLoad (mN)\tDepth (nm)\n";
  for (int b = 0; b < 10005; ++b)
    blocks += "Indent\nTime (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n\n";
  for (int r = 0; r < 100005; ++r) runs += "0\t0\t0\n1\t1\t10\n\n";
  for (const Case& c : {Case{"10,005 blocks", blocks}, Case{"100,005 runs", runs}}) {
    SCOPED_TRACE(c.name);
    writeFile(fDir.file("many.txt"), c.text);
    EXPECT_FALSE(convert(kModeIndentText, fDir.file("many.txt"), eachCurvePanel()));
    ASSERT_FALSE(fBox->shown().empty());
    // The bounds follow the file's size: a few bytes per curve get far fewer than the most.
    const std::string& text = fBox->shown().back().text;
    EXPECT_NE(text.find("' holds more than "), std::string::npos) << text;
    EXPECT_NE(text.find(" runs of data lines, more than an inspection tells apart: its curves "
                        "cannot all be converted, so none is"),
              std::string::npos)
        << text;
    EXPECT_TRUE(filesWithExtension(".qvop").empty());
  }
}

}  // namespace
}  // namespace kvt::test
