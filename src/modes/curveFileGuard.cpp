// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/curveFileGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "modes/fileNameUtil.h"

namespace kvt {

namespace {

[[noreturn]] void refuse(const std::string& aTarget, const std::string& aReason) {
  throw CurveFileRefused("'" + nameAsLine(aTarget) + "' " + aReason +
                         "; no curve file was written");
}

bool isSameFile(const std::string& aTarget, const std::string& aInput) {
  if (aTarget == aInput) return true;
  std::error_code error;
  return std::filesystem::equivalent(aTarget, aInput, error) && !error;
}

}  // namespace

void checkCurveFileTargets(const std::vector<std::string>& aTargets,
                           const std::vector<std::string>& aInputs) {
  for (const std::string& target : aTargets) {
    if (target.find('\0') != std::string::npos) {
      refuse(target, "holds a NUL character, which no file name can hold");
    }
    for (const std::string& input : aInputs) {
      if (isSameFile(target, input)) {
        refuse(target, "is the input of this conversion and is not replaced by its curve file");
      }
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) continue;  // a new file
    if (S_ISDIR(st.st_mode)) continue;  // the writer reports it, after the files before it
    const bool writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                          (::access(target.c_str(), W_OK) == 0 || errno == ETXTBSY);
    if (!writable) refuse(target, "is read-only and is not replaced");
  }
}

}  // namespace kvt
