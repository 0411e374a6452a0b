// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/csvCurveLoader.h"
#include "readers/textTable.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "errors/warnings.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/curveExtraction.h"
#include "readers/stringTokenizer.h"
#include "testSupport.h"

namespace kvt {
namespace {

TColumns load(const std::string& aText) { return TCurveLoaderCSV::loadText(aText, "test.txt"); }

TEST(CurveLoaderCSV, ReadsColumnsBelowHeaderLines) {
  struct Case {
    const char* name;
    std::string text;
    TColumns columns;
  };
  const Case cases[] = {
      {"titles and empty line",
       "depth\tload\ttime\n\n1\t2\t3\n4\t5\t6\n",
       {{1, 4}, {2, 5}, {3, 6}}},
      {"exponents are data", "1.0E-3 2.5e+1 NaN\n", {{1e-3}, {25}, {NAN}}},
      {"text line with a number inside the table is data",
       "1 1\nSegment 2\n3 3\n",
       {{1, 0, 3}, {1, 2, 3}}},
      {"text line with a number below the data is not read", "1 1\nSegment 2\n", {{1}, {1}}},
      {"indented lines give an empty first column", " 1 2\n 3 4\n", {{0, 0}, {1, 3}, {2, 4}}},
      {"decimal comma, tab separated", "0,25\t1,5\r\n0.5\t2\r\n", {{0.25, 0.5}, {1.5, 2}}},
      {"empty field shifts left", "1\t2\t3\n4\t\t6\n", {{1, 4}, {2, 6}, {3}}},
      {"micro sign in Windows-1252 header", "Depth (nm)\tLoad (\xB5N)\n1\t2\n", {{1}, {2}}},
      {"unit-only header line", "(\xC2\xB5m)\t(mN)\n1\t2\n", {{1}, {2}}},
      {"ruler and comment lines", "-----\n// =====\n// 2024-11-04, 16:59:17\n1 2\n", {{1}, {2}}},
      {"semicolon with decimal comma", "a;b\n1,5;2,5\n3;4\n", {{1.5, 3}, {2.5, 4}}},
      {"comma separated with trailing empty fields",
       "\xEF\xBB\xBF\nData\nLateral(mm),Raw(\xC2\xB5m),,\n0.5,-0.25,,\n1,2,,\n",
       {{0.5, 1}, {-0.25, 2}, {0, 0}}},
      {"blank separated", "1 2\n3 4\n", {{1, 3}, {2, 4}}},
      {"single column", "x\n1\n2\n", {{1, 2}}},
      {"CR only line ends", "t\r1\t2\r3\t4\r", {{1, 3}, {2, 4}}},
      {"blank lines between segments are skipped", "1\t2\n\n\n3\t4\n", {{1, 3}, {2, 4}}},
      {"fewer fields fill the first columns", "1 2 3\n4 5\n", {{1, 4}, {2, 5}, {3}}},
      {"non-numeric fields become zero", "1\t2\n3\tx\n4\t5\n", {{1, 3, 4}, {2, 0, 5}}},
      {"plain lines beside lines that need trimming or checking",
       "1\t2\n 3\t4\n5 \t6\n7\t8\t\n1e999\t-.5\n-0.5e1\t.25\n",
       {{1, 3, 5, 7, 0, -5}, {2, 4, 6, 8, -0.5, 0.25}}},
  };
  for (char sep : {'.', ','}) {
    setDecimalSeparator(sep);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      TColumns got = load(c.text);
      ASSERT_EQ(got.size(), c.columns.size());
      for (size_t j = 0; j < got.size(); ++j) {
        ASSERT_EQ(got[j].size(), c.columns[j].size()) << "column " << j;
        for (size_t i = 0; i < got[j].size(); ++i) {
          if (std::isnan(c.columns[j][i])) {
            EXPECT_TRUE(std::isnan(got[j][i]));
          } else {
            EXPECT_EQ(got[j][i], c.columns[j][i]) << "column " << j << " row " << i;
          }
        }
      }
    }
  }
  setDecimalSeparator('.');
}

TEST(CurveLoaderCSV, RaisesErrorsThatNameTheFile) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"empty file", "", "no data line"},
      {"only header lines", "depth\tload\n\n  \nunits\n", "no data line"},
      {"more fields than the first data line", "1\t2\n1\t2\t3\n", "line 2 has 3 fields"},
      {"binary garbage", std::string("\x00\x01\xFF\xFE\x80", 5) + "abc", "binary data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      load(c.text);
      ADD_FAILURE() << "no error";
    } catch (const KvtError& e) {
      EXPECT_NE(std::string(e.what()).find("test.txt"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(CurveLoaderCSV, FileErrors) {
  test::TempDir dir;
  EXPECT_THROW(TCurveLoaderCSV::loadFile(dir.file("missing.txt")), FileError);
  EXPECT_THROW(TCurveLoaderCSV::loadFile(dir.path().string()), FileError);
  test::writeFile(dir.file("locked.txt"), "1 2\n");
  ::chmod(dir.file("locked.txt").c_str(), 0);
#ifndef _WIN32  // Windows files have no permission bits that keep their owner out
  if (::geteuid() != 0) {
    EXPECT_THROW(TCurveLoaderCSV::loadFile(dir.file("locked.txt")), FileError);
  }
#endif

  // A huge single line of digits reads as one value, without blowing up.
  std::string huge(20'000'000, '1');
  test::writeFile(dir.file("huge.txt"), huge);
  TColumns c = TCurveLoaderCSV::loadFile(dir.file("huge.txt"));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].size(), 1u);
}

// A line wider than any table of curves is refused with the reason, before its fields are
// kept: one enormous line takes memory of its own size, not of its field count.
TEST(CurveLoaderCSV, LineOfMoreFieldsThanATableHasIsRefused) {
  std::string text;
  text.reserve(2 * (kMaxTextColumns + 2));
  for (std::size_t i = 0; i <= kMaxTextColumns; ++i) text += "1\t";
  text += "1\n";
  try {
    load(text);
    ADD_FAILURE() << "a line of " << kMaxTextColumns + 2 << " fields was read";
  } catch (const RangeError& e) {
    EXPECT_NE(std::string(e.what()).find("line 1 has more than 1048576 fields"), std::string::npos)
        << e.what();
  }
}

TEST(CurveLoaderCSV, WideFirstLineDoesNotReserveForEveryLine) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and an address-space limit (setrlimit)";
#else
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address space limit does not work with a sanitizer";
#else
  // 200,000 fields on the first data line and 200,000 short lines after it: reserving every
  // column for every line would ask for 320 GB. The child process reads it within 2 GB of
  // address space.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "0\t";
  text += "0\n";
  for (int i = 0; i < 200000; ++i) text += "1\n";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{2ul << 30, 2ul << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      TColumns c = load(text);
      ::_exit(c.size() == 200001u && c[0].size() == 200001u && c[1].size() == 1u ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
#endif
}

TEST(CurveLoaderCSV, FileChangingWhileReadGivesAConsistentResult) {
  test::TempDir dir;
  const std::string file = dir.file("live.txt");
  test::writeFile(file, "t\tF\n");
  std::atomic<bool> done{false};
  // Another program appends lines and now and then cuts the file back.
  std::thread writer([&] {
    int round = 0;
    while (!done) {
      std::ofstream(file, std::ios::app) << "1\t2\n3\t4\n";
      std::error_code error;
      if (++round % 50 == 0) std::filesystem::resize_file(file, 4, error);
    }
  });
  for (int i = 0; i < 200; ++i) {
    try {
      TColumns c = TCurveLoaderCSV::loadFile(file);
      ASSERT_EQ(c.size(), 2u);
      // A line cut in the middle can leave the last field missing, nothing worse.
      ASSERT_LE(c[0].size() - c[1].size(), 1u);
    } catch (const KvtError&) {
      // Caught at a moment with only the title line: no data line is a clean error.
    }
  }
  done = true;
  writer.join();
}

TEST(CurveLoaderCSV, TraceHookSeesTheFirstLineOfEachHeaderPass) {
  std::vector<std::string> traced;
  setCsvTraceHook([&](std::string_view l) { traced.emplace_back(l); });
  load("title\n\nunits\n1 2\n");
  setCsvTraceHook(nullptr);
  EXPECT_EQ(traced, (std::vector<std::string>{"title", "", "1 2"}));
}

// Fields that are no number become 0 as before, but the table counts them and names the
// first line concerned; empty fields are not counted.
TEST(CurveLoaderCSV, CountsTheFieldsThatBecameZero) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t replaced;
    std::size_t firstLine;
  };
  const Case cases[] = {
      {"all numbers", "t\tF\n1\t2\n3\t4\n", 0, 0},
      {"digit grouping", "t\tF\n1\t2\n3\t1,234.5\n", 1, 3},
      {"two separators and a bare exponent", "1 2 3\n3..5 1e 7\n4 5 6\n", 2, 2},
      {"out of range", "1\t2\n1" + std::string(400, '0') + "\t3\n", 1, 2},
      {"empty fields are no replacement", "1;2;3\n4;;6\n", 0, 0},
      {"text line inside the data", "1 2\nSegment 2\n3 x\n4 5\n", 2, 2},
      {"header lines are not data", "Depth\tLoad\n\n1\t2\nx\t3\n4\t5\n", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TTextTable table = TCurveLoaderCSV::loadTableFromText(c.text, "t.txt");
    EXPECT_EQ(table.replacedFields, c.replaced);
    EXPECT_EQ(table.firstReplacedLine, c.firstLine);
    test::TempDir dir;
    test::writeFile(dir.file("t.txt"), c.text);
    const TTextTable fromFile = TCurveLoaderCSV::loadTable(dir.file("t.txt"));
    EXPECT_EQ(fromFile.replacedFields, c.replaced);
    EXPECT_EQ(fromFile.firstReplacedLine, c.firstLine);
    EXPECT_EQ(fromFile.columns, table.columns);
  }
}

// Below the first data line, a line none of whose fields is a number is no point and the lines
// after it stay in the table; the header lines and such lines after the last data line are a
// footer and not read; lines with fewer fields are counted. Each count names its first line.
TEST(CurveLoaderCSV, AccountsForTextLinesFootersAndShortLines) {
  struct Case {
    const char* name;
    std::string text;
    TColumns columns;
    std::size_t textLines, firstText, footerLines, firstFooter, shortLines, firstShort;
  };
  const Case cases[] = {
      {"segment label", "t\tF\n0\t1\nSegment 2\n2\t3\n", {{0, 2}, {1, 3}}, 1, 3, 0, 0, 0, 0},
      {"comment and repeated titles",
       "0 1\n# hold\nt F\n2 3\n",
       {{0, 2}, {1, 3}},
       2,
       2,
       0,
       0,
       0,
       0},
      {"placeholders only", "0;1\n-;-\n2;3\n", {{0, 2}, {1, 3}}, 1, 2, 0, 0, 0, 0},
      {"more titles than data columns",
       "0\t1\nt\tF\th\n2\t3\n",
       {{0, 2}, {1, 3}},
       1,
       2,
       0,
       0,
       0,
       0},
      {"NaN and INF are numbers", "0\t1\nNaN\tINF\n", {{0, NAN}, {1, INFINITY}}, 0, 0, 0, 0, 0, 0},
      {"footer in words and values",
       "0\t1\n2\t3\n\nEND OF DATA\nFmax: 3 mN\n",
       {{0, 2}, {1, 3}},
       0,
       0,
       2,
       4,
       0,
       0},
      {"placeholders on the first and last data line",
       "t\tF\n0\tn/a\n2\t3\n4\tn/a\n",
       {{0, 2, 4}, {0, 3, 0}},
       0,
       0,
       0,
       0,
       0,
       0},
      {"text inside and a footer", "0 1\nx\n2 3\nMax 3\n", {{0, 2}, {1, 3}}, 1, 2, 1, 4, 0, 0},
      {"short row", "0\t1\t2\n3\t4\n5\t6\t7\n", {{0, 3, 5}, {1, 4, 6}, {2, 7}}, 0, 0, 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TTextTable table = TCurveLoaderCSV::loadTableFromText(c.text, "t.txt");
    ASSERT_EQ(table.columns.size(), c.columns.size());
    for (size_t j = 0; j < c.columns.size(); ++j) {
      ASSERT_EQ(table.columns[j].size(), c.columns[j].size()) << "column " << j;
      for (size_t i = 0; i < c.columns[j].size(); ++i) {
        if (std::isnan(c.columns[j][i])) {
          EXPECT_TRUE(std::isnan(table.columns[j][i]));
        } else {
          EXPECT_EQ(table.columns[j][i], c.columns[j][i]);
        }
      }
    }
    EXPECT_EQ(table.textLines, c.textLines);
    EXPECT_EQ(table.firstTextLine, c.firstText);
    EXPECT_EQ(table.footerLines, c.footerLines);
    EXPECT_EQ(table.firstFooterLine, c.firstFooter);
    EXPECT_EQ(table.shortLines, c.shortLines);
    EXPECT_EQ(table.firstShortLine, c.firstShort);
  }
  // An empty field where its column holds values elsewhere is a value missing; a column empty
  // in every line is none.
  const TTextTable gap = TCurveLoaderCSV::loadTableFromText("1;2;3\n4;;6\n7;8;9\n", "t.txt");
  EXPECT_EQ(gap.emptyFields, 1u);
  EXPECT_EQ(gap.firstEmptyLine, 2u);
  EXPECT_EQ(TCurveLoaderCSV::loadTableFromText("0.5,-0.25,,\n1,2,,\n", "t.txt").emptyFields, 0u);
  // Lines of a part of a file are counted as the file counts them.
  const TTextTable part = TCurveLoaderCSV::parseUtf8("1\t2\nx\n3\t4\n", "t.txt", 40);
  EXPECT_EQ(part.firstTextLine, 41u);
}

// The conversion reports the replaced fields once per file, naming the file and the first
// line concerned; a file without them gives no warning.
TEST(CurveLoaderCSV, ReplacedFieldsGiveOneWarningPerFile) {
  test::TempDir dir;
  test::writeFile(dir.file("bad.txt"), "t\tF\th\n0\t1\t2\n1\t1,234.5\t3..5\n2\t1e\t4\n");
  test::writeFile(dir.file("good.txt"), "t\tF\th\n0\t1\t2\n1\t2\t3\n");
  TIndentationSources sources;
  sources.time = {1, 0};
  sources.load = {2, 0};
  sources.depth = {3, 0};
  TWarningCollector warnings;
  readIndentationCurveFromText(dir.file("good.txt"), sources);
  EXPECT_TRUE(warnings.warnings().empty());
  auto curve = readIndentationCurveFromText(dir.file("bad.txt"), sources);
  ASSERT_EQ(warnings.warnings().size(), 1u);
  const std::string& text = warnings.warnings().front();
  EXPECT_NE(text.find(dir.file("bad.txt")), std::string::npos) << text;
  EXPECT_NE(text.find("3 fields"), std::string::npos) << text;
  EXPECT_NE(text.find("line 3"), std::string::npos) << text;
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{1, 0, 0}));
}

