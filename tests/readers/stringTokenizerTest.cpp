// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/stringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

using Tokens = std::vector<std::string>;

// The views point into aText, so they are copied into strings before returning. aText must not be
// empty, as tokenizeView returns false then.
Tokens tokensOf(const std::string& aText, const std::string& aSep) {
  std::vector<std::string_view> views;
  EXPECT_TRUE(tokenizeView(aText, aSep, views));
  return Tokens(views.begin(), views.end());
}

TEST(StringTokenizer, SplitsLikeTheColumnFilesNeed) {
  struct Case {
    const char* text;
    const char* sep;
    Tokens tokens;
  };
  // With tab or space, a run between fields acts as one separator, but a leading one yields an
  // empty first token, even for spaces when the separator is a tab. With ";" or "," each separator
  // closes a token, so "0.1,-0.2,," gives three. An empty separator leaves the text whole.
  const Case cases[] = {
      {"1\t2\t3", "\t", {"1", "2", "3"}},
      {"1\t\t3", "\t", {"1", "3"}},  // the empty field between the tabs is lost
      {"\t2\t3", "\t", {"", "2", "3"}},
      {"1\t2\t", "\t", {"1", "2"}},
      {"1   2", " ", {"1", "2"}},
      {" 1 2", " ", {"", "1", "2"}},
      {" x", " ", {"", "x"}},
      {"12.5", "\t", {"12.5"}},
      {"  12.5", "\t", {"", "12.5"}},
      {"a;;b", ";", {"a", "", "b"}},
      {";;a;;b", ";", {"", "", "a", "", "b"}},
      {"0.1,-0.2,,", ",", {"0.1", "-0.2", ""}},
      {"x", "", {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokensOf(c.text, c.sep), c.tokens);
  }
}

// Callers have to check the result: after false the vector still holds the tokens of the previous
// text.
TEST(StringTokenizer, EmptyTextLeavesTheTokensUntouched) {
  std::vector<std::string_view> tokens;
  ASSERT_TRUE(tokenizeView("a b", " ", tokens));
  EXPECT_FALSE(tokenizeView("", " ", tokens));
  EXPECT_EQ(Tokens(tokens.begin(), tokens.end()), (Tokens{"a", "b"}));
}

}  // namespace
}  // namespace kvt
