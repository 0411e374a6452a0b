// SPDX-License-Identifier: GPL-3.0-or-later
// The curves and writers whose output the golden curve files hold.
#pragma once

#include <string>

#include "curveTestSupport.h"
#include "curvefiles/qvopCurve.h"
#include "curvefiles/qvskqCurve.h"

namespace kvt::test {

// Twelve points, so the golden file shows the keys of point 10 following those of point 9.
inline ICurveIndentationPtr twelvePointCurve() {
  auto load = makeChannel(createLoadContainer, -3, {});
  auto depth = makeChannel(createDepthContainer, -3, {});
  auto time = makeChannel(createTimeContainer, 0, {});
  for (int i = 0; i < 12; ++i) {
    load->addValue(i * 0.5);
    depth->addValue(i * 25.25);
    time->addValue(i * 0.1);  // 0.30000000000000004 and the like: rounded to 15 digits
  }
  auto curve = createIndentationCurve();
  curve->setLoad(load);
  curve->setDepth(depth);
  curve->setTime(time);
  return curve;
}

inline IContactDataPtr contact(double aMaxLoad, double aHardness) {
  auto c = createContactData();
  c->setMaximumLoadInNewton(aMaxLoad);
  c->setHardnessInGigaPascal(aHardness);
  return c;
}

inline IEffectiveAndReducedEmodDataPtr effectiveTrio(double aEmod, double aNy) {
  auto trio = createEffectiveAndReducedEmodData();
  trio->setIndenterData(createNyEmodData(1141.0, 0.07));
  trio->setEffectiveData(createNyEmodData(aEmod, aNy));
  return trio;
}

inline IEffectiveAndReducedEmodDataPtr reducedTrio(double aReduced, double aNy) {
  auto trio = createEffectiveAndReducedEmodData();
  trio->setIndenterData(createNyEmodData(1141.0, 0.07));
  trio->setReducedData(createNyEmodData(aReduced, aNy));
  return trio;
}

inline TCurveQVOP goldenQvopWriter(const std::string& aFileName) {
  TCurveQVOP writer;
  writer.setFileName(aFileName);
  writer.setData(twelvePointCurve());
  writer.setContactData(contact(0.0055, 10.5));
  writer.setEmodData(effectiveTrio(200.0, 0.3));
  writer.setPosition(12.5, -0.00001);
  return writer;
}

// Forces in mN, penetration depth and post scan in nm, path in µm.
inline ICurveScratchPtr threePointCurve() {
  auto curve = createScratchCurve();
  curve->setNormalLoad(makeChannel(createLoadContainer, -3, {1, 2.5, 10}));
  curve->setLateralLoad(makeChannel(createLoadContainer, -3, {0.25, 0.75, 3.125}));
  curve->setPenetrationDepth(makeChannel(createDepthContainer, -3, {12, 48.5, 130}));
  curve->setPath(makeChannel(createDepthContainer, 0, {0, 50, 100}));
  curve->setPostScan(makeChannel(createDepthContainer, -3, {5, 20.25, -1.5}));
  return curve;
}

inline TCurveQVSKQ goldenQvskqWriter(const std::string& aFileName) {
  TCurveQVSKQ writer;
  writer.setFileName(aFileName);
  writer.setData(threePointCurve());
  writer.setIndenterData(createNyEmodData(1141.0, 0.07));
  return writer;
}

}  // namespace kvt::test
