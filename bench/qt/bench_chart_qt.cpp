// SPDX-License-Identifier: GPL-3.0-or-later
// The chart window with a large series: 50 indentation or scratch curves of 20,000 points each,
// drawn through the curve drawers into a shown 1000 x 600 chart on the offscreen platform.
//
//   SetCurvesToPaint   setCurves of the indentation drawer until the chart has repainted
//                      (two sets alternate, so every round refills all lines)
//   DrawModeSwitch     setDrawMode of the scratch drawer, cycling 0, 1, 2, until repainted
//   ZoomRepaint        axis ranges to a zoom rectangle and back, one immediate replot each
//   FillPerPoint       50 x 20,000 addPoint calls (the per-point path, for comparison)
//   FillBulk           the same points through addPoints
//   ReadoutMove/zoom   one readoutAt (a mouse move) on the 50 x 20,000 indentation points, at
//                      positions sweeping the plot; zoom 1 is the full view, 10 a tenth of
//                      each axis
//   ReadoutScan/zoom   the same positions with a scan over every point (the readout before
//                      the index, for comparison)
//   ReadoutFirstMove   the first readout after new curves: the indexes of 50 lines are built
//
// The counter max_rss_mb is the process's peak resident memory after the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/indentationCurveDataDrawer.h"
#include "chart/qt/tchartlinegraph.h"
#include "chart/scratchCurveDataDrawer.h"
#include "model/measurementCurve.h"

namespace {

constexpr int kCurves = 50;
constexpr int kPoints = 20000;

double maxRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Loading and unloading branch with a little ripple, different per curve and per set.
std::vector<kvt::ICurveIndentationPtr> indentationSet(int aSeed) {
  std::vector<kvt::ICurveIndentationPtr> result;
  for (int c = 0; c < kCurves; ++c) {
    auto depth = kvt::createDepthContainer();
    auto load = kvt::createLoadContainer();
    depth->reserve(kPoints);
    load->reserve(kPoints);
    const double maxDepth = 1.0 + 0.02 * c + 0.1 * aSeed;
    for (int i = 0; i < kPoints; ++i) {
      const double s = 2.0 * i / (kPoints - 1);
      const double d = s <= 1 ? s * maxDepth : maxDepth * (1 - 0.3 * (s - 1));
      depth->addValue(d + 0.001 * std::sin(i * 0.37 + c));
      load->addValue(s <= 1 ? 10 * d * d : 10 * maxDepth * maxDepth * (2 - s));
    }
    auto curve = kvt::createIndentationCurve();
    curve->setDepth(depth);
    curve->setLoad(load);
    result.push_back(curve);
  }
  return result;
}

std::vector<kvt::ICurveScratchPtr> scratchSet() {
  std::vector<kvt::ICurveScratchPtr> result;
  for (int c = 0; c < kCurves; ++c) {
    auto path = kvt::createDataContainer(kvt::createLengthUnit("path", "scratch path"));
    auto normal = kvt::createLoadContainer();
    auto lateral = kvt::createLoadContainer();
    auto penetration = kvt::createDepthContainer();
    for (int i = 0; i < kPoints; ++i) {
      const double p = i * 0.05;
      path->addValue(p);
      normal->addValue(p * (1 + 0.01 * c));
      lateral->addValue(0.3 * p + std::sin(p + c));
      penetration->addValue(-0.02 * p * (1 + 0.01 * c) + 0.01 * std::cos(3 * p));
    }
    auto curve = kvt::createScratchCurve();
    curve->setPath(path);
    curve->setNormalLoad(normal);
    curve->setLateralLoad(lateral);
    curve->setPenetrationDepth(penetration);
    result.push_back(curve);
  }
  return result;
}

std::vector<std::string> names() {
  std::vector<std::string> result;
  for (int c = 0; c < kCurves; ++c) result.push_back("measurement " + std::to_string(c) + ".qvop");
  return result;
}

struct ShownChart {
  QWidget host;
  std::shared_ptr<kvt::TChartForm> chart = std::make_shared<kvt::TChartForm>();
  ShownChart() {
    host.resize(1000, 600);
    chart->alignGraph(&host);
    chart->setChartCaption("measurement data");
    host.show();
    QCoreApplication::processEvents();
  }
  // Runs the deferred update (axis fitting, replot) as the event loop does, then paints.
  void finishPaint() {
    QCoreApplication::processEvents();
    chart->plot()->repaint();
  }
};

// Two indentation sets handed to the drawer in turn, so that every round refills all lines.
struct AlternatingSets {
  const std::vector<kvt::ICurveIndentationPtr> setA = indentationSet(0);
  const std::vector<kvt::ICurveIndentationPtr> setB = indentationSet(1);
  const std::vector<std::string> curveNames = names();
  bool useA = true;
  void drawNext(kvt::TCurveDataDrawerIndentation& aDrawer, ShownChart& aShown) {
    aDrawer.setCurves(useA ? setA : setB, curveNames);
    aShown.finishPaint();
    useA = !useA;
  }
};

void SetCurvesToPaint(benchmark::State& aState) {
  ShownChart shown;
  kvt::TCurveDataDrawerIndentation drawer(shown.chart);
  AlternatingSets sets;
  for (auto _ : aState) sets.drawNext(drawer, shown);
  aState.counters["max_rss_mb"] = maxRssMb();
}

void DrawModeSwitch(benchmark::State& aState) {
  ShownChart shown;
  kvt::TCurveDataDrawerScratch drawer(shown.chart);
  drawer.setCurves(scratchSet(), names());
  shown.finishPaint();
  int mode = 0;
  for (auto _ : aState) {
    mode = (mode + 1) % 3;
    drawer.setDrawMode(mode);
    shown.finishPaint();
  }
  aState.counters["max_rss_mb"] = maxRssMb();
}

void ZoomRepaint(benchmark::State& aState) {
  ShownChart shown;
  kvt::TCurveDataDrawerIndentation drawer(shown.chart);
  drawer.setCurves(indentationSet(0), names());
  shown.finishPaint();
  auto* plot = shown.chart->plot();
  const QCPRange fullX = plot->xAxis->range();
  const QCPRange fullY = plot->yAxis->range();
  bool zoomed = false;
  for (auto _ : aState) {
    if (zoomed) {
      plot->xAxis->setRange(fullX);
      plot->yAxis->setRange(fullY);
    } else {
      plot->xAxis->setRange(fullX.lower + 0.4 * fullX.size(), fullX.lower + 0.6 * fullX.size());
      plot->yAxis->setRange(fullY.lower + 0.2 * fullY.size(), fullY.lower + 0.5 * fullY.size());
    }
    plot->replot(QCustomPlot::rpImmediateRefresh);
    zoomed = !zoomed;
  }
}

template <bool kBulk>
void Fill(benchmark::State& aState) {
  ShownChart shown;
  std::vector<int> lines;
  for (int c = 0; c < kCurves; ++c) lines.push_back(shown.chart->addLine());
  std::vector<double> xs(kPoints), ys(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    xs[i] = i;
    ys[i] = std::sqrt(i);
  }
  for (auto _ : aState) {
    for (int line : lines) {
      shown.chart->clearLine(line);
      if constexpr (kBulk) {
        shown.chart->addPoints(line, xs, ys);
      } else {
        for (int i = 0; i < kPoints; ++i) shown.chart->addPoint(line, xs[i], ys[i]);
      }
    }
    QCoreApplication::processEvents();
  }
}

// The chart with the first indentation set, zoomed to the middle 1/aZoom of each axis, and 97
// cursor positions spread over the plot.
struct ReadoutChart {
  ShownChart shown;
  kvt::TCurveDataDrawerIndentation drawer{shown.chart};
  std::vector<QPointF> positions;
  explicit ReadoutChart(double aZoom) {
    drawer.setCurves(indentationSet(0), names());
    shown.finishPaint();
    auto* plot = shown.chart->plot();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
      const QCPRange full = axis->range();
      const double half = full.size() / aZoom / 2;
      axis->setRange(full.center() - half, full.center() + half);
    }
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QRect rect = plot->axisRect()->rect();
    for (int i = 0; i < 97; ++i) {
      positions.emplace_back(rect.left() + rect.width() * ((i * 37) % 97) / 97.0,
                             rect.top() + rect.height() * ((i * 61) % 97) / 97.0);
    }
  }
};

