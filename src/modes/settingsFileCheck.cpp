// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/settingsFileCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "curvefiles/textEncoding.h"
#include "model/exceptions.h"

namespace kvt {

namespace {

// Bytes looked at: far more than a settings file holds.
constexpr std::size_t kInspectedBytes = 64 * 1024;

bool isBinaryCharacter(char aChar) {
  const auto code = static_cast<unsigned char>(aChar);
  return code < 32 && aChar != '\t' && aChar != '\n' && aChar != '\r' && aChar != '\f' &&
         aChar != '\v';
}

}  // namespace

std::string describeSettingsFileProblem(const std::string& aFileName) {
  struct stat st {};
  if (::stat(aFileName.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return describeFileError("cannot read settings file", aFileName, errno) + ".";
  }
  if (S_ISDIR(st.st_mode))
    return describeFileError("cannot read settings file", aFileName, EISDIR) + ".";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(aFileName.c_str(), "rb"),
                                                       std::fclose);
  if (!file) return describeFileError("cannot read settings file", aFileName, errno) + ".";
  std::string bytes(kInspectedBytes, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get())) {
    return describeFileError("cannot read settings file", aFileName, EIO) + ".";
  }
  decodeToUtf8(bytes);
  const auto binary = std::find_if(bytes.begin(), bytes.end(), isBinaryCharacter);
  if (binary != bytes.end()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(*binary);
    return "settings file '" + aFileName + "' holds binary data (a character 0x" + kHex[code >> 4] +
           kHex[code & 15] + "), not settings text.";
  }
  return {};
}

}  // namespace kvt
