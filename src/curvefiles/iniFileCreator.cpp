// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/iniFileCreator.h"

namespace kvt {

// Builds a disk-backed INI object and calls createFile on it before any caller can see it.
IUVOIniFilePtr createIniFile(std::string_view aFileName) {
  auto file = std::make_shared<TUVOIniDiskFile>();
  file->createFile(aFileName);
  return file;
}

}  // namespace kvt
