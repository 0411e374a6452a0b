// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/numberText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <mutex>
#include <string>

#include "model/exceptions.h"
#include "platform/osFiles.h"

namespace kvt {

namespace {

std::atomic<char> gSeparator{'\0'};

// Decimal separator by the locale name alone ("de_DE.UTF-8" -> ','), for locales that are not
// installed on the machine: the user still gets the separator of their region.
char separatorFromLanguage(std::string_view aName) {
  static constexpr std::string_view kCommaLanguages[] = {
      "az", "be", "bg", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fr",
      "gl", "hr", "hu", "id", "is", "it", "kk", "lt", "lv", "nb", "nl", "nn", "no",
      "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "vi"};
  // Regions of comma languages that write a point.
  static constexpr std::string_view kPointRegions[] = {"de_CH", "it_CH", "es_MX", "es_US"};
  for (std::string_view region : kPointRegions) {
    if (aName.substr(0, region.size()) == region) return '.';
  }
  const std::string_view language = aName.substr(0, aName.find_first_of("_.@"));
  for (std::string_view comma : kCommaLanguages) {
    if (language == comma) return ',';
  }
  return '.';
}

char separatorFromLocaleName(const char* aName) {
  if (aName == nullptr || *aName == '\0') return '\0';
  try {
    std::locale loc(aName);
    char sep = std::use_facet<std::numpunct<char>>(loc).decimal_point();
    return sep == ',' ? ',' : '.';
  } catch (const std::exception&) {
    return separatorFromLanguage(aName);
  }
}

bool equalsNoCase(std::string_view aText, std::string_view aWord) {
  if (aText.size() != aWord.size()) return false;
  for (size_t i = 0; i < aText.size(); ++i) {
    char c = aText[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != aWord[i]) return false;
  }
  return true;
}

[[noreturn]] void throwNotANumber(std::string_view aText) {
  throw ConvertError("'" + std::string(aText) + "' is not a valid floating point value");
}

// Checks the number form: optional sign, digits with at most one '.', at least one digit,
// optional exponent "e"/"E" with optional sign and at least one digit.
bool hasNumberForm(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == t.size()) return true;
  if (t[i] != 'e' && t[i] != 'E') return false;
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t expDigits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++expDigits;
  return expDigits > 0 && i == t.size();
}

// Decimal exponent of the first significant digit of a text of number form (hasNumberForm):
// 2 for "123.4", -3 for "0.00123", 0 for "1e0"; exponents far beyond any double are clamped.
// Not meaningful for a text whose digits are all zero.
long long decimalMagnitude(std::string_view t) {
  constexpr long long kClamp = 1'000'000'000;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  long long magnitude = 0;
  bool significant = false;  // a nonzero digit was met
  long long integerDigits = 0;
  long long leadingFractionZeros = 0;
  bool fraction = false;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      fraction = true;
      continue;
    }
    if (!significant && t[i] == '0') {
      if (fraction) ++leadingFractionZeros;
      continue;
    }
    if (!significant) {
      significant = true;
      if (fraction) magnitude = -(leadingFractionZeros + 1);
    }
    if (!fraction && integerDigits < kClamp) ++integerDigits;
  }
  if (integerDigits > 0) magnitude = integerDigits - 1;
  if (i < t.size()) {
    ++i;
    const bool negative = t[i] == '-';
    if (t[i] == '-' || t[i] == '+') ++i;
    long long exponent = 0;
    for (; i < t.size(); ++i) exponent = std::min(kClamp, exponent * 10 + (t[i] - '0'));
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

char userLocaleDecimalSeparator() {
  // The same precedence as the C library: LC_ALL, then LC_NUMERIC, then LANG.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') {
      char sep = separatorFromLocaleName(value);
      return sep == '\0' ? '.' : sep;
    }
  }
  // Without them, the user's regional setting where the system keeps one (Windows).
  const char regional = os::regionalDecimalSeparator();
  return regional == '\0' ? '.' : regional;
}

