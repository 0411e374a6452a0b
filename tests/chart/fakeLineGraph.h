// SPDX-License-Identifier: GPL-3.0-or-later
// Line graph that records what the drawers hand it.
#pragma once

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chart/lineGraphAccess.h"
#include "model/exceptions.h"

namespace kvt::test {

// What one line received: the points in call order, the number of clears, and the latest title and
// visibility. The one-space title is also what the Qt chart test expects of a fresh line.
struct FakeLine {
  std::string title = " ";
  std::vector<std::pair<double, double>> points;
  int clearCount = 0;
  bool visible = true;
};

// Axis titles are appended rather than overwritten, so a test can see a title that was set twice;
// the caption keeps the last value alone.
class TFakeLineGraph : public ILineGraphAccess {
 public:
  void setChartCaption(const std::string& aCaption) override { caption = aCaption; }
  void setLeftAxisTitle(const std::string& aTitle) override { leftTitles.push_back(aTitle); }
  void setBottomAxisTitle(const std::string& aTitle) override { bottomTitles.push_back(aTitle); }
  // Hands out 1, 2, 3 and so on, like the real chart, and does not reuse an index.
  int addLine() override {
    lines[nextIndex] = FakeLine{};
    return nextIndex++;
  }
  // Title and visibility survive a clear. The count tells a cleared line from one that was never
  // filled.
  void clearLine(int aIndex) override {
    auto& line = at(aIndex);
    line.points.clear();
    ++line.clearCount;
  }
  void addPoint(int aIndex, double aX, double aY) override {
    at(aIndex).points.emplace_back(aX, aY);
  }
  // The lengths are compared before anything is appended, so a mismatch leaves the line as it was.
  void addPoints(int aIndex, std::span<const double> aX, std::span<const double> aY) override {
    if (aX.size() != aY.size()) throw RangeError("x and y differ in length");
    auto& line = at(aIndex);
    for (std::size_t i = 0; i < aX.size(); ++i) line.points.emplace_back(aX[i], aY[i]);
  }
  void setLineTitle(int aIndex, const std::string& aTitle) override { at(aIndex).title = aTitle; }
  void setLineVisible(int aIndex, bool aVisible) override { at(aIndex).visible = aVisible; }

  // Uses find, since operator[] of the map would create a line for an unknown index in place of
  // raising.
  FakeLine& at(int aIndex) {
    auto it = lines.find(aIndex);
    if (it == lines.end()) throw RangeError("no line " + std::to_string(aIndex));
    return it->second;
  }
  // Number of calls that changed anything on the chart.
  std::size_t changeCount() const {
    // Points count singly even when they come in bulk: a new line given three points by one
    // addPoints call yields 1 + 3 = 4.
    std::size_t count = leftTitles.size() + bottomTitles.size() + lines.size();
    for (const auto& [index, line] : lines) count += line.clearCount + line.points.size();
    return count;
  }

  std::string caption;
  std::vector<std::string> leftTitles;
  std::vector<std::string> bottomTitles;
  std::map<int, FakeLine> lines;
  // Indexes of the lines shown, ascending.
  std::vector<int> visibleLines() const {
    std::vector<int> result;
    for (const auto& [index, line] : lines)
      if (line.visible) result.push_back(index);
    return result;
  }
  int nextIndex = 1;
};

}  // namespace kvt::test
