// SPDX-License-Identifier: GPL-3.0-or-later
// The points of one chart line, indexed for "which point is nearest to the cursor".
//
// The index holds the points in data coordinates in a tree of runs of the line, halved in line
// order down to a few points, each run with the bounding box of its points: built in linear
// time, and tight, since the points of a measured curve follow one another closely. A query maps to
// pixels with the axes' functions of the moment, so zooming and panning never make the index stale;
// it only needs mappings that are monotone in each coordinate (linear axes, also reversed ones).
// Because a box's edges go through the same mapping and the same floating-point operations as its
// points, the pixel distance computed for a box never exceeds the one computed for any of its
// points: the search skips only boxes that cannot hold the answer, and finds exactly the point a
// scan over every point finds, with the scan's preference among points at the same distance (the
// last one in line order).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvt {

class TNearestPointIndex {
 public:
  struct TFound {
    std::size_t index;  // position in the line
    double x;
    double y;
    double distance;  // squared, in pixels
  };

  TNearestPointIndex() = default;
  // Indexes the points (aX[i], aY[i]) of a line; points with a coordinate that is not finite
  // are left out (a scan never finds them either).
  TNearestPointIndex(std::span<const double> aX, std::span<const double> aY);

  // Points of the line the index was built from, left-out points included.
  std::size_t lineSize() const { return fLineSize; }

  // The point with the smallest squared pixel distance d = dx * dx + dy * dy, where
  // dx = aToPixelX(x) - aPixelX and dy = aToPixelY(y) - aPixelY, among those with d <= aLimit;
  // of several at that distance the last in line order. Nothing when no point is that near.
  template <class TToPixelX, class TToPixelY>
  std::optional<TFound> nearest(const TToPixelX& aToPixelX, const TToPixelY& aToPixelY,
                                double aPixelX, double aPixelY, double aLimit) const;

 private:
  struct TPoint {
    double x;
    double y;
    std::size_t index;
  };
  struct TNode {
    double minX, maxX, minY, maxY;
    std::uint32_t begin, end;  // its points in fPoints
    std::int32_t left = -1;    // children, -1 for a leaf
    std::int32_t right = -1;
  };
  static constexpr std::size_t kLeafSize = 8;

  std::int32_t build(std::uint32_t aBegin, std::uint32_t aEnd);

  // The distance from aPixel to the pixel interval of the mapped edges aEdgeA, aEdgeB: never
  // more than the distance computed for a point between the edges.
  static double gap(double aEdgeA, double aEdgeB, double aPixel) {
    const double lo = std::min(aEdgeA, aEdgeB);
    const double hi = std::max(aEdgeA, aEdgeB);
    if (aPixel < lo) return lo - aPixel;
    if (aPixel > hi) return aPixel - hi;
    return 0.0;  // also when an edge maps to NaN: nothing is skipped then
  }

  std::vector<TPoint> fPoints;
  std::vector<TNode> fNodes;  // fNodes[0] is the root when there are points
  std::size_t fLineSize = 0;
};

template <class TToPixelX, class TToPixelY>
std::optional<TNearestPointIndex::TFound> TNearestPointIndex::nearest(const TToPixelX& aToPixelX,
                                                                      const TToPixelY& aToPixelY,
                                                                      double aPixelX,
                                                                      double aPixelY,
                                                                      double aLimit) const {
  if (fNodes.empty()) return std::nullopt;
  std::optional<TFound> best;
  double bestDistance = aLimit;
  auto lowerBound = [&](const TNode& aNode) {
    const double dx = gap(aToPixelX(aNode.minX), aToPixelX(aNode.maxX), aPixelX);
    const double dy = gap(aToPixelY(aNode.minY), aToPixelY(aNode.maxY), aPixelY);
    return dx * dx + dy * dy;
  };
  // Nodes still to visit, with the lower bound of their distance.
  struct TPending {
    std::int32_t node;
    double bound;
  };
  std::vector<TPending> stack;
  stack.reserve(64);
  stack.push_back({0, lowerBound(fNodes[0])});
  while (!stack.empty()) {
    const TPending pending = stack.back();
    stack.pop_back();
    // Equal bounds are visited: a later point at the best distance wins.
    if (pending.bound > bestDistance) continue;
    const TNode& node = fNodes[static_cast<std::size_t>(pending.node)];
    if (node.left < 0) {
      for (std::uint32_t i = node.begin; i < node.end; ++i) {
        const TPoint& p = fPoints[i];
        const double dx = aToPixelX(p.x) - aPixelX;
        const double dy = aToPixelY(p.y) - aPixelY;
        const double distance = dx * dx + dy * dy;
        if (distance < bestDistance ||
            (distance == bestDistance && (!best || p.index > best->index))) {
          bestDistance = distance;
          best = TFound{p.index, p.x, p.y, distance};
        }
      }
      continue;
    }
    const TNode& left = fNodes[static_cast<std::size_t>(node.left)];
    const TNode& right = fNodes[static_cast<std::size_t>(node.right)];
    const double leftBound = lowerBound(left);
    const double rightBound = lowerBound(right);
    // The nearer child on top, so it is searched first and shrinks the distance for the other.
    if (leftBound <= rightBound) {
      stack.push_back({node.right, rightBound});
      stack.push_back({node.left, leftBound});
    } else {
      stack.push_back({node.left, leftBound});
      stack.push_back({node.right, rightBound});
    }
  }
  return best;
}

}  // namespace kvt
