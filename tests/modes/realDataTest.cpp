// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of real instrument exports, end to end.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "curvefiles/iniFileCreator.h"
#include "errors/errorTypes.h"
#include "modeTestSupport.h"

namespace kvt::test {
namespace {

class RealDataTest : public ModeTest {
 protected:
  // A copy of a real export in the scratch folder; skips the test when it is not available.
  std::string copyReal(const std::string& aPath, const std::string& aAs) {
    const std::string source = realDataFile(aPath);
    if (!std::filesystem::exists(source)) return std::string();
    const std::string target = fDir.file(aAs);
    std::filesystem::copy_file(source, target);
    return target;
  }

  static IUVOIniFilePtr open(const std::string& aFile, const char* aSection) {
    auto ini = createIniFile(aFile);
    ini->setActiveSection(aSection);
    return ini;
  }
};

// G200 series: "Results" with test numbers stored as text, sheets "Test 001" .. "Test 012" in
// descending order, DBL_MAX in unused columns and about 50 empty rows after "END".
TEST_F(RealDataTest, G200SeriesWorkbook) {
  const std::string input = copyReal("g200-xls/Popin.xls", "Popin.xls");
  if (input.empty()) GTEST_SKIP() << "real data not available";
  TPanelValues panel = indentationPanel();
  panel.depthColumn = 2, panel.depthDimension = 3;  // Displacement Into Surface [nm]
  panel.loadColumn = 3, panel.loadDimension = 2;    // Load On Sample [mN]
  panel.timeColumn = 4, panel.timeDimension = 0;    // Time On Sample [s]
  panel.effEmodColumn = 2, panel.hardnessColumn = 3;
  panel.xPosColumn = 4, panel.yPosColumn = 7;
  ASSERT_TRUE(convert(kModeIndentSeriesExcel, input, panel))
      << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
  const auto files = filesWithExtension(".qvop");
  ASSERT_EQ(files.size(), 12u);
  EXPECT_EQ(files.front(), "Popin Test 1.qvop");
  auto ini = open(fDir.file("Popin Test 7.qvop"), "curve");
  const int points = ini->readIntegerValue("point_count", 0);
  EXPECT_GT(points, 100);
  EXPECT_EQ(ini->readIntegerValue("loadfactor", 0), -3);
  // No all-zero points survive (the empty rows after "END" are dropped).
  for (int i = 0; i < points; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_FALSE(ini->readDoubleValue("load_" + n, 1) == 0 &&
                 ini->readDoubleValue("depth_" + n, 1) == 0 &&
                 ini->readDoubleValue("time_" + n, 1) == 0)
        << i;
  }
  auto indenter = open(fDir.file("Popin Test 7.qvop"), "indenter");
  EXPECT_GT(indenter->readDoubleValue("hardness_value", 0), 0);
  EXPECT_GT(indenter->readDoubleValue("effective_e_value", 0), 0);
}

// The trimmed G200 example lists 16 tests but holds only two test sheets.
TEST_F(RealDataTest, G200SeriesWithMissingSheetsNamesTheSheet) {
  const std::string input = copyReal("g200-xls/Example.xls", "Example.xls");
  if (input.empty()) GTEST_SKIP() << "real data not available";
  TPanelValues panel = indentationPanel();
  panel.depthColumn = 2, panel.loadColumn = 3, panel.timeColumn = 4;
  EXPECT_FALSE(convert(kModeIndentSeriesExcel, input, panel));
  ASSERT_EQ(shownNumbers(), std::vector<int>{12});
  EXPECT_NE(fBox->shown()[0].text.find("Test 3"), std::string::npos) << fBox->shown()[0].text;
  EXPECT_TRUE(filesWithExtension(".qvop").empty());
}

// KLA InView series: numeric test numbers, "Test 1" .. "Test 8" not zero-padded.
TEST_F(RealDataTest, KlaSeriesWorkbook) {
  const std::string input = copyReal("kla-inview-xlsx/Tungsten_FrameStiffness.xlsx", "W.xlsx");
  if (input.empty()) GTEST_SKIP() << "real data not available";
  TPanelValues panel = indentationPanel();
  panel.depthColumn = 2, panel.depthDimension = 3;
  panel.loadColumn = 3, panel.loadDimension = 2;
  panel.timeColumn = 4, panel.timeDimension = 0;
  panel.effEmodColumn = 2, panel.hardnessColumn = 3;
  ASSERT_TRUE(convert(kModeIndentSeriesExcel, input, panel));
  EXPECT_EQ(filesWithExtension(".qvop").size(), 8u);
}

TEST_F(RealDataTest, HysitronTextFile) {
  const std::string input = copyReal("hysitron-txt/RobinSteel0000LC.txt", "Robin.txt");
  if (input.empty()) GTEST_SKIP() << "real data not available";
  TPanelValues panel = indentationPanel();
  panel.depthColumn = 1, panel.depthDimension = 3;  // Depth (nm)
  panel.loadColumn = 2, panel.loadDimension = 3;    // Load (µN)
  panel.timeColumn = 3, panel.timeDimension = 0;    // Time (s)
  ASSERT_TRUE(convert(kModeIndentText, input, panel));
  auto curve = fModes[kModeIndentText]->getIndentationCurves().at(0);
  EXPECT_GT(curve->getDepth()->getCount(), 4000);
  EXPECT_GE(curve->getDepth()->getValue(0), 0);  // the approach before contact is gone
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), -6);
  EXPECT_TRUE(std::filesystem::exists(fDir.file("Robin.qvop")));
}

// A force log with path, normal and lateral force; no depth or post-scan column.
TEST_F(RealDataTest, ScratchForceWorkbook) {
  const std::string input = copyReal("scratch-xlsx/12N-40Cr.xlsx", "12N.xlsx");
  if (input.empty()) GTEST_SKIP() << "real data not available";
  TPanelValues panel = scratchPanel();
  panel.pathColumn = 1, panel.pathDimension = 1;                // X (mm)
  panel.loadColumn = 2, panel.loadDimension = 1;                // Fn (N)
  panel.lateralLoadColumn = 4, panel.lateralLoadDimension = 1;  // Ft (N)
  panel.depthColumn = 7, panel.postScanColumn = 8;              // not in the sheet
  EXPECT_FALSE(convert(kModeScratchExcel, input, panel));
  ASSERT_FALSE(fBox->shown().empty());
  EXPECT_EQ(fBox->shown().back().number, kErrLoadFromSheet);
  EXPECT_NE(fBox->shown().back().text.find("column 7 is chosen, but the data have 6 columns"),
            std::string::npos)
      << fBox->shown().back().text;
  panel.depthColumn = kColumnNone, panel.postScanColumn = kColumnNone;  // zeros on purpose
  ASSERT_TRUE(convert(kModeScratchExcel, input, panel));
  auto curve = fModes[kModeScratchExcel]->getScratchCurves().at(0);
  EXPECT_EQ(curve->getNormalLoad()->getCount(), 1000);  // the title row is no point
  EXPECT_EQ(curve->getPenetrationDepth()->getMaximum(), 0);
  EXPECT_NEAR(curve->getNormalLoad()->getMaximum() *
                  std::pow(10.0, curve->getNormalLoad()->getUnit()->getScale()),
              12, 1);
}

}  // namespace
}  // namespace kvt::test
