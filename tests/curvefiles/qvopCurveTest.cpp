// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/qvopCurve.h"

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
using test::contact;
using test::dataFile;
using test::effectiveTrio;
using test::goldenQvopWriter;
using test::joinLines;
using test::makeChannel;
using test::readFile;
using test::reducedTrio;
using test::SeparatorGuard;
using test::TempDir;
using test::twelvePointCurve;
using test::withCommas;
using test::writeFile;

// Parses the file afresh on each call, so the number checked is the one that reached the disk and
// not one held by the writer. The fallback of -999.0 matches none of the expected values, so a
// missing key fails the test.
double readDouble(const std::string& aFile, std::string_view aSection, std::string_view aKey) {
  auto ini = createIniFile(aFile);
  ini->setActiveSection(aSection);
  return ini->readDoubleValue(aKey, -999.0);
}

// Channels that exist but hold no values are accepted, unlike a missing channel, which is an error
// in MissingPartsAreErrorsAndWriteNothing. That is why all three containers are set here although
// nothing is put in them.
TEST(QvopFile, EmptyCurveWritesCountFactorsPositionAndIndenter) {
  TempDir dir;
  TCurveQVOP writer;
  writer.setFileName(dir.file("e.qvop"));
  auto curve = createIndentationCurve();
  curve->setLoad(createLoadContainer());
  curve->setDepth(createDepthContainer());
  curve->setTime(createTimeContainer());
  writer.setData(curve);
  writer.setContactData(contact(0.001, 10.0));
  writer.setEmodData(effectiveTrio(200.0, 0.3));
  writer.save();  // no setPosition: the position is 0, 0
  auto ini = createIniFile(dir.file("e.qvop"));
  ini->setActiveSection(qvop::kSectionCurve);
  // The values are compared as one joined string, which fixes the order of the keys as well as
  // their text.
  EXPECT_EQ(joinLines(ini->getSectionValues()),
            "point_count=0|loadfactor=0|depthfactor=-6|timefactor=0|x_pos=0|y_pos=0");
  ini->setActiveSection(qvop::kSectionIndenter);
  EXPECT_EQ(ini->getSectionKeys().size(), 9u);
  EXPECT_EQ(joinLines(ini->getSectionNames()), "curve|indenter");
}

// With the numbers below, Er = 228200 / (1038.31 + 199.02), about 184.43 GPa. The factors 0.91 and
// 0.9951 are 1 - 0.3² and 1 - 0.07². Saving has to solve the relation backwards: E = 0.91 x Er x
// 1141 / (1141 - 0.9951 x Er), which gives 200 again.
TEST(QvopFile, ReducedModulusIsWrittenAsTheEffectiveModulusItStandsFor) {
  // E = 200 GPa, v = 0.3 with the default indenter give Er = 200 x 1141 / (1141 x 0.91 +
  // 200 x 0.9951).
  const double reduced = 200.0 * 1141.0 / (1141.0 * 0.91 + 200.0 * 0.9951);
  TempDir dir;
  TCurveQVOP writer = goldenQvopWriter(dir.file("r.qvop"));
  auto trio = reducedTrio(reduced, 0.3);
  writer.setEmodData(trio);
  writer.save();
  // The modulus has been through the conversion and back, so it gets a small tolerance; Poisson's
  // ratio is not converted and must match as a double.
  EXPECT_NEAR(readDouble(dir.file("r.qvop"), qvop::kSectionIndenter, qvop::kEffectiveEValue), 200.0,
              1e-9);
  EXPECT_DOUBLE_EQ(readDouble(dir.file("r.qvop"), qvop::kSectionIndenter, qvop::kEffectiveNy), 0.3);
  // The caller's elastic data stay as they were.
  EXPECT_EQ(trio->getEffectiveData(), nullptr);
  // The trio is shared with the writer, so a conversion that stored its result there would change
  // the caller's object. The effective part must still be null and the reduced part untouched.
  EXPECT_DOUBLE_EQ(trio->getReducedData()->getEmodInGPa(), reduced);
}

