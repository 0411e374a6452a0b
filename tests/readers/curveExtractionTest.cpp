#include "readers/curveExtraction.h"

#include <gtest/gtest.h>

#include <map>

#include "model/exceptions.h"
#include "modes/panelValues.h"
#include "readers/qvfCurveLoader.h"
#include "testSupport.h"

namespace kvt {
namespace {

// A worksheet held in memory.
class FakeSheet : public IExcelSheet {
 public:
  explicit FakeSheet(std::vector<std::vector<std::string>> aRows) : fRows(std::move(aRows)) {}
  void calcDimensions() override {}
  int getFirstRowIndex() const override { return 0; }
  int getLastRowIndex() const override { return static_cast<int>(fRows.size()) - 1; }
  int getFirstColumnIndex() const override { return 0; }
  int getLastColumnIndex() const override { return 4; }
  std::string getCellAsString(int aCol, int aRow) const override {
    const auto& row = fRows.at(static_cast<size_t>(aRow));
    return aCol < static_cast<int>(row.size()) ? row[static_cast<size_t>(aCol)] : "";
  }
  std::any getCompleteSheet() override { return {}; }
  void freeSheet() override {}
  bool useCompleteSheet() const override { return false; }

 private:
  std::vector<std::vector<std::string>> fRows;
};

TPanelValues textPanel() {
  TPanelValues v;
  v.loadColumn = 2, v.loadDimension = 2;    // mN
  v.depthColumn = 3, v.depthDimension = 3;  // nm
  v.timeColumn = 1, v.timeDimension = 0;    // s
  return v;
}

TEST(CurveExtraction, TextTableWithUnitChoices) {
  test::TempDir dir;
  test::writeFile(dir.file("t.txt"), "t\tF\th\tx\n0.5\t2500\t120\t9\n1\t5000\t800\t9\n");
  auto curve =
      loadIndentationCurveFromText(*createPanelInputAccess(textPanel()), dir.file("t.txt"));
  // Load 2500 .. 5000 mN is optimised to 2.5 .. 5 N; depth stays in nm; time in s.
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{2.5, 5}));
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{120, 800}));
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
  EXPECT_EQ(curve->getTime()->getUnit()->getScale(), 0);

  TPanelValues wide = textPanel();
  wide.timeColumn = 5;  // beyond the table: zeros, one per row of the first column
  auto zeros = loadIndentationCurveFromText(*createPanelInputAccess(wide), dir.file("t.txt"));
  EXPECT_EQ(zeros->getTime()->values(), (std::vector<double>{0, 0}));
}

TEST(CurveExtraction, ShortColumnFailsOnlyWhenChosen) {
  test::TempDir dir;
  test::writeFile(dir.file("s.txt"), "1 2 3\n4 5\n");
  TPanelValues v;
  v.loadColumn = 1, v.depthColumn = 2, v.timeColumn = 3;
  EXPECT_THROW(loadIndentationCurveFromText(*createPanelInputAccess(v), dir.file("s.txt")),
               RangeError);
  v.timeColumn = 7;
  auto curve = loadIndentationCurveFromText(*createPanelInputAccess(v), dir.file("s.txt"));
  EXPECT_EQ(curve->getLoad()->getCount(), 2);
}

TEST(CurveExtraction, MetresBecomeMicrometres) {
  test::TempDir dir;
  test::writeFile(dir.file("m.txt"), "0.000120 1 0\n0.000800 2 1\n");
  TPanelValues v;
  v.depthColumn = 1, v.depthDimension = 0;  // m
  v.loadColumn = 2, v.timeColumn = 3;
  auto curve = loadIndentationCurveFromText(*createPanelInputAccess(v), dir.file("m.txt"));
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{120, 800}));
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -6);
}

TEST(CurveExtraction, SheetRowsIncludeTheTitleRow) {
  std::vector<std::vector<std::string>> rows{{"t", "F", "h"}};
  for (int i = 1; i <= 100; ++i) {
    rows.push_back({std::to_string(i), std::to_string(i * 2), std::to_string(i * 3)});
  }
  FakeSheet sheet(rows);
  auto curve = loadIndentationCurveFromSheet(sheet, *createPanelInputAccess(textPanel()));
  EXPECT_EQ(curve->getLoad()->getCount(), 101);
  EXPECT_EQ(curve->getLoad()->getValue(0), 0);
  EXPECT_EQ(curve->getTime()->getValue(100), 100);
}

TEST(CurveExtraction, ScratchChannelsTakeTheirOwnUnits) {
  TPanelValues v;
  v.loadColumn = 1, v.lateralLoadColumn = 2, v.depthColumn = 3, v.pathColumn = 4,
  v.postScanColumn = 5;
  v.depthDimension = 2;     // µm
  v.postScanDimension = 3;  // nm
  v.pathDimension = 1;      // mm
  v.loadDimension = 1, v.lateralLoadDimension = 2;
  // Values that optimizeScale leaves alone show the exponent the unit choice gave.
  FakeSheet sheet({{"5", "5", "5", "5", "5"}, {"0", "0", "0", "0", "0"}});
  auto s = loadScratchCurveFromSheet(sheet, *createPanelInputAccess(v));
  EXPECT_EQ(s->getNormalLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(s->getLateralLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(s->getPenetrationDepth()->getUnit()->getScale(), -6);
  EXPECT_EQ(s->getPostScan()->getUnit()->getScale(), -9);
  EXPECT_EQ(s->getPath()->getUnit()->getScale(), -3);

  test::TempDir dir;
  test::writeFile(dir.file("s.txt"), "5 5 5 5 5\n0 0 0 0 0\n");
  auto t = loadScratchCurveFromText(*createPanelInputAccess(v), dir.file("s.txt"));
  EXPECT_EQ(t->getPostScan()->getUnit()->getScale(), -9);
  EXPECT_EQ(t->getPenetrationDepth()->getUnit()->getScale(), -6);
  EXPECT_EQ(t->getPath()->values(), (std::vector<double>{5, 0}));
}

TEST(QvfReader, ReadsCountFactorsAndValues) {
  test::TempDir dir;
  test::writeFile(dir.file("a.qvf"),
                  "[SETTING]\nCOUNT=3\nloadfactor=-3\ndepthfactor=-3\n[Data]\nLOAD_0=1,5\n"
                  "load_1=2.5\n");
  auto curve = TIndentCurveLoaderQVF().loadCurve(dir.file("a.qvf"));
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{1.5, 2.5, 0}));
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
  EXPECT_EQ(curve->getTime()->getCount(), 3);

  test::writeFile(dir.file("neg.qvf"), "[setting]\ncount=-5\n");
  auto empty = TIndentCurveLoaderQVF().loadCurve(dir.file("neg.qvf"));
  EXPECT_EQ(empty->getLoad()->getCount(), 0);

  EXPECT_THROW(TIndentCurveLoaderQVF().loadCurve(dir.file("missing.qvf")), FileError);

  test::writeFile(dir.file("huge.qvf"), "[setting]\ncount=1000000000\n[data]\nload_0=1\n");
  EXPECT_THROW(TIndentCurveLoaderQVF().loadCurve(dir.file("huge.qvf")), FormatError);
}

}  // namespace
}  // namespace kvt
