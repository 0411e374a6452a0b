// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/filePreview.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "model/numberText.h"
#include "modes/conversionModeInterface.h"
#include "modes/modeTable.h"
#include "modes/multiCurveConversion.h"
#include "modes/panelSettings.h"
#include "readers/excel/workbookData.h"
#include "readers/textTable.h"

namespace kvt {

namespace {

// Bounds of what a preview shows.
constexpr std::size_t kTextBytesShown = 4u << 20;  // bytes of a text file read for its rows
constexpr long kHeaderLinesShown = 40;             // lines above a table's titles
constexpr std::size_t kMaxSections = 100;
constexpr std::size_t kMaxCells = 64;
constexpr std::size_t kMaxCellText = 200;

std::string cellText(std::string_view aText) {
  if (aText.size() <= kMaxCellText) return std::string(aText);
  std::size_t cut = kMaxCellText;
  // Never cut inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(aText[cut]) & 0xC0) == 0x80) --cut;
  return std::string(aText.substr(0, cut)) + "\u2026";
}

// The first bytes of a text file, decoded and split into lines as the conversion reads them,
// cut after the last whole line when the file is longer.
TTextLines textHead(const std::string& aPath) {
  TFileReader reader;
  if (!reader.open(aPath, kAnyFileSize)) return {};
  std::string bytes(std::min(reader.sizeAtOpen(), kTextBytesShown), '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, and 0 ends the loop, so a file that shrank since
  // it was opened leaves a rest of the buffer that the resize below trims.
  while (got < bytes.size()) {
    const std::size_t n = reader.read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  // A full buffer may end inside a line, which would show as a row with cells missing. Without any
  // line feed nothing is kept.
  if (got >= kTextBytesShown) {
    bool bigEndian = false;
    const bool utf16 = hasUtf16Mark(bytes) || looksLikeUtf16(bytes, bigEndian);
    if (hasUtf16Mark(bytes)) bigEndian = bytes[0] == '\xFE';
    const std::size_t lf = bytes.find_last_of('\n');
    std::size_t cut = lf == std::string::npos ? 0 : lf + 1;
    // A little-endian LF is followed by its zero byte; keep code units whole.
    if (utf16 && !bigEndian && cut < bytes.size()) ++cut;
    // In little-endian text a line feed at bytes 10 and 11 gives cut 11, then 12; in big-endian
    // text its 0x0A is byte 11, which gives 12 at once. A byte 0x0A that is half of another
    // character can leave an odd cut, which this rounds down.
    if (utf16) cut -= cut % 2;
    bytes.resize(cut);
  }
  return TTextLines(std::move(bytes));
}

// A negative aTable stands for a sheet without a table and must not be used as an index. The
// summary test comes first, so a table on the summary sheet counts as summary even if a curve
// refers to it.
TPreviewRole roleOfTable(const TFileLayout& aLayout, int aTable) {
  if (aLayout.series && !aLayout.series->summarySheet.empty() && aTable >= 0 &&
      aLayout.tables[static_cast<std::size_t>(aTable)].sheet == aLayout.series->summarySheet) {
    return TPreviewRole::summary;
  }
  for (const TCurveInfo& c : aLayout.curves) {
    if (c.table == aTable) return TPreviewRole::curve;
  }
  return TPreviewRole::other;
}

void finishSection(TPreviewSection& aSection) {
  for (const TPreviewRow& r : aSection.rows) {
    aSection.columnCount = std::max(aSection.columnCount, static_cast<int>(r.cells.size()));
  }
}

// The ledger's word for line aLine where it is no point and no header; "" otherwise.
std::string ledgerNoteOf(const TFileLayout& aLayout, long aLine) {
  const auto it = std::upper_bound(
      aLayout.ledger.begin(), aLayout.ledger.end(), aLine,
      [](long aValue, const TLedgerRange& aRange) { return aValue < aRange.first; });
  if (it == aLayout.ledger.begin()) return std::string();
  const TLedgerRange& r = *std::prev(it);
  if (aLine > r.last || r.role == TLineRole::data || r.role == TLineRole::header) {
    return std::string();
  }
  std::string note(lineRoleName(r.role));
  if (!r.reason.empty()) note += ": " + r.reason;
  return note;
}

// Works in two passes: first a range of lines is fixed for each table, then the lines of each
// range are split into cells. The ranges come from the layout and the text from textHead, which
// may hold less of the file.
void textSections(TFilePreview& aPreview, int aDataRows) {
  const TFileLayout& layout = aPreview.layout;
  const TTextLines lines = textHead(aPreview.path);
  if (layout.kind == TInspectedKind::qvf || layout.tables.empty()) {
    TPreviewSection s;
    s.name = layout.kind == TInspectedKind::qvf ? "QVF file" : "Text";
    const long shown = std::min<long>(lines.count(), kHeaderLinesShown + aDataRows);
    for (long n = 1; n <= shown; ++n) {
      TPreviewRow row;
      row.line = n;
      row.cells.push_back(cellText(lines.line(n)));
      s.rows.push_back(std::move(row));
    }
    finishSection(s);
    aPreview.sections.push_back(std::move(s));
    return;
  }
  // The lines each table shows: from a few lines above its titles to its first data rows.
  struct TRange {
    int table;
    long first, last;
  };
  std::vector<TRange> ranges;
  long previousEnd = 0;
  for (std::size_t i = 0; i < layout.tables.size() && ranges.size() < kMaxSections; ++i) {
    const TTableInfo& t = layout.tables[i];
    long top = t.titleLine > 0 ? t.titleLine : t.firstDataLine;
    if (t.unitLine > 0) top = std::min(top, t.unitLine);
    // The first table gets up to 40 lines above its top, later ones no more than they have header
    // lines. Top 60 starts the first table at 20, top 12 at 1. For a later table with top 106, 3
    // header lines and previousEnd 100 the start is max(101, 103) = 103.
    const long first =
        i == 0 ? std::max(1L, top - kHeaderLinesShown)
               : std::max(previousEnd + 1,
                          top - std::min<long>(kHeaderLinesShown,
                                               static_cast<long>(t.headerLines.size())));
    const long last = std::min(t.lastDataLine, t.firstDataLine + aDataRows - 1);
    ranges.push_back({static_cast<int>(i), first, last});
    previousEnd = t.lastDataLine;
  }
  const bool blocks = layout.separation == TCurveSeparation::blocks;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const TRange& r = ranges[k];
    const TTableInfo& t = layout.tables[static_cast<std::size_t>(r.table)];
    TPreviewSection s;
    s.table = r.table;
    s.role = roleOfTable(layout, r.table);
    s.name = ranges.size() == 1 ? std::string("Text")
                                : (blocks ? "Block " : "Table ") + std::to_string(k + 1);
    s.truncated = t.lastDataLine > r.last;
    for (long n = r.first; n <= r.last; ++n) {
      // The layout may reach past the text that textHead kept, so a line beyond it marks the
      // section as truncated instead of being read.
      if (n < 1 || n > lines.count()) {
        s.truncated = true;
        break;
      }
      TPreviewRow row;
      row.line = n;
      row.header = n < t.firstDataLine || n == t.titleLine || n == t.unitLine;
      if (!row.header && !trimText(lines.line(n)).empty()) row.ledgerNote = ledgerNoteOf(layout, n);
      for (std::string_view f : splitTextLine(lines.line(n), layout.separator)) {
        if (row.cells.size() >= kMaxCells) break;
        row.cells.push_back(cellText(f));
      }
      s.rows.push_back(std::move(row));
    }
    finishSection(s);
    aPreview.sections.push_back(std::move(s));
  }
}

// Makes one section per sheet, also for a sheet without a table, up to kMaxSections. Cell rows
// count from 0, while the layout's lines and the preview's rows count from 1.
void workbookSections(TFilePreview& aPreview, const excel::WorkbookData& aBook, int aDataRows) {
  const TFileLayout& layout = aPreview.layout;
  for (const excel::SheetData& sheet : aBook.sheets) {
    if (aPreview.sections.size() >= kMaxSections) break;
    TPreviewSection s;
    s.name = sheet.name;
    s.sheet = sheet.name;
    // The sheet's first table decides which rows are its header; its first data rows show.
    long firstData = 0, lastShown = 0, lastData = 0;
    // Title and unit rows of all the sheet's tables, so those of a second table within the shown
    // rows are marked too. A 0 for a missing one matches nothing, as rows count from 1.
    std::vector<long> titleRows;
    for (std::size_t i = 0; i < layout.tables.size(); ++i) {
      const TTableInfo& t = layout.tables[i];
      if (t.sheet != sheet.name) continue;
      // Holds for the sheet's first table only: once s.table is set, later tables add their title
      // rows but no longer move the bounds.
      if (s.table < 0) {
        s.table = static_cast<int>(i);
        firstData = t.firstDataLine;
        lastData = t.lastDataLine;
        lastShown = std::min(t.lastDataLine, t.firstDataLine + aDataRows - 1);
      }
      titleRows.push_back(t.titleLine);
      titleRows.push_back(t.unitLine);
    }
    if (s.table < 0) lastShown = aDataRows;
    s.role = roleOfTable(layout, s.table);
    // A summary shows every row it has (within a bound): each names a curve file.
    if (s.role == TPreviewRole::summary)
      lastShown = std::min(lastData, firstData + kPreviewSummaryRows - 1);
    // lastRow counts from 0, so lastRow 9 is row 10. The second test also catches rows below the
    // table's end.
    s.truncated = lastData > lastShown || sheet.lastRow + 1 > lastShown;
    std::map<long, TPreviewRow> rows;
    for (const excel::Cell& cell : sheet.cells) {
      const long row = static_cast<long>(cell.row) + 1;
      if (row > lastShown) break;  // cells are sorted by row
      if (cell.col >= kMaxCells) continue;
      TPreviewRow& r = rows[row];
      r.line = row;
      // Grows the row to the cell's column, so a row whose first cell has col 3 starts with three
      // empty cells.
      if (r.cells.size() <= cell.col) r.cells.resize(cell.col + 1u);
      r.cells[cell.col] = cellText(aBook.cellText(cell));
    }
    // From row 1, with empty rows in between, so that row numbers read on.
    const long bottom = rows.empty() ? 0 : rows.rbegin()->first;
    for (long n = 1; n <= bottom; ++n) {
      TPreviewRow r = rows.count(n) ? rows[n] : TPreviewRow();
      r.line = n;
      r.header = (firstData > 0 && n < firstData) ||
                 std::find(titleRows.begin(), titleRows.end(), n) != titleRows.end();
      s.rows.push_back(std::move(r));
    }
    finishSection(s);
    aPreview.sections.push_back(std::move(s));
  }
}

// A column control of the panel as the preview offers it: the quantity a column given to it
// holds in the mode's terms, and the control's row of the vocabulary.
struct TQuantityKeys {
  TQuantity quantity;
  const char* column;
  const char* unit;
  std::string what;
  bool required;
};

// The measurement type decides the quantity, the name and whether the column is required; the two
// keys are the same for both types.
TQuantityKeys keysOfRow(const TChannelRow& aRow, bool aScratch) {
  return {rowQuantity(aRow, aScratch), aRow.columnKey, aRow.unitKey, rowName(aRow, aScratch),
          aScratch ? aRow.requiredInScratch : aRow.requiredInIndentation};
}

// The rows of one role that the measurement type reads, in panel order.
std::vector<TQuantityKeys> rowKeys(TChannelRole aRole, bool aScratch) {
  std::vector<TQuantityKeys> keys;
  // Curve rows come from curveRows, which picks them by type; for the other roles an empty row
  // name means the type doesn't read the row.
  if (aRole == TChannelRole::curve) {
    for (const TChannelRow* row : curveRows(aScratch)) keys.push_back(keysOfRow(*row, aScratch));
    return keys;
  }
  for (const TChannelRow& row : channelTable()) {
    if (row.role == aRole && !rowName(row, aScratch).empty()) {
      keys.push_back(keysOfRow(row, aScratch));
    }
  }
  return keys;
}

// The modes are built once, on the first call, and belong to this list, so callers must not delete
// the pointer. An index outside the list, such as -1, gives null.
const IConversionMode* modeOf(int aIndex) {
  static const std::vector<IConversionModePtr> modes = createModes();
  if (aIndex < 0 || aIndex >= static_cast<int>(modes.size())) return nullptr;
  return modes[static_cast<std::size_t>(aIndex)].get();
}

// The curve channels the mode reads from the file itself (not from other files or a QVF).
bool readsCurveColumns(int aMode) {
  return aMode != kModeIndentQvf && aMode != kModeIndentSeriesExcelText && modeOf(aMode) != nullptr;
}

// Decides what can be chosen for a mode and a role; the functions below that build, change or
// apply a choice depend on it. The result is empty for an invalid mode, for the role other and for
// a mode that doesn't take such columns from the file.
std::vector<TQuantityKeys> keysOf(int aMode, TPreviewRole aRole) {
  const IConversionMode* mode = modeOf(aMode);
  std::vector<TQuantityKeys> keys;
  if (mode == nullptr) return keys;
  if (aRole == TPreviewRole::curve && readsCurveColumns(aMode)) {
    for (const TQuantityKeys& k : rowKeys(TChannelRole::curve, !mode->isIndentationMode())) {
      // Post-scan and time are left out where the mode shows no inputs for them, so the preview
      // offers no column for a hidden control.
      if (k.quantity == TQuantity::postScan && !mode->showPostScanInputs()) continue;
      if (k.quantity == TQuantity::time && !mode->showTimeInputs()) continue;
      keys.push_back(k);
    }
  }
  if (aRole == TPreviewRole::summary) {
    if (mode->usesResultColumns()) keys = rowKeys(TChannelRole::result, false);
    if (mode->usesPositionColumns()) {
      const std::vector<TQuantityKeys> positions = rowKeys(TChannelRole::position, false);
      keys.insert(keys.end(), positions.begin(), positions.end());
    }
  }
  return keys;
}

const TQuantityKeys* keyOfColumn(const std::vector<TQuantityKeys>& aKeys, const std::string& aKey) {
  for (const TQuantityKeys& k : aKeys) {
    if (aKey == k.column || aKey == k.unit) return &k;
  }
  return nullptr;
}

// Entry 0 stands for column 1. Roles other than summary share the curve columns.
std::vector<TColumnChoice>& columnsOf(TPreviewChoice& aChoice, TPreviewRole aRole) {
  return aRole == TPreviewRole::summary ? aChoice.summaryColumns : aChoice.curveColumns;
}

// The panel's unit of the control a quantity is chosen for; -1 for none.
const TChannelRow* rowOfQuantity(TQuantity aQuantity) {
  if (aQuantity == TQuantity::unknown) return nullptr;
  for (const TChannelRow& row : channelTable()) {
    // Both measurement types are tried, so a quantity of either finds its row without the mode
    // being known.
    if (rowQuantity(row, false) == aQuantity || rowQuantity(row, true) == aQuantity) return &row;
  }
  return nullptr;
}

int panelUnitOf(TQuantity aQuantity, const TPanelValues& aPanel) {
  const TChannelRow* row = rowOfQuantity(aQuantity);
  return row == nullptr ? -1 : aPanel.*(row->unit);
}

}  // namespace

// Inspects the file, derives the suggested settings and then builds the sections; the later steps
// read the layout, so it must come first. An exception ends up as text in error, and the fields
// filled before it stay.
TFilePreview previewFile(const std::string& aPath, int aDataRows) {
  TFilePreview preview;
  preview.path = aPath;
  try {
    // Filled by the workbook inspection, so the sections use the same read of the file. It stays
    // null for a text file, which is how the branch below tells the two apart.
    std::shared_ptr<const excel::WorkbookData> book;
    if (isWorkbookFile(aPath)) {
      preview.layout = inspectWorkbookHead(aPath, kPreviewSheetRows, &book);
    } else if (auto layout = inspectForConversion(aPath, false)) {
      // A text file as a conversion inspects it (a plain table by its first lines).
      preview.layout = std::move(*layout);
    } else {
      preview.layout = inspectFile(aPath);  // throws what is wrong with the file
    }
    preview.suggestion = suggestSettings(preview.layout);
    if (book) {
      workbookSections(preview, *book, aDataRows);
    } else if (preview.layout.kind != TInspectedKind::unknown) {
      textSections(preview, aDataRows);
    }
  } catch (const std::exception& e) {
    preview.error = e.what();
  }
  return preview;
}

std::vector<TQuantity> choosableQuantities(int aModeIndex, TPreviewRole aRole) {
  std::vector<TQuantity> result;
  for (const TQuantityKeys& k : keysOf(aModeIndex, aRole)) result.push_back(k.quantity);
  // The entry for no choice goes first, but only when there is something to choose; an empty
  // result means the role has no choosable columns.
  if (!result.empty()) result.insert(result.begin(), TQuantity::unknown);
  return result;
}

// Returns a reference because unitForColumn compares the address of this list with those of the
// unit lists; a copy would never match.
const std::vector<std::string>& unitItemsOf(TQuantity aQuantity) {
  static const std::vector<std::string> none;
  const TChannelRow* row = rowOfQuantity(aQuantity);
  return row == nullptr ? none : unitItemsOf(row->dimension);
}

TPreviewChoice suggestedChoice(const TFilePreview& aPreview, const TPanelValues& aPanel) {
  TPreviewChoice choice;
  choice.modeIndex =
      aPreview.suggestion.modeIndex >= 0 ? aPreview.suggestion.modeIndex : checkedModeIndex(aPanel);
  choice.eachSheet = aPreview.suggestion.assignment.eachSheet;
  choice.eachCurve = aPreview.suggestion.assignment.eachCurve;
  for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
    const std::vector<TQuantityKeys> keys = keysOf(choice.modeIndex, role);
    struct TFound {
      int column = 0, unit = -1;
    };
    // Gathered by quantity before anything is assigned, so when a quantity is suggested twice the
    // later one counts, with its own unit.
    std::map<TQuantity, TFound> found;
    for (const TColumnAssignment& a : aPreview.suggestion.assignment.columns) {
      const TQuantityKeys* k = a.row == nullptr ? nullptr : keyOfColumn(keys, a.row->columnKey);
      if (k == nullptr) continue;
      found[k->quantity] = {a.column, a.unitIndex};
    }
    for (const auto& [quantity, f] : found) {
      if (f.column < 1) continue;
      assignColumn(choice, role, f.column, quantity,
                   f.unit >= 0 ? f.unit : panelUnitOf(quantity, aPanel));
    }
  }
  return choice;
}

// Reads the panel's columns into a choice, the opposite direction of applyChoice. A column given
// to two controls of one role keeps the later one, since an entry holds one quantity.
TPreviewChoice choiceOfPanel(const TPanelValues& aValues, int aModeIndex) {
  TPreviewChoice choice;
  choice.modeIndex = aModeIndex;
  choice.eachSheet = aValues.eachSheet;
  choice.eachCurve = aValues.eachCurve;
  // The result rows the panel's radio buttons leave out are not the panel's choice.
  const TQuantity modulus =
      aValues.effectiveModulusInput ? TQuantity::effectiveModulus : TQuantity::reducedModulus;
  const TQuantity contact = aValues.contactInput == TContactInput::hardness ? TQuantity::hardness
                            : aValues.contactInput == TContactInput::area
                                ? TQuantity::contactArea
                                : TQuantity::contactRadius;
  for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
    for (const TQuantityKeys& k : keysOf(aModeIndex, role)) {
      const TChannelRow* row = channelRow(k.column);
      if (row == nullptr) continue;
      // Result rows pass only for the modulus and the contact quantity selected above; curve and
      // position rows aren't filtered.
      if (row->role == TChannelRole::result && k.quantity != modulus && k.quantity != contact)
        continue;
      const int column = aValues.*(row->column);
      if (column < 1) continue;
      assignColumn(choice, role, column, k.quantity, aValues.*(row->unit));
    }
  }
  return choice;
}

