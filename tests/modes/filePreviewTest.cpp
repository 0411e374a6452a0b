// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of an input file: the rows it shows, the choice the layout suggests, the user's
// changes of it, and the panel values it gives.
#include "modes/filePreview.h"

#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <string>
#include <vector>

#include "model/panelVocabulary.h"
#include "modes/conversionModeInterface.h"
#include "modes/layoutSettings.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Follows an input file to the panel values it gives. previewFile turns a file into sections of
// rows plus a suggestion, suggestedChoice joins that with the current panel values into a choice,
// and applyChoice writes the choice into panel values or refuses with an error. In between,
// assignColumn and changeMode edit the choice as a user would, while choiceOfPanel builds one from
// the panel alone. The WorkbookHead tests compare a read limited to the first rows with a read of
// the whole file. The helpers flatten a choice's columns, so that element k stands for file column
// k + 1.
std::vector<TQuantity> quantitiesOf(const std::vector<TColumnChoice>& aColumns) {
  std::vector<TQuantity> out;
  for (const TColumnChoice& c : aColumns) out.push_back(c.quantity);
  return out;
}

// A unit index counts within the unit list of its own quantity, so equal numbers can mean
// different units: 3 is nm for a depth but µN for a load.
std::vector<int> unitsOf(const std::vector<TColumnChoice>& aColumns) {
  std::vector<int> out;
  for (const TColumnChoice& c : aColumns) out.push_back(c.unitIndex);
  return out;
}

// Material constants and typed results that the choice must leave alone.
TPanelValues typedPanel() {
  TPanelValues v;
  v.indenterEmod = 1141;
  v.indenterNy = 0.07;
  v.sampleNy = 0.3;
  v.effEmod = 70;
  v.hardness = 2;
  return v;
}

TEST(FilePreview, TextTableShowsTitlesAsHeaderAndDataByLine) {
  const TFilePreview p = previewFile(test::dataFile("cli/indent.txt"));
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.sections.size(), 1u);
  const TPreviewSection& s = p.sections[0];
  EXPECT_EQ(s.role, TPreviewRole::curve);
  EXPECT_EQ(s.columnCount, 3);
  EXPECT_FALSE(s.truncated);
  // One title row and six data rows.
  ASSERT_EQ(s.rows.size(), 7u);
  EXPECT_TRUE(s.rows[0].header);
  EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"Time (s)", "Load (mN)", "Depth (nm)"}));
  for (size_t i = 1; i < s.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(s.rows[i].header);
    EXPECT_EQ(s.rows[i].line, static_cast<long>(i) + 1);
  }
  EXPECT_EQ(s.rows[5].cells, (std::vector<std::string>{"2", "3.75", "120.5"}));
  EXPECT_EQ(p.suggestion.modeIndex, kModeIndentText);
}

// The rows the conversion reads as no point are marked with the ledger's reason; points and
// header lines are not.
TEST(FilePreview, RowsThatAreNoPointAreMarked) {
  test::TempDir dir;
  const std::string file = dir.file("mid.txt");
  test::writeFile(file,
                  "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\nSegment 2\n2\t2\t20\n"
                  "3\t1\t15\nEND\n");
  const TFilePreview p = previewFile(file);
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.sections.size(), 1u);
  std::map<long, std::string> notes;
  // Keyed by file line, not by row index, so the checks hold wherever a row stands in the section.
  // A line the preview leaves out makes at() throw and fails the test.
  for (const TPreviewRow& r : p.sections[0].rows) notes[r.line] = r.ledgerNote;
  EXPECT_EQ(notes.at(1), "");
  EXPECT_EQ(notes.at(3), "");
  // rfind from position 0 returns 0 only when the note starts with "skipped"; the reason after
  // that word is left open.
  EXPECT_EQ(notes.at(4).rfind("skipped", 0), 0u) << notes.at(4);
  EXPECT_EQ(notes.at(6), "");
}

TEST(FilePreview, DataRowsAreBoundedAndTheRestIsMarkedTruncated) {
  test::TempDir dir;
  std::string text = "Time (s);Load (mN);Depth (nm)\n";
  for (int i = 0; i < 500; ++i) {
    text += std::to_string(i) + ";" + std::to_string(i * 2) + ";" + std::to_string(i * 3) + "\n";
  }
  test::writeFile(dir.file("long.txt"), text);
  const TFilePreview p = previewFile(dir.file("long.txt"), 10);
  ASSERT_EQ(p.sections.size(), 1u);
  const TPreviewSection& s = p.sections[0];
  ASSERT_EQ(s.rows.size(), 11u);  // the titles and 10 data rows
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.rows.back().line, 11);
  EXPECT_EQ(s.rows.back().cells, (std::vector<std::string>{"9", "18", "27"}));
}

