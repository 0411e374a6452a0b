/*
 * Copies the plain answers of an input source at construction, and passes the object-building
 * calls on to that source, which it holds for as long as it lives.
 */
#include "modes/inputSnapshot.h"

#include <utility>

namespace kvt {

// The pointer is moved into fSource, which is the first member declared and therefore the first
// initialised. The reads that follow must go through fSource, because aSource has been moved from
// by then. The source must not be null, as it is dereferenced at once.
TInputSnapshot::TInputSnapshot(IConversionInputAccessPtr aSource)
    : fSource(std::move(aSource)),
      fXPosition(fSource->getXPosition()),
      fYPosition(fSource->getYPosition()),
      fXPosColumn(fSource->getXPosColumn()),
      fYPosColumn(fSource->getYPosColumn()),
      fPostScanColumn(fSource->getPostScanColumn()),
      fPostScanScale(fSource->getPostScanScale()),
      fLateralLoadColumn(fSource->getLateralLoadColumn()),
      fLateralLoadScale(fSource->getLateralLoadScale()),
      fLoadColumn(fSource->getLoadColumn()),
      fLoadScale(fSource->getLoadScale()),
      fDepthColumn(fSource->getDepthColumn()),
      fDepthScale(fSource->getDepthScale()),
      fTimeColumn(fSource->getTimeColumn()),
      fTimeScale(fSource->getTimeScale()),
      fPathColumn(fSource->getPathColumn()),
      fPathScale(fSource->getPathScale()),
      fHardnessInput(fSource->isHardnessInput()),
      fContactAreaInput(fSource->isContactAreaInput()),
      fContactRadiusInput(fSource->isContactRadiusInput()),
      fHardnessColumn(fSource->getHardnessColumn()),
      fContactAreaColumn(fSource->getContactAreaColumn()),
      fContactRadiusColumn(fSource->getContactRadiusColumn()),
      fEffectiveModulusInput(fSource->isEffectiveModulusInput()),
      fReducedModulusInput(fSource->isReducedModulusInput()),
      fEffEmodColumn(fSource->getEffEmodColumn()),
      fRedEmodColumn(fSource->getRedEmodColumn()),
      fSampleNy(fSource->getSampleNy()),
      fRemoveSurfaceDetection(fSource->removeSurfaceDetection()) {}

// The answer depends on the load passed in, so it is asked for at each call instead of being read
// ahead like the plain values.
IContactDataPtr TInputSnapshot::getContactData(double aMaxLoadInNewton) const {
  return fSource->getContactData(aMaxLoadInNewton);
}

IEffectiveAndReducedEmodDataPtr TInputSnapshot::getEmodData() const {
  return fSource->getEmodData();
}

INyAndEmodDataPtr TInputSnapshot::getIndenterData() const { return fSource->getIndenterData(); }

}  // namespace kvt
