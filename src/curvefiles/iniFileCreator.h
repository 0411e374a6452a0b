// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program opens a key-value file.
#pragma once

#include <string_view>

#include "curvefiles/rawIniFile.h"

namespace kvt {

// A new INI object for aFileName with createFile already called: an existing file has been
// read, a missing one gives an empty document. Throws FileError when the file exists but
// cannot be read.
IUVOIniFilePtr createIniFile(std::string_view aFileName);

}  // namespace kvt
