// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/qvskqCurve.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "curveTestSupport.h"
#include "curveWriterFixtures.h"
#include "curvefiles/curveFileFormat.h"
#include "curvefiles/iniFileCreator.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;
using test::dataFile;
using test::goldenQvskqWriter;
using test::joinLines;
using test::makeChannel;
using test::readFile;
using test::SeparatorGuard;
using test::TempDir;
using test::threePointCurve;
using test::withCommas;
using test::writeFile;

// Checks what saving a QVSKQ curve leaves on disk, for a curve whose channels are empty and for
// input that is incomplete. The first test saves five channels without values plus indenter data
// and reads the file back as an INI file, so the comparison pins sections, keys and their order.
// The second starts from a complete writer, spoils one part per case and expects save() to throw
// with no file left behind. Here the file name, curve and indenter data are all set before save().
TEST(QvskqFile, EmptyCurveWritesIndenterCountAndFactorsOnly) {
  TempDir dir;
  TCurveQVSKQ writer;
  writer.setFileName(dir.file("e.qvskq"));
  auto curve = createScratchCurve();
  curve->setNormalLoad(createLoadContainer());
  curve->setLateralLoad(createLoadContainer());
  curve->setPenetrationDepth(createDepthContainer());
  curve->setPath(createDepthContainer());
  curve->setPostScan(createDepthContainer());
  writer.setData(curve);
  writer.setIndenterData(createNyEmodData(800.0, 0.2));
  writer.save();
  auto ini = createIniFile(dir.file("e.qvskq"));
  EXPECT_EQ(joinLines(ini->getData()),
            "[indenter]|indenter_ny=0.2|indenter_e_value=800|indenter_e_factor=9||"
            "[scratch]|scratch_point_count=0|normal_forcefactor=0|lateral_forcefactor=0|"
            "penetration_depthfactor=-6|pathfactor=-6|post_scanfactor=-6|");
}

TEST(QvskqFile, MissingPartsAreErrorsAndWriteNothing) {
  struct Case {
    const char* name;
    void (*spoil)(TCurveQVSKQ&);
  };
  const Case cases[] = {
      {"no curve", [](TCurveQVSKQ& w) { w.setData(nullptr); }},
      {"no indenter data", [](TCurveQVSKQ& w) { w.setIndenterData(nullptr); }},
      {"no post scan channel",
       [](TCurveQVSKQ& w) {
         // Four of the five channels are set; only setPostScan() is left out, so the missing
         // channel is the one reason for save() to fail.
         auto curve = createScratchCurve();
         curve->setNormalLoad(createLoadContainer());
         curve->setLateralLoad(createLoadContainer());
         curve->setPenetrationDepth(createDepthContainer());
         curve->setPath(createDepthContainer());
         w.setData(curve);
       }},
      {"path shorter than normal force",
       [](TCurveQVSKQ& w) { w.getCurveData()->getPath()->deleteValue(2); }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new complete writer per case keeps one case's damage out of the next. The path is shared,
    // so a file left by one case would also fail the later ones.
    TCurveQVSKQ writer = goldenQvskqWriter(dir.file("x.qvskq"));
    c.spoil(writer);
    EXPECT_THROW(writer.save(), KvtError);
    EXPECT_FALSE(fs::exists(dir.file("x.qvskq")));
  }
}

}  // namespace
}  // namespace kvt
