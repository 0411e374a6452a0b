#include "readers/csvCurveLoader.h"

#include <algorithm>
#include <cstring>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/stringTokenizer.h"

namespace kvt {

namespace {

std::function<void(std::string_view)>& traceHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

// Iterates over the lines of a text; lines end at CR LF, LF or CR.
class TLineReader {
 public:
  explicit TLineReader(std::string_view aText) : fText(aText) {}

  bool next(std::string_view& aLine) {
    if (fPos >= fText.size()) return false;
    const char* begin = fText.data() + fPos;
    const char* end = fText.data() + fText.size();
    const char* p = begin;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    aLine = std::string_view(begin, static_cast<size_t>(p - begin));
    if (p < end) {
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;  // CR LF is one line end
      ++p;
    }
    fPos = static_cast<size_t>(p - fText.data());
    ++fLineNumber;
    return true;
  }

  size_t lineNumber() const { return fLineNumber; }

 private:
  std::string_view fText;
  size_t fPos = 0;
  size_t fLineNumber = 0;
};

// Decodes one UTF-8 sequence at aText[i]; returns the code point and advances i. Invalid
// bytes count as U+FFFD (the text has been validated or converted before).
char32_t nextCodePoint(std::string_view aText, size_t& i) {
  auto b = static_cast<unsigned char>(aText[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int len = (b >= 0xF0) ? 4 : (b >= 0xE0) ? 3 : (b >= 0xC0) ? 2 : 1;
  if (len == 1 || i + static_cast<size_t>(len) > aText.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(aText[i + k]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

// Whether a code point is a letter. Latin-1 is decided exactly; above it, everything except
// the punctuation, symbol and private-use blocks counts as a letter, which is what column
// titles and units in any script need.
bool isLetter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c < 0x100) {
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
  }
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, math, boxes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xE000 && c <= 0xF8FF) return false;  // private use
  if (c >= 0xFE00 && c <= 0xFE6F) return false;  // variation selectors, small forms
  if (c == 0xFEFF || c == 0xFFFD) return false;
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width punctuation and digits
  return true;
}

// A line on top of the file is header when it holds a letter other than e, E, N and a, holds
// no digit, or starts with a character that cannot begin a number ("-----", "// ...").
bool isHeaderLine(std::string_view aLine) {
  std::string_view t = trimText(aLine);
  char first = t.front();
  bool canStartNumber = (first >= '0' && first <= '9') || first == '+' || first == '-' ||
                        first == '.' || first == ',' || first == 'N';
  if (!canStartNumber) return true;
  bool digit = false;
  for (size_t i = 0; i < t.size();) {
    char32_t c = nextCodePoint(t, i);
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != 'e' && c != 'E' && c != 'N' && c != 'a' && isLetter(c)) {
      return true;
    }
  }
  return !digit;
}

std::string_view chooseSeparator(std::string_view aLine) {
  for (std::string_view sep : {"\t", ";", " ", ","}) {
    if (aLine.find(sep) != std::string_view::npos) return sep;
  }
  return std::string_view();
}

}  // namespace

void setCsvTraceHook(std::function<void(std::string_view)> aHook) {
  traceHook() = std::move(aHook);
}

TColumns TCurveLoaderCSV::loadFile(const std::string& aFileName) {
  std::string bytes;
  if (!readWholeFile(aFileName, bytes)) {
    throw FileError(describeFileError("cannot open", aFileName, ENOENT));
  }
  return loadText(std::move(bytes), aFileName);
}

TColumns TCurveLoaderCSV::loadText(std::string aBytes, const std::string& aFileName) {
  decodeToUtf8(aBytes);
  const std::string_view text(aBytes);
  // Text exports never hold NUL bytes; workbooks and other binary files always do.
  if (text.find('\0') != std::string_view::npos) {
    throw FormatError("'" + aFileName + "': not a text file (it holds binary data)");
  }

  // Drop the header lines.
  TLineReader lines(text);
  std::string_view first;
  bool found = false;
  bool traced = false;
  while (lines.next(first)) {
    if (!traced && traceHook()) traceHook()(first);
    traced = true;
    if (trimText(first).empty()) continue;
    if (isHeaderLine(first)) {
      traced = false;
      continue;
    }
    found = true;
    break;
  }
  if (!found) {
    throw FormatError("'" + aFileName +
                      "': no data line found (the file is empty or holds only "
                      "header lines)");
  }

  const std::string_view separator = chooseSeparator(first);
  std::vector<std::string_view> tokens;
  tokenizeView(first, separator, tokens);
  TColumns columns(tokens.size());

  // Reserve for the remaining lines, so that large files fill their columns without
  // repeated reallocation.
  const size_t remaining = text.size() - static_cast<size_t>(first.data() - text.data());
  const size_t estimatedLines =
      static_cast<size_t>(std::count(first.data(), first.data() + remaining, '\n')) + 1;
  // Every field takes at least two bytes of the text (a character and a separator), which
  // bounds what is reserved however wide the first line is.
  const size_t reservePerColumn = std::min(estimatedLines, remaining / (2 * columns.size()) + 1);
  for (auto& c : columns) c.reserve(reservePerColumn);

  std::string_view line = first;
  do {
    if (trimText(line).empty()) continue;
    tokenizeView(line, separator, tokens);
    if (tokens.size() > columns.size()) {
      throw RangeError("'" + aFileName + "': line " + std::to_string(lines.lineNumber()) + " has " +
                       std::to_string(tokens.size()) + " fields, but the first data line has " +
                       std::to_string(columns.size()));
    }
    for (size_t j = 0; j < tokens.size(); ++j) {
      columns[j].push_back(stringToDoubleDef(tokens[j], 0.0));
    }
  } while (lines.next(line));
  return columns;
}

}  // namespace kvt
