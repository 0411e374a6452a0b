// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/csvCurveLoader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "model/largeBuffers.h"
#include "model/numberText.h"
#include "readers/stringTokenizer.h"
#include "readers/textTable.h"

namespace kvt {

namespace {

std::function<void(std::string_view)>& traceHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

// Turns complete lines of UTF-8 text into the table, block after block: header lines on top,
// then data lines split into fields.
class TTableParser {
 public:
  TTableParser(const std::string& aFileName, TTextTable& aTable, std::size_t aFirstLine = 1,
               bool aHeaderLinesAreText = false, const std::vector<bool>* aWanted = nullptr)
      : fFileName(aFileName),
        fTable(aTable),
        fHeaderLinesAreText(aHeaderLinesAreText),
        fAllWanted(aWanted == nullptr),
        fLineNumber(aFirstLine - 1) {
    if (aWanted != nullptr) fWanted.assign(aWanted->begin(), aWanted->end());
  }

  bool inHeader() const { return !fHaveData; }
  bool failed() const { return !fError.empty(); }

  // Reads the complete lines at the start of aText (all of it when aFinal) and returns how
  // many bytes they took. A line ending in CR at the very end waits for the next block, which
  // may start with its LF. aRemainingBytes bounds what is still to come, for reserving.
  std::size_t feed(std::string_view aText, bool aFinal, std::size_t aRemainingBytes) {
    std::size_t pos = 0;
    const std::size_t n = aText.size();
    const char* base = aText.data();
    while (pos < n && !failed()) {
      if (fHaveData && fTrailingLines == 0) {
        // Most data lines are split, converted and passed over in one go.
        if (const char* lineEnd = addPlainLine(base + pos, base + n, false)) {
          ++fLineNumber;
          std::size_t next = static_cast<std::size_t>(lineEnd - base) + 1;
          if (*lineEnd == '\r' && base[next] == '\n') ++next;
          pos = next;
          continue;
        }
      }
      std::size_t end = pos;
      while (end < n && base[end] != '\n' && base[end] != '\r') ++end;
      std::size_t next = end + 1;
      if (end == n) {
        if (!aFinal) break;
        next = n;
      } else if (base[end] == '\r') {
        if (end + 1 == n && !aFinal) break;
        if (end + 1 < n && base[end + 1] == '\n') ++next;
      }
      ++fLineNumber;
      const std::string_view line(base + pos, end - pos);
      if (fHaveData) {
        addDataLine(line);
      } else {
        headerLine(line, aRemainingBytes + (n - std::min(next, n)));
      }
      pos = std::min(next, n);
    }
    return pos;
  }

  // After the last block: the error of a bad line, or the check that data was found.
  void finish() {
    if (failed()) throw RangeError(fError);
    fTable.footerLines = fTrailingLines;
    fTable.firstFooterLine = fFirstTrailingLine;
    for (std::size_t c = 0; c < fEmptyInColumn.size() && c < fTable.columns.size(); ++c) {
      const auto [count, first] = fEmptyInColumn[c];
      if (count == 0 || count == fTable.columns[c].size()) continue;
      fTable.emptyFields += count;
      if (fTable.firstEmptyLine == 0 || first < fTable.firstEmptyLine)
        fTable.firstEmptyLine = first;
    }
    if (!fHaveData) {
      throw FormatError("'" + fFileName +
                        "': no data line found (the file is empty or holds only "
                        "header lines)");
    }
  }

