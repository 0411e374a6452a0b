// SPDX-License-Identifier: GPL-3.0-or-later
// Curve extraction from text tables and sheets: chosen columns and units, header rows, optional
// channels, and one block of columns at a time.
#include "readers/curveExtraction.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/exceptions.h"
#include "support/memorySheet.h"
#include "testSupport.h"

namespace kvt {
namespace {

using FakeSheet = test::TMemorySheet;

// Load in column 2 in mN, depth in column 3 in nm, time in column 1 in s.
TIndentationSources textSources() {
  TIndentationSources s;
  // The second number of each pair is a power of ten counted from the channel's base unit, which
  // is newton for loads and micrometre for lengths. So -3 means mN here but nm on the next line,
  // and 0 leaves time in seconds.
  s.load = {2, -3};
  s.depth = {3, -3};
  s.time = {1, 0};
  return s;
}

TEST(CurveExtraction, TextTableWithUnitChoices) {
  test::TempDir dir;
  test::writeFile(dir.file("t.txt"), "t\tF\th\tx\n0.5\t2500\t120\t9\n1\t5000\t800\t9\n");
  auto curve = readIndentationCurveFromText(dir.file("t.txt"), textSources());
  // Load 2500 .. 5000 mN is optimised to 2.5 .. 5 N; depth stays in nm; time in s.
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{2.5, 5}));
  // 2500 at exponent -3 becomes 2.5 at exponent 0. Values and exponent must move together, so both
  // are compared.
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{120, 800}));
  // Micrometre is -6, and the chosen -3 brings it to -9.
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
  EXPECT_EQ(curve->getTime()->getUnit()->getScale(), 0);

  TIndentationSources none = textSources();
  none.time.column = 0;  // "none": zeros on purpose, one per row of the first column
  auto zeros = readIndentationCurveFromText(dir.file("t.txt"), none);
  EXPECT_EQ(zeros->getTime()->values(), (std::vector<double>{0, 0}));
}

TEST(CurveExtraction, ColumnBeyondTheDataIsAnErrorNamingBoth) {
  test::TempDir dir;
  test::writeFile(dir.file("t.txt"), "t\tF\th\tx\n0.5\t2500\t120\t9\n1\t5000\t800\t9\n");
  FakeSheet sheet({{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}});  // 5 columns
  // Column 5 is the edge case: one past the four columns of the text table but the last one of the
  // sheet, so the same choice must fail for the first and work for the second. 6 and 20 lie beyond
  // both.
  for (int column : {5, 6, 20}) {
    SCOPED_TRACE(column);
    // Load and depth keep columns 2 and 3, which exist in both sources, so only the time column
    // can cause the error.
    TIndentationSources wide = textSources();
    wide.time.column = column;
    if (column > 4) {
      try {
        readIndentationCurveFromText(dir.file("t.txt"), wide);
        ADD_FAILURE() << "column " << column << " of 4 was read";
      } catch (const RangeError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("column " + std::to_string(column) + " is chosen"), std::string::npos)
            << m;
        EXPECT_NE(m.find("have 4 columns"), std::string::npos) << m;
      }
    }
    if (column > 5) {
      try {
        readIndentationCurveFromSheet(sheet, wide, "book.xlsx");
        ADD_FAILURE() << "column " << column << " of 5 was read";
      } catch (const RangeError& e) {
        const std::string m = e.what();
        // The name passed as third argument comes back in quotes before the message, which is how
        // a sheet is identified in errors.
        EXPECT_NE(m.find("'book.xlsx': column " + std::to_string(column)), std::string::npos) << m;
        EXPECT_NE(m.find("have 5 columns"), std::string::npos) << m;
      }
    } else {
      // Both rows of the sheet hold numbers, so neither is dropped as a header and column 5 gives
      // two values.
      EXPECT_EQ(readIndentationCurveFromSheet(sheet, wide, "book.xlsx")->getTime()->values(),
                (std::vector<double>{5, 10}));
    }
  }
}

TEST(CurveExtraction, ShortColumnFailsOnlyWhenChosen) {
  test::TempDir dir;
  // The second line has no third field, so the columns come out as {1, 4}, {2, 5} and {3}: the
  // third is one value short.
  test::writeFile(dir.file("s.txt"), "1 2 3\n4 5\n");
  TIndentationSources v;
  v.load.column = 1, v.depth.column = 2, v.time.column = 3;
  EXPECT_THROW(readIndentationCurveFromText(dir.file("s.txt"), v), RangeError);
  // Column 0 selects nothing, so the short third column is no longer looked at and time is filled
  // with zeros instead.
  v.time.column = 0;
  auto curve = readIndentationCurveFromText(dir.file("s.txt"), v);
  EXPECT_EQ(curve->getLoad()->getCount(), 2);
}

