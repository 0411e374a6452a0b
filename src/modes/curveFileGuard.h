// SPDX-License-Identifier: GPL-3.0-or-later
// Checks made before a conversion writes its curve files, so that a refused set leaves every
// file as it was: no curve file may replace an input of the conversion or an existing file
// that is read-only, and no name holding a NUL reaches the system.
#pragma once

#include <string>
#include <vector>

#include "model/exceptions.h"

namespace kvt {

// Raised before anything is written; the message names the refused file and the reason.
class CurveFileRefused : public FileError {
 public:
  using FileError::FileError;
};

// Throws CurveFileRefused for the first of aTargets that holds a NUL, is one of aInputs (the
// same file, also through another name or link), or is an existing file that may not be
// written: it has no write permission bit at all, or the process is denied writing it. Other
// obstacles (a folder in the way, a full disk) are left to the writer.
void checkCurveFileTargets(const std::vector<std::string>& aTargets,
                           const std::vector<std::string>& aInputs);

}  // namespace kvt
