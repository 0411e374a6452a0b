// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/indentationCurveDataDrawer.h"

#include <utility>

#include "chart/curveLineUtil.h"

namespace kvt {

// Draws a set of curves as load over depth: setCurves picks one unit per axis for the whole set,
// then drawCurve refills one chart line per curve. Lines are reused between sets, so fLineIndexes
// only grows.
TCurveDataDrawerIndentation::TCurveDataDrawerIndentation(ILineGraphAccessPtr aChart)
    : fChart(std::move(aChart)) {}

void TCurveDataDrawerIndentation::setCurves(std::vector<ICurveIndentationPtr> aCurves,
                                            std::vector<std::string> aNames) {
  fCurves = std::move(aCurves);
  fNames = std::move(aNames);
  while (fLineIndexes.size() < fCurves.size()) fLineIndexes.push_back(fChart->addLine());
  // An empty set offers no channel to take a unit from, so titles and units stay as they were.
  if (!fCurves.empty()) {
    std::vector<const IDataContainer*> loads, depths;
    for (const auto& curve : fCurves) {
      loads.push_back(curve->getLoad().get());
      depths.push_back(curve->getDepth().get());
    }
    fLoadUnit = commonAxisUnit(loads);
    fDepthUnit = commonAxisUnit(depths);
    fChart->setLeftAxisTitle(axisTitle("indentation load", fLoadUnit));
    fChart->setBottomAxisTitle(axisTitle("indentation depth", fDepthUnit));
  }
  // Needs the units chosen above, which drawCurve rescales to.
  for (std::size_t i = 0; i < fCurves.size(); ++i) drawCurve(i);
  // With five lines and three curves, the last two lines are hidden.
  showFirstLines(*fChart, fLineIndexes, fCurves.size());
}

void TCurveDataDrawerIndentation::clear() {
  fCurves.clear();
  fNames.clear();
  showFirstLines(*fChart, fLineIndexes, 0);
}

void TCurveDataDrawerIndentation::drawCurve(std::size_t aIndex) {
  const auto& curve = *fCurves[aIndex];
  const int line = fLineIndexes[aIndex];
  const auto load = curve.getLoad();
  const auto depth = curve.getDepth();
  // drawChannelLine appends, so a reused line would otherwise keep its former curve's points.
  fChart->clearLine(line);
  drawChannelLine(*fChart, line, aIndex < fNames.size() ? fNames[aIndex] : std::string(), *depth,
                  fDepthUnit.exponent, *load, fLoadUnit.exponent);
}

}  // namespace kvt
