// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets do with one input, shared with the tests that replay the saved corpora
// in every build. Each exercise feeds the bytes to one reader; errors the reader raises on
// purpose (KvtError) are a valid outcome. The result is empty when every property held, else
// a description of the property that failed (the fuzz target aborts on it, the replay test
// fails with it). Anything else (a crash, another exception, a sanitizer report) is a fault.
#pragma once

#include <string>
#include <string_view>

namespace kvt::fuzz {

// Column text table from memory.
std::string exerciseTextTable(std::string_view aBytes);

// INI document: decode, parse, write the text form, parse that text again: the same sections
// and entries, and the same text form.
std::string exerciseIniDocument(std::string_view aBytes);

// QVF curve file, written to aScratchFile first: three channels of equal length.
std::string exerciseQvf(std::string_view aBytes, const std::string& aScratchFile);

// Settings file, written to aScratchFile first: every value within its control's range, and
// saving the loaded values then loading them again gives the same file.
std::string exerciseSettings(std::string_view aBytes, const std::string& aScratchFile);

// Number text: the first 8 bytes as a double written with either separator read back to the
// same 15 digits; the whole input as a number text reads as the correctly rounded value (an
// overflow is no number, an underflow zero or the nearest subnormal).
std::string exerciseNumberText(std::string_view aBytes);

// Worksheet part: the bytes as the only sheet of a package (stored, with three shared strings),
// read by the quick scanner with its fallback and by the full XML parser alone: the same cells
// or the same error.
std::string exerciseSheetXml(std::string_view aBytes);

}  // namespace kvt::fuzz
