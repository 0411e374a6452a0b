// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a raw indentation curve from a QVF file (sections "setting" and "data").
#pragma once

#include <string>

#include "model/measurementCurve.h"

namespace kvt {

class TIndentCurveLoaderQVF {
 public:
  // Decimal shifts a scale factor may have: 10^factor is a double other than 0 and infinity.
  static constexpr int kLowestFactor = -323;
  static constexpr int kHighestFactor = 308;

  // Returns the curve; a negative count gives three empty channels; missing or unreadable
  // values read as 0, a missing or unreadable factor as 0. Raises FileError when the file is
  // missing or cannot be read, and FormatError, naming the file and the cause, when the file
  // holds no curve points (no section "setting", a "count" that is absent, 0 or no whole
  // number), when a factor is outside kLowestFactor .. kHighestFactor, or when the count lies
  // far beyond the values the file holds (instead of allocating for it).
  ICurveIndentationPtr loadCurve(const std::string& aFileName);
};

}  // namespace kvt
