// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a previewed file: the curve files by name and the values that go into each,
// typed or read; what stops Convert; and chosen columns whose titles say otherwise.
#include "modes/conversionPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/numberText.h"
#include "modes/conversionModeInterface.h"
#include "modes/modeTable.h"
#include "support/seriesWorkbook.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Material constants set; the typed results of an earlier conversion (200 GPa, 5 GPa).
TPanelValues typedPanel() {
  TPanelValues v;
  v.indenterEmod = 1141;
  v.indenterNy = 0.07;
  v.sampleNy = 0.3;
  v.effEmod = 200;
  v.hardness = 5;
  return v;
}

// The panel values the preview's suggested choice gives, starting as the preview does.
// aCurveColumns: time, load and depth columns to choose over the suggestion (0: keep it).
TPanelValues chosenValues(const TPreviewedFile& aFile, const TPanelValues& aPanel, int aTime = 0,
                          int aLoad = 0, int aDepth = 0) {
  TPreviewChoice choice = suggestedChoice(aFile.preview, aPanel);
  // Columns chosen by the user: the mode, which the titles did not tell, is the series'.
  if (aTime > 0) changeMode(choice, kModeIndentSeriesExcel);
  if (aTime > 0) assignColumn(choice, TPreviewRole::curve, aTime, TQuantity::time, 0);
  if (aLoad > 0) assignColumn(choice, TPreviewRole::curve, aLoad, TQuantity::load, 2);
  if (aDepth > 0) assignColumn(choice, TPreviewRole::curve, aDepth, TQuantity::depth, 3);
  TPanelValues v = startingValues(aPanel, choice.modeIndex);
  std::string error;
  EXPECT_TRUE(applyChoice(choice, v, error)) << error;
  return v;
}

std::vector<std::string> namesOf(const TConversionPlan& aPlan) {
  std::vector<std::string> names;
  for (const TPlannedFile& f : aPlan.files) names.push_back(f.name);
  return names;
}

const TPlannedValue* valueOf(const TPlannedFile& aFile, const std::string& aWhat) {
  for (const TPlannedValue& v : aFile.values)
    if (v.what == aWhat) return &v;
  return nullptr;
}

bool anyContains(const std::vector<std::string>& aTexts, const std::string& aPart) {
  for (const std::string& t : aTexts)
    if (t.find(aPart) != std::string::npos) return true;
  return false;
}

class ConversionPlan : public ::testing::Test {
 protected:
  test::TempDir temp;
  std::filesystem::path dir = temp.path();
  std::string write(const std::string& aName, const std::string& aText) {
    const std::string path = (dir / aName).string();
    std::ofstream(path, std::ios::binary) << aText;
    return path;
  }
};

// A series whose summary has no result columns: results typed for an earlier file are not
// taken over; Convert waits for typed ones, which then go into every curve file.
TEST_F(ConversionPlan, SeriesWithoutResultColumnsAsksForTypedResults) {
  const test::TSeriesWorkbook book = test::writeSeriesWorkbook(dir, "s", 3);
  const TPreviewedFile file = previewForConversion(book.file);
  ASSERT_TRUE(file.preview.error.empty()) << file.preview.error;
  // The curve sheets title only two of their three columns.
  TPanelValues v = chosenValues(file, typedPanel(), 1, 2, 3);
  ASSERT_EQ(checkedModeIndex(v), kModeIndentSeriesExcel);
  EXPECT_EQ(v.effEmod, 0);
  EXPECT_EQ(v.hardness, 0);

  TConversionPlan plan = planConversion(file, v);
  EXPECT_EQ(namesOf(plan),
            (std::vector<std::string>{"s Test 1.qvop", "s Test 2.qvop", "s Test 3.qvop"}));
  EXPECT_TRUE(plan.typedModulus);
  EXPECT_TRUE(plan.typedContact);
  EXPECT_TRUE(anyContains(plan.problems, "type the effective modulus: 3 curve files"));
  EXPECT_TRUE(anyContains(plan.problems, "type the hardness"));

  v.effEmod = 170;
  v.hardness = 3;
  plan = planConversion(file, v);
  EXPECT_TRUE(plan.problems.empty()) << plan.problems.front();
  for (const TPlannedFile& f : plan.files) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(valueOf(f, "effective modulus"), nullptr);
    EXPECT_EQ(valueOf(f, "effective modulus")->value, "170 GPa");
    EXPECT_EQ(valueOf(f, "effective modulus")->source, TValueSource::typed);
    EXPECT_EQ(valueOf(f, "hardness")->value, "3 GPa");
  }
}

