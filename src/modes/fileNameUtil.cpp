// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/fileNameUtil.h"

#include <algorithm>

namespace kvt {

// Splits and rewrites file names as plain text without touching the disk, and makes texts fit for
// file names, terminals and lists. The path functions share one search for the last delimiter, so
// they agree on where the folder ends. The text functions share one test for control characters,
// so they agree on what to replace or escape.
bool isPathDelimiter(char aChar) {
#ifdef _WIN32
  return aChar == '\\' || aChar == '/' || aChar == ':';
#else
  return aChar == '/';
#endif
}

namespace {

size_t nameStart(const std::string& aFileName) {
  // i stays one past the tested character, so the unsigned counter ends at 0 without wrapping. A
  // text ending in a delimiter gives its own size, which means an empty name.
  for (size_t i = aFileName.size(); i > 0; --i) {
    if (isPathDelimiter(aFileName[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string changeFileExt(const std::string& aFileName, const std::string& aExtension) {
  const size_t start = nameStart(aFileName);
  const size_t dot = aFileName.rfind('.');
  // A dot before the start belongs to a folder: "a.b/c" gets the extension appended.
  if (dot != std::string::npos && dot >= start) return aFileName.substr(0, dot) + aExtension;
  return aFileName + aExtension;
}

std::string extractFileName(const std::string& aFileName) {
  return aFileName.substr(nameStart(aFileName));
}

std::string extractFilePath(const std::string& aFileName) {
  return aFileName.substr(0, nameStart(aFileName));
}

bool isControlCharacter(char aChar) {
  // Where char is signed, the bytes of UTF-8 letters are negative and would pass the test below 32
  // without this cast.
  const auto code = static_cast<unsigned char>(aChar);
  return code < 32 || code == 127;
}

bool holdsControlCharacter(std::string_view aText) {
  return std::any_of(aText.begin(), aText.end(), isControlCharacter);
}

std::string fileNamePartOf(std::string_view aText) {
  std::string part;
  part.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    // The look back reads the input, not the result, so "..." becomes ".__".
    if (c == '/' || c == '\\' || isControlCharacter(c) ||
        (c == '.' && i > 0 && aText[i - 1] == '.')) {
      part.push_back('_');
    } else if (c == ':') {
      part.push_back('-');
    } else {
      part.push_back(c);
    }
  }
  return part;
}

std::string controlsEscaped(std::string_view aText, bool aEscapeLineFeeds) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(aText.size());
  for (char c : aText) {
    if (!isControlCharacter(c) || (c == '\n' && !aEscapeLineFeeds)) {
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      const auto code = static_cast<unsigned char>(c);
      text += "\\x";
      // High four bits first, then the low four: code 27 gives "\x1b".
      text += kHex[code >> 4];
      text += kHex[code & 15];
    }
  }
  return text;
}

std::string nameAsLine(std::string_view aFileName) {
  if (!holdsControlCharacter(aFileName) && (aFileName.empty() || aFileName.front() != '"')) {
    return std::string(aFileName);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line = "\"";
  for (char c : aFileName) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        line += "\\n";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\\':
        line += "\\\\";
        break;
      case '"':
        line += "\\\"";
        break;
      default:
        if (isControlCharacter(c)) {
          line += "\\x";
          line += kHex[code >> 4];
          line += kHex[code & 15];
        } else {
          line += c;
        }
    }
  }
  line += '"';
  return line;
}

}  // namespace kvt
