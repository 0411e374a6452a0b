// Reads a column text file (one data point per line, header lines on top) into columns.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// Column j holds, in line order, field j of every data line that has a field j.
using TColumns = std::vector<std::vector<double>>;

// Receives the first line of every header pass of loadFile (a debug trace; silent by
// default). Not thread-safe; set it once at start-up.
void setCsvTraceHook(std::function<void(std::string_view)> aHook);

class TCurveLoaderCSV {
 public:
  // Reads the file. Header lines on top are dropped: a line is header when it holds a letter
  // other than e, E, N and a, holds no digit, or starts with a character that cannot begin a
  // number. The first data line decides the separator: tab, else ";", else blank, else ",",
  // else none. Fields that are no number become 0.
  // Throws FileError (cannot open or read), FormatError (no data line) or RangeError (a data
  // line with more fields than the first one); every message names the file.
  static TColumns loadFile(const std::string& aFileName);

  // The same for text already in memory (UTF-8 or any encoding decodeToUtf8 detects).
  static TColumns loadText(std::string aBytes, const std::string& aFileName);
};

}  // namespace kvt