TEST(FilePreview, BlocksShowEachWithItsOwnHeader) {
  test::TempDir dir;
  test::writeFile(dir.file("blocks.txt"),
                  "Sample A\n"
                  "Time (s)\tLoad (mN)\tDepth (nm)\n"
                  "0\t0\t0\n1\t1\t10\n2\t2\t20\n"
                  "\n"
                  "Sample B\n"
                  "Time (s)\tLoad (mN)\tDepth (nm)\n"
                  "0\t0\t0\n1\t1.5\t15\n");
  const TFilePreview p = previewFile(dir.file("blocks.txt"));
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.sections.size(), 2u);
  struct TExpected {
    long firstLine, titleLine, lastLine;
  };
  const TExpected expected[] = {{1, 2, 5}, {7, 8, 10}};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const TPreviewSection& s = p.sections[k];
    EXPECT_EQ(s.role, TPreviewRole::curve);
    ASSERT_FALSE(s.rows.empty());
    EXPECT_EQ(s.rows.front().line, expected[k].firstLine);
    EXPECT_EQ(s.rows.back().line, expected[k].lastLine);
    for (const TPreviewRow& r : s.rows) {
      EXPECT_EQ(r.header, r.line <= expected[k].titleLine) << "line " << r.line;
    }
  }
  // rows[0] is the name "Sample B", so the titles are in rows[1].
  EXPECT_EQ(p.sections[1].rows[1].cells[1], "Load (mN)");
}

TEST(FilePreview, SuggestedChoiceAndItsPanelValues) {
  const TFilePreview p = previewFile(test::dataFile("cli/indent.txt"));
  const TPreviewChoice c = suggestedChoice(p, typedPanel());
  EXPECT_EQ(c.modeIndex, kModeIndentText);
  EXPECT_EQ(quantitiesOf(c.curveColumns),
            (std::vector<TQuantity>{TQuantity::time, TQuantity::load, TQuantity::depth}));
  EXPECT_EQ(unitsOf(c.curveColumns), (std::vector<int>{0, 2, 3}));  // s, mN, nm

  TPanelValues v = typedPanel();
  // Starts from the wrong mode flag, so that applyChoice has to clear one flag as well as set the
  // other.
  v.modeIndSingleText = false;
  v.modeIndSingleExcel = true;
  std::string error;
  ASSERT_TRUE(applyChoice(c, v, error)) << error;
  EXPECT_TRUE(v.measurementIndentation);
  EXPECT_TRUE(v.modeIndSingleText);
  EXPECT_FALSE(v.modeIndSingleExcel);
  // Panel columns count from 1, while the choice's column vector counts from 0.
  EXPECT_EQ(v.timeColumn, 1);
  EXPECT_EQ(v.loadColumn, 2);
  EXPECT_EQ(v.depthColumn, 3);
  EXPECT_EQ(v.timeDimension, 0);
  EXPECT_EQ(v.loadDimension, 2);
  EXPECT_EQ(v.depthDimension, 3);
  // The file says nothing about these typed values, so they must come through unchanged.
  EXPECT_EQ(v.indenterEmod, 1141);
  EXPECT_EQ(v.effEmod, 70);
  EXPECT_EQ(v.hardness, 2);
}

