// SPDX-License-Identifier: GPL-3.0-or-later
// Small curves and elastic data for the curve file writer tests.
#pragma once

#include <initializer_list>
#include <string>

#include "model/dataContainer.h"
#include "model/elasticData.h"
#include "model/measurementCurve.h"

namespace kvt::test {

// A channel made by aCreate, its exponent shifted by aShift, holding aValues.
template <typename Create>
IDataContainerPtr makeChannel(Create aCreate, int aShift, std::initializer_list<double> aValues) {
  IDataContainerPtr channel = aCreate();
  channel->getUnit()->shiftScale(aShift);
  for (double v : aValues) channel->addValue(v);
  return channel;
}

// Replaces '.' by ',' throughout (the curve files hold no '.' outside numbers).
inline std::string withCommas(std::string aText) {
  for (char& c : aText) {
    if (c == '.') c = ',';
  }
  return aText;
}

}  // namespace kvt::test
