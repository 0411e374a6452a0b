// SPDX-License-Identifier: GPL-3.0-or-later
// Shared step of the curve drawers: fill one (cleared) chart line from two channels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart/lineGraphAccess.h"
#include "model/dataContainer.h"

namespace kvt {

// Gives line aLine the title aTitle (" " when aTitle is empty, so the legend still shows an
// entry) and appends the points (aX[j], aY[j]) in channel order. Channels of unequal length
// are drawn up to the shorter one.
void drawChannelLine(ILineGraphAccess& aChart, int aLine, const std::string& aTitle,
                     const IDataContainer& aX, const IDataContainer& aY);

// Shows the first aShown lines of aLines and hides the rest.
void showFirstLines(ILineGraphAccess& aChart, const std::vector<int>& aLines, std::size_t aShown);

// "<aQuantity> (<scaled unit of aChannel>)".
std::string axisTitle(const std::string& aQuantity, const IDataContainer& aChannel);

}  // namespace kvt
