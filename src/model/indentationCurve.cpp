// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "model/measurementCurve.h"

namespace kvt {

// Trims an indentation curve whose depth, load and time containers hold one entry per point.
// Deletions are applied to all three, because an index must keep meaning the same point in each.
// The maximum load is converted to newtons by applying the unit's scale: 5 at scale -3 gives
// 0.005.
double TMeasurementCurveIndentation::getMaxLoadInNewton() const {
  IDataContainerPtr load = getLoad();
  return scaleByPowerOfTen(load->getMaximum(), load->getUnit()->getScale());
}

void TMeasurementCurveIndentation::deletePoint(int aIndex) {
  getDepth()->deleteValue(aIndex);
  getLoad()->deleteValue(aIndex);
  getTime()->deleteValue(aIndex);
}

void TMeasurementCurveIndentation::deleteFirstPoints(int aCount) {
  if (aCount <= 0) return;
  getDepth()->deleteValues(0, aCount);
  getLoad()->deleteValues(0, aCount);
  getTime()->deleteValues(0, aCount);
}

void TMeasurementCurveIndentation::removeSurfacePart() {
  IDataContainerPtr depth = getDepth();
  // The loops below rely on this being a reference to the live values: d.size() and d.back() must
  // reflect each deletion.
  const std::vector<double>& d = depth->values();

  // Leading and trailing negative depths go first, as whole points.
  int leading = 0;
  while (leading < static_cast<int>(d.size()) && d[static_cast<size_t>(leading)] < 0) ++leading;
  deleteFirstPoints(leading);
  while (!d.empty() && d.back() < 0) deletePoint(static_cast<int>(d.size()) - 1);

  if (d.empty() || depth->getMinimum() > 0) return;

  // The last point in the first half (middle included) whose depth is zero or negative becomes
  // the new first point.
  const int h = static_cast<int>(d.size()) / 2;
  // Depths 1, -1, 0, 2, 3 give h = 2 and n = 2, so the curve then starts at the 0. If that half
  // has no such depth, n stays 0 and nothing is deleted.
  int n = 0;
  for (int i = 0; i <= h && i < static_cast<int>(d.size()); ++i) {
    if (d[static_cast<size_t>(i)] <= 0) n = i;
  }
  deleteFirstPoints(n);
}

void TMeasurementCurveIndentation::removeZeroPoints() {
  IDataContainerPtr depth = getDepth();
  IDataContainerPtr load = getLoad();
  IDataContainerPtr time = getTime();
  const int count = depth->getCount();
  const std::vector<double>& d = depth->values();
  const std::vector<double>& l = load->values();
  const std::vector<double>& t = time->values();
  const auto zero = [&](size_t i) { return d[i] == 0 && l[i] == 0 && t[i] == 0; };
  // Most curves start with a zero point and hold no other: the leading ones go in one step.
  size_t leading = 0;
  while (leading < static_cast<size_t>(count) && zero(leading)) ++leading;
  size_t i = leading;
  while (i < static_cast<size_t>(count) && !zero(i)) ++i;
  if (i == static_cast<size_t>(count)) {
    if (leading > 0) deleteFirstPoints(static_cast<int>(leading));
    return;
  }
  std::vector<bool> keep(static_cast<size_t>(count), true);
  for (size_t k = 0; k < static_cast<size_t>(count); ++k) keep[k] = !zero(k);
  depth->keepValues(keep);
  load->keepValues(keep);
  time->keepValues(keep);
}

}  // namespace kvt
