// SPDX-License-Identifier: GPL-3.0-or-later
// Shared step of the curve drawers: fill one (cleared) chart line from two channels, each axis
// in one unit for the whole set of curves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart/lineGraphAccess.h"
#include "model/dataContainer.h"

namespace kvt {

// The one unit of an axis over a set of channels of one quantity: the decimal exponent every
// channel is drawn in and its unit text ("mN").
struct TAxisUnit {
  int exponent = 0;
  std::string unitText;
};

// The unit of the channel with the largest magnitude (its numbers were scaled for it; the
// others then read as smaller numbers of that unit), so channels that share an exponent are
// drawn as stored. Of equal magnitudes the first; empty channels win only when all are empty;
// null entries are skipped. Nothing in aChannels is changed.
TAxisUnit commonAxisUnit(const std::vector<const IDataContainer*>& aChannels);

// Gives line aLine the title aTitle (" " when aTitle is empty, so the legend still shows an
// entry) and appends the points (aX[j], aY[j]) in channel order, each coordinate rescaled from
// its channel's exponent to the axis exponent (aXExponent, aYExponent). Channels of unequal
// length are drawn up to the shorter one.
void drawChannelLine(ILineGraphAccess& aChart, int aLine, const std::string& aTitle,
                     const IDataContainer& aX, int aXExponent, const IDataContainer& aY,
                     int aYExponent);

// Shows the first aShown lines of aLines and hides the rest.
void showFirstLines(ILineGraphAccess& aChart, const std::vector<int>& aLines, std::size_t aShown);

// "<aQuantity> (<aUnit's text>)".
std::string axisTitle(const std::string& aQuantity, const TAxisUnit& aUnit);

}  // namespace kvt
