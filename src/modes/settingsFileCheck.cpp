// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/settingsFileCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "platform/osFiles.h"

namespace kvt {

namespace {

// Bytes looked at: far more than a settings file holds.
constexpr std::size_t kInspectedBytes = 64 * 1024;

// The cast to unsigned keeps bytes from 0x80 up, which make up non-ASCII letters in UTF-8, from
// counting as control characters.
bool isBinaryCharacter(char aChar) {
  const auto code = static_cast<unsigned char>(aChar);
  return code < 32 && aChar != '\t' && aChar != '\n' && aChar != '\r' && aChar != '\f' &&
         aChar != '\v';
}

}  // namespace

std::string describeSettingsFileProblem(const std::string& aFileName) {
  int fd = -1;
  try {
    // Never waits: a FIFO or a device named like the settings file is refused at once.
    fd = openRegularFile(aFileName, "cannot read settings file");
  } catch (const FileError& e) {
    return std::string(e.what()) + ".";
  }
  // No descriptor and no exception means that the file does not exist, which is no problem here.
  if (fd < 0) return {};
  std::string bytes(kInspectedBytes, '\0');
  std::size_t filled = 0;
  int error = 0;
  // One read may deliver less than was asked for, so reading goes on until the buffer is full, the
  // file ends (got is 0) or an error comes.
  while (filled < bytes.size()) {
    std::size_t got = 0;
    error = os::readSome(fd, bytes.data() + filled, bytes.size() - filled, got);
    if (error != 0 || got == 0) break;
    filled += got;
  }
  closeOpenedFile(fd);
  bytes.resize(filled);
  if (error != 0) return describeFileError("cannot read settings file", aFileName, error) + ".";
  // Decoding has to come before the search: in UTF-16 the letter "a" is the bytes 61 00, and that
  // zero byte would pass for binary data.
  decodeToUtf8(bytes);
  const auto binary = std::find_if(bytes.begin(), bytes.end(), isBinaryCharacter);
  if (binary != bytes.end()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(*binary);
    // The two halves of the byte pick the digits: 0x1B gives "1" and "B".
    return "settings file '" + aFileName + "' holds binary data (a character 0x" + kHex[code >> 4] +
           kHex[code & 15] + "), not settings text.";
  }
  return {};
}

}  // namespace kvt
