// SPDX-License-Identifier: GPL-3.0-or-later
// Curves: one measurement as a set of equally long channels addressed by a channel key.
#pragma once

#include <map>
#include <memory>

#include "model/dataContainer.h"

namespace kvt {

constexpr int CHANNEL_DEPTH = 0;
constexpr int CHANNEL_LOAD = 1;
constexpr int CHANNEL_TIME = 2;
constexpr int CHANNEL_PENETRATION_DEPTH = 3;
constexpr int CHANNEL_LATERAL_LOAD = 4;
constexpr int CHANNEL_POST_SCAN = 5;
constexpr int CHANNEL_PATH = 6;

// Channels by key. Setters store the given object (shared, not copied); getters hand out the
// stored object. Getting a key that was never set throws RangeError.
class TMeasurementCurve {
 public:
  TMeasurementCurve() = default;
  TMeasurementCurve(const TMeasurementCurve&) = delete;
  TMeasurementCurve& operator=(const TMeasurementCurve&) = delete;
  virtual ~TMeasurementCurve() = default;

  void setChannel(int aKey, IDataContainerPtr aChannel);
  IDataContainerPtr getChannel(int aKey) const;

 private:
  std::map<int, IDataContainerPtr> fData;
};

class ICurveIndentation;
using ICurveIndentationPtr = std::shared_ptr<ICurveIndentation>;
class ICurveScratch;
using ICurveScratchPtr = std::shared_ptr<ICurveScratch>;

class ICurveIndentation {
 public:
  ICurveIndentation() = default;
  ICurveIndentation(const ICurveIndentation&) = delete;
  ICurveIndentation& operator=(const ICurveIndentation&) = delete;
  virtual ~ICurveIndentation() = default;

  virtual IDataContainerPtr getLoad() const = 0;
  virtual IDataContainerPtr getDepth() const = 0;
  virtual IDataContainerPtr getTime() const = 0;
  virtual void setLoad(IDataContainerPtr aChannel) = 0;
  virtual void setDepth(IDataContainerPtr aChannel) = 0;
  virtual void setTime(IDataContainerPtr aChannel) = 0;
  // Largest load in newtons (0 for an empty load channel).
  virtual double getMaxLoadInNewton() const = 0;
  // Drops the surface-detection part at the start of the curve.
  virtual void removeSurfacePart() = 0;
  // Drops the points whose depth, load and time are all exactly zero.
  virtual void removeZeroPoints() = 0;
};

class ICurveScratch {
 public:
  ICurveScratch() = default;
  ICurveScratch(const ICurveScratch&) = delete;
  ICurveScratch& operator=(const ICurveScratch&) = delete;
  virtual ~ICurveScratch() = default;

  virtual IDataContainerPtr getLateralLoad() const = 0;
  virtual IDataContainerPtr getNormalLoad() const = 0;
  virtual IDataContainerPtr getPenetrationDepth() const = 0;
  virtual IDataContainerPtr getPostScan() const = 0;
  virtual IDataContainerPtr getPath() const = 0;
  virtual void setNormalLoad(IDataContainerPtr aChannel) = 0;
  virtual void setLateralLoad(IDataContainerPtr aChannel) = 0;
  virtual void setPenetrationDepth(IDataContainerPtr aChannel) = 0;
  virtual void setPostScan(IDataContainerPtr aChannel) = 0;
  virtual void setPath(IDataContainerPtr aChannel) = 0;
};

class TMeasurementCurveIndentation : public TMeasurementCurve, public ICurveIndentation {
 public:
  IDataContainerPtr getLoad() const override { return getChannel(CHANNEL_LOAD); }
  IDataContainerPtr getDepth() const override { return getChannel(CHANNEL_DEPTH); }
  IDataContainerPtr getTime() const override { return getChannel(CHANNEL_TIME); }
  void setLoad(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_LOAD, std::move(aChannel));
  }
  void setDepth(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_DEPTH, std::move(aChannel));
  }
  void setTime(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_TIME, std::move(aChannel));
  }
  double getMaxLoadInNewton() const override;
  void removeSurfacePart() override;
  void removeZeroPoints() override;

  // Removes point aIndex from the depth, load and time channel.
  // REQUIRES: all three channels exist and hold more than aIndex values.
  virtual void deletePoint(int aIndex);

 private:
  void deleteFirstPoints(int aCount);
};

class TMeasurementCurveScratch : public TMeasurementCurve, public ICurveScratch {
 public:
  IDataContainerPtr getLateralLoad() const override { return getChannel(CHANNEL_LATERAL_LOAD); }
  IDataContainerPtr getNormalLoad() const override { return getChannel(CHANNEL_LOAD); }
  IDataContainerPtr getPenetrationDepth() const override {
    return getChannel(CHANNEL_PENETRATION_DEPTH);
  }
  IDataContainerPtr getPostScan() const override { return getChannel(CHANNEL_POST_SCAN); }
  IDataContainerPtr getPath() const override { return getChannel(CHANNEL_PATH); }
  void setNormalLoad(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_LOAD, std::move(aChannel));
  }
  void setLateralLoad(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_LATERAL_LOAD, std::move(aChannel));
  }
  void setPenetrationDepth(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_PENETRATION_DEPTH, std::move(aChannel));
  }
  void setPostScan(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_POST_SCAN, std::move(aChannel));
  }
  void setPath(IDataContainerPtr aChannel) override {
    setChannel(CHANNEL_PATH, std::move(aChannel));
  }
};

// New empty curves (no channels).
ICurveIndentationPtr createIndentationCurve();
ICurveScratchPtr createScratchCurve();

}  // namespace kvt
