// SPDX-License-Identifier: GPL-3.0-or-later
// Curve files never replace an input of their conversion or call, a read-only file or the
// file a symbolic link points to; no two curves of one call share a curve file; and no file
// name built from a summary cell or a sheet's name carries a control character to the system
// or leaves the input's folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "errors/errorTypes.h"
#include "errors/warnings.h"
#include "modeTestSupport.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/multiCurveConversion.h"
#include "modes/sheetDataUtil.h"
#include "support/tableWorkbook.h"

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

TEST(SheetNamesInCurveFileNames, StayInTheInputsFolder) {
  const struct {
    std::string sheet;
    std::string file;
  } cases[] = {
      {"Test 1", "/d/w Test 1.qvop"},  // clean names stay as they are
      {"Probe (a) #2 \xc3\xa9", "/d/w Probe (a) #2 \xc3\xa9.qvop"},
      {"v1.2", "/d/w v1.2.qvop"},
      {"../../../escaped", "/d/w .__.__.__escaped.qvop"},
      {"a/b\\c", "/d/w a_b_c.qvop"},
      {"..", "/d/w ._.qvop"},
      {"t:1", "/d/w t-1.qvop"},
      {"\x1b]0;x\x07", "/d/w _]0;x_.qvop"},
      {std::string("n\0l", 3), "/d/w n_l.qvop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameAsLine(c.sheet));
    TCurveBlock block;
    block.name = c.sheet;
    block.sheet = c.sheet;
    const std::string name = curveFileNameOf("/d/w.xlsx", block, ".qvop");
    EXPECT_EQ(name, c.file);
    EXPECT_EQ(extractFilePath(name), "/d/");
    EXPECT_FALSE(holdsControlCharacter(name));
  }
}

// Names that one disk stores as one file (letter case ignored, Unicode normalised) share a
// key; others do not.
TEST(CurveFileNameKeys, MeetWhereACaseInsensitiveDiskWould) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"s.qvop", "S.qvop", true},
      {"w Test.qvop", "w TEST.QVOP", true},
      {"caf\xC3\xA9.qvop", "cafe\xCC\x81.qvop", true},   // NFC and NFD
      {"\xC3\x84rger.qvop", "\xC3\xA4rger.qvop", true},  // letter case beyond ASCII
      {"\xE9.QVOP", "\xE9.qvop", true},                  // no UTF-8: ASCII folded only
      {"\xC9.qvop", "\xE9.qvop", false},
      {"a.qvop", "b.qvop", false},
      {"a.qvop", "a .qvop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(fileNameKey(c.a) == fileNameKey(c.b), c.same);
  }
}