// The backward conversion divides by 1141 - 0.9951 x Er. At Er = 1141 / 0.9951, about 1146.62, the
// divisor is zero up to rounding, and at 2000 it is about -849, which would give a negative
// modulus. Both the limit itself and a value beyond it must be refused.
TEST(QvopFile, ReducedModulusTooLargeForTheIndenterWritesNothing) {
  TempDir dir;
  writeFile(dir.file("old.qvop"), "[curve]\r\npoint_count=0\r\n");
  for (double reduced : {1141.0 / 0.9951, 2000.0}) {
    SCOPED_TRACE(reduced);
    TCurveQVOP writer = goldenQvopWriter(dir.file("old.qvop"));
    writer.setEmodData(reducedTrio(reduced, 0.3));
    try {
      writer.save();
      ADD_FAILURE() << "no error";
    } catch (const KvtError& e) {
      EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
    }
    // The earlier file must keep its exact bytes, so the error has to come before the target is
    // replaced.
    EXPECT_EQ(readFile(dir.file("old.qvop")), "[curve]\r\npoint_count=0\r\n");
  }
}

TEST(QvopFile, MissingPartsAreErrorsAndWriteNothing) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each one damages a
    // single part of an otherwise complete writer, so the error can be put down to that part.
    void (*spoil)(TCurveQVOP&);
  };
  const Case cases[] = {
      {"no curve", [](TCurveQVOP& w) { w.setData(nullptr); }},
      {"no contact data", [](TCurveQVOP& w) { w.setContactData(nullptr); }},
      {"no elastic data", [](TCurveQVOP& w) { w.setEmodData(nullptr); }},
      {"no indenter data",
       [](TCurveQVOP& w) {
         auto trio = createEffectiveAndReducedEmodData();
         trio->setEffectiveData(createNyEmodData(200.0, 0.3));
         w.setEmodData(trio);
       }},
      {"neither effective nor reduced data",
       [](TCurveQVOP& w) {
         auto trio = createEffectiveAndReducedEmodData();
         trio->setIndenterData(createNyEmodData(1141.0, 0.07));
         w.setEmodData(trio);
       }},
      {"no time channel",
       [](TCurveQVOP& w) {
         auto curve = createIndentationCurve();
         curve->setLoad(createLoadContainer());
         curve->setDepth(createDepthContainer());
         // Load and depth are present though empty, which leaves the absent time channel as the
         // only reason to fail.
         w.setData(curve);
       }},
      {"depth channel shorter than the load channel",
       [](TCurveQVOP& w) { w.getCurveData()->getDepth()->deleteValue(11); }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCurveQVOP writer = goldenQvopWriter(dir.file("x.qvop"));
    c.spoil(writer);
    EXPECT_THROW(writer.save(), KvtError);
    // No file existed under this name before, so its absence shows that a failed save does not
    // leave even a partial one.
    EXPECT_FALSE(fs::exists(dir.file("x.qvop")));
  }
  TCurveQVOP empty;
  EXPECT_THROW(empty.cleanCurve(true), KvtError);
}

