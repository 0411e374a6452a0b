// SPDX-License-Identifier: GPL-3.0-or-later
// Curves of a table: channels, splitting at empty rows, side-by-side column groups.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "inspect/inspectionParts.h"
#include "inspect/titleRecognition.h"

namespace kvt {

namespace {

int firstColumnOf(const TTableInfo& aTable, int aFirst, int aLast, TQuantity aQuantity) {
  for (const TColumnInfo& c : aTable.columns) {
    if (c.number >= aFirst && c.number <= aLast && c.quantity == aQuantity) return c.number;
  }
  return 0;
}

TChannel channelOf(const TTableInfo& aTable, int aColumn) {
  TChannel ch;
  ch.column = aColumn;
  if (aColumn >= 1 && static_cast<size_t>(aColumn) <= aTable.columns.size()) {
    ch.unit = aTable.columns[static_cast<size_t>(aColumn) - 1].unit;
  }
  return ch;
}

// "Load 3" -> ("load", 3), "X_Depth_2" -> ("x_depth", 2); number 0 when the title ends in none.
std::pair<std::string, int> numberedName(const std::string& aTitle) {
  const std::string name = splitTitle(aTitle).name;
  size_t end = name.size();
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == end || start == 0 || end - start > 6) return {name, 0};
  const char before = name[start - 1];
  if (before != ' ' && before != '_' && before != '-') return {name, 0};
  std::string base = name.substr(0, start - 1);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {base, std::stoi(name.substr(start, end - start))};
}

}  // namespace

TMeasurementKind tableMeasurement(const TTableInfo& aTable, int aFirstColumn, int aLastColumn) {
  bool load = false, depth = false, normal = false, lateral = false, path = false;
  for (const TColumnInfo& c : aTable.columns) {
    if (c.number < aFirstColumn || c.number > aLastColumn) continue;
    load = load || c.quantity == TQuantity::load;
    depth = depth || c.quantity == TQuantity::depth;
    normal = normal || c.quantity == TQuantity::normalForce;
    lateral = lateral || c.quantity == TQuantity::lateralForce;
    path = path || c.quantity == TQuantity::path;
  }
  if (normal || lateral || (path && load && !depth)) return TMeasurementKind::scratch;
  if (load && depth) return TMeasurementKind::indentation;
  return TMeasurementKind::unknown;
}

TCurveChannels pickChannels(const TTableInfo& aTable, int aFirst, int aLast,
                            TMeasurementKind aKind) {
  TCurveChannels ch;
  auto first = [&](TQuantity q) { return firstColumnOf(aTable, aFirst, aLast, q); };
  ch.time = channelOf(aTable, first(TQuantity::time));
  if (aKind == TMeasurementKind::scratch) {
    int normal = first(TQuantity::normalForce);
    if (normal == 0) normal = first(TQuantity::load);
    ch.load = channelOf(aTable, normal);
    ch.lateralLoad = channelOf(aTable, first(TQuantity::lateralForce));
    int depth = first(TQuantity::penetrationDepth);
    if (depth == 0) depth = first(TQuantity::depth);
    ch.depth = channelOf(aTable, depth);
    ch.path = channelOf(aTable, first(TQuantity::path));
    ch.postScan = channelOf(aTable, first(TQuantity::postScan));
  } else {
    ch.load = channelOf(aTable, first(TQuantity::load));
    ch.depth = channelOf(aTable, first(TQuantity::depth));
  }
  return ch;
}

