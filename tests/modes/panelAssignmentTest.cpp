// SPDX-License-Identifier: GPL-3.0-or-later
// A panel assignment (what --auto and the preview set on the panel) applied to panel values,
// and its settings-file form.
#include <gtest/gtest.h>

#include "modes/conversionModeInterface.h"
#include "modes/layoutSettings.h"

namespace kvt {
namespace {

TEST(PanelAssignment, SetsModeColumnsUnitsAndResultRowsOrRefusesWithoutChange) {
  TPanelAssignment a;
  a.modeIndex = kModeScratchExcel;
  // A unit of -1 means that none is assigned, so no unit key is produced for the post scan.
  // kColumnNone is written as column 0.
  a.columns = {{channelRow("load"), 4, 2}, {channelRow("post_scan"), kColumnNone, -1}};
  a.contact = TContactInput::area;
  a.eachSheet = true;
  // The type and mode keys come first, then the columns in their given order. The contact input
  // and eachSheet do not appear here; they reach the panel through applyAssignment alone.
  EXPECT_EQ(settingsOf(a),
            (std::vector<std::pair<std::string, std::string>>{{"measurement_scratch", "1"},
                                                              {"mode_scr_single_excel", "1"},
                                                              {"load_column", "4"},
                                                              {"load_column_unit", "2"},
                                                              {"post_scan_column", "0"}}));
  TPanelValues v;
  // This value is not part of the assignment and must still be 1141 at the end.
  v.indenterEmod = 1141;
  v.modeScrSingleText = true;
  std::string error;
  ASSERT_TRUE(applyAssignment(a, v, error)) << error;
  EXPECT_TRUE(v.measurementScratch);
  EXPECT_FALSE(v.measurementIndentation);
  EXPECT_TRUE(v.modeScrSingleExcel);
  EXPECT_FALSE(v.modeScrSingleText);
  EXPECT_TRUE(v.modeIndSingleText);  // the other type's button stays
  EXPECT_EQ(v.loadColumn, 4);
  EXPECT_EQ(v.loadDimension, 2);
  EXPECT_EQ(v.postScanColumn, kColumnNone);
  EXPECT_EQ(v.contactInput, TContactInput::area);
  EXPECT_TRUE(v.eachSheet);
  EXPECT_EQ(v.indenterEmod, 1141);

  struct Refused {
    TColumnAssignment column;
    const char* message;
  };
  // Whether column 0 is allowed depends on the channel: the load must have a column, so its range
  // starts at 1, while the time may have none and starts at 0.
  for (const Refused& r :
       {Refused{{channelRow("load"), kColumnNone, -1},
                "column 0 for load_column is outside the panel's columns 1 to 20"},
        Refused{{channelRow("time"), 21, -1},
                "column 21 for time_column is outside the panel's columns 0 to 20"},
        Refused{{channelRow("depth"), 2, 4},
                "unit 4 for depth_column_unit is outside the panel's list 0 to 3"}}) {
    // One faulty column per assignment ties each message to its cause. In the depth case column 2
    // is itself valid and just the unit is not, so an unchanged depthColumn shows that the unit is
    // checked before the column is stored.
    TPanelAssignment bad;
    bad.columns = {r.column};
    TPanelValues before;
    TPanelValues after = before;
    EXPECT_FALSE(applyAssignment(bad, after, error));
    EXPECT_EQ(error, r.message);
    EXPECT_EQ(after.loadColumn, before.loadColumn);
    EXPECT_EQ(after.depthColumn, before.depthColumn);
  }
}

}  // namespace
}  // namespace kvt
