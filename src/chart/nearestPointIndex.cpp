// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/nearestPointIndex.h"

#include <cmath>

namespace kvt {

TNearestPointIndex::TNearestPointIndex(std::span<const double> aX, std::span<const double> aY)
    : fLineSize(std::min(aX.size(), aY.size())) {
  fPoints.reserve(fLineSize);
  for (std::size_t i = 0; i < fLineSize; ++i) {
    if (std::isfinite(aX[i]) && std::isfinite(aY[i])) fPoints.push_back({aX[i], aY[i], i});
  }
  if (fPoints.empty()) return;
  fNodes.reserve(fPoints.size() / 2 + 2);  // leaves hold at least kLeafSize / 2 points
  build(0, static_cast<std::uint32_t>(fPoints.size()));
}

std::int32_t TNearestPointIndex::build(std::uint32_t aBegin, std::uint32_t aEnd) {
  const auto self = static_cast<std::int32_t>(fNodes.size());
  fNodes.push_back(TNode{0, 0, 0, 0, aBegin, aEnd});
  if (aEnd - aBegin <= kLeafSize) {
    TNode& leaf = fNodes.back();
    leaf.minX = leaf.maxX = fPoints[aBegin].x;
    leaf.minY = leaf.maxY = fPoints[aBegin].y;
    for (std::uint32_t i = aBegin + 1; i < aEnd; ++i) {
      leaf.minX = std::min(leaf.minX, fPoints[i].x);
      leaf.maxX = std::max(leaf.maxX, fPoints[i].x);
      leaf.minY = std::min(leaf.minY, fPoints[i].y);
      leaf.maxY = std::max(leaf.maxY, fPoints[i].y);
    }
    return self;
  }
  // Halves in line order: the points of a measured curve follow one another closely, so
  // a run of them has a small box. (Any split keeps the search exact.)
  const std::uint32_t middle = aBegin + (aEnd - aBegin) / 2;
  const std::int32_t left = build(aBegin, middle);
  const std::int32_t right = build(middle, aEnd);
  const TNode& l = fNodes[static_cast<std::size_t>(left)];
  const TNode& r = fNodes[static_cast<std::size_t>(right)];
  TNode& node = fNodes[static_cast<std::size_t>(self)];
  node.minX = std::min(l.minX, r.minX);
  node.maxX = std::max(l.maxX, r.maxX);
  node.minY = std::min(l.minY, r.minY);
  node.maxY = std::max(l.maxY, r.maxY);
  node.left = left;
  node.right = right;
  return self;
}

}  // namespace kvt