// A number beyond the range of a double is named as such, apart from the fields that hold no
// number at all.
TEST(CurveLoaderCSV, NumbersOutOfRangeAreNamedApart) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"out of range only",
       "t\tF\th\n0\t1\t2\n1\t1e399\t3\n2\t-1E+400\t4\n",
       {"2 fields hold numbers out of range (beyond 1.8e308) and are read as 0, the first on "
        "line 3"}},
      {"both kinds",
       "t\tF\th\n0\t1\t2\n1\t1,234.5\t3\n2\t1e399\t4\n",
       {"1 field holds a number out of range (beyond 1.8e308) and is read as 0, the first on "
        "line 4",
        "1 field is no number and read as 0, the first on line 3"}},
      {"tiny numbers are 0, no warning", "t\tF\th\n0\t1\t2\n1\t1e-400\t3\n", {}},
  };
  TIndentationSources sources;
  sources.time = {1, 0};
  sources.load = {2, 0};
  sources.depth = {3, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::writeFile(dir.file("f.txt"), c.text);
    TWarningCollector warnings;
    readIndentationCurveFromText(dir.file("f.txt"), sources);
    std::vector<std::string> expected;
    for (const std::string& w : c.warnings) expected.push_back("'" + dir.file("f.txt") + "': " + w);
    EXPECT_EQ(warnings.warnings(), expected);
  }
}

