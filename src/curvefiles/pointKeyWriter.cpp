#include "curvefiles/pointKeyWriter.h"

#include <charconv>

#include "model/numberText.h"

namespace kvt {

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
  fKey.assign(aPrefix).append(digits, end);
  writeNewDouble(fKey, aValue);
}

}  // namespace kvt
