// Writing the numbered point keys of a curve section.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace kvt