// The panel's own values as the choice: applied over those values, every mode converts with
// the same columns, units and result rows; only rows the mode does not read may change.
TEST(FilePreview, PanelChoiceKeepsWhatEachModeConvertsWith) {
  struct TVariant {
    const char* name;
    bool effective;
    TContactInput contact;
    bool optionalNone;  // time, lateral force, post scan and positions "none"
  };
  const TVariant variants[] = {{"effective, hardness", true, TContactInput::hardness, false},
                               {"reduced, area", false, TContactInput::area, true},
                               {"reduced, radius", false, TContactInput::radius, false},
                               {"effective, radius", true, TContactInput::radius, true}};
  for (const TModeInfo* mode : modesInIndexOrder()) {
    const int index = static_cast<int>(mode->index);
    const bool scratch = mode->type == TMeasurementType::scratch;
    for (const TVariant& variant : variants) {
      SCOPED_TRACE(std::string(mode->settingsKey) + ", " + variant.name);
      TPanelValues v = typedPanel();
      TPanelAssignment modeOnly;
      // An assignment that carries nothing but the mode switches the panel to that mode before the
      // channel rows are filled in.
      modeOnly.modeIndex = index;
      std::string error;
      ASSERT_TRUE(applyAssignment(modeOnly, v, error)) << error;
      // Distinct columns and units off the defaults for every row.
      int column = 1;
      for (const TChannelRow& row : channelTable()) {
        // row.column and row.unit are pointers to members of TPanelValues, so one loop fills the
        // fields of every channel. The unit is set to the last entry of the row's list.
        v.*(row.column) = column++;
        v.*(row.unit) = static_cast<int>(unitItemsOf(row.dimension).size()) - 1;
        // The same panel row stands for different quantities in the two measurement types: the
        // load row, for example, holds the normal force of a scratch.
        const TQuantity q = rowQuantity(row, scratch);
        const bool optional = row.role == TChannelRole::position || q == TQuantity::time ||
                              q == TQuantity::lateralForce || q == TQuantity::postScan;
        if (variant.optionalNone && optional) v.*(row.column) = kColumnNone;
      }
      v.effectiveModulusInput = variant.effective;
      v.contactInput = variant.contact;

      const TPreviewChoice choice = choiceOfPanel(v, index);
      EXPECT_EQ(choice.modeIndex, index);
      // The choice is applied to a copy of the values it was built from, so any difference between
      // after and v comes from the round trip.
      TPanelValues after = v;
      ASSERT_TRUE(applyChoice(choice, after, error)) << error;
      EXPECT_EQ(checkedModeIndex(after), index);
      EXPECT_EQ(after.effectiveModulusInput, v.effectiveModulusInput);
      EXPECT_EQ(after.contactInput, v.contactInput);
      EXPECT_EQ(after.eachSheet, v.eachSheet);
      // Only one modulus and one contact quantity are in use at a time. Their rows must survive;
      // the result rows not selected may change.
      const TQuantity modulus =
          v.effectiveModulusInput ? TQuantity::effectiveModulus : TQuantity::reducedModulus;
      const TQuantity contact = v.contactInput == TContactInput::hardness ? TQuantity::hardness
                                : v.contactInput == TContactInput::area   ? TQuantity::contactArea
                                                                        : TQuantity::contactRadius;
      // Counts the rows really compared, so that a mode for which every row is skipped by mistake
      // cannot pass unnoticed.
      std::size_t kept = 0;
      for (const TChannelRow& row : channelTable()) {
        const TQuantity q = rowQuantity(row, scratch);
        bool read = false;
        for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
          const std::vector<TQuantity> quantities = choosableQuantities(index, role);
          // A row counts as read when the mode offers its quantity for curve or summary columns.
          // The unknown quantity is excluded because the lists contain it as "no assignment", and
          // it would match rows that have no quantity in this mode.
          read = read || (q != TQuantity::unknown &&
                          std::find(quantities.begin(), quantities.end(), q) != quantities.end());
        }
        // With the radius selected, for example, the hardness and area rows are skipped here even
        // in a mode that offers them.
        if (!read || (row.role == TChannelRole::result && q != modulus && q != contact)) continue;
        SCOPED_TRACE(row.id);
        EXPECT_EQ(after.*(row.column), v.*(row.column));
        // A channel without a column has no unit to keep, so its unit is not compared.
        if (v.*(row.column) != kColumnNone) {
          EXPECT_EQ(after.*(row.unit), v.*(row.unit));
        }
        ++kept;
      }
      // The text and workbook modes read their channels from the file; the QVF mode and the
      // series of text files read none of its columns.
      const bool readsColumns = index != kModeIndentQvf && index != kModeIndentSeriesExcelText;
      // A series mode must keep some rows even when it reads no curve columns, because its summary
      // columns count too.
      EXPECT_EQ(kept > 0, readsColumns || mode->group == TModeGroup::series);
    }
  }
}

