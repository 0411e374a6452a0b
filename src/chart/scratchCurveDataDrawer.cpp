// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/scratchCurveDataDrawer.h"

#include <utility>

#include "chart/curveLineUtil.h"
#include "model/exceptions.h"

namespace kvt {

// Keeps a set of scratch curves and draws each one on a chart line of its own. setCurves and
// setDrawMode both redraw through drawCurve, which picks the y channel by the current mode and
// fills the line at the curve's index. Lines are added when a set needs more than there are and
// are kept afterwards, so a smaller set or clear reuses them and changes just the count given to
// showFirstLines.
TCurveDataDrawerScratch::TCurveDataDrawerScratch(ILineGraphAccessPtr aChart)
    : fChart(std::move(aChart)) {}

void TCurveDataDrawerScratch::setCurves(std::vector<ICurveScratchPtr> aCurves,
                                        std::vector<std::string> aNames) {
  fCurves = std::move(aCurves);
  fNames = std::move(aNames);
  while (fLineIndexes.size() < fCurves.size()) fLineIndexes.push_back(fChart->addLine());
  for (std::size_t i = 0; i < fCurves.size(); ++i) drawCurve(i);
  // After a set of three curves, a set of one still has three line indexes; the count 1 leaves the
  // other two out.
  showFirstLines(*fChart, fLineIndexes, fCurves.size());
}

void TCurveDataDrawerScratch::clear() {
  fCurves.clear();
  fNames.clear();
  showFirstLines(*fChart, fLineIndexes, 0);
}

void TCurveDataDrawerScratch::setDrawMode(int aMode) {
  if (aMode < DRAW_MODE_NORMAL_LOAD || aMode > DRAW_MODE_PENETRATION_DEPTH) {
    throw RangeError("scratch draw mode " + std::to_string(aMode) + " does not exist");
  }
  fDrawMode = aMode;
  for (std::size_t i = 0; i < fCurves.size(); ++i) drawCurve(i);
}

void TCurveDataDrawerScratch::drawCurve(std::size_t aIndex) {
  if (aIndex >= fCurves.size()) return;
  const auto& curve = *fCurves[aIndex];
  const int line = fLineIndexes[aIndex];
  const auto path = curve.getPath();
  fChart->clearLine(line);
  IDataContainerPtr y;
  const char* quantity = "";
  switch (fDrawMode) {
    case DRAW_MODE_LATERAL_LOAD:
      y = curve.getLateralLoad();
      quantity = "scratch lateral load";
      break;
    case DRAW_MODE_PENETRATION_DEPTH:
      y = curve.getPenetrationDepth();
      quantity = "scratch penetration depth";
      break;
    default:
      y = curve.getNormalLoad();
      quantity = "scratch normal load";
      break;
  }
  fChart->setLeftAxisTitle(axisTitle(quantity, *y));
  fChart->setBottomAxisTitle(axisTitle("scratch path", *path));
  // aNames may be shorter than aCurves: a curve without a name is drawn with an empty one.
  drawChannelLine(*fChart, line, aIndex < fNames.size() ? fNames[aIndex] : std::string(), *path,
                  *y);
}

}  // namespace kvt
