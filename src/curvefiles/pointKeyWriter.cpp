// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/pointKeyWriter.h"

#include <charconv>
#include <cstring>

#include "model/numberText.h"

namespace kvt {

// Writes point data either as keys of an INI object or as finished text lines. The cast in the
// constructor picks the route for TPointKeyWriter: on a TUVOIniDiskFile new keys are appended
// without a lookup, on anything else fDisk is null and the ordinary write is used. writePointLines
// and writeKeyLine create no entries; they put the bytes, CR LF included, directly into the output
// buffer.
TPointKeyWriter::TPointKeyWriter(IUVOIniFile& aIni)
    : fIni(aIni), fDisk(dynamic_cast<TUVOIniDiskFile*>(&aIni)) {
  fKey.reserve(64);
}

void TPointKeyWriter::expect(std::size_t aCount) {
  if (fDisk != nullptr) fDisk->reserveNewValues(aCount);
}

void TPointKeyWriter::writeNewDouble(std::string_view aKey, double aValue) {
  if (fDisk != nullptr) {
    fDisk->appendNewValue(aKey, formatDouble(aValue));
  } else {
    fIni.writeDoubleValue(aKey, aValue);
  }
}

void TPointKeyWriter::writeNewDouble(std::string_view aPrefix, std::size_t aIndex, double aValue) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, aIndex).ptr;
  // Prefix "p" with index 12 gives "p12". The digits end at the pointer to_chars returns, as it
  // writes no terminating zero.
  fKey.assign(aPrefix).append(digits, end);
  writeNewDouble(fKey, aValue);
}

void writePointLines(TIniTextOutput& aOut, const std::vector<TPointColumn>& aColumns,
                     std::size_t aCount, char aSeparator) {
  std::size_t prefixes = 0;
  for (const TPointColumn& c : aColumns) prefixes += c.prefix.size();
  // Per line: the prefix, up to 20 index digits, "=", the number text and CR LF.
  const std::size_t pointBytes = prefixes + aColumns.size() * (20 + 1 + kMaxNumberTextChars + 2);
  char digits[24];
  for (std::size_t i = 0; i < aCount; ++i) {
    const std::size_t indexLength =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
    // Room for all columns of a point is taken at once, so p stays valid through the inner loop
    // and no block ends between these lines.
    char* p = aOut.room(pointBytes);
    for (const TPointColumn& c : aColumns) {
      std::memcpy(p, c.prefix.data(), c.prefix.size());
      p += c.prefix.size();
      std::memcpy(p, digits, indexLength);
      p += indexLength;
      *p++ = '=';
      p = formatDoubleTo(p, (*c.values)[i], aSeparator);
      *p++ = '\r';
      *p++ = '\n';
    }
    aOut.advance(p);
  }
}

void writeKeyLine(TIniTextOutput& aOut, std::string_view aKey, std::string_view aValue) {
  // The 3 extra bytes are "=", CR and LF: key "ab" with value "7" takes 6 bytes.
  char* p = aOut.room(aKey.size() + aValue.size() + 3);
  std::memcpy(p, aKey.data(), aKey.size());
  p += aKey.size();
  *p++ = '=';
  std::memcpy(p, aValue.data(), aValue.size());
  p += aValue.size();
  *p++ = '\r';
  *p++ = '\n';
  aOut.advance(p);
}

}  // namespace kvt
