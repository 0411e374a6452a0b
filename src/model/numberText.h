// SPDX-License-Identifier: GPL-3.0-or-later
// The one number <-> text conversion of the program.
//
// Numbers are written with up to 15 significant digits and the user's regional decimal
// separator; every reader accepts a point or a comma. Nothing here depends on the C or C++
// process locale: the separator is read once from the user's locale at start-up (or set
// explicitly) and kept in a process-wide setting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// The regional decimal separator in force ('.' or ',').
char decimalSeparator();

// Sets the regional decimal separator explicitly (tests, command line).
void setDecimalSeparator(char aSeparator);

// The decimal separator of the user's locale (LC_ALL / LC_NUMERIC / LANG); '.' when the
// locale cannot be determined. Does not change the process locale.
char userLocaleDecimalSeparator();

// Number text of a double: rounded to 15 significant digits; "0" for zero; fixed notation for
// magnitudes in [1e-4, 1e15), scientific ("1.5E-7", "2E15") otherwise; no trailing zeros, no
// thousands separators; "NAN", "INF", "-INF".
std::string formatDouble(double aValue);
std::string formatDouble(double aValue, char aSeparator);

// Room formatDoubleTo needs at most ("-1.23456789012345E-308" and some spare).
inline constexpr std::size_t kMaxNumberTextChars = 32;
// Writes the number text of formatDouble to aOut (room for kMaxNumberTextChars) and returns
// the end of what it wrote. No allocation.
char* formatDoubleTo(char* aOut, double aValue, char aSeparator);

// The value stringToDoubleDef(formatDouble(aValue), 0.0) gives (aValue rounded to 15
// significant digits, as a number that went through its text), without building the text.
double numberThroughText(double aValue) noexcept;

// Removes leading and trailing characters with a code of 32 or less.
std::string_view trimText(std::string_view aText);

// Converts a number text. Leading and trailing blanks and control characters are removed,
// inner blanks become "0"; the first "." or "," counts as the decimal separator; "NAN",
// "INF", "+INF", "-INF" in any case are accepted. Throws ConvertError for anything else.
double stringToDouble(std::string_view aText);

// stringToDouble, or aDefault when the text is empty or no number. Never throws.
double stringToDoubleDef(std::string_view aText, double aDefault) noexcept;

// stringToDouble without exceptions: true and the value when the text is a number, false
// (aValue unchanged) when stringToDouble would throw.
bool tryStringToDouble(std::string_view aText, double& aValue) noexcept;

// True when the text has the form of a number (as stringToDouble takes it) whose magnitude is
// beyond the range of a double, such as "1e399", which stringToDouble refuses as out of range.
bool isNumberOutOfRange(std::string_view aText) noexcept;

// True when the text at p (ending at aEnd) starts in the plain number form: a digit, or a minus
// or point followed by a digit, or a minus and a point followed by one. Such a start rules out
// blanks, commas, a plus sign and the words, so std::from_chars reads the number exactly as
// stringToDouble does wherever it takes all of the text up to a separator.
inline bool startsPlainNumber(const char* p, const char* aEnd) noexcept {
  if (p == aEnd) return false;
  const char* digit = (*p == '-' || *p == '.') ? p + 1 : p;
  if (digit < aEnd && *digit == '.' && *p == '-') ++digit;
  return digit < aEnd && *digit >= '0' && *digit <= '9';
}

}  // namespace kvt
