// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/exceptions.h"

#include <cstring>

#include "platform/osFiles.h"

namespace kvt {

std::string describeFileError(const std::string& what, const std::string& fileName,
                              int errnoValue) {
  std::string text = what + " '" + os::displayPath(fileName) + "'";
  // An errnoValue of 0 ends the text at the quoted path; otherwise the system's reason follows, as
  // in "cannot open 'a.txt': Permission denied".
  if (errnoValue != 0) {
    text += ": ";
    text += std::strerror(errnoValue);
  }
  return text;
}

}  // namespace kvt
