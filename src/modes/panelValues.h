// SPDX-License-Identifier: GPL-3.0-or-later
// The input panel as the conversions see it: an IConversionInputAccess over panel values
// (model/panelVocabulary.h), shared by the desktop window and the command-line tool.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/panelVocabulary.h"
#include "modes/conversionInputAccessInterface.h"

namespace kvt {

// IConversionInputAccess over panel values. The reader is called on every operation, so a
// window can hand out its widgets' current state; tests and the command-line tool hand fixed
// values.
class TPanelInputAccess : public IConversionInputAccess {
 public:
  explicit TPanelInputAccess(std::function<TPanelValues()> aReader);

  IContactDataPtr getContactData(double aMaxLoadInNewton) const override;
  IEffectiveAndReducedEmodDataPtr getEmodData() const override;
  double getXPosition() const override;
  double getYPosition() const override;
  int getXPosColumn() const override { return fReader().xPosColumn; }
  int getYPosColumn() const override { return fReader().yPosColumn; }
  int getPostScanColumn() const override { return fReader().postScanColumn; }
  int getPostScanScale() const override { return lengthScaleOfIndex(fReader().postScanDimension); }
  int getLateralLoadColumn() const override { return fReader().lateralLoadColumn; }
  int getLateralLoadScale() const override {
    return forceScaleOfIndex(fReader().lateralLoadDimension);
  }
  int getLoadColumn() const override { return fReader().loadColumn; }
  int getLoadScale() const override { return forceScaleOfIndex(fReader().loadDimension); }
  int getDepthColumn() const override { return fReader().depthColumn; }
  int getDepthScale() const override { return lengthScaleOfIndex(fReader().depthDimension); }
  int getTimeColumn() const override { return fReader().timeColumn; }
  int getTimeScale() const override { return timeScaleOfIndex(fReader().timeDimension); }
  int getPathColumn() const override { return fReader().pathColumn; }
  int getPathScale() const override { return lengthScaleOfIndex(fReader().pathDimension); }
  bool isHardnessInput() const override {
    return fReader().contactInput == TContactInput::hardness;
  }
  bool isContactAreaInput() const override { return fReader().contactInput == TContactInput::area; }
  bool isContactRadiusInput() const override {
    return fReader().contactInput == TContactInput::radius;
  }
  int getHardnessColumn() const override { return fReader().hardnessColumn; }
  int getContactAreaColumn() const override { return fReader().contactAreaColumn; }
  int getContactRadiusColumn() const override { return fReader().contactRadiusColumn; }
  bool isEffectiveModulusInput() const override { return fReader().effectiveModulusInput; }
  bool isReducedModulusInput() const override { return !fReader().effectiveModulusInput; }
  int getEffEmodColumn() const override { return fReader().effEmodColumn; }
  int getRedEmodColumn() const override { return fReader().redEmodColumn; }
  INyAndEmodDataPtr getIndenterData() const override;
  double getSampleNy() const override { return fReader().sampleNy; }
  bool removeSurfaceDetection() const override { return fReader().removeSurfaceDetection; }
  bool skipMissingMeasurements() const override { return fReader().skipMissingMeasurements; }
  bool convertEachSheet() const override { return fReader().eachSheet; }
  bool convertEachCurve() const override { return fReader().eachCurve; }
  std::shared_ptr<const TFileLayout> knownLayout(const std::string& aFileName) const override {
    return aFileName == fLayoutFile ? fLayout : nullptr;
  }
  std::shared_ptr<const excel::WorkbookData> knownWorkbook(
      const std::string& aFileName) const override {
    return aFileName == fLayoutFile ? fWorkbook : nullptr;
  }
  // The inspection of aFileName, handed to its conversion, with the workbook cells it read.
  void setKnownLayout(const std::string& aFileName, std::shared_ptr<const TFileLayout> aLayout,
                      std::shared_ptr<const excel::WorkbookData> aWorkbook = nullptr) {
    fLayoutFile = aFileName;
    fLayout = std::move(aLayout);
    fWorkbook = std::move(aWorkbook);
  }

 private:
  std::function<TPanelValues()> fReader;
  std::string fLayoutFile;
  std::shared_ptr<const TFileLayout> fLayout;
  std::shared_ptr<const excel::WorkbookData> fWorkbook;
};

// An input access over fixed values.
IConversionInputAccessPtr createPanelInputAccess(const TPanelValues& aValues);
// The same, with the inspection of aFileName made before its conversion and the workbook cells
// it read.
IConversionInputAccessPtr createPanelInputAccess(
    const TPanelValues& aValues, const std::string& aFileName,
    std::shared_ptr<const TFileLayout> aLayout,
    std::shared_ptr<const excel::WorkbookData> aWorkbook = nullptr);

}  // namespace kvt
