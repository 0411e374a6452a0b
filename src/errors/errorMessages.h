// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the numbered errors (errorTypes.h).
#pragma once

#include <string>

namespace kvt {

// The text of error aNumber; "unknown error number" for any number without one (0 included).
std::string getErrorMessage(int aNumber);

}  // namespace kvt