char decimalSeparator() {
  char sep = gSeparator.load(std::memory_order_acquire);
  if (sep == '\0') {
    // One thread loads the user's locale; threads that save curve files at the same time wait
    // for it instead of loading it at once.
    static std::mutex lookup;
    const std::lock_guard lock(lookup);
    sep = gSeparator.load(std::memory_order_acquire);
    if (sep == '\0') {
      sep = userLocaleDecimalSeparator();
      gSeparator.store(sep, std::memory_order_release);
    }
  }
  return sep;
}

void setDecimalSeparator(char aSeparator) {
  gSeparator.store(aSeparator == ',' ? ',' : '.', std::memory_order_relaxed);
}

std::string formatDouble(double aValue) { return formatDouble(aValue, decimalSeparator()); }

std::string formatDouble(double aValue, char aSeparator) {
  char buffer[kMaxNumberTextChars];
  return std::string(buffer, formatDoubleTo(buffer, aValue, aSeparator));
}

char* formatDoubleTo(char* aOut, double aValue, char aSeparator) {
  if (aValue == 0.0) {
    *aOut++ = '0';
    return aOut;
  }
  if (std::isnan(aValue)) {
    std::memcpy(aOut, "NAN", 3);
    return aOut + 3;
  }
  if (std::isinf(aValue)) {
    if (aValue < 0) *aOut++ = '-';
    std::memcpy(aOut, "INF", 3);
    return aOut + 3;
  }

  // Correctly rounded to 15 significant digits: d.dddddddddddddde[+-]xx. The shortest form
  // that reads back is tried first: when it has at most 15 digits it is that rounding already
  // (a normal double carries more than 15 digits), and it is much cheaper to produce.
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific).ptr;
  const char* q = buf;
  if (*q == '-') {
    *aOut++ = '-';
    ++q;
  }
  char digits[20];
  int count = 0;
  digits[count++] = *q++;
  if (*q == '.') {
    ++q;
    while (*q != 'e' && count < 17) digits[count++] = *q++;
    while (*q != 'e') ++q;
  }
  // Subnormal numbers carry fewer digits than that: they always take the rounding path.
  if (count > 15 || std::fabs(aValue) < std::numeric_limits<double>::min()) {
    end = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific, 14).ptr;
    q = buf + (buf[0] == '-' ? 1 : 0);
    count = 0;
    digits[count++] = *q++;
    ++q;  // the point
    while (*q != 'e') digits[count++] = *q++;
    while (count > 1 && digits[count - 1] == '0') --count;
  }
  // q at the 'e' of the exponent, which has a sign and two or three digits.
  ++q;
  const bool negativeExponent = *q == '-';
  ++q;
  int exponent = 0;
  while (q < end) exponent = exponent * 10 + (*q++ - '0');
  if (negativeExponent) exponent = -exponent;

  const auto n = static_cast<std::size_t>(count);
  if (exponent >= -4 && exponent < 15) {
    // Fixed notation.
    if (exponent < 0) {
      *aOut++ = '0';
      *aOut++ = aSeparator;
      const auto zeros = static_cast<std::size_t>(-exponent - 1);
      std::memset(aOut, '0', zeros);
      aOut += zeros;
      std::memcpy(aOut, digits, n);
      aOut += n;
    } else {
      const auto intDigits = static_cast<std::size_t>(exponent) + 1;
      if (n <= intDigits) {
        std::memcpy(aOut, digits, n);
        aOut += n;
        std::memset(aOut, '0', intDigits - n);
        aOut += intDigits - n;
      } else {
        std::memcpy(aOut, digits, intDigits);
        aOut += intDigits;
        *aOut++ = aSeparator;
        std::memcpy(aOut, digits + intDigits, n - intDigits);
        aOut += n - intDigits;
      }
    }
  } else {
    *aOut++ = digits[0];
    if (n > 1) {
      *aOut++ = aSeparator;
      std::memcpy(aOut, digits + 1, n - 1);
      aOut += n - 1;
    }
    *aOut++ = 'E';
    aOut = std::to_chars(aOut, aOut + 8, exponent).ptr;
  }
  return aOut;
}

