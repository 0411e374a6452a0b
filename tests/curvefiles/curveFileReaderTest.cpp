// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/curveFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curveTestSupport.h"
#include "curvefiles/qvskqCurve.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

using test::dataFile;
using test::SeparatorGuard;
using test::TempDir;
using test::writeFile;

// Checks readCurveFile from three sides: a stored indentation file with known numbers, a scratch
// file the test first writes through TCurveQVSKQ, and texts that must be refused with a telling
// message. Both reading tests compare channels through expectChannel, which checks the unit's
// scale, then the count, then each value. Its size check is fatal so that the loop cannot index
// past a shorter channel, but it only leaves expectChannel, so the calling test goes on to its
// next channel. Each test sets the decimal separator with a SeparatorGuard before it reads.
void expectChannel(const IDataContainer& aChannel, int aScale, const std::vector<double>& aValues) {
  EXPECT_EQ(aChannel.getUnit()->getScale(), aScale);
  ASSERT_EQ(aChannel.values().size(), aValues.size());
  for (std::size_t i = 0; i < aValues.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_DOUBLE_EQ(aChannel.values()[i], aValues[i]);
  }
}

TEST(CurveFileReader, ReadsTheIndentationGoldenFileWithItsExponents) {
  SeparatorGuard guard('.');
  const TCurveFileContent content = readCurveFile(dataFile("curvefiles/indentation12.qvop"));
  ASSERT_EQ(content.kind, TCurveFileKind::Indentation);
  // Fatal, unlike the check on scratch, because the channels below are reached through this
  // pointer.
  ASSERT_TRUE(content.indentation);
  EXPECT_FALSE(content.scratch);
  std::vector<double> load, depth, time;
  // These are the formulas of twelvePointCurve. At i = 3 the product 3 * 0.1 is
  // 0.30000000000000004 while the file holds 15 digits, 0.3; EXPECT_DOUBLE_EQ allows a few units
  // in the last place, so the two still match.
  for (int i = 0; i < 12; ++i) {
    load.push_back(i * 0.5);
    depth.push_back(i * 25.25);
    time.push_back(i * 0.1);
  }
  expectChannel(*content.indentation->getLoad(), -3, load);
  // The scale is -9 and not -3 because a depth container starts in µm, -6, and the curve behind
  // the file shifts it by -3 to nm.
  expectChannel(*content.indentation->getDepth(), -9, depth);
  expectChannel(*content.indentation->getTime(), 0, time);
}

// The writer's output read back gives the writer's channels, under both decimal separators.
TEST(CurveFileReader, ReadsBackWhatTheScratchWriterWrote) {
  for (char sep : {'.', ','}) {
    SCOPED_TRACE(std::string("separator ") + sep);
    SeparatorGuard guard(sep);
    TempDir dir;
    auto curve = createScratchCurve();
    curve->setNormalLoad(test::makeChannel(createLoadContainer, -3, {1, 2.5, 10}));
    curve->setLateralLoad(test::makeChannel(createLoadContainer, -3, {0.25, 0.75, 3.125}));
    curve->setPenetrationDepth(test::makeChannel(createDepthContainer, -3, {12, 48.5, 130}));
    curve->setPath(test::makeChannel(createDepthContainer, 0, {0, 50, 100}));
    curve->setPostScan(test::makeChannel(createDepthContainer, -3, {5, 20.25, -1.5}));
    TCurveQVSKQ writer;
    writer.setFileName(dir.file("s.qvskq"));
    writer.setData(curve);
    writer.setIndenterData(createNyEmodData(1141.0, 0.07));
    writer.save();

    const TCurveFileContent content = readCurveFile(dir.file("s.qvskq"));
    ASSERT_EQ(content.kind, TCurveFileKind::Scratch);
    ASSERT_TRUE(content.scratch);
    const std::vector<std::pair<IDataContainerPtr, IDataContainerPtr>> pairs = {
        {curve->getNormalLoad(), content.scratch->getNormalLoad()},
        {curve->getLateralLoad(), content.scratch->getLateralLoad()},
        {curve->getPenetrationDepth(), content.scratch->getPenetrationDepth()},
        {curve->getPath(), content.scratch->getPath()},
        {curve->getPostScan(), content.scratch->getPostScan()}};
    for (std::size_t c = 0; c < pairs.size(); ++c) {
      SCOPED_TRACE("channel " + std::to_string(c));
      // Taking the scale from the original curve makes equal numbers in a different unit fail too.
      expectChannel(*pairs[c].second, pairs[c].first->getUnit()->getScale(),
                    pairs[c].first->values());
    }
  }
}

TEST(CurveFileReader, RefusesFilesThatAreNoCurveFiles) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {"settings", "[settings]\nloadColumn=2\n", "neither"},
      {"plain text", "Depth (nm)\tLoad (mN)\n1\t2\n", "neither"},
      {"empty", "", "neither"},
      {"no count", "[curve]\nloadfactor=-3\nload_0=1\n", "point_count"},
      {"negative count", "[scratch]\nscratch_point_count=-2\n", "scratch_point_count"},
      {"point missing", "[curve]\npoint_count=2\nload_0=1\ndepth_0=2\ntime_0=3\nload_1=4\n",
       "depth_1"},
      {"not a number", "[curve]\npoint_count=1\nload_0=1\ndepth_0=abc\ntime_0=3\n", "depth_0"},
  };
  SeparatorGuard guard('.');
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file("f.qvop");
    writeFile(file, c.text);
    try {
      readCurveFile(file);
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const FileError& e) {
      // FileError has its own handler ahead of KvtError because the file exists here and only its
      // content is wrong.
      ADD_FAILURE() << "file error instead of a format error: " << e.what();
    } catch (const KvtError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("is not a curve file"), std::string::npos) << what;
      // The reason ties the message to the key at fault: with load_1 present and depth_1 absent,
      // it has to name depth_1.
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_NE(what.find(file), std::string::npos) << what;
    }
  }
  EXPECT_THROW(readCurveFile(dir.file("missing.qvop")), FileError);
}

}  // namespace
}  // namespace kvt
