// SPDX-License-Identifier: GPL-3.0-or-later
// Splits a line of a column text file into fields.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kvt {

// Splits aText at aSeparator into aTokens (views into aText). Each field is trimmed of
// characters with a code of 32 or less, and so is the rest after each separator: a run of tab
// or blank separators counts as one, a leading separator gives an empty first field, and with
// no separator in an untrimmed text the result is an empty field followed by the text.
// Returns false (aTokens untouched) for an empty text. Stops after aMaxTokens + 1 tokens, so
// that a caller bounding the fields of a line sees that it has too many.
bool tokenizeView(std::string_view aText, std::string_view aSeparator,
                  std::vector<std::string_view>& aTokens,
                  std::size_t aMaxTokens = std::string_view::npos - 1);

}  // namespace kvt