namespace {

// Exact powers of ten (10^22 is the largest a double holds exactly).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// True when some decimal of at most 15 significant digits reads back as aMagnitude (a positive
// normal double); false may also mean that the test does not reach it (below 1e-8, at least
// 1e15). With k the most decimals that keep N = aMagnitude * 10^k below 10^15, the product is
// off its decimal by less than a quarter when there is such a decimal (10^k is exact, two
// roundings of at most half a unit each on a value below 2^50), so rounding it gives that
// decimal's digits N exactly; N / 10^k, both exact and divided with one correct rounding, is
// the double nearest to the decimal, and equals aMagnitude exactly when the decimal reads back
// as it. The check is exact in both directions, without formatting a text.
bool readsBackFromFifteenDigits(double aMagnitude) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, &aMagnitude, sizeof bits);
  const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // floor(binaryExponent * log10(2)) is the decimal exponent or one below it.
  const int decimalExponent = (binaryExponent * 78913) >> 18;
  int k = 14 - decimalExponent;
  if (k < 0 || k > 23) return false;
  double scaled = k <= 22 ? aMagnitude * kExactPowersOfTen[k] : 1e15;
  if (scaled >= 1e15) {
    if (--k < 0) return false;
    scaled = aMagnitude * kExactPowersOfTen[k];
    if (scaled >= 1e15) return false;
  }
  return std::rint(scaled) / kExactPowersOfTen[k] == aMagnitude;
}

}  // namespace

double numberThroughText(double aValue) noexcept {
  char buf[kMaxNumberTextChars];
  // With 15 or fewer digits that read back as the value, the nearest 15-digit text is one of
  // them (15-digit decimals lie at least four units in the last place of a double apart, so
  // no other one is nearer), and the text reads back as the value unchanged.
  if (std::isnormal(aValue) && readsBackFromFifteenDigits(std::fabs(aValue))) return aValue;
  // A normal number: its text is the decimal nearest to it with 15 significant digits, which
  // the scientific form with 14 decimals gives as well; both read back to the same double.
  // Everything else (zero, subnormal numbers, NAN, INF, and the few 15-digit texts beyond the
  // largest double) takes the text's own way.
  if (std::isfinite(aValue) && std::fabs(aValue) >= std::numeric_limits<double>::min()) {
    const auto text =
        std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific, 14);
    double value = 0.0;
    const auto res = std::from_chars(buf, text.ptr, value);
    if (text.ec == std::errc() && res.ec == std::errc() && res.ptr == text.ptr) return value;
  }
  return stringToDoubleDef(std::string_view(buf, formatDoubleTo(buf, aValue, '.')), 0.0);
}