// A series with result and position columns: each file's values come from its summary row.
TEST_F(ConversionPlan, SeriesValuesComeFromTheSummaryRows) {
  const TPreviewedFile file = previewForConversion(test::dataFile("cli/indent_series.xlsx"));
  const TPanelValues v = chosenValues(file, typedPanel());
  const TConversionPlan plan = planConversion(file, v);
  EXPECT_TRUE(plan.problems.empty());
  EXPECT_FALSE(plan.typedModulus);
  ASSERT_EQ(namesOf(plan),
            (std::vector<std::string>{"indent_series Test 1.qvop", "indent_series Test 2.qvop"}));
  const TPlannedFile& first = plan.files.front();
  const TPlannedValue* x = valueOf(first, "x position");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->source, TValueSource::column);
  EXPECT_EQ(x->value, "10 mm");  // the panel's unit: the title states none
  EXPECT_EQ(x->from, "column 2 of \"Results\"");
  ASSERT_NE(valueOf(first, "effective modulus"), nullptr);
  EXPECT_EQ(valueOf(first, "effective modulus")->value, "200 GPa");
  EXPECT_EQ(valueOf(first, "hardness")->value, "2.5 GPa");
}

// Measurements the summary lists without a sheet stop Convert unless they are skipped.
TEST_F(ConversionPlan, MissingMeasurementsNeedSkipping) {
  const test::TSheetRows curve{
      {"Time (s)", "Load (mN)", "Depth (nm)"}, {"1", "2", "3"}, {"2", "4", "6"}};
  const test::TSheetRows results{{"Test", "X (µm)", "Y (µm)", "HIT (GPa)", "EIT (GPa)"},
                                 {"1", "1", "2", "3", "150"},
                                 {"2", "1", "2", "3", "150"},
                                 {"3", "1", "2", "3", "150"}};
  const std::string path = (dir / "gap.xls").string();
  test::writeTableWorkbook(path, {{"Results", results}, {"Test 1", curve}, {"Test 3", curve}});
  const TPreviewedFile file = previewForConversion(path);
  TPanelValues v = chosenValues(file, typedPanel());
  TConversionPlan plan = planConversion(file, v);
  EXPECT_EQ(plan.missingMeasurements, (std::vector<std::string>{"Test 2"}));
  EXPECT_TRUE(anyContains(plan.problems, "Skip missing measurements"));
  EXPECT_EQ(namesOf(plan), (std::vector<std::string>{"gap Test 1.qvop", "gap Test 3.qvop"}));
  v.skipMissingMeasurements = true;
  plan = planConversion(file, v);
  EXPECT_TRUE(plan.problems.empty());
}

