// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "errors/errorTypes.h"
#include "modeTestSupport.h"
#include "model/numberText.h"
#include "modes/conversionModes.h"

namespace kvt::test {
namespace {

// Set KVT_UPDATE_GOLDEN=1 to rewrite the golden files from the current output (then review
// every changed file by hand before committing it).
bool updateGolden() { return std::getenv("KVT_UPDATE_GOLDEN") != nullptr; }

// Compares a written curve file byte for byte with its golden file, aGolden being its name below
// modes/golden/. In update mode the golden file is replaced before the comparison, which then sets
// the output against its own copy and passes, so a run in that mode checks nothing about the
// content.
void expectGolden(const std::string& aWritten, const std::string& aGolden) {
  const std::string golden = dataFile("modes/golden/" + aGolden);
  if (updateGolden()) {
    // copy_file creates no missing parent folders, so the first golden file in a new folder needs
    // this step.
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    // Without overwrite_existing, copy_file reports an error when the golden file is already
    // there, which is the normal case in an update.
    std::filesystem::copy_file(aWritten, golden, std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(readFile(aWritten), readFile(golden)) << aWritten << " differs from " << golden;
}

// One successful conversion. The name becomes the suffix of the test's name, so it must be unique
// in the suite and hold only letters and digits. The scratch flag picks the panel values and also
// decides which of the mode's two curve lists must be filled.
struct GoldenCase {
  const char* name;
  int mode;
  bool scratch;
  // Entries after the first are not passed to the conversion; they are copied beside the input so
  // that a workbook naming text files can find them.
  std::vector<std::string> fixtures;  // the first is the input
  std::vector<std::string> outputs;   // written files, in order; golden file = same name
};

// WithParamInterface is used instead of TestWithParam because ModeTest already is a gtest Test;
// TestWithParam would bring in a second Test base.
class ConversionGolden : public ModeTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ConversionGolden, WritesByteExactCurveFiles) {
  const GoldenCase& c = GetParam();
  // Set before converting, so that the byte comparison is made with a point as the decimal
  // separator.
  setDecimalSeparator('.');
  std::vector<std::string> copies;
  for (const auto& f : c.fixtures) {
    // "src=dst" copies a fixture under another name.
    const auto eq = f.find('=');
    // For "indent.txt=probe_1.txt" eq is 10: the first ten characters name the fixture and the
    // text from position 11 on is the name of the copy. Without "=" the fixture keeps its own
    // name.
    copies.push_back(eq == std::string::npos ? copyFixture(f)
                                             : copyFixture(f.substr(0, eq), f.substr(eq + 1)));
  }
  TPanelValues panel = c.scratch ? scratchPanel() : indentationPanel();
  // By now all fixtures have been copied, which a series reading text files depends on. ASSERT
  // ends the test here on failure, since the checks below need the loaded curves and the written
  // files.
  ASSERT_TRUE(convert(c.mode, copies.front(), panel));
  EXPECT_TRUE(fBox->shown().empty());

  // The kMode constants serve as indexes into fModes, so their values must follow the order of
  // that list.
  IConversionMode& mode = *fModes[static_cast<size_t>(c.mode)];
  // Compares the order as well as the names: a series must list its curves in the order given in
  // the case.
  EXPECT_EQ(mode.getCurveNames(), c.outputs);
  EXPECT_EQ(mode.getCurveFileNames().size(), c.outputs.size());
  EXPECT_EQ(c.scratch ? mode.getScratchCurves().size() : mode.getIndentationCurves().size(),
            c.outputs.size());
  // A mode fills one kind of curve only; the list of the other kind has to stay empty.
  EXPECT_TRUE(c.scratch ? mode.getIndentationCurves().empty() : mode.getScratchCurves().empty());
  for (const auto& out : c.outputs) expectGolden(fDir.file(out), out);
}

// The .xls and .xlsx cases of a kind name the same output and so share one golden file, which each
// of them rewrites in update mode. Series outputs keep the test's label as it is spelled, leading
// zeros included ("Test 01", "Test 003"), and the numbers may have gaps (1, 2, 4).
INSTANTIATE_TEST_SUITE_P(
    AllModes, ConversionGolden,
    ::testing::Values(
        GoldenCase{"IndentText", kModeIndentText, false, {"indent.txt"}, {"indent.qvop"}},
        GoldenCase{"IndentQvf", kModeIndentQvf, false, {"curve.qvf"}, {"curve.qvop"}},
        GoldenCase{"IndentExcelXlsx",
                   kModeIndentExcel,
                   false,
                   {"indent_single.xlsx"},
                   {"indent_single.qvop"}},
        // The .xls copy of the same workbook converts to the same bytes.
        GoldenCase{"IndentExcelXls",
                   kModeIndentExcel,
                   false,
                   {"indent_single.xls"},
                   {"indent_single.qvop"}},
        GoldenCase{"IndentSeriesExcel",
                   kModeIndentSeriesExcel,
                   false,
                   {"indent_series.xlsx"},
                   {"indent_series Test 1.qvop", "indent_series Test 2.qvop",
                    "indent_series Test 4.qvop"}},
        GoldenCase{"IndentSeriesExcelText",
                   kModeIndentSeriesExcelText,
                   false,
                   {"indent_series_text.xlsx", "indent.txt=probe_1.txt", "scratch.txt=probe_2.txt"},
                   {"probe_1.qvop", "probe_2.qvop"}},
        GoldenCase{"ScratchText", kModeScratchText, true, {"scratch.txt"}, {"scratch.qvskq"}},
        GoldenCase{"ScratchExcelXlsx",
                   kModeScratchExcel,
                   true,
                   {"scratch_single.xlsx"},
                   {"scratch_single.qvskq"}},
        GoldenCase{"ScratchExcelXls",
                   kModeScratchExcel,
                   true,
                   {"scratch_single.xls"},
                   {"scratch_single.qvskq"}},
        GoldenCase{"ScratchSeriesExcel",
                   kModeScratchSeriesExcel,
                   true,
                   {"scratch_series.xlsx"},
                   {"scratch_series Test 01.qvskq", "scratch_series Test 2.qvskq",
                    "scratch_series Test 003.qvskq"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One conversion that must fail. The error number has to match exactly, while addText need only
// occur somewhere in the message, so a case can pin down the telling part, such as a file name or
// a line number, without fixing the whole wording.
struct FailureCase {
  const char* name;
  int mode;
  bool scratch;
  std::string fixture;  // "src=dst", a fixture name, or "@bytes" for a file with these bytes
  int error;
  std::string addText;  // part of the additional text
};

class ConversionFailure : public ModeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConversionFailure, PostsOneNumberedErrorAndWritesNothing) {
  const FailureCase& c = GetParam();
  std::string input;
  // rfind with position 0 can match only at the start, so this is a test for the prefix "@".
  if (c.fixture.rfind("@", 0) == 0) {
    // The case's name goes into the file name, without an extension. ScratchExcelBinary relies on
    // this: it expects "inputScratchExcelBinary" in the message, which proves that the error names
    // the input file.
    input = fDir.file("input" + std::string(c.name));
    // Drops the "@" and writes the rest unchanged; for a fixture of just "@" the rest is empty,
    // which gives an empty file.
    writeFile(input, c.fixture.substr(1));
  } else {
    const auto eq = c.fixture.find('=');
    input = eq == std::string::npos
                ? copyFixture(c.fixture)
                : copyFixture(c.fixture.substr(0, eq), c.fixture.substr(eq + 1));
  }
  const auto before = std::filesystem::directory_iterator(fDir.path());
  // Counted after the input has been put in place, so the input is part of both counts and only
  // files added by the conversion make a difference.
  const size_t filesBefore = std::distance(before, std::filesystem::directory_iterator());

  EXPECT_FALSE(convert(c.mode, input, c.scratch ? scratchPanel() : indentationPanel()));
  // ASSERT, because the next lines index the first message and would read past the end of an empty
  // list. Exactly one message is wanted: a failure must not be reported twice.
  ASSERT_EQ(fBox->shown().size(), 1u);
  EXPECT_EQ(fBox->shown()[0].number, c.error);
  EXPECT_NE(fBox->shown()[0].text.find(c.addText), std::string::npos) << fBox->shown()[0].text;
  const size_t filesAfter = std::distance(std::filesystem::directory_iterator(fDir.path()),
                                          std::filesystem::directory_iterator());
  EXPECT_EQ(filesAfter, filesBefore);
}

// The length is passed explicitly because the data contain zero bytes; built from the bare
// literal, the string would end after the first four characters. The cases append it to a
// std::string, which keeps the zero bytes too.
const std::string kBinary("PK\x03\x04\x00\x00\xff\xfe garbage \x01\x02", 18);

INSTANTIATE_TEST_SUITE_P(
    AllModes, ConversionFailure,
    ::testing::Values(
        FailureCase{"TextEmpty", kModeIndentText, false, "@", 13, "no data line"},
        FailureCase{"TextBinary", kModeIndentText, false, "@" + kBinary, 13, "binary data"},
        FailureCase{"TextIsWorkbook", kModeIndentText, false, "indent_single.xlsx=w.txt", 13,
                    "w.txt': not a text file"},
        FailureCase{"TextOnlyHeader", kModeIndentText, false, "@depth\tload\n", 13, "no data line"},
        FailureCase{"TextTooManyFields", kModeIndentText, false, "@1\t2\t3\n1\t2\t3\t4\n", 13,
                    "line 2"},
        FailureCase{"QvfCountZero", kModeIndentQvf, false, "count0.qvf", 13,
                    "count0.qvf': no curve points: \"count\" in [setting] is 0"},
        FailureCase{"QvfCountHuge", kModeIndentQvf, false, "count_huge.qvf", 13, "count"},
        FailureCase{"QvfEmpty", kModeIndentQvf, false, "@", 13, "has no section [setting]"},
        FailureCase{"ExcelIsText", kModeIndentExcel, false, "indent.txt=t.xlsx", 12,
                    "not an Excel workbook"},
        FailureCase{"ExcelEmpty", kModeIndentExcel, false, "@", 12, "not an Excel workbook"},
        FailureCase{"SeriesMissingSheet", kModeIndentSeriesExcel, false,
                    "indent_series_missing.xlsx", 12, "Test 2"},
        FailureCase{"SeriesNoMeasurement", kModeIndentSeriesExcel, false,
                    "indent_series_empty.xlsx", 12, "no row of the summary sheet"},
        FailureCase{"SeriesNoResults", kModeIndentSeriesExcel, false, "scratch_no_summary.xlsx", 12,
                    "Results"},
        FailureCase{"SeriesTextMissingFile", kModeIndentSeriesExcelText, false,
                    "indent_series_text_missing.xlsx", 14, "probe_1.txt"},
        FailureCase{"SeriesTextHeadingOnly", kModeIndentSeriesExcelText, false,
                    "indent_series_text_empty.xlsx", 12, "no row of the summary sheet"},
        FailureCase{"SeriesTextUnreadableWorkbook", kModeIndentSeriesExcelText, false,
                    "indent.txt=s.xlsx", 12, "not an Excel workbook"},
        FailureCase{"ScratchTextOnlyHeader", kModeScratchText, true, "@Fn\tFt\n", 13,
                    "no data line"},
        FailureCase{"ScratchExcelBinary", kModeScratchExcel, true, "@" + kBinary, 12,
                    "inputScratchExcelBinary"},
        FailureCase{"ScratchSeriesNoSummary", kModeScratchSeriesExcel, true,
                    "scratch_no_summary.xlsx", 16, "Results"},
        FailureCase{"ScratchSeriesNoMeasurement", kModeScratchSeriesExcel, true,
                    "scratch_series_none.xlsx", 12, "no row of the summary sheet"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the second text file of the series exists but has no data line, so the number is 13 and not
// the 14 of a file that is absent.
TEST_F(ModeTest, SeriesWithTextFilesReportsAnUnreadableTextFile) {
  const std::string workbook = copyFixture("indent_series_text.xlsx");
  copyFixture("indent.txt", "probe_1.txt");
  writeFile(fDir.file("probe_2.txt"), "only\nheader\n");
  EXPECT_FALSE(convert(kModeIndentSeriesExcelText, workbook, indentationPanel()));
  EXPECT_EQ(shownNumbers(), std::vector<int>{13});
  // probe_1.txt is readable, yet it must leave no curve file either: one bad text file keeps the
  // whole series from being written.
  EXPECT_TRUE(filesWithExtension(".qvop").empty());
}

TEST_F(ModeTest, UpdatesAnExistingCurveFileInPlace) {
  setDecimalSeparator('.');
  const std::string input = copyFixture("indent.txt");
  // The existing file mixes sections the conversion owns, [curve] and [positions] with outdated
  // content, with two it does not know, [project] and [notes].
  writeFile(fDir.file("indent.qvop"),
            "[project]\r\nowner=me\r\n\r\n[curve]\r\npoint_count=1\r\n\r\n[positions]\r\na=1\r\n"
            "\r\n[notes]\r\ntext=kept\r\n\r\n");
  ASSERT_TRUE(convert(kModeIndentText, input, indentationPanel()));
  const std::string once = readFile(fDir.file("indent.qvop"));
  // Searching at position 0 only makes this a prefix check. The foreign sections must survive
  // unchanged and in their order, now directly after one another, and the new [curve] section
  // follows them instead of taking its old place between them.
  EXPECT_EQ(once.rfind("[project]\r\nowner=me\r\n\r\n[notes]\r\ntext=kept\r\n\r\n[curve]\r\n", 0),
            0u);
  // This conversion writes no positions, so the outdated section has to disappear; leaving it
  // would attach old coordinates to the new curve.
  EXPECT_EQ(once.find("[positions]"), std::string::npos);
  EXPECT_NE(once.find("[indenter]"), std::string::npos);
  // A second run over its own output must reproduce it byte for byte; sections or blank lines that
  // pile up with each run would show here.
  ASSERT_TRUE(convert(kModeIndentText, input, indentationPanel()));
  EXPECT_EQ(readFile(fDir.file("indent.qvop")), once);
}

// Cancelling makes loadData return false, as a failure does, but it must neither clear the curves
// loaded before nor show a message.
TEST_F(ModeTest, CancelledDialogKeepsThePreviousConversion) {
  const std::string input = copyFixture("indent.txt");
  ASSERT_TRUE(convert(kModeIndentText, input, indentationPanel()));
  IConversionMode& mode = *fModes[kModeIndentText];
  auto dialog = TScriptedOpenDialog::cancelling();
  EXPECT_FALSE(mode.loadData(*dialog, createPanelInputAccess(indentationPanel())));
  EXPECT_EQ(mode.getCurveNames(), std::vector<std::string>{"indent.qvop"});
  // The filter is a list of description and pattern pairs, all separated by "|"; the default
  // extension is that of the first pair.
  EXPECT_EQ(dialog->filter(), "text file|*.txt|comma separated values|*.csv|all files|*.*");
  EXPECT_EQ(dialog->defaultExtension(), ".txt");
  EXPECT_TRUE(fBox->shown().empty());
}

// Both copies have the same content, so only the curve's name can tell which of them was
// converted.
TEST_F(ModeTest, OnlyTheFirstSelectedFileIsConverted) {
  const std::string first = copyFixture("indent.txt", "a.txt");
  const std::string second = copyFixture("indent.txt", "b.txt");
  auto dialog = TScriptedOpenDialog::selecting({first, second});
  IConversionMode& mode = *fModes[kModeIndentText];
  ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(indentationPanel())));
  EXPECT_EQ(mode.getCurveNames(), std::vector<std::string>{"a.qvop"});
}

TEST_F(ModeTest, CleaningFollowsTheSurfaceDetectionBox) {
  const std::string input = copyFixture("indent.txt");
  TPanelValues panel = indentationPanel();
  // Points: (0,0,0) all zero; depth -2.5; depth 0; 42.125; 120.5; 90.25.
  panel.removeSurfaceDetection = false;
  // With the box off, five of the six points remain: the all-zero point goes regardless of the
  // setting, and the negative depth stays.
  ASSERT_TRUE(convert(kModeIndentText, input, panel));
  EXPECT_EQ(fModes[kModeIndentText]->getIndentationCurves()[0]->getDepth()->getCount(), 5);
  panel.removeSurfaceDetection = true;
  ASSERT_TRUE(convert(kModeIndentText, input, panel));
  auto depth = fModes[kModeIndentText]->getIndentationCurves()[0]->getDepth();
  // With the box on, the point at -2.5 goes as well, leaving four. Depth 0 is kept, so only depths
  // below zero count as lying before the surface, and the falling 90.25 after 120.5 shows that the
  // order of the points is not changed.
  EXPECT_EQ(depth->values(), (std::vector<double>{0, 42.125, 120.5, 90.25}));
}

// The sheet of Test 2 is missing. Test 1 was read before the failure and stays in the mode's list,
// but as saving comes only after a complete load, no file may appear on disk.
TEST_F(ModeTest, FailedSeriesKeepsEarlierWritersButSavesNothing) {
  const std::string input = copyFixture("indent_series_missing.xlsx");
  EXPECT_FALSE(convert(kModeIndentSeriesExcel, input, indentationPanel()));
  EXPECT_EQ(fModes[kModeIndentSeriesExcel]->getCurveNames(),
            std::vector<std::string>{"indent_series_missing Test 1.qvop"});
  EXPECT_TRUE(filesWithExtension(".qvop").empty());
}

// A curve file that cannot be written stops the saving; the error names that file and how
// many files before it were written.
TEST_F(ModeTest, SaveErrorNamesTheFailedFileAndTheFilesWrittenBefore) {
  const std::vector<std::string> outputs = {
      "indent_series Test 1.qvop", "indent_series Test 2.qvop", "indent_series Test 4.qvop"};
  // Blocks each output in turn. As files are written in list order, the index of the blocked one
  // equals the number of files finished before it.
  for (size_t blocked = 0; blocked < outputs.size(); ++blocked) {
    SCOPED_TRACE(outputs[blocked]);
    // A fresh folder for each round; files written in an earlier round would otherwise upset the
    // check of what exists at the end.
    TempDir dir;
    const std::string input = dir.file("indent_series.xlsx");
    std::filesystem::copy_file(dataFile("modes/indent_series.xlsx"), input);
    // A folder bearing the curve file's name makes writing that file fail without any need to
    // change access rights.
    std::filesystem::create_directory(dir.file(outputs[blocked]));
    IConversionMode& mode = *fModes[kModeIndentSeriesExcel];
    auto dialog = TScriptedOpenDialog::selecting({input});
    // Loading and saving are called separately instead of through convert, so that the exception
    // thrown by the saving can be examined itself.
    ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(indentationPanel())));
    try {
      mode.saveCurves();
      // Reached only if saveCurves returns normally; without it a missing exception would go
      // unnoticed here.
      ADD_FAILURE() << "saveCurves wrote over a folder";
    } catch (const TCurveSaveError& e) {
      EXPECT_EQ(e.fileName(), dir.file(outputs[blocked]));
      EXPECT_EQ(e.writtenCount(), blocked);
      // A write failure, worded as one, though the writer failed reading the folder.
      EXPECT_EQ(std::string(e.what()).rfind("cannot write '" + dir.file(outputs[blocked]) + "'", 0),
                0u)
          << e.what();
      EXPECT_EQ(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
      // With blocked = 1, the first output is a regular file, the second is the folder and so not
      // a regular file, and the third must not exist because saving stopped.
      EXPECT_EQ(std::filesystem::is_regular_file(dir.file(outputs[i])), i < blocked) << i;
    }
  }
}

TEST_F(ModeTest, SparseSummarySheetIsReadQuickly) {
  const std::string input = copyFixture("indent_series_sparse.xlsx");
  ASSERT_TRUE(convert(kModeIndentSeriesExcel, input, indentationPanel()));
  // Compares the complete list of curve files in the folder, so additional measurements taken from
  // the sparse sheet would fail the test too.
  EXPECT_EQ(filesWithExtension(".qvop"),
            std::vector<std::string>{"indent_series_sparse Test 1.qvop"});
}

TEST_F(ModeTest, QvfModeIgnoresTheDataSettings) {
  const std::string input = copyFixture("curve.qvf");
  TPanelValues panel = indentationPanel();
  // Puts load, depth and time all in column 7, a choice that would spoil the result if this mode
  // took its columns from the panel.
  panel.loadColumn = panel.depthColumn = panel.timeColumn = 7;
  panel.loadDimension = 0;
  ASSERT_TRUE(convert(kModeIndentQvf, input, panel));
  auto curve = fModes[kModeIndentQvf]->getIndentationCurves()[0];
  // The scales must come out as -3 and -9 although the panel's load dimension was set to 0 above.
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
}

// A negative count is accepted and gives a curve without points, unlike a count of 0, which the
// QvfCountZero case expects to fail with error 13.
TEST_F(ModeTest, QvfNegativeCountGivesAnEmptyCurve) {
  const std::string input = copyFixture("count_negative.qvf");
  ASSERT_TRUE(convert(kModeIndentQvf, input, indentationPanel()));
  EXPECT_EQ(fModes[kModeIndentQvf]->getIndentationCurves()[0]->getLoad()->getCount(), 0);
}

TEST_F(ModeTest, PanelAnswersOfTheModes) {
  struct Answers {
    bool dataSettings, positionColumns, positionInputs, resultInputs, resultColumns, indentation;
  };
  // One row for each entry of fModes, in the same order, since the loop below uses one index for
  // both. A new mode needs its row at the matching place.
  const Answers expected[] = {
      {true, false, true, true, false, true},    {false, false, true, true, false, true},
      {true, true, false, false, true, true},    {true, true, false, false, true, true},
      {true, false, true, true, false, true},    {true, false, false, false, false, false},
      {true, false, false, false, false, false}, {true, false, false, false, false, false},
  };
  for (size_t i = 0; i < fModes.size(); ++i) {
    SCOPED_TRACE(i);
    const IConversionMode& m = *fModes[i];
    EXPECT_EQ(m.showDataSettings(), expected[i].dataSettings);
    EXPECT_EQ(m.usesPositionColumns(), expected[i].positionColumns);
    EXPECT_EQ(m.usesPositionInputs(), expected[i].positionInputs);
    EXPECT_EQ(m.usesResultInputs(), expected[i].resultInputs);
    EXPECT_EQ(m.usesResultColumns(), expected[i].resultColumns);
    EXPECT_EQ(m.isIndentationMode(), expected[i].indentation);
    EXPECT_TRUE(m.showExperimentalSettings());
    // The setup info, the names for load and depth, and the time and post-scan inputs all follow
    // from the indentation flag, so they have no columns of their own in the table. Time inputs
    // and post-scan inputs exclude each other.
    EXPECT_EQ(m.showDataSetupInfo(), expected[i].indentation);
    // The text is the same for all modes, including those that answer false to showDataSetupInfo.
    EXPECT_EQ(m.getDataSetupText(),
              "Define the dimension and column order for the time, indentation load and depth.");
    EXPECT_EQ(m.getLoadDisplayName(), expected[i].indentation ? "load" : "normal load");
    EXPECT_EQ(m.getDepthDisplayName(), expected[i].indentation ? "depth" : "penetration depth");
    EXPECT_EQ(m.showTimeInputs(), expected[i].indentation);
    EXPECT_EQ(m.showPostScanInputs(), !expected[i].indentation);
    EXPECT_FALSE(m.getInfoText().empty());
  }
  // Compared literally, so any change to the mode's text, even to its spelling or the doubled
  // ampersand, has to be made here as well.
  EXPECT_EQ(fModes[kModeIndentQvf]->getInfoText(),
            "The data is stored in the UVO qvf format, which is very similar to the QVOP format "
            "but is missing the results of the Oliver && Pharr analyzis. Enter the needed data "
            "below and load the qvf file.");
}

}  // namespace
}  // namespace kvt::test
