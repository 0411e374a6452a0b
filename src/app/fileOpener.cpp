// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fileOpener.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/openUrlOrFileUtil.h"
#include "errors/errorUtil.h"

namespace kvt {

namespace {
// Gathers a file name and folder through chained setters; open() can then test the file on disk
// before it passes both to openUrlOrFile.
constexpr int kFileNotFoundError = 193;
}

TFileOpener::TFileOpener(std::string aFileName) : fFilename(std::move(aFileName)) {}

TFileOpener& TFileOpener::setParameters(std::string aParams) {
  fParams = std::move(aParams);
  return *this;
}

TFileOpener& TFileOpener::setDirectory(std::string aDir) {
  fDir = std::move(aDir);
  return *this;
}

void TFileOpener::open(bool aCheckIfFileExists) {
  if (aCheckIfFileExists) {
    std::filesystem::path path(fFilename);
    // The joined path serves this test alone; the opener gets name and folder separately.
    if (path.is_relative() && !fDir.empty()) path = std::filesystem::path(fDir) / path;
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be queried counts as missing. A
    // web link would fail here too, so links need aCheckIfFileExists false.
    if (!std::filesystem::exists(path, ec)) {
      postFlowError(kFileNotFoundError, fFilename);
      return;
    }
  }
  openUrlOrFile(fFilename, fDir);
}

}  // namespace kvt
