// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/curveLineUtil.h"

#include <algorithm>
#include <span>

namespace kvt {

// Helpers that put channel data on a chart through ILineGraphAccess. Points are appended, so a
// reused line must be cleared before drawChannelLine.
void drawChannelLine(ILineGraphAccess& aChart, int aLine, const std::string& aTitle,
                     const IDataContainer& aX, const IDataContainer& aY) {
  aChart.setLineTitle(aLine, aTitle.empty() ? std::string(" ") : aTitle);
  const auto& xs = aX.values();
  const auto& ys = aY.values();
  // With 5 x values and 3 y values, 3 points are drawn; addPoints requires equal lengths.
  const std::size_t count = std::min(xs.size(), ys.size());
  if (count > 0) {
    aChart.addPoints(aLine, std::span<const double>(xs.data(), count),
                     std::span<const double>(ys.data(), count));
  }
}

void showFirstLines(ILineGraphAccess& aChart, const std::vector<int>& aLines, std::size_t aShown) {
  // A count of 0 hides every line given.
  for (std::size_t i = 0; i < aLines.size(); ++i) aChart.setLineVisible(aLines[i], i < aShown);
}

std::string axisTitle(const std::string& aQuantity, const IDataContainer& aChannel) {
  return aQuantity + " (" + aChannel.getScaledUnitText() + ")";
}

}  // namespace kvt