TEST(CurveExtraction, MetresBecomeMicrometres) {
  test::TempDir dir;
  test::writeFile(dir.file("m.txt"), "0.000120 1 0\n0.000800 2 1\n");
  TIndentationSources v;
  // Counted from micrometres, 6 means metres, since -6 + 6 = 0. Rescaling then turns 0.000120 at
  // exponent 0 into 120 at exponent -6.
  v.depth = {1, 6};  // m
  v.load = {2, 0}, v.time = {3, 0};
  auto curve = readIndentationCurveFromText(dir.file("m.txt"), v);
  // The comparison is exact, so rescaling must not leave a rounding error in the values.
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{120, 800}));
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -6);
}

TEST(CurveExtraction, SheetSkipsLeadingHeaderRows) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    Rows head;       // rows above the 100 data rows
    size_t skipped;  // how many of them are header rows
  };
  // A leading row is expected to be skipped as long as its chosen columns hold no number, whether
  // they are empty or text. A single number, like the 7 in the load column, is enough to make the
  // row data.
  const std::vector<Case> cases{
      {"titles", {{"t", "F", "h"}}, 1},
      {"titles and units", {{"Time", "Load", "Depth"}, {"s", "mN", "nm"}}, 2},
      {"empty rows and a note", {{"", "", ""}, {"", "", ""}, {"note", "", ""}}, 3},
      {"marker in a column not chosen", {{"t", "F", "h", "Surface Marker"}}, 1},
      {"one number makes a data row", {{"t", "7", "h"}}, 0},
      {"no header", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rows rows = c.head;
    for (int i = 1; i <= 100; ++i) {
      // Time equals the running number of the data row, so the time values below show exactly
      // which rows survived.
      rows.push_back({std::to_string(i), std::to_string(i * 2), std::to_string(i * 3)});
    }
    FakeSheet sheet(rows);
    auto curve = readIndentationCurveFromSheet(sheet, textSources(), "sheet");
    // For the row with the 7, kept is 1 - 0 = 1: the load has 101 values, and time reaches 1 at
    // index 1 and 100 at index 100. Where the whole head is skipped, kept is 0 and the data starts
    // at index 0.
    const size_t kept = c.head.size() - c.skipped;
    EXPECT_EQ(curve->getLoad()->getCount(), static_cast<int>(100 + kept));
    EXPECT_EQ(curve->getTime()->getValue(static_cast<int>(kept)), 1);
    EXPECT_EQ(curve->getTime()->getValue(static_cast<int>(kept) + 99), 100);
  }
  // Rows below the first data row are never dropped, whatever they hold.
  FakeSheet gap({{"t", "F", "h"}, {"1", "2", "3"}, {"END", "", ""}, {"4", "5", "6"}});
  // The title row goes, but END stays as a point whose time reads as 0, so the result has three
  // values and not two.
  EXPECT_EQ(readIndentationCurveFromSheet(gap, textSources(), "sheet")->getTime()->values(),
            (std::vector<double>{1, 0, 4}));
}

TEST(CurveExtraction, ScratchOptionalChannelsNoneGiveZeros) {
  FakeSheet sheet({{"X", "Fn", "Ft"}, {"1", "12", "3"}, {"2", "12", "4"}});
  TScratchSources v;
  // Lengths count from micrometres, so the 3 for the path means mm.
  v.path = {1, 3}, v.normalLoad = {2, 0}, v.lateralLoad = {3, 0};
  v.penetrationDepth = {0, 0}, v.postScan = {0, 0};
  auto s = readScratchCurveFromSheet(sheet, v, "sheet");
  // A title row kept by mistake would show up here as a leading 0, giving three values.
  EXPECT_EQ(s->getNormalLoad()->values(), (std::vector<double>{12, 12}));  // no title point
  EXPECT_EQ(s->getPenetrationDepth()->values(), (std::vector<double>{0, 0}));
  EXPECT_EQ(s->getPostScan()->values(), (std::vector<double>{0, 0}));
  v.postScan = {6, 0};  // the sheet's used range has 5 columns
  EXPECT_THROW(readScratchCurveFromSheet(sheet, v, "sheet"), RangeError);
}

