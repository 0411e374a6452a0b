// SPDX-License-Identifier: GPL-3.0-or-later
// Text encodings of the key-value files: detection on reading, conversion to UTF-8 for the
// in-memory document, and conversion back on writing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

enum class TTextEncoding {
  utf8,         // no byte-order mark, valid UTF-8 (also every file the program creates)
  utf8Bom,      // UTF-8 with byte-order mark EF BB BF
  utf16LE,      // UTF-16 little endian with byte-order mark FF FE (see decodeTextFileToUtf8)
  utf16BE,      // UTF-16 big endian with byte-order mark FE FF (see decodeTextFileToUtf8)
  windows1252,  // no byte-order mark and not valid UTF-8: 8-bit Western European text
};

// Detects the encoding of raw file bytes and turns them into UTF-8 in place. A byte-order
// mark decides; without one, valid UTF-8 stays as it is and anything else is read as
// Windows-1252. Invalid UTF-16 (lone surrogates, an odd last byte) becomes U+FFFD.
TTextEncoding decodeToUtf8(std::string& aBytes);

// decodeToUtf8 for column text files, which also come as UTF-16 without byte-order mark: such
// bytes, as looksLikeUtf16 recognises them, are converted too and give utf16LE or utf16BE.
TTextEncoding decodeTextFileToUtf8(std::string& aBytes);

// True when the bytes start with a UTF-16 byte-order mark (FF FE or FE FF).
bool hasUtf16Mark(std::string_view aBytes);

// True when aText is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool isValidUtf8(std::string_view aText);

// Appends aUtf8 to aOut in the given encoding, without byte-order mark. Characters that
// Windows-1252 cannot represent, and bytes that are not valid UTF-8, become "?" there and
// U+FFFD in UTF-16. For the UTF-8 encodings the bytes are copied unchanged.
void encodeFromUtf8(std::string_view aUtf8, TTextEncoding aEncoding, std::string& aOut);

// Appends the UTF-8 form of UTF-16 bytes (without byte-order mark) to aOut and returns how
// many bytes it used. Unless aFinal, a trailing odd byte or high surrogate is left for the
// next call, so a text can be converted block by block; with aFinal they become U+FFFD, as do
// lone surrogates anywhere.
std::size_t appendUtf16AsUtf8(std::string_view aBytes, bool aBigEndian, bool aFinal,
                              std::string& aOut);

// Appends the UTF-8 form of Windows-1252 bytes to aOut.
void appendCp1252AsUtf8(std::string_view aBytes, std::string& aOut);

// True when the start of a file without byte-order mark looks like UTF-16: a NUL in nearly
// every second byte and hardly ever in the others (text of Latin letters and digits). Sets
// aBigEndian to the byte order. A run of NUL bytes is no UTF-16.
bool looksLikeUtf16(std::string_view aBytes, bool& aBigEndian);

// The byte-order mark written at the start of a file in this encoding (empty for the 8-bit
// encodings and for UTF-8 without mark).
std::string_view byteOrderMark(TTextEncoding aEncoding);

}  // namespace kvt
