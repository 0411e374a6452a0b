// SPDX-License-Identifier: GPL-3.0-or-later
// The nearest-point index of the chart's readout against a scan over every point: the same
// point (position in the line, coordinates, distance) for random lines, views and cursors,
// ties and non-finite points included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "chart/nearestPointIndex.h"

namespace kvt {
namespace {

// An axis as the chart maps it: the range [lower, upper] onto pixels [start, start + length],
// upwards (x) or downwards (y, pixels grow to the bottom), optionally reversed.
struct TAxis {
  double lower;
  double upper;
  double start;
  double length;
  bool vertical;
  bool reversed;
  double operator()(double aValue) const {
    const double size = upper - lower;
    const double part =
        reversed ? (upper - aValue) / size * length : (aValue - lower) / size * length;
    return vertical ? start + length - part : start + part;
  }
};

struct TLine {
  std::vector<double> x;
  std::vector<double> y;
};

// The scan the index replaces.
std::optional<TNearestPointIndex::TFound> scan(const TLine& aLine, const TAxis& aX, const TAxis& aY,
                                               double aPixelX, double aPixelY, double aLimit) {
  std::optional<TNearestPointIndex::TFound> best;
  double bestDistance = aLimit;
  for (std::size_t i = 0; i < aLine.x.size(); ++i) {
    const double dx = aX(aLine.x[i]) - aPixelX;
    const double dy = aY(aLine.y[i]) - aPixelY;
    const double distance = dx * dx + dy * dy;
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = TNearestPointIndex::TFound{i, aLine.x[i], aLine.y[i], distance};
    }
  }
  return best;
}

TLine scattered(std::mt19937& aRandom, std::size_t aCount) {
  std::uniform_real_distribution<double> value(-500.0, 1500.0);
  TLine line;
  for (std::size_t i = 0; i < aCount; ++i) {
    line.x.push_back(value(aRandom));
    line.y.push_back(value(aRandom));
  }
  return line;
}

// Loading and unloading of an indentation: both branches close together, with noise.
TLine indentation(std::mt19937& aRandom, std::size_t aCount) {
  std::normal_distribution<double> noise(0.0, 0.5);
  TLine line;
  for (std::size_t i = 0; i < aCount; ++i) {
    const double s = 2.0 * static_cast<double>(i) / static_cast<double>(aCount);
    const double depth = s <= 1 ? 1000 * s : 1000 * (1 - 0.3 * (s - 1));
    line.x.push_back(depth + noise(aRandom));
    line.y.push_back((s <= 1 ? depth * depth : 1e6 * (2 - s)) / 1000 + noise(aRandom));
  }
  return line;
}

// Few distinct positions: many points at exactly the same place and distance.
TLine coarseGrid(std::mt19937& aRandom, std::size_t aCount) {
  std::uniform_int_distribution<int> value(0, 12);
  TLine line;
  for (std::size_t i = 0; i < aCount; ++i) {
    line.x.push_back(100.0 * value(aRandom));
    line.y.push_back(100.0 * value(aRandom));
  }
  return line;
}

TLine withNonFinite(std::mt19937& aRandom, std::size_t aCount) {
  TLine line = scattered(aRandom, aCount);
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (std::size_t i = 0; i < aCount; i += 7) (i % 2 ? line.x : line.y)[i] = odd[i % 3];
  return line;
}

struct IndexCase {
  const char* name;
  std::function<TLine(std::mt19937&, std::size_t)> make;
  std::size_t points;
};

void PrintTo(const IndexCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class NearestPointIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(NearestPointIndexTest, FindsWhatTheScanFinds) {
  const IndexCase& c = GetParam();
  std::mt19937 random(20261214);
  const TLine line = c.make(random, c.points);
  const TNearestPointIndex index(line.x, line.y);
  EXPECT_EQ(index.lineSize(), c.points);

  // Views: the whole line, zoomed in, panned, a reversed axis, zoomed far out.
  const std::vector<std::pair<TAxis, TAxis>> views = {
      {{-500, 1500, 60, 900, false, false}, {-500, 1500, 20, 500, true, false}},
      {{400, 460, 60, 900, false, false}, {200, 230, 20, 500, true, false}},
      {{900, 1300, 60, 900, false, false}, {-100, 300, 20, 500, true, false}},
      {{-500, 1500, 60, 900, false, true}, {-500, 1500, 20, 500, true, true}},
      {{-1e6, 1e6, 60, 900, false, false}, {-1e6, 1e6, 20, 500, true, false}},
  };
  std::uniform_real_distribution<double> pixelX(0, 1020);
  std::uniform_real_distribution<double> pixelY(0, 560);
  std::uniform_int_distribution<std::size_t> pick(0, c.points == 0 ? 0 : c.points - 1);
  std::size_t found = 0;
  for (std::size_t v = 0; v < views.size(); ++v) {
    const auto& [ax, ay] = views[v];
    for (int q = 0; q < 300; ++q) {
      double px = pixelX(random);
      double py = pixelY(random);
      // Every third cursor right on a point, so that distances tie at zero.
      if (q % 3 == 0 && c.points > 0) {
        const std::size_t i = pick(random);
        px = ax(line.x[i]);
        py = ay(line.y[i]);
      }
      for (double limit : {100.0, 2500.0, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE("view " + std::to_string(v) + " cursor " + std::to_string(px) + ", " +
                     std::to_string(py) + " limit " + std::to_string(limit));
        const auto expected = scan(line, ax, ay, px, py, limit);
        const auto actual = index.nearest(ax, ay, px, py, limit);
        ASSERT_EQ(actual.has_value(), expected.has_value());
        if (!expected) continue;
        ++found;
        EXPECT_EQ(actual->index, expected->index);
        EXPECT_EQ(actual->distance, expected->distance);
        EXPECT_EQ(actual->x, expected->x);
        EXPECT_EQ(actual->y, expected->y);
      }
    }
  }
  if (c.points > 0) {
    EXPECT_GT(found, 0u);  // the cases do find points
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, NearestPointIndexTest,
                         ::testing::Values(IndexCase{"Empty", scattered, 0},
                                           IndexCase{"OnePoint", scattered, 1},
                                           IndexCase{"FewerThanALeaf", scattered, 5},
                                           IndexCase{"Scattered", scattered, 4000},
                                           IndexCase{"Indentation", indentation, 20000},
                                           IndexCase{"CoarseGridWithTies", coarseGrid, 3000},
                                           IndexCase{"NonFiniteValues", withNonFinite, 2000}),
                         [](const auto& aInfo) { return std::string(aInfo.param.name); });

}  // namespace
}  // namespace kvt
