// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/numberText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/exceptions.h"
#include "support/separatorGuard.h"

namespace kvt {
namespace {

using test::SeparatorGuard;

// The expected texts are written with a point, and each row is checked under both separators. A
// zero loses its sign, so -0.0 gives the same text as 0.0.
TEST(FormatDouble, FollowsTheNumberTextRule) {
  struct Case {
    double value;
    const char* point;
  };
  // The rows fix where the form changes: plain digits from 0.0001 up to 999999999999999, exponent
  // form outside that range. The size is judged after rounding to 15 digits, so 1e15 - 0.4, still
  // below the limit as a double, becomes 1E15. The exponent has neither a plus sign nor leading
  // zeros.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {9.0, "9"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {0.00001, "1E-5"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1.5e-7, "1.5E-7"},
      {2e15, "2E15"},
      {999999999999999.0, "999999999999999"},
      {1e15 - 0.4, "1E15"},  // rounds to 15 digits first
      {123456.789, "123456.789"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {-1234.5e-20, "-1.2345E-17"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {5e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {100.0, "100"},
      {12345678901234.5, "12345678901234.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(formatDouble(c.value, '.'), c.point);
    // Only the separator may differ between the two forms, so texts without a point, such as 2E15
    // or NAN, must come out the same for both.
    std::string comma = c.point;
    for (char& ch : comma)
      if (ch == '.') ch = ',';
    EXPECT_EQ(formatDouble(c.value, ','), comma);
  }
}

// Without a second argument formatDouble takes the current separator setting at each call: the
// same 0.25 changes its text as soon as the setting does.
TEST(FormatDouble, UsesTheRegionalSeparator) {
  SeparatorGuard guard(',');
  EXPECT_EQ(formatDouble(0.25), "0,25");
  setDecimalSeparator('.');
  EXPECT_EQ(formatDouble(0.25), "0.25");
}

TEST(DecimalSeparator, FollowsTheUserLocale) {
  struct Case {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char sep;
  };
  // The rows go down the order of precedence: LC_ALL beats LC_NUMERIC in the first, LC_NUMERIC
  // beats LANG in the second, then LANG decides. The territory counts and not just the language:
  // de_DE gives a comma, de_CH a point.
  const Case cases[] = {
      {"C", "de_DE.UTF-8", "de_DE.UTF-8", '.'},  // LC_ALL wins
      {"", "de_DE.UTF-8", "en_US.UTF-8", ','},
      {"", "", "fr_FR.UTF-8", ','},
      {"", "", "de_CH.UTF-8", '.'},
      {"", "", "en_GB.UTF-8", '.'},
      {"", "", "", '.'},
      {"", "", "POSIX", '.'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + "/" + c.lcNumeric + "/" + c.lang);
    test::setEnvironment("LC_ALL", c.lcAll);
    test::setEnvironment("LC_NUMERIC", c.lcNumeric);
    test::setEnvironment("LANG", c.lang);
    EXPECT_EQ(userLocaleDecimalSeparator(), c.sep);
  }
  // The environment belongs to the whole process, so the last row would otherwise stay in force
  // for later tests. The loop uses EXPECT, which lets a failing row still reach these lines.
  test::setEnvironment("LC_ALL", "");
  test::setEnvironment("LC_NUMERIC", "");
  test::setEnvironment("LANG", "");
}

// A decimal of at most 15 significant digits survives the way into a double and back, so
// formatting to 15 digits loses nothing here and the comparison can be exact.
TEST(FormatDouble, RoundTripsEveryValueWithFifteenDigits) {
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<long long> mantissa(1, 999999999999999LL);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (char sep : {'.', ','}) {
    SeparatorGuard guard(sep);
    for (int i = 0; i < 20000; ++i) {
      // A double that has at most 15 significant digits.
      std::string text = std::to_string(mantissa(rng)) + "e" + std::to_string(exponent(rng));
      // The text holds no decimal point, only an integer and an exponent, so std::stod reads it
      // alike under any C locale.
      double value = std::stod(text);
      if (i % 2) value = -value;
      // For odd i the value was negated after reading, so the text shown on failure lacks the
      // minus sign.
      ASSERT_EQ(stringToDouble(formatDouble(value)), value) << text;
    }
  }
}

TEST(FormatDouble, EqualsTheFifteenDigitRoundingOfAnyDouble) {
  std::mt19937_64 rng(7);
  char buf[64];
  for (int i = 0; i < 200000; ++i) {
    double value;
    // Random bits spread the values over all exponents, subnormals included. About one pattern in
    // 2048 is an infinity or NaN and is skipped below.
    const std::uint64_t bits = rng();
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    // The reference is computed independently: precision 14 means one digit before the point and
    // 14 after it, thus 15 significant digits. to_chars writes no terminating null, so the string
    // is built from buf and end.
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
    const double rounded = std::strtod(std::string(buf, end).c_str(), nullptr);
    ASSERT_EQ(stringToDouble(formatDouble(value, '.')), rounded) << std::string(buf, end);
  }
}

// numberThroughText stands for the way through the text: the same bits for every double,
// the special and edge values as well as random bit patterns, under either separator.
TEST(NumberThroughText, GivesWhatTheTextReadsBackAs) {
  const double max = std::numeric_limits<double>::max();
  // min() is the smallest positive normal double, not the most negative one, so its neighbour
  // towards zero in the list is the largest subnormal.
  const double tiny = std::numeric_limits<double>::min();
  const double sub = std::numeric_limits<double>::denorm_min();
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1 + 0.2,
                                1e15,
                                999999999999999.5,
                                1e-4,
                                0.99999999999999995e-4,
                                9.999999999999999e2,
                                1.0000000000000002,
                                123456789012345678.0,
                                max,
                                -max,
                                std::nextafter(max, 0.0),
                                1.7976931348623e308,
                                tiny,
                                -tiny,
                                std::nextafter(tiny, 0.0),
                                sub,
                                -sub,
                                2.5e-300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 100000; ++i) {
    double value;
    const std::uint64_t bits = rng();
    // Infinities and NaNs are kept here, as the comparison below can deal with them.
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  // Decimals of 1 to 17 significant digits over the whole range of exponents, as instruments
  // and office suites write them, and their neighbours: the values whose own shortest digits
  // decide whether the text changes them.
  std::uniform_int_distribution<int> digitCount(1, 17);
  std::uniform_int_distribution<int> anyExponent(-307, 308);
  std::uniform_int_distribution<int> usualExponent(-10, 17);
  for (int i = 0; i < 200000; ++i) {
    std::string text = (rng() & 1) ? "-" : "";
    const int digits = digitCount(rng);
    for (int d = 0; d < digits; ++d) {
      // The first digit is never 0, so the value is never zero and the drawn count is the true
      // number of significant digits.
      text += static_cast<char>('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
      if (d == 0) text += '.';
    }
    // Even rounds stay between -10 and 17, around both changes between plain and exponent form. In
    // odd rounds a text such as 9.e308 overflows to infinity and is tested as that.
    text += "e" + std::to_string(i % 2 ? anyExponent(rng) : usualExponent(rng));
    const double value = std::strtod(text.c_str(), nullptr);
    values.push_back(value);
    values.push_back(std::nextafter(value, 0.0));
    // Aiming at twice the value steps away from zero for either sign: from -3 towards -6. Should
    // the doubling overflow, the infinity has the same sign and the direction still holds.
    values.push_back(std::nextafter(value, 2 * value));
  }
  // Powers of two, where the doubles below are twice as dense as those above.
  for (int e = -1020; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
  // Comparing bits tells 0.0 from -0.0, which == does not. As -0.0 is written as "0",
  // numberThroughText must return a positive zero for it.
  auto bitsOf = [](double aValue) {
    std::uint64_t bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    return bits;
  };
  for (char sep : {'.', ','}) {
    SeparatorGuard guard(sep);
    for (double value : values) {
      const double expected = stringToDoubleDef(formatDouble(value), 0.0);
      const double got = numberThroughText(value);
      // The text NAN carries neither sign nor payload, so for a NaN the bits cannot be expected to
      // match.
      if (std::isnan(expected)) {
        ASSERT_TRUE(std::isnan(got)) << formatDouble(value);
      } else {
        ASSERT_EQ(bitsOf(got), bitsOf(expected)) << formatDouble(value) << " sep " << sep;
      }
    }
  }
}

TEST(StringToDouble, AcceptsEitherSeparatorUnderEitherLocale) {
  struct Case {
    const char* text;
    double value;
  };
  // A blank inside the number reads as the digit 0: "1 234" gives 10234 and "- 5" gives -5. Blanks
  // around the number are dropped, so "15 " is 15 and not 150.
  const Case cases[] = {
      {"1.5", 1.5},     {"1,5", 1.5},     {"0,25", 0.25},   {"-2.5e-3", -2.5e-3},
      {"+3", 3.0},      {"1E-007", 1e-7}, {".5", 0.5},      {"5.", 5.0},
      {"1 234", 10234}, {"- 5", -5},      {"15 ", 15},      {" \t15\r\n", 15},
      {"1e-400", 0.0},  {"007", 7},       {"1.0E-3", 1e-3}, {"2.5e+1", 25},
  };
  for (char sep : {'.', ','}) {
    SeparatorGuard guard(sep);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " sep " + sep);
      EXPECT_EQ(stringToDouble(c.text), c.value);
    }
  }
}

// Rounded to 15 digits the largest double becomes 1.79769313486232E308, which lies above it. The
// reader must bring this text back to the maximum, yet still refuse 1.8E308.
TEST(StringToDouble, LargestDoubleReadsBack) {
  const double max = std::numeric_limits<double>::max();
  EXPECT_EQ(stringToDouble(formatDouble(max, '.')), max);
  EXPECT_EQ(stringToDouble(formatDouble(-max, ',')), -max);
  EXPECT_THROW(stringToDouble("1.8E308"), ConvertError);
}

// Texts beyond the range of a double, with and without exponents: what is too small reads as
// zero of its sign (or the nearest subnormal while one is nearer than zero), what is too large
// is no number.
TEST(StringToDouble, OutOfRangeTextsUnderflowToZeroAndOverflowIsNoNumber) {
  const std::string zeros330(330, '0');
  const std::string zeros400(400, '0');
  const double minSub = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string text;
    double value;
  };
  // Digits and exponent have to be judged together: a 1 with 400 zeros and e-400 is 1, though its
  // digits alone exceed the range. The smallest subnormal is about 4.94E-324, so 2e-324 lies below
  // its half and reads as zero, while 3e-324 lies above and reads as the subnormal.
  const Case readable[] = {
      {"0." + zeros330 + "1", 0.0},
      {"-0." + zeros330 + "1", -0.0},
      {"1e-400", 0.0},
      {"-1E-400", -0.0},
      {"1" + zeros400 + "e-800", 0.0},
      {"0.0001e-321", 0.0},
      {"2e-324", 0.0},
      {"3e-324", minSub},
      {"0." + std::string(323, '0') + "3", minSub},
      {"1e-310", 1e-310},
      {"0." + std::string(309, '0') + "1", 1e-310},
      {"1" + zeros400 + "e-400", 1.0},
      {"1.79769313486232E308", std::numeric_limits<double>::max()},
  };
  for (const Case& c : readable) {
    SCOPED_TRACE(c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) + " chars)");
    const double v = stringToDouble(c.text);
    EXPECT_EQ(v, c.value);
    // 0.0 == -0.0 holds, so the sign of an underflowed value needs its own check.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    EXPECT_EQ(stringToDoubleDef(c.text, 7.0), c.value);
  }
  // Here too the combined size decides: 330 zeros after the point, then 1e700, still make 1e369.
  // The last exponent does not fit a 64-bit integer and must not wrap into a readable one.
  const std::string tooLarge[] = {
      "1" + zeros400,
      "-1" + zeros400 + ".5",
      "1" + zeros400 + "e-1",
      "0." + zeros330 + "1e700",
      "1e309",
      "-1.8E308",
      "0.001e312",
      "1e99999999999999999999999",
  };
  for (const std::string& text : tooLarge) {
    SCOPED_TRACE(text.substr(0, 12) + "... (" + std::to_string(text.size()) + " chars)");
    EXPECT_THROW(stringToDouble(text), ConvertError);
    EXPECT_EQ(stringToDoubleDef(text, 7.0), 7.0);
  }
}

TEST(StringToDouble, SpecialValues) {
  EXPECT_TRUE(std::isnan(stringToDouble("nan")));
  EXPECT_TRUE(std::isnan(stringToDouble("NaN")));
  EXPECT_EQ(stringToDouble("inf"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(stringToDouble("+INF"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(stringToDouble("-Inf"), -std::numeric_limits<double>::infinity());
}

TEST(StringToDouble, RejectsWhatIsNoNumber) {
  // Neither separator is taken for a thousands mark, so a text with both is refused. Hexadecimal,
  // "infinity" and "nan(1)" are forms that strtod would accept but this reader does not.
  for (const char* text :
       {"", "   ", "abc", "1.234,5", "1,234.5", "1.2.3", "12abc", "0x1F", "1e", "e5", "-", "+-5",
        "--5", "infinity", "nan(1)", "1e999", "1..2", "TRUE", "#DIV/0!"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(stringToDouble(text), ConvertError);
    EXPECT_EQ(stringToDoubleDef(text, -7.0), -7.0);
  }
  EXPECT_EQ(stringToDoubleDef("", 3.0), 3.0);
  EXPECT_EQ(stringToDoubleDef("2,5", 3.0), 2.5);
}

TEST(StringToDouble, LongTextsAreHandled) {
  std::string digits(5000, '1');
  // Twenty ones already determine the double: the rest adds about 1E-21, while doubles near 0.11
  // lie about 1.4E-17 apart.
  EXPECT_EQ(stringToDouble("0." + digits), stringToDouble("0.11111111111111111111"));
  EXPECT_EQ(stringToDoubleDef(std::string(100000, 'x'), 1.0), 1.0);
}

}  // namespace
}  // namespace kvt