// A file name longer than a curve file's may be is cut before its extension, at a character's
// start, and ends in "~" and eight hex digits of the whole name; a name that fits stays.
TEST(CurveFileNameLength, LongNamesAreCutWithASuffix) {
  const std::string e2 = "\xC3\xA9";  // é, two bytes
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += e2;
  const struct {
    const char* name;
    std::string path;
    std::string folder, start, extension;  // what the cut name keeps
  } cases[] = {
      {"ASCII", "/d/w " + std::string(300, 'x') + ".qvop", "/d/", "w xxx", ".qvop"},
      {"two-byte characters", "/d/" + accents + ".qvop", "/d/", e2 + e2, ".qvop"},
      {"no extension", "/d/" + std::string(300, 'y'), "/d/", "yyy", ""},
      {"a dot far inside", "/d/a." + std::string(300, 'z'), "/d/", "a.zz", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut = fittedFileName(c.path);
    const std::string name = extractFileName(cut);
    EXPECT_EQ(extractFilePath(cut), c.folder);
    EXPECT_EQ(name.size(), kMaxCurveFileNameBytes) << name;
    EXPECT_EQ(name.rfind(c.start, 0), 0u) << name;
    ASSERT_GE(name.size(), c.extension.size() + 9);
    const std::string tail = name.substr(name.size() - c.extension.size() - 9);
    EXPECT_EQ(tail.substr(9), c.extension);
    EXPECT_EQ(tail[0], '~');
    EXPECT_EQ(tail.substr(1, 8).find_first_not_of("0123456789abcdef"), std::string::npos) << tail;
    // The part before the suffix ends on a whole character: it is valid UTF-8.
    const std::string stem = name.substr(0, name.size() - c.extension.size() - 9);
    // (Only valid UTF-8 has its letters beyond ASCII folded: "\xC3\x84" to "\xC3\xA4".)
    const std::string key = fileNameKey(stem + "\xC3\x84");
    EXPECT_EQ(key.substr(key.size() - 2), "\xC3\xA4") << "not valid UTF-8: " << stem;
  }
  EXPECT_EQ(fittedFileName("/d/w A.qvop"), "/d/w A.qvop");
  EXPECT_EQ(fittedFileName("/d/" + std::string(kMaxCurveFileNameBytes, 'q')),
            "/d/" + std::string(kMaxCurveFileNameBytes, 'q'));
  // Long names cut alike stay apart by their suffix.
  EXPECT_NE(fittedFileName("/d/" + std::string(300, 'x') + "1.qvop"),
            fittedFileName("/d/" + std::string(300, 'x') + "2.qvop"));
}

TEST(RepeatedCurveFiles, LaterCurvesGetNumberedNamesOfTheirOwn) {
  // A name cut to 210 bytes keeps "w " and 194 letters before "~" and the hash; numbered, it
  // keeps 4 letters less, so that " (2)" fits too.
  const std::string kLong = "/d/w " + std::string(300, 'L') + ".qvop";
  const std::string kCut = fittedFileName(kLong);
  const std::string kHash = kCut.substr(kCut.size() - 14, 9);
  const struct {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> sources;
    std::vector<std::string> renamed;
    std::vector<std::string> warningParts;
  } cases[] = {
      {"distinct names stay",
       {"/d/w A.qvop", "/d/w B.qvop"},
       {},
       {"/d/w A.qvop", "/d/w B.qvop"},
       {}},
      {"two sheets of one name",
       {"/d/w Test.qvop", "/d/w Test.qvop"},
       {"sheet \"Test\"", "sheet \"Test\""},
       {"/d/w Test.qvop", "/d/w Test (2).qvop"},
       {"'w.xlsx': curve 2 (sheet \"Test\") would replace 'w Test.qvop', the curve file of curve "
        "1 (sheet \"Test\"); it is written to 'w Test (2).qvop' instead"}},
      {"a numbered name already taken",
       {"/d/w A.qvop", "/d/w A (2).qvop", "/d/w A.qvop", "/d/w A.qvop"},
       {},
       {"/d/w A.qvop", "/d/w A (2).qvop", "/d/w A (3).qvop", "/d/w A (4).qvop"},
       {"curve 3 would replace 'w A.qvop', the curve file of curve 1; it is written to 'w A "
        "(3).qvop'",
        "curve 4 would replace 'w A.qvop', the curve file of curve 1; it is written to 'w A "
        "(4).qvop'"}},
      {"a name without extension", {"/d/x", "/d/x"}, {}, {"/d/x", "/d/x (2)"}, {"'x (2)'"}},
      {"names that differ in letter case",
       {"/d/w Test.qvop", "/d/w TEST.qvop"},
       {"sheet \"Test\"", "sheet \"TEST\""},
       {"/d/w Test.qvop", "/d/w TEST (2).qvop"},
       {"curve 2 (sheet \"TEST\") would be 'w TEST.qvop', one file with 'w Test.qvop', the curve "
        "file of curve 1 (sheet \"Test\"), on a disk that ignores letter case or Unicode "
        "normalisation (Windows, macOS, FAT); it is written to 'w TEST (2).qvop' instead"}},
      {"a name composed and decomposed",
       {"/d/w caf\xC3\xA9.qvop", "/d/w cafe\xCC\x81.qvop", "/d/w CAF\xC3\x89 (2).qvop"},
       {},
       {"/d/w caf\xC3\xA9.qvop", "/d/w cafe\xCC\x81 (3).qvop", "/d/w CAF\xC3\x89 (2).qvop"},
       {"it is written to 'w cafe\xCC\x81 (3).qvop'"}},
      {"folders apart", {"/d/w A.qvop", "/e/w a.qvop"}, {}, {"/d/w A.qvop", "/e/w a.qvop"}, {}},
      {"a name too long",
       {"/d/w A.qvop", kLong},
       {"sheet \"A\"", "sheet \"" + std::string(300, 'L') + "\""},
       {"/d/w A.qvop", "/d/w " + std::string(194, 'L') + kHash + ".qvop"},
       {"LLL\") is longer than 210 bytes, more than file systems allow"}},
      {"a name too long, twice",
       {kLong, kLong},
       {},
       {"/d/w " + std::string(194, 'L') + kHash + ".qvop",
        "/d/w " + std::string(190, 'L') + kHash + " (2).qvop"},
       {"curve 1 is longer", "curve 2 is longer", "curve 2 would replace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names = c.names;
    const std::vector<std::string> warnings = renameRepeatedCurveFiles(names, c.sources, "w.xlsx");
    EXPECT_EQ(names, c.renamed);
    ASSERT_EQ(warnings.size(), c.warningParts.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_NE(warnings[i].find(c.warningParts[i]), std::string::npos) << warnings[i];
    }
  }
}

// The claims of the inputs of one call, in input order: the first input keeps its curve file,
// a later one that would replace it or any input of the call is refused whole.
TEST(CurveFileClaims, LaterInputsNeverReplaceAnEarlierCurveFileOrAnInput) {
  TempDir dir;
  for (const char* f : {"a.txt", "a.csv", "a.qvop", "x.txt", "x Curve 1.txt"}) {
    writeFile(dir.path() / f, "0\t1\t2\n");
  }
  fs::create_hard_link(dir.path() / "a.csv", dir.path() / "hard.qvop");
  const std::string d = dir.path().string() + "/";
  const struct {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::vector<std::string>> targets;  // per input
    std::vector<std::string> refusals;  // per input: "" claimed, else parts of the message
  } cases[] = {
      {"distinct files", {d + "a.txt", d + "x.txt"}, {{d + "a.qvop"}, {d + "x.qvop"}}, {"", ""}},
      {"one stem, two extensions",
       {d + "a.txt", d + "a.csv"},
       {{d + "b.qvop"}, {d + "./b.qvop"}},
       {"", "would be the curve file of both '" + d + "a.txt' and '" + d + "a.csv'"}},
      {"a curve of a file beside another input's",
       {d + "x.txt", d + "x Curve 1.txt"},
       {{d + "x Curve 1.qvop", d + "x Curve 2.qvop"}, {d + "sub/../x Curve 1.qvop"}},
       {"", "no curve file of '" + d + "x Curve 1.txt' was written"}},
      {"an input of the call, later",
       {d + "a.txt", d + "a.qvop"},
       {{d + "a.qvop"}, {d + "a.qvop"}},
       {"is an input of this call ('" + d + "a.qvop') and is not replaced by a curve file of '" +
            d + "a.txt'",
        ""}},  // the input's own file is the mode's to refuse
      {"an input of the call, earlier",
       {d + "a.qvop", d + "a.txt"},
       {{}, {d + "a.qvop"}},
       {"", "is an input of this call"}},
      {"an input through a hard link",
       {d + "a.txt", d + "a.csv"},
       {{d + "hard.qvop"}, {}},
       {"is an input of this call ('" + d + "a.csv')", ""}},
      {"a refused input claims nothing",
       {d + "a.txt", d + "a.csv", d + "x.txt"},
       {{d + "z.qvop", d + "x.txt"}, {d + "z.qvop"}, {d + "x.qvop"}},
       {"is an input of this call", "", ""}},
      // Names one file on a disk that ignores letter case or Unicode normalisation.
      {"names that differ in letter case",
       {d + "s.txt", d + "S.csv"},
       {{d + "s.qvop"}, {d + "S.qvop"}},
       {"", "would be one file with '" + d + "s.qvop', the curve file of '" + d + "s.txt'"}},
      {"a name composed and decomposed",
       {d + "a.txt", d + "x.txt"},
       {{d + "caf\xC3\xA9.qvop"}, {d + "cafe\xCC\x81.qvop"}},
       {"", "disk that ignores letter case or Unicode normalisation"}},
      {"an input in another letter case",
       {d + "a.txt", d + "a.qvop"},
       {{d + "A.QVOP"}, {}},
       {"is an input of this call ('" + d + "a.qvop')", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCurveFileClaims claims(c.inputs);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.refusals[i].empty()) {
        EXPECT_NO_THROW(claims.claim(i, c.targets[i]));
        continue;
      }
      try {
        claims.claim(i, c.targets[i]);
        ADD_FAILURE() << "claimed";
      } catch (const CurveFileRefused& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusals[i]), std::string::npos) << e.what();
      }
    }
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
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows (and MinGW cannot make them)";
#else
  const std::string input = copyFixture("indent.txt", "real.txt");
  const std::string link = fDir.file("link.qvop");
  fs::create_symlink(input, link);
  const auto before = snapshot();
  expectSaveRefused(kModeIndentText, link, indentationPanel(), link,
                    "is the input of this conversion");
  EXPECT_EQ(snapshot(), before);
#endif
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

TEST_F(CurveFileGuardTest, CurveFileThatIsASymbolicLinkIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows (and MinGW cannot make them)";
#else
  TempDir elsewhere;
  const std::string precious = (elsewhere.path() / "precious.txt").string();
  writeFile(precious, "precious");
  for (const std::string& to : {precious, (elsewhere.path() / "missing.txt").string()}) {
    SCOPED_TRACE(to);
    const std::string input = copyFixture("indent.txt", "x.txt");
    const std::string link = fDir.file("x.qvop");
    fs::create_symlink(to, link);
    expectSaveRefused(kModeIndentText, input, indentationPanel(), link,
                      "is a symbolic link (to '" + to + "')");
    EXPECT_EQ(filesWithExtension(".qvop"), std::vector<std::string>{"x.qvop"});
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
  }
  EXPECT_EQ(readFile(precious), "precious");
  EXPECT_FALSE(fs::exists(elsewhere.path() / "missing.txt"));
#endif
}

// Sheets whose curve files would coincide, by a repeated sheet name or a sheet named like
// another sheet's curve: each curve keeps its own data in a file of its own, and a warning
// says which got another name.
TEST_F(CurveFileGuardTest, SheetsOfOneWorkbookNeverShareACurveFile) {
  auto sheet = [](int aScale, bool aTwoCurves = false) {
    TSheetRows rows{{"Time (s)", "Load (mN)", "Depth (nm)"}};
    for (int curve = 0; curve < (aTwoCurves ? 2 : 1); ++curve) {
      if (curve > 0) rows.push_back({});
      for (int t = 1; t <= 4; ++t) {
        rows.push_back(
            {std::to_string(t), std::to_string(t * aScale * (curve + 1)), std::to_string(t * 10)});
      }
    }
    return rows;
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, TSheetRows>> sheets;
    std::map<std::string, double> maxLoads;  // curve file -> largest load in mN
    std::string warningPart;
  } cases[] = {
      {"two sheets of one name",
       {{"Test", sheet(1)}, {"Test", sheet(2)}},
       {{"w Test.qvop", 4}, {"w Test (2).qvop", 8}},
       "w.xls': a sheet named \"Test\" follows another of that name; it is read as \"Test "
       "(2)\""},
      // One file on a disk that ignores letter case (Windows, macOS, FAT), so numbered too.
      {"names that differ in case",
       {{"Data", sheet(1)}, {"DATA", sheet(3)}},
       {{"w Data.qvop", 4}, {"w DATA (2).qvop", 12}},
       "curve 2 (sheet \"DATA\") would be 'w DATA.qvop', one file with 'w Data.qvop', the curve "
       "file of curve 1 (sheet \"Data\"), on a disk that ignores letter case"},
      {"a sheet named like another sheet's curve",
       {{"A", sheet(1, true)}, {"A Curve 1", sheet(5)}},
       {{"w A Curve 1.qvop", 4}, {"w A Curve 2.qvop", 8}, {"w A Curve 1 (2).qvop", 20}},
       "curve 3 (sheet \"A Curve 1\") would replace 'w A Curve 1.qvop', the curve file of curve 1 "
       "(sheet \"A\"); it is written to 'w A Curve 1 (2).qvop' instead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(fDir.path())) fs::remove(e.path());
    const std::string file = fDir.file("w.xls");
    writeTableWorkbook(file, c.sheets);
    TPanelValues panel = indentationPanel();
    panel.eachSheet = true;
    TWarningCollector warnings;
    ASSERT_TRUE(convert(kModeIndentExcel, file, panel));
    IConversionMode& mode = *fModes.at(kModeIndentExcel);
    mode.saveCurves();
    const std::vector<std::string> names = mode.getCurveNames();
    const auto curves = mode.getIndentationCurves();
    ASSERT_EQ(names.size(), c.maxLoads.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(c.maxLoads.count(names[i]), 1u) << names[i];
      EXPECT_DOUBLE_EQ(curves[i]->getMaxLoadInNewton() * 1000, c.maxLoads.at(names[i])) << names[i];
      EXPECT_TRUE(fs::exists(fDir.path() / names[i])) << names[i];
    }
    std::string all;
    for (const std::string& w : warnings.warnings()) all += w + "\n";
    if (!c.warningPart.empty()) {
      EXPECT_NE(all.find(c.warningPart), std::string::npos) << all;
    }
  }
}

// A sheet name longer than a file name may be: every sheet's curve file is written, the long
// one under a name cut to fit, named in a warning, before any file is written.
TEST_F(CurveFileGuardTest, ALongSheetNameIsCutBeforeAnythingIsWritten) {
  const TSheetRows rows{
      {"Time (s)", "Load (mN)", "Depth (nm)"}, {"1", "1", "10"}, {"2", "3", "20"}};
  const std::string longName(255, 'n');
  const std::string file = fDir.file("w.xls");
  writeTableWorkbook(file, {{"A", rows}, {"B", rows}, {longName, rows}, {"D", rows}, {"E", rows}});
  TPanelValues panel = indentationPanel();
  panel.eachSheet = true;
  TWarningCollector warnings;
  ASSERT_TRUE(convert(kModeIndentExcel, file, panel));
  IConversionMode& mode = *fModes.at(kModeIndentExcel);
  const std::vector<std::string> names = mode.getCurveNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "w A.qvop");
  EXPECT_EQ(names[4], "w E.qvop");
  EXPECT_EQ(names[2].rfind("w nnnn", 0), 0u) << names[2];
  EXPECT_LE(names[2].size(), kMaxCurveFileNameBytes);
  EXPECT_TRUE(std::any_of(warnings.warnings().begin(), warnings.warnings().end(),
                          [&](const std::string& w) {
                            return w.find("written to '" + names[2] + "'") != std::string::npos;
                          }));
  mode.saveCurves();
  for (const std::string& name : names) EXPECT_TRUE(fs::exists(fDir.path() / name)) << name;
}

// A save that replaces nothing: a curve file whose name another program took meanwhile is
// refused in the step that puts it in place, that program's file stays, the files before it are
// written and none after it; the replacing save writes over the same file.
TEST_F(CurveFileGuardTest, SaveOfNewCurvesNeverReplacesAFileThatAppeared) {
  auto sheet = [](int aScale) {
    TSheetRows rows{{"Time (s)", "Load (mN)", "Depth (nm)"}};
    for (int t = 1; t <= 4; ++t) {
      rows.push_back({std::to_string(t), std::to_string(t * aScale), std::to_string(t * 10)});
    }
    return rows;
  };
  const std::string file = fDir.file("n.xls");
  writeTableWorkbook(file, {{"A", sheet(1)}, {"B", sheet(2)}, {"C", sheet(3)}});
  TPanelValues panel = indentationPanel();
  panel.eachSheet = true;
  const struct {
    const char* name;
    std::vector<std::string> foreign;  // made after the conversion, before the save
    bool replace;
    std::size_t written;            // files put in place before the refusal
    std::vector<std::string> ours;  // curve files written by the save
  } cases[] = {
      {"nothing in the way", {}, false, 3, {"n A.qvop", "n B.qvop", "n C.qvop"}},
      {"the second taken", {"n B.qvop"}, false, 1, {"n A.qvop"}},
      {"the first taken", {"n A.qvop"}, false, 0, {}},
      {"a replacing save", {"n B.qvop"}, true, 3, {"n A.qvop", "n B.qvop", "n C.qvop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"n A.qvop", "n B.qvop", "n C.qvop"}) fs::remove(fDir.file(name));
    auto dialog = TScriptedOpenDialog::selecting({file});
    IConversionMode& mode = *fModes.at(kModeIndentExcel);
    ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(panel)));
    for (const std::string& name : c.foreign) writeFile(fDir.file(name), "FOREIGN");
    const bool complete = c.written == 3;
    try {
      if (c.replace) {
        mode.saveCurves();
      } else {
        mode.saveNewCurves();
      }
      EXPECT_TRUE(complete) << "saved";
    } catch (const TCurveSaveError& e) {
      EXPECT_FALSE(complete) << e.what();
      EXPECT_EQ(e.writtenCount(), c.written);
      EXPECT_EQ(std::string(e.what()),
                "'" + fDir.file(c.foreign.at(0)) + "' exists and is not replaced");
    }
    for (const char* name : {"n A.qvop", "n B.qvop", "n C.qvop"}) {
      SCOPED_TRACE(name);
      const bool foreign = std::find(c.foreign.begin(), c.foreign.end(), name) != c.foreign.end();
      const bool ours = std::find(c.ours.begin(), c.ours.end(), name) != c.ours.end();
      if (ours) {
        EXPECT_NE(readFile(fDir.file(name)).find("[curve]"), std::string::npos);
      } else if (foreign) {
        EXPECT_EQ(readFile(fDir.file(name)), "FOREIGN");
      } else {
        EXPECT_FALSE(fs::exists(fDir.file(name)));
      }
    }
    for (const auto& e : fs::directory_iterator(fDir.path())) {
      EXPECT_EQ(e.path().filename().string().rfind(".kvt-tmp~", 0), std::string::npos) << e.path();
    }
  }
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
