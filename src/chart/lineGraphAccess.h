// SPDX-License-Identifier: GPL-3.0-or-later
// The line chart as the curve drawers see it: numbered lines that are filled with points in the
// order they are added (no sorting by x), a chart title and two axis titles.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace kvt {

class ILineGraphAccess;
using ILineGraphAccessPtr = std::shared_ptr<ILineGraphAccess>;

class ILineGraphAccess {
 public:
  ILineGraphAccess() = default;
  ILineGraphAccess(const ILineGraphAccess&) = delete;
  ILineGraphAccess& operator=(const ILineGraphAccess&) = delete;
  virtual ~ILineGraphAccess() = default;

  virtual void setChartCaption(const std::string& aCaption) = 0;
  virtual void setLeftAxisTitle(const std::string& aTitle) = 0;
  virtual void setBottomAxisTitle(const std::string& aTitle) = 0;
  // Creates a new, empty line titled " " and returns its index; indexes are handed out in
  // ascending order and never reused. Lines are never removed.
  virtual int addLine() = 0;
  // Removes all points of the line; its title and colour stay.
  // The per-line operations throw RangeError for an index that addLine never returned.
  virtual void clearLine(int aIndex) = 0;
  // Appends one point to the line.
  virtual void addPoint(int aIndex, double aX, double aY) = 0;
  // Appends aX.size() points at once, in order; same result as addPoint for each pair.
  // Throws RangeError when aX and aY differ in length.
  virtual void addPoints(int aIndex, std::span<const double> aX, std::span<const double> aY) = 0;
  // Title of the line as the legend shows it.
  virtual void setLineTitle(int aIndex, const std::string& aTitle) = 0;
  // Shows or hides the line; a hidden line keeps its points and title but is neither drawn,
  // listed in the legend nor taken into the axis ranges. New lines are shown.
  virtual void setLineVisible(int aIndex, bool aVisible) = 0;
};

}  // namespace kvt
