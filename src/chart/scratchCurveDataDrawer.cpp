// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/scratchCurveDataDrawer.h"

#include <utility>

#include "chart/curveLineUtil.h"
#include "model/exceptions.h"

namespace kvt {

// Draws a set of scratch curves as chart lines over the scratch path, with one common unit per
// axis. A new set or draw mode goes through drawAll, which settles units and titles before
// drawCurve refills each line. Curve i keeps using the line at position i of fLineIndexes.
TCurveDataDrawerScratch::TCurveDataDrawerScratch(ILineGraphAccessPtr aChart)
    : fChart(std::move(aChart)) {}

// Lines are reused and only added when short: after five curves, a set of two refills the first
// two, and the count passed last leaves the other three out.
void TCurveDataDrawerScratch::setCurves(std::vector<ICurveScratchPtr> aCurves,
                                        std::vector<std::string> aNames) {
  fCurves = std::move(aCurves);
  fNames = std::move(aNames);
  while (fLineIndexes.size() < fCurves.size()) fLineIndexes.push_back(fChart->addLine());
  drawAll();
  showFirstLines(*fChart, fLineIndexes, fCurves.size());
}

void TCurveDataDrawerScratch::clear() {
  fCurves.clear();
  fNames.clear();
  showFirstLines(*fChart, fLineIndexes, 0);
}

void TCurveDataDrawerScratch::setDrawMode(int aMode) {
  // Relies on the mode constants being consecutive; checking before assigning keeps the old mode
  // on a throw.
  if (aMode < DRAW_MODE_NORMAL_LOAD || aMode > DRAW_MODE_PENETRATION_DEPTH) {
    throw RangeError("scratch draw mode " + std::to_string(aMode) + " does not exist");
  }
  fDrawMode = aMode;
  drawAll();
}

IDataContainerPtr TCurveDataDrawerScratch::drawnChannel(const ICurveScratch& aCurve) const {
  switch (fDrawMode) {
    case DRAW_MODE_LATERAL_LOAD:
      return aCurve.getLateralLoad();
    case DRAW_MODE_PENETRATION_DEPTH:
      return aCurve.getPenetrationDepth();
    default:
      return aCurve.getNormalLoad();
  }
}

void TCurveDataDrawerScratch::drawAll() {
  if (fCurves.empty()) return;
  // These hold the channels so that the raw pointers stay valid while the units are chosen.
  std::vector<IDataContainerPtr> ys, paths;
  std::vector<const IDataContainer*> yChannels, pathChannels;
  for (const auto& curve : fCurves) {
    ys.push_back(drawnChannel(*curve));
    paths.push_back(curve->getPath());
    yChannels.push_back(ys.back().get());
    pathChannels.push_back(paths.back().get());
  }
  fYUnit = commonAxisUnit(yChannels);
  fPathUnit = commonAxisUnit(pathChannels);
  const char* quantity = fDrawMode == DRAW_MODE_LATERAL_LOAD        ? "scratch lateral load"
                         : fDrawMode == DRAW_MODE_PENETRATION_DEPTH ? "scratch penetration depth"
                                                                    : "scratch normal load";
  fChart->setLeftAxisTitle(axisTitle(quantity, fYUnit));
  fChart->setBottomAxisTitle(axisTitle("scratch path", fPathUnit));
  for (std::size_t i = 0; i < fCurves.size(); ++i) drawCurve(i);
}

void TCurveDataDrawerScratch::drawCurve(std::size_t aIndex) {
  if (aIndex >= fCurves.size()) return;
  const auto& curve = *fCurves[aIndex];
  const int line = fLineIndexes[aIndex];
  const auto path = curve.getPath();
  const auto y = drawnChannel(curve);
  // Without this, points of the previous mode or set would stay in the reused line.
  fChart->clearLine(line);
  // Names may be fewer than curves: with three curves and two names, index 2 gets an empty title.
  drawChannelLine(*fChart, line, aIndex < fNames.size() ? fNames[aIndex] : std::string(), *path,
                  fPathUnit.exponent, *y, fYUnit.exponent);
}

}  // namespace kvt
