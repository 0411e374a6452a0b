// SPDX-License-Identifier: GPL-3.0-or-later
#include "iniTestSupport.h"

#include <algorithm>
#include <filesystem>

namespace kvt::test {

std::vector<std::string> folderEntries(const std::string& aFolder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator yields entries in no specified order, so the sort is what lets callers
  // compare the result with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kvt::test