// A file without a time column converts with the time "none"; measurement sheets of one layout
// without a summary are converted sheet by sheet, which the choice carries to the panel values.
TEST(FilePreview, NoTimeColumnAndEachSheetReachThePanelValues) {
  test::TempDir dir;
  // The depth stands before the load and there is no time title, so the time column must end as
  // "none" and not as a default number.
  test::writeFile(dir.path() / "dl.txt", "Depth (nm)\tLoad (mN)\n10\t1\n20\t2\n15\t1\n");
  const test::TSheetRows curve{
      {"Time (s)", "Load (mN)", "Depth (nm)"}, {"0.5", "1", "10"}, {"1", "2", "20"}};
  // Two sheets with the same titles and no summary sheet lead to eachSheet.
  test::writeTableWorkbook(dir.path() / "sheets.xls", {{"A", curve}, {"B", curve}});
  // The sheet "Chart" has a single column X and is no measurement, which leaves one curve sheet
  // and eachSheet false.
  test::writeTableWorkbook(dir.path() / "one.xls", {{"A", curve}, {"Chart", {{"X"}, {"1"}}}});
  struct Case {
    const char* file;
    int mode;
    int timeColumn;
    bool eachSheet;
  };
  for (const Case& c : {Case{"dl.txt", kModeIndentText, kColumnNone, false},
                        Case{"sheets.xls", kModeIndentExcel, 1, true},
                        Case{"one.xls", kModeIndentExcel, 1, false}}) {
    SCOPED_TRACE(c.file);
    const TPreviewChoice choice =
        suggestedChoice(previewFile((dir.path() / c.file).string()), typedPanel());
    EXPECT_EQ(choice.modeIndex, c.mode);
    EXPECT_EQ(choice.eachSheet, c.eachSheet);
    TPanelValues v = typedPanel();
    std::string error;
    ASSERT_TRUE(applyChoice(choice, v, error)) << error;
    EXPECT_EQ(v.timeColumn, c.timeColumn);
    EXPECT_EQ(v.eachSheet, c.eachSheet);
  }
}

TEST(FilePreview, ChangingAnAssignmentMovesTheChannel) {
  const TFilePreview p = previewFile(test::dataFile("cli/indent.txt"));
  TPreviewChoice c = suggestedChoice(p, typedPanel());
  // The load goes to column 3 (in µN): column 2 loses it, column 3 loses the depth.
  assignColumn(c, TPreviewRole::curve, 3, TQuantity::load, 3);
  // A quantity sits in one column and a column holds one quantity. Moving the load therefore
  // empties column 2 and drops the depth, which no column holds now.
  EXPECT_EQ(quantitiesOf(c.curveColumns),
            (std::vector<TQuantity>{TQuantity::time, TQuantity::unknown, TQuantity::load}));
  TPanelValues v = typedPanel();
  std::string error;
  // An indentation needs a depth column, so the choice is refused and the error names the missing
  // channel.
  EXPECT_FALSE(applyChoice(c, v, error));
  EXPECT_NE(error.find("depth column"), std::string::npos) << error;
  EXPECT_EQ(v.loadColumn, typedPanel().loadColumn);  // unchanged when refused

  assignColumn(c, TPreviewRole::curve, 2, TQuantity::depth, 2);  // µm
  // Applied to the same v that was refused before, so the refusal must not have left anything
  // behind that blocks a later success.
  ASSERT_TRUE(applyChoice(c, v, error)) << error;
  EXPECT_EQ(v.loadColumn, 3);
  EXPECT_EQ(v.loadDimension, 3);
  EXPECT_EQ(v.depthColumn, 2);
  EXPECT_EQ(v.depthDimension, 2);
}

