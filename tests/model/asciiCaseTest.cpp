// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/asciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

// Compares names without regard to ASCII case, checking that only A to Z fold, that the result is
// the same with the sides swapped, and that a UTF-16 name can be compared with a byte name code by
// code.
TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
  struct Case {
    std::string left;
    std::string right;
    bool equal;
  };
  const Case cases[] = {
      {"load_column", "LOAD_Column", true},
      {"Results", "results", true},
      {"", "", true},
      {"abc", "abcd", false},
      {"a[", "A{", false},              // '[' and '{' differ by 0x20 but are no letters
      {"@", "`", false},                // nor are '@' and '`'
      {"\xC4rger", "\xE4rger", false},  // bytes above 127 never fold, signed char or not
      {"\xC4", "\xC4", true},
      {"\xFF", "\xDF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left + " / " + c.right);
    EXPECT_EQ(equalIgnoringAsciiCase(c.left, c.right), c.equal);
    EXPECT_EQ(equalIgnoringAsciiCase(c.right, c.left), c.equal);
  }
  EXPECT_EQ(asciiLower('Z'), 'z');
  EXPECT_EQ(asciiLower('\xC4'), '\xC4');
  EXPECT_EQ(asciiLower(u'Q'), u'q');
}

TEST(AsciiCase, ComparesWideNamesWithByteNamesByCode) {
  EXPECT_TRUE(
      equalIgnoringAsciiCase(std::u16string_view(u"Workbook"), std::string_view("WORKBOOK")));
  EXPECT_TRUE(equalIgnoringAsciiCase(std::u16string_view(u"\u00C4"), std::string_view("\xC4")));
  // The low byte of U+0141 is 0x41, the code of 'A', so narrowing the wide character before
  // comparing would wrongly give a match.
  EXPECT_FALSE(equalIgnoringAsciiCase(std::u16string_view(u"\u0141"), std::string_view("A")));
  EXPECT_FALSE(equalIgnoringAsciiCase(std::u16string_view(u"Book"), std::string_view("Books")));
}

}  // namespace
}  // namespace kvt