// Takes the unit found for the column if it belongs to the quantity's own unit list, else the
// panel's. A force unit with index 1 gives 1 for a load; for a depth the lists differ, and the
// panel's length unit is used.
int unitForColumn(const TColumnInfo* aColumn, TQuantity aQuantity, const TPanelValues& aPanel) {
  const std::vector<std::string>& items = unitItemsOf(aQuantity);
  if (aColumn != nullptr && aColumn->unit.panelIndex >= 0 &&
      static_cast<std::size_t>(aColumn->unit.panelIndex) < items.size()) {
    const TDimension d = aColumn->unit.dimension;
    const std::vector<std::string>* list = d == TDimension::force      ? &forceUnitItems()
                                           : d == TDimension::length   ? &lengthUnitItems()
                                           : d == TDimension::time     ? &timeUnitItems()
                                           : d == TDimension::pressure ? &modulusUnitItems()
                                           : d == TDimension::area     ? &areaUnitItems()
                                                                       : nullptr;
    if (list == &items) return aColumn->unit.panelIndex;
  }
  return items.empty() ? -1 : panelUnitOf(aQuantity, aPanel);
}

// Keeps one column per quantity and one quantity per column. With load in column 2, giving load to
// column 5 resets column 2, grows the list to 5 entries if it is shorter and writes entry 4.
// Giving unknown clears the column.
void assignColumn(TPreviewChoice& aChoice, TPreviewRole aRole, int aColumn, TQuantity aQuantity,
                  int aUnitIndex) {
  if (aColumn < 1) return;
  std::vector<TColumnChoice>& columns = columnsOf(aChoice, aRole);
  if (aQuantity != TQuantity::unknown) {
    for (TColumnChoice& c : columns) {
      if (c.quantity == aQuantity) c = TColumnChoice();
    }
  }
  // Must come before the reference below is taken, as growing the vector can move its entries.
  if (columns.size() < static_cast<std::size_t>(aColumn)) columns.resize(aColumn);
  TColumnChoice& c = columns[static_cast<std::size_t>(aColumn) - 1];
  c.quantity = aQuantity;
  c.unitIndex = aQuantity == TQuantity::unknown ? -1 : aUnitIndex;
}

