// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the input panel as plain data, the unit lists of its combo boxes, and the
// conversions from them that the desktop window and the command-line tool share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "modes/conversionInputAccessInterface.h"

namespace kvt {

// Ranges of the panel's controls.
inline constexpr int kColumnMin = 1;  // every column spin box
inline constexpr int kColumnMax = 20;
// Optional channels (indentation time, scratch lateral force, penetration depth, post scan)
// and the position columns of a series also offer "none": column 0, which stores zeros on
// purpose. The depth
// box is shared with the indentation depth, which refuses "none" when a file is converted.
// A series' result columns "none" take the typed result instead.
inline constexpr int kColumnNone = 0;
inline constexpr double kResultMax = 1e9;       // result and indenter modulus boxes, from 0
inline constexpr double kPoissonMax = 0.5;      // Poisson's ratio boxes, from 0
inline constexpr double kPositionLimit = 1e12;  // position boxes, -limit .. limit

// Item texts of the panel's unit and dimension combo boxes.
const std::vector<std::string>& forceUnitItems();    // "kN", "N", "mN", "µN", "nN"
const std::vector<std::string>& lengthUnitItems();   // "m", "mm", "µm", "nm"
const std::vector<std::string>& timeUnitItems();     // "s", "ms", "µs"
const std::vector<std::string>& modulusUnitItems();  // "TPa", "GPa", "MPa", "kPa", "Pa"
const std::vector<std::string>& areaUnitItems();     // "m²", "mm²", "µm²", "nm²"

// Scales of the dimension combo boxes (exponent relative to N, µm, s) by item index.
int forceScaleOfIndex(int aIndex);   // 3 - 3 x index
int lengthScaleOfIndex(int aIndex);  // 6 - 3 x index
int timeScaleOfIndex(int aIndex);    // -3 x index

// aValue x 10^(aStep x (aTargetIndex - aChosenIndex)), with one correctly rounded operation:
// 5000 "MPa" is exactly 5 GPa, 500 "nm" exactly 0.5 µm.
double getValueInUnit(double aValue, int aChosenIndex, int aTargetIndex, int aStep);

// Which result the contact row radio group selects.
enum class TContactInput { hardness, area, radius };

struct TPanelValues {
  // Oliver & Pharr result rows: typed values, unit indices, column numbers, choices.
  double effEmod = 0, redEmod = 0, hardness = 0, contactRadius = 0, contactArea = 0;
  int effEmodUnit = 1, redEmodUnit = 1, hardnessUnit = 1, contactRadiusUnit = 1,
      contactAreaUnit = 1;
  int effEmodColumn = 1, redEmodColumn = 1, hardnessColumn = 1, contactAreaColumn = 1,
      contactRadiusColumn = 1;
  bool effectiveModulusInput = true;  // else the reduced modulus
  TContactInput contactInput = TContactInput::hardness;

  // Experimental settings and position.
  double indenterEmod = 0, indenterNy = 0, sampleNy = 0, xPos = 0, yPos = 0;
  int indenterEmodUnit = 1, xPosUnit = 1, yPosUnit = 1;
  int xPosColumn = 1, yPosColumn = 1;

  // Data settings: column numbers and dimension indices of the channels.
  int loadColumn = 1, depthColumn = 1, timeColumn = 1, lateralLoadColumn = 1, postScanColumn = 1,
      pathColumn = 1;
  int loadDimension = 1, depthDimension = 1, timeDimension = 1, lateralLoadDimension = 1,
      postScanDimension = 1, pathDimension = 1;

  // Measurement type and the checked mode button of each type.
  bool measurementIndentation = true, measurementScratch = false;
  bool modeIndSingleText = true, modeIndSingleExcel = false, modeIndSingleQvf = false,
       modeIndSeriesExcelText = false, modeIndSeriesExcel = false;
  bool modeScrSingleText = true, modeScrSingleExcel = false, modeScrSeriesExcel = false;

  bool removeSurfaceDetection = true;
  // Not controls of the panel's settings file: the command line's --skip-missing, and
  // --each-sheet (or the choice of --auto or the preview) for workbooks of measurement sheets.
  bool skipMissingMeasurements = false;
  bool eachSheet = false;
};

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
  std::shared_ptr<const TFileLayout> knownLayout(const std::string& aFileName) const override {
    return aFileName == fLayoutFile ? fLayout : nullptr;
  }
  // The inspection of aFileName, handed to its conversion.
  void setKnownLayout(const std::string& aFileName, std::shared_ptr<const TFileLayout> aLayout) {
    fLayoutFile = aFileName;
    fLayout = std::move(aLayout);
  }

 private:
  std::function<TPanelValues()> fReader;
  std::string fLayoutFile;
  std::shared_ptr<const TFileLayout> fLayout;
};

// An input access over fixed values.
IConversionInputAccessPtr createPanelInputAccess(const TPanelValues& aValues);
// The same, with the inspection of aFileName made before its conversion.
IConversionInputAccessPtr createPanelInputAccess(const TPanelValues& aValues,
                                                 const std::string& aFileName,
                                                 std::shared_ptr<const TFileLayout> aLayout);

}  // namespace kvt