std::string_view trimText(std::string_view aText) {
  size_t b = 0;
  size_t e = aText.size();
  while (b < e && static_cast<unsigned char>(aText[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(aText[e - 1]) <= 32) --e;
  return aText.substr(b, e - b);
}

namespace {

enum class ParseResult { Ok, NotANumber, OutOfRange };

ParseResult parseNumber(std::string_view aText, double& aValue) noexcept {
  std::string_view trimmed = trimText(aText);
  if (trimmed.empty()) return ParseResult::NotANumber;

  // Work on a small copy: blanks become "0", the first '.' or ',' becomes the decimal point.
  std::array<char, 64> small{};
  std::string large;
  char* t = small.data();
  if (trimmed.size() > small.size()) {
    try {
      large.assign(trimmed);
    } catch (...) {
      return ParseResult::NotANumber;
    }
    t = large.data();
  } else {
    std::memcpy(t, trimmed.data(), trimmed.size());
  }
  const size_t n = trimmed.size();
  bool separatorSeen = false;
  for (size_t i = 0; i < n; ++i) {
    if (t[i] == ' ') {
      t[i] = '0';
    } else if (t[i] == '.' || t[i] == ',') {
      // Either separator is accepted once; a second one of any kind makes the text no number.
      if (separatorSeen) return ParseResult::NotANumber;
      t[i] = '.';
      separatorSeen = true;
    }
  }
  std::string_view text(t, n);

  if (equalsNoCase(text, "NAN")) {
    aValue = std::nan("");
    return ParseResult::Ok;
  }
  if (equalsNoCase(text, "INF") || equalsNoCase(text, "+INF")) {
    aValue = HUGE_VAL;
    return ParseResult::Ok;
  }
  if (equalsNoCase(text, "-INF")) {
    aValue = -HUGE_VAL;
    return ParseResult::Ok;
  }
  if (!hasNumberForm(text)) return ParseResult::NotANumber;

  const char* first = text.data();
  if (*first == '+') ++first;
  double value = 0.0;
  auto res = std::from_chars(first, text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small for a double (rounds to zero) or too large: the decimal magnitude of the text
    // tells which, whether or not it has an exponent.
    if (decimalMagnitude(text) < 0) {
      aValue = text[0] == '-' ? -0.0 : 0.0;
      return ParseResult::Ok;
    }
    // The largest double written with 15 digits ("1.79769313486232E308") lies just above it;
    // such a text reads back as the largest double, so every written number reads back. A
    // tenth of the text's value (its exponent one lower) tells, in double range; long double
    // is no help, its conversion is broken in some runtimes.
    std::string tenthText(first, text.data() + text.size());
    const std::size_t exponentAt = tenthText.find_first_of("eE");
    if (exponentAt == std::string::npos) {
      tenthText += "e-1";
    } else {
      long long exponent = 0;
      const auto expRes = std::from_chars(
          tenthText.data() + exponentAt + 1 + (tenthText[exponentAt + 1] == '+' ? 1 : 0),
          tenthText.data() + tenthText.size(), exponent);
      if (expRes.ec != std::errc()) return ParseResult::OutOfRange;
      tenthText.resize(exponentAt);
      tenthText += "e" + std::to_string(exponent - 1);
    }
    double tenth = 0;
    const auto tenthRes =
        std::from_chars(tenthText.data(), tenthText.data() + tenthText.size(), tenth);
    constexpr double kMax = std::numeric_limits<double>::max();
    if (tenthRes.ec == std::errc() && std::fabs(tenth) <= kMax / 10 * (1 + 1e-14)) {
      aValue = tenth < 0 ? -kMax : kMax;
      return ParseResult::Ok;
    }
    return ParseResult::OutOfRange;
  }
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
    return ParseResult::NotANumber;
  }
  aValue = value;
  return ParseResult::Ok;
}

}  // namespace

double stringToDouble(std::string_view aText) {
  double value = 0.0;
  switch (parseNumber(aText, value)) {
    case ParseResult::Ok:
      return value;
    case ParseResult::OutOfRange:
      throw ConvertError("'" + std::string(aText) +
                         "' is out of the range of a floating point value");
    case ParseResult::NotANumber:
      break;
  }
  throwNotANumber(aText);
}

double stringToDoubleDef(std::string_view aText, double aDefault) noexcept {
  double value = aDefault;
  tryStringToDouble(aText, value);
  return value;
}

bool tryStringToDouble(std::string_view aText, double& aValue) noexcept {
  if (aText.empty()) return false;
  // The common plain form ("-12.5", "3e-7") converts directly: from_chars accepts exactly the
  // number form when it uses the whole text.
  const char* p = aText.data();
  const char* end = p + aText.size();
  if (startsPlainNumber(p, end)) {
    double value = 0.0;
    const auto res = std::from_chars(p, end, value);
    if (res.ec == std::errc() && res.ptr == end) {
      aValue = value;
      return true;
    }
  }
  double value = 0.0;
  if (parseNumber(aText, value) != ParseResult::Ok) return false;
  aValue = value;
  return true;
}

bool isNumberOutOfRange(std::string_view aText) noexcept {
  double value = 0.0;
  return parseNumber(aText, value) == ParseResult::OutOfRange;
}

}  // namespace kvt
