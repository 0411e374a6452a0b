// SPDX-License-Identifier: GPL-3.0-or-later
// Draws indentation curves as load over depth into a line chart.
#pragma once

#include <string>
#include <vector>

#include "chart/curveLineUtil.h"
#include "chart/lineGraphAccess.h"
#include "model/measurementCurve.h"

namespace kvt {

class TCurveDataDrawerIndentation {
 public:
  explicit TCurveDataDrawerIndentation(ILineGraphAccessPtr aChart);

  // Takes the curves (shared) and their names (entry i names curve i) as the current set and
  // draws curve i into the drawer's line i. Lines are created on the chart only when the set
  // has more curves than the drawer has lines; lines beyond the set are hidden (they keep
  // their points until they are reused), so the chart shows exactly the current set. Each
  // axis has one unit for the whole set (commonAxisUnit): curves stored in other exponents
  // are drawn rescaled into it. Throws RangeError for a curve without load or depth.
  void setCurves(std::vector<ICurveIndentationPtr> aCurves, std::vector<std::string> aNames);

  // Takes the drawer's curves off the chart: every line of the drawer is hidden and the
  // current set is dropped. Used when the other drawer's curves are shown.
  void clear();

  // Chart line indexes used so far; entry i shows curve i of the current set.
  const std::vector<int>& getLineIndexes() const { return fLineIndexes; }

 private:
  void drawCurve(std::size_t aIndex);

  ILineGraphAccessPtr fChart;
  std::vector<ICurveIndentationPtr> fCurves;
  std::vector<int> fLineIndexes;
  std::vector<std::string> fNames;
  TAxisUnit fLoadUnit;
  TAxisUnit fDepthUnit;
};

}  // namespace kvt
