// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/textTable.h"

#include "model/asciiCase.h"

#include <cerrno>

#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/stringTokenizer.h"

namespace kvt {

namespace {

// Decodes one UTF-8 sequence at aText[i]; returns the code point and advances i. Invalid
// bytes count as U+FFFD (the text has been validated or converted before).
char32_t nextCodePoint(std::string_view aText, size_t& i) {
  auto b = static_cast<unsigned char>(aText[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte gives the length; a stray continuation byte (0x80 to 0xBF) falls through to 1
  // and is treated as invalid below.
  int len = (b >= 0xF0) ? 4 : (b >= 0xE0) ? 3 : (b >= 0xC0) ? 2 : 1;
  // A sequence cut off by the end of the text gives up one byte only. As i advances on every path,
  // a caller's loop over the text ends.
  if (len == 1 || i + static_cast<size_t>(len) > aText.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9, 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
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

}  // namespace

TTextLines::TTextLines(std::string aBytes) : fText(std::move(aBytes)) {
  // Decoding comes before index(), because the line offsets and the size limit apply to the UTF-8
  // text, not to the raw bytes.
  fEncoding = decodeTextFileToUtf8(fText);
  index();
}

TTextLines TTextLines::readFile(const std::string& aFileName) {
  std::string bytes;
  if (!readWholeFile(aFileName, bytes)) {
    throw FileError(describeFileError("cannot open", aFileName, ENOENT));
  }
  return TTextLines(std::move(bytes));
}

void TTextLines::index() {
  // Checked before any offset is stored: the largest one is the text's size, so the 32-bit casts
  // below cannot truncate.
  if (fText.size() > UINT32_MAX) throw FormatError("a text of more than 4 GiB is not read");
  fStarts.assign(1, 0);
  std::size_t crlf = 0, cr = 0, lf = 0;
  const std::size_t n = fText.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = fText[i];
    if (c == '\r') {
      if (i + 1 < n && fText[i + 1] == '\n') {
        ++crlf;
        // Skips the LF of the pair, which would otherwise count as a second, empty line.
        ++i;
      } else {
        ++cr;
      }
      fStarts.push_back(static_cast<std::uint32_t>(i + 1));
    } else if (c == '\n') {
      ++lf;
      fStarts.push_back(static_cast<std::uint32_t>(i + 1));
    }
  }
  // Closes a last line that has no line end. "a\nb" gives 0, 2, 3 and so two lines; "a\n" gives 0,
  // 2 and one line; an empty text keeps the single 0 and has none.
  if (fStarts.back() != n) fStarts.push_back(static_cast<std::uint32_t>(n));
  const int kinds = (crlf > 0) + (cr > 0) + (lf > 0);
  fLineEnds = kinds == 0  ? TLineEnds::none
              : kinds > 1 ? TLineEnds::mixed
              : crlf > 0  ? TLineEnds::crlf
              : cr > 0    ? TLineEnds::cr
                          : TLineEnds::lf;
}

std::string_view TTextLines::line(long aNumber) const {
  if (aNumber < 1 || aNumber > count()) return std::string_view();
  const std::size_t begin = fStarts[static_cast<std::size_t>(aNumber - 1)];
  std::size_t end = fStarts[static_cast<std::size_t>(aNumber)];
  // One line end: LF, CR LF or CR.
  if (end > begin && fText[end - 1] == '\n') --end;
  // LF goes first, so that the CR of a CR LF pair is then at the end. No CR of the content can be
  // lost, since index() ends a line at each one.
  if (end > begin && fText[end - 1] == '\r') --end;
  return std::string_view(fText).substr(begin, end - begin);
}

std::string_view TTextLines::lines(long aFirst, long aLast) const {
  if (aFirst < 1 || aLast < aFirst || aLast > count()) return std::string_view();
  const std::size_t begin = fStarts[static_cast<std::size_t>(aFirst - 1)];
  const std::size_t end = fStarts[static_cast<std::size_t>(aLast)];
  // The view points into fText, so it must not be used after this object is destroyed, moved or
  // assigned to.
  return std::string_view(fText).substr(begin, end - begin);
}

bool isHeaderLine(std::string_view aLine) {
  std::string_view t = trimText(aLine);
  if (t.empty()) return true;
  char first = t.front();
  bool canStartNumber = (first >= '0' && first <= '9') || first == '+' || first == '-' ||
                        first == '.' || first == ',' || first == 'N';
  if (!canStartNumber) return true;
  bool digit = false;
  for (size_t i = 0; i < t.size();) {
    char32_t c = nextCodePoint(t, i);
    if (c >= '0' && c <= '9') {
      // A digit does not settle it, as a later letter still makes a header: "1 mm" is one because
      // of the m, while "1.5e-3" and "NaN 3" are data.
      digit = true;
    } else if (c != 'e' && c != 'E' && c != 'N' && c != 'a' && isLetter(c)) {
      return true;
    }
  }
  return !digit;
}

bool isPlaceholderText(std::string_view aText) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= ' ') aText.remove_prefix(1);
  while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= ' ') aText.remove_suffix(1);
  if (aText.empty()) return false;
  // The whole text must consist of these characters, so "-5" is no placeholder.
  if (aText.find_first_not_of("-*./") == std::string_view::npos) return true;
  if (aText == "\xE2\x80\x93" || aText == "\xE2\x80\x94") return true;  // en and em dash
  for (std::string_view word : {"n/a", "na", "none", "null", "#n/a"}) {
    if (equalIgnoringAsciiCase(aText, word)) return true;
  }
  return false;
}

bool isPlaceholderDataLine(std::string_view aLine, char aSeparator) {
  std::vector<std::string_view> fields;
  splitFields(aLine, aSeparator, fields);
  bool number = false;
  for (std::string_view f : fields) {
    double value = 0;
    if (f.empty()) continue;
    if (tryStringToDouble(f, value)) {
      number = true;
    } else if (!isPlaceholderText(f)) {
      return false;
    }
  }
  // Without a number the line stays a header: "-\t-" gives false.
  return number;
}

char dataSeparator(std::string_view aFirstDataLine) {
  // The order matters where commas are decimal marks: "1,5 2,5" is split at the blank and
  // "1,5;2,5" at the semicolon, leaving the commas inside the numbers.
  for (char sep : {'\t', ';', ' ', ','}) {
    if (aFirstDataLine.find(sep) != std::string_view::npos) return sep;
  }
  return '\0';
}

void splitFields(std::string_view aLine, char aSeparator, std::vector<std::string_view>& aFields) {
  aFields.clear();
  // The clearing above comes first, so a reused vector holds no fields of an earlier line.
  if (trimText(aLine).empty()) return;
  const std::string_view separator =
      aSeparator == '\0' ? std::string_view() : std::string_view(&aSeparator, 1);
  tokenizeView(aLine, separator, aFields, kMaxTextColumns);
}

TTextTable readTextTable(const TTextLines& aLines, long aFirst, long aLast,
                         const std::string& aSourceName, bool aHeaderLinesAreText) {
  // Checked here because lines() answers a bad range with an empty view, which would reach the
  // parser as an empty text. A text without lines always throws.
  if (aFirst < 1 || aLast < aFirst || aLast > aLines.count()) {
    throw RangeError("'" + aSourceName + "': lines " + std::to_string(aFirst) + " to " +
                     std::to_string(aLast) + " are not in the file");
  }
  return TCurveLoaderCSV::parseUtf8(aLines.lines(aFirst, aLast), aSourceName,
                                    static_cast<std::size_t>(aFirst), aHeaderLinesAreText);
}

}  // namespace kvt
