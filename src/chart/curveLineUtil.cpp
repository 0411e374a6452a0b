// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/curveLineUtil.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kvt {

namespace {

// The largest finite |value| of the channel in its unit's SI unit; -1 for a channel without
// a finite value.
double largestMagnitude(const IDataContainer& aChannel) {
  double largest = -1.0;
  for (double v : aChannel.values()) {
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  }
  if (largest < 0) return largest;
  return scaleByPowerOfTen(largest, aChannel.getUnit()->getScale());
}

// aValues rescaled by 10^aShift into aScaled (which keeps its storage between lines).
std::span<const double> rescaled(const std::vector<double>& aValues, std::size_t aCount, int aShift,
                                 std::vector<double>& aScaled) {
  if (aShift == 0) return std::span<const double>(aValues.data(), aCount);
  aScaled.resize(aCount);
  for (std::size_t i = 0; i < aCount; ++i) aScaled[i] = scaleByPowerOfTen(aValues[i], aShift);
  return std::span<const double>(aScaled.data(), aCount);
}

}  // namespace

TAxisUnit commonAxisUnit(const std::vector<const IDataContainer*>& aChannels) {
  // Channels of one exponent give it whichever is chosen, so each is then drawn as stored.
  const IDataContainer* chosen = nullptr;
  double chosenMagnitude = -1.0;
  for (const IDataContainer* channel : aChannels) {
    if (channel == nullptr) continue;
    const double magnitude = largestMagnitude(*channel);
    if (chosen == nullptr || magnitude > chosenMagnitude) {
      chosen = channel;
      chosenMagnitude = magnitude;
    }
  }
  if (chosen == nullptr) return {};
  return {chosen->getUnit()->getScale(), chosen->getScaledUnitText()};
}

void drawChannelLine(ILineGraphAccess& aChart, int aLine, const std::string& aTitle,
                     const IDataContainer& aX, int aXExponent, const IDataContainer& aY,
                     int aYExponent) {
  aChart.setLineTitle(aLine, aTitle.empty() ? std::string(" ") : aTitle);
  const auto& xs = aX.values();
  const auto& ys = aY.values();
  const std::size_t count = std::min(xs.size(), ys.size());
  if (count == 0) return;
  std::vector<double> scaledX, scaledY;
  aChart.addPoints(aLine, rescaled(xs, count, aX.getUnit()->getScale() - aXExponent, scaledX),
                   rescaled(ys, count, aY.getUnit()->getScale() - aYExponent, scaledY));
}

void showFirstLines(ILineGraphAccess& aChart, const std::vector<int>& aLines, std::size_t aShown) {
  // A count of 0 hides every line given.
  for (std::size_t i = 0; i < aLines.size(); ++i) aChart.setLineVisible(aLines[i], i < aShown);
}

std::string axisTitle(const std::string& aQuantity, const TAxisUnit& aUnit) {
  return aQuantity + " (" + aUnit.unitText + ")";
}

}  // namespace kvt
