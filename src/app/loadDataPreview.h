// SPDX-License-Identifier: GPL-3.0-or-later
// The preview "load data" opens for the files the mode's dialog returned, as the window asks
// for it: every file starts with the panel's values in the panel's mode, and what the user
// converts comes back through a callback (never when the preview is cancelled).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "modes/conversionPlan.h"
#include "modes/panelValues.h"

namespace kvt {

// Converts the files, each with its own panel values.
using TPreviewConvert = std::function<void(const std::vector<TPreviewConversion>& aConversions)>;

// Shows aFiles with aPanel as every file's values and aModeIndex as its mode; calls aConvert
// when the user converts. May return before aConvert runs (a non-modal preview) or after.
using TLoadDataPreview =
    std::function<void(const std::vector<std::string>& aFiles, const TPanelValues& aPanel,
                       int aModeIndex, const TPreviewConvert& aConvert)>;

// The preview accepted as it starts: every file converts with the panel's values, at once.
inline void acceptPreviewUnchanged(const std::vector<std::string>& aFiles,
                                   const TPanelValues& aPanel, int /*aModeIndex*/,
                                   const TPreviewConvert& aConvert) {
  std::vector<TPreviewConversion> conversions;
  for (const std::string& file : aFiles) conversions.push_back({file, aPanel});
  aConvert(conversions);
}

}  // namespace kvt
