// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/excel/workbookData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "model/exceptions.h"
#include "model/numberText.h"

namespace kvt::excel {

namespace {

// One table serves errorText and errorCode, so the two directions cannot disagree. The views point
// at string literals, so a text returned by errorText stays valid for the whole run.
struct ErrorName {
  std::uint8_t code;
  std::string_view text;
};

constexpr ErrorName kErrorNames[] = {
    {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
    {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"},
};

// Row first, then column. finish() sorts by this order and find() searches by it, so both must
// keep using the same comparison.
bool cellBefore(const Cell& a, const Cell& b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// The first sheet of a name keeps it and later ones get a number. With "A", "A", "A (2)" the
// second sheet tries "A (2)", finds it taken by the third and becomes "A (3)"; the third stays as
// it is.
void makeSheetNamesDistinct(WorkbookData& aBook) {
  std::set<std::string> taken;
  // Every name is collected before any is changed, so that a generated name cannot clash with a
  // sheet further on.
  for (const SheetData& sheet : aBook.sheets) taken.insert(sheet.name);
  if (taken.size() == aBook.sheets.size()) return;
  std::set<std::string> seen;
  std::map<std::string, std::size_t> next;  // name -> the number to try next
  for (SheetData& sheet : aBook.sheets) {
    if (seen.insert(sheet.name).second) continue;
    // The reference keeps counting across sheets of the same name, so a long run of equal names
    // does not try again from 2 each time.
    std::size_t& number = next.emplace(sheet.name, 2).first->second;
    std::string name;
    do {
      name = sheet.name + " (" + std::to_string(number++) + ")";
    } while (!taken.insert(name).second);
    aBook.renamedSheets.push_back("a sheet named \"" + sheet.name +
                                  "\" follows another of that name; it is read as \"" + name +
                                  "\"");
    seen.insert(name);
    sheet.name = std::move(name);
  }
}

}  // namespace

std::string_view errorText(std::uint8_t aCode) {
  for (const auto& e : kErrorNames) {
    if (e.code == aCode) return e.text;
  }
  return {};
}

// Leaves aCode untouched when the text is unknown.
bool errorCode(std::string_view aText, std::uint8_t& aCode) {
  for (const auto& e : kErrorNames) {
    if (e.text == aText) {
      aCode = e.code;
      return true;
    }
  }
  return false;
}

// A file of 10 MiB gets 6 * 10 + 64 = 124 MiB.
ReadBudget::ReadBudget(std::uint64_t aFileBytes) : fLimit(6 * aFileBytes + (64ull << 20)) {}

void ReadBudget::take(std::uint64_t aBytes) {
  // fetch_add returns the value before the addition, so aBytes is added again to get the total
  // including this call. Relaxed order is enough because the counter guards no other data. The
  // bytes stay counted even when the call throws.
  const std::uint64_t total = fTaken.fetch_add(aBytes, std::memory_order_relaxed) + aBytes;
  if (total > fLimit) {
    throw FormatError("its cells and texts take more than " + std::to_string(fLimit >> 20) +
                      " MiB in memory, more than a workbook of its size holds (six times its "
                      "size and 64 MiB)");
  }
}

// Without a budget the pending bytes are simply dropped.
void BudgetMeter::flush() {
  if (fBudget == nullptr || fPending == 0) {
    fPending = 0;
    return;
  }
  // The meter's own fields are settled before take(), which may throw; release() then gives back
  // exactly what the budget has counted.
  const std::uint64_t bytes = fPending;
  fPending = 0;
  fTaken += bytes;
  fBudget->take(bytes);
}

// Pending bytes never reached the budget, so only fTaken is given back.
void BudgetMeter::release() {
  if (fBudget != nullptr) fBudget->giveBack(fTaken);
  fTaken = 0;
  fPending = 0;
}

// Cells may be added in any order, since finish() sorts them. The 16-bit column holds every index
// below kMaxColumns. Like the other add methods, this can throw FormatError through the meter,
// with the cell already appended.
void SheetData::addNumber(std::uint32_t aRow, std::uint32_t aCol, double aValue) {
  Cell c;
  c.row = aRow;
  c.col = static_cast<std::uint16_t>(aCol);
  c.kind = CellKind::Number;
  c.number = aValue;
  cells.push_back(c);
  meter.add(sizeof(Cell));
}

// aStringIdx is an index into the workbook's pool, or a value from SheetTexts::add that
// adoptSheetTexts resolves later.
void SheetData::addText(std::uint32_t aRow, std::uint32_t aCol, std::uint32_t aStringIdx) {
  Cell c;
  c.row = aRow;
  c.col = static_cast<std::uint16_t>(aCol);
  c.kind = CellKind::Text;
  c.text = aStringIdx;
  cells.push_back(c);
  meter.add(sizeof(Cell));
}

void SheetData::addBoolean(std::uint32_t aRow, std::uint32_t aCol, bool aValue) {
  Cell c;
  c.row = aRow;
  c.col = static_cast<std::uint16_t>(aCol);
  c.kind = CellKind::Boolean;
  c.small = aValue ? 1 : 0;
  cells.push_back(c);
  meter.add(sizeof(Cell));
}

// The code is stored unchecked; cellText gives an empty text for one missing from the table.
void SheetData::addError(std::uint32_t aRow, std::uint32_t aCol, std::uint8_t aCode) {
  Cell c;
  c.row = aRow;
  c.col = static_cast<std::uint16_t>(aCol);
  c.kind = CellKind::Error;
  c.small = aCode;
  cells.push_back(c);
  meter.add(sizeof(Cell));
}

void SheetData::finish() {
  // Cells already in order cost only one pass. Otherwise the sort must be stable: equal places
  // keep the order they were added in, which the loop below relies on to let the last one win.
  if (!std::is_sorted(cells.begin(), cells.end(), cellBefore)) {
    std::stable_sort(cells.begin(), cells.end(), cellBefore);
  }
  // Keep the last of several cells at the same place.
  std::size_t out = 0;
  // Compacts in place: out never passes i, so no unread cell is overwritten. Cells at (0,0),
  // (0,0), (0,1) lose the first, and the other two move to positions 0 and 1.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row &&
        cells[i + 1].col == cells[i].col) {
      continue;
    }
    cells[out++] = cells[i];
  }
  // Room reserved beyond the cells stays untouched, so it is kept.
  cells.resize(out);

  // A last index below the first marks an empty range, which exerciseWorkbook tests for.
  if (cells.empty()) {
    firstRow = firstCol = 0;
    lastRow = lastCol = -1;
    return;
  }
  // Sorted order puts the row bounds at the two ends, but the columns need a full scan.
  firstRow = static_cast<int>(cells.front().row);
  lastRow = static_cast<int>(cells.back().row);
  std::uint16_t minCol = cells.front().col;
  std::uint16_t maxCol = minCol;
  for (const auto& c : cells) {
    minCol = std::min(minCol, c.col);
    maxCol = std::max(maxCol, c.col);
  }
  firstCol = minCol;
  lastCol = maxCol;
}

const Cell* SheetData::find(std::uint32_t aRow, std::uint32_t aCol) const {
  Cell key;
  key.row = aRow;
  key.col = static_cast<std::uint16_t>(aCol);
  auto it = std::lower_bound(cells.begin(), cells.end(), key, cellBefore);
  // Compares with the full aCol, not the narrowed key: column 65536 searches as 0 but does not
  // match a cell in column 0. The returned pointer lasts only until cells is changed.
  if (it == cells.end() || it->row != aRow || it->col != aCol) return nullptr;
  return &*it;
}

// Equal texts are not merged; each call gives a new index.
std::uint32_t WorkbookData::addString(std::string aText) {
  strings.push_back(std::move(aText));
  return static_cast<std::uint32_t>(strings.size() - 1);
}

// Appends to the shared pool without a lock, so calls for one workbook must not overlap.
void adoptSheetTexts(WorkbookData& aBook, SheetData& aSheet, SheetTexts&& aTexts) {
  if (aTexts.strings.empty()) return;
  // Taken before appending, as the sheet's texts start here. With 100 strings in the pool, a cell
  // holding kSheetText | 3 ends up with 103. Unmarked cells already refer to the workbook's pool
  // and are left alone.
  const auto base = static_cast<std::uint32_t>(aBook.strings.size());
  for (auto& text : aTexts.strings) aBook.strings.push_back(std::move(text));
  for (Cell& cell : aSheet.cells) {
    if (cell.kind == CellKind::Text && (cell.text & kSheetText) != 0) {
      cell.text = base + (cell.text & ~kSheetText);
    }
  }
  aTexts.strings.clear();
}

std::string WorkbookData::cellText(const Cell& aCell) const {
  switch (aCell.kind) {
    case CellKind::Number:
      return formatDouble(aCell.number);
    case CellKind::Text:
      // An index outside the pool gives an empty text instead of reading past the end.
      return aCell.text < strings.size() ? strings[aCell.text] : std::string();
    case CellKind::Boolean:
      return aCell.small ? "TRUE" : "FALSE";
    case CellKind::Error:
      return std::string(errorText(aCell.small));
  }
  return {};
}

WorkbookFormat detectFormat(std::string_view aBytes) {
  static constexpr char kZip[] = {'P', 'K', 3, 4};
  static constexpr unsigned char kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The length is checked first, so that memcmp does not read past a short input. Only the leading
  // bytes are compared, so any ZIP archive that starts this way is taken for Xlsx.
  if (aBytes.size() >= sizeof kZip && std::memcmp(aBytes.data(), kZip, sizeof kZip) == 0) {
    return WorkbookFormat::Xlsx;
  }
  if (aBytes.size() >= sizeof kCompound &&
      std::memcmp(aBytes.data(), kCompound, sizeof kCompound) == 0) {
    return WorkbookFormat::Xls;
  }
  return WorkbookFormat::Unknown;
}

std::shared_ptr<WorkbookData> readWorkbook(std::string_view aBytes, const SheetRowLimit& aLimit) {
  std::shared_ptr<WorkbookData> book;
  switch (detectFormat(aBytes)) {
    case WorkbookFormat::Xlsx:
      book = readXlsx(aBytes, aLimit);
      break;
    case WorkbookFormat::Xls:
      book = readXls(aBytes, aLimit);
      break;
    case WorkbookFormat::Unknown:
      throw FormatError("not an Excel workbook");
  }
  // Done here and not in the readers, so a direct call of readXlsx or readXls can return sheets
  // with equal names.
  makeSheetNamesDistinct(*book);
  return book;
}

std::size_t exerciseWorkbook(std::string_view aBytes, WorkbookFormat aFormat) {
  std::shared_ptr<WorkbookData> data;
  try {
    // A named format goes straight to its reader, whatever the first bytes are; Unknown takes the
    // path through detection and renaming.
    switch (aFormat) {
      case WorkbookFormat::Xlsx:
        data = readXlsx(aBytes);
        break;
      case WorkbookFormat::Xls:
        data = readXls(aBytes);
        break;
      case WorkbookFormat::Unknown:
        data = readWorkbook(aBytes);
        break;
    }
  } catch (const KvtError&) {
    return 0;
  }
  std::size_t count = 0;
  for (const auto& sheet : data->sheets) {
    for (const auto& cell : sheet.cells) {
      // Cells whose text is empty are not counted.
      count += data->cellText(cell).size() > 0 ? 1 : 0;
    }
    // Skips empty sheets, whose last row and column are -1 and would turn into huge unsigned
    // values.
    if (sheet.lastRow >= sheet.firstRow) {
      // Look up a corner to exercise the search.
      (void)sheet.find(static_cast<std::uint32_t>(sheet.lastRow),
                       static_cast<std::uint32_t>(sheet.lastCol));
    }
  }
  return count;
}

void appendUtf8(std::string& aOut, std::uint32_t aCodePoint) {
  // Surrogates and values past the Unicode range have no valid UTF-8 form, so they are replaced
  // before the length is chosen.
  if (aCodePoint > 0x10FFFF || (aCodePoint >= 0xD800 && aCodePoint <= 0xDFFF)) {
    aCodePoint = 0xFFFD;
  }
  if (aCodePoint < 0x80) {
    aOut += static_cast<char>(aCodePoint);
  } else if (aCodePoint < 0x800) {
    aOut += static_cast<char>(0xC0 | (aCodePoint >> 6));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  } else if (aCodePoint < 0x10000) {
    // U+20AC gives E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each following
    // one.
    aOut += static_cast<char>(0xE0 | (aCodePoint >> 12));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  } else {
    aOut += static_cast<char>(0xF0 | (aCodePoint >> 18));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 12) & 0x3F));
    aOut += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
    aOut += static_cast<char>(0x80 | (aCodePoint & 0x3F));
  }
}

}  // namespace kvt::excel
