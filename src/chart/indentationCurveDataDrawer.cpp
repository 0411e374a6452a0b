// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/indentationCurveDataDrawer.h"

#include <utility>

#include "chart/curveLineUtil.h"

namespace kvt {

// Keeps a set of indentation curves and draws each into its own chart line. The pool in
// fLineIndexes only grows: a smaller set hides the surplus lines, and a later larger one reuses
// them before adding more.
TCurveDataDrawerIndentation::TCurveDataDrawerIndentation(ILineGraphAccessPtr aChart)
    : fChart(std::move(aChart)) {}

void TCurveDataDrawerIndentation::setCurves(std::vector<ICurveIndentationPtr> aCurves,
                                            std::vector<std::string> aNames) {
  fCurves = std::move(aCurves);
  fNames = std::move(aNames);
  while (fLineIndexes.size() < fCurves.size()) fLineIndexes.push_back(fChart->addLine());
  for (std::size_t i = 0; i < fCurves.size(); ++i) drawCurve(i);
  // After 5 curves, a set of 2 shows the first two lines and hides three.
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
  // A reused line still holds its old points, and drawChannelLine only appends.
  fChart->clearLine(line);
  fChart->setLeftAxisTitle(axisTitle("indentation load", *load));
  fChart->setBottomAxisTitle(axisTitle("indentation depth", *depth));
  // A curve without a name passes an empty title.
  drawChannelLine(*fChart, line, aIndex < fNames.size() ? fNames[aIndex] : std::string(), *depth,
                  *load);
}

}  // namespace kvt
