// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/fileNameUtil.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kvt {

// The choice is made at compile time and nameStart builds on it, so the functions here that split
// a path agree. On POSIX a backslash or a colon is an ordinary character of a name.
bool isPathDelimiter(char aChar) {
#ifdef _WIN32
  return aChar == '\\' || aChar == '/' || aChar == ':';
#else
  return aChar == '/';
#endif
}

namespace {

// Index of the first character after the last delimiter: 0 when there is none, the text's size
// when it ends in one. Since i runs one ahead of the character it tests, the unsigned count stops
// at 0 without wrapping. "/a/b.txt" gives 3.
size_t nameStart(const std::string& aFileName) {
  for (size_t i = aFileName.size(); i > 0; --i) {
    if (isPathDelimiter(aFileName[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string changeFileExt(const std::string& aFileName, const std::string& aExtension) {
  const size_t start = nameStart(aFileName);
  const size_t dot = aFileName.rfind('.');
  // A dot before start belongs to a folder: "/a.b/c" has start 5 and dot 2, so the extension is
  // appended.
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
  // Where char is signed, bytes of 128 and up are negative and would pass as below 32, so without
  // the cast UTF-8 letters would count as control characters.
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
    // The dot test looks at the input, not at what was written, so each later dot of a run is
    // replaced: "a...b" becomes "a.__b".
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

// A backslash is passed through as it is, so the result can't be turned back: a real tab and a
// backslash followed by t look alike in it.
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
      // Unlike controlsEscaped, the quoted form doubles a backslash, which keeps a tab apart from
      // a backslash followed by t.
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

std::string fileNameKey(std::string_view aName) {
  utf8proc_uint8_t* mapped = nullptr;
  // The length is passed, so the view needs no closing zero. On success the result is a byte count
  // and mapped is a buffer this function must free; a negative result is an error code, as for
  // invalid UTF-8.
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(aName.data()),
      static_cast<utf8proc_ssize_t>(aName.size()), &mapped,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
  if (length >= 0 && mapped != nullptr) {
    std::string key(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
    std::free(mapped);
    return key;
  }
  std::free(mapped);
  std::string key(aName);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string fittedFileName(const std::string& aPath, std::size_t aMaxBytes) {
  const size_t start = nameStart(aPath);
  const std::string_view name = std::string_view(aPath).substr(start);
  if (name.size() <= aMaxBytes) return aPath;
  // The extension stays when it is one ("name.qvop"), not a dot far inside a long name.
  constexpr std::size_t kLongestExtension = 16;
  const size_t dot = name.rfind('.');
  const std::string_view extension =
      dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestExtension
          ? name.substr(dot)
          : std::string_view();
  std::uint32_t hash = 2166136261u;  // FNV-1a of the whole name
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix = "~";
  for (int shift = 28; shift >= 0; shift -= 4) suffix += kHex[(hash >> shift) & 15];
  // Bytes left for the start of the name: 210 less 9 for the suffix and 5 for ".qvop" is 196. The
  // comparison comes first because the unsigned subtraction could wrap.
  const std::size_t room = aMaxBytes > suffix.size() + extension.size()
                               ? aMaxBytes - suffix.size() - extension.size()
                               : 0;
  std::size_t cut = std::min(room, name.size() - extension.size());
  // Back to the start of a character: UTF-8 continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return aPath.substr(0, start) + std::string(name.substr(0, cut)) + suffix +
         std::string(extension);
}

}  // namespace kvt