TEST(FilePreview, ModeChangeCarriesCorrespondingChannels) {
  const TFilePreview p = previewFile(test::dataFile("cli/indent.txt"));
  TPreviewChoice c = suggestedChoice(p, typedPanel());
  changeMode(c, kModeScratchText);
  // Load becomes normal force and depth becomes penetration depth. Time has no counterpart in a
  // scratch, so column 1 falls back to unknown.
  EXPECT_EQ(quantitiesOf(c.curveColumns),
            (std::vector<TQuantity>{TQuantity::unknown, TQuantity::normalForce,
                                    TQuantity::penetrationDepth}));
  TPanelValues v = typedPanel();
  std::string error;
  // A scratch needs a path, and no column holds one after the mode change.
  EXPECT_FALSE(applyChoice(c, v, error));
  EXPECT_NE(error.find("path column"), std::string::npos) << error;

  assignColumn(c, TPreviewRole::curve, 1, TQuantity::path, 1);
  ASSERT_TRUE(applyChoice(c, v, error)) << error;
  EXPECT_TRUE(v.measurementScratch);
  EXPECT_TRUE(v.modeScrSingleText);
  // Normal force and penetration depth are stored in the panel's load and depth columns, which
  // both measurement types share.
  EXPECT_EQ(v.loadColumn, 2);
  EXPECT_EQ(v.depthColumn, 3);
  EXPECT_EQ(v.pathColumn, 1);
  // Optional channels no column holds are "none".
  EXPECT_EQ(v.lateralLoadColumn, kColumnNone);
  EXPECT_EQ(v.postScanColumn, kColumnNone);

  changeMode(c, kModeIndentText);
  // Changing back does not bring the time back: column 1 holds the path by now, which has no
  // counterpart in an indentation.
  EXPECT_EQ(quantitiesOf(c.curveColumns),
            (std::vector<TQuantity>{TQuantity::unknown, TQuantity::load, TQuantity::depth}));
}

TEST(FilePreview, ChoosableQuantitiesFollowTheModeAndTheTable) {
  // The expected lists are compared with their order. Where anything can be assigned, unknown
  // comes first, so that a column can be released; an empty list means that no column of that role
  // can be assigned.
  struct TCase {
    int mode;
    TPreviewRole role;
    std::vector<TQuantity> expected;
  };
  using Q = TQuantity;
  const TCase cases[] = {
      {kModeIndentText, TPreviewRole::curve, {Q::unknown, Q::load, Q::depth, Q::time}},
      {kModeScratchExcel,
       TPreviewRole::curve,
       {Q::unknown, Q::normalForce, Q::lateralForce, Q::penetrationDepth, Q::path, Q::postScan}},
      {kModeIndentQvf, TPreviewRole::curve, {}},
      {kModeIndentSeriesExcelText, TPreviewRole::curve, {}},
      {kModeIndentText, TPreviewRole::summary, {}},
      {kModeIndentSeriesExcel,
       TPreviewRole::summary,
       {Q::unknown, Q::effectiveModulus, Q::reducedModulus, Q::hardness, Q::contactArea,
        Q::contactRadius, Q::xPosition, Q::yPosition}},
      {kModeIndentText, TPreviewRole::other, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(choosableQuantities(c.mode, c.role), c.expected);
  }
}

TEST(FilePreview, SeriesWorkbookShowsEverySheetAndFillsTheResultColumns) {
  const TFilePreview p = previewFile(test::dataFile("cli/indent_series.xlsx"));
  ASSERT_TRUE(p.error.empty()) << p.error;
  ASSERT_EQ(p.sections.size(), 3u);
  EXPECT_EQ(p.sections[0].name, "Results");
  EXPECT_EQ(p.sections[0].role, TPreviewRole::summary);
  EXPECT_EQ(p.sections[1].role, TPreviewRole::curve);
  EXPECT_EQ(p.sections[2].role, TPreviewRole::curve);
  const TPreviewSection& test2 = p.sections[2];
  // The titles and three data rows.
  ASSERT_EQ(test2.rows.size(), 4u);
  EXPECT_TRUE(test2.rows[0].header);
  EXPECT_EQ(test2.rows[0].cells[2], "Depth (nm)");
  EXPECT_EQ(test2.rows[3].cells, (std::vector<std::string>{"1.5", "6", "60"}));

  TPanelValues panel = typedPanel();
  panel.effEmodUnit = 2;  // the summary shows no units: the panel's stay
  const TPreviewChoice c = suggestedChoice(p, panel);
  EXPECT_EQ(c.modeIndex, kModeIndentSeriesExcel);
  // The first summary column matches no quantity of the mode and stays unknown, but keeps its
  // place so that the later columns keep their numbers.
  EXPECT_EQ(quantitiesOf(c.summaryColumns),
            (std::vector<TQuantity>{TQuantity::unknown, TQuantity::xPosition, TQuantity::yPosition,
                                    TQuantity::hardness, TQuantity::effectiveModulus}));
  // Element 4 is the effective modulus, which takes the unit set in the panel above.
  EXPECT_EQ(c.summaryColumns[4].unitIndex, 2);

  TPanelValues v = panel;
  // Both selectors start opposite to what the summary holds, so applyChoice has to switch them to
  // effective modulus and hardness.
  v.effectiveModulusInput = false;
  v.contactInput = TContactInput::radius;
  std::string error;
  ASSERT_TRUE(applyChoice(c, v, error)) << error;
  EXPECT_TRUE(v.modeIndSeriesExcel);
  // Elements 4 and 3 of the summary columns become the panel columns 5 and 4.
  EXPECT_EQ(v.effEmodColumn, 5);
  EXPECT_EQ(v.hardnessColumn, 4);
  EXPECT_EQ(v.xPosColumn, 2);
  EXPECT_EQ(v.yPosColumn, 3);
  EXPECT_TRUE(v.effectiveModulusInput);
  EXPECT_EQ(v.contactInput, TContactInput::hardness);
  // Result columns no column holds use the typed results.
  EXPECT_EQ(v.redEmodColumn, kColumnNone);
  EXPECT_EQ(v.contactRadiusColumn, kColumnNone);
}

TEST(FilePreview, UnreadableFileGivesAnErrorAndNoSections) {
  // A failed read comes back as text in the result, with the sections left empty, so a caller can
  // tell it from a file without tables.
  const TFilePreview p = previewFile(test::dataFile("no/such/file.txt"));
  EXPECT_FALSE(p.error.empty());
  EXPECT_TRUE(p.sections.empty());
}

// The head of a workbook suggests what the whole workbook suggests.
TEST(WorkbookHead, SuggestsTheSettingsOfTheWholeWorkbook) {
  const char* fixtures[] = {"cli/indent_single.xlsx",         "cli/scratch_single.xlsx",
                            "cli/indent_series.xlsx",         "cli/scratch_series.xlsx",
                            "cli/indent_series_text.xlsx",    "inspect/tagged_series.xlsx",
                            "inspect/measurement_sheets.xlsx"};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    const std::string path = test::dataFile(name);
    const TFileLayout whole = inspectFile(path);
    // Reads at most the first 40 rows of a measurement sheet; the suggestion made from them must
    // equal the one made from all rows.
    const TFileLayout head = inspectWorkbookHead(path, 40);
    const TSuggestion a = suggestSettings(whole);
    const TSuggestion b = suggestSettings(head);
    EXPECT_EQ(b.modeIndex, a.modeIndex);
    EXPECT_EQ(settingsOf(b.assignment), settingsOf(a.assignment));
    EXPECT_EQ(b.missing, a.missing);
    // The sheet list must be complete although the rows are not.
    EXPECT_EQ(head.sheets, whole.sheets);
  }
}