TEST(CurveExtraction, ScratchChannelsTakeTheirOwnUnits) {
  TScratchSources v;
  v.normalLoad = {1, 0};        // N
  v.lateralLoad = {2, -3};      // mN
  v.penetrationDepth = {3, 0};  // µm
  v.path = {4, 3};              // mm
  v.postScan = {5, -3};         // nm
  // Values that optimizeScale leaves alone show the exponent the unit choice gave.
  FakeSheet sheet({{"5", "5", "5", "5", "5"}, {"0", "0", "0", "0", "0"}});
  // The expected exponents are base plus choice: loads start from 0, lengths from -6. The path
  // gives -6 + 3 = -3 and the post scan -6 - 3 = -9.
  auto s = readScratchCurveFromSheet(sheet, v, "sheet");
  EXPECT_EQ(s->getNormalLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(s->getLateralLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(s->getPenetrationDepth()->getUnit()->getScale(), -6);
  EXPECT_EQ(s->getPostScan()->getUnit()->getScale(), -9);
  EXPECT_EQ(s->getPath()->getUnit()->getScale(), -3);

  test::TempDir dir;
  // The same numbers as text must lead to the same exponents, so both sources have to apply the
  // unit choices alike.
  test::writeFile(dir.file("s.txt"), "5 5 5 5 5\n0 0 0 0 0\n");
  auto t = readScratchCurveFromText(dir.file("s.txt"), v);
  EXPECT_EQ(t->getPostScan()->getUnit()->getScale(), -9);
  EXPECT_EQ(t->getPenetrationDepth()->getUnit()->getScale(), -6);
  EXPECT_EQ(t->getPath()->values(), (std::vector<double>{5, 0}));
}

TEST(CurveExtraction, OneBlockOfColumnsBecomesOneCurve) {
  // A block as a multi-curve file hands it over: columns of equal length, no file behind them.
  const TColumns block{{0, 1, 2}, {10, 20, 30}, {5, 6, 7}};
  TIndentationSources v;
  v.load = {2, -3}, v.depth = {3, -3}, v.time = {1, 0};
  auto curve = indentationCurveFromColumns(block, v, "block 2");
  // These loads stay in mN, unlike 2500 and 5000 in the first test, which are large enough to move
  // to N.
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{5, 6, 7}));
  EXPECT_EQ(curve->getTime()->values(), (std::vector<double>{0, 1, 2}));

  // Column 2 has two values where the first column has three. Depth still asks for column 3, which
  // this block lacks altogether, so the message expected below also fixes that the load column is
  // the one reported.
  const TColumns ragged{{1, 2, 3}, {1, 2}};
  v.load.column = 2;
  try {
    indentationCurveFromColumns(ragged, v, "block 2");
    ADD_FAILURE() << "a short chosen column was accepted";
  } catch (const RangeError& e) {
    EXPECT_NE(std::string(e.what()).find("'block 2': column 2"), std::string::npos) << e.what();
  }

  TScratchSources sc;
  // Two channels may share a column: normal load and path both take column 1, penetration depth
  // and post scan both take column 3.
  sc.normalLoad = {1, 0}, sc.lateralLoad = {2, 0}, sc.penetrationDepth = {3, 0}, sc.path = {1, 0},
  sc.postScan = {3, 0};
  auto scratch = scratchCurveFromColumns(block, sc, "block 1");
  EXPECT_EQ(scratch->getPath()->values(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(scratch->getLateralLoad()->values(), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(scratch->getPostScan()->values(), (std::vector<double>{5, 6, 7}));
}

// A worksheet that records which columns were read.
class CountingSheet : public FakeSheet {
 public:
  using FakeSheet::FakeSheet;
  std::string getCellAsString(int aCol, int aRow) const override {
    // The index is stored as the sheet counts it, from 0, so chosen column 3 appears as 2.
    read.insert(aCol);
    return FakeSheet::getCellAsString(aCol, aRow);
  }
  // Mutable because the overridden getter is const. As a set it holds one entry per column,
  // however many cells are read.
  mutable std::set<int> read;
};

TEST(CurveExtraction, SheetBlockReadsOnlyChosenColumnsAndRows) {
  CountingSheet sheet({{"a", "b", "c", "d", "e"},
                       {"1", "x", "3", "9", "9"},
                       {"4", "", "6", "9", "9"},
                       {"7", "8", "9", "9", "9"}});
  struct Case {
    std::vector<int> chosen;
    // Rows count from 0 with the titles in row 0, and both ends are included: 3 to 3 is the single
    // row 7, 8, 9. A last row before the first means no rows.
    int first, last;
    // The result reaches up to the highest chosen column, so that positions still match column
    // numbers. Choosing 1 and 3 gives three columns, the middle one zeros. The width stops at the
    // sheet's used range, so choosing 9 gives five.
    TColumns want;
    std::set<int> read;
  };
  const std::vector<Case> cases{
      {{1, 3}, 1, 2, {{1, 4}, {0, 0}, {3, 6}}, {0, 2}},
      {{2}, 1, 3, {{0, 0, 0}, {0, 0, 8}}, {1}},    // text and empty cells give 0
      {{3, 3, 0}, 3, 3, {{0}, {0}, {9}}, {2}},     // a column chosen twice is read once
      {{9}, 0, 0, {{0}, {0}, {0}, {0}, {0}}, {}},  // beyond the used range: not read
      {{1}, 2, 1, {{}}, {}},                       // an empty block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.chosen) + " rows " + std::to_string(c.first));
    // The cases share one sheet, so columns noted by the previous case must be cleared first.
    sheet.read.clear();
    EXPECT_EQ(readSheetColumns(sheet, c.chosen, c.first, c.last), c.want);
    EXPECT_EQ(sheet.read, c.read);
  }
}

}  // namespace
}  // namespace kvt