std::string utf16Bytes(const std::string& aAscii, bool aBigEndian) {
  std::string out;
  for (char c : aAscii) {
    if (aBigEndian) out.push_back('\0');
    out.push_back(c);
    if (!aBigEndian) out.push_back('\0');
  }
  return out;
}

// UTF-16 without byte-order mark is read as text, not refused as binary; NUL bytes that are no
// such pattern still are.
TEST(CurveLoaderCSV, ReadsUtf16WithoutByteOrderMark) {
  const std::string text = "Depth (nm)\tLoad (mN)\r\n1.5\t2\r\n3\t4,5\r\n";
  const TColumns expected = {{1.5, 3}, {2, 4.5}};
  test::TempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    const std::string bytes = utf16Bytes(text, bigEndian);
    EXPECT_EQ(load(bytes), expected);
    test::writeFile(dir.file("w.txt"), bytes);
    EXPECT_EQ(TCurveLoaderCSV::loadFile(dir.file("w.txt")), expected);
  }
  for (const std::string& binary :
       {std::string(64, '\0'), "1\t2\n" + std::string(16, '\0'), std::string("1\0002\0003\n", 6)}) {
    test::writeFile(dir.file("b.txt"), binary);
    EXPECT_THROW(TCurveLoaderCSV::loadFile(dir.file("b.txt")), FormatError);
    EXPECT_THROW(load(binary), FormatError);
  }
}