TEST(WorkbookHead, ReadsOnlyTheFirstRowsButTheSummaryWhole) {
  const std::string path = test::dataFile("cli/indent_series.xlsx");
  std::shared_ptr<const excel::WorkbookData> book;
  // The limit of 2 counts sheet rows including the titles, which leaves one data row for each
  // measurement sheet.
  const TFileLayout head = inspectWorkbookHead(path, 2, &book);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(head.series.has_value());
  // Test 2 stands in row 3, beyond the limit, so finding it shows that the summary was not cut.
  EXPECT_EQ(head.series->listedTests, (std::vector<int>{1, 2}));  // summary rows 2 and 3
  for (const TTableInfo& t : head.tables) {
    // The summary sheet is read whole and does not follow the limit checked here.
    if (t.sheet == "Results") continue;
    SCOPED_TRACE(t.sheet);
    EXPECT_EQ(t.lastDataLine, 2);
    EXPECT_EQ(t.pointCount, 1);
  }
  // The layout has to say that it rests on part of the rows. One note with that wording is enough,
  // wherever it stands in the list.
  bool noted = false;
  for (const std::string& n : head.notes)
    noted = noted || n.find("first 2 rows") != std::string::npos;
  EXPECT_TRUE(noted);
}

TEST(WorkbookHead, TextFileIsInspectedWhole) {
  std::shared_ptr<const excel::WorkbookData> book;
  const TFileLayout head = inspectWorkbookHead(test::dataFile("cli/indent.txt"), 2, &book);
  // The workbook pointer stays null for a text file, where there is no workbook to hand back.
  EXPECT_EQ(book, nullptr);
  EXPECT_EQ(head.kind, TInspectedKind::text);
  ASSERT_EQ(head.tables.size(), 1u);
  // The limit of 2 has no effect on text: the last data line is 7, the end of the file.
  EXPECT_EQ(head.tables[0].lastDataLine, 7);
}

}  // namespace
}  // namespace kvt
