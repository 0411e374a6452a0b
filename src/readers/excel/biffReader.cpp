// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of .xls workbooks: BIFF8 records in the "Workbook" stream of a compound file. Only
// what the cell texts need is read: the sheet list, the shared strings and the cell records.
#include <algorithm>
#include <cstring>
#include <exception>
#include <span>

#include "model/exceptions.h"
#include "model/orderedTasks.h"
#include "readers/excel/compoundFile.h"
#include "readers/excel/workbookData.h"

namespace kvt::excel {

namespace {

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kBof = 0x0809,
};

// BOF records of the BIFF versions before BIFF5.
constexpr std::uint16_t kOldBofs[] = {0x0009, 0x0209, 0x0409};
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::uint32_t kBiffColumns = 256;

bool isCellRecord(std::uint16_t aType) {
  switch (aType) {
    case kNumber:
    case kRk:
    case kMulRk:
    case kLabelSst:
    case kLabel:
    case kRString:
    case kBoolErr:
    case kFormula:
      return true;
    default:
      return false;
  }
}

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(u16(p)) | (static_cast<std::uint32_t>(u16(p + 2)) << 16);
}

double f64(const unsigned char* p) {
  std::uint64_t bits =
      static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

double rkValue(std::uint32_t aRk) {
  double d;
  if (aRk & 2) {
    d = static_cast<double>(static_cast<std::int32_t>(aRk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(aRk & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  return (aRk & 1) ? d / 100.0 : d;
}

// Characters 0x80..0x9F of Windows-1252; 0 where the code page leaves a byte undefined.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Record {
  std::uint16_t type = 0;
  std::span<const unsigned char> data;
};

class RecordReader {
 public:
  RecordReader(std::string_view aStream, std::size_t aOffset)
      : fData(reinterpret_cast<const unsigned char*>(aStream.data())),
        fSize(aStream.size()),
        fPos(aOffset) {}

  // The next record; false at the end of the stream (a few stray bytes at the end are
  // ignored).
  bool next(Record& aRecord) {
    if (fPos + 4 > fSize) return false;
    aRecord.type = u16(fData + fPos);
    const std::uint16_t len = u16(fData + fPos + 2);
    if (fPos + 4 + len > fSize) throw FormatError("record truncated");
    aRecord.data = {fData + fPos + 4, len};
    fPos += 4 + len;
    return true;
  }

  // The type of the next record without reading it; 0 at the end.
  std::uint16_t peekType() const { return fPos + 4 <= fSize ? u16(fData + fPos) : 0; }
  std::size_t position() const { return fPos; }

 private:
  const unsigned char* fData;
  std::size_t fSize;
  std::size_t fPos;
};

// Reads over a record and its CONTINUE records as one byte sequence. Character data split
// across a record boundary restarts with a new option byte that tells the width of what
// follows.
class ContinuedReader {
 public:
  ContinuedReader(std::vector<std::span<const unsigned char>> aSegments, std::uint16_t aCodePage)
      : fSegs(std::move(aSegments)), fCodePage(aCodePage) {}

  bool atEnd() {
    skipEmpty();
    return fSeg >= fSegs.size();
  }

  std::uint8_t u8() {
    skipEmpty();
    if (fSeg >= fSegs.size()) throw FormatError("string data truncated");
    return fSegs[fSeg][fPos++];
  }
  std::uint16_t u16le() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32le() {
    const std::uint32_t lo = u16le();
    return lo | (static_cast<std::uint32_t>(u16le()) << 16);
  }
  void skip(std::uint64_t aCount) {
    while (aCount > 0) {
      skipEmpty();
      if (fSeg >= fSegs.size()) throw FormatError("string data truncated");
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(aCount, fSegs[fSeg].size() - fPos));
      fPos += n;
      aCount -= n;
    }
  }

  // aCount characters, starting in the width aHighByte tells; UTF-8.
  std::string chars(std::size_t aCount, bool aHighByte) {
    std::string out;
    out.reserve(aCount);
    std::uint32_t pendingHigh = 0;  // first half of a surrogate pair
    while (aCount > 0) {
      if (fSeg < fSegs.size() && fPos >= fSegs[fSeg].size()) {
        // Characters continue in the next record behind a fresh option byte.
        ++fSeg;
        fPos = 0;
        if (fSeg >= fSegs.size() || fSegs[fSeg].empty()) throw FormatError("string data truncated");
        aHighByte = (fSegs[fSeg][fPos++] & 1) != 0;
      } else if (fSeg >= fSegs.size()) {
        throw FormatError("string data truncated");
      }
      const auto& seg = fSegs[fSeg];
      if (aHighByte) {
        while (aCount > 0 && fPos + 2 <= seg.size()) {
          const std::uint32_t c = u16(seg.data() + fPos);
          fPos += 2;
          --aCount;
          if (pendingHigh != 0) {
            if (c >= 0xDC00 && c <= 0xDFFF) {
              appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (c - 0xDC00));
              pendingHigh = 0;
              continue;
            }
            appendUtf8(out, 0xFFFD);
            pendingHigh = 0;
          }
          if (c >= 0xD800 && c <= 0xDBFF) {
            pendingHigh = c;
          } else {
            appendUtf8(out, c);
          }
        }
        if (aCount > 0 && fPos + 1 == seg.size()) {
          throw FormatError("string character split across records");
        }
      } else {
        while (aCount > 0 && fPos < seg.size()) {
          appendUtf8(out, singleByte(seg[fPos++]));
          --aCount;
        }
      }
    }
    if (pendingHigh != 0) appendUtf8(out, 0xFFFD);
    return out;
  }

  // Compressed characters are the low bytes of UTF-16 units; a workbook that declares
  // Windows-1252 gets its bytes 0x80..0x9F read as that code page's characters (C1 control
  // characters never occur in sheet texts).
  std::uint32_t singleByte(unsigned char aByte) const {
    if (fCodePage == 1252 && aByte >= 0x80 && aByte < 0xA0 && kCp1252High[aByte - 0x80] != 0) {
      return kCp1252High[aByte - 0x80];
    }
    return aByte;
  }

 private:
  void skipEmpty() {
    while (fSeg < fSegs.size() && fPos >= fSegs[fSeg].size()) {
      ++fSeg;
      fPos = 0;
    }
  }

  std::vector<std::span<const unsigned char>> fSegs;
  std::uint16_t fCodePage;
  std::size_t fSeg = 0;
  std::size_t fPos = 0;
};

// XLUnicodeRichExtendedString: 16-bit count, option byte, optional run count and phonetic
// size, characters, then the skipped formatting runs and phonetic data.
std::string readRichString(ContinuedReader& aIn) {
  const std::uint16_t count = aIn.u16le();
  const std::uint8_t flags = aIn.u8();
  std::uint16_t runs = 0;
  std::uint32_t extSize = 0;
  if (flags & 0x08) runs = aIn.u16le();
  if (flags & 0x04) extSize = aIn.u32le();
  std::string text = aIn.chars(count, (flags & 0x01) != 0);
  aIn.skip(4ull * runs);
  aIn.skip(extSize);
  return text;
}

class BiffReader {
 public:
  // aFileBytes: the size of the file, which sets the budget of what the workbook may hold.
  BiffReader(std::string_view aStream, SheetRowLimit aLimit, std::uint64_t aFileBytes)
      : fStream(aStream), fLimit(std::move(aLimit)), fBudget(aFileBytes) {
    fSstMeter.attach(&fBudget);
  }

  std::shared_ptr<WorkbookData> read() {
    fBook = std::make_shared<WorkbookData>();
    readGlobals();
    readSheets();
    return fBook;
  }

 private:
  struct SheetRef {
    std::size_t index;  // position in the workbook
    std::uint32_t offset;
  };

  static void checkBof(const Record& aRec, std::uint16_t aType) {
    if (std::find(std::begin(kOldBofs), std::end(kOldBofs), aRec.type) != std::end(kOldBofs)) {
      throw FormatError("unsupported Excel version (older than Excel 97)");
    }
    if (aRec.type != kBof || aRec.data.size() < 4)
      throw FormatError("substream without BOF record");
    if (u16(aRec.data.data()) != kBiff8) {
      throw FormatError("unsupported Excel version (older than Excel 97)");
    }
    if (aType != 0 && u16(aRec.data.data() + 2) != aType) {
      throw FormatError("sheet substream of the wrong kind");
    }
  }

  static std::vector<std::span<const unsigned char>> withContinues(RecordReader& aIn,
                                                                   const Record& aFirst) {
    std::vector<std::span<const unsigned char>> segs{aFirst.data};
    Record cont;
    while (aIn.peekType() == kContinue && aIn.next(cont)) segs.push_back(cont.data);
    return segs;
  }

  void readGlobals() {
    RecordReader in(fStream, 0);
    Record rec;
    if (!in.next(rec)) throw FormatError("empty workbook stream");
    checkBof(rec, 0x0005);
    while (in.next(rec)) {
      const auto* d = rec.data.data();
      const std::size_t n = rec.data.size();
      switch (rec.type) {
        case kEof:
          return;
        case kFilePass:
          throw FormatError("encrypted workbook");
        case kCodePage:
          if (n >= 2) fCodePage = u16(d);
          break;
        case kBoundSheet: {
          if (n < 8) throw FormatError("BOUNDSHEET record too short");
          const std::uint32_t offset = u32(d);
          const std::uint8_t kind = d[5];
          // ShortXLUnicodeString: the count and option byte are at 6 and 7.
          const std::uint8_t count = d[6];
          const std::uint8_t flags = d[7];
          ContinuedReader chars({rec.data.subspan(8)}, fCodePage);
          std::string text = chars.chars(count, (flags & 1) != 0);
          if (kind == 0) {
            SheetData sheet;
            sheet.name = std::move(text);
            fSheets.push_back({fBook->sheets.size(), offset});
            fBook->sheets.push_back(std::move(sheet));
          }
          break;
        }
        case kSst: {
          ContinuedReader sst(withContinues(in, rec), fCodePage);
          sst.skip(4);
          const std::uint32_t unique = sst.u32le();
          // Never trust the count for the allocation: every string takes at least 3 bytes.
          fSst.reserve(std::min<std::size_t>(unique, n / 3 + 1));
          for (std::uint32_t i = 0; i < unique && !sst.atEnd(); ++i) {
            std::string text = readRichString(sst);
            fSstMeter.add(sizeof(std::uint32_t) + textBytes(text));
            fSst.push_back(fBook->addString(std::move(text)));
          }
          break;
        }
        default:
          break;
      }
    }
    throw FormatError("workbook globals without EOF record");
  }

  // The sheets in the order of their offsets, each parsed on a worker thread into a sheet of
  // its own; the checks between neighbours and every error follow in that order.
  void readSheets() {
    std::vector<SheetRef> order = fSheets;
    std::sort(order.begin(), order.end(),
              [](const SheetRef& a, const SheetRef& b) { return a.offset < b.offset; });
    struct ParsedSheet {
      SheetData sheet;
      SheetTexts texts;
      std::size_t end = 0;
      std::exception_ptr error;
    };
    std::vector<SheetTexts> texts(fBook->sheets.size());
    std::size_t parsedUpTo = 0;
    const unsigned threads = conversionThreads();
    runOrdered<ParsedSheet>(
        order.size(), threads, 2 * static_cast<std::size_t>(threads),
        [&](std::size_t i) {
          const SheetRef& ref = order[i];
          ParsedSheet parsed;
          if (ref.offset >= fStream.size()) return parsed;  // refused below, in order
          try {
            parsed.sheet.meter.attach(&fBudget);
            parsed.texts.meter.attach(&fBudget);
            const std::uint32_t rows = fLimit ? fLimit(fBook->sheets[ref.index].name) : kMaxRows;
            parsed.end = readSheet(parsed.sheet, parsed.texts, ref.offset, rows);
            parsed.sheet.finish();
          } catch (const FormatError& e) {
            parsed.error = std::make_exception_ptr(
                FormatError("sheet '" + fBook->sheets[ref.index].name + "': " + e.what()));
          } catch (...) {
            parsed.error = std::current_exception();
          }
          return parsed;
        },
        [&](std::size_t i, ParsedSheet aParsed) {
          const SheetRef& ref = order[i];
          if (ref.offset >= fStream.size()) throw FormatError("sheet offset outside the workbook");
          if (ref.offset < parsedUpTo) throw FormatError("sheet substreams overlap");
          if (aParsed.error) std::rethrow_exception(aParsed.error);
          parsedUpTo = aParsed.end;
          SheetData& sheet = fBook->sheets[ref.index];
          sheet.cells = std::move(aParsed.sheet.cells);
          sheet.firstRow = aParsed.sheet.firstRow;
          sheet.lastRow = aParsed.sheet.lastRow;
          sheet.firstCol = aParsed.sheet.firstCol;
          sheet.lastCol = aParsed.sheet.lastCol;
          texts[ref.index] = std::move(aParsed.texts);
          return true;
        });
    for (std::size_t i = 0; i < fBook->sheets.size(); ++i) {
      adoptSheetTexts(*fBook, fBook->sheets[i], std::move(texts[i]));
    }
  }

  static void addText(SheetData& aSheet, SheetTexts& aTexts, std::uint32_t aRow, std::uint32_t aCol,
                      std::string aText) {
    if (aText.empty()) return;
    aSheet.addText(aRow, aCol, aTexts.add(std::move(aText)));
  }

  // The number of cells the worksheet substream at aOffset holds at most, counted over its
  // record headers so that the sheet's cells are allocated once. Damage stops the count; the
  // reading itself reports it.
  std::size_t countCells(std::uint32_t aOffset) const {
    std::size_t count = 0;
    try {
      RecordReader in(fStream, aOffset);
      Record rec;
      int depth = 0;
      while (in.next(rec)) {
        if (rec.type == kBof) {
          ++depth;
        } else if (rec.type == kEof) {
          if (--depth <= 0) break;
        } else if (depth == 1 && rec.type == kMulRk) {
          count += rec.data.size() >= 6 ? (rec.data.size() - 6) / 6 : 0;
        } else if (depth == 1 && isCellRecord(rec.type)) {
          ++count;
        }
      }
    } catch (const FormatError&) {
    }
    return count;
  }

  // Reads the cells of one worksheet substream, its own texts into aTexts (the workbook is only
  // read); returns the stream position after it. Cells of rows from aRowLimit on are skipped.
  std::size_t readSheet(SheetData& aSheet, SheetTexts& aTexts, std::uint32_t aOffset,
                        std::uint32_t aRowLimit) const {
    // A head read stops early; only a whole sheet is worth counting first.
    if (aRowLimit >= kMaxRows) aSheet.cells.reserve(countCells(aOffset));
    RecordReader in(fStream, aOffset);
    Record rec;
    if (!in.next(rec)) throw FormatError("sheet substream truncated");
    checkBof(rec, kWorksheetSubstream);
    int depth = 1;
    bool pendingString = false;
    std::uint32_t pendingRow = 0;
    std::uint32_t pendingCol = 0;
    while (depth > 0 && in.next(rec)) {
      const auto* d = rec.data.data();
      const std::size_t n = rec.data.size();
      if (rec.type == kBof) {
        ++depth;  // an embedded chart or similar substream
        continue;
      }
      if (rec.type == kEof) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      if (n < 4) continue;
      const std::uint32_t row = u16(d);
      const std::uint32_t col = u16(d + 2);
      if (col >= kBiffColumns && isCellRecord(rec.type)) {
        throw FormatError("cell beyond the last column of the sheet");
      }
      // Cells come in blocks of rows in ascending order: the first cell at or beyond the limit
      // ends the reading.
      if (row >= aRowLimit && isCellRecord(rec.type)) break;
      switch (rec.type) {
        case kNumber:
          if (n < 14) throw FormatError("NUMBER record too short");
          aSheet.addNumber(row, col, f64(d + 6));
          break;
        case kRk:
          if (n < 10) throw FormatError("RK record too short");
          aSheet.addNumber(row, col, rkValue(u32(d + 6)));
          break;
        case kMulRk: {
          if (n < 6) throw FormatError("MULRK record too short");
          const std::size_t count = (n - 6) / 6;
          for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t c = col + static_cast<std::uint32_t>(i);
            if (c >= kBiffColumns) throw FormatError("MULRK record beyond the last column");
            aSheet.addNumber(row, c, rkValue(u32(d + 4 + 6 * i + 2)));
          }
          break;
        }
        case kLabelSst: {
          if (n < 10) throw FormatError("LABELSST record too short");
          const std::uint32_t idx = u32(d + 6);
          if (idx >= fSst.size()) throw FormatError("shared string index out of range");
          if (!fBook->strings[fSst[idx]].empty()) aSheet.addText(row, col, fSst[idx]);
          break;
        }
        case kLabel:
        case kRString: {
          if (n < 9) throw FormatError("LABEL record too short");
          ContinuedReader s({rec.data.subspan(9)}, fCodePage);
          addText(aSheet, aTexts, row, col, s.chars(u16(d + 6), (d[8] & 1) != 0));
          break;
        }
        case kBoolErr:
          if (n < 8) throw FormatError("BOOLERR record too short");
          if (d[7]) {
            aSheet.addError(row, col, d[6]);
          } else {
            aSheet.addBoolean(row, col, d[6] != 0);
          }
          break;
        case kFormula: {
          if (n < 14) throw FormatError("FORMULA record too short");
          const unsigned char* v = d + 6;
          pendingString = false;
          if (v[6] == 0xFF && v[7] == 0xFF) {
            switch (v[0]) {
              case 0:  // text, in the STRING record that follows
                pendingString = true;
                pendingRow = row;
                pendingCol = col;
                break;
              case 1:
                aSheet.addBoolean(row, col, v[2] != 0);
                break;
              case 2:
                aSheet.addError(row, col, v[2]);
                break;
              default:  // empty text
                break;
            }
          } else {
            aSheet.addNumber(row, col, f64(v));
          }
          break;
        }
        case kString:
          if (pendingString) {
            ContinuedReader s(withContinues(in, rec), fCodePage);
            const std::uint16_t count = s.u16le();
            const bool high = (s.u8() & 1) != 0;
            addText(aSheet, aTexts, pendingRow, pendingCol, s.chars(count, high));
            pendingString = false;
          }
          break;
        default:
          break;
      }
    }
    return in.position();
  }

  std::string_view fStream;
  SheetRowLimit fLimit;
  std::shared_ptr<WorkbookData> fBook;
  std::uint16_t fCodePage = 1200;
  std::vector<std::uint32_t> fSst;
  std::vector<SheetRef> fSheets;
  ReadBudget fBudget;
  BudgetMeter fSstMeter;
};

}  // namespace

std::shared_ptr<WorkbookData> readXls(std::string_view aBytes, const SheetRowLimit& aLimit) {
  CompoundFile file(aBytes);
  std::string copy;
  const auto stream = file.readRootStream({"Workbook", "Book"}, copy);
  if (!stream) throw FormatError("no workbook stream in the compound file");
  return BiffReader(*stream, aLimit, aBytes.size()).read();
}

}  // namespace kvt::excel
