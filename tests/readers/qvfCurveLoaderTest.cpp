// SPDX-License-Identifier: GPL-3.0-or-later
// QVF reader: files that hold no curve or carry a scale factor no double can follow are
// refused with a message naming the file, the key and the cause; factors inside the range
// scale the channels.
#include "readers/qvfCurveLoader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/exceptions.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Each test writes a small QVF text into its own temporary folder, loads it with
// TIndentCurveLoaderQVF and checks either the exception or the curve that comes back. The refused
// texts form a table of TRefusedCase entries, which QvfRefused runs one by one through a single
// test body. The QvfReader tests look at values, units and counts, at factors on the edge of the
// range, and at the difference between FormatError for bad content and FileError for a file that
// does not exist.
struct TRefusedCase {
  const char* name;
  std::string content;
  std::vector<std::string> messageParts;  // besides the file name
};

// GoogleTest finds this through the namespace of TRefusedCase and prints the case name in its
// reports instead of the object's raw bytes.
void PrintTo(const TRefusedCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// One readable row per channel, so that in the cases using it the refusal stems from the [setting]
// lines. It starts with a section header, so the text put before it has to end with a newline.
const std::string kData = "[data]\nload_0=1\ndepth_0=2\ntime_0=3\n";

class QvfRefused : public ::testing::TestWithParam<TRefusedCase> {};

TEST_P(QvfRefused, NamesTheFileAndTheCause) {
  const TRefusedCase& c = GetParam();
  test::TempDir dir;
  // The space in the name checks that the message quotes the whole path.
  const std::string file = dir.file("run 1.qvf");
  test::writeFile(file, c.content);
  try {
    TIndentCurveLoaderQVF().loadCurve(file);
    // Reached only when loadCurve returns normally. An exception of another type than FormatError
    // passes the handler below, and GoogleTest reports it as a failure too.
    FAIL() << "no error";
  } catch (const FormatError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << message;
    for (const std::string& part : c.messageParts) {
      EXPECT_NE(message.find(part), std::string::npos) << message << "\nlacks: " << part;
    }
  }
}

// Count is judged by its text: 1e9 is refused although its value is whole, and it is quoted
// without the blanks around "=". The factors -324 and 309 lie one step outside the range: 10^-324
// rounds to 0 and 10^309 overflows a double. 0x80000000 is 2147483648, one more than a 32-bit int
// holds, and the message must show it as written. The lambda turns the case names into test name
// suffixes, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, QvfRefused,
    ::testing::Values(
        TRefusedCase{"Empty", "", {"no section [setting]"}},
        TRefusedCase{"NoCount", "[setting]\nloadfactor=-3\n" + kData, {"has no \"count\""}},
        TRefusedCase{"CountZero", "[setting]\ncount=0\n" + kData, {"\"count\" in [setting] is 0"}},
        TRefusedCase{"CountNaN", "[setting]\ncount=NaN\n" + kData, {"'NaN'", "not a whole"}},
        TRefusedCase{"CountExponent", "[setting]\ncount = 1e9\n" + kData, {"'1e9'", "not a whole"}},
        TRefusedCase{"CountEmpty", "[setting]\ncount=\n" + kData, {"''", "not a whole"}},
        TRefusedCase{"LoadFactorIntMin",
                     "[setting]\ncount=1\nloadfactor=-2147483648\n" + kData,
                     {"\"loadfactor\"", "-2147483648", "-323 to 308"}},
        TRefusedCase{"DepthFactorIntMax",
                     "[setting]\ncount=1\ndepthfactor=2147483647\n" + kData,
                     {"\"depthfactor\"", "2147483647"}},
        TRefusedCase{"TimeFactorBeyondInt",
                     "[setting]\ncount=1\ntimefactor=-99999999999\n" + kData,
                     {"\"timefactor\"", "-99999999999"}},
        TRefusedCase{"FactorJustBelow",
                     "[setting]\ncount=1\nloadfactor=-324\n" + kData,
                     {"\"loadfactor\"", "'-324'"}},
        TRefusedCase{"FactorJustAbove",
                     "[setting]\ncount=1\ndepthfactor=309\n" + kData,
                     {"\"depthfactor\"", "'309'"}},
        TRefusedCase{"HexFactor",
                     "[setting]\ncount=1\nloadfactor=0x80000000\n" + kData,
                     {"\"loadfactor\"", "0x80000000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QvfReader, ReadsCountFactorsAndValues) {
  test::TempDir dir;
  // Upper-case names, a decimal comma and a decimal point must all be understood. load_2 and all
  // depth values are left out and read as 0, while count alone fixes the length at 3.
  test::writeFile(dir.file("a.qvf"),
                  "[SETTING]\nCOUNT=3\nloadfactor=-3\ndepthfactor=-3\n[Data]\nLOAD_0=1,5\n"
                  "load_1=2.5\n");
  auto curve = TIndentCurveLoaderQVF().loadCurve(dir.file("a.qvf"));
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{1.5, 2.5, 0}));
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), -3);
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{0, 0, 0}));
  // Depth carries a further 10^-6 on top of its factor: -3 - 6 = -9.
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -9);
  EXPECT_EQ(curve->getTime()->getCount(), 3);

  // A negative count gives an empty curve, whereas count=0 is refused in the table above.
  test::writeFile(dir.file("neg.qvf"), "[setting]\ncount=-5\n");
  auto empty = TIndentCurveLoaderQVF().loadCurve(dir.file("neg.qvf"));
  EXPECT_EQ(empty->getLoad()->getCount(), 0);

  EXPECT_THROW(TIndentCurveLoaderQVF().loadCurve(dir.file("missing.qvf")), FileError);

  test::writeFile(dir.file("huge.qvf"), "[setting]\ncount=1000000000\n[data]\nload_0=1\n");
  EXPECT_THROW(TIndentCurveLoaderQVF().loadCurve(dir.file("huge.qvf")), FormatError);
}

