// The input panel's plain values read once, for conversion pieces on worker threads.
#pragma once

#include "modes/conversionInputAccessInterface.h"

namespace kvt {

// Holds what every plain getter (columns, scales, choices, numbers) of aSource answered when
// the snapshot was taken, so that worker threads can read them while the source (a window's
// controls, say) is only touched on the thread that took the snapshot. The object-building
// calls (getContactData, getEmodData, getIndenterData) still go to the source and belong on
// that thread, like the source itself.
class TInputSnapshot final : public IConversionInputAccess {
 public:
  explicit TInputSnapshot(IConversionInputAccessPtr aSource);

  IContactDataPtr getContactData(double aMaxLoadInNewton) const override;
  IEffectiveAndReducedEmodDataPtr getEmodData() const override;
  INyAndEmodDataPtr getIndenterData() const override;

  double getXPosition() const override { return fXPosition; }
  double getYPosition() const override { return fYPosition; }
  int getXPosColumn() const override { return fXPosColumn; }
  int getYPosColumn() const override { return fYPosColumn; }
  int getPostScanColumn() const override { return fPostScanColumn; }
  int getPostScanScale() const override { return fPostScanScale; }
  int getLateralLoadColumn() const override { return fLateralLoadColumn; }
  int getLateralLoadScale() const override { return fLateralLoadScale; }
  int getLoadColumn() const override { return fLoadColumn; }
  int getLoadScale() const override { return fLoadScale; }
  int getDepthColumn() const override { return fDepthColumn; }
  int getDepthScale() const override { return fDepthScale; }
  int getTimeColumn() const override { return fTimeColumn; }
  int getTimeScale() const override { return fTimeScale; }
  int getPathColumn() const override { return fPathColumn; }
  int getPathScale() const override { return fPathScale; }
  bool isHardnessInput() const override { return fHardnessInput; }
  bool isContactAreaInput() const override { return fContactAreaInput; }
  bool isContactRadiusInput() const override { return fContactRadiusInput; }
  int getHardnessColumn() const override { return fHardnessColumn; }
  int getContactAreaColumn() const override { return fContactAreaColumn; }
  int getContactRadiusColumn() const override { return fContactRadiusColumn; }
  bool isEffectiveModulusInput() const override { return fEffectiveModulusInput; }
  bool isReducedModulusInput() const override { return fReducedModulusInput; }
  int getEffEmodColumn() const override { return fEffEmodColumn; }
  int getRedEmodColumn() const override { return fRedEmodColumn; }
  double getSampleNy() const override { return fSampleNy; }
  bool removeSurfaceDetection() const override { return fRemoveSurfaceDetection; }

 private:
  IConversionInputAccessPtr fSource;
  double fXPosition, fYPosition;
  int fXPosColumn, fYPosColumn, fPostScanColumn, fPostScanScale, fLateralLoadColumn,
      fLateralLoadScale, fLoadColumn, fLoadScale, fDepthColumn, fDepthScale, fTimeColumn,
      fTimeScale, fPathColumn, fPathScale;
  bool fHardnessInput, fContactAreaInput, fContactRadiusInput;
  int fHardnessColumn, fContactAreaColumn, fContactRadiusColumn;
  bool fEffectiveModulusInput, fReducedModulusInput;
  int fEffEmodColumn, fRedEmodColumn;
  double fSampleNy;
  bool fRemoveSurfaceDetection;
};

}  // namespace kvt
