// SPDX-License-Identifier: GPL-3.0-or-later
// The curve drawers without a chart window: 50 curves of 20,000 points handed to a line graph
// that only sums what it receives, so the figures show the drawers' own cost (channel access,
// titles, handing over the points).
//
//   IndentationSetCurves   setCurves of the indentation drawer
//   ScratchDrawModeSwitch  setDrawMode of the scratch drawer, cycling 0, 1, 2
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chart/indentationCurveDataDrawer.h"
#include "chart/lineGraphAccess.h"
#include "chart/scratchCurveDataDrawer.h"
#include "model/measurementCurve.h"

namespace {

constexpr int kCurves = 50;
constexpr int kPoints = 20000;

class TSummingLineGraph : public kvt::ILineGraphAccess {
 public:
  void setChartCaption(const std::string&) override {}
  void setLeftAxisTitle(const std::string& aTitle) override { fSum += aTitle.size(); }
  void setBottomAxisTitle(const std::string& aTitle) override { fSum += aTitle.size(); }
  // Line numbers start at 1 and are not reused, even after clearLine.
  int addLine() override { return fNext++; }
  void clearLine(int aIndex) override { fSum += aIndex; }
  void addPoint(int, double aX, double aY) override { fSum += aX + aY; }
  void addPoints(int, std::span<const double> aX, std::span<const double> aY) override {
    // aX sets the count, so aY must hold at least as many values.
    for (std::size_t i = 0; i < aX.size(); ++i) fSum += aX[i] + aY[i];
  }
  void setLineTitle(int, const std::string& aTitle) override { fSum += aTitle.size(); }
  void setLineVisible(int aIndex, bool) override { fSum += aIndex; }
  double sum() const { return fSum; }

 private:
  double fSum = 0;
  int fNext = 1;
};

kvt::IDataContainerPtr channel(kvt::IDataContainerUnitPtr aUnit, double aFactor) {
  auto result = kvt::createDataContainer(std::move(aUnit));
  result->reserve(kPoints);
  // The argument runs from 0 to 19.999 radians, a little over three sine periods, so values rise,
  // fall and change sign.
  for (int i = 0; i < kPoints; ++i) result->addValue(aFactor * std::sin(i * 0.001));
  return result;
}

std::vector<std::string> names() {
  std::vector<std::string> result;
  for (int c = 0; c < kCurves; ++c) result.push_back("measurement " + std::to_string(c));
  return result;
}

void IndentationSetCurves(benchmark::State& aState) {
  std::vector<kvt::ICurveIndentationPtr> curves;
  for (int c = 0; c < kCurves; ++c) {
    auto curve = kvt::createIndentationCurve();
    // The factors differ per curve: curve 0 gets depth amplitude 1 and load amplitude 2, curve 49
    // gets 50 and 51.
    curve->setDepth(channel(kvt::createDepthUnit(), 1 + c));
    curve->setLoad(channel(kvt::createLoadUnit(), 2 + c));
    curves.push_back(curve);
  }
  const auto curveNames = names();
  auto chart = std::make_shared<TSummingLineGraph>();
  kvt::TCurveDataDrawerIndentation drawer(chart);
  for (auto _ : aState) {
    drawer.setCurves(curves, curveNames);
    benchmark::DoNotOptimize(chart->sum());
  }
  // One iteration counts as 50 * 20,000 = 1,000,000 items, a depth/load pair being one item.
  aState.SetItemsProcessed(aState.iterations() * kCurves * kPoints);
}

void ScratchDrawModeSwitch(benchmark::State& aState) {
  std::vector<kvt::ICurveScratchPtr> curves;
  for (int c = 0; c < kCurves; ++c) {
    auto curve = kvt::createScratchCurve();
    curve->setPath(channel(kvt::createLengthUnit("path", "scratch path"), 1));
    curve->setNormalLoad(channel(kvt::createLoadUnit(), 2));
    curve->setLateralLoad(channel(kvt::createLoadUnit(), 3));
    curve->setPenetrationDepth(channel(kvt::createDepthUnit(), 4));
    curves.push_back(curve);
  }
  auto chart = std::make_shared<TSummingLineGraph>();
  kvt::TCurveDataDrawerScratch drawer(chart);
  // Done once outside the loop, so the timing covers the mode change alone.
  drawer.setCurves(curves, names());
  int mode = 0;
  for (auto _ : aState) {
    // Runs 1, 2, 0, 1, ..., so consecutive timed calls never pass the same mode.
    mode = (mode + 1) % 3;
    drawer.setDrawMode(mode);
    benchmark::DoNotOptimize(chart->sum());
  }
  // A nominal count of curve points, the same for every mode, however many points the drawer hands
  // over.
  aState.SetItemsProcessed(aState.iterations() * kCurves * kPoints);
}

}  // namespace

BENCHMARK(IndentationSetCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(ScratchDrawModeSwitch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