// Keeps the chosen columns and units as far as the new mode reads them. A load column turns into
// normalForce for a scratch mode and back into load afterwards; a quantity the mode doesn't offer
// becomes unknown and loses its unit.
void changeMode(TPreviewChoice& aChoice, int aModeIndex) {
  aChoice.modeIndex = aModeIndex;
  for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
    const std::vector<TQuantity> allowed = choosableQuantities(aModeIndex, role);
    for (TColumnChoice& c : columnsOf(aChoice, role)) {
      TQuantity q = c.quantity;
      const bool scratch =
          modeOf(aModeIndex) != nullptr && !modeOf(aModeIndex)->isIndentationMode();
      if (scratch && q == TQuantity::load) q = TQuantity::normalForce;
      if (scratch && q == TQuantity::depth) q = TQuantity::penetrationDepth;
      if (!scratch && q == TQuantity::normalForce) q = TQuantity::load;
      if (!scratch && q == TQuantity::penetrationDepth) q = TQuantity::depth;
      // Checks the translated quantity, not the stored one, so it must follow the four lines
      // above. An invalid mode allows nothing and clears each column.
      if (std::find(allowed.begin(), allowed.end(), q) == allowed.end()) q = TQuantity::unknown;
      c.quantity = q;
      if (q == TQuantity::unknown) c.unitIndex = -1;
    }
  }
}

