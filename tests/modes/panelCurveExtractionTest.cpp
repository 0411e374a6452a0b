// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/panelCurveExtraction.h"

#include <gtest/gtest.h>

#include "modes/panelValues.h"
#include "testSupport.h"

namespace kvt {
namespace {

// One item index is applied to all unit boxes at once, yet the scales differ by quantity, since
// each list starts at its own unit. Item 1 means N, mm and ms, which gives 0, 3 and -3 counted
// from N, µm and s.
TEST(PanelCurveExtraction, ChannelSourcesFollowThePanel) {
  struct Case {
    int dimension;  // item index of every unit box
    int forceScale, lengthScale, timeScale;
  };
  // kN/m/s, N/mm/ms, mN/µm/µs, µN/nm
  const std::vector<Case> cases{{0, 3, 6, 0}, {1, 0, 3, -3}, {2, -3, 0, -6}, {3, -6, -3, -9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dimension);
    TPanelValues v;
    // Each channel gets a column number of its own, so a source that reads the wrong panel field
    // shows up.
    v.loadColumn = 2, v.depthColumn = 3, v.timeColumn = 4, v.lateralLoadColumn = 5,
    v.pathColumn = 6, v.postScanColumn = 7;
    v.loadDimension = v.depthDimension = v.timeDimension = v.lateralLoadDimension =
        v.pathDimension = v.postScanDimension = c.dimension;
    const auto input = createPanelInputAccess(v);
    const TIndentationSources ind = indentationSourcesOf(*input);
    EXPECT_EQ(ind.load.column, 2);
    EXPECT_EQ(ind.load.scale, c.forceScale);
    EXPECT_EQ(ind.depth.column, 3);
    EXPECT_EQ(ind.depth.scale, c.lengthScale);
    EXPECT_EQ(ind.time.column, 4);
    EXPECT_EQ(ind.time.scale, c.timeScale);
    // Scratch has no load and depth fields of its own: normal load and penetration depth read the
    // same panel fields as the indentation sources.
    const TScratchSources scr = scratchSourcesOf(*input);
    EXPECT_EQ(scr.normalLoad.column, 2);
    EXPECT_EQ(scr.normalLoad.scale, c.forceScale);
    EXPECT_EQ(scr.penetrationDepth.column, 3);
    EXPECT_EQ(scr.lateralLoad.column, 5);
    EXPECT_EQ(scr.lateralLoad.scale, c.forceScale);
    EXPECT_EQ(scr.path.column, 6);
    EXPECT_EQ(scr.path.scale, c.lengthScale);
    EXPECT_EQ(scr.postScan.column, 7);
    EXPECT_EQ(scr.postScan.scale, c.lengthScale);
  }
}

TEST(PanelCurveExtraction, TextCurveFromThePanelsChoices) {
  test::TempDir dir;
  // The columns are deliberately not in load, depth, time order, so the panel's numbers, counted
  // from 1, must pick them. The title line yields no data point.
  test::writeFile(dir.file("t.txt"), "t\tF\th\n0.5\t2500\t120\n1\t5000\t800\n");
  TPanelValues v;
  v.loadColumn = 2, v.loadDimension = 2;    // mN
  v.depthColumn = 3, v.depthDimension = 3;  // nm
  v.timeColumn = 1, v.timeDimension = 0;    // s
  auto curve = loadIndentationCurveFromText(*createPanelInputAccess(v), dir.file("t.txt"));
  // The curve does not keep the chosen unit for the load: 2500 and 5000 mN become 2.5 and 5 at
  // scale 0, which is newton.
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{2.5, 5}));
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{120, 800}));
  // The depth stays in nanometres. A curve's unit counts from the metre, hence -9, whereas the
  // panel's scale for the same choice is -3, counted from µm.
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
  EXPECT_EQ(curve->getTime()->values(), (std::vector<double>{0.5, 1}));
}

}  // namespace
}  // namespace kvt