// Reading block by block gives the table that reading the whole text gives, wherever a block
// ends: inside a number, between CR and LF, inside a UTF-16 surrogate pair or character.
TEST(CurveLoaderCSV, BlockBoundariesDoNotChangeTheTable) {
  std::string lines = "Time (s)\tLoad (\xC2\xB5N)\r\n";
  TColumns expected(2);
  for (int i = 0; i < 150000; ++i) {
    const std::string time = std::to_string(i) + "." + std::to_string(i % 7);
    lines += time + "\t" + std::to_string(i % 13) + (i % 5 == 0 ? "\r" : "\r\n");
    expected[0].push_back(std::stod(time));
    expected[1].push_back(i % 13);
  }
  test::TempDir dir;
  for (std::size_t shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    const std::string text = std::string(shift, '\n') + lines;
    const TColumns whole = load(text);
    ASSERT_EQ(whole, expected);
    test::writeFile(dir.file("b.txt"), text);
    EXPECT_EQ(TCurveLoaderCSV::loadFile(dir.file("b.txt")), whole);
  }
  std::u16string wide = u"t\tF\U0001F600\n";
  for (int i = 0; i < 300000; ++i) wide += u"1\t2\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : wide) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  test::writeFile(dir.file("w.txt"), bytes);
  const TColumns wideColumns = TCurveLoaderCSV::loadFile(dir.file("w.txt"));
  ASSERT_EQ(wideColumns.size(), 2u);
  EXPECT_EQ(wideColumns[1].size(), 300000u);
}

