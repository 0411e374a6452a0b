// Reads a raw indentation curve from a QVF file (sections "setting" and "data").
#pragma once

#include <string>

#include "model/measurementCurve.h"

namespace kvt {

class TIndentCurveLoaderQVF {
 public:
  // Always returns a curve. A missing file, a missing "count" or a count of 0 give a curve
  // without channels; a negative count gives three empty channels; missing or unreadable values
  // read as 0. A count far beyond the values the file holds raises FormatError instead of
  // allocating for it. An existing file that cannot be read raises FileError.
  ICurveIndentationPtr loadCurve(const std::string& aFileName);
};

}  // namespace kvt