 private:
  void headerLine(std::string_view aLine, std::size_t aRemainingBytes) {
    if (!fTraced && traceHook()) traceHook()(aLine);
    fTraced = true;
    if (trimText(aLine).empty()) return;
    // A line of values whose others are placeholders ("3\tn/a\t5") is data, no header.
    if (isHeaderLine(aLine) && !isPlaceholderDataLine(aLine, dataSeparator(aLine))) {
      fTraced = false;
      return;
    }
    fHaveData = true;
    fSeparatorChar = dataSeparator(aLine);
    fSeparator = fSeparatorChar == '\0' ? std::string_view() : std::string_view(&fSeparatorChar, 1);
    std::vector<std::string_view> tokens;
    tokenizeView(aLine, fSeparator, tokens, kMaxTextColumns);
    if (tokens.size() > kMaxTextColumns) {
      fError = "'" + fFileName + "': line " + std::to_string(fLineNumber) + " has more than " +
               std::to_string(kMaxTextColumns) + " fields: no table of curves";
      return;
    }
    fTable.columns.assign(tokens.size(), {});
    // Every field takes at least two bytes of the text (a character and a separator), which
    // bounds what is reserved however wide the first line is. Pages that stay unused are
    // never touched.
    const std::size_t perColumn = aRemainingBytes / (2 * tokens.size()) + 2;
    for (auto& c : fTable.columns) {
      c.reserve(perColumn);
      if (c.capacity() * sizeof(double) >= kLargeBufferBytes) {
        adviseHugePages(c.data(), c.capacity() * sizeof(double));
      }
    }
    addDataLine(aLine);
  }

  bool isWanted(std::size_t aColumn) const {
    return fAllWanted || aColumn == 0 || (aColumn < fWanted.size() && fWanted[aColumn] != 0);
  }

  void addField(std::string_view aToken) {
    if (fField >= fTable.columns.size() || !isWanted(fField)) {
      ++fField;
      return;
    }
    double value = 0.0;
    if (aToken.empty()) {
      // Counted where the column holds numbers elsewhere: a value missing, read as 0.
      if (fEmptyInColumn.size() <= fField) fEmptyInColumn.resize(fField + 1, {0, 0});
      if (fEmptyInColumn[fField].first++ == 0) fEmptyInColumn[fField].second = fLineNumber;
    } else if (!tryStringToDouble(aToken, value)) {
      value = 0.0;
      if (fTable.replacedFields++ == 0) fTable.firstReplacedLine = fLineNumber;
      if (isNumberOutOfRange(aToken) && fTable.outOfRangeFields++ == 0) {
        fTable.firstOutOfRangeLine = fLineNumber;
      }
    }
    fTable.columns[fField++].push_back(value);
  }

  // The usual data line in one pass: as many plain numbers as there are columns, each right
  // after the line start or a separator and right before the next separator or the line end.
  // With aWholeLine, [p, aEnd) is the line; otherwise aEnd ends the buffer, and the line must
  // end (CR or LF) before it, a CR not as its last byte (an LF may follow in the next block).
  // Returns where the line ends; nullptr, with nothing appended, for any other line, which then
  // takes the general way.
  const char* addPlainLine(const char* p, const char* aEnd, bool aWholeLine) {
    const std::size_t columns = fTable.columns.size();
    if (fSeparator.size() != 1 || p == aEnd || columns == 0) return nullptr;
    const char sep = fSeparator.front();
    std::size_t field = 0;
    for (;;) {
      double value = 0.0;
      const bool wanted = isWanted(field);
      std::from_chars_result res{p, std::errc::invalid_argument};
      if (field < columns && startsPlainNumber(p, aEnd)) {
        if (wanted) {
          res = std::from_chars(p, aEnd, value);
        } else {
          // A column no channel reads is passed over: only its end is looked for.
          const char* q = p + 1;
          while (q != aEnd && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E' ||
                               *q == '-' || *q == '+')) {
            ++q;
          }
          res = {q, std::errc()};
        }
      }
      if (res.ec != std::errc()) break;
      const char* const q = res.ptr;
      if (q != aEnd && *q == sep && q + 1 != aEnd) {
        if (wanted) fTable.columns[field].push_back(value);
        ++field;
        p = q + 1;
        continue;
      }
      const bool ends =
          aWholeLine ? q == aEnd : q != aEnd && (*q == '\n' || (*q == '\r' && q + 1 != aEnd));
      if (!ends || field + 1 != columns) break;
      if (wanted) fTable.columns[field].push_back(value);
      return q;
    }
    for (std::size_t c = 0; c < field; ++c) {
      if (isWanted(c)) fTable.columns[c].pop_back();
    }
    return nullptr;
  }

