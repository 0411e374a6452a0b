// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/indentationCurveDataDrawer.h"
#include "chart/scratchCurveDataDrawer.h"
#include "fakeLineGraph.h"
#include "model/exceptions.h"
#include "model/measurementCurve.h"

namespace kvt {
namespace {

using Points = std::vector<std::pair<double, double>>;
using test::FakeLine;

// Channel with the given numbers, its unit moved by aShift prefix steps (factors of 1000) from
// the base exponent.
IDataContainerPtr channel(IDataContainerUnitPtr aUnit, const std::vector<double>& aValues,
                          int aShift = 0) {
  // The unit must be shifted before the next line moves it into the container, because aUnit can't
  // be used after that. Only the unit changes and the values are stored as given: 5 with aShift =
  // -1 on a force unit means 5 mN.
  aUnit->shiftScale(3 * aShift);
  auto result = createDataContainer(std::move(aUnit));
  for (double v : aValues) result->addValue(v);
  return result;
}

// The default shifts give mN over µm. The load unit starts at N, so a load shift of -2 means µN
// and 1 means kN; the depth unit starts at µm, so -1 means nm and 1 means mm.
ICurveIndentationPtr indentationCurve(const Points& aDepthLoad, int aLoadShift = -1,
                                      int aDepthShift = 0) {
  std::vector<double> depth, load;
  for (const auto& [d, l] : aDepthLoad) {
    depth.push_back(d);
    load.push_back(l);
  }
  auto curve = createIndentationCurve();
  curve->setDepth(channel(createDepthUnit(), depth, aDepthShift));
  curve->setLoad(channel(createLoadUnit(), load, aLoadShift));
  // The parentheses select the count-and-value constructor, giving one 1.0 per depth value, so
  // time is as long as depth, also for an empty curve.
  curve->setTime(channel(createTimeUnit(), std::vector<double>(depth.size(), 1.0)));
  return curve;
}

// Scratch curve whose quantities differ per point so each draw mode gives other points:
// normal = 10 * path, lateral = 100 * path, penetration = -path.
ICurveScratchPtr scratchCurve(const std::vector<double>& aPath, double aOffset = 0) {
  // aOffset moves the three drawn quantities but not the path, so curves over the same path can be
  // told apart. Path 3 with offset 0.5 gives 30.5 N, 300.5 mN and -2.5 nm.
  std::vector<double> normal, lateral, penetration;
  for (double p : aPath) {
    normal.push_back(10 * p + aOffset);
    lateral.push_back(100 * p + aOffset);
    penetration.push_back(-p + aOffset);
  }
  auto curve = createScratchCurve();
  curve->setPath(channel(createLengthUnit("path", "scratch path"), aPath, 1));          // mm
  curve->setNormalLoad(channel(createForceUnit("fn", "normal"), normal, 0));            // N
  curve->setLateralLoad(channel(createForceUnit("fl", "lateral"), lateral, -1));        // mN
  curve->setPenetrationDepth(channel(createLengthUnit("pd", "pen"), penetration, -1));  // nm
  return curve;
}

// Repeats the arithmetic of scratchCurve in the same order, because most callers compare the
// doubles exactly. Change both together. aMode 0 is normal load, 1 is lateral load, and any other
// value falls through to penetration depth.
Points expectedScratch(const std::vector<double>& aPath, int aMode, double aOffset = 0) {
  Points result;
  for (double p : aPath) {
    const double y = aMode == 0 ? 10 * p : aMode == 1 ? 100 * p : -p;
    result.emplace_back(p, y + aOffset);
  }
  return result;
}

class IndentationDrawerTest : public ::testing::Test {
 protected:
  // The chart has to be declared before the drawer: members are initialized in order of
  // declaration, and the drawer is constructed from it. The fixture is built anew for each test,
  // so line numbers start at 1 again.
  std::shared_ptr<test::TFakeLineGraph> chart = std::make_shared<test::TFakeLineGraph>();
  TCurveDataDrawerIndentation drawer{chart};
};

TEST_F(IndentationDrawerTest, DrawsLoadOverDepthWithTitlesInOrderOfMeasuring) {
  // Loading and unloading branch: depth rises and falls again.
  const Points loop = {{0, 0}, {50, 1}, {100, 4}, {90, 2}, {70, 0.5}, {60, 0}};
  drawer.setCurves({indentationCurve(loop)}, {"first.qvop"});

  // Stops the test if the line is missing, since the checks below read it. Lines are looked up by
  // their number, which starts at 1, not by a position from 0.
  ASSERT_EQ(chart->lines.size(), 1u);
  const auto& line = chart->lines.at(1);
  // Comparing whole vectors also checks the order. Sorting by depth would put 60 and 70 before 90
  // and mix the unloading branch into the loading one.
  EXPECT_EQ(line.points, loop);
  EXPECT_EQ(line.title, "first.qvop");
  // The fake chart keeps the titles it was given, so back() is the one currently shown.
  EXPECT_EQ(chart->leftTitles.back(), "indentation load (mN)");
  EXPECT_EQ(chart->bottomTitles.back(), "indentation depth (µm)");
  EXPECT_EQ(drawer.getLineIndexes(), std::vector<int>{1});
}

// Compares with a tolerance of a few units in the last place, because rescaled values such as
// 2924.42 / 1000 need not match the literal bit for bit. The size check guards the indexing below;
// a failed ASSERT leaves only this helper, and the calling test goes on.
void expectPoints(const FakeLine& aLine, const Points& aExpected) {
  ASSERT_EQ(aLine.points.size(), aExpected.size());
  for (std::size_t i = 0; i < aExpected.size(); ++i) {
    EXPECT_DOUBLE_EQ(aLine.points[i].first, aExpected[i].first) << "point " << i;
    EXPECT_DOUBLE_EQ(aLine.points[i].second, aExpected[i].second) << "point " << i;
  }
}

// Curves stored in different exponents share one unit per axis: the unit of the curve with
// the largest values, the others rescaled into it, so a curve in µN next to one in mN is drawn
// (and read out, and exported) in mN at its true size.
TEST_F(IndentationDrawerTest, EachAxisHasOneUnitForCurvesOfDifferentExponents) {
  // Curve a is stored in mN and µm in every case; the shifts for curve b are prefix steps as in
  // indentationCurve. drawnA and drawnB are the points expected after conversion into the axis
  // units.
  struct Case {
    const char* what;
    Points a;  // depth in µm, load in mN
    int loadShiftB, depthShiftB;
    Points b;
    const char* left;
    const char* bottom;
    Points drawnA, drawnB;
  };
  // The comparison is between real sizes, not stored numbers: 2924.42 µN is only 2.92442 mN, so 5
  // mN decides the unit, while 900 µN exceeds 0.5 mN and turns that into 500 µN. Each axis decides
  // for itself: in "N and nm" the load unit comes from b (2 N against 1 mN) and the depth unit
  // from a (1 µm against 2 nm).
  const Case cases[] = {
      {"same exponents: drawn as stored",
       {{1, 1}},
       -1,
       0,
       {{2, 2}},
       "indentation load (mN)",
       "indentation depth (µm)",
       {{1, 1}},
       {{2, 2}}},
      {"µN curve beside a larger mN curve",
       {{400, 5}},
       -2,
       0,
       {{300, 2924.42}},
       "indentation load (mN)",
       "indentation depth (µm)",
       {{400, 5}},
       {{300, 2.92442}}},
      {"µN curve with the largest load",
       {{400, 0.5}},
       -2,
       0,
       {{300, 900}},
       "indentation load (µN)",
       "indentation depth (µm)",
       {{400, 500}},
       {{300, 900}}},
      {"N and nm",
       {{1, 1}},
       0,
       -1,
       {{2, 2}},
       "indentation load (N)",
       "indentation depth (µm)",
       {{1, 0.001}},
       {{0.002, 2}}},
      {"kN and mm",
       {{1, 1}},
       1,
       1,
       {{2, 2}},
       "indentation load (kN)",
       "indentation depth (mm)",
       {{0.001, 1e-6}},
       {{2, 2}}},
  };
  // One drawer and chart serve all cases, so every set also has to replace the units, titles and
  // points left by the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = indentationCurve(c.a, -1, 0);
    const auto b = indentationCurve(c.b, c.loadShiftB, c.depthShiftB);
    drawer.setCurves({a, b}, {"a", "b"});
    EXPECT_EQ(chart->leftTitles.back(), c.left);
    EXPECT_EQ(chart->bottomTitles.back(), c.bottom);
    expectPoints(chart->lines.at(1), c.drawnA);
    expectPoints(chart->lines.at(2), c.drawnB);
    // The curves themselves keep their numbers and units.
    EXPECT_EQ(a->getLoad()->getScaledUnitText(), "mN");
    // Conversion must not write back into the curve: the value read here is still 2924.42 in the
    // second case, although 2.92442 was drawn.
    EXPECT_EQ(b->getLoad()->getValue(0), c.b[0].second);
  }
}

// The chart shows exactly the current set: lines beyond it are hidden, though they keep their
// points and titles until a larger set reuses them.
TEST_F(IndentationDrawerTest, SmallerSetReusesLinesAndHidesTheRest) {
  drawer.setCurves({indentationCurve({{1, 10}}), indentationCurve({{2, 20}, {3, 30}}),
                    indentationCurve({{4, 40}})},
                   {"a.qvop", "b.qvop", "c.qvop"});
  ASSERT_EQ(drawer.getLineIndexes(), (std::vector<int>{1, 2, 3}));

  drawer.setCurves({indentationCurve({{7, 70}, {8, 80}})}, {"new.qvop"});

  EXPECT_EQ(drawer.getLineIndexes(), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(chart->lines.size(), 3u);
  EXPECT_EQ(chart->lines.at(1).title, "new.qvop");
  EXPECT_EQ(chart->lines.at(1).points, (Points{{7, 70}, {8, 80}}));
  EXPECT_EQ(chart->lines.at(2).title, "b.qvop");
  EXPECT_EQ(chart->lines.at(2).points, (Points{{2, 20}, {3, 30}}));
  EXPECT_EQ(chart->lines.at(3).title, "c.qvop");
  EXPECT_EQ(chart->lines.at(3).points, (Points{{4, 40}}));
  EXPECT_EQ(chart->visibleLines(), std::vector<int>{1});

  // A larger set again adds only the missing line and shows all of them.
  drawer.setCurves({indentationCurve({{1, 1}}), indentationCurve({{1, 1}}),
                    indentationCurve({{1, 1}}), indentationCurve({{5, 5}})},
                   {"1", "2", "3", "4"});
  EXPECT_EQ(drawer.getLineIndexes(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(chart->lines.at(4).points, (Points{{5, 5}}));
  EXPECT_EQ(chart->visibleLines(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(IndentationDrawerTest, RedrawReplacesPointsInsteadOfAppending) {
  auto curve = indentationCurve({{1, 1}, {2, 2}});
  drawer.setCurves({curve}, {"x"});
  drawer.setCurves({curve}, {"x"});
  EXPECT_EQ(chart->lines.at(1).points, (Points{{1, 1}, {2, 2}}));
}

TEST_F(IndentationDrawerTest, EmptySetCreatesAndDrawsNothing) {
  drawer.setCurves({}, {});
  EXPECT_EQ(chart->changeCount(), 0u);
  EXPECT_TRUE(drawer.getLineIndexes().empty());
}

// Unlike an empty set, a curve without points still takes its line: the old point (1, 1) has to go
// and the new title has to appear. Choosing the axis unit must also cope with having no values.
TEST_F(IndentationDrawerTest, EmptyCurveGivesAClearedTitledLine) {
  drawer.setCurves({indentationCurve({{1, 1}})}, {"old"});
  drawer.setCurves({indentationCurve({})}, {"empty.qvop"});
  EXPECT_TRUE(chart->lines.at(1).points.empty());
  EXPECT_EQ(chart->lines.at(1).title, "empty.qvop");
}

TEST_F(IndentationDrawerTest, MissingNamesAndShortChannelsStayInsideTheData) {
  auto curve = indentationCurve({{1, 10}, {2, 20}, {3, 30}});
  // Index 2 is the third depth, 3. Its load of 30 then has no partner and is not drawn.
  curve->getDepth()->deleteValue(2);  // depth now shorter than load
  drawer.setCurves({curve, indentationCurve({{4, 40}})}, {"only-one"});

  EXPECT_EQ(chart->lines.at(1).points, (Points{{1, 10}, {2, 20}}));
  EXPECT_EQ(chart->lines.at(1).title, "only-one");
  // A curve beyond the end of the name list gets a single space as its title.
  EXPECT_EQ(chart->lines.at(2).title, " ");
  EXPECT_EQ(chart->lines.at(2).points, (Points{{4, 40}}));
}

// The curve is built by hand because indentationCurve would always set a load. A missing channel
// raises, in contrast to a short or empty one, which is drawn as far as it goes.
TEST_F(IndentationDrawerTest, CurveWithoutLoadChannelRaises) {
  auto curve = createIndentationCurve();
  curve->setDepth(channel(createDepthUnit(), {1, 2}));
  EXPECT_THROW(drawer.setCurves({curve}, {"broken"}), RangeError);
}

// pathA steps back from 2 to 1.5, so a drawer that sorted by path would fail. Curves made from
// both paths share their stored units, need no conversion and can be compared exactly.
class ScratchDrawerTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::TFakeLineGraph> chart = std::make_shared<test::TFakeLineGraph>();
  TCurveDataDrawerScratch drawer{chart};
  const std::vector<double> pathA{0, 1, 2, 1.5};
  const std::vector<double> pathB{3, 4};
};

// Indexed by draw mode, in the same order as the cases in expectedScratch. The units are those in
// which scratchCurve stores its channels.
const char* const kLeftTitles[] = {"scratch normal load (N)", "scratch lateral load (mN)",
                                   "scratch penetration depth (nm)"};

TEST_F(ScratchDrawerTest, StartsWithNormalLoadOverPath) {
  EXPECT_EQ(drawer.getDrawMode(), DRAW_MODE_NORMAL_LOAD);
  drawer.setCurves({scratchCurve(pathA)}, {"s.qvskq"});
  EXPECT_EQ(chart->lines.at(1).points, expectedScratch(pathA, 0));
  EXPECT_EQ(chart->lines.at(1).title, "s.qvskq");
  EXPECT_EQ(chart->leftTitles.back(), kLeftTitles[0]);
  EXPECT_EQ(chart->bottomTitles.back(), "scratch path (mm)");
}

TEST_F(ScratchDrawerTest, SwitchingTheModeRedrawsEveryLine) {
  drawer.setCurves({scratchCurve(pathA), scratchCurve(pathB, 0.5)}, {"a", "b"});
  // The order leaves the starting mode at once and reaches mode 1 both from 2 and from 0.
  // setCurves is not called again, so the drawer has to keep the curves and names of its set for
  // the redraw.
  for (int mode : {2, 1, 0, 1}) {
    SCOPED_TRACE(mode);
    drawer.setDrawMode(mode);
    EXPECT_EQ(drawer.getDrawMode(), mode);
    EXPECT_EQ(chart->lines.at(1).points, expectedScratch(pathA, mode));
    EXPECT_EQ(chart->lines.at(2).points, expectedScratch(pathB, mode, 0.5));
    EXPECT_EQ(chart->lines.at(1).title, "a");
    EXPECT_EQ(chart->lines.at(2).title, "b");
    EXPECT_EQ(chart->leftTitles.back(), kLeftTitles[mode]);
    EXPECT_EQ(chart->bottomTitles.back(), "scratch path (mm)");
  }
  EXPECT_EQ(chart->lines.size(), 2u);
}

TEST_F(ScratchDrawerTest, EveryModeDrawsTheSetInOneUnitPerAxis) {
  // Curve b is stored in µm (path), mN (normal), N (lateral) and µm (penetration): its numbers
  // are those of pathB, rescaled on every axis into the units of the larger curve a.
  auto b = createScratchCurve();
  b->setPath(channel(createLengthUnit("path", "scratch path"), {3000, 4000}, 0));       // µm
  b->setNormalLoad(channel(createForceUnit("fn", "normal"), {30000, 40000}, -1));       // mN
  b->setLateralLoad(channel(createForceUnit("fl", "lateral"), {0.3, 0.4}, 0));          // N
  b->setPenetrationDepth(channel(createLengthUnit("pd", "pen"), {-0.003, -0.004}, 0));  // µm
  // Ten times pathA makes curve a the larger one on every axis: 20 mm against 4 mm, 200 N against
  // 40 N, 2000 mN against 400 mN, and 20 nm against 4 nm in size. With pathA itself, b's 4 mm
  // would exceed 2 mm and the path axis would change to µm.
  const std::vector<double> pathA10{0, 10, 20, 15};
  drawer.setCurves({scratchCurve(pathA10), b}, {"a", "b"});
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    drawer.setDrawMode(mode);
    EXPECT_EQ(chart->leftTitles.back(), kLeftTitles[mode]);
    EXPECT_EQ(chart->bottomTitles.back(), "scratch path (mm)");
    expectPoints(chart->lines.at(1), expectedScratch(pathA10, mode));
    expectPoints(chart->lines.at(2), expectedScratch(pathB, mode));
  }
}

TEST_F(ScratchDrawerTest, ModeChosenBeforeAnySetChangesNothingAndAppliesToTheNextSet) {
  drawer.setDrawMode(DRAW_MODE_PENETRATION_DEPTH);
  // Without a set there is nothing to redraw; the mode is only stored until setCurves uses it.
  EXPECT_EQ(chart->changeCount(), 0u);

  drawer.setCurves({scratchCurve(pathA)}, {"a"});
  EXPECT_EQ(chart->lines.at(1).points, expectedScratch(pathA, 2));
  EXPECT_EQ(chart->leftTitles.back(), kLeftTitles[2]);

  // The mode also survives the next set.
  drawer.setCurves({scratchCurve(pathB)}, {"b"});
  EXPECT_EQ(chart->lines.at(1).points, expectedScratch(pathB, 2));
}

TEST_F(ScratchDrawerTest, UnknownModeRaisesAndKeepsTheDrawing) {
  // A mode other than the starting one is chosen so that a fall back to the default would be
  // noticed.
  drawer.setDrawMode(DRAW_MODE_LATERAL_LOAD);
  drawer.setCurves({scratchCurve(pathA)}, {"a"});
  const auto before = chart->lines.at(1).points;
  // These are the values just outside the valid range of 0 to 2. The mode must be checked before
  // it is stored or used for drawing.
  for (int mode : {-1, 3}) {
    SCOPED_TRACE(mode);
    EXPECT_THROW(drawer.setDrawMode(mode), RangeError);
    EXPECT_EQ(drawer.getDrawMode(), DRAW_MODE_LATERAL_LOAD);
    EXPECT_EQ(chart->lines.at(1).points, before);
  }
}

TEST_F(ScratchDrawerTest, SmallerSetKeepsOlderLinesAndEmptySetDrawsNothing) {
  drawer.setCurves({scratchCurve(pathA), scratchCurve(pathB)}, {"a", "b"});
  drawer.setCurves({scratchCurve(pathB, 1)}, {"c"});
  EXPECT_EQ(chart->lines.at(1).points, expectedScratch(pathB, 0, 1));
  EXPECT_EQ(chart->lines.at(1).title, "c");
  EXPECT_EQ(chart->lines.at(2).points, expectedScratch(pathB, 0));
  EXPECT_EQ(chart->lines.at(2).title, "b");

  EXPECT_EQ(chart->visibleLines(), std::vector<int>{1});

  const auto changes = chart->changeCount();
  drawer.setCurves({}, {});
  drawer.setDrawMode(DRAW_MODE_LATERAL_LOAD);
  EXPECT_EQ(chart->changeCount(), changes);
  EXPECT_EQ(drawer.getLineIndexes(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(chart->visibleLines().empty());
}

// A scratch conversion after a larger indentation set: the window clears the indentation
// drawer, so only the scratch curve is left on the chart, and a draw mode change after an
// indentation conversion does not bring the scratch lines back.
TEST(CurveDataDrawers, ClearHidesTheDrawersLinesUntilItsNextSet) {
  auto chart = std::make_shared<test::TFakeLineGraph>();
  TCurveDataDrawerIndentation indentation(chart);
  TCurveDataDrawerScratch scratch(chart);
  std::vector<ICurveIndentationPtr> many;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    many.push_back(indentationCurve({{double(i), double(i)}}));
    names.push_back("i" + std::to_string(i));
  }
  indentation.setCurves(many, names);
  ASSERT_EQ(chart->visibleLines().size(), 12u);

  indentation.clear();
  scratch.setCurves({scratchCurve({5, 6})}, {"s1"});
  EXPECT_EQ(chart->visibleLines(), std::vector<int>{13});
  EXPECT_EQ(chart->leftTitles.back(), kLeftTitles[0]);

  scratch.clear();
  indentation.setCurves({indentationCurve({{3, 3}})}, {"i3"});
  EXPECT_EQ(chart->visibleLines(), std::vector<int>{1});
  // Both drawers write to the same axis titles, so a cleared drawer must not set them when its
  // mode changes.
  const auto leftTitles = chart->leftTitles.size();
  scratch.setDrawMode(DRAW_MODE_PENETRATION_DEPTH);
  EXPECT_EQ(chart->visibleLines(), std::vector<int>{1});
  EXPECT_EQ(chart->leftTitles.size(), leftTitles);  // the indentation axis titles stay

  // The scratch drawer's next set is drawn in the mode chosen meanwhile.
  indentation.clear();
  scratch.setCurves({scratchCurve({1, 2})}, {"s2"});
  EXPECT_EQ(chart->visibleLines(), std::vector<int>{13});
  EXPECT_EQ(chart->lines.at(13).points, expectedScratch({1, 2}, 2));
}

TEST(CurveDataDrawers, BothDrawersShareOneChartWithSeparateLines) {
  auto chart = std::make_shared<test::TFakeLineGraph>();
  TCurveDataDrawerIndentation indentation(chart);
  TCurveDataDrawerScratch scratch(chart);

  indentation.setCurves({indentationCurve({{1, 1}}), indentationCurve({{2, 2}})}, {"i1", "i2"});
  scratch.setCurves({scratchCurve({5, 6})}, {"s1"});
  indentation.setCurves({indentationCurve({{3, 3}})}, {"i3"});

  EXPECT_EQ(indentation.getLineIndexes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(scratch.getLineIndexes(), std::vector<int>{3});
  EXPECT_EQ(chart->lines.at(1).title, "i3");
  EXPECT_EQ(chart->lines.at(2).title, "i2");
  EXPECT_EQ(chart->lines.at(3).title, "s1");
  EXPECT_EQ(chart->lines.at(3).points, expectedScratch({5, 6}, 0));
}

}  // namespace
}  // namespace kvt
