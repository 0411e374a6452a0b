// SPDX-License-Identifier: GPL-3.0-or-later
// Curve files never replace an input of their conversion or a read-only file, and no file
// name built from a summary cell carries a control character to the system.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "errors/errorTypes.h"
#include "modeTestSupport.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/sheetDataUtil.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

TEST(SummaryCellNames, ControlCharactersBecomeUnderscores) {
  const struct {
    std::string cell;
    std::string file;
  } cases[] = {
      {std::string("data.csv\0", 9), "/d/data.csv_.txt"},
      {std::string("a\0b", 3), "/d/a_b.txt"},
      {"probe\t1", "/d/probe_1.txt"},
      {"probe 1\r\n", "/d/probe_1__.txt"},
      {"x\x1f\x7fy", "/d/x__y.txt"},
      {"Sample 1/A: 3,5", "/d/Sample_1_A-_35.txt"},  // the other rules unchanged
      {"caf\xc3\xa9", "/d/caf\xc3\xa9.txt"},         // UTF-8 letters are no control characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameAsLine(c.cell));
    const std::string name = buildMeasurementTextFileName(c.cell, "/d/");
    EXPECT_EQ(name, c.file);
    EXPECT_FALSE(holdsControlCharacter(name));
  }
}

TEST(SummaryCellNames, LinesOfAFileList) {
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"/d/plain name.qvop", "/d/plain name.qvop"},
      {"/d/back\\slash.qvop", "/d/back\\slash.qvop"},
      {"/d/a\nb.qvop", "\"/d/a\\nb.qvop\""},
      {"/d/t\tr\r.qvop", "\"/d/t\\tr\\r.qvop\""},
      {std::string("/d/nul\0.qvop", 12), "\"/d/nul\\x00.qvop\""},
      {"/d/\x1b\x7f.qvop", "\"/d/\\x1b\\x7f.qvop\""},
      {"/d/q\"\\\n", "\"/d/q\\\"\\\\\\n\""},
      {"\"quoted\".qvop", "\"\\\"quoted\\\".qvop\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = nameAsLine(c.name);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

class CurveFileGuardTest : public ModeTest {
 protected:
  void makeReadOnly(const std::string& aFile) { ASSERT_EQ(::chmod(aFile.c_str(), 0444), 0); }
  // Converts, expecting the conversion to succeed and the save to be refused naming aRefused.
  void expectSaveRefused(int aMode, const std::string& aInput, const TPanelValues& aPanel,
                         const std::string& aRefused, const std::string& aReason) {
    auto dialog = TScriptedOpenDialog::selecting({aInput});
    IConversionMode& mode = *fModes.at(static_cast<size_t>(aMode));
    ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(aPanel)));
    try {
      mode.saveCurves();
      FAIL() << "saved";
    } catch (const CurveFileRefused& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("'" + aRefused + "'"), std::string::npos) << message;
      EXPECT_NE(message.find(aReason), std::string::npos) << message;
    }
  }
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(fDir.path())) {
      files[e.path().filename().string()] = readFile(e.path());
    }
    return files;
  }
};

TEST_F(CurveFileGuardTest, TextInputNamedLikeItsCurveFileIsNotReplaced) {
  const struct {
    int mode;
    bool scratch;
    const char* fixture;
    const char* as;
  } cases[] = {{kModeIndentText, false, "indent.txt", "x.qvop"},
               {kModeIndentText, false, "indent.txt", "X.qvop"},
               {kModeScratchText, true, "scratch.txt", "run.qvskq"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as);
    const std::string input = copyFixture(c.fixture, c.as);
    const auto before = snapshot();
    expectSaveRefused(c.mode, input, c.scratch ? scratchPanel() : indentationPanel(), input,
                      "is the input of this conversion");
    EXPECT_EQ(snapshot(), before);
    fs::remove(input);
  }
}

