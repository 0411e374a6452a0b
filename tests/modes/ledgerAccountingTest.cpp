// SPDX-License-Identifier: GPL-3.0-or-later
// Every data line of a text file's ledger ends up a point: the curves converted with the
// detected settings, each on its own, hold as many points (before the zero rows are cleaned)
// as the inspection found data lines, and every line the ledger does not give a curve is named.
#include <gtest/gtest.h>

#include <filesystem>

#include "errors/warnings.h"
#include "inspect/fileInspection.h"
#include "modeTestSupport.h"
#include "modes/layoutSettings.h"
#include "support/tableWorkbook.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// The inputs: the text fixtures, the text exports of the real-data folder, and the shapes whose
// lines the inspection once cut off.
std::vector<std::pair<std::string, std::string>> ledgerInputs() {
  std::vector<std::pair<std::string, std::string>> inputs;
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(KVT_TEST_DATA), fs::path(KVT_REALDATA)}) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".txt" || ext == ".hld" || ext == ".csv")) {
        files.push_back(e.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) inputs.emplace_back(f.filename().string(), readFile(f.string()));
  const std::string titles = "Time (s)\tLoad (mN)\tDepth (nm)\n";
  const std::string rows = "0\t0\t0\n1\t1\t10\n2\t2\t20\n";
  const std::string more = "3\t3\t30\n4\t2\t25\n5\t1\t20\n";
  inputs.emplace_back("segment.txt", titles + rows + "Segment 2\n" + more);
  inputs.emplace_back("comment.txt", titles + rows + "# hold\n" + more);
  inputs.emplace_back("titles.txt", titles + rows + titles + "(s)\t(mN)\t(nm)\n" + more);
  inputs.emplace_back("dash.txt", titles + rows + "2.5\t-\t22\n" + more);
  inputs.emplace_back("untitled.txt", titles + rows + "\n\n" + more);
  inputs.emplace_back("appended.txt",
                      "Sample A\n" + titles + rows + more + "Sample A\n" + titles + rows + more);
  inputs.emplace_back("other_table.txt", titles + rows + more + "\nResults\nE\tH\n200\t5\n");
  return inputs;
}

class LedgerAccounting : public ModeTest {};

TEST_F(LedgerAccounting, EveryDataLineIsAPointOrNamed) {
  int checked = 0;
  for (const auto& [name, text] : ledgerInputs()) {
    SCOPED_TRACE(name);
    const std::string file = fDir.file(name);
    writeFile(file, text);
    const TFileLayout layout = inspectFile(file);
    if (layout.kind != TInspectedKind::text || layout.curves.empty()) continue;
    const TSuggestion suggestion = suggestSettings(layout);
    if (!suggestion.missing.empty() || suggestion.modeIndex < 0) continue;
    TPanelValues panel =
        suggestion.modeIndex == kModeScratchText ? scratchPanel() : indentationPanel();
    std::string error;
    ASSERT_TRUE(applyAssignment(suggestion.assignment, panel, error)) << error;
    panel.removeSurfaceDetection = false;
    TWarningCollector warnings;
    const bool ok = convert(suggestion.modeIndex, file, panel);
    for (const std::string& w : warnings.warnings()) {
      EXPECT_EQ(w.find("where the inspection found"), std::string::npos) << w;
    }
    if (!ok) continue;
    ++checked;
    // Data lines of the ledger outside every converted curve are named in a warning.
    long leftOut = 0;
    for (const TLedgerRange& r : layout.ledger) leftOut += r.role == TLineRole::leftOut;
    long named = 0;
    for (const std::string& w : warnings.warnings()) named += w.find("not converted") != w.npos;
    EXPECT_EQ(named, leftOut);
    for (const std::string& old : filesWithExtension(".qvop")) fs::remove(fDir.file(old));
    for (const std::string& old : filesWithExtension(".qvskq")) fs::remove(fDir.file(old));
  }
  EXPECT_GE(checked, 7);
}

}  // namespace
}  // namespace kvt::test

namespace kvt::test {
namespace {

// A sheet's rows as they come: a text row, a row of placeholders or an empty row inside the
// data keeps the rows after it in the curve, plainly and as detected, or is named.
TEST_F(LedgerAccounting, SheetRowsInsideTheDataStayInTheCurve) {
  const std::vector<std::string> titles{"Time (s)", "Load (mN)", "Depth (nm)"};
  const TSheetRows head{titles, {"0", "0", "0"}, {"1", "1", "10"}, {"2", "2", "20"}};
  const TSheetRows tail{{"3", "3", "30"}, {"4", "2", "25"}, {"5", "1", "20"}};
  struct Case {
    const char* name;
    std::vector<std::string> inside;
    long points;  // after the zero row
  };
  for (const Case& c :
       {Case{"text row", {"Segment 2"}, 5}, Case{"placeholders", {"-", "-", "-"}, 5},
        Case{"empty row", {}, 5}, Case{"placeholder beside values", {"2.5", "n/a", "22"}, 6}}) {
    SCOPED_TRACE(c.name);
    TSheetRows rows = head;
    rows.push_back(c.inside);
    rows.insert(rows.end(), tail.begin(), tail.end());
    const std::string file = fDir.file("s.xls");
    writeTableWorkbook(file, {{"Data", rows}});
    for (bool detected : {false, true}) {
      SCOPED_TRACE(detected ? "detected" : "plain");
      TPanelValues panel = indentationPanel();
      panel.removeSurfaceDetection = false;
      panel.eachCurve = detected;
      panel.eachSheet = detected;
      TWarningCollector warnings;
      ASSERT_TRUE(convert(kModeIndentExcel, file, panel))
          << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
      long points = 0;
      for (const auto& curve : fModes[kModeIndentExcel]->getIndentationCurves())
        points += curve->getLoad()->getCount();
      EXPECT_EQ(points, c.points) << testing::PrintToString(warnings.warnings());
      for (const std::string& old : filesWithExtension(".qvop")) fs::remove(fDir.file(old));
    }
  }
}

// The inspection counts columns as the conversion does: a titled column that is empty in every
// data line is no column to a conversion that takes a run of tabs for one separator.
TEST_F(LedgerAccounting, ATitledColumnEmptyInEveryLineIsNotCounted) {
  const std::string file = fDir.file("note.txt");
  writeFile(
      file,
      "Time (s)\tLoad (mN)\tNote\tDepth (nm)\n0\t0\t\t0\n1\t1\t\t10\n2\t2\t\t20\n3\t1\t\t15\n");
  const TFileLayout layout = inspectFile(file);
  ASSERT_EQ(layout.curves.size(), 1u);
  EXPECT_EQ(layout.curves[0].channels.depth.column, 3);
  const TSuggestion suggestion = suggestSettings(layout);
  TPanelValues panel = indentationPanel();
  std::string error;
  ASSERT_TRUE(applyAssignment(suggestion.assignment, panel, error)) << error;
  ASSERT_TRUE(convert(kModeIndentText, file, panel))
      << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
  const auto curves = fModes[kModeIndentText]->getIndentationCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->getDepth()->values(), (std::vector<double>{10, 20, 15}));
}

}  // namespace
}  // namespace kvt::test
