// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/errorDisplay.h"

namespace kvt {

// Prefixes the number: 4 and "No data" give "input error 4: No data".
std::string buildInputErrorDisplayText(int aNumber, const std::string& aText) {
  return "input error " + std::to_string(aNumber) + ": " + aText;
}

}  // namespace kvt
