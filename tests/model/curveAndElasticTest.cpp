// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/elasticData.h"
#include "model/exceptions.h"
#include "model/measurementCurve.h"

namespace kvt {
namespace {

// Checks measurement curves and elastic data through their factory functions and interfaces. The
// curve tests feed depth, load and time triples through curveOf into three parallel channels, run
// one operation and compare the channels afterwards, so a point that loses only some of its values
// shows up. The contact and modulus tests set some quantities, let the object derive the others
// and compare them with values worked out by hand.
struct Point {
  double depth, load, time;
};

// Fills the three channels in one pass, so index i is the same point in each. An empty list still
// sets three empty channels, which differs from a fresh curve, whose getters throw RangeError.
ICurveIndentationPtr curveOf(const std::vector<Point>& aPoints) {
  auto curve = createIndentationCurve();
  auto d = createDepthContainer();
  auto l = createLoadContainer();
  auto t = createTimeContainer();
  for (const auto& p : aPoints) {
    d->addValue(p.depth);
    l->addValue(p.load);
    t->addValue(p.time);
  }
  curve->setDepth(d);
  curve->setLoad(l);
  curve->setTime(t);
  return curve;
}

// The load is the 1-based position of the point, so the loads left after a removal tell which
// input points survived.
ICurveIndentationPtr curveOfDepths(const std::vector<double>& aDepths) {
  std::vector<Point> points;
  for (size_t i = 0; i < aDepths.size(); ++i) points.push_back({aDepths[i], double(i + 1), 1.0});
  return curveOf(points);
}

TEST(IndentationCurve, RemoveSurfacePart) {
  struct Case {
    std::vector<double> in;
    std::vector<double> out;
  };
  // The cut starts at the last depth of zero or below that has positive depths after it, and that
  // point stays: in the first row it is -0.05, not the earlier 0. A negative depth at the very end
  // is dropped itself, while the points before it remain.
  const Case cases[] = {
      {{-0.5, -0.2, 0, 0.1, -0.05, 0.3, 0.5, 0.7, 0.9, 1.0}, {-0.05, 0.3, 0.5, 0.7, 0.9, 1.0}},
      {{-1, -2, -3}, {}},
      {{0, 0.2, 0.4, 0.6}, {0, 0.2, 0.4, 0.6}},
      {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
      {{0.1, 0, 0.2, 0, 0.3, 0.4}, {0, 0.3, 0.4}},
      {{0.1, 0.2, -0.1}, {0.1, 0.2}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    auto curve = curveOfDepths(c.in);
    curve->removeSurfacePart();
    EXPECT_EQ(curve->getDepth()->values(), c.out);
    EXPECT_EQ(curve->getLoad()->getCount(), static_cast<int>(c.out.size()));
    EXPECT_EQ(curve->getTime()->getCount(), static_cast<int>(c.out.size()));
  }
  // Whole points go: the loads follow their depths.
  auto curve = curveOfDepths({0.1, 0, 0.2, 0, 0.3, 0.4});
  curve->removeSurfacePart();
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{4, 5, 6}));
}

TEST(IndentationCurve, RemoveZeroPoints) {
  // Only points that are zero in all three channels go; {0, 1, 0} stays. The two zero points in a
  // row would expose a removal that skips the neighbour of an erased point.
  auto curve = curveOf({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 2, 3}, {0, 0, 0}});
  curve->removeZeroPoints();
  EXPECT_EQ(curve->getDepth()->values(), (std::vector<double>{0, 1}));
  EXPECT_EQ(curve->getLoad()->values(), (std::vector<double>{1, 2}));
  EXPECT_EQ(curve->getTime()->values(), (std::vector<double>{0, 3}));
}

TEST(IndentationCurve, MaxLoadAndChannels) {
  auto curve = curveOf({{0, 25, 0}, {1, 10, 1}});
  // Shifting the unit from exponent 0 to -3 makes the stored 25 mean 25 mN, hence 0.025 N below.
  curve->getLoad()->getUnit()->shiftScale(-3);
  EXPECT_DOUBLE_EQ(curve->getMaxLoadInNewton(), 0.025);
  EXPECT_EQ(curveOf({})->getMaxLoadInNewton(), 0);

  auto first = createLoadContainer();
  auto second = createLoadContainer();
  curve->setLoad(first);
  curve->setLoad(second);
  EXPECT_EQ(curve->getLoad(), second);
  EXPECT_EQ(first.use_count(), 1);  // released by the curve

  auto empty = createIndentationCurve();
  EXPECT_THROW(empty->getLoad(), RangeError);
  EXPECT_THROW(createScratchCurve()->getPath(), RangeError);
}

TEST(ScratchCurve, ChannelsByKey) {
  auto curve = createScratchCurve();
  std::vector<IDataContainerPtr> channels;
  // The containers are all empty, but shared pointers compare by address, so a setter that stored
  // under another channel's key would still be caught.
  for (int i = 0; i < 5; ++i) channels.push_back(createLoadContainer());
  curve->setNormalLoad(channels[0]);
  curve->setLateralLoad(channels[1]);
  curve->setPenetrationDepth(channels[2]);
  curve->setPostScan(channels[3]);
  curve->setPath(channels[4]);
  EXPECT_EQ(curve->getNormalLoad(), channels[0]);
  EXPECT_EQ(curve->getLateralLoad(), channels[1]);
  EXPECT_EQ(curve->getPenetrationDepth(), channels[2]);
  EXPECT_EQ(curve->getPostScan(), channels[3]);
  EXPECT_EQ(curve->getPath(), channels[4]);
}

TEST(ContactData, DerivesAreaRadiusAndHardness) {
  auto c = createContactData();
  // The load goes in first because setting the hardness derives the area from it: 0.001 N / 10 GPa
  // = 1e-13 m², which is 0.1 square micrometres, and sqrt(0.1 / pi) = 0.1784.
  c->setMaximumLoadInNewton(0.001);
  c->setHardnessInGigaPascal(10);
  EXPECT_DOUBLE_EQ(c->getAreaInSquareMicroMeter(), 0.1);
  EXPECT_NEAR(c->getRadiusInMicroMeter(), 0.1784, 1e-4);

  auto r = createContactData();
  r->setMaximumLoadInNewton(0.001);
  r->setRadiusInMicroMeter(c->getRadiusInMicroMeter());
  EXPECT_NEAR(r->getAreaInSquareMicroMeter(), 0.1, 1e-15);
  EXPECT_NEAR(r->getHardnessInGigaPascal(), 10, 1e-12);

  auto a = createContactData();
  a->setMaximumLoadInNewton(0.002);
  a->setAreaInSquareMicroMeter(std::numbers::pi);
  EXPECT_DOUBLE_EQ(a->getRadiusInMicroMeter(), 1.0);
  EXPECT_DOUBLE_EQ(a->getHardnessInGigaPascal(), 2.0 / std::numbers::pi);

  auto early = createContactData();
  // In the reverse order the hardness meets a load of 0, and the later load does not derive
  // anything again, so area and radius stay 0.
  early->setHardnessInGigaPascal(5);
  early->setMaximumLoadInNewton(1);
  EXPECT_EQ(early->getAreaInSquareMicroMeter(), 0);
  EXPECT_EQ(early->getRadiusInMicroMeter(), 0);

  auto copy = c->copy();
  EXPECT_NEAR(copy->getHardnessInGigaPascal(), 10, 1e-12);
  auto zero = createContactData();
  // With a load but no area, the copy must report hardness 0 rather than the result of a division
  // by zero.
  zero->setMaximumLoadInNewton(1);
  EXPECT_EQ(zero->copy()->getHardnessInGigaPascal(), 0);
}

TEST(ElasticData, ReducedAndEffectiveModulusAreInverse) {
  auto trio = createEffectiveAndReducedEmodData();
  trio->setEffectiveData(createNyEmodData(200, 0.3));
  trio->setIndenterData(createNyEmodData(1141, 0.07));
  trio->setReducedData(createNyEmodData(0, 0.3));
  trio->calcReducedEmod();
  // This is 1/Er = (1 - 0.3²)/200 + (1 - 0.07²)/1141 solved for Er, with 0.91 and 0.9951 as the
  // two numerators.
  const double er = 200 * 1141 / (1141 * 0.91 + 200 * 0.9951);
  EXPECT_DOUBLE_EQ(trio->getReducedData()->getEmodInGPa(), er);
  EXPECT_NEAR(er, 184.43, 0.01);
  // Clearing the modulus first proves that the 200 is computed back from the reduced and indenter
  // data and is not left over.
  trio->getEffectiveData()->setEmodInGPa(0);
  trio->calcEffectiveEmod();
  EXPECT_NEAR(trio->getEffectiveData()->getEmodInGPa(), 200, 1e-9);
  EXPECT_EQ(trio->getEffectiveData()->getNy(), 0.3);

  auto copy = trio->copy();
  EXPECT_NE(copy->getIndenterData(), trio->getIndenterData());
  EXPECT_EQ(copy->getIndenterData()->getEmodInGPa(), 1141);

  // A fresh trio holds null parts, so calculating or copying throws until they are set or
  // createInnerClasses supplies the defaults checked below.
  auto unset = createEffectiveAndReducedEmodData();
  EXPECT_EQ(unset->getEffectiveData(), nullptr);
  EXPECT_THROW(unset->calcEffectiveEmod(), KvtError);
  EXPECT_THROW(unset->copy(), KvtError);
  unset->createInnerClasses();
  EXPECT_EQ(unset->getIndenterData()->getEmodInGPa(), 1141);
  EXPECT_EQ(unset->getIndenterData()->getNy(), 0.07);
  EXPECT_EQ(unset->getEffectiveData()->getNy(), 0.3);
  EXPECT_EQ(unset->getReducedData()->getEmodInGPa(), 0);
}

}  // namespace
}  // namespace kvt
