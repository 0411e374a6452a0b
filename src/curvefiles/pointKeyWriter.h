// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the numbered point keys of a curve section.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "curvefiles/rawIniFile.h"

namespace kvt {

// Writes keys into the active section of an INI object that the caller has just deleted and
// is now filling with keys it knows to be distinct. On the program's own INI implementation
// the entries are appended without a lookup each; on any other IUVOIniFile the ordinary write
// operations are used. The key text is built in one reused buffer.
class TPointKeyWriter {
 public:
  explicit TPointKeyWriter(IUVOIniFile& aIni);

  // Announces that aCount keys will follow (a hint; no effect on the content).
  void expect(std::size_t aCount);
  // REQUIRES: the key is not yet in the active section.
  void writeNewDouble(std::string_view aKey, double aValue);
  // Key aPrefix followed by aIndex in decimal. REQUIRES: that key is not yet in the section.
  void writeNewDouble(std::string_view aPrefix, std::size_t aIndex, double aValue);

 private:
  IUVOIniFile& fIni;
  TUVOIniDiskFile* fDisk;
  std::string fKey;
};

// One channel of the point lines: the key prefix and the values.
struct TPointColumn {
  std::string_view prefix;
  const std::vector<double>* values;
};

// Formats, for every point i < aCount, one line "<prefix><i>=<number text>" per column, in the
// order of aColumns, straight into the output (number text of formatDouble with aSeparator).
// REQUIRES: every column holds at least aCount values.
void writePointLines(TIniTextOutput& aOut, const std::vector<TPointColumn>& aColumns,
                     std::size_t aCount, char aSeparator);

// Appends the line "<aKey>=<aValue>" to the output.
void writeKeyLine(TIniTextOutput& aOut, std::string_view aKey, std::string_view aValue);

}  // namespace kvt
