// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook inspected before its conversion (the command line's --auto) is read once: the
// conversion takes the cells the inspection read, and writes what reading the file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "modeTestSupport.h"
#include "modes/multiCurveConversion.h"
#include "support/seriesWorkbook.h"
#include "support/tableWorkbook.h"

namespace kvt::test {
namespace {

// An indentation curve sheet: time in s, load in mN, depth in nm, the load scaled by aScale.
TSheetRows curveSheet(double aScale) {
  TSheetRows rows{{"Time (s)", "Load (mN)", "Depth (nm)"}};
  for (int t = 1; t <= 6; ++t) {
    rows.push_back(
        {std::to_string(t * 0.25), std::to_string(t * aScale + 0.125), std::to_string(t * 12.5)});
  }
  return rows;
}

class KnownWorkbook : public ModeTest {
 protected:
  // The curve files of the scratch folder by name, with their bytes; they are removed.
  std::map<std::string, std::string> takeCurveFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(fDir.path())) {
      if (e.path().extension() != ".qvop") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[e.path().filename().string()] = bytes.str();
    }
    for (const auto& [name, bytes] : files) std::filesystem::remove(fDir.path() / name);
    return files;
  }
};

TEST_F(KnownWorkbook, TheConversionUsesTheInspectedCellsAndWritesTheSameFiles) {
  struct Case {
    const char* name;
    int mode;
    bool eachSheet;
    std::function<std::string()> write;  // returns the workbook's path
  };
  const std::vector<Case> cases{
      {"series", kModeIndentSeriesExcel, false,
       [&] { return writeSeriesWorkbook(fDir.path(), "s", 3).file; }},
      {"first sheet", kModeIndentExcel, false,
       [&] {
         writeTableWorkbook(fDir.file("w.xls"), {{"A", curveSheet(1)}, {"B", curveSheet(2)}});
         return fDir.file("w.xls");
       }},
      {"each sheet", kModeIndentExcel, true,
       [&] {
         writeTableWorkbook(fDir.file("w.xls"), {{"A", curveSheet(1)}, {"B", curveSheet(2)}});
         return fDir.file("w.xls");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(fDir.path())) {
      std::filesystem::remove(e.path());
    }
    const std::string file = c.write();
    TPanelValues panel = indentationPanel();
    panel.eachSheet = c.eachSheet;
    ASSERT_TRUE(convert(c.mode, file, panel))
        << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
    const std::map<std::string, std::string> plain = takeCurveFiles();
    ASSERT_FALSE(plain.empty());

    std::shared_ptr<const excel::WorkbookData> book;
    const auto layout =
        std::make_shared<const TFileLayout>(inspectBeforeConversion(file, true, &book));
    ASSERT_TRUE(book);
    // The file is no workbook any more: only the cells read before can give the curves.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "no workbook\n";
    EXPECT_FALSE(convert(c.mode, file, panel));
    takeCurveFiles();
    const std::size_t shownBefore = fBox->shown().size();

    auto dialog = TScriptedOpenDialog::selecting({file});
    IConversionMode& mode = *fModes.at(static_cast<size_t>(c.mode));
    ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(panel, file, layout, book)))
        << (fBox->shown().size() == shownBefore ? "" : fBox->shown().back().text);
    mode.saveCurves();
    EXPECT_EQ(fBox->shown().size(), shownBefore);
    EXPECT_EQ(takeCurveFiles(), plain);
  }
}

TEST(InspectedWorkbookCells, OnlyAWorkbookInspectedGivesThem) {
  TempDir dir;
  const std::string text = dir.file("t.txt");
  std::ofstream(text) << "Time (s)\tLoad (mN)\tDepth (nm)\n1\t2\t3\n2\t3\t4\n";
  std::shared_ptr<const excel::WorkbookData> book;
  EXPECT_EQ(inspectBeforeConversion(text, false, &book).kind, TInspectedKind::text);
  EXPECT_FALSE(book);
  const auto series = writeSeriesWorkbook(dir.path(), "s", 2);
  EXPECT_EQ(inspectBeforeConversion(series.file, true, &book).kind, TInspectedKind::workbook);
  ASSERT_TRUE(book);
  // A file that is no readable workbook leaves none behind, also after one that was.
  std::ofstream(series.file, std::ios::binary | std::ios::trunc) << "PK\x03\x04 broken";
  inspectBeforeConversion(series.file, true, &book);
  EXPECT_FALSE(book);
}

}  // namespace
}  // namespace kvt::test