TEST(QvfReader, FactorsAtTheEdgesOfTheRangeScaleTheChannels) {
  test::TempDir dir;
  const struct {
    int loadFactor, depthFactor;
  } cases[] = {{-323, 308}, {308, -323}, {0, 0}, {-3, -3}};
  // Each pass overwrites the same file, and the two extreme pairs put the channels at opposite
  // ends of the range.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.loadFactor) + " " + std::to_string(c.depthFactor));
    const std::string file = dir.file("edge.qvf");
    test::writeFile(file, "[setting]\ncount=2\nloadfactor=" + std::to_string(c.loadFactor) +
                              "\ndepthfactor=" + std::to_string(c.depthFactor) +
                              "\n[data]\nload_0=0\nload_1=1.5\ndepth_0=0\ndepth_1=2\n");
    auto curve = TIndentCurveLoaderQVF().loadCurve(file);
    const auto load = curve->getLoad();
    const auto depth = curve->getDepth();
    // Stops the test here on a wrong count, because the checks below index element 1.
    ASSERT_EQ(load->getCount(), 2);
    // Stored number x 10^scale is the physical value, whatever scale the channel settled on.
    EXPECT_DOUBLE_EQ(load->values()[1] * std::pow(10.0, load->getUnit()->getScale() - c.loadFactor),
                     1.5);
    // The +6 cancels the fixed depth offset. With factor 308 and scale 302 the exponent is 0 and
    // the stored number must be 2; had the channel settled on 299, 2000 x 10^-3 gives 2 as well.
    // The scales are subtracted before the power is taken, since 10^-329 alone would be 0.
    EXPECT_DOUBLE_EQ(
        depth->values()[1] * std::pow(10.0, depth->getUnit()->getScale() + 6 - c.depthFactor), 2);
  }
}

// A word or an empty text as factor counts as 0 and raises no error, unlike an empty count. Load
// then has scale 0 and depth 0 - 6 = -6.
TEST(QvfReader, UnreadableFactorsStillReadAsZero) {
  test::TempDir dir;
  const std::string file = dir.file("words.qvf");
  test::writeFile(file,
                  "[setting]\ncount=1\nloadfactor=milli\ndepthfactor=\n[data]\nload_0=5\n"
                  "depth_0=7\n");
  auto curve = TIndentCurveLoaderQVF().loadCurve(file);
  EXPECT_EQ(curve->getLoad()->getUnit()->getScale(), 0);
  EXPECT_EQ(curve->getDepth()->getUnit()->getScale(), -6);
}

TEST(QvfReader, MissingFileIsAFileErrorNamingIt) {
  test::TempDir dir;
  const std::string file = dir.file("gone.qvf");
  try {
    TIndentCurveLoaderQVF().loadCurve(file);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("'" + file + "'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kvt