// A text file of blocks: a curve file per block; a block's stated results replace the typed
// ones (the plane-strain modulus as E with the sample's ratio), a block without them takes
// the typed ones.
TEST_F(ConversionPlan, BlocksTakeTheirStatedResults) {
  const TPreviewedFile file = previewForConversion(test::dataFile("cli/blocks.txt"));
  const TPanelValues v = chosenValues(file, typedPanel());
  const TConversionPlan plan = planConversion(file, v);
  ASSERT_EQ(namesOf(plan), (std::vector<std::string>{"blocks Curve 1.qvop", "blocks Curve 2.qvop",
                                                     "blocks Curve 3.qvop"}));
  const TPlannedValue* e1 = valueOf(plan.files[0], "effective modulus");
  ASSERT_NE(e1, nullptr);
  EXPECT_EQ(e1->source, TValueSource::stated);
  EXPECT_EQ(e1->value, formatDouble(83.7 * (1 - 0.3 * 0.3), '.') + " GPa");
  EXPECT_EQ(valueOf(plan.files[0], "hardness")->value, "8.5536 GPa");
  EXPECT_EQ(valueOf(plan.files[2], "effective modulus")->source, TValueSource::typed);
  EXPECT_EQ(valueOf(plan.files[2], "effective modulus")->value, "200 GPa");
  EXPECT_TRUE(plan.typedModulus);  // the third block takes the typed modulus
  EXPECT_EQ(valueOf(plan.files[1], "x position")->value, "0 mm");
}

// Material constants the mode writes must be typed; a single-sheet workbook mode names its
// curve files after the sheets only when each sheet is chosen.
TEST_F(ConversionPlan, ConstantsAndSheetNames) {
  const test::TSheetRows curve{
      {"Time (s)", "Load (mN)", "Depth (nm)"}, {"1", "2", "3"}, {"2", "4", "6"}};
  const std::string path = (dir / "w.xls").string();
  test::writeTableWorkbook(path, {{"A", curve}, {"B", curve}});
  const TPreviewedFile file = previewForConversion(path);
  TPanelValues v = chosenValues(file, typedPanel());
  ASSERT_EQ(checkedModeIndex(v), kModeIndentExcel);
  v.eachSheet = true;
  EXPECT_EQ(namesOf(planConversion(file, v)), (std::vector<std::string>{"w A.qvop", "w B.qvop"}));
  v.eachSheet = false;
  EXPECT_EQ(namesOf(planConversion(file, v)), (std::vector<std::string>{"w.qvop"}));
  v.indenterEmod = 0;
  v.sampleNy = 0;
  const TConversionPlan plan = planConversion(file, v);
  EXPECT_TRUE(plan.materialConstants);
  EXPECT_TRUE(anyContains(plan.problems, "indenter's modulus"));
  EXPECT_TRUE(anyContains(plan.problems, "sample's Poisson's ratio"));
  EXPECT_FALSE(anyContains(plan.problems, "indenter's Poisson's ratio"));
}

// Chosen columns whose titles say otherwise, one case per kind of contradiction.
TEST_F(ConversionPlan, ColumnContradictionsWithTitles) {
  const std::string path =
      write("units.txt",
            "Time (s)\tLoad (µN)\tDepth (V)\tDepth (nm)\n0\t1\t2\t3\n1\t2\t3\t4\n2\t3\t4\t5\n");
  const TFilePreview p = previewFile(path);
  ASSERT_TRUE(p.error.empty()) << p.error;
  struct {
    const char* name;
    int column;
    TQuantity quantity;
    int unit;
    const char* expected;  // "" none
  } cases[] = {
      {"load read in the title's unit", 2, TQuantity::load, 3, ""},
      {"load read as mN though titled in µN", 2, TQuantity::load, 2, "1000 times too large"},
      {"load read as nN though titled in µN", 2, TQuantity::load, 4, "1000 times too small"},
      {"depth in volts", 3, TQuantity::depth, 1, "which is no length"},
      {"a depth title chosen as load", 4, TQuantity::load, 2, "titled as the depth"},
      {"time in the title's unit", 1, TQuantity::time, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPreviewChoice choice;
    choice.modeIndex = kModeIndentText;
    assignColumn(choice, TPreviewRole::curve, c.column, c.quantity, c.unit);
    const std::vector<TColumnContradiction> found = columnContradictions(p, choice);
    if (c.expected[0] == '\0') {
      EXPECT_TRUE(found.empty()) << found.front().text;
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].column, c.column);
    EXPECT_EQ(found[0].role, TPreviewRole::curve);
    EXPECT_NE(found[0].text.find(c.expected), std::string::npos) << found[0].text;
  }
}

}  // namespace
}  // namespace kvt
