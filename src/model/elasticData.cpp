// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/elasticData.h"

#include <cmath>
#include <numbers>

#include "model/exceptions.h"

namespace kvt {

namespace {

// Holds contact results and elastic constants and derives the dependent ones. In the contact part,
// setting hardness, area or radius recomputes the other two, using the stored maximum load, so the
// load has to be set first. The modulus part links an effective, a reduced and an indenter pair
// through shared pointers and solves one relation for either modulus, writing the result into the
// pair it points to. All three pairs must be set, by the setters or by createInnerClasses, before
// calculating or copying.
class TContactData final : public IContactData {
 public:
  void setMaximumLoadInNewton(double aLoad) override { fMaxLoad = aLoad; }

  void setHardnessInGigaPascal(double aHardness) override {
    fHardness = aHardness;
    // The area comes first because the radius is taken from it: 0.01 N at 10 GPa gives 1 µm² and a
    // radius of about 0.564 µm.
    calcAreaFromHardness();
    calcRadiusFromArea();
  }

  void setAreaInSquareMicroMeter(double aArea) override {
    fArea = aArea;
    calcRadiusFromArea();
    calcHardnessFromArea();
  }

  void setRadiusInMicroMeter(double aRadius) override {
    fRadius = aRadius;
    calcAreaFromRadius();
    calcHardnessFromArea();
  }

  double getHardnessInGigaPascal() const override { return fHardness; }
  double getAreaInSquareMicroMeter() const override { return fArea; }
  double getRadiusInMicroMeter() const override { return fRadius; }

  IContactDataPtr copy() const override {
    auto result = std::make_shared<TContactData>();
    // The load goes before the radius, whose setter derives the hardness from it. A zero radius is
    // skipped, which avoids dividing by a zero area.
    if (fMaxLoad != 0.0) result->setMaximumLoadInNewton(fMaxLoad);
    if (fRadius != 0.0) result->setRadiusInMicroMeter(fRadius);
    return result;
  }

  void copyDataFrom(const TContactData& aData) {
    setMaximumLoadInNewton(aData.fMaxLoad);
    setRadiusInMicroMeter(aData.fRadius);
  }

 private:
  // 1 N/µm² = 1000 GPa. A zero divisor follows IEEE arithmetic (infinity or NaN).
  void calcAreaFromHardness() { fArea = fMaxLoad * 1000.0 / fHardness; }
  void calcAreaFromRadius() { fArea = std::numbers::pi * fRadius * fRadius; }
  void calcHardnessFromArea() { fHardness = fMaxLoad / fArea * 1000.0; }
  void calcRadiusFromArea() { fRadius = std::sqrt(fArea / std::numbers::pi); }

  double fHardness = 0.0;
  double fArea = 0.0;
  double fRadius = 0.0;
  double fMaxLoad = 0.0;
};

class TNyEmodData final : public INyAndEmodData {
 public:
  void setNy(double aNy) override { fny = aNy; }
  void setEmodInGPa(double aEmod) override { fEmod = aEmod; }
  double getNy() const override { return fny; }
  double getEmodInGPa() const override { return fEmod; }
  INyAndEmodDataPtr copy() const override { return createNyEmodData(fEmod, fny); }

 private:
  double fny = 0.0;
  double fEmod = 0.0;
};

class TEffectiveReducedData final : public IEffectiveAndReducedEmodData {
 public:
  void setEffectiveData(INyAndEmodDataPtr aEff) override { fEff = std::move(aEff); }
  void setReducedData(INyAndEmodDataPtr aRed) override { fRed = std::move(aRed); }
  void setIndenterData(INyAndEmodDataPtr aInd) override { fInd = std::move(aInd); }
  INyAndEmodDataPtr getEffectiveData() const override { return fEff; }
  INyAndEmodDataPtr getReducedData() const override { return fRed; }
  INyAndEmodDataPtr getIndenterData() const override { return fInd; }

  // Solves 1/Er = (1 - ny²)/E + (1 - nyi²)/Ei for Er in a form that does not divide by E. With E =
  // 100, ny = 0.3, Ei = 1141 and nyi = 0.07 the result is about 100.28.
  void calcReducedEmod() override {
    requireAll("reduced modulus");
    const double e = fEff->getEmodInGPa();
    const double ny = fEff->getNy();
    const double ei = fInd->getEmodInGPa();
    const double nyi = fInd->getNy();
    fRed->setEmodInGPa(e * ei / (ei * (1 - ny * ny) + e * (1 - nyi * nyi)));
  }

  // The same relation solved for E; the reduced pair's own Poisson's ratio plays no part. The
  // divisor is not tested here: it reaches zero when Er (1 - nyi²) equals Ei, which
  // effectiveEmodDivisorPositive can check beforehand.
  void calcEffectiveEmod() override {
    requireAll("effective modulus");
    const double er = fRed->getEmodInGPa();
    const double ny = fEff->getNy();
    const double ei = fInd->getEmodInGPa();
    const double nyi = fInd->getNy();
    fEff->setEmodInGPa(er * ei * (1 - ny * ny) / (ei - er * (1 - nyi * nyi)));
  }

  void createInnerClasses() override {
    // New pairs replace the pointers, so pairs handed in earlier keep their values for their other
    // holders.
    fEff = createNyEmodData(0.0, 0.3);
    fInd = createNyEmodData(1141.0, 0.07);
    fRed = createNyEmodData(0.0, 0.3);
  }

  IEffectiveAndReducedEmodDataPtr copy() const override {
    requireAll("copy of the elastic data");
    auto result = std::make_shared<TEffectiveReducedData>();
    result->fEff = fEff->copy();
    result->fRed = fRed->copy();
    result->fInd = fInd->copy();
    return result;
  }

  void copyDataFrom(const TEffectiveReducedData& aData) {
    setEffectiveData(aData.fEff);
    setReducedData(aData.fRed);
    setIndenterData(aData.fInd);
  }

 private:
  void requireAll(const char* aWhat) const {
    // Callers run this before they read or write a pair, so a throw leaves the data unchanged.
    if (!fEff || !fRed || !fInd) {
      throw KvtError(std::string(aWhat) +
                     ": the effective, reduced and indenter data must all be set");
    }
  }

  INyAndEmodDataPtr fEff;
  INyAndEmodDataPtr fRed;
  INyAndEmodDataPtr fInd;
};

}  // namespace

IContactDataPtr createContactData() { return std::make_shared<TContactData>(); }

IEffectiveAndReducedEmodDataPtr createEffectiveAndReducedEmodData() {
  return std::make_shared<TEffectiveReducedData>();
}

INyAndEmodDataPtr createNyEmodData(double aEmod, double aNy) {
  auto result = std::make_shared<TNyEmodData>();
  result->setEmodInGPa(aEmod);
  result->setNy(aNy);
  return result;
}

bool effectiveEmodDivisorPositive(double aReducedEmod, double aIndenterEmod, double aIndenterNy) {
  // With Ei = 1141 and a ratio of 0.07, Er must stay below about 1146.6 GPa. A NaN input gives
  // false.
  return aIndenterEmod - aReducedEmod * (1 - aIndenterNy * aIndenterNy) > 0;
}

}  // namespace kvt