// A header line with a character above ASCII is judged in the encoding of the whole file, even
// when the byte that decides it comes megabytes later.
TEST(CurveLoaderCSV, HeaderIsReadInTheEncodingOfTheWholeFile) {
  // "\xC3\x97" is "×" in UTF-8 (no letter: the line is data) but "Ã—" in Windows-1252 (a
  // letter: the line is header).
  const std::string first = "1\xC3\x97\t2\n";
  std::string rest;
  for (int i = 0; i < 400000; ++i) rest += "3\t4\n";
  test::TempDir dir;
  for (bool cp1252 : {false, true}) {
    SCOPED_TRACE(cp1252 ? "Windows-1252" : "UTF-8");
    const std::string text = first + rest + (cp1252 ? "\xB5\n" : "");
    const TColumns whole = load(text);
    test::writeFile(dir.file("h.txt"), text);
    const TColumns blocks = TCurveLoaderCSV::loadFile(dir.file("h.txt"));
    EXPECT_EQ(blocks, whole);
    // As data, the first line's "1×" is no number and gives 0; as header it is dropped.
    EXPECT_EQ(whole[0][0], cp1252 ? 3.0 : 0.0);
  }
}

struct RealFile {
  const char* path;
  size_t columns;
  size_t rows;
};

TEST(CurveLoaderCSV, ReadsRealInstrumentExports) {
  const RealFile files[] = {
      {"hysitron-txt/RobinSteel0000LC.txt", 5, 5304},
      {"micromaterials-txt/1000nmXX 1 6958 -4555.txt", 3, 0},
      {"optics11-txt/2NapFF 16mgmL GdL S-1 X-1 Y-1 I-1.txt", 6, 6334},
      {"scratch-profile-csv/V-12-40Cr-1.csv", 3, 640},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    std::string path = test::realDataFile(f.path);
    if (!std::ifstream(path)) GTEST_SKIP() << "real data not available";
    TColumns c = TCurveLoaderCSV::loadFile(path);
    ASSERT_EQ(c.size(), f.columns);
    if (f.rows) {
      EXPECT_EQ(c[0].size(), f.rows);
    }
    EXPECT_GT(c[0].size(), 100u);
  }
  // The comma-separated profile holds real numbers, not a column of zeros.
  TColumns profile =
      TCurveLoaderCSV::loadFile(test::realDataFile("scratch-profile-csv/V-12-40Cr-1.csv"));
  EXPECT_EQ(profile[0][0], 0.0);
  EXPECT_EQ(profile[1][0], -0.266034447183609);
  EXPECT_EQ(profile[0][1], 0.000982727706432343);
  EXPECT_EQ(profile[1][1], -0.274278401172161);
}

}  // namespace
}  // namespace kvt