// Turns a choice into the assignment that applyAssignment takes. Required columns without a choice
// are named in missing and left out of the assignment, so a caller must find missing empty before
// using it.
TChoiceSettings settingsOfChoice(const TPreviewChoice& aChoice) {
  TChoiceSettings out;
  if (modeOf(aChoice.modeIndex) == nullptr) {
    out.missing.push_back("a conversion mode");
    return out;
  }
  TPanelAssignment& a = out.assignment;
  a.modeIndex = aChoice.modeIndex;
  a.eachSheet = aChoice.eachSheet;
  a.eachCurve = aChoice.eachCurve;
  for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
    const std::vector<TColumnChoice>& columns =
        role == TPreviewRole::summary ? aChoice.summaryColumns : aChoice.curveColumns;
    for (const TQuantityKeys& k : keysOf(aChoice.modeIndex, role)) {
      int column = kColumnNone, unit = -1;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].quantity == k.quantity) {
          column = static_cast<int>(i) + 1;
          unit = columns[i].unitIndex;
          break;
        }
      }
      if (column == kColumnNone && k.required) {
        out.missing.push_back(k.what + " column");
        continue;
      }
      // An optional row without a column is passed on as well, with kColumnNone and unit -1, so
      // the assignment says outright that it has none.
      a.columns.push_back({channelRow(k.column), column, column > 0 ? unit : -1});
      if (column == kColumnNone) continue;
      // Effective modulus wins when both have a column, in whichever order the two come.
      if (k.quantity == TQuantity::effectiveModulus) a.effectiveModulus = true;
      if (k.quantity == TQuantity::reducedModulus && !a.effectiveModulus) {
        a.effectiveModulus = false;
      }
      // With several contact quantities chosen, the first in panel order counts.
      if (!a.contact) {
        if (k.quantity == TQuantity::hardness) a.contact = TContactInput::hardness;
        if (k.quantity == TQuantity::contactArea) a.contact = TContactInput::area;
        if (k.quantity == TQuantity::contactRadius) a.contact = TContactInput::radius;
      }
    }
  }
  return out;
}

// With anything missing it returns false before touching aValues and names each gap in aError;
// otherwise the result is that of applyAssignment.
bool applyChoice(const TPreviewChoice& aChoice, TPanelValues& aValues, std::string& aError) {
  const TChoiceSettings s = settingsOfChoice(aChoice);
  if (!s.missing.empty()) {
    aError = "no column is chosen for: ";
    for (std::size_t i = 0; i < s.missing.size(); ++i) {
      aError += (i == 0 ? "" : ", ") + s.missing[i];
    }
    return false;
  }
  return applyAssignment(s.assignment, aValues, aError);
}

}  // namespace kvt
