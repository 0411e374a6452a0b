// SPDX-License-Identifier: GPL-3.0-or-later
// Channels: a growable array of doubles with a unit that carries a decimal exponent.
//
// Scale convention: physical value in the unit's SI unit (N, m, s) = stored number x
// 10^(current exponent of the channel's unit). Shifting the unit's exponent re-interprets the
// stored numbers; setScale / optimizeScale rescale them so the physical values stay the same.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvt {

class IDataContainerUnit;
using IDataContainerUnitPtr = std::shared_ptr<IDataContainerUnit>;
class IDataContainer;
using IDataContainerPtr = std::shared_ptr<IDataContainer>;

// Prefix letter of a decimal exponent ("µ" for -6, " " for 0, "?" for exponents without one).
std::string getUnitPrefix(int aExponent);

class IDataContainerUnit {
 public:
  IDataContainerUnit() = default;
  IDataContainerUnit(const IDataContainerUnit&) = delete;
  IDataContainerUnit& operator=(const IDataContainerUnit&) = delete;
  virtual ~IDataContainerUnit() = default;

  virtual int getScale() const = 0;
  virtual int getScaleStep() const = 0;
  // Prefixed unit text ("mN", "µm"), or "10^e" for a unit without symbol.
  virtual std::string getScaledUnitText() const = 0;
  // Moves the current exponent by aDelta (in units of 3 / step); the stored numbers of a
  // channel over this unit are re-interpreted, not changed.
  virtual void shiftScale(int aDelta) = 0;
  virtual bool isCompatible(const IDataContainerUnit& aOther) const = 0;
  virtual std::string getShortName() const = 0;
  virtual std::string getLongName() const = 0;
  virtual bool isGroup() const = 0;
  virtual int getTypeIdx() const = 0;
  // New unit with the same properties, at the base exponent.
  virtual IDataContainerUnitPtr copy() const = 0;
  virtual int getBaseScale() const = 0;
  virtual std::string getUnitSymbol() const = 0;
};

// Statistics part of a channel.
class IDataContainerInfo {
 public:
  IDataContainerInfo() = default;
  IDataContainerInfo(const IDataContainerInfo&) = delete;
  IDataContainerInfo& operator=(const IDataContainerInfo&) = delete;
  virtual ~IDataContainerInfo() = default;

  virtual void calculateStatistics() = 0;
  virtual std::string getMinimumText() const = 0;
  virtual std::string getMaximumText() const = 0;
  virtual std::string getAverageText() const = 0;
  virtual std::string getDeviationText() const = 0;
};

class IDataContainer : public IDataContainerInfo {
 public:
  // REQUIRES for index arguments: 0 <= aIndex < getCount().
  virtual void deleteValue(int aIndex) = 0;
  virtual void addValue(double aValue) = 0;
  virtual void multiplyValue(int aIndex, double aFactor) = 0;
  virtual double getValue(int aIndex) const = 0;
  virtual std::string getScaledUnitText() const = 0;
  virtual void optimizeScale() = 0;
  virtual void setScale(int aExponent) = 0;
  virtual void transferScaleTo(IDataContainer& aTarget) const = 0;
  virtual void resetScale() = 0;
  virtual int getCount() const = 0;
  virtual bool isCompatible(const IDataContainerUnit& aOther) const = 0;
  virtual std::string getShortName() const = 0;
  virtual std::string getLongName() const = 0;
  // The channel's own unit object (shared).
  virtual IDataContainerUnitPtr getUnit() const = 0;
  virtual std::string getCaption() const = 0;
  virtual void clear() = 0;
  // Independent copy at the base exponent, then optimised.
  virtual IDataContainerPtr copy() const = 0;
  virtual IDataContainerPtr createEmpty() const = 0;
  virtual void resetChanged() = 0;
  virtual bool isChanged() const = 0;
  virtual double getMinimum() const = 0;
  virtual double getMaximum() const = 0;
  virtual double getAverage() const = 0;
  virtual double getDeviation() const = 0;
  virtual void transformValues(const std::function<double(double)>& aFunc) = 0;
  virtual void sortAscending() = 0;

  // Bulk access for readers and writers (not part of the per-value interface above).
  virtual void reserve(int aCount) = 0;
  virtual const std::vector<double>& values() const = 0;
  // Removes aCount values from aIndex on in one step (REQUIRES: the range lies inside).
  virtual void deleteValues(int aIndex, int aCount) = 0;
  // Keeps the values whose flag is true, in order; aKeep has getCount() flags.
  virtual void keepValues(const std::vector<bool>& aKeep) = 0;
  // Appends the values, taking over the vector's storage when the channel is empty.
  virtual void appendValues(std::vector<double>&& aValues) = 0;
};

// aValue x 10^aExponent with a single correctly rounded operation for |aExponent| <= 22
// (multiplication or division by an exactly representable power of ten).
double scaleByPowerOfTen(double aValue, int aExponent);

// Unit creators.
IDataContainerUnitPtr createDataContainerUnit(const std::string& aUnit,
                                              const std::string& aShortName,
                                              const std::string& aLongName, int aBase, int aChange,
                                              int aTypeIdx, bool aIsGroup);
IDataContainerUnitPtr createForceUnit(const std::string& aShortName, const std::string& aLongName);
IDataContainerUnitPtr createLengthUnit(const std::string& aShortName, const std::string& aLongName);
IDataContainerUnitPtr createDurationUnit(const std::string& aShortName,
                                         const std::string& aLongName);
IDataContainerUnitPtr createLoadUnit();
IDataContainerUnitPtr createDepthUnit();
IDataContainerUnitPtr createTimeUnit();

// Channel creators.
IDataContainerPtr createDataContainer(IDataContainerUnitPtr aUnit);
IDataContainerPtr createLoadContainer();
IDataContainerPtr createDepthContainer();
IDataContainerPtr createTimeContainer();

}  // namespace kvt