TEST_F(CurveFileGuardTest, InputReachedThroughALinkIsNotReplaced) {
  const std::string input = copyFixture("indent.txt", "real.txt");
  const std::string link = fDir.file("link.qvop");
  fs::create_symlink(input, link);
  const auto before = snapshot();
  expectSaveRefused(kModeIndentText, link, indentationPanel(), link,
                    "is the input of this conversion");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CurveFileGuardTest, ReadOnlyCurveFileIsNotReplaced) {
  const struct {
    int mode;
    bool scratch;
    const char* fixture;
    const char* curveFile;
  } cases[] = {{kModeIndentText, false, "indent.txt", "indent.qvop"},
               {kModeIndentExcel, false, "indent_single.xlsx", "indent_single.qvop"},
               {kModeScratchText, true, "scratch.txt", "scratch.qvskq"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curveFile);
    const std::string input = copyFixture(c.fixture);
    const std::string curve = fDir.file(c.curveFile);
    writeFile(curve, "[curve]\r\nkept=1\r\n");
    makeReadOnly(curve);
    const auto before = snapshot();
    expectSaveRefused(c.mode, input, c.scratch ? scratchPanel() : indentationPanel(), curve,
                      "is read-only");
    EXPECT_EQ(snapshot(), before);
    struct stat st {};
    ASSERT_EQ(::stat(curve.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
  }
}

TEST_F(CurveFileGuardTest, ARefusedFileLaterInASeriesKeepsTheEarlierOnesUnwritten) {
  const std::string workbook = copyFixture("indent_series_text.xlsx");
  copyFixture("indent.txt", "probe_1.txt");
  copyFixture("indent.txt", "probe_2.txt");
  const std::string second = fDir.file("probe_2.qvop");
  writeFile(second, "[curve]\r\n");
  makeReadOnly(second);
  const auto before = snapshot();
  expectSaveRefused(kModeIndentSeriesExcelText, workbook, indentationPanel(), second,
                    "is read-only");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(filesWithExtension(".qvop"), std::vector<std::string>{"probe_2.qvop"});
}

TEST_F(CurveFileGuardTest, WritableExistingCurveFileIsStillUpdated) {
  const std::string input = copyFixture("indent.txt");
  const std::string curve = fDir.file("indent.qvop");
  writeFile(curve, "[notes]\r\ntext=kept\r\n");
  ASSERT_EQ(::chmod(curve.c_str(), 0644), 0);
  ASSERT_TRUE(convert(kModeIndentText, input, indentationPanel()));
  EXPECT_NE(readFile(curve).find("[notes]\r\ntext=kept\r\n"), std::string::npos);
  EXPECT_NE(readFile(curve).find("point_count="), std::string::npos);
}

TEST(CurveFileTargets, NulInANameIsRefused) {
  const std::string name("/tmp/kvt-guard\0.qvop", 20);
  try {
    checkCurveFileTargets({name}, {});
    FAIL() << "accepted";
  } catch (const CurveFileRefused& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("\\x00"), std::string::npos) << message;
    EXPECT_EQ(message.find('\0'), std::string::npos);
  }
}

// The workbook whose summary cell "data.csv_x0000_" holds a NUL: the text file it names is
// looked for under a cleaned name, "data.csv" beside it is neither read nor replaced.
TEST_F(CurveFileGuardTest, SummaryCellWithANulReplacesNoOtherFile) {
  const std::string workbook = copyFixture("series_name_with_nul.xlsx");
  const std::string data = fDir.file("data.csv");
  copyFixture("indent.txt", "data.csv");
  const auto before = snapshot();
  EXPECT_FALSE(convert(kModeIndentSeriesExcelText, workbook, indentationPanel()));
  ASSERT_EQ(fBox->shown().size(), 1u);
  EXPECT_EQ(fBox->shown()[0].number, kErrTextFileMissing);
  EXPECT_NE(fBox->shown()[0].text.find(fDir.file("data.csv_.txt")), std::string::npos)
      << fBox->shown()[0].text;
  EXPECT_EQ(fBox->shown()[0].text.find('\0'), std::string::npos);
  EXPECT_EQ(snapshot(), before);

  // With the file under its cleaned name the row converts, and its curve file is written
  // under that name.
  copyFixture("indent.txt", "data.csv_.txt");
  ASSERT_TRUE(convert(kModeIndentSeriesExcelText, workbook, indentationPanel()));
  EXPECT_EQ(fBox->shown().size(), 1u);
  EXPECT_EQ(filesWithExtension(".qvop"), std::vector<std::string>{"data.csv_.qvop"});
  EXPECT_EQ(readFile(data), before.at("data.csv"));
}

}  // namespace
}  // namespace kvt::test
