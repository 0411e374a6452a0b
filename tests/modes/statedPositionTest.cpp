// SPDX-License-Identifier: GPL-3.0-or-later
// A position stated in a block's header goes into the block's curve file; one stated without a
// unit is named in a note and the typed position stays.
#include <gtest/gtest.h>

#include <string>

#include "errors/warnings.h"
#include "modeTestSupport.h"
#include "modes/modeTable.h"

namespace kvt {
namespace {

using StatedPosition = test::ModeTest;

TEST_F(StatedPosition, BlockHeadersPositionTheirCurves) {
  struct Block {
    const char* line;
    double x, y;  // µm in the curve file
  } blocks[] = {
      {"X [um] = 12.5, Y [um] = -3", 12.5, -3},
      {"x: 1 mm y: 2,5 mm", 1000, 2500},
      {"x= 44.65 y= 6.01", 1500, -2},  // no unit: the typed 1.5 mm / -2 µm
  };
  std::string text;
  for (const Block& b : blocks) {
    text += std::string("Indentation\n") + b.line + "\nTime (s)\tLoad (mN)\tDepth (nm)\n";
    for (int i = 0; i < 12; ++i) {
      const int f = i < 6 ? i : 11 - i;
      text += std::to_string(0.5 * i) + "\t" + std::to_string(f) + "\t" +
              std::to_string(10 * f + (i >= 6 ? 5 : 0)) + "\n";
    }
    text += "\n";
  }
  const std::string file = fDir.file("p.txt");
  test::writeFile(file, text);
  TWarningCollector warnings;
  ASSERT_TRUE(convert(kModeIndentText, file, eachCurvePanel()));
  for (size_t k = 0; k < std::size(blocks); ++k) {
    SCOPED_TRACE(blocks[k].line);
    const std::string curve =
        test::readFile(fDir.file("p Curve " + std::to_string(k + 1) + ".qvop"));
    EXPECT_DOUBLE_EQ(test::curveFileValue(curve, "x_pos"), blocks[k].x);
    EXPECT_DOUBLE_EQ(test::curveFileValue(curve, "y_pos"), blocks[k].y);
  }
  // Named once for the file, as a note: the typed position is the user's input.
  ASSERT_EQ(warnings.warnings().size(), 1u);
  EXPECT_NE(warnings.warnings()[0].find("1 curve states its position without a unit (Curve 3: x "
                                        "44.65, y 6.01): the typed position is written in its "
                                        "place"),
            std::string::npos)
      << warnings.warnings()[0];
}

}  // namespace
}  // namespace kvt
