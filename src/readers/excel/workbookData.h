// SPDX-License-Identifier: GPL-3.0-or-later
// In-memory content of a workbook as the readers build it: per sheet a sorted vector of the
// cells that hold a value, and one text pool per workbook.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvt::excel {

// Largest sheet of the current file formats.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

enum class CellKind : std::uint8_t { Number, Text, Boolean, Error };

// The memory the cells and texts of one workbook may take while it is read, shared by the threads
// that read its sheets. A package can inflate to far more than its own size without looking like a
// bomb (long runs of equal cells); it is refused once what it holds passes a few times the file's
// size, before it takes the machine's memory.
class ReadBudget {
 public:
  // The budget of a file of aFileBytes: six times its size and 64 MiB (the cells of real exports
  // take about one and a half times the file).
  explicit ReadBudget(std::uint64_t aFileBytes);
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  // Counts aBytes more; throws FormatError once the total passes the limit.
  void take(std::uint64_t aBytes);
  // Gives back what a part read again had taken.
  void giveBack(std::uint64_t aBytes) { fTaken.fetch_sub(aBytes, std::memory_order_relaxed); }
  std::uint64_t limit() const { return fLimit; }

 private:
  std::atomic<std::uint64_t> fTaken{0};
  std::uint64_t fLimit;
};

// Counts the memory of a growing collection against a budget (if any) in steps, so that the
// common path is one comparison.
class BudgetMeter {
 public:
  void attach(ReadBudget* aBudget) { fBudget = aBudget; }
  void add(std::uint64_t aBytes) {
    fPending += aBytes;
    if (fPending >= kStep) flush();
  }
  // Counts what is pending; the total taken is then known exactly.
  void flush();
  // Gives back everything this meter took (a part that is read again).
  void release();

 private:
  static constexpr std::uint64_t kStep = 1u << 16;
  ReadBudget* fBudget = nullptr;
  std::uint64_t fPending = 0;
  std::uint64_t fTaken = 0;
};

// Error value codes as stored in the binary format.
enum class CellError : std::uint8_t {
  Null = 0x00,
  Div0 = 0x07,
  Value = 0x0F,
  Ref = 0x17,
  Name = 0x1D,
  Num = 0x24,
  NA = 0x2A,
};

// Text of an error code ("#DIV/0!"); "" for an unknown code.
std::string_view errorText(std::uint8_t aCode);
// Code of an error text; false for an unknown text.
bool errorCode(std::string_view aText, std::uint8_t& aCode);

struct Cell {
  std::uint32_t row = 0;
  std::uint16_t col = 0;
  CellKind kind = CellKind::Number;
  // Boolean value or error code.
  std::uint8_t small = 0;
  union {
    double number;
    std::uint32_t text;  // index into WorkbookData::strings
  };
  Cell() : number(0.0) {}
};

struct SheetData {
  std::string name;
  std::vector<Cell> cells;
  // Counts the cells against the workbook's budget while the sheet is read.
  BudgetMeter meter;
  int firstRow = 0;
  int lastRow = -1;
  int firstCol = 0;
  int lastCol = -1;

  void addNumber(std::uint32_t aRow, std::uint32_t aCol, double aValue);
  void addText(std::uint32_t aRow, std::uint32_t aCol, std::uint32_t aStringIdx);
  void addBoolean(std::uint32_t aRow, std::uint32_t aCol, bool aValue);
  void addError(std::uint32_t aRow, std::uint32_t aCol, std::uint8_t aCode);

  // Sorts the cells by row and column (a later cell at the same place wins) and computes the
  // used range.
  void finish();
  // The cell at the place, nullptr when there is none. Only after finish().
  const Cell* find(std::uint32_t aRow, std::uint32_t aCol) const;
};

struct WorkbookData {
  std::vector<std::string> strings;
  std::vector<SheetData> sheets;
  // One text per sheet that readWorkbook renamed because an earlier sheet has its name: "two sheets
  // are named \"Test\"; the second is read as \"Test (2)\"".
  std::vector<std::string> renamedSheets;

  std::uint32_t addString(std::string aText);
  // The cell's text as the sheet interface gives it.
  std::string cellText(const Cell& aCell) const;
};

using WorkbookDataPtr = std::shared_ptr<const WorkbookData>;

// Memory a text of a pool takes: the string and its characters when they do not fit in it.
inline std::uint64_t textBytes(const std::string& aText) {
  return sizeof(std::string) + (aText.size() >= sizeof(std::string) ? aText.capacity() + 1 : 0);
}

// The texts of one sheet read apart from its workbook's pool, so that sheets can be read on
// several threads: the sheet's cells refer to them as kSheetText | position until
// adoptSheetTexts moves them into the workbook.
inline constexpr std::uint32_t kSheetText = 0x80000000u;
struct SheetTexts {
  std::vector<std::string> strings;
  BudgetMeter meter;

  std::uint32_t add(std::string aText) {
    meter.add(textBytes(aText));
    strings.push_back(std::move(aText));
    return kSheetText | static_cast<std::uint32_t>(strings.size() - 1);
  }
};

// Appends aTexts to the pool of aBook and points the text cells of aSheet that refer to them
// at their place there.
void adoptSheetTexts(WorkbookData& aBook, SheetData& aSheet, SheetTexts&& aTexts);

enum class WorkbookFormat { Unknown, Xlsx, Xls };

// Recognises the format from the first bytes.
WorkbookFormat detectFormat(std::string_view aBytes);

// How many rows of a sheet to read, by the sheet's name: the rows from that index on (counted
// from 0) are left out, so that a look at the head of each sheet does not parse the rest. An
// empty function reads every row.
using SheetRowLimit = std::function<std::uint32_t(std::string_view aSheetName)>;

// How the worksheet and shared-string parts of a .xlsx package are parsed: by a quick scanner of
// the plain XML that writers produce, with the full XML parser for any part beyond it (the
// default); by the full parser alone; or by the quick scanner alone, a part beyond it being a
// FormatError (for tests that a shape stays on the quick path).
enum class XlsxSheetParsing { Quick, Full, QuickOnly };

// Readers of the two formats. They throw FormatError with a short description of the problem
// (the caller adds the file name).
std::shared_ptr<WorkbookData> readXlsx(std::string_view aBytes, const SheetRowLimit& aLimit = {},
                                       XlsxSheetParsing aParsing = XlsxSheetParsing::Quick);
std::shared_ptr<WorkbookData> readXls(std::string_view aBytes, const SheetRowLimit& aLimit = {});
// Dispatches on detectFormat; "not an Excel workbook" for anything else. A sheet whose name an
// earlier sheet has gets " (2)", " (3)", ... appended, the first that no sheet has, and a text
// in renamedSheets, so that every sheet can be found by its name.
std::shared_ptr<WorkbookData> readWorkbook(std::string_view aBytes,
                                           const SheetRowLimit& aLimit = {});

// Reads a workbook from memory and formats every cell text; returns the number of cells read,
// 0 when the reader rejected the bytes with a KvtError. Any other exception escapes. This is the
// entry point of the fuzz targets and of the replay of their saved corpus.
std::size_t exerciseWorkbook(std::string_view aBytes, WorkbookFormat aFormat);

// Appends the UTF-8 encoding of a code point (invalid ones as U+FFFD).
void appendUtf8(std::string& aOut, std::uint32_t aCodePoint);

}  // namespace kvt::excel