std::vector<TCurveInfo> curvesOfTable(const TBuiltTable& aTable, int aTableIndex,
                                      TMeasurementKind aKind, TCurveSeparation& aSeparation,
                                      std::vector<std::string>& aNotes) {
  const TTableInfo& info = aTable.info;
  const int width = static_cast<int>(info.columns.size());
  std::vector<TCurveInfo> curves;
  auto makeCurve = [&](long aFirstLine, long aLastLine, long aPoints, int aFirstCol, int aLastCol) {
    TCurveInfo c;
    c.table = aTableIndex;
    c.sheet = info.sheet;
    c.firstLine = aFirstLine;
    c.lastLine = aLastLine;
    c.pointCount = aPoints;
    c.firstColumn = aFirstCol;
    c.lastColumn = aLastCol;
    c.channels = pickChannels(info, aFirstCol, aLastCol, aKind);
    return c;
  };

  // Side-by-side groups of numbered columns ("Depth 1", "Load 1", "Depth 2", ...).
  std::map<int, std::vector<std::pair<std::string, int>>> groups;
  bool allNumbered = true;
  for (const TColumnInfo& c : info.columns) {
    if (c.title.empty()) continue;
    const auto [base, number] = numberedName(c.title);
    if (number == 0) {
      allNumbered = false;
      break;
    }
    groups[number].push_back({base, c.number});
  }
  if (allNumbered && groups.size() >= 2) {
    bool same = true;
    auto bases = [](const std::vector<std::pair<std::string, int>>& g) {
      std::vector<std::string> b;
      for (const auto& e : g) b.push_back(e.first);
      std::sort(b.begin(), b.end());
      return b;
    };
    const auto firstBases = bases(groups.begin()->second);
    for (const auto& [n, g] : groups) same = same && bases(g) == firstBases && g.size() >= 2;
    if (same) {
      for (const auto& [n, g] : groups) {
        int lo = width, hi = 1;
        for (const auto& e : g) {
          lo = std::min(lo, e.second);
          hi = std::max(hi, e.second);
        }
        if (tableMeasurement(info, lo, hi) == TMeasurementKind::unknown) continue;
        TCurveInfo c = makeCurve(info.firstDataLine, info.lastDataLine, info.pointCount, lo, hi);
        c.name = "Curve " + std::to_string(curves.size() + 1);
        curves.push_back(std::move(c));
      }
      if (curves.size() >= 2) {
        aSeparation = TCurveSeparation::columnGroups;
        aNotes.push_back("columns side by side: each group's point count is the table's row count");
        return curves;
      }
      curves.clear();
    }
  }

  // Groups of columns whose titles repeat without numbers ("Depth (nm)", "Load (mN)", "Depth
  // (nm)", "Load (mN)"): the shortest period whose every group holds a curve.
  std::vector<std::string> titles;
  for (const TColumnInfo& c : info.columns) titles.push_back(splitTitle(c.title).name);
  while (!titles.empty() && titles.back().empty()) titles.pop_back();
  const int titled = static_cast<int>(titles.size());
  for (int period = 2; period <= titled / 2; ++period) {
    if (titled % period != 0) continue;
    bool repeats = true;
    for (int i = period; i < titled && repeats; ++i) repeats = titles[i] == titles[i % period];
    if (!repeats) continue;
    for (int lo = 1; lo + period - 1 <= titled; lo += period) {
      if (tableMeasurement(info, lo, lo + period - 1) == TMeasurementKind::unknown) break;
      TCurveInfo c =
          makeCurve(info.firstDataLine, info.lastDataLine, info.pointCount, lo, lo + period - 1);
      c.name = "Curve " + std::to_string(curves.size() + 1);
      curves.push_back(std::move(c));
    }
    if (static_cast<int>(curves.size()) == titled / period) {
      aSeparation = TCurveSeparation::columnGroups;
      aNotes.push_back("columns side by side: each group's point count is the table's row count");
      return curves;
    }
    curves.clear();
    break;
  }

  // Runs of data between empty rows: a new curve where the time starts again below the last
  // time of the run before.
  const TCurveChannels whole = pickChannels(info, 1, width, aKind);
  const int time = whole.time.column;
  if (aTable.segments.size() > 1) {
    if (time == 0 || time > 32) {
      aNotes.push_back(
          "empty lines inside the data and no time column to tell load segments from curves: "
          "read as one curve");
    } else {
      const size_t k = static_cast<size_t>(time - 1);
      long start = aTable.segments.front().firstLine, points = 0;
      long end = start;
      double lastTime = std::nan("");
      for (const TDataSegment& s : aTable.segments) {
        const double firstTime = k < s.first.size() ? s.first[k] : std::nan("");
        if (points > 0 && !std::isnan(firstTime) && !std::isnan(lastTime) && firstTime < lastTime) {
          curves.push_back(makeCurve(start, end, points, 1, width));
          start = s.firstLine;
          points = 0;
        }
        points += s.points;
        end = s.lastLine;
        if (k < s.last.size() && !std::isnan(s.last[k])) lastTime = s.last[k];
      }
      curves.push_back(makeCurve(start, end, points, 1, width));
      if (curves.size() > 1) {
        aSeparation = TCurveSeparation::emptyLines;
        return curves;
      }
      curves.clear();
    }
  }
  curves.push_back(makeCurve(info.firstDataLine, info.lastDataLine, info.pointCount, 1, width));
  aSeparation = TCurveSeparation::single;
  return curves;
}

}  // namespace kvt
