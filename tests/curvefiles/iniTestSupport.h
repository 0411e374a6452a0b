// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests of the key-value file layer and the curve file writers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "curvefiles/iniFileCreator.h"
#include "model/numberText.h"
#include "support/separatorGuard.h"
#include "testSupport.h"

namespace kvt::test {

// Writes aBytes to aName in aDir and opens it through the layer.
inline IUVOIniFilePtr openIniText(const TempDir& aDir, const std::string& aName,
                                  const std::string& aBytes) {
  writeFile(aDir.file(aName), aBytes);
  return createIniFile(aDir.file(aName));
}

// The lines joined with "|", for compact comparisons of a whole document.
inline std::string joinLines(const std::vector<std::string>& aLines) {
  std::string out;
  for (std::size_t i = 0; i < aLines.size(); ++i) {
    if (i > 0) out += '|';
    out += aLines[i];
  }
  return out;
}

// Names of the entries of a folder, sorted.
std::vector<std::string> folderEntries(const std::string& aFolder);

}  // namespace kvt::test
