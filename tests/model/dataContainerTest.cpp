// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/dataContainer.h"
#include "model/numberText.h"

namespace kvt {
namespace {

// Covers value channels and their units: prefix texts, compatibility, rescaling, copying,
// statistics and editing. Most of it turns on one distinction. Shifting a unit changes only the
// exponent and so gives the stored numbers a new meaning, while rescaling a channel changes
// exponent and numbers together and keeps the quantity. That is why the scaling tests look at the
// values, the exponent and the changed flag side by side.
IDataContainerPtr channelOf(IDataContainerUnitPtr aUnit, const std::vector<double>& aValues) {
  auto c = createDataContainer(std::move(aUnit));
  for (double v : aValues) c->addValue(v);
  return c;
}

std::vector<double> valuesOf(const IDataContainer& aChannel) { return aChannel.values(); }

TEST(DataContainerUnit, ScaledUnitText) {
  struct Case {
    IDataContainerUnitPtr unit;
    int shift;
    const char* text;
  };
  // The prefix follows from base exponent plus shift: -6 - 3 = -9 gives nm. A unit without a
  // symbol writes the power of ten instead, and nothing at exponent 0.
  const Case cases[] = {
      {createForceUnit("f", "force"), 0, "N"},
      {createForceUnit("f", "force"), -3, "mN"},
      {createDepthUnit(), 0, "\u00B5m"},
      {createDepthUnit(), -3, "nm"},
      {createDepthUnit(), 5, "?m"},  // -6 + 5 = -1 has no prefix
      {createDataContainerUnit("", "x", "x", -4, 3, 1, true), 0, "10^-4"},
      {createDataContainerUnit("", "x", "x", 0, 3, 1, true), 0, ""},
      {createTimeUnit(), 3, "ks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each row owns its unit, so a shift does not carry over into the next row.
    c.unit->shiftScale(c.shift);
    EXPECT_EQ(c.unit->getScaledUnitText(), c.text);
  }
}

TEST(DataContainerUnit, CreatorsAndCopy) {
  auto depth = createDepthContainer();
  EXPECT_EQ(depth->getUnit()->getScale(), -6);
  EXPECT_EQ(depth->getShortName(), "depth");
  EXPECT_EQ(depth->getLongName(), "indentation depth");
  EXPECT_EQ(createLoadContainer()->getUnit()->getScale(), 0);
  EXPECT_EQ(createTimeContainer()->getUnit()->getUnitSymbol(), "s");

  depth->addValue(250);
  depth->getUnit()->shiftScale(-3);
  EXPECT_EQ(depth->getUnit()->getScale(), -9);
  EXPECT_EQ(depth->getValue(0), 250);  // re-interpreted, not rescaled
  EXPECT_FALSE(depth->isChanged());

  auto unitCopy = depth->getUnit()->copy();
  EXPECT_EQ(unitCopy->getScale(), -6);  // copies start at the base exponent
  EXPECT_EQ(unitCopy->getLongName(), "indentation depth");
}

TEST(DataContainerUnit, Compatibility) {
  auto load = createLoadUnit();
  EXPECT_TRUE(load->isCompatible(*createLoadUnit()));
  EXPECT_TRUE(load->isCompatible(*createTimeUnit()));  // 8 and 9 share the common class
  EXPECT_FALSE(createDepthUnit()->isCompatible(*load));
  EXPECT_TRUE(
      createDepthUnit()->isCompatible(*createDataContainerUnit("", "a", "a", 0, 3, 7, true)));
  // These two units differ only in the sixth argument, 9 against 8, so an equal symbol alone does
  // not make units compatible.
  EXPECT_FALSE(load->isCompatible(*createDataContainerUnit("N", "a", "a", 0, 3, 9, false)));
  EXPECT_TRUE(load->isCompatible(*createDataContainerUnit("N", "a", "a", 0, 3, 8, false)));
}

TEST(DataContainer, OptimizeScale) {
  struct Case {
    std::vector<double> in;
    int startShift;  // applied to a force unit (base 0)
    std::vector<double> out;
    int exponent;
  };
  // {1500, 2500} moves up to exponent 3, but {0, 1500} stays because of the zero beside the large
  // value. {0.0005, 0.002} stops at -3, where the larger value has reached 2 although the smaller
  // is still 0.5. All-zero and empty channels keep their exponent.
  const Case cases[] = {
      {{0.0000025}, 0, {2.5}, -6},       {{0, 0}, 0, {0, 0}, 0},
      {{-0.5, 0.5}, 0, {-500, 500}, -3}, {{1500, 2500}, 0, {1.5, 2.5}, 3},
      {{0, 1500}, 0, {0, 1500}, 0},      {{0.0005, 0.002}, 0, {0.5, 2}, -3},
      {{2000, 5000}, -3, {2, 5}, 0},     {{}, 0, {}, 0},
  };
  for (const auto& c : cases) {
    auto ch = channelOf(createForceUnit("f", "f"), c.in);
    ch->getUnit()->shiftScale(c.startShift);
    ch->optimizeScale();
    EXPECT_EQ(valuesOf(*ch), c.out);
    EXPECT_EQ(ch->getUnit()->getScale(), c.exponent);
    // The base exponent is 0, so startShift is also the starting exponent; the shift itself must
    // not count as a change.
    EXPECT_EQ(ch->isChanged(), c.exponent != c.startShift);
  }
}

TEST(DataContainer, OptimizeScaleIsExactForDecimalData) {
  // Depth values in metres end as micrometres, exactly as typed.
  auto ch = channelOf(createDepthUnit(), {0.000120, 0.000800});
  // -6 + 6 = 0 makes the typed numbers metres. The comparison below is exact, so a rounding error
  // in the last bit while scaling to 120 would fail.
  ch->getUnit()->shiftScale(6);
  ch->optimizeScale();
  EXPECT_EQ(ch->getUnit()->getScale(), -6);
  EXPECT_EQ(valuesOf(*ch), (std::vector<double>{120, 800}));
}

TEST(DataContainer, OptimizeScaleTerminatesOnNonFiniteValues) {
  // Infinity stays infinite however often it is scaled, and NaN fails every ordered comparison, so
  // a loop waiting for the values to come into range might not end. The main check is that the
  // call returns.
  auto ch = channelOf(createLoadUnit(), {INFINITY, -INFINITY});
  ch->optimizeScale();
  EXPECT_EQ(ch->getCount(), 2);
  auto nan = channelOf(createLoadUnit(), {NAN, 0.001});
  nan->optimizeScale();
  EXPECT_EQ(nan->getCount(), 2);
}

TEST(DataContainer, SetScaleAndCopy) {
  auto ch = channelOf(createLoadUnit(), {1, 2});
  ch->setScale(0);
  EXPECT_FALSE(ch->isChanged());
  ch->setScale(-3);
  EXPECT_TRUE(ch->isChanged());
  EXPECT_EQ(valuesOf(*ch), (std::vector<double>{1000, 2000}));
  EXPECT_EQ(ch->getUnit()->getScale(), -3);

  auto target = channelOf(createLoadUnit(), {5});
  // The target takes over exponent -3 and its value is converted with it, 5 N to 5000 mN.
  ch->transferScaleTo(*target);
  EXPECT_EQ(target->getValue(0), 5000);

  auto copy = ch->copy();  // back to base 0 (1, 2), then optimised (no change)
  EXPECT_EQ(valuesOf(*copy), (std::vector<double>{1, 2}));
  EXPECT_EQ(copy->getUnit()->getScale(), 0);
  copy->addValue(3);
  EXPECT_EQ(ch->getCount(), 2);
  EXPECT_NE(copy->getUnit(), ch->getUnit());

  // Clearing also takes the exponent from -3 back to the base; otherwise values added later would
  // be read as mN.
  ch->clear();
  EXPECT_EQ(ch->getCount(), 0);
  EXPECT_EQ(ch->getUnit()->getScale(), 0);
  auto empty = target->createEmpty();
  EXPECT_EQ(empty->getCount(), 0);
  EXPECT_EQ(empty->getUnit()->getScale(), 0);
}

TEST(DataContainer, StatisticsAndTexts) {
  setDecimalSeparator('.');
  auto ch = channelOf(createLoadUnit(), {1, 2, 3, 4});
  ch->calculateStatistics();
  EXPECT_DOUBLE_EQ(ch->getAverage(), 2.5);
  // The squared distances from 2.5 add up to 5 and are divided by the count 4, not by 3, which
  // gives 1.25.
  EXPECT_DOUBLE_EQ(ch->getDeviation(), std::sqrt(1.25));
  EXPECT_EQ(ch->getMinimum(), 1);
  EXPECT_EQ(ch->getMaximum(), 4);
  EXPECT_EQ(ch->getMaximumText(), "4.00  N");  // exponent 0: blank prefix

  auto length = channelOf(createLengthUnit("l", "length"), {1500});
  EXPECT_EQ(length->getMaximumText(), "1.50 mm");
  auto small = channelOf(createLoadUnit(), {0.0123456});
  // The text picks its own prefix and rounds to two decimals: 0.0123456 N is 12.3456 mN.
  EXPECT_EQ(small->getMaximumText(), "12.35 mN");

  auto empty = createLoadContainer();
  EXPECT_EQ(empty->getMinimum(), 0);
  EXPECT_EQ(empty->getMaximum(), 0);
  empty->calculateStatistics();
  EXPECT_EQ(empty->getAverage(), 0);
  EXPECT_EQ(ch->getCaption(), "indentation load (N)");
}

TEST(DataContainer, EditingOperations) {
  auto ch = channelOf(createLoadUnit(), {1, 2, 3});
  ch->deleteValue(0);
  EXPECT_EQ(valuesOf(*ch), (std::vector<double>{2, 3}));
  // The index comes first, then the factor: 3 at index 1 becomes 6.
  ch->multiplyValue(1, 2);
  EXPECT_EQ(ch->getValue(1), 6);
  ch->transformValues([](double v) { return -v; });
  EXPECT_EQ(valuesOf(*ch), (std::vector<double>{-2, -6}));
  ch->sortAscending();
  EXPECT_EQ(valuesOf(*ch), (std::vector<double>{-6, -2}));
}

}  // namespace
}  // namespace kvt