  // A data line that is not one of plain numbers. A line none of whose fields is a number is
  // no point; a header line by the header-line rule that holds a number (a footer such as
  // "Fmax: 5.2 mN") waits: a data line after it makes it a point (its other fields 0), the end
  // of the file a line of the footer, which is not read.
  void addDataLine(std::string_view aLine) {
    if (fTrailingLines == 0 && addPlainLine(aLine.data(), aLine.data() + aLine.size(), true)) {
      return;
    }
    if (trimText(aLine).empty()) return;
    tokenizeView(aLine, fSeparator, fTokens, kMaxTextColumns);
    bool anyNumber = false;
    bool allNumbers = true;
    // As isPlaceholderDataLine: a number read and no text but placeholders.
    bool readNumber = false;
    bool placeholdersOnly = true;
    for (std::string_view token : fTokens) {
      if (token.empty()) continue;
      double value = 0.0;
      const bool read = tryStringToDouble(token, value);
      const bool number = read || isNumberOutOfRange(token);
      anyNumber = anyNumber || number;
      allNumbers = allNumbers && number;
      readNumber = readNumber || read;
      placeholdersOnly = placeholdersOnly && (read || isPlaceholderText(token));
    }
    const bool textual = !allNumbers && isHeaderLine(aLine) && !(readNumber && placeholdersOnly);
    if (!anyNumber || (fHeaderLinesAreText && textual)) {
      noteTrailing();
      if (fTrailingText++ == 0) fFirstTrailingText = fLineNumber;
      return;
    }
    if (textual) {
      noteTrailing();
      fPending.emplace_back(fLineNumber, std::string(aLine));
      return;
    }
    if (fTrailingLines > 0) {
      const std::vector<std::string_view> current = fTokens;
      takeTrailing();
      if (failed()) return;
      fTokens = current;
    }
    appendTokens();
  }

  void noteTrailing() {
    if (fTrailingLines++ == 0) fFirstTrailingLine = fLineNumber;
  }

  // A data line follows the lines since the last one: those without a number are counted as
  // text lines, the others become points.
  void takeTrailing() {
    if (fTrailingLines == 0) return;
    if (fTrailingText > 0) {
      if (fTable.textLines == 0) fTable.firstTextLine = fFirstTrailingText;
      fTable.textLines += fTrailingText;
    }
    const std::size_t current = fLineNumber;
    std::vector<std::pair<std::size_t, std::string>> pending;
    pending.swap(fPending);
    for (const auto& [number, text] : pending) {
      fLineNumber = number;
      tokenizeView(text, fSeparator, fTokens, kMaxTextColumns);
      appendTokens();
      if (failed()) break;
    }
    fLineNumber = current;
    fTrailingLines = fTrailingText = 0;
    fFirstTrailingLine = fFirstTrailingText = 0;
  }

  // Appends the fields in fTokens as the next point.
  void appendTokens() {
    fField = 0;
    for (std::string_view token : fTokens) addField(token);
    if (fField > fTable.columns.size()) {
      fError = "'" + fFileName + "': line " + std::to_string(fLineNumber) + " has " +
               std::to_string(fField) + " fields, but the first data line has " +
               std::to_string(fTable.columns.size());
    } else if (fField < fTable.columns.size() && fTable.shortLines++ == 0) {
      fTable.firstShortLine = fLineNumber;
    }
  }

