// SPDX-License-Identifier: GPL-3.0-or-later
// What the conversions see of the user's input panel.
#pragma once

#include <memory>
#include <string>

#include "model/elasticData.h"

namespace kvt {

struct TFileLayout;
namespace excel {
struct WorkbookData;
}

// Every call reads the panel at that moment. Column numbers count from 1; scales are decimal
// exponents relative to newton, micrometre and second; converted values are in GPa, µm² and
// µm. The object-building operations return a new object on every call.
class IConversionInputAccess {
 public:
  IConversionInputAccess() = default;
  IConversionInputAccess(const IConversionInputAccess&) = delete;
  IConversionInputAccess& operator=(const IConversionInputAccess&) = delete;
  virtual ~IConversionInputAccess() = default;

  virtual IContactDataPtr getContactData(double aMaxLoadInNewton) const = 0;
  virtual IEffectiveAndReducedEmodDataPtr getEmodData() const = 0;
  virtual double getXPosition() const = 0;
  virtual double getYPosition() const = 0;
  virtual int getXPosColumn() const = 0;
  virtual int getYPosColumn() const = 0;
  virtual int getPostScanColumn() const = 0;
  virtual int getPostScanScale() const = 0;
  virtual int getLateralLoadColumn() const = 0;
  virtual int getLateralLoadScale() const = 0;
  virtual int getLoadColumn() const = 0;
  virtual int getLoadScale() const = 0;
  virtual int getDepthColumn() const = 0;
  virtual int getDepthScale() const = 0;
  virtual int getTimeColumn() const = 0;
  virtual int getTimeScale() const = 0;
  virtual int getPathColumn() const = 0;
  virtual int getPathScale() const = 0;
  virtual bool isHardnessInput() const = 0;
  virtual bool isContactAreaInput() const = 0;
  virtual bool isContactRadiusInput() const = 0;
  virtual int getHardnessColumn() const = 0;
  virtual int getContactAreaColumn() const = 0;
  virtual int getContactRadiusColumn() const = 0;
  virtual bool isEffectiveModulusInput() const = 0;
  virtual bool isReducedModulusInput() const = 0;
  virtual int getEffEmodColumn() const = 0;
  virtual int getRedEmodColumn() const = 0;
  virtual INyAndEmodDataPtr getIndenterData() const = 0;
  virtual double getSampleNy() const = 0;
  virtual bool removeSurfaceDetection() const = 0;
  // A series converts the measurements that are present and names each missing one as a
  // warning, instead of failing at the first missing one.
  virtual bool skipMissingMeasurements() const { return false; }
  // A single-sheet workbook mode converts each sheet of the first measurement sheet's columns
  // into a curve file of its own, instead of the first sheet only.
  virtual bool convertEachSheet() const { return false; }
  // A text file's curves, as its inspection finds them, each into a curve file of its own,
  // instead of the file read as one table.
  virtual bool convertEachCurve() const { return false; }
  // The inspection of aFileName made before the conversion (the command line's --auto
  // inspects each input once), which the conversion then uses instead of inspecting the file
  // again; nullptr when there is none.
  virtual std::shared_ptr<const TFileLayout> knownLayout(const std::string& /*aFileName*/) const {
    return nullptr;
  }
  // The cells of the workbook aFileName that the inspection before the conversion read, for the
  // conversion to use instead of reading the file again; nullptr when there are none.
  virtual std::shared_ptr<const excel::WorkbookData> knownWorkbook(
      const std::string& /*aFileName*/) const {
    return nullptr;
  }
};

using IConversionInputAccessPtr = std::shared_ptr<IConversionInputAccess>;

}  // namespace kvt
