// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of a column text file that every caller shares: the conversion, the
// inspection, the preview and the splitting of a file into curves.
//
//  - Decoding: decodeTextFileToUtf8 (byte-order marks, UTF-16 with or without mark, UTF-8,
//    else Windows-1252). The conversion's block reader streams the same decisions.
//  - Lines end at LF, CR LF or a bare CR, mixed as they come; lines are counted from 1.
//  - A line on top of a table is a header line when it holds a letter other than e, E, N and a,
//    holds no digit, or starts with a character that cannot begin a number.
//  - The first data line decides the separator: tab, else ";", else blank, else ",", else none.
//  - Fields are split as the conversion splits them: each field and the rest after each
//    separator are trimmed of characters with a code of 32 or less, so a run of tabs or blanks
//    is one separator, a leading separator gives an empty first field, and ";" and "," keep
//    the empty fields between two separators.
//  - Numbers are read by model/numberText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curvefiles/textEncoding.h"
#include "readers/csvCurveLoader.h"

namespace kvt {

// How the lines of a text end.
enum class TLineEnds { none, lf, crlf, cr, mixed };

// A text file decoded to UTF-8 once, with the offset of every line.
class TTextLines {
 public:
  TTextLines() = default;
  // Decodes raw file bytes; FormatError when the text is larger than 4 GiB.
  explicit TTextLines(std::string aBytes);
  // Reads and decodes a file; throws FileError naming it when it cannot be read.
  static TTextLines readFile(const std::string& aFileName);

  TTextEncoding encoding() const { return fEncoding; }
  const std::string& text() const { return fText; }
  long count() const { return static_cast<long>(fStarts.size()) - 1; }
  // Line aNumber (from 1) without its line end.
  std::string_view line(long aNumber) const;
  // Lines aFirst to aLast (from 1, inclusive) with their line ends; empty when out of range.
  std::string_view lines(long aFirst, long aLast) const;
  TLineEnds lineEnds() const { return fLineEnds; }

 private:
  void index();

  std::string fText;
  TTextEncoding fEncoding = TTextEncoding::utf8;
  TLineEnds fLineEnds = TLineEnds::none;
  // Start of every line, then the text's end; 32 bits, as texts of more than 4 GiB are refused.
  std::vector<std::uint32_t> fStarts{0};
};

// The most fields a line of a table may have (a panel takes columns 1 to 20; side-by-side
// curves take a few hundred): a wider line is no table of curves, and bounding it bounds the
// memory of a file that is one enormous line.
inline constexpr std::size_t kMaxTextColumns = std::size_t{1} << 20;

// The header-line rule above; aLine must not be blank.
bool isHeaderLine(std::string_view aLine);
// True for a text that stands for a missing value: dashes, stars, dots or slashes only ("-",
// "--", "***"), or "n/a", "na", "none", "null", "#N/A" in any letter case; no title.
bool isPlaceholderText(std::string_view aText);
// A header line by the rule above only for its placeholders: split at aSeparator, it holds a
// number and no text but placeholders ("3\tn/a\t5"). Such a line is a data line whose values
// are missing there.
bool isPlaceholderDataLine(std::string_view aLine, char aSeparator);

// The separator the first data line decides: '\t', ';', ' ', ',' or '\0' (one field).
char dataSeparator(std::string_view aFirstDataLine);
// Splits a line into fields by the rule above (views into aLine). A blank line gives none; a
// line of more than kMaxTextColumns fields gives the first kMaxTextColumns + 1.
void splitFields(std::string_view aLine, char aSeparator, std::vector<std::string_view>& aFields);

// The table of lines aFirst to aLast of aLines, read as the conversion reads a file: header
// lines on top, then data lines. Throws as TCurveLoaderCSV::loadTable, naming aSourceName.
// aHeaderLinesAreText as for TCurveLoaderCSV::parseUtf8.
TTextTable readTextTable(const TTextLines& aLines, long aFirst, long aLast,
                         const std::string& aSourceName, bool aHeaderLinesAreText = false);

}  // namespace kvt