  const std::string& fFileName;
  TTextTable& fTable;
  bool fHeaderLinesAreText = false;
  bool fAllWanted = true;
  std::vector<unsigned char> fWanted;  // by column (from 0): read; beyond its end: not read
  bool fHaveData = false;
  bool fTraced = false;
  char fSeparatorChar = '\0';
  std::string_view fSeparator;  // views fSeparatorChar
  std::size_t fLineNumber = 0;
  std::size_t fField = 0;
  std::string fError;
  std::vector<std::string_view> fTokens;
  // The lines since the last data line that are no data line: all of them, and those among
  // them without a number; the others wait in fPending (line number and text).
  std::size_t fTrailingLines = 0, fFirstTrailingLine = 0;
  std::size_t fTrailingText = 0, fFirstTrailingText = 0;
  std::vector<std::pair<std::size_t, std::string>> fPending;
  // By column: the empty fields and the line of the first.
  std::vector<std::pair<std::size_t, std::size_t>> fEmptyInColumn;
};

[[noreturn]] void throwBinary(const std::string& aFileName) {
  throw FormatError("'" + aFileName + "': not a text file (it holds binary data)");
}

bool hasNul(std::string_view aText) {
  return std::memchr(aText.data(), '\0', aText.size()) != nullptr;
}

bool hasHighByte(std::string_view aText) {
  return std::any_of(aText.begin(), aText.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Reads a text file block by block into the parser. The encoding follows the rules of
// decodeToUtf8, and UTF-16 without byte-order mark is recognised by its NUL bytes. Without a
// mark, the choice between UTF-8 and Windows-1252 only matters for the header lines (data
// fields with such bytes are no numbers either way), so it is made when a header line holds
// a byte above 127: then the whole file decides, as in decodeToUtf8.
class TBlockLoader {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  TBlockLoader(const std::string& aFileName, TFileReader& aFile, TTableParser& aParser)
      : fFileName(aFileName), fFile(aFile), fParser(aParser) {}

  void run() {
    std::string raw(kBlock, '\0');
    std::size_t rawUsed = fFile.read(raw.data(), raw.size());
    std::size_t consumed = rawUsed;  // bytes of the file read so far
    std::string_view first(raw.data(), rawUsed);
    std::size_t skip = 0;
    bool wide = false;
    bool bigEndian = false;
    if (first.substr(0, 3) == "\xEF\xBB\xBF") {
      skip = 3;
      fDecided = true;  // UTF-8 by its mark
    } else if (hasUtf16Mark(first)) {
      skip = 2;
      wide = true;
      bigEndian = first[0] == '\xFE';
    } else if (looksLikeUtf16(first, bigEndian)) {
      wide = true;
    }

    std::string text;  // UTF-16 files: lines waiting for the parser, in UTF-8
    std::size_t rawStart = skip;
    std::size_t newFrom = 0;  // where the bytes of the last read start in raw
    bool eof = rawUsed == 0;
    for (;;) {
      const std::string_view fresh(raw.data() + rawStart, rawUsed - rawStart);
      if (wide) {
        const std::size_t textBefore = text.size();
        const std::size_t used = appendUtf16AsUtf8(fresh, bigEndian, eof, text);
        // A trailing odd byte or high surrogate goes to the front of the next block.
        std::memmove(raw.data(), raw.data() + rawStart + used, fresh.size() - used);
        rawUsed = fresh.size() - used;
        if (hasNul(std::string_view(text).substr(textBefore))) throwBinary(fFileName);
        // After a bad line only the NUL check goes on, so a binary file is still called so.
        text.erase(0, fParser.failed() ? text.size() : feedParser(text, eof, consumed));
      } else {
        // 8-bit text is parsed where it was read; the start of a line that runs on stays at
        // the front of the buffer for the next block.
        if (hasNul(std::string_view(raw.data() + newFrom, rawUsed - newFrom))) {
          throwBinary(fFileName);
        }
        const std::size_t used = fParser.failed() ? fresh.size() : feedParser(fresh, eof, consumed);
        std::memmove(raw.data(), fresh.data() + used, fresh.size() - used);
        rawUsed = fresh.size() - used;
        if (rawUsed == raw.size()) raw.resize(2 * raw.size());  // a line longer than the buffer
      }
      rawStart = 0;
      newFrom = rawUsed;
      if (eof) break;
      const std::size_t got = fFile.read(raw.data() + rawUsed, raw.size() - rawUsed);
      rawUsed += got;
      consumed += got;
      eof = got == 0;
    }
  }

 private:
  // Feeds the complete lines of aText to the parser; the bytes they took.
  std::size_t feedParser(std::string_view aText, bool aEof, std::size_t aConsumed) {
    const std::size_t remaining =
        fFile.sizeAtOpen() > aConsumed ? fFile.sizeAtOpen() - aConsumed : 0;
    std::string_view view(aText);
    std::string converted;
    if (!fDecided && fParser.inHeader() && hasHighByte(view)) decide(aConsumed - aText.size());
    if (fCp1252 && fParser.inHeader()) {
      // Header lines need their characters; data lines only their ASCII bytes.
      appendCp1252AsUtf8(view, converted);
      const std::size_t used = fParser.feed(converted, aEof, remaining);
      // Map the converted length back to the bytes it came from: both hold the same lines.
      std::size_t lines = 0;
      for (std::size_t i = 0; i < used; ++i) lines += converted[i] == '\n' || converted[i] == '\r';
      std::size_t from = 0;
      for (std::size_t i = 0; i < aText.size() && lines > 0; ++i) {
        if (aText[i] == '\n' || aText[i] == '\r') --lines;
        from = i + 1;
      }
      if (used == converted.size()) from = aText.size();
      return from;
    }
    return fParser.feed(view, aEof, remaining);
  }

  // Decides between UTF-8 and Windows-1252 for a file without byte-order mark: the file is
  // UTF-8 when all of it is, from aOffset on (what came before was checked already).
  void decide(std::size_t aOffset) {
    fDecided = true;
    std::string block(kBlock + 4, '\0');
    std::size_t carry = 0;
    for (std::size_t offset = aOffset;;) {
      const std::size_t got = fFile.readAt(block.data() + carry, kBlock, offset);
      offset += got;
      std::size_t length = carry + got;
      if (got == 0) {
        fCp1252 = !isValidUtf8(std::string_view(block.data(), length));
        return;
      }
      // Keep an incomplete sequence at the end for the next round.
      std::size_t cut = length;
      for (std::size_t k = 1; k <= 3 && k <= length; ++k) {
        const auto b = static_cast<unsigned char>(block[length - k]);
        if (b >= 0xC0) {
          cut = length - k;
          break;
        }
        if (b < 0x80) break;
      }
      if (!isValidUtf8(std::string_view(block.data(), cut))) {
        fCp1252 = true;
        return;
      }
      carry = length - cut;
      std::memmove(block.data(), block.data() + cut, carry);
    }
  }

  const std::string& fFileName;
  TFileReader& fFile;
  TTableParser& fParser;
  bool fDecided = false;
  bool fCp1252 = false;
};

}  // namespace

void setCsvTraceHook(std::function<void(std::string_view)> aHook) {
  traceHook() = std::move(aHook);
}

TTextTable TCurveLoaderCSV::loadTable(const std::string& aFileName, bool aHeaderLinesAreText,
                                      const std::vector<bool>* aWanted) {
  TFileReader file;
  // Read block by block: any size the disk holds.
  if (!file.open(aFileName, kAnyFileSize)) {
    throw FileError(describeFileError("cannot open", aFileName, ENOENT));
  }
  TTextTable table;
  TTableParser parser(aFileName, table, 1, aHeaderLinesAreText, aWanted);
  TBlockLoader(aFileName, file, parser).run();
  parser.finish();
  return table;
}

TColumns TCurveLoaderCSV::loadFile(const std::string& aFileName) {
  return loadTable(aFileName).columns;
}

TTextTable TCurveLoaderCSV::loadTableFromText(std::string aBytes, const std::string& aFileName) {
  decodeTextFileToUtf8(aBytes);
  // Text exports never hold NUL bytes; workbooks and other binary files always do.
  if (hasNul(aBytes)) throwBinary(aFileName);
  return parseUtf8(aBytes, aFileName);
}

TTextTable TCurveLoaderCSV::parseUtf8(std::string_view aText, const std::string& aFileName,
                                      std::size_t aFirstLine, bool aHeaderLinesAreText) {
  TTextTable table;
  TTableParser parser(aFileName, table, aFirstLine, aHeaderLinesAreText);
  parser.feed(aText, true, aText.size());
  parser.finish();
  return table;
}

TColumns TCurveLoaderCSV::loadText(std::string aBytes, const std::string& aFileName) {
  return loadTableFromText(std::move(aBytes), aFileName).columns;
}

}  // namespace kvt
