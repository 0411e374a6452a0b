// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/textEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "model/largeBuffers.h"

namespace kvt {

namespace {

// Code points of the Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same number, as Windows itself converts them, so
// they survive a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Stands in for undecodable input wherever the output can hold it; appendUtf8 writes it as the
// three bytes EF BF BD. Windows-1252 has no such character, so encodeFromUtf8 uses "?" there.
constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form by range, so no overlong sequence arises. Nothing is checked here:
// callers must pass no surrogate and nothing above 0x10FFFF. Example: 0x20AC gives E2 (top 4
// bits), 82 (middle 6), AC (low 6).
void appendUtf8(char32_t aCode, std::string& aOut) {
  if (aCode < 0x80) {
    aOut.push_back(static_cast<char>(aCode));
  } else if (aCode < 0x800) {
    aOut.push_back(static_cast<char>(0xC0 | (aCode >> 6)));
    aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
  } else if (aCode < 0x10000) {
    aOut.push_back(static_cast<char>(0xE0 | (aCode >> 12)));
    aOut.push_back(static_cast<char>(0x80 | ((aCode >> 6) & 0x3F)));
    aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
  } else {
    aOut.push_back(static_cast<char>(0xF0 | (aCode >> 18)));
    aOut.push_back(static_cast<char>(0x80 | ((aCode >> 12) & 0x3F)));
    aOut.push_back(static_cast<char>(0x80 | ((aCode >> 6) & 0x3F)));
    aOut.push_back(static_cast<char>(0x80 | (aCode & 0x3F)));
  }
}

// Decodes one UTF-8 sequence starting at aText[aPos]. Returns its length (0 when the bytes
// there are not a well-formed sequence) and the code point in aCode.
std::size_t decodeUtf8At(std::string_view aText, std::size_t aPos, char32_t& aCode) {
  // aPos must be below aText.size(); both callers test this first.
  const auto b0 = static_cast<unsigned char>(aText[aPos]);
  if (b0 < 0x80) {
    aCode = b0;
    return 1;
  }
  std::size_t len;
  char32_t code;
  char32_t minimum;
  // C0 and C1 could only begin overlong forms, 80..BF are continuation bytes, and F5 upwards would
  // exceed U+10FFFF, so none of them is accepted as a lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    code = b0 & 0x1F;
    minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    code = b0 & 0x0F;
    minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    code = b0 & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (aPos + len > aText.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(aText[aPos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0 (overlong), ED A0
  // 80 to 0xD800 (surrogate) and F4 90 80 80 to 0x110000 (too large). aCode is set only on
  // success.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  aCode = code;
  return len;
}

std::string cp1252ToUtf8(std::string_view aBytes) {
  std::string out;
  // An estimate for mostly ASCII text; bytes from 0x80 up grow to two or three, and the string
  // reallocates if an eighth extra is not enough. The reserve comes first because the advice
  // applies to the buffer that exists at that moment.
  out.reserve(aBytes.size() + aBytes.size() / 8);
  adviseHugePages(out.data(), out.capacity());
  appendCp1252AsUtf8(aBytes, out);
  return out;
}

char unicodeToCp1252(char32_t aCode) {
  // 0x80..0x9F is left out because there byte and code point differ: U+20AC is entry 0 and becomes
  // 0x80, U+0081 is found as itself, while U+0080 is not in the table and becomes "?".
  if (aCode < 0x80 || (aCode >= 0xA0 && aCode <= 0xFF)) return static_cast<char>(aCode);
  for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == aCode) return static_cast<char>(0x80 + i);
  }
  return '?';
}

std::string utf16ToUtf8(std::string_view aBytes, bool aBigEndian) {
  std::string out;
  out.reserve(aBytes.size() / 2 + aBytes.size() / 8);
  adviseHugePages(out.data(), out.capacity());
  // The whole text is at hand, so aFinal is true: everything is consumed and the returned count
  // can be ignored.
  appendUtf16AsUtf8(aBytes, aBigEndian, true, out);
  return out;
}

void appendUtf16Unit(char16_t aUnit, bool aBigEndian, std::string& aOut) {
  const char hi = static_cast<char>(aUnit >> 8);
  const char lo = static_cast<char>(aUnit & 0xFF);
  if (aBigEndian) {
    aOut.push_back(hi);
    aOut.push_back(lo);
  } else {
    aOut.push_back(lo);
    aOut.push_back(hi);
  }
}

bool startsWith(std::string_view aText, std::string_view aPrefix) {
  return aText.size() >= aPrefix.size() && aText.substr(0, aPrefix.size()) == aPrefix;
}

}  // namespace

void appendCp1252AsUtf8(std::string_view aBytes, std::string& aOut) {
  for (char c : aBytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      aOut.push_back(c);
    } else if (b < 0xA0) {
      appendUtf8(kCp1252High[b - 0x80], aOut);
    } else {
      // From 0xA0 up the byte equals its code point: E9 becomes U+00E9, written as C3 A9.
      appendUtf8(b, aOut);
    }
  }
}

std::size_t appendUtf16AsUtf8(std::string_view aBytes, bool aBigEndian, bool aFinal,
                              std::string& aOut) {
  // Rounds down, so unitAt never touches an odd last byte.
  const std::size_t units = aBytes.size() / 2;
  auto unitAt = [&](std::size_t i) -> char16_t {
    const auto b0 = static_cast<unsigned char>(aBytes[2 * i]);
    const auto b1 = static_cast<unsigned char>(aBytes[2 * i + 1]);
    return static_cast<char16_t>(aBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  std::size_t i = 0;
  for (; i < units; ++i) {
    const char16_t u = unitAt(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units) {
        const char16_t low = unitAt(i + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Each surrogate carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200
          // = 0x1F600. The extra increment below steps over the low half.
          appendUtf8(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00), aOut);
          ++i;
          continue;
        }
      } else if (!aFinal) {
        break;  // its low surrogate may come with the next block
      }
    }
    // A high surrogate without its partner consumes only itself, so the unit after it is still
    // decoded in its own right.
    appendUtf8((u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u, aOut);
  }
  // After the break, i still points at the waiting high surrogate, so it is not counted as used.
  // The caller must put the unused bytes in front of the next block.
  std::size_t used = 2 * i;
  if (aFinal && i == units && aBytes.size() % 2 != 0) {
    appendUtf8(kReplacement, aOut);
    used = aBytes.size();
  }
  return used;
}

bool looksLikeUtf16(std::string_view aBytes, bool& aBigEndian) {
  // At most 2048 pairs are sampled; then 1792 NULs are needed on one side and at most 256 allowed
  // on the other. Below 8 pairs the tolerance is zero.
  const std::size_t pairs = std::min<std::size_t>(aBytes.size(), 4096) / 2;
  if (pairs == 0) return false;
  std::size_t evenNul = 0;
  std::size_t oddNul = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (aBytes[2 * i] == '\0') ++evenNul;
    if (aBytes[2 * i + 1] == '\0') ++oddNul;
  }
  // Nearly every unit of such a text has one NUL byte, in the same place.
  if (oddNul >= pairs - pairs / 8 && evenNul <= pairs / 8) {
    aBigEndian = false;
    return true;
  }
  if (evenNul >= pairs - pairs / 8 && oddNul <= pairs / 8) {
    aBigEndian = true;
    return true;
  }
  return false;
}

bool isValidUtf8(std::string_view aText) {
  std::size_t pos = 0;
  const std::size_t n = aText.size();
  while (pos < n) {
    // Skip plain ASCII eight bytes at a time; key-value files are almost entirely ASCII.
    while (pos + 8 <= n) {
      std::uint64_t word;
      // memcpy allows any alignment, and as the mask tests the top bit of every byte, the
      // machine's byte order does not matter.
      std::memcpy(&word, aText.data() + pos, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      pos += 8;
    }
    if (pos >= n) break;
    char32_t code;
    // Reached for a non-ASCII byte within the next eight or for the last seven bytes at most;
    // after one sequence the fast skip is tried again.
    const std::size_t len = decodeUtf8At(aText, pos, code);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

TTextEncoding decodeToUtf8(std::string& aBytes) {
  const std::string_view bytes(aBytes);
  if (startsWith(bytes, "\xEF\xBB\xBF")) {
    aBytes.erase(0, 3);
    return TTextEncoding::utf8Bom;
  }
  if (startsWith(bytes, "\xFF\xFE")) {
    // bytes views aBytes itself, so the result is built as a separate string before the assignment
    // replaces the source.
    aBytes = utf16ToUtf8(bytes.substr(2), false);
    return TTextEncoding::utf16LE;
  }
  if (startsWith(bytes, "\xFE\xFF")) {
    aBytes = utf16ToUtf8(bytes.substr(2), true);
    return TTextEncoding::utf16BE;
  }
  // This must come before the Windows-1252 fallback, which accepts every byte sequence and would
  // turn valid UTF-8 into wrong characters.
  if (isValidUtf8(bytes)) return TTextEncoding::utf8;
  aBytes = cp1252ToUtf8(bytes);
  return TTextEncoding::windows1252;
}

TTextEncoding decodeTextFileToUtf8(std::string& aBytes) {
  bool bigEndian = false;
  // Marked files go to decodeToUtf8, which strips the mark. The UTF-16 guess has to precede its
  // validity test: NUL is valid UTF-8, so unmarked UTF-16 of plain Latin letters would pass as
  // UTF-8 with NULs between the letters.
  if (hasUtf16Mark(aBytes) || startsWith(aBytes, "\xEF\xBB\xBF") ||
      !looksLikeUtf16(aBytes, bigEndian)) {
    return decodeToUtf8(aBytes);
  }
  std::string text;
  appendUtf16AsUtf8(aBytes, bigEndian, true, text);
  aBytes = std::move(text);
  return bigEndian ? TTextEncoding::utf16BE : TTextEncoding::utf16LE;
}

bool hasUtf16Mark(std::string_view aBytes) {
  return startsWith(aBytes, "\xFF\xFE") || startsWith(aBytes, "\xFE\xFF");
}

void encodeFromUtf8(std::string_view aUtf8, TTextEncoding aEncoding, std::string& aOut) {
  switch (aEncoding) {
    case TTextEncoding::utf8:
    case TTextEncoding::utf8Bom:
      aOut.append(aUtf8);
      return;
    case TTextEncoding::windows1252:
    case TTextEncoding::utf16LE:
    case TTextEncoding::utf16BE:
      break;
  }
  const bool wide = aEncoding != TTextEncoding::windows1252;
  const bool bigEndian = aEncoding == TTextEncoding::utf16BE;
  // An upper bound, so the loop does not reallocate: in UTF-16 one to three input bytes give two,
  // four give four, and an invalid byte gives two; Windows-1252 gives one byte per character.
  aOut.reserve(aOut.size() + (wide ? 2 * aUtf8.size() : aUtf8.size()));
  std::size_t pos = 0;
  while (pos < aUtf8.size()) {
    char32_t code;
    std::size_t len = decodeUtf8At(aUtf8, pos, code);
    if (len == 0) {
      code = wide ? kReplacement : U'?';
      // Only one byte is skipped, so decoding resumes at the very next one; a cut-off E2 82 yields
      // two replacements.
      len = 1;
    }
    pos += len;
    if (!wide) {
      aOut.push_back(unicodeToCp1252(code));
    } else if (code >= 0x10000) {
      // Reverses the pairing in appendUtf16AsUtf8: 0x1F600 leaves 0xF600, whose top 10 bits 0x3D
      // give D83D and low 10 bits 0x200 give DE00.
      const char32_t v = code - 0x10000;
      appendUtf16Unit(static_cast<char16_t>(0xD800 + (v >> 10)), bigEndian, aOut);
      appendUtf16Unit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)), bigEndian, aOut);
    } else {
      appendUtf16Unit(static_cast<char16_t>(code), bigEndian, aOut);
    }
  }
}

// The views point at string literals, so they stay valid for the whole run. encodeFromUtf8 adds no
// mark, so a caller wanting one writes this first.
std::string_view byteOrderMark(TTextEncoding aEncoding) {
  switch (aEncoding) {
    case TTextEncoding::utf8Bom:
      return "\xEF\xBB\xBF";
    case TTextEncoding::utf16LE:
      return "\xFF\xFE";
    case TTextEncoding::utf16BE:
      return "\xFE\xFF";
    case TTextEncoding::utf8:
    case TTextEncoding::windows1252:
      break;
  }
  return {};
}

}  // namespace kvt
