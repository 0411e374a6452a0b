// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII case folding for names (settings keys, INI sections and keys, sheet and stream names):
// only 'A'..'Z' fold, every other code (including bytes above 127) stays as it is, whatever the
// locale and whether char is signed.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace kvt {

template <class TChar>
constexpr TChar asciiLower(TChar aChar) {
  return (aChar >= TChar('A') && aChar <= TChar('Z')) ? static_cast<TChar>(aChar - 'A' + 'a')
                                                      : aChar;
}

// Whether the texts are equal once 'A'..'Z' are folded to 'a'..'z'. Characters of the two
// texts are compared by their codes, so a char16_t text can be compared with a byte text
// (bytes taken as unsigned).
template <class TLeft, class TRight>
constexpr bool equalIgnoringAsciiCase(std::basic_string_view<TLeft> aLeft,
                                      std::basic_string_view<TRight> aRight) {
  if (aLeft.size() != aRight.size()) return false;
  for (std::size_t i = 0; i < aLeft.size(); ++i) {
    const auto left = static_cast<std::make_unsigned_t<TLeft>>(aLeft[i]);
    const auto right = static_cast<std::make_unsigned_t<TRight>>(aRight[i]);
    if (asciiLower<char32_t>(left) != asciiLower<char32_t>(right)) return false;
  }
  return true;
}

inline bool equalIgnoringAsciiCase(std::string_view aLeft, std::string_view aRight) {
  return equalIgnoringAsciiCase<char, char>(aLeft, aRight);
}

}  // namespace kvt
