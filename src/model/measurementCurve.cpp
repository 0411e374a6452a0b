// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/measurementCurve.h"

#include "model/exceptions.h"

namespace kvt {

// Replaces any channel already stored under the key. A null pointer is stored as well, and
// getChannel then treats the key as never set.
void TMeasurementCurve::setChannel(int aKey, IDataContainerPtr aChannel) {
  fData[aKey] = std::move(aChannel);
}

IDataContainerPtr TMeasurementCurve::getChannel(int aKey) const {
  auto it = fData.find(aKey);
  if (it == fData.end() || !it->second) {
    throw RangeError("the curve has no channel " + std::to_string(aKey));
  }
  return it->second;
}

// getLoad, getDepth and getTime throw RangeError until the matching setter has run.
ICurveIndentationPtr createIndentationCurve() {
  return std::make_shared<TMeasurementCurveIndentation>();
}

ICurveScratchPtr createScratchCurve() { return std::make_shared<TMeasurementCurveScratch>(); }

}  // namespace kvt
