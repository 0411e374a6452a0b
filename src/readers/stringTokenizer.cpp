// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/stringTokenizer.h"

#include "model/numberText.h"

namespace kvt {

namespace {

struct Split {
  std::string_view token;
  std::string_view rest;
};

// Splits off the first field: the trimmed text before the first separator, and the trimmed
// text after it. Without a separator the token is empty and the rest is the whole text.
Split splitFirst(std::string_view aText, std::string_view aSeparator) {
  size_t p = aSeparator.empty() ? std::string_view::npos : aText.find(aSeparator);
  if (p == std::string_view::npos) return {std::string_view(), trimText(aText)};
  return {trimText(aText.substr(0, p)), trimText(aText.substr(p + aSeparator.size()))};
}

bool contains(std::string_view aText, std::string_view aSeparator) {
  return !aSeparator.empty() && aText.find(aSeparator) != std::string_view::npos;
}

}  // namespace

bool tokenizeView(std::string_view aText, std::string_view aSeparator,
                  std::vector<std::string_view>& aTokens, std::size_t aMaxTokens) {
  if (aText.empty()) return false;

  aTokens.clear();
  const Split first = splitFirst(aText, aSeparator);
  std::string_view rest = first.rest;
  aTokens.push_back(first.token);

  if (rest.size() == aText.size() && rest.data() == aText.data()) {
    aTokens.assign(1, aText);
    return true;
  }
  while (contains(rest, aSeparator)) {
    if (aTokens.size() > aMaxTokens) return true;
    const Split s = splitFirst(rest, aSeparator);
    rest = s.rest;
    aTokens.push_back(s.token);
  }
  if (!rest.empty()) aTokens.push_back(rest);
  return true;
}

}  // namespace kvt
