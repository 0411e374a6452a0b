// SPDX-License-Identifier: GPL-3.0-or-later
// Draws scratch curves over the scratch path into a line chart; the y quantity is chosen by the
// draw mode.
#pragma once

#include <string>
#include <vector>

#include "chart/curveLineUtil.h"
#include "chart/lineGraphAccess.h"
#include "model/measurementCurve.h"

namespace kvt {

constexpr int DRAW_MODE_NORMAL_LOAD = 0;
constexpr int DRAW_MODE_LATERAL_LOAD = 1;
constexpr int DRAW_MODE_PENETRATION_DEPTH = 2;

class TCurveDataDrawerScratch {
 public:
  explicit TCurveDataDrawerScratch(ILineGraphAccessPtr aChart);

  // As TCurveDataDrawerIndentation::setCurves (one unit per axis for the set); the set is
  // drawn in the current draw mode.
  void setCurves(std::vector<ICurveScratchPtr> aCurves, std::vector<std::string> aNames);

  // As TCurveDataDrawerIndentation::clear; the draw mode stays.
  void clear();

  // Selects the quantity on the y axis (DRAW_MODE_...) and redraws the current set, if any.
  // Throws RangeError for any other mode and keeps the current one.
  void setDrawMode(int aMode);
  int getDrawMode() const { return fDrawMode; }

  const std::vector<int>& getLineIndexes() const { return fLineIndexes; }

 private:
  // Axis units and titles of the current set in the current mode, then every line.
  void drawAll();
  void drawCurve(std::size_t aIndex);
  IDataContainerPtr drawnChannel(const ICurveScratch& aCurve) const;

  ILineGraphAccessPtr fChart;
  std::vector<ICurveScratchPtr> fCurves;
  std::vector<int> fLineIndexes;
  std::vector<std::string> fNames;
  int fDrawMode = DRAW_MODE_NORMAL_LOAD;
  TAxisUnit fYUnit;
  TAxisUnit fPathUnit;
};

}  // namespace kvt