// Only the first point is zero in depth and load and is dropped. The point at time 2 has depth 0
// but load 1, so it stays when the surface part is not removed.
TEST(QvopFile, CleanCurveRemovesZeroPointsAndOnRequestTheSurfacePart) {
  // (depth, load, time); after the zero point goes the depths are 0.1, 0, 0.2, 0, 0.3, 0.4,
  // whose surface part ends at the second 0.
  auto build = [] {
    // Builds a new curve on each call, so the second clean-up starts from all seven points and not
    // from what the first one left.
    auto curve = createIndentationCurve();
    curve->setDepth(makeChannel(createDepthContainer, 0, {0, 0.1, 0, 0.2, 0, 0.3, 0.4}));
    curve->setLoad(makeChannel(createLoadContainer, 0, {0, 1, 1, 2, 2, 3, 4}));
    curve->setTime(makeChannel(createTimeContainer, 0, {0, 1, 2, 3, 4, 5, 6}));
    return curve;
  };
  TCurveQVOP writer;
  writer.setData(build());
  writer.cleanCurve(false);
  EXPECT_EQ(writer.getCurveData()->getTime()->values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  writer.setData(build());
  writer.cleanCurve(true);
  // The second zero depth lies at time 4. That point is kept as the new start, and the points at
  // times 1 to 3 before it go.
  EXPECT_EQ(writer.getCurveData()->getTime()->values(), (std::vector<double>{4, 5, 6}));
}

// An IUVOIniFile that is not the program's own implementation: forwards to one and records
// the calls that change the document.
class TRecordingIni : public IUVOIniFile {
 public:
  explicit TRecordingIni(IUVOIniFilePtr aInner) : fInner(std::move(aInner)) {}
  // Holds section selections, section deletions and integer and double writes, in call order. The
  // other changing calls, such as writeStringValue or deleteKey, are forwarded without an entry,
  // so they show only in the resulting document.
  std::vector<std::string> fLog;

  std::string readStringValue(std::string_view k, std::string_view d) const override {
    return fInner->readStringValue(k, d);
  }
  std::int32_t readIntegerValue(std::string_view k, std::int32_t d) const override {
    return fInner->readIntegerValue(k, d);
  }
  double readDoubleValue(std::string_view k, double d) const override {
    return fInner->readDoubleValue(k, d);
  }
  bool readBooleanValue(std::string_view k, bool d) const override {
    return fInner->readBooleanValue(k, d);
  }
  std::vector<std::string> getSectionValues() const override { return fInner->getSectionValues(); }
  bool sectionExists() const override { return fInner->sectionExists(); }
  std::string getFileName() const override { return fInner->getFileName(); }
  bool valueExists(std::string_view k) const override { return fInner->valueExists(k); }
  std::vector<std::string> getData() const override { return fInner->getData(); }
  std::vector<std::string> getSectionNames() const override { return fInner->getSectionNames(); }
  std::vector<std::string> getSectionKeys() const override { return fInner->getSectionKeys(); }
  void setActiveSection(std::string_view s) override {
    fLog.push_back("section " + std::string(s));
    fInner->setActiveSection(s);
  }
  void setData(const std::vector<std::string>& d) override { fInner->setData(d); }
  void deleteKey(std::string_view k) override { fInner->deleteKey(k); }
  void freeFile() override { fInner->freeFile(); }
  void write2Disk() override { fInner->write2Disk(); }
  void deleteSection() override {
    fLog.push_back("delete");
    fInner->deleteSection();
  }
  void createBackup(std::string_view e) override { fInner->createBackup(e); }
  void writeIntegerValue(std::string_view k, std::int32_t v) override {
    fLog.push_back("int " + std::string(k));
    fInner->writeIntegerValue(k, v);
  }
  void writeDoubleValue(std::string_view k, double v) override {
    fLog.push_back("double " + std::string(k));
    fInner->writeDoubleValue(k, v);
  }
  void writeStringValue(std::string_view k, std::string_view v) override {
    fInner->writeStringValue(k, v);
  }
  void writeBooleanValue(std::string_view k, bool v) override { fInner->writeBooleanValue(k, v); }
  void createFile(std::string_view f) override { fInner->createFile(f); }
  void setDataInterceptor(IProjectDataInterceptorPtr i) override {
    fInner->setDataInterceptor(std::move(i));
  }
  void renameFile(std::string_view f) override { fInner->renameFile(f); }

 private:
  IUVOIniFilePtr fInner;
};

TEST(QvopFile, CurveSectionIsTheSameThroughAnyIniImplementation) {
  SeparatorGuard guard('.');
  TempDir dir;
  // Both files start with old curve and positions sections, which must be replaced, and an
  // unrelated section. Equal starting bytes make the two resulting documents comparable.
  const std::string start = "[positions]\r\np=1\r\n[curve]\r\nold=1\r\n[other]\r\nk=v\r\n";
  writeFile(dir.file("a.qvop"), start);
  writeFile(dir.file("b.qvop"), start);
  auto curve = twelvePointCurve();

  auto own = createIniFile(dir.file("a.qvop"));
  writeIndentationCurve(*own, *curve);
  TRecordingIni other(createIniFile(dir.file("b.qvop")));
  writeIndentationCurve(other, *curve);
  // Compares the documents in memory; neither is written back to disk in this test.
  EXPECT_EQ(own->getData(), other.getData());

  // The first eight entries are the two select-and-delete pairs and the four header integers. The
  // next four show that values go out point by point, as load, depth and time, and not channel by
  // channel.
  const std::vector<std::string> head(other.fLog.begin(), other.fLog.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::string>{"section positions", "delete", "section curve",
                                            "delete", "int point_count", "int loadfactor",
                                            "int depthfactor", "int timefactor", "double load_0",
                                            "double depth_0", "double time_0", "double load_1"}));
  // Eight entries come before the points, then 12 points x 3 doubles = 36, so 44 in all. A further
  // logged call after the last point would break the count.
  EXPECT_EQ(other.fLog.size(), 8u + 36u);
}

}  // namespace
}  // namespace kvt
