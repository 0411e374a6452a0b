// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of several sheets whose later sheets state their columns otherwise than the
// first: read by each sheet's own titles when the inspection is handed over (as --auto hands
// it), checked against them in a plain conversion (a unit that differs is a warning, a column
// titled as another quantity refuses the file).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "errors/warnings.h"
#include "inspect/fileInspection.h"
#include "modeTestSupport.h"
#include "modes/layoutSettings.h"
#include "modes/modeTable.h"
#include "modes/sheetChannels.h"
#include "support/tableWorkbook.h"

namespace kvt {
namespace {

using test::TSheetRows;

// One column of a measurement sheet: the channel ("t", "F", "h"; "i" an index), its title and
// the power of ten of its unit against s, mN and nm.
struct TSheetColumn {
  char channel;
  std::string title;
  int exponent = 0;
};

// The same curve in every sheet, each in its own columns and units: time 0..5 s, load
// 0, 2, 4, 6, 3, 1 mN, depth 0, 20, 40, 60, 50, 45 nm.
TSheetRows curveSheet(const std::vector<TSheetColumn>& aColumns) {
  const double load[] = {0, 2, 4, 6, 3, 1};
  const double depth[] = {0, 20, 40, 60, 50, 45};
  TSheetRows rows(1);
  for (const TSheetColumn& c : aColumns) rows[0].push_back(c.title);
  for (int p = 0; p < 6; ++p) {
    std::vector<std::string> row;
    for (const TSheetColumn& c : aColumns) {
      const double value = c.channel == 't'   ? p
                           : c.channel == 'F' ? load[p]
                           : c.channel == 'h' ? depth[p]
                                              : 100 + p;
      row.push_back(std::to_string(value / std::pow(10.0, c.exponent)));
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<TSheetColumn> kFirst = {
    {'t', "Time (s)", 0}, {'F', "Load (mN)", 0}, {'h', "Depth (nm)", 0}};

// A series summary listing tests 1 and 2 (x, y, hardness, modulus in columns 2 to 5).
const TSheetRows kSummary = {
    {"Test", "X Pos (um)", "Y Pos (um)", "Hardness (GPa)", "Modulus (GPa)"},
    {"1", "1", "2", "3", "150"},
    {"2", "4", "5", "3", "150"}};

class SheetChannels : public test::ModeTest {
 protected:
  // Converts aFile with the panel's indentation columns (those of the first sheet); with
  // aByTitles the conversion is handed the file's inspection.
  bool run(int aMode, const std::string& aFile, bool aByTitles) {
    TPanelValues v = indentationPanel();
    v.eachSheet = aMode == kModeIndentExcel;
    v.removeSurfaceDetection = false;
    auto dialog = test::TScriptedOpenDialog::selecting({aFile});
    IConversionMode& mode = *fModes.at(static_cast<size_t>(aMode));
    const IConversionInputAccessPtr input =
        aByTitles
            ? createPanelInputAccess(v, aFile, std::make_shared<TFileLayout>(inspectFile(aFile)))
            : createPanelInputAccess(v);
    const bool ok = mode.loadData(*dialog, input);
    if (ok) mode.saveCurves();
    return ok;
  }

  // The value of point aPoint of a channel ("load", "depth", "time") in N, m and s.
  static double valueAt(const std::string& aCurveFile, const std::string& aChannel, int aPoint) {
    const std::string text = test::readFile(aCurveFile);
    return test::curveFileValue(text, aChannel + "_" + std::to_string(aPoint)) *
           std::pow(10.0, test::curveFileValue(text, aChannel + "factor"));
  }

  void expectSameCurve(const std::string& aFirst, const std::string& aOther) {
    const double count = test::curveFileValue(test::readFile(aFirst), "point_count");
    ASSERT_EQ(test::curveFileValue(test::readFile(aOther), "point_count"), count);
    ASSERT_GT(count, 3);
    for (const char* channel : {"load", "depth", "time"}) {
      for (int p = 0; p < static_cast<int>(count); ++p) {
        const double expected = valueAt(aFirst, channel, p);
        EXPECT_NEAR(valueAt(aOther, channel, p), expected, 1e-9 * std::fabs(expected))
            << aOther << " " << channel << "_" << p;
      }
    }
  }
};

bool anyContains(const std::vector<std::string>& aTexts, const std::string& aPart) {
  for (const std::string& t : aTexts) {
    if (t.find(aPart) != std::string::npos) return true;
  }
  return false;
}

// The second sheet states the same curve otherwise; each case in both sheet conversions, read
// by titles and plainly. A plain series whose sheet titles a chosen column as another quantity
// is refused; plainly each sheet, such a sheet is left out with a note.
TEST_F(SheetChannels, LaterSheetsInOtherColumnsOrUnits) {
  struct Case {
    const char* name;
    std::vector<TSheetColumn> second;
    // Plain conversion: a warning each part of which is expected, or the refusal's part.
    std::vector<std::string> plainWarnings;
    const char* plainRefusal;  // "" converted
  };
  const Case cases[] = {
      {"micronewton",
       {{'t', "Time (s)", 0}, {'F', "Load (uN)", -3}, {'h', "Depth (nm)", 0}},
       {"column 2 is titled \"Load (uN)\", in µN, but the chosen unit is mN"},
       ""},
      {"ms and um",
       {{'t', "Time (ms)", -3}, {'F', "Load (mN)", 0}, {'h', "Depth (um)", 3}},
       {"column 1 is titled \"Time (ms)\", in ms, but the chosen unit is s",
        "column 3 is titled \"Depth (um)\", in µm, but the chosen unit is nm"},
       ""},
      {"swapped",
       {{'t', "Time (s)", 0}, {'h', "Depth (nm)", 0}, {'F', "Load (mN)", 0}},
       {},
       "column 2, chosen as the load, is titled \"Depth (nm)\", which names the depth; the "
       "sheet's load is column 3"},
      {"index first",
       {{'i', "Index", 0}, {'t', "Time (s)", 0}, {'F', "Load (mN)", 0}, {'h', "Depth (nm)", 0}},
       {},
       "column 2, chosen as the load, is titled \"Time (s)\", which names the time"},
  };
  for (const Case& c : cases) {
    for (const int mode : {kModeIndentExcel, kModeIndentSeriesExcel}) {
      const bool series = mode == kModeIndentSeriesExcel;
      const std::string first = series ? "Test 1" : "A";
      const std::string second = series ? "Test 2" : "B";
      for (const bool byTitles : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (series ? ", series" : ", each sheet") +
                     (byTitles ? ", by titles" : ", plain"));
        const std::string file = fDir.file("w.xls");
        std::vector<std::pair<std::string, TSheetRows>> sheets;
        if (series) sheets.emplace_back("Results", kSummary);
        sheets.emplace_back(first, curveSheet(kFirst));
        sheets.emplace_back(second, curveSheet(c.second));
        test::writeTableWorkbook(file, sheets);
        const std::string firstCurve = fDir.file("w " + first + ".qvop");
        const std::string secondCurve = fDir.file("w " + second + ".qvop");
        std::filesystem::remove(firstCurve);
        std::filesystem::remove(secondCurve);
        const size_t shown = fBox->shown().size();
        TWarningCollector warnings;
        const bool ok = run(mode, file, byTitles);
        if (byTitles || std::string(c.plainRefusal).empty()) {
          ASSERT_TRUE(ok) << (fBox->shown().empty() ? "" : fBox->shown().back().text);
          if (byTitles) {
            expectSameCurve(firstCurve, secondCurve);
            EXPECT_TRUE(anyContains(warnings.warnings(),
                                    "sheet \"" + second + "\": read by its own titles"));
          }
          for (const std::string& part : byTitles ? std::vector<std::string>{} : c.plainWarnings) {
            EXPECT_TRUE(anyContains(warnings.warnings(),
                                    "'" + file + "', sheet \"" + second + "\": " + part))
                << part;
          }
        } else if (!series) {
          // Each sheet plainly: only the sheets of the first one's columns are converted.
          ASSERT_TRUE(ok);
          EXPECT_TRUE(std::filesystem::exists(firstCurve));
          EXPECT_FALSE(std::filesystem::exists(secondCurve));
          EXPECT_TRUE(
              anyContains(warnings.warnings(), "sheet \"" + second + "\" is not converted"));
        } else {
          EXPECT_FALSE(ok);
          ASSERT_EQ(fBox->shown().size(), shown + 1);
          EXPECT_NE(fBox->shown().back().text.find("sheet \"" + second + "\": " + c.plainRefusal),
                    std::string::npos)
              << fBox->shown().back().text;
          EXPECT_FALSE(std::filesystem::exists(firstCurve));
        }
        // The first sheet, read as chosen, draws no remark.
        EXPECT_FALSE(anyContains(warnings.warnings(), "sheet \"" + first + "\": "));
      }
    }
  }
}

// A column or unit the user chose otherwise than the inspection found stays for every sheet,
// and a sheet that states another unit for it is named.
TEST(SheetReading, TheUsersChoiceStaysForEverySheet) {
  TFileLayout layout;
  layout.kind = TInspectedKind::workbook;
  layout.sheets = {"A", "B"};
  auto unitOf = [](const std::string& aText) {
    TFileLayout probe = inspectBytes("Time (s)\tLoad (" + aText +
                                         ")\tDepth (nm)\n0\t0\t0\n1\t2\t"
                                         "20\n2\t4\t40\n3\t1\t15\n",
                                     "p.txt");
    return probe.curves.at(0).channels.load.unit;
  };
  for (const std::string& sheet : layout.sheets) {
    TTableInfo table;
    table.sheet = sheet;
    const std::string unit = sheet == "A" ? "mN" : "uN";
    const std::pair<std::string, TQuantity> titles[] = {{"Time (s)", TQuantity::time},
                                                        {"Load (" + unit + ")", TQuantity::load},
                                                        {"Depth (nm)", TQuantity::depth}};
    for (const auto& [title, quantity] : titles) {
      TColumnInfo column;
      column.number = static_cast<int>(table.columns.size()) + 1;
      column.title = title;
      column.quantity = quantity;
      if (quantity == TQuantity::load) column.unit = unitOf(unit);
      table.columns.push_back(column);
    }
    layout.tables.push_back(table);
    TCurveInfo curve;
    curve.sheet = sheet;
    curve.table = static_cast<int>(layout.tables.size()) - 1;
    curve.channels.time.column = 1;
    curve.channels.load.column = 2;
    curve.channels.load.unit = unitOf(unit);
    curve.channels.depth.column = 3;
    layout.curves.push_back(curve);
  }
  TPanelValues v;
  v.loadColumn = 2;
  v.depthColumn = 3;
  v.timeColumn = 1;
  struct {
    const char* name;
    int loadUnit;  // panel index: 2 mN (as found on sheet A), 3 µN (the user's)
    int expectedScale;
    bool warned;
  } cases[] = {{"found unit follows the sheet", 2, -6, false},
               {"user's unit stays", 3, -6, false},
               {"user's other unit stays, named", 1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    v.loadDimension = c.loadUnit;
    const auto input = createPanelInputAccess(v);
    const TSheetReading b = readingOfSheet(layout, "B", *input, false, true, "w.xlsx");
    EXPECT_TRUE(b.refusal.empty()) << b.refusal;
    EXPECT_EQ(b.sources.at(0).column, 2);
    EXPECT_EQ(b.sources.at(0).scale, c.expectedScale);
    EXPECT_EQ(anyContains(b.warnings, "'w.xlsx', sheet \"B\": column 2 is titled \"Load (uN)\""),
              c.warned);
  }
}

// A plain single-sheet conversion of a workbook whose first sheet is a series' summary reads
// it as the mode does, but never without saying that it holds no curve.
TEST_F(SheetChannels, SummaryAsTheFirstSheetIsNamed) {
  const std::string file = fDir.file("r.xls");
  test::writeTableWorkbook(
      file,
      {{"Results", kSummary}, {"Test 1", curveSheet(kFirst)}, {"Test 2", curveSheet(kFirst)}});
  TWarningCollector warnings;
  TPanelValues v = indentationPanel();
  convert(kModeIndentExcel, file, v);
  EXPECT_TRUE(anyContains(warnings.warnings(),
                          "the first sheet \"Results\" is the summary of a series, not a curve"));
  EXPECT_TRUE(
      anyContains(warnings.warnings(),
                  "sheet \"Results\": column 2, chosen as the load, is titled \"X Pos (um)\""));
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// A summary whose rows name the specimens' sheets by their own names feeds the series under
// --auto: each sheet's curve file takes the results of the row that names it.
TEST_F(SheetChannels, SummaryNamingItsSheetsFeedsTheSeries) {
  struct Case {
    const char* summarySheet;
    std::vector<std::string> sheets;  // in workbook order; the summary names them reversed
  } cases[] = {
      {"Summary", {"Glass A", "Quartz B"}},
      {"Results", {"Test 1", "Test 2"}},  // "Test n" in words rather than numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summarySheet);
    const std::string file = fDir.file("n.xls");
    const test::TSheetRows summary = {{"Specimen", "Modulus (GPa)", "Hardness (GPa)"},
                                      {c.sheets[1], "95", "11"},
                                      {c.sheets[0], "72", "6.5"}};
    test::writeTableWorkbook(file, {{c.summarySheet, summary},
                                    {c.sheets[0], curveSheet(kFirst)},
                                    {c.sheets[1], curveSheet(kFirst)}});
    auto layout = std::make_shared<TFileLayout>(inspectFile(file));
    const TSuggestion s = suggestSettings(*layout);
    ASSERT_EQ(s.modeIndex, kModeIndentSeriesExcel) << testing::PrintToString(s.missing);
    TPanelValues v = indentationPanel();
    std::string error;
    ASSERT_TRUE(applyAssignment(s.assignment, v, error)) << error;
    auto dialog = test::TScriptedOpenDialog::selecting({file});
    IConversionMode& mode = *fModes.at(kModeIndentSeriesExcel);
    ASSERT_TRUE(mode.loadData(*dialog, createPanelInputAccess(v, file, layout)))
        << (fBox->shown().empty() ? "" : fBox->shown().back().text);
    mode.saveCurves();
    const double hardness[] = {6.5, 11};
    for (size_t k = 0; k < 2; ++k) {
      const std::string curveFile = fDir.file("n " + c.sheets[k] + ".qvop");
      SCOPED_TRACE(curveFile);
      EXPECT_DOUBLE_EQ(test::curveFileValue(test::readFile(curveFile), "hardness_value"),
                       hardness[k]);
      std::filesystem::remove(curveFile);
    }
  }
}

}  // namespace
}  // namespace kvt
