#include "curvefiles/qvskqCurve.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "curveTestSupport.h"
#include "curvefiles/curveFileFormat.h"
#include "curvefiles/iniFileCreator.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;
using test::dataFile;
using test::joinLines;
using test::makeChannel;
using test::readFile;
using test::SeparatorGuard;
using test::TempDir;
using test::withCommas;
using test::writeFile;

// Forces in mN, penetration depth and post scan in nm, path in µm.
ICurveScratchPtr threePointCurve() {
  auto curve = createScratchCurve();
  curve->setNormalLoad(makeChannel(createLoadContainer, -3, {1, 2.5, 10}));
  curve->setLateralLoad(makeChannel(createLoadContainer, -3, {0.25, 0.75, 3.125}));
  curve->setPenetrationDepth(makeChannel(createDepthContainer, -3, {12, 48.5, 130}));
  curve->setPath(makeChannel(createDepthContainer, 0, {0, 50, 100}));
  curve->setPostScan(makeChannel(createDepthContainer, -3, {5, 20.25, -1.5}));
  return curve;
}

TCurveQVSKQ goldenWriter(const std::string& aFileName) {
  TCurveQVSKQ writer;
  writer.setFileName(aFileName);
  writer.setData(threePointCurve());
  writer.setIndenterData(createNyEmodData(1141.0, 0.07));
  return writer;
}

TEST(QvskqFile, NewFileMatchesTheGoldenFileUnderBothSeparators) {
  const std::string golden = readFile(dataFile("curvefiles/scratch3.qvskq"));
  for (char sep : {'.', ','}) {
    SCOPED_TRACE(std::string("separator ") + sep);
    SeparatorGuard guard(sep);
    TempDir dir;
    TCurveQVSKQ writer = goldenWriter(dir.file("s.qvskq"));
    writer.save();
    EXPECT_EQ(readFile(dir.file("s.qvskq")), sep == '.' ? golden : withCommas(golden));
    writer.save();
    EXPECT_EQ(readFile(dir.file("s.qvskq")), sep == '.' ? golden : withCommas(golden));
  }
}

TEST(QvskqFile, UpdatesAnExistingFileInPlace) {
  SeparatorGuard guard('.');
  TempDir dir;
  writeFile(dir.file("s.qvskq"),
            "[scratch]\r\nscratch_point_count=1\r\n[notes]\r\ntext=keep me\r\n"
            "[indenter]\r\nindenter_ny=0.2\r\n[more]\r\n");
  goldenWriter(dir.file("s.qvskq")).save();
  EXPECT_EQ(readFile(dir.file("s.qvskq")), "[notes]\r\ntext=keep me\r\n\r\n[more]\r\n\r\n" +
                                               readFile(dataFile("curvefiles/scratch3.qvskq")));
}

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
    TCurveQVSKQ writer = goldenWriter(dir.file("x.qvskq"));
    c.spoil(writer);
    EXPECT_THROW(writer.save(), KvtError);
    EXPECT_FALSE(fs::exists(dir.file("x.qvskq")));
  }
}

TEST(QvskqFile, WriteErrorPropagatesAsFileError) {
  TempDir dir;
  fs::create_directory(dir.file("taken.qvskq"));
  TCurveQVSKQ writer = goldenWriter(dir.file("taken.qvskq"));
  EXPECT_THROW(writer.save(), FileError);
  EXPECT_TRUE(fs::is_directory(dir.file("taken.qvskq")));
}

}  // namespace
}  // namespace kvt