void ReadoutMove(benchmark::State& aState) {
  ReadoutChart chart(static_cast<double>(aState.range(0)));
  std::size_t i = 0;
  chart.shown.chart->readoutAt(chart.positions[0]);  // builds the indexes
  for (auto _ : aState) {
    benchmark::DoNotOptimize(chart.shown.chart->readoutAt(chart.positions[i++ % 97]));
  }
}

void ReadoutScan(benchmark::State& aState) {
  ReadoutChart chart(static_cast<double>(aState.range(0)));
  QCustomPlot* plot = chart.shown.chart->plot();
  std::size_t i = 0;
  for (auto _ : aState) {
    const QPointF at = chart.positions[i++ % 97];
    double best = 100;
    for (int p = 0; p < plot->plottableCount(); ++p) {
      auto* curve = static_cast<QCPCurve*>(plot->plottable(p));
      for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) {
        const double dx = plot->xAxis->coordToPixel(it->key) - at.x();
        const double dy = plot->yAxis->coordToPixel(it->value) - at.y();
        best = std::min(best, dx * dx + dy * dy);
      }
    }
    benchmark::DoNotOptimize(best);
  }
}

void ReadoutFirstMove(benchmark::State& aState) {
  ShownChart shown;
  kvt::TCurveDataDrawerIndentation drawer(shown.chart);
  AlternatingSets sets;
  for (auto _ : aState) {
    aState.PauseTiming();
    sets.drawNext(drawer, shown);
    aState.ResumeTiming();
    benchmark::DoNotOptimize(shown.chart->readoutAt(QPointF(500, 300)));
  }
  aState.counters["max_rss_mb"] = maxRssMb();
}

}  // namespace

BENCHMARK(ReadoutMove)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadoutScan)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadoutFirstMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SetCurvesToPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DrawModeSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ZoomRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_TEMPLATE(Fill, false)->Name("FillPerPoint")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(Fill, true)->Name("FillBulk")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
