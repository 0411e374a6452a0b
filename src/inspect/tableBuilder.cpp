// SPDX-License-Identifier: GPL-3.0-or-later
#include "inspect/tableBuilder.h"

#include "model/asciiCase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "inspect/titleRecognition.h"

namespace kvt {

namespace {

// Numbers beyond this column still make a row a data row and widen the table, but have no first,
// last or maximum value in the segments. The data width that closeTable takes from the segments is
// bounded by it too.
constexpr int kTrackedSegmentColumns = 32;
// Marks a column without a number so far. It compares unequal to everything, itself included, so
// tests for it need std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns a copy, so a stored row does not depend on the caller's line buffer. aMax counts bytes,
// not characters.
std::string cut(std::string_view aText, size_t aMax) {
  return std::string(aText.substr(0, std::min(aText.size(), aMax)));
}

// At least half of the filled cells must be units, and one or more of them must have a dimension
// other than none and other. Two units and one unknown word pass (4 >= 3); one unit among four
// filled cells does not (2 < 4).
bool isUnitsRow(const std::vector<std::string>& aCells) {
  int filled = 0, units = 0, channelUnits = 0;
  for (const std::string& c : aCells) {
    if (c.find_first_not_of(" \t") == std::string::npos) continue;
    ++filled;
    const TUnit u = parseUnit(unbracketed(c));
    // A channel's name among the cells ("Time (s)" split at its blank): titles, not units.
    if (u.dimension == TDimension::none && quantityOfName(c, u) != TQuantity::unknown) return false;
    if (u.dimension != TDimension::none) ++units;
    // Units of the dimension other count towards the half but cannot make a units row on their
    // own.
    if (u.dimension != TDimension::none && u.dimension != TDimension::other) ++channelUnits;
  }
  return filled > 0 && channelUnits > 0 && 2 * units >= filled;
}

// A row of rule characters only ("=====", "-----", "*****").
bool isRuleRow(const std::vector<std::string>& aCells) {
  // Stays false for a row of blanks, which is therefore an empty row and no rule.
  bool any = false;
  for (const std::string& c : aCells) {
    for (char ch : c) {
      if (ch == ' ' || ch == '\t') continue;
      if (ch != '=' && ch != '-' && ch != '_' && ch != '*' && ch != '~' && ch != '+' && ch != '#' &&
          ch != '|' && ch != '/') {
        return false;
      }
      any = true;
    }
  }
  return any;
}

// Spans [start, end) of the blank-separated words of a line.
std::vector<std::pair<size_t, size_t>> wordSpans(std::string_view aLine) {
  // Bytes up to the blank count as blanks, tabs among them. The casts to unsigned char matter:
  // where char is signed, the bytes of a UTF-8 letter are negative and would be taken for blanks.
  // "Time [s]" gives [0,4) and [5,8).
  std::vector<std::pair<size_t, size_t>> spans;
  size_t i = 0;
  while (i < aLine.size()) {
    while (i < aLine.size() && static_cast<unsigned char>(aLine[i]) <= ' ') ++i;
    const size_t start = i;
    while (i < aLine.size() && static_cast<unsigned char>(aLine[i]) > ' ') ++i;
    // Blanks at the end of the line leave start at the end of the text, which is no word.
    if (i > start) spans.emplace_back(start, i);
  }
  return spans;
}

// The cells of a header row whose words are more than the data's columns. Words apart by one
// blank make one title ("Time [s]"), by more blanks two; when the titles are as many as the
// columns they stand above them in order, else each goes to the data column it overlaps most
// (the nearest when it overlaps none). Data indented by blanks starts with an empty column, as
// the conversion counts it.
std::vector<std::string> alignByPosition(std::string_view aHeader, std::string_view aData) {
  const auto data = wordSpans(aData);
  const auto words = wordSpans(aHeader);
  // One empty cell goes in front when the data line starts with a blank, so that title k lands in
  // cell k + 1, the column number its data has.
  const size_t shift =
      !aData.empty() && static_cast<unsigned char>(aData.front()) <= ' ' && !data.empty() ? 1 : 0;
  std::vector<std::string> cells(data.size() + shift);
  if (data.empty()) return cells;
  std::vector<std::pair<size_t, size_t>> titles;
  for (const auto& w : words) {
    // "Time [s]  Load [mN]" has the words [0,4), [5,8), [10,14) and [15,19); the single blanks
    // join them to the titles [0,8) and [10,19). A tab between two words does not join them.
    if (!titles.empty() && w.first == titles.back().second + 1 && aHeader[w.first - 1] == ' ') {
      titles.back().second = w.second;
    } else {
      titles.push_back(w);
    }
  }
  // Undoes the joining when there is one word per column: "Time Load Depth" above three columns is
  // three titles, though single blanks made it one.
  if (words.size() == data.size()) titles = words;
  if (titles.size() == data.size()) {
    for (size_t k = 0; k < titles.size(); ++k) {
      cells[k + shift] =
          std::string(aHeader.substr(titles[k].first, titles[k].second - titles[k].first));
    }
    return cells;
  }
  // Neither words nor joined titles match the number of columns, so each title looks for its
  // column by position.
  for (const auto& [ws, we] : titles) {
    size_t best = 0;
    long bestScore = std::numeric_limits<long>::min();
    for (size_t k = 0; k < data.size(); ++k) {
      const long lo = static_cast<long>(std::max(ws, data[k].first));
      const long hi = static_cast<long>(std::min(we, data[k].second));
      // Overlap when positive; otherwise minus the gap between them.
      const long score = hi - lo;
      // A title at [10,14) scores 6 - 10 = -4 against data at [0,6) and 14 - 12 = 2 against data
      // at [12,18), so it takes the second. On equal scores the column further left keeps the
      // title.
      if (score > bestScore) {
        bestScore = score;
        best = k;
      }
    }
    std::string& cell = cells[best + shift];
    // Several titles can fall on one column; they are joined with a blank so that no text is lost.
    if (!cell.empty()) cell += ' ';
    cell += std::string(aHeader.substr(ws, we - ws));
  }
  return cells;
}

}  // namespace

// aSheetRows selects the looser test for data rows in addRow and the word "rows" in boundsText.
TTableBuilder::TTableBuilder(std::string aSheet, bool aSheetRows)
    : fSheet(std::move(aSheet)), fSheetRows(aSheetRows) {}

// Inside a table an empty row just sets a mark, so several in a row make one gap, and empty rows
// at the end of a table make no segment. Outside a table it is kept among the pending rows, where
// it separates header rows in openTable.
void TTableBuilder::addEmpty(long aLine) {
  if (fOpen) {
    fGap = true;
    return;
  }
  TPendingRow row;
  row.line = aLine;
  // The oldest row goes first: the titles stand closest to the data, so the latest rows are the
  // ones to keep.
  if (fPending.size() >= kMaxHeaderLines) fPending.pop_front();
  fPending.push_back(std::move(row));
}

// Sorts each row into empty, header or data. Header rows wait in fPending and close an open table;
// the first data row after them opens the next one. Rows must come in file order, and finish() has
// to follow the last one, as it closes the table still open.
void TTableBuilder::addRow(long aLine, const std::vector<TField>& aFields, std::string_view aRaw,
                           bool aHeaderOnly) {
  int numbers = 0, texts = 0;
  std::vector<int> clockColumns;
  for (const TField& f : aFields) {
    if (f.isNumber) {
      ++numbers;
    } else if (f.isClock) {
      // A clock text counts neither as a number nor as a text, so it does not turn a data row into
      // a header row. A row of clock texts alone is handled as empty.
      clockColumns.push_back(f.column);
    } else if (f.text.find_first_not_of(" \t") != std::string_view::npos) {
      ++texts;
    }
  }
  if (numbers == 0 && texts == 0) {
    addEmpty(aLine);
    return;
  }
  // In a text file one text cell makes the row a header row. A sheet row may hold one text beside
  // two or more numbers, such as a remark next to the values, and stays data. aHeaderOnly
  // overrules both.
  const bool data =
      !aHeaderOnly && ((numbers >= 1 && texts == 0) || (fSheetRows && numbers >= 2 && texts <= 1));
  if (!data) {
    if (fOpen) closeTable();
    TPendingRow row;
    row.line = aLine;
    row.raw = cut(aRaw, kMaxLineText);
    row.empty = false;
    for (const TField& f : aFields) {
      // Column numbers start at 1. Skipped columns become empty cells, so that a title keeps the
      // column of its data.
      if (f.column < 1 || f.column > kMaxListedColumns) continue;
      if (row.cells.size() < static_cast<size_t>(f.column)) row.cells.resize(f.column);
      row.cells[f.column - 1] = cut(f.text, kMaxLineText);
    }
    if (fPending.size() >= kMaxHeaderLines) fPending.pop_front();
    fPending.push_back(std::move(row));
    return;
  }
  if (!fOpen) {
    int dataColumns = 0;
    for (const TField& f : aFields) {
      if (f.text.find_first_not_of(" \t") != std::string_view::npos) ++dataColumns;
    }
    openTable(aRaw, dataColumns);
  }
  if (!fOpen) return;  // too many tables: the rest is not inspected
  TTableInfo& info = fCurrent.info;
  // One clock text anywhere in the table marks its column for good; closeTable then takes the
  // column's weight as a channel away.
  for (const int column : clockColumns) {
    if (column >= 1 && column <= kTrackedColumns) {
      if (fCurrent.clockColumns.size() < static_cast<size_t>(column)) {
        fCurrent.clockColumns.resize(static_cast<size_t>(column), false);
      }
      fCurrent.clockColumns[static_cast<size_t>(column) - 1] = true;
    }
  }
  if (fGap || fCurrent.segments.empty()) {
    // The runs of every table count against one bound, so memory follows the file, not the
    // number of tables times the runs each may have.
    if (fSegments >= fMaxSegments && !fCurrent.segments.empty()) {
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
    // The width follows each filled field, texts and clock times included, while the values below
    // are taken from numbers alone.
    if (f.text.find_first_not_of(" \t") != std::string_view::npos)
      width = std::max(width, f.column);
    if (!f.isNumber || f.column < 1 || f.column > kTrackedSegmentColumns) continue;
    const size_t c = static_cast<size_t>(f.column - 1);
    if (seg.first.size() <= c) {
      seg.first.resize(c + 1, kNaN);
      seg.last.resize(c + 1, kNaN);
      seg.maximum.resize(c + 1, kNaN);
    }
    // Values 3, 7, 5 leave first 3, last 5 and maximum 7. A column that starts with empty cells
    // takes its first value from a later row.
    if (std::isnan(seg.first[c])) seg.first[c] = f.value;
    seg.last[c] = f.value;
    if (std::isnan(seg.maximum[c]) || f.value > seg.maximum[c]) seg.maximum[c] = f.value;
  }
  // The list grows but does not shrink: titles reaching beyond the data keep their columns.
  if (static_cast<int>(info.columns.size()) < std::min(width, kMaxListedColumns)) {
    info.columns.resize(std::min(width, kMaxListedColumns));
  }
  // Must follow the count of the point above: the row number is read from pointCount, and
  // seg.points is 1 just for the first row of a run.
  followShapes(aLine, aFields, seg.points == 1);
}

void TTableBuilder::followShapes(long aLine, const std::vector<TField>& aFields, bool aRunStart) {
  const long row = fCurrent.info.pointCount;
  std::vector<TColumnShape>& shapes = fCurrent.shapes;
  auto& runs = fCurrent.counterRuns;
  if (fRowValues.size() < static_cast<size_t>(kCounterTracked)) {
    fRowValues.assign(kCounterTracked, kNaN);
  } else {
    std::fill(fRowValues.begin(), fRowValues.end(), kNaN);
  }
  for (const TField& f : aFields) {
    if (f.isNumber && f.column >= 1 && f.column <= kCounterTracked) {
      fRowValues[static_cast<size_t>(f.column - 1)] = f.value;
    }
  }
  for (const TField& f : aFields) {
    if (!f.isNumber || f.column < 1 || f.column > kTrackedColumns) continue;
    const size_t c = static_cast<size_t>(f.column - 1);
    if (shapes.size() <= c) shapes.resize(c + 1);
    TColumnShape& s = shapes[c];
    const double v = f.value;
    if (s.points == 0) {
      s.first = s.minimum = s.maximum = v;
      s.maximumRow = row;
      s.lastChangeLine = aLine;
      s.rowsAtLastChange = row;
    } else {
      // A value below the last one of the run before an empty row is a restart, no decrease.
      if (v < s.last && !aRunStart) {
        ++s.decreases;
        if (s.drops.size() < TColumnShape::kMaxDrops && c < static_cast<size_t>(kCounterTracked)) {
          s.drops.push_back({aLine, row - 1, v, fLastRowValues, fRowValues});
        }
      }
      if (v > s.last) ++s.increases;
      if (v != s.last) {
        s.lastChangeLine = aLine;
        s.rowsAtLastChange = row;
      }
      s.minimum = std::min(s.minimum, v);
      if (v > s.maximum) {
        s.maximum = v;
        s.maximumRow = row;
      }
    }
    if (s.integral && (v != std::floor(v) || std::fabs(v) > 1e9)) s.integral = false;
    // Runs of a counter candidate: dropped when the column stops being one.
    if (c < static_cast<size_t>(kCounterTracked)) {
      if (runs.size() <= c) runs.resize(c + 1);
      if (fCounterDropped.size() <= c) fCounterDropped.resize(c + 1, false);
      std::vector<TCounterRun>& r = runs[c];
      if (!fCounterDropped[c] && (!s.integral || s.decreases > 0 || r.size() > kMaxCounterRuns)) {
        fCounterDropped[c] = true;
        r.clear();
        r.shrink_to_fit();
      }
      if (!fCounterDropped[c]) {
        if (r.empty() || r.back().value != v) {
          TCounterRun run;
          run.value = v;
          run.firstLine = aLine;
          run.first = fRowValues;
          run.last = fRowValues;
          run.maximum = fRowValues;
          r.push_back(std::move(run));
        }
        TCounterRun& run = r.back();
        run.lastLine = aLine;
        ++run.points;
        for (size_t k = 0; k < fRowValues.size(); ++k) {
          const double x = fRowValues[k];
          if (std::isnan(x)) continue;
          if (std::isnan(run.first[k])) run.first[k] = x;
          run.last[k] = x;
          if (std::isnan(run.maximum[k]) || x > run.maximum[k]) run.maximum[k] = x;
        }
      }
    }
    s.last = v;
    ++s.points;
  }
  if (row % fCurrent.sampleStep == 0) {
    std::vector<std::vector<double>>& sample = fCurrent.sampleRows;
    if (sample.size() == TBuiltTable::kSampledRows) {
      // The rows of the doubled step kept (every other one): the sample stays even over the
      // table.
      for (size_t k = 0; 2 * k + 1 < sample.size(); ++k) sample[k] = std::move(sample[2 * k + 1]);
      sample.resize(TBuiltTable::kSampledRows / 2);
      fCurrent.sampleStep *= 2;
    }
    if (row % fCurrent.sampleStep == 0) sample.push_back(fRowValues);
  }
  fLastRowValues = fRowValues;
}

// Sets the bounds from a memory budget of 64 MiB plus 6 bytes for each byte of the file: 10 MiB
// give 64 + 60 = 124 MiB. Dividing by the cost of a table or a run gives the number allowed,
// capped by kMaxTables and kMaxSegments. The two bounds each use the full budget.
void TTableBuilder::limitForFileSize(std::uint64_t aBytes) {
  const std::uint64_t budget = (std::uint64_t{64} << 20) + 6 * aBytes;
  fMaxTables = static_cast<size_t>(std::min<std::uint64_t>(kMaxTables, budget / kTableCost));
  fMaxSegments = static_cast<size_t>(std::min<std::uint64_t>(kMaxSegments, budget / kSegmentCost));
}

// Names the bounds in force, which limitForFileSize may have set below the constants.
std::string TTableBuilder::boundsText() const {
  return "more than " + std::to_string(fMaxTables) + " tables or " + std::to_string(fMaxSegments) +
         " runs of data " + (fSheetRows ? "rows" : "lines") +
         ", more than an inspection tells apart";
}

void TTableBuilder::openTable(std::string_view aFirstDataRaw, int aDataColumns) {
  if (fTables.size() >= fMaxTables) {
    fTruncated = true;
    return;
  }
  fOpen = true;
  fGap = false;
  fCurrent = TBuiltTable();
  fCounterDropped.clear();
  TTableInfo& info = fCurrent.info;
  info.sheet = fSheet;
  // The last non-empty rows above: titles, or titles and units; a rule line ("====", "----")
  // between them and the data, or between titles and units, is passed over.
  int last = static_cast<int>(fPending.size()) - 1;
  while (last >= 0 && (fPending[last].empty || isRuleRow(fPending[last].cells))) --last;
  // Above the data: titles, or titles and the units rows under them. A units line may stand
  // more than once (repeated, or a second one in other units); a rule row between rows passes.
  int titleIdx = -1;
  std::vector<int> unitIdx;  // top first
  if (last >= 0) {
    int idx = last;
    while (idx >= 0 && !fPending[idx].empty && isUnitsRow(fPending[idx].cells)) {
      unitIdx.insert(unitIdx.begin(), idx);
      --idx;
      while (idx >= 0 && !fPending[idx].empty && isRuleRow(fPending[idx].cells)) --idx;
    }
    if (unitIdx.empty()) {
      titleIdx = last;
    } else if (idx >= 0 && !fPending[idx].empty) {
      titleIdx = idx;
    } else {
      // Nothing above the units: the top row holds the titles.
      titleIdx = unitIdx.front();
      unitIdx.erase(unitIdx.begin());
    }
  }
  // Titles of fixed-width columns that hold blanks ("Time [s]") stand above their data by
  // position, not by their count of words.
  if (fBlankSeparated && aDataColumns > 0) {
    std::vector<int> rows = unitIdx;
    rows.push_back(titleIdx);
    for (int idx : rows) {
      if (idx >= 0 && fPending[idx].raw.find('\t') == std::string::npos) {
        fPending[idx].cells = alignByPosition(fPending[idx].raw, aFirstDataRaw);
      }
    }
  }
  fUnitRows.clear();
  if (titleIdx >= 0) {
    const TPendingRow& t = fPending[titleIdx];
    info.titleLine = t.line;
    info.columns.resize(t.cells.size());
    for (size_t i = 0; i < t.cells.size(); ++i) info.columns[i].title = t.cells[i];
    for (int idx : unitIdx) {
      const TPendingRow& u = fPending[idx];
      if (info.unitLine == 0) info.unitLine = u.line;
      if (info.columns.size() < u.cells.size()) info.columns.resize(u.cells.size());
      // A column takes the first units row that states its unit; closeTable checks the others.
      for (size_t i = 0; i < u.cells.size(); ++i) {
        std::string& text = info.columns[i].unitText;
        if (parseUnit(unbracketed(text)).dimension == TDimension::none) text = u.cells[i];
      }
      fUnitRows.push_back({u.line, u.cells});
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
  crossCheckUnits();
  // A column of clock texts holds no number the conversion reads: it is no channel, whatever
  // its title says.
  for (size_t i = 0; i < info.columns.size() && i < fCurrent.clockColumns.size(); ++i) {
    if (!fCurrent.clockColumns[i]) continue;
    TColumnInfo& c = info.columns[i];
    c.evidenceWeight = 0;
    c.evidence = "clock times (h:mm:ss), no numbers the conversion reads";
  }
  for (size_t i = 0; i < info.columns.size() && i < fCurrent.shapes.size(); ++i) {
    const TColumnShape& shape = fCurrent.shapes[i];
    info.columns[i].constant = shape.points >= 2 && shape.minimum == shape.maximum;
    info.columns[i].neverDecreasing = shape.points >= 2 && shape.decreases == 0;
    info.columns[i].decreases = shape.decreases;
    info.columns[i].maximumRow = shape.maximumRow;
    info.columns[i].points = shape.points;
    const double range = shape.maximum - shape.minimum;
    const double size = std::max(std::fabs(shape.maximum), std::fabs(shape.minimum));
    info.columns[i].risesAndFallsBack = shape.points >= 5 && range > 0 && range >= 0.2 * size &&
                                        shape.maximum > shape.first &&
                                        shape.maximum - shape.last >= range / 3;
  }
  fTables.push_back(std::move(fCurrent));
  fCurrent = TBuiltTable();
}

namespace {

bool sameUnit(const TUnit& aA, const TUnit& aB) {
  if (aA.dimension != aB.dimension) return false;
  if (aA.dimension == TDimension::other) return aA.name == aB.name;
  return std::fabs(aA.toBase - aB.toBase) <= 1e-9 * std::max(aA.toBase, aB.toBase);
}

}  // namespace

void TTableBuilder::crossCheckUnits() {
  constexpr int kNamedDisagreements = 8;
  TTableInfo& info = fCurrent.info;
  if (fUnitRows.empty()) return;
  const std::string row = fSheetRows ? "row " : "line ";
  std::string disagreements;
  int count = 0;
  for (TColumnInfo& c : info.columns) {
    // Each unit the column's title and units rows state, with where it first stands.
    struct TStated {
      TUnit unit;
      std::string text, where;
    };
    std::vector<TStated> stated;
    const TTitleParts parts = splitTitle(c.title);
    if (parts.unit.dimension != TDimension::none) {
      stated.push_back({parts.unit, parts.unitText, "the title"});
    }
    for (const TUnitRow& u : fUnitRows) {
      const size_t i = static_cast<size_t>(c.number - 1);
      if (i >= u.cells.size()) continue;
      const std::string_view text = unbracketed(u.cells[i]);
      const TUnit unit = parseUnit(text);
      if (unit.dimension == TDimension::none) continue;
      if (std::any_of(stated.begin(), stated.end(),
                      [&](const TStated& s) { return sameUnit(s.unit, unit); })) {
        continue;  // a repeated units line, or one that confirms the title
      }
      stated.push_back({unit, std::string(text), "units " + row + std::to_string(u.line)});
    }
    if (stated.size() < 2) continue;
    // Units that contradict each other: none is taken, the user chooses.
    std::string listed;
    for (size_t k = 0; k < stated.size(); ++k) {
      listed += (k == 0                   ? ""
                 : k + 1 == stated.size() ? " and "
                                          : ", ") +
                stated[k].text + " in " + stated[k].where;
    }
    // The first few are named; a table of thousands of such columns gives no warning as long.
    if (count < kNamedDisagreements) {
      disagreements += (count == 0 ? "" : "; ") + std::string("column ") +
                       std::to_string(c.number) + " \"" + c.title + "\": " + listed;
    } else if (count == kNamedDisagreements) {
      disagreements += "; and more";
    }
    ++count;
    c.unit = TUnit();
    c.unitText.clear();
    c.unitSource = TUnitSource::none;
    const TTitleEvidence e = titleEvidence(parts.name, c.unit);
    c.quantity = e.quantity;
    c.evidenceWeight = e.weight;
    c.evidence = e.reason;
  }
  if (count == 0) return;
  fCurrent.warnings.push_back(
      (fSheet.empty() ? std::string() : "sheet \"" + fSheet + "\": ") + "the units stated for " +
      (count == 1 ? "a column disagree (" : "columns disagree (") + disagreements +
      "): none of them is taken from the file, the unit is the one chosen");
}

// Closes the last table and moves the list out of the builder, so it is meant for one call after
// the last row.
std::vector<TBuiltTable> TTableBuilder::finish() {
  closeTable();
  return std::move(fTables);
}

// Accepts one to three digits, then one or two groups of a colon and two digits, then an optional
// fraction: "12:30" and "1:02:03.5" pass, "1:2" and "1234:00" do not.
bool isClockText(std::string_view aText) {
  while (!aText.empty() && (aText.front() == ' ' || aText.front() == '\t')) aText.remove_prefix(1);
  while (!aText.empty() && (aText.back() == ' ' || aText.back() == '\t')) aText.remove_suffix(1);
  // Moves i past the digits and returns how many there were, so each call both tests and advances.
  const auto digits = [&](size_t& i) {
    const size_t start = i;
    while (i < aText.size() && aText[i] >= '0' && aText[i] <= '9') ++i;
    return i - start;
  };
  size_t i = 0;
  const size_t lead = digits(i);
  if (lead == 0 || lead > 3) return false;
  int parts = 0;
  while (i < aText.size() && aText[i] == ':') {
    ++i;
    if (digits(i) != 2) return false;
    ++parts;
  }
  // Without a colon the text is no clock time, so "12" and "12.5" are refused here.
  if (parts == 0 || parts > 2) return false;
  if (i < aText.size() && aText[i] == '.') {
    ++i;
    if (digits(i) == 0) return false;
  }
  // The whole text must be used up: "12:30 pm" fails at the blank.
  return i == aText.size();
}

// Finds unit, quantity and weight for each column from its title and units cell. A unit in the
// title takes precedence over the units row, whose cell is read when the title gives none.
void recogniseColumns(TTableInfo& aTable) {
  for (TColumnInfo& c : aTable.columns) {
    const TTitleParts parts = splitTitle(c.title);
    TUnit unit = parts.unit;
    std::string unitText = parts.unitText;
    TUnitSource source =
        unit.dimension != TDimension::none ? TUnitSource::title : TUnitSource::none;
    if (!c.unitText.empty() && source == TUnitSource::none) {
      const TUnit rowUnit = parseUnit(unbracketed(c.unitText));
      if (rowUnit.dimension != TDimension::none) {
        unit = rowUnit;
        unitText = c.unitText;
        source = TUnitSource::unitsRow;
      }
    }
    // Overwrites the cell of the units row: afterwards unitText belongs to the unit that was
    // chosen, and a cell that is no unit gives way to the title's unit text.
    c.unitText = unitText;
    c.unit = unit;
    c.unitSource = source;
    const TTitleEvidence e = titleEvidence(parts.name, unit);
    c.quantity = e.quantity;
    c.evidenceWeight = e.weight;
    c.evidence = e.reason;
  }
  // Columns titled "X" and "Y" in one table are the axes of a plot (a curve as X/Y pairs):
  // their units alone tell what they hold.
  auto axis = [](const TColumnInfo& c) {
    std::string name = splitTitle(c.title).name;
    // Lower case lets "X [nm]" and "x" count alike. The cast is needed because tolower is
    // undefined for negative values other than EOF.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
  };
  const bool x = std::any_of(aTable.columns.begin(), aTable.columns.end(),
                             [&](const TColumnInfo& c) { return axis(c) == "x"; });
  const bool y = std::any_of(aTable.columns.begin(), aTable.columns.end(),
                             [&](const TColumnInfo& c) { return axis(c) == "y"; });
  // Both axes are required: a table with just one of them keeps what the titles gave above.
  if (!x || !y) return;
  for (TColumnInfo& c : aTable.columns) {
    const std::string name = axis(c);
    if (name != "x" && name != "y") continue;
    // The empty name keeps the letter of the axis out of the judgement and replaces the result of
    // the first loop. When the unit gives no weight, the evidence is emptied as well.
    const TTitleEvidence e = titleEvidence("", c.unit);
    c.quantity = e.quantity;
    c.evidenceWeight = e.weight;
    c.evidence = e.weight > 0 ? "axis \"" + c.title + "\" of X/Y pairs, " + e.reason : "";
  }
}

}  // namespace kvt
