// SPDX-License-Identifier: GPL-3.0-or-later
// File name rules of the platform: on POSIX "/" is the only folder delimiter; on Windows "\",
// "/" and the drive colon.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// Replaces the extension (from the last "." after the last delimiter) by aExtension, or
// appends aExtension when the name has none. An empty aExtension removes the extension.
std::string changeFileExt(const std::string& aFileName, const std::string& aExtension);
// The part after the last delimiter.
std::string extractFileName(const std::string& aFileName);
// The folder part including its trailing delimiter ("" for a bare name).
std::string extractFilePath(const std::string& aFileName);
// Whether a character is a folder delimiter on this platform.
bool isPathDelimiter(char aChar);

// Whether a character is a control character (codes 0 to 31 and 127), NUL included.
bool isControlCharacter(char aChar);
// Whether a text holds a control character.
bool holdsControlCharacter(std::string_view aText);
// A text (a sheet's name) as part of a file name in the folder of the input: a folder
// delimiter ("/" or "\\" on any platform) and a control character become "_", ":" becomes "-",
// and a "." right after a "." becomes "_", so no ".." is left. Other texts stay as they are.
std::string fileNamePartOf(std::string_view aText);
// A text for a terminal: every control character (codes 0 to 31 and 127) but a line feed,
// and that too with aEscapeLineFeeds, as "\t", "\r", "\n" or "\xNN"; the rest unchanged.
std::string controlsEscaped(std::string_view aText, bool aEscapeLineFeeds = false);
// A file name as one line of a list: unchanged when it holds no control character and does
// not start with '"'; otherwise in double quotes with C escapes (\n, \t, \r, \\, \", \xNN
// for the other control characters), so a line that starts with '"' is always an escaped name.
std::string nameAsLine(std::string_view aFileName);

// A file name as a disk that ignores letter case and Unicode normalisation compares it (the
// Windows and macOS defaults, FAT and exFAT everywhere): in NFC and case-folded, so that
// "S.qvop" and "s.qvop", or "é" composed and decomposed, give one key. A name that is no valid
// UTF-8 has its ASCII letters folded only.
std::string fileNameKey(std::string_view aName);

// The longest file name given to a curve file, in bytes: file systems allow 255 (bytes, or
// UTF-16 units, which are never more), and a replacing write puts a temporary file beside it
// whose name adds up to 45 bytes to the curve file's.
inline constexpr std::size_t kMaxCurveFileNameBytes = 210;

// aPath whose file name is cut to at most aMaxBytes bytes: the part before the extension is
// cut at a character's start and ends in "~" and eight hex digits of the whole name, so that
// names cut alike stay apart. aPath as it is when its name fits.
std::string fittedFileName(const std::string& aPath,
                           std::size_t aMaxBytes = kMaxCurveFileNameBytes);

}  // namespace kvt
