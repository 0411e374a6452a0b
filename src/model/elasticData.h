// SPDX-License-Identifier: GPL-3.0-or-later
// Results of the Oliver & Pharr analysis and elastic constants attached to a curve.
// Units are fixed: hardness and moduli in GPa, area in µm², radius in µm, load in N.
#pragma once

#include <memory>

namespace kvt {

class IContactData;
using IContactDataPtr = std::shared_ptr<IContactData>;
class INyAndEmodData;
using INyAndEmodDataPtr = std::shared_ptr<INyAndEmodData>;
class IEffectiveAndReducedEmodData;
using IEffectiveAndReducedEmodDataPtr = std::shared_ptr<IEffectiveAndReducedEmodData>;

// Hardness, contact area and contact radius of one contact at a given maximum load. Set the
// maximum load first: each contact setter derives the other two values from it.
class IContactData {
 public:
  IContactData() = default;
  IContactData(const IContactData&) = delete;
  IContactData& operator=(const IContactData&) = delete;
  virtual ~IContactData() = default;

  virtual void setMaximumLoadInNewton(double aLoad) = 0;
  virtual void setHardnessInGigaPascal(double aHardness) = 0;
  virtual void setAreaInSquareMicroMeter(double aArea) = 0;
  virtual void setRadiusInMicroMeter(double aRadius) = 0;
  virtual double getHardnessInGigaPascal() const = 0;
  virtual double getAreaInSquareMicroMeter() const = 0;
  virtual double getRadiusInMicroMeter() const = 0;
  virtual IContactDataPtr copy() const = 0;
};

// A Poisson's ratio with a Young's modulus in GPa.
class INyAndEmodData {
 public:
  INyAndEmodData() = default;
  INyAndEmodData(const INyAndEmodData&) = delete;
  INyAndEmodData& operator=(const INyAndEmodData&) = delete;
  virtual ~INyAndEmodData() = default;

  virtual void setNy(double aNy) = 0;
  virtual void setEmodInGPa(double aEmod) = 0;
  virtual double getNy() const = 0;
  virtual double getEmodInGPa() const = 0;
  virtual INyAndEmodDataPtr copy() const = 0;
};

// Effective (sample), reduced and indenter pairs. Members may be unset (nullptr); setters
// store the given object itself.
class IEffectiveAndReducedEmodData {
 public:
  IEffectiveAndReducedEmodData() = default;
  IEffectiveAndReducedEmodData(const IEffectiveAndReducedEmodData&) = delete;
  IEffectiveAndReducedEmodData& operator=(const IEffectiveAndReducedEmodData&) = delete;
  virtual ~IEffectiveAndReducedEmodData() = default;

  virtual void setEffectiveData(INyAndEmodDataPtr aEff) = 0;
  virtual void setReducedData(INyAndEmodDataPtr aRed) = 0;
  virtual void setIndenterData(INyAndEmodDataPtr aInd) = 0;
  virtual INyAndEmodDataPtr getEffectiveData() const = 0;
  virtual INyAndEmodDataPtr getReducedData() const = 0;
  virtual INyAndEmodDataPtr getIndenterData() const = 0;
  // Er from the effective and indenter pairs, stored as the reduced pair's modulus.
  // REQUIRES: all three members set (throws KvtError otherwise).
  virtual void calcReducedEmod() = 0;
  // E from the reduced and indenter pairs and the effective pair's Poisson's ratio, stored as
  // the effective pair's modulus. REQUIRES: all three members set (throws KvtError otherwise).
  virtual void calcEffectiveEmod() = 0;
  // Replaces the members by the panel defaults: effective (0.3, 0), indenter (0.07, 1141 GPa),
  // reduced (0.3, 0).
  virtual void createInnerClasses() = 0;
  // Deep copy. REQUIRES: all three members set (throws KvtError otherwise).
  virtual IEffectiveAndReducedEmodDataPtr copy() const = 0;
};

IContactDataPtr createContactData();
IEffectiveAndReducedEmodDataPtr createEffectiveAndReducedEmodData();
// A new pair: modulus in GPa first, then Poisson's ratio.
INyAndEmodDataPtr createNyEmodData(double aEmod, double aNy);

// The effective modulus from a reduced modulus Er, the sample's Poisson's ratio and the
// indenter's pair; the divisor Ei - Er (1 - nui²) must be positive.
bool effectiveEmodDivisorPositive(double aReducedEmod, double aIndenterEmod, double aIndenterNy);

}  // namespace kvt
