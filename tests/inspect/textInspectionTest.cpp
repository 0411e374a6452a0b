// SPDX-License-Identifier: GPL-3.0-or-later
// Inspection of small text files: encoding, line ends, separators, tables and curves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "inspect/fileInspection.h"
#include "model/exceptions.h"
#include "modes/layoutSettings.h"
#include "testSupport.h"

namespace kvt {
namespace {

TFileLayout inspect(const std::string& aText, const std::string& aName = "sample.txt") {
  return inspectBytes(aText, aName);
}

struct LineEndCase {
  const char* name;
  std::string text;
  TLineEnds ends;
  long lines;
};

TEST(TextInspection, LineEnds) {
  const LineEndCase cases[] = {
      {"LF", "Load (mN)\tDepth (nm)\tTime (s)\n1\t2\t3\n4\t5\t6\n", TLineEnds::lf, 3},
      {"CR LF", "Load (mN)\tDepth (nm)\tTime (s)\r\n1\t2\t3\r\n4\t5\t6\r\n", TLineEnds::crlf, 3},
      {"bare CR", "Load (mN)\tDepth (nm)\tTime (s)\r1\t2\t3\r4\t5\t6", TLineEnds::cr, 3},
      {"mixed", "Load (mN)\tDepth (nm)\tTime (s)\r\n1\t2\t3\n4\t5\t6\r\n", TLineEnds::mixed, 3},
      {"none", "1\t2\t3", TLineEnds::none, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspect(c.text);
    EXPECT_EQ(l.kind, TInspectedKind::text);
    EXPECT_EQ(l.lineEnds, c.ends);
    EXPECT_EQ(l.lineCount, c.lines);
    ASSERT_EQ(l.tables.size(), 1u);
    EXPECT_EQ(l.tables[0].lastDataLine, c.lines);
  }
}

TEST(TextInspection, EncodingsAndMicroSpellings) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;
  };
  const std::string body = "Depth (nm)\tLoad (\xB5N)\tTime (s)\n1\t2\t3\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("Depth (nm)\tLoad (\xC2\xB5N)\tTime (s)\n1\t2\t3\n")) {
    // Only ASCII and the two bytes of µ: write µ as U+00B5.
    if (c == '\xC2') continue;
    utf16 += c;
    utf16 += '\0';
  }
  const Case cases[] = {
      {"Latin-1 byte", body, "Windows-1252"},
      {"UTF-8", "Depth (nm)\tLoad (\xC2\xB5N)\tTime (s)\n1\t2\t3\n", "UTF-8"},
      {"UTF-8 BOM",
       "\xEF\xBB\xBF"
       "Depth (nm)\tLoad (\xC2\xB5N)\tTime (s)\n1\t2\t3\n",
       "UTF-8 BOM"},
      {"ASCII u", "Depth (nm)\tLoad (uN)\tTime (s)\n1\t2\t3\n", "ASCII"},
      {"UTF-16LE", utf16, "UTF-16LE"},
      {"UTF-16LE without byte-order mark", utf16.substr(2), "UTF-16LE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspect(c.bytes);
    EXPECT_EQ(l.encoding, c.encoding);
    ASSERT_EQ(l.curves.size(), 1u);
    EXPECT_EQ(l.curves[0].channels.load.column, 2);
    EXPECT_EQ(l.curves[0].channels.load.unit.panelIndex, 3);  // µN
    EXPECT_EQ(l.curves[0].channels.depth.column, 1);
  }
}

TEST(TextInspection, SeparatorsAndDecimalMarks) {
  struct Case {
    const char* name;
    std::string text;
    char separator;
    char decimal;
    size_t columns;
    int loadColumn, depthColumn;  // 0: the case has no such title
  };
  const Case cases[] = {
      {"tab, point", "Load (mN)\tDepth (nm)\tTime (s)\n1.5\t2.5\t3\n", '\t', '.', 3, 1, 2},
      {"tab, comma", "Load (mN)\tDepth (nm)\tTime (s)\n1,5\t2,5\t3\n", '\t', ',', 3, 1, 2},
      {"semicolon, comma", "Load (mN);Depth (nm);Time (s)\n1,5;2,5;3\n", ';', ',', 3, 1, 2},
      // Columns as the conversion counts them: a run of tabs is one separator, so an empty
      // column is none; indented lines start with an empty field, and the titles above stand
      // over the columns they head; a trailing separator ends a line.
      {"tab, an empty column", "Time (s)\tLoad (mN)\t\tDepth (nm)\n1\t2\t\t3\n4\t5\t\t6\n", '\t',
       '\0', 3, 2, 3},
      {"blanks", "Load(mN)  Depth(nm)   Time(s)\n  1.5   2.5    3\n", ' ', '.', 4, 2, 3},
      {"comma, trailing fields", "Load (mN),Depth (nm),Time (s),,\n1.5,2.5,3,,\n", ',', '.', 4, 1,
       2},
      {"one column", "Depth (nm)\n1.5\n2.5\n", '\0', '.', 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspect(c.text);
    EXPECT_EQ(l.separator, c.separator);
    EXPECT_EQ(l.decimalMark, c.decimal);
    ASSERT_EQ(l.tables.size(), 1u);
    EXPECT_EQ(l.tables[0].columns.size(), c.columns);
    if (c.loadColumn == 0) continue;
    ASSERT_EQ(l.curves.size(), 1u);
    EXPECT_EQ(l.curves[0].channels.load.column, c.loadColumn);
    EXPECT_EQ(l.curves[0].channels.depth.column, c.depthColumn);
  }
}

TEST(TextInspection, UnitsRowBelowTheTitles) {
  const TFileLayout l = inspect(
      "Displacement Into Surface\tLoad On Sample\tTime On Sample\n"
      "nm\tmN\ts\n"
      "1\t0.5\t0.1\n2\t1.0\t0.2\n");
  ASSERT_EQ(l.tables.size(), 1u);
  EXPECT_EQ(l.tables[0].titleLine, 1);
  EXPECT_EQ(l.tables[0].unitLine, 2);
  EXPECT_EQ(l.tables[0].firstDataLine, 3);
  ASSERT_EQ(l.curves.size(), 1u);
  const TCurveChannels& ch = l.curves[0].channels;
  EXPECT_EQ(ch.depth.column, 1);
  EXPECT_EQ(ch.depth.unit.name, "nm");
  EXPECT_EQ(ch.load.column, 2);
  EXPECT_EQ(ch.load.unit.name, "mN");
  EXPECT_EQ(ch.time.column, 3);
  EXPECT_EQ(l.tables[0].columns[1].unitSource, TUnitSource::unitsRow);
}

// Two indents, each a block with a title line, result lines and an "F h t" table whose units
// stand in the result lines and the file's preamble.
const char* kBlocks =
    "Test.hap\tName of the application\r\n"
    "F = ESP 300.000mN/2s\r\n"
    "Test.hap   26.05.2020  15:17:54\n"
    "hmax\t[\xB5m]\t   1.535\r\n"
    "EIT/(1-vs^2)\t[GPa]\t     83.7\r\n"
    "HIT\t[N/mm\xB2]\t   8553.6\r\n"
    "\r\n"
    "F\th\tt\r\n"
    "0,5\t0,03\t1\r\n"
    "300\t1,5\t2\r\n"
    "Test.hap   26.05.2020  15:20:59\n"
    "hmax\t[\xB5m]\t   1.6\r\n"
    "EIT/(1-vs^2)\t[GPa]\t     84.0\r\n"
    "HIT\t[N/mm\xB2]\t   8600\r\n"
    "\r\n"
    "F\th\tt\r\n"
    "0,4\t0,02\t1\r\n"
    "299\t1,6\t1,5\r\n"
    "10\t1,2\t2\r\n";

TEST(TextInspection, BlocksWithOwnHeaderAreCurves) {
  const TFileLayout l = inspect(kBlocks);
  EXPECT_EQ(l.separation, TCurveSeparation::blocks);
  EXPECT_EQ(l.lineEnds, TLineEnds::mixed);
  EXPECT_EQ(l.decimalMark, ',');
  ASSERT_EQ(l.curves.size(), 2u);
  EXPECT_EQ(l.curves[0].name, "Curve 1");
  EXPECT_EQ(l.curves[0].firstLine, 9);
  EXPECT_EQ(l.curves[0].lastLine, 10);
  EXPECT_EQ(l.curves[0].pointCount, 2);
  EXPECT_EQ(l.curves[1].firstLine, 17);
  EXPECT_EQ(l.curves[1].pointCount, 3);
  for (const TCurveInfo& c : l.curves) {
    EXPECT_EQ(c.channels.load.unit.name, "mN");          // "F = ... 300.000mN"
    EXPECT_EQ(c.channels.depth.unit.name, "\xC2\xB5m");  // "hmax [µm]"
    EXPECT_EQ(c.channels.time.unit.name, "s");           // "2s" equals the largest t
    EXPECT_EQ(c.resultLines.size(), 3u);
  }
  const TSuggestion s = suggestSettings(l);
  EXPECT_TRUE(s.resultsFromFile);
  EXPECT_TRUE(s.missing.empty());
  EXPECT_EQ(s.modeName, "indent-text");
}

// Which curves state results decides whether the typed ones stand in: a note, never a warning,
// and none for scratch files, whose curve files hold no results.
TEST(TextInspection, TypedResultsAreANoteWhereNoCurveStatesResults) {
  struct Case {
    const char* name;
    std::string text;
    bool fromFile;
  };
  std::string laterOnly = kBlocks;  // the first block's result lines dropped
  laterOnly.erase(laterOnly.find("EIT/(1-vs^2)"),
                  laterOnly.find("\r\n\r\n") - laterOnly.find("EIT/(1-vs^2)"));
  const TFileLayout later = inspect(laterOnly);
  ASSERT_EQ(later.curves.size(), 2u);
  EXPECT_TRUE(later.curves[0].results.empty());
  EXPECT_EQ(later.curves[1].results.size(), 2u);
  const Case cases[] = {
      {"every block states results", kBlocks, true},
      {"only a later block states results", laterOnly, true},
      {"no results", "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSuggestion s = suggestSettings(inspect(c.text));
    EXPECT_EQ(s.resultsFromFile, c.fromFile);
    EXPECT_EQ(s.typedResultsUsed, !c.fromFile);
    EXPECT_EQ(s.notes.size(), c.fromFile ? 0u : 1u);
    for (const std::string& w : s.warnings) EXPECT_EQ(w.find("typed"), std::string::npos) << w;
  }
  const TSuggestion scratch =
      suggestSettings(inspect("X (mm)\tFn (N)\tFt (N)\tPd (nm)\n0\t0\t0\t0\n1\t1\t0.5\t10\n"));
  EXPECT_EQ(scratch.modeName, "scratch-text");
  EXPECT_FALSE(scratch.typedResultsUsed);
  EXPECT_TRUE(scratch.notes.empty());
}

TEST(TextInspection, EmptyLinesSplitCurvesOnlyWhereTheTimeRestarts) {
  const std::string title = "Depth (nm)\tLoad (mN)\tTime (s)\n";
  // Load segments of one curve: the time keeps rising across the empty lines.
  TFileLayout one = inspect(title + "1\t1\t0\n2\t2\t1\n\n3\t3\t2\n4\t2\t3\n\n\n5\t1\t4\n");
  EXPECT_EQ(one.separation, TCurveSeparation::single);
  ASSERT_EQ(one.curves.size(), 1u);
  EXPECT_EQ(one.curves[0].pointCount, 5);
  EXPECT_EQ(one.curves[0].lastLine, 9);
  // Three curves: the time starts again after the empty lines.
  TFileLayout three = inspect(title + "1\t1\t0\n2\t2\t1\n\n\n1\t1\t0\n2\t2\t1\n3\t1\t2\n\n\n" +
                              "1\t1\t0.5\n2\t1\t1\n");
  EXPECT_EQ(three.separation, TCurveSeparation::emptyLines);
  ASSERT_EQ(three.curves.size(), 3u);
  const long expected[][3] = {{2, 3, 2}, {6, 8, 3}, {11, 12, 2}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(three.curves[i].firstLine, expected[i][0]);
    EXPECT_EQ(three.curves[i].lastLine, expected[i][1]);
    EXPECT_EQ(three.curves[i].pointCount, expected[i][2]);
    EXPECT_EQ(three.curves[i].name, "Curve " + std::to_string(i + 1));
  }
}

TEST(TextInspection, OneOfSeveralTablesHoldsTheCurve) {
  const TFileLayout l = inspect(
      "Number of Segments: 2\r\n"
      "Approach Data Points: 2\r\n"
      "Time_s\tMotorDisp_mm\r\n"
      "0.1\t0.001\r\n0.2\t0.002\r\n"
      "Test Data Points: 3\r\n"
      "Time_s\tDisp_nm\tForce_\xB5N\tDisp_V\r\n"
      "0.0\t1.0\t10\t0.1\r\n0.1\t2.0\t20\t0.2\r\n0.2\t3.0\t15\t0.3\r\n");
  EXPECT_EQ(l.tables.size(), 2u);
  EXPECT_EQ(l.separation, TCurveSeparation::tables);
  ASSERT_EQ(l.curves.size(), 1u);
  EXPECT_EQ(l.curves[0].table, 1);
  EXPECT_EQ(l.curves[0].firstLine, 8);
  EXPECT_EQ(l.curves[0].pointCount, 3);
  EXPECT_EQ(l.curves[0].channels.load.column, 3);
  EXPECT_EQ(l.curves[0].channels.depth.column, 2);
  EXPECT_EQ(l.tables[1].columns[3].quantity, TQuantity::other);  // "Disp_V"
  EXPECT_EQ(l.tables[1].headerLines.size(), 1u);                 // "Test Data Points: 3"
}

TEST(TextInspection, ColumnGroupsSideBySide) {
  const std::string data = "0\t1\t2\t0\t3\t4\n1\t2\t3\t1\t4\t5\n";
  const std::pair<const char*, std::string> cases[] = {
      {"numbered titles",
       "Time 1 (s)\tDepth 1 (nm)\tLoad 1 (mN)\tTime 2 (s)\tDepth 2 (nm)\tLoad 2 (mN)\n"},
      {"numbered after underscores",
       "T_1 (s)\tX_Disp_1 (nm)\tY_Force_1 (mN)\tT_2 (s)\tX_Disp_2 (nm)\tY_Force_2 (mN)\n"},
      {"group names above repeated titles",
       "Specimen 1\t\t\tSpecimen 2\n"
       "Time (s)\tDepth (nm)\tLoad (mN)\tTime (s)\tDepth (nm)\tLoad (mN)\n"},
  };
  for (const auto& [name, header] : cases) {
    SCOPED_TRACE(name);
    const TFileLayout l = inspect(header + data);
    EXPECT_EQ(l.separation, TCurveSeparation::columnGroups);
    ASSERT_EQ(l.curves.size(), 2u);
    EXPECT_EQ(l.curves[0].firstColumn, 1);
    EXPECT_EQ(l.curves[0].lastColumn, 3);
    EXPECT_EQ(l.curves[1].firstColumn, 4);
    EXPECT_EQ(l.curves[1].lastColumn, 6);
    EXPECT_EQ(l.curves[1].channels.time.column, 4);
    EXPECT_EQ(l.curves[1].channels.depth.column, 5);
    EXPECT_EQ(l.curves[1].channels.load.column, 6);
    EXPECT_EQ(l.curves[1].channels.load.unit.name, "mN");
    ASSERT_EQ(l.tables.size(), 1u);
    EXPECT_EQ(l.tables[0].columns[2].group, 1);
    EXPECT_EQ(l.tables[0].columns[3].group, 2);
  }
  // A repeated title that is no curve of its own stays one curve.
  const TFileLayout one =
      inspect("Depth (nm)\tLoad (mN)\tTime (s)\tAux\tAux\tAux\n1\t2\t3\t4\t5\t6\n");
  EXPECT_EQ(one.separation, TCurveSeparation::single);
}

TEST(TextInspection, UntitledAndUnrecognisedColumnsAreUnknownNotGuessed) {
  const TFileLayout headerless = inspect("0.0\t-367.9\t-0.01\r\n0.1\t-377.5\t-0.009\r\n");
  EXPECT_EQ(headerless.measurement, TMeasurementKind::unknown);
  ASSERT_EQ(headerless.tables.size(), 1u);
  EXPECT_EQ(headerless.tables[0].titleLine, 0);
  for (const TColumnInfo& c : headerless.tables[0].columns) {
    EXPECT_EQ(c.quantity, TQuantity::unknown);
  }
  const TSuggestion s = suggestSettings(headerless);
  EXPECT_EQ(s.modeIndex, -1);
  EXPECT_TRUE(settingsOf(s.assignment).empty());
  EXPECT_FALSE(s.missing.empty());

  // Titles without units: columns suggested, units reported missing.
  const TFileLayout noUnits = inspect("time load depth\n0.1 0.5 10\n0.2 1 20.5\n");
  const TSuggestion n = suggestSettings(noUnits);
  EXPECT_EQ(n.modeName, "indent-text");
  const std::vector<std::string> missing = {"load unit", "depth unit", "time unit"};
  EXPECT_EQ(n.missing, missing);
  for (const auto& [key, value] : settingsOf(n.assignment))
    EXPECT_EQ(key.find("_unit"), std::string::npos);
}

TEST(TextInspection, QvfFile) {
  const TFileLayout l = inspect(
      "[setting]\ncount=3\nloadfactor=-3\n\n[data]\nload_0=0\ndepth_0=0\ntime_0=0\n", "a.qvf");
  EXPECT_EQ(l.kind, TInspectedKind::qvf);
  ASSERT_EQ(l.curves.size(), 1u);
  EXPECT_EQ(l.curves[0].pointCount, 3);
  EXPECT_EQ(suggestSettings(l).modeName, "indent-qvf");
}

TEST(TextInspection, HostileInputsGiveALayoutOrAClearError) {
  EXPECT_EQ(inspect("").problem, "the file is empty");
  EXPECT_EQ(inspect(std::string("PK\x03\x04garbage", 11)).kind, TInspectedKind::unknown);
  EXPECT_EQ(inspect(std::string("abc\0def\n1\t2\n", 12)).kind, TInspectedKind::unknown);

  // 100000 columns in one line: the listed columns are bounded, the points counted.
  std::string wide = "Load (mN)\tDepth (nm)\n";
  for (int line = 0; line < 2; ++line) {
    for (int c = 0; c < 100000; ++c) wide += (c ? "\t" : "") + std::to_string(c % 10);
    wide += "\n";
  }
  const TFileLayout w = inspect(wide);
  ASSERT_EQ(w.tables.size(), 1u);
  EXPECT_EQ(w.tables[0].pointCount, 2);
  EXPECT_LE(w.tables[0].columns.size(), 4096u);

  // One line of 10^7 characters without a separator.
  const TFileLayout longLine = inspect(std::string(10000000, 'x') + "\n1\t2\n");
  EXPECT_EQ(longLine.kind, TInspectedKind::text);
  ASSERT_EQ(longLine.tables.size(), 1u);
  EXPECT_LE(longLine.tables[0].headerLines.size(), 1u);
  EXPECT_LE(longLine.tables[0].headerLines.at(0).size(), 512u);

  // Data and text lines taking turns: one table whose text lines are no points, each named.
  std::string turns;
  for (int i = 0; i < 30000; ++i) turns += "1\t2\nword\n";
  const TFileLayout t = inspect(turns);
  ASSERT_EQ(t.tables.size(), 1u);
  EXPECT_EQ(t.tables[0].pointCount, 30000);
  long skipped = 0;
  for (const TLedgerRange& r : t.ledger) {
    if (r.role == TLineRole::skipped) skipped += r.last - r.first + 1;
  }
  EXPECT_EQ(skipped, 29999);  // the last "word" is below the data: the footer
  EXPECT_EQ(t.ledger.back().role, TLineRole::footer);
}

// The tables and runs an inspection tells apart follow the file's size (every one costs the
// layout far more than the bytes a file of two-line curves spends on it): below the bound every
// curve is listed; beyond it the layout says it is cut short, with the bounds of this file.
TEST(TextInspection, CurvesTheFileSizeCannotExplainCutTheLayoutShort) {
  struct Case {
    const char* name;
    int count;
    bool blocks;  // a header per curve (tables) or empty lines between runs
    bool truncated;
  };
  for (const Case& c :
       {Case{"3,000 runs", 3000, false, false}, Case{"3,000 blocks", 3000, true, false},
        Case{"20,000 runs", 20000, false, true}, Case{"8,000 blocks", 8000, true, true}}) {
    SCOPED_TRACE(c.name);
    std::string text = c.blocks ? "" : "Time (s)\tLoad (mN)\tDepth (nm)\n";
    for (int i = 0; i < c.count; ++i) {
      if (c.blocks) text += "Indent\nTime (s)\tLoad (mN)\tDepth (nm)\n";
      text += "0\t0\t0\n1\t1\t10\n\n";
    }
    const TFileLayout l = inspect(text);
    EXPECT_EQ(l.truncated, c.truncated);
    if (c.truncated) {
      EXPECT_LT(l.curves.size(), static_cast<size_t>(c.count));
      EXPECT_EQ(l.limitNote.rfind("more than ", 0), 0u) << l.limitNote;
      EXPECT_EQ(l.limitNote.find("more than 10000 tables"), std::string::npos) << l.limitNote;
    } else {
      EXPECT_EQ(l.curves.size(), static_cast<size_t>(c.count));
    }
  }
}

// The inputs the inspection fuzz target saved, through the same entry point as the target:
// each gives a layout of a known kind or names its problem.
TEST(TextInspection, SavedFuzzCorpusReplays) {
  const auto dir = std::filesystem::path(KVT_TEST_DATA).parent_path().parent_path() / "fuzz" /
                   "corpus" / "fuzz_inspect";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = test::readFile(entry.path());
    TFileLayout l;
    EXPECT_NO_THROW(l = inspectBytes(bytes, "fuzz"));
    EXPECT_TRUE(l.kind != TInspectedKind::unknown || !l.problem.empty());
    EXPECT_NO_THROW(suggestSettings(l));
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

TEST(TextInspection, MissingFileOrFolderIsAFileError) {
  test::TempDir dir;
  EXPECT_THROW(inspectFile(dir.file("none.txt")), FileError);
  EXPECT_THROW(inspectFile(dir.path().string()), FileError);
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// The position a block's header states, in its forms; without a unit it is kept as stated with
// no dimension (the conversion then names it rather than guess a unit).
TEST(TextInspection, PositionStatedInBlockHeaders) {
  struct Case {
    const char* line;
    double x, y;
    const char* unit;  // "" none stated
  } cases[] = {
      {"x= 44.65 y= 6.01", 44.65, 6.01, ""},
      {"X [um] = 12.5, Y [um] = -3", 12.5, -3, "µm"},
      {"Position: x: 1 mm y: 2 mm", 1, 2, "mm"},
      {"X = 0,5 µm; Y = 1,25 µm", 0.5, 1.25, "µm"},
  };
  std::string text;
  for (const Case& c : cases) {
    text += std::string("Indentation\n") + c.line + "\nTime (s)\tLoad (mN)\tDepth (nm)\n";
    for (int i = 0; i < 12; ++i) {
      const int f = i < 6 ? i : 11 - i;
      text += std::to_string(0.5 * i) + "\t" + std::to_string(f) + "\t" +
              std::to_string(10 * f + (i >= 6 ? 5 : 0)) + "\n";
    }
    text += "\n";
  }
  const TFileLayout layout = inspectBytes(text, "p.txt");
  ASSERT_EQ(layout.curves.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].line);
    const std::vector<TCurveInfo::TStatedResult>& p = layout.curves[k].position;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].quantity, TQuantity::xPosition);
    EXPECT_DOUBLE_EQ(p[0].value, cases[k].x);
    EXPECT_DOUBLE_EQ(p[1].value, cases[k].y);
    EXPECT_EQ(p[0].unit.name, cases[k].unit);
    EXPECT_EQ(p[1].unit.name, cases[k].unit);
  }
  // A line naming one coordinate only is no position.
  const TFileLayout one = inspectBytes(
      "x= 3\nTime (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t2\t20\n"
      "2\t4\t40\n3\t1\t30\n\ny= 4\nTime (s)\tLoad (mN)\tDepth "
      "(nm)\n0\t0\t0\n1\t2\t20\n2\t4\t40\n3\t1\t30\n",
      "o.txt");
  for (const TCurveInfo& c : one.curves) EXPECT_TRUE(c.position.empty());
}

}  // namespace
}  // namespace kvt
