// SPDX-License-Identifier: GPL-3.0-or-later
#include "inspect/tableBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "inspect/titleRecognition.h"

namespace kvt {

namespace {

constexpr int kTrackedSegmentColumns = 32;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string cut(std::string_view aText, size_t aMax) {
  return std::string(aText.substr(0, std::min(aText.size(), aMax)));
}

bool isUnitsRow(const std::vector<std::string>& aCells) {
  int filled = 0, units = 0, channelUnits = 0;
  for (const std::string& c : aCells) {
    if (c.find_first_not_of(" \t") == std::string::npos) continue;
    ++filled;
    const TUnit u = parseUnit(c);
    if (u.dimension != TDimension::none) ++units;
    if (u.dimension != TDimension::none && u.dimension != TDimension::other) ++channelUnits;
  }
  return filled > 0 && channelUnits > 0 && 2 * units >= filled;
}

}  // namespace

TTableBuilder::TTableBuilder(std::string aSheet, bool aSheetRows)
    : fSheet(std::move(aSheet)), fSheetRows(aSheetRows) {}

void TTableBuilder::addEmpty(long aLine) {
  if (fOpen) {
    fGap = true;
    return;
  }
  TPendingRow row;
  row.line = aLine;
  if (fPending.size() >= kMaxHeaderLines) fPending.pop_front();
  fPending.push_back(std::move(row));
}

void TTableBuilder::addRow(long aLine, const std::vector<TField>& aFields, std::string_view aRaw) {
  int numbers = 0, texts = 0;
  for (const TField& f : aFields) {
    if (f.isNumber) {
      ++numbers;
    } else if (f.text.find_first_not_of(" \t") != std::string_view::npos) {
      ++texts;
    }
  }
  if (numbers == 0 && texts == 0) {
    addEmpty(aLine);
    return;
  }
  const bool data = (numbers >= 1 && texts == 0) || (fSheetRows && numbers >= 2 && texts <= 1);
  if (!data) {
    if (fOpen) closeTable();
    TPendingRow row;
    row.line = aLine;
    row.raw = cut(aRaw, kMaxLineText);
    row.empty = false;
    for (const TField& f : aFields) {
      if (f.column < 1 || f.column > kMaxListedColumns) continue;
      if (row.cells.size() < static_cast<size_t>(f.column)) row.cells.resize(f.column);
      row.cells[f.column - 1] = cut(f.text, kMaxLineText);
    }
    if (fPending.size() >= kMaxHeaderLines) fPending.pop_front();
    fPending.push_back(std::move(row));
    return;
  }
  if (!fOpen) openTable(aLine);
  if (!fOpen) return;  // too many tables: the rest is not inspected
  TTableInfo& info = fCurrent.info;
  if (fGap || fCurrent.segments.empty()) {
    // The runs of every table count against one bound, so memory follows the file, not the
    // number of tables times the runs each may have.
    if (fSegments >= kMaxSegments && !fCurrent.segments.empty()) {
      fTruncated = true;
    } else {
      ++fSegments;
      fCurrent.segments.emplace_back();
      fCurrent.segments.back().firstLine = aLine;
    }
    fGap = false;
  }
  TDataSegment& seg = fCurrent.segments.back();
  seg.lastLine = aLine;
  ++seg.points;
  ++info.pointCount;
  if (info.firstDataLine == 0) info.firstDataLine = aLine;
  info.lastDataLine = aLine;
  int width = 0;
  for (const TField& f : aFields) {
    if (f.text.find_first_not_of(" \t") != std::string_view::npos)
      width = std::max(width, f.column);
    if (!f.isNumber || f.column < 1 || f.column > kTrackedSegmentColumns) continue;
    const size_t c = static_cast<size_t>(f.column - 1);
    if (seg.first.size() <= c) {
      seg.first.resize(c + 1, kNaN);
      seg.last.resize(c + 1, kNaN);
      seg.maximum.resize(c + 1, kNaN);
    }
    if (std::isnan(seg.first[c])) seg.first[c] = f.value;
    seg.last[c] = f.value;
    if (std::isnan(seg.maximum[c]) || f.value > seg.maximum[c]) seg.maximum[c] = f.value;
  }
  if (static_cast<int>(info.columns.size()) < std::min(width, kMaxListedColumns)) {
    info.columns.resize(std::min(width, kMaxListedColumns));
  }
}

void TTableBuilder::openTable(long aLine) {
  if (fTables.size() >= kMaxTables) {
    fTruncated = true;
    return;
  }
  (void)aLine;
  fOpen = true;
  fGap = false;
  fCurrent = TBuiltTable();
  TTableInfo& info = fCurrent.info;
  info.sheet = fSheet;
  // The last non-empty rows above: titles, or titles and units.
  int last = static_cast<int>(fPending.size()) - 1;
  while (last >= 0 && fPending[last].empty) --last;
  int titleIdx = -1, unitIdx = -1;
  if (last >= 0) {
    if (isUnitsRow(fPending[last].cells)) {
      int before = last - 1;
      if (before >= 0 && !fPending[before].empty) {
        unitIdx = last;
        titleIdx = before;
      } else {
        titleIdx = last;
      }
    } else {
      titleIdx = last;
    }
  }
  if (titleIdx >= 0) {
    const TPendingRow& t = fPending[titleIdx];
    info.titleLine = t.line;
    info.columns.resize(t.cells.size());
    for (size_t i = 0; i < t.cells.size(); ++i) info.columns[i].title = t.cells[i];
    if (unitIdx >= 0) {
      const TPendingRow& u = fPending[unitIdx];
      info.unitLine = u.line;
      if (info.columns.size() < u.cells.size()) info.columns.resize(u.cells.size());
      for (size_t i = 0; i < u.cells.size(); ++i) info.columns[i].unitText = u.cells[i];
    }
  }
  const int headerEnd = titleIdx >= 0 ? titleIdx : last + 1;
  for (int i = 0; i < headerEnd; ++i) info.headerLines.push_back(fPending[i].raw);
  fPending.clear();
}

void TTableBuilder::closeTable() {
  if (!fOpen) return;
  fOpen = false;
  fGap = false;
  TTableInfo& info = fCurrent.info;
  // A single title cell above several data columns is a header line, not the titles.
  int filledTitles = 0;
  for (const TColumnInfo& c : info.columns) {
    if (!c.title.empty()) ++filledTitles;
  }
  int dataWidth = 0;
  for (const TDataSegment& s : fCurrent.segments) {
    dataWidth = std::max(dataWidth, static_cast<int>(s.first.size()));
  }
  if (info.titleLine != 0 && info.unitLine == 0 && filledTitles == 1 && dataWidth >= 2) {
    std::string title;
    for (const TColumnInfo& c : info.columns) {
      if (!c.title.empty()) title = c.title;
    }
    const TTitleParts parts = splitTitle(title);
    if (quantityOfName(parts.name, parts.unit) == TQuantity::unknown) {
      info.headerLines.push_back(title);
      info.titleLine = 0;
      for (TColumnInfo& c : info.columns) c.title.clear();
    }
  }
  for (size_t i = 0; i < info.columns.size(); ++i) info.columns[i].number = static_cast<int>(i) + 1;
  recogniseColumns(info);
  fTables.push_back(std::move(fCurrent));
  fCurrent = TBuiltTable();
}

std::vector<TBuiltTable> TTableBuilder::finish() {
  closeTable();
  return std::move(fTables);
}

void recogniseColumns(TTableInfo& aTable) {
  for (TColumnInfo& c : aTable.columns) {
    const TTitleParts parts = splitTitle(c.title);
    TUnit unit = parts.unit;
    std::string unitText = parts.unitText;
    TUnitSource source =
        unit.dimension != TDimension::none ? TUnitSource::title : TUnitSource::none;
    if (!c.unitText.empty() && source == TUnitSource::none) {
      const TUnit rowUnit = parseUnit(c.unitText);
      if (rowUnit.dimension != TDimension::none) {
        unit = rowUnit;
        unitText = c.unitText;
        source = TUnitSource::unitsRow;
      }
    }
    c.unitText = unitText;
    c.unit = unit;
    c.unitSource = source;
    c.quantity = quantityOfName(parts.name, unit);
  }
}

}  // namespace kvt
