// SPDX-License-Identifier: GPL-3.0-or-later
// What a plain conversion (a mode and columns, nothing detected) gives for shapes users meet at
// once: a single-sheet workbook mode reads its first sheet only unless each sheet is asked for,
// and a file without a time column converts with the time "none".
#include <gtest/gtest.h>

#include "errors/warnings.h"
#include "modeTestSupport.h"
#include "modes/inputChecks.h"
#include "support/tableWorkbook.h"

namespace kvt::test {
namespace {

// An indentation curve sheet: time in s, load in mN, depth in nm, the load scaled by aScale.
TSheetRows indentationSheet(double aScale) {
  TSheetRows rows{{"Time (s)", "Load (mN)", "Depth (nm)"}};
  for (int t = 1; t <= 5; ++t) {
    rows.push_back({std::to_string(t * 0.5), std::to_string(t * aScale), std::to_string(t * 10)});
  }
  return rows;
}

// A scratch sheet of the panel's five columns.
TSheetRows scratchSheet() {
  TSheetRows rows{{"Fn", "Ft", "Pd", "X", "Ps"}};
  for (int i = 0; i < 5; ++i) {
    rows.push_back({std::to_string(i * 1.5), std::to_string(i * 0.25), std::to_string(i * 12.5),
                    std::to_string(i * 10), std::to_string(i * 2.5)});
  }
  return rows;
}

const TSheetRows kChartTable{{"X", "Y"}, {"1", "2"}, {"3", "4"}};
const TSheetRows kSummary{{"Test", "X", "Y", "Hardness", "Modulus"},
                          {"5", "1", "2", "2.5", "200"},
                          {"6", "3", "4", "3", "210"}};

TEST_F(ModeTest, SingleSheetWorkbookModesReadTheFirstSheetUnlessEachSheetIsAsked) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::pair<std::string, TSheetRows>> sheets;
    bool eachSheet;
    std::vector<std::string> written;
    std::string notePart;  // "" when no note
  };
  const std::vector<Case> cases{
      {"measurement sheets around a summary",
       kModeIndentExcel,
       {{"Test 5", indentationSheet(1)}, {"Results", kSummary}, {"Test 6", indentationSheet(2)}},
       false,
       {"w.qvop"},
       "sheet \"Test 6\" holds curves too"},
      {"the same, each sheet",
       kModeIndentExcel,
       {{"Test 5", indentationSheet(1)}, {"Results", kSummary}, {"Test 6", indentationSheet(2)}},
       true,
       {"w Test 5.qvop", "w Test 6.qvop"},
       ""},
      {"each sheet leaves a sheet of other columns",
       kModeIndentExcel,
       {{"A", indentationSheet(1)}, {"B", indentationSheet(2)}, {"Chart", kChartTable}},
       true,
       {"w A.qvop", "w B.qvop"},
       "sheet \"Chart\" is not converted"},
      {"scratch sheet beside a chart table",
       kModeScratchExcel,
       {{"Scratch", scratchSheet()}, {"Sheet2", kChartTable}},
       false,
       {"w.qvskq"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(fDir.path())) {
      std::filesystem::remove(e.path());
    }
    const std::string file = fDir.file("w.xls");
    writeTableWorkbook(file, c.sheets);
    TPanelValues panel = c.mode == kModeScratchExcel ? scratchPanel() : indentationPanel();
    panel.eachSheet = c.eachSheet;
    TWarningCollector warnings;
    ASSERT_TRUE(convert(c.mode, file, panel))
        << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
    EXPECT_TRUE(fBox->shown().empty());
    EXPECT_EQ(filesWithExtension(c.mode == kModeScratchExcel ? ".qvskq" : ".qvop"), c.written);
    std::string all;
    for (const std::string& w : warnings.warnings()) all += w + "\n";
    if (c.notePart.empty()) {
      EXPECT_EQ(all, "");
    } else {
      EXPECT_NE(all.find(c.notePart), std::string::npos) << all;
    }
  }
  // The plain conversion took the first sheet's curve: its largest load is 5 mN, not 10.
  writeTableWorkbook(fDir.file("w.xls"),
                     {{"Test 5", indentationSheet(1)}, {"Test 6", indentationSheet(2)}});
  ASSERT_TRUE(convert(kModeIndentExcel, fDir.file("w.xls"), indentationPanel()));
  const auto curves = fModes.at(kModeIndentExcel)->getIndentationCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_DOUBLE_EQ(curves[0]->getMaxLoadInNewton(), 0.005);
}

TEST_F(ModeTest, TimeColumnNoneWritesZeros) {
  writeFile(fDir.path() / "dl.txt", "Depth (nm)\tLoad (mN)\n10\t1\n20\t2\n30\t3\n20\t1\n");
  TPanelValues panel = indentationPanel();
  panel.depthColumn = 1;
  panel.loadColumn = 2;
  panel.timeColumn = kColumnNone;
  panel.removeSurfaceDetection = false;
  checkInputs(*fModes.at(kModeIndentText), panel);
  ASSERT_TRUE(fBox->shown().empty()) << fBox->shown()[0].text;
  ASSERT_TRUE(convert(kModeIndentText, fDir.file("dl.txt"), panel));
  const auto curves = fModes.at(kModeIndentText)->getIndentationCurves();
  ASSERT_EQ(curves.size(), 1u);
  const IDataContainerPtr time = curves[0]->getTime();
  ASSERT_EQ(time->getCount(), 4);
  for (int i = 0; i < time->getCount(); ++i) EXPECT_EQ(time->getValue(i), 0);
  EXPECT_DOUBLE_EQ(curves[0]->getMaxLoadInNewton(), 0.003);
  // Load and depth still refuse "none"; "none" twice is no duplicate.
  panel.depthColumn = kColumnNone;
  EXPECT_FALSE(convert(kModeIndentText, fDir.file("dl.txt"), panel));
  EXPECT_NE(fBox->shown().back().text.find("the depth column is \"none\""), std::string::npos);
}

}  // namespace
}  // namespace kvt::test
