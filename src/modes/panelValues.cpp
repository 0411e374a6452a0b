// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/panelValues.h"

#include "model/dataContainer.h"

namespace kvt {

// Answers a conversion's questions about inputs from panel values. Each method here calls the
// reader, works on the copy it returns, and passes a number with its unit index through
// getValueInUnit, so a value and its unit come from the same snapshot. Nothing is cached between
// calls, so a reader over changing values can answer differently the next time. The factories at
// the end wrap a fixed copy instead.
TPanelInputAccess::TPanelInputAccess(std::function<TPanelValues()> aReader)
    : fReader(std::move(aReader)) {}

// Only the row chosen by contactInput is set beside the maximum load; numbers left in the other
// two rows are ignored.
IContactDataPtr TPanelInputAccess::getContactData(double aMaxLoadInNewton) const {
  const TPanelValues v = fReader();
  IContactDataPtr contact = createContactData();
  contact->setMaximumLoadInNewton(aMaxLoadInNewton);
  switch (v.contactInput) {
    case TContactInput::hardness:
      contact->setHardnessInGigaPascal(getValueInUnit(v.hardness, v.hardnessUnit, 1, 3));
      break;
    case TContactInput::area:
      contact->setAreaInSquareMicroMeter(getValueInUnit(v.contactArea, v.contactAreaUnit, 2, 6));
      break;
    case TContactInput::radius:
      contact->setRadiusInMicroMeter(getValueInUnit(v.contactRadius, v.contactRadiusUnit, 2, 3));
      break;
  }
  return contact;
}

// The reader runs twice here, once for the sample's values and once inside getIndenterData.
// sampleNy goes with whichever modulus row is chosen.
IEffectiveAndReducedEmodDataPtr TPanelInputAccess::getEmodData() const {
  const TPanelValues v = fReader();
  IEffectiveAndReducedEmodDataPtr data = createEffectiveAndReducedEmodData();
  data->setIndenterData(getIndenterData());
  if (v.effectiveModulusInput) {
    data->setEffectiveData(
        createNyEmodData(getValueInUnit(v.effEmod, v.effEmodUnit, 1, 3), v.sampleNy));
  } else {
    data->setReducedData(
        createNyEmodData(getValueInUnit(v.redEmod, v.redEmodUnit, 1, 3), v.sampleNy));
  }
  return data;
}

double TPanelInputAccess::getXPosition() const {
  const TPanelValues v = fReader();
  return getValueInUnit(v.xPos, v.xPosUnit, 2, 3);
}

double TPanelInputAccess::getYPosition() const {
  const TPanelValues v = fReader();
  return getValueInUnit(v.yPos, v.yPosUnit, 2, 3);
}

INyAndEmodDataPtr TPanelInputAccess::getIndenterData() const {
  const TPanelValues v = fReader();
  return createNyEmodData(getValueInUnit(v.indenterEmod, v.indenterEmodUnit, 1, 3), v.indenterNy);
}

// The lambda captures a copy, so later changes to the caller's aValues do not reach the
// conversion.
IConversionInputAccessPtr createPanelInputAccess(const TPanelValues& aValues) {
  return std::make_shared<TPanelInputAccess>([aValues] { return aValues; });
}

IConversionInputAccessPtr createPanelInputAccess(
    const TPanelValues& aValues, const std::string& aFileName,
    std::shared_ptr<const TFileLayout> aLayout,
    std::shared_ptr<const excel::WorkbookData> aWorkbook) {
  // The concrete type is kept until the return because setKnownLayout is not reached through the
  // interface. The layout and workbook are handed out only for exactly this file name.
  auto access = std::make_shared<TPanelInputAccess>([aValues] { return aValues; });
  access->setKnownLayout(aFileName, std::move(aLayout), std::move(aWorkbook));
  return access;
}

}  // namespace kvt
