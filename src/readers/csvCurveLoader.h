// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a column text file (one data point per line, header lines on top) into columns.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// Column j holds, in line order, field j of every data line that has a field j.
using TColumns = std::vector<std::vector<double>>;

// A column text file as read: the columns, and the fields that were no number and became 0
// (texts such as "1,234.5", "3..5", "1e" or a number beyond the range of a double; empty
// fields are not counted).
struct TTextTable {
  TColumns columns;
  std::size_t replacedFields = 0;
  std::size_t firstReplacedLine = 0;  // 1-based line of the first such field; 0 when none
  // Those among them that are numbers beyond the range of a double ("1e399").
  std::size_t outOfRangeFields = 0;
  std::size_t firstOutOfRangeLine = 0;
  // Lines after the first data line that hold no number (a segment label, a comment, the
  // titles again): no point, and the lines after them stay part of the same table.
  std::size_t textLines = 0;
  std::size_t firstTextLine = 0;
  // Lines below the last data line that are header lines by the header-line rule or hold no
  // number (a footer, results in words, "END OF DATA"): not read.
  std::size_t footerLines = 0;
  std::size_t firstFooterLine = 0;
  // Data lines with fewer fields than the first data line; they fill only the first columns.
  std::size_t shortLines = 0;
  std::size_t firstShortLine = 0;
  // Empty fields (between two ";" or ",") read as 0 in columns that hold values elsewhere.
  std::size_t emptyFields = 0;
  std::size_t firstEmptyLine = 0;
};

// Receives the first line of every header pass of loadFile (a debug trace; silent by
// default). Not thread-safe; set it once at start-up.
void setCsvTraceHook(std::function<void(std::string_view)> aHook);

class TCurveLoaderCSV {
 public:
  // Reads the file. Header lines on top are dropped: a line is header when it holds a letter
  // other than e, E, N and a, holds no digit, or starts with a character that cannot begin a
  // number. The first data line decides the separator: tab, else ";", else blank, else ",",
  // else none. Fields that are no number become 0. Below the first data line, a line none of
  // whose fields is a number is no point (TTextTable::textLines), and the header lines and
  // such lines after the last data line are not read (TTextTable::footerLines).
  // Throws FileError (cannot open or read), FormatError (no data line) or RangeError (a data
  // line with more fields than the first one); every message names the file.
  // The file is read in blocks of 1 MiB: memory follows the columns, not the file size, and
  // a binary file is refused at its first block with NUL bytes. UTF-16 without byte-order
  // mark is recognised by its NUL bytes.
  static TColumns loadFile(const std::string& aFileName);
  // loadFile with the count of replaced fields.
  // With aHeaderLinesAreText as for parseUtf8. With aWanted, only the columns it marks (from 0;
  // the first column always) are read: the others stay empty, their fields counted only.
  static TTextTable loadTable(const std::string& aFileName, bool aHeaderLinesAreText = false,
                              const std::vector<bool>* aWanted = nullptr);

  // The same for text already in memory (UTF-8 or any encoding decodeToUtf8 detects).
  static TColumns loadText(std::string aBytes, const std::string& aFileName);
  static TTextTable loadTableFromText(std::string aBytes, const std::string& aFileName);
  // The table of UTF-8 text (whole lines, already decoded); aFirstLine is the number of its
  // first line in the file, for the line numbers of the table and its messages.
  // With aHeaderLinesAreText, a header line by the header-line rule below the first data line is
  // no point even where it holds a number (a block of a file whose inspection read such lines as
  // no data).
  static TTextTable parseUtf8(std::string_view aText, const std::string& aFileName,
                              std::size_t aFirstLine = 1, bool aHeaderLinesAreText = false);
};

}  // namespace kvt
