// SPDX-License-Identifier: GPL-3.0-or-later
#include "readerExercises.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "curvefiles/iniDocument.h"
#include "curvefiles/iniFileCreator.h"
#include "curvefiles/textEncoding.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "modes/panelSettings.h"
#include "readers/csvCurveLoader.h"
#include "readers/qvfCurveLoader.h"
#include "support/sheetPackage.h"

namespace kvt::fuzz {

namespace {

// Feeds bytes to one reader at a time and checks what comes back, mostly by a round trip or
// against a second reading. The table, QVF and settings exercises wrap only their first read in a
// try block: a KvtError there ends the exercise as passed, while one raised by a later step
// escapes to the caller. The helpers turn documents, files and doubles into texts, so many
// properties come down to comparing strings. The file-based exercises overwrite their scratch file
// and leave it behind, so parallel runs need different names.
void writeScratch(const std::string& aFile, std::string_view aBytes) {
  std::ofstream out(aFile, std::ios::binary | std::ios::trunc);
  out.write(aBytes.data(), static_cast<std::streamsize>(aBytes.size()));
}

std::string readScratch(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The document as one comparable text: every section with every entry, values marked so an
// entry without value differs from one with an empty value.
std::string describe(const TIniDocument& aDocument) {
  std::string out;
  for (const auto& section : aDocument.getSections()) {
    out += "[" + section->getName() + "]\n";
    for (const TIniEntry& entry : section->getEntries()) {
      out += entry.getKey();
      if (entry.hasValue()) {
        out += "\x01";
        out += entry.getValue();
      }
      out += "\n";
    }
  }
  return out;
}

std::string textForm(const TIniDocument& aDocument) {
  std::string text;
  aDocument.writeText([&](std::string_view aBlock) { text += aBlock; }, 4096);
  return text;
}

// The strict decimal form of a number text: sign, digits with at most one point, exponent.
bool isPlainDecimal(std::string_view aText) {
  std::size_t i = 0;
  if (i < aText.size() && (aText[i] == '+' || aText[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // "5." and ".5" pass, while "." and an empty text end here.
  if (digits == 0) return false;
  if (i == aText.size()) return true;
  // Refuses texts such as "0x10" or "1.2.3", where the scan broke off at a character that starts
  // no exponent; strtod would read the hex form or just a prefix.
  if (aText[i] != 'e' && aText[i] != 'E') return false;
  ++i;
  if (i < aText.size() && (aText[i] == '+' || aText[i] == '-')) ++i;
  std::size_t exponentDigits = 0;
  for (; i < aText.size() && aText[i] >= '0' && aText[i] <= '9'; ++i) ++exponentDigits;
  // The whole text must be used up, so "1e" and "1e5x" fail. A null character is refused here or
  // above, which lets the caller pass c_str() to strtod without losing a tail.
  return exponentDigits > 0 && i == aText.size();
}

// Writes the value with each separator, reads it back and writes the result again with both. Texts
// are compared instead of doubles because 15 digits do not identify every double: 0.1 + 0.2 goes
// out as 0.3 and comes back as a slightly different value with the same text.
std::string roundTrip(double aValue) {
  for (const char separator : {'.', ','}) {
    const std::string text = formatDouble(aValue, separator);
    double back = 0;
    try {
      back = stringToDouble(text);
    } catch (const KvtError& e) {
      return "'" + text + "' does not read back: " + e.what();
    }
    // NaN equals nothing, itself included, so only its kind is tested and the text comparison is
    // skipped.
    if (std::isnan(aValue)) {
      if (!std::isnan(back)) return "'" + text + "' reads back as a number";
      continue;
    }
    for (const char other : {'.', ','}) {
      // Only the separator may differ: "1,5" written again with a point has to give "1.5".
      std::string expected = text;
      for (char& c : expected) {
        if (c == separator) c = other;
      }
      const std::string again = formatDouble(back, other);
      if (again != expected) {
        return "'" + text + "' reads back as " + again + " (expected " + expected + ")";
      }
    }
  }
  return {};
}

}  // namespace

std::string exerciseTextTable(std::string_view aBytes) {
  TColumns columns;
  try {
    columns = TCurveLoaderCSV::loadText(std::string(aBytes), "fuzz.txt");
  } catch (const KvtError&) {
    return {};
  }
  if (columns.empty()) return "a text without error gave no column";
  // No column can hold more values than the text has lines.
  const auto lines = static_cast<std::size_t>(std::count(aBytes.begin(), aBytes.end(), '\n') +
                                              std::count(aBytes.begin(), aBytes.end(), '\r') + 1);
  // The limit counts "\r\n" twice, so "a\r\nb" allows 3 values for its 2 lines. It is an upper
  // bound that holds for either line ending.
  for (const auto& column : columns) {
    if (column.size() > lines) return "a column holds more values than the text has lines";
  }
  return {};
}

// Compares the first written form with the second, not with the input: the writer may change the
// layout once, but its own output must then stay the same.
std::string exerciseIniDocument(std::string_view aBytes) {
  std::string bytes(aBytes);
  decodeToUtf8(bytes);
  TIniDocument first;
  first.parse(std::move(bytes));
  const std::string written = textForm(first);
  TIniDocument second;
  second.parse(std::string(written));
  if (describe(first) != describe(second)) return "the written document reads differently";
  if (textForm(second) != written) return "the written document writes differently";
  return {};
}

std::string exerciseQvf(std::string_view aBytes, const std::string& aScratchFile) {
  writeScratch(aScratchFile, aBytes);
  ICurveIndentationPtr curve;
  try {
    curve = TIndentCurveLoaderQVF().loadCurve(aScratchFile);
  } catch (const KvtError&) {
    return {};
  }
  const IDataContainerPtr channels[] = {curve->getLoad(), curve->getDepth(), curve->getTime()};
  for (const auto& channel : channels) {
    if (channel->getCount() != channels[0]->getCount()) return "channels of different length";
    // Far beyond any exponent a double can carry: the factor was not range-checked.
    if (std::abs(channel->getUnit()->getScale()) > 1000) return "channel scale out of range";
  }
  (void)curve->getMaxLoadInNewton();
  // The results of these calls are not inspected; they pass when they neither crash nor throw, and
  // a KvtError is no longer caught here.
  curve->removeZeroPoints();
  curve->removeSurfacePart();
  return {};
}

std::string exerciseSettings(std::string_view aBytes, const std::string& aScratchFile) {
  writeScratch(aScratchFile, aBytes);
  TPanelValues values;
  try {
    values = loadPanelSettings(aScratchFile);
  } catch (const KvtError&) {
    return {};
  }
  const std::string first = aScratchFile + ".1";
  const std::string second = aScratchFile + ".2";
  // Leftovers from an earlier input must not play into the files saved below.
  std::remove(first.c_str());
  std::remove(second.c_str());
  savePanelSettings(first, values);
  savePanelSettings(second, loadPanelSettings(first));
  const std::string saved = readScratch(first);
  if (saved != readScratch(second)) return "saved settings load back differently";
  IUVOIniFilePtr ini = createIniFile(first);
  ini->setActiveSection(kSettingsSection);
  for (const TSettingInfo& info : panelSettingTable()) {
    // NaN as the default makes a key that the saved file lacks stand out.
    const double value = ini->readDoubleValue(info.key, std::nan(""));
    // NaN fails both comparisons, so the negated test reports it; asking for a value below the
    // minimum or above the maximum would let it through.
    if (!(value >= info.minimum && value <= info.maximum)) {
      return "'" + info.key + "' saved outside its range: " + formatDouble(value, '.');
    }
  }
  return {};
}

std::string exerciseNumberText(std::string_view aBytes) {
  // The raw bytes can form any bit pattern, including NaN, infinities and subnormals. Shorter
  // inputs skip this part and are used only as text.
  if (aBytes.size() >= sizeof(double)) {
    double value = 0;
    std::memcpy(&value, aBytes.data(), sizeof value);
    std::string failure = roundTrip(value);
    if (!failure.empty()) return failure;
  }
  const std::string text(aBytes);
  double value = 0;
  bool read = true;
  try {
    value = stringToDouble(text);
  } catch (const KvtError&) {
    read = false;
  }
  if (read && std::isfinite(value)) {
    std::string failure = roundTrip(value);
    if (!failure.empty()) return failure;
  }
  // A plain decimal text (with a point, a comma or neither) against the C library's reading.
  std::string plain = text;
  // "1,5" becomes "1.5" for strtod, while "1,000.5" becomes "1.000.5" and is then refused for its
  // second point.
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  if (!isPlainDecimal(plain)) return {};
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // taken for this text's.
  errno = 0;
  const double expected = std::strtod(plain.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(expected)) {
    const long double wide = std::strtold(plain.c_str(), nullptr);
    // The largest double, 1.7976931348623157e308, rounds up to 1.79769313486232e308 at 15 digits,
    // which strtod reports as overflow. Such a text may read as the largest double, hence the
    // small margin above it. The test needs a long double with a wider range than double.
    const bool nearLargest = std::fabs(wide) <= std::numeric_limits<double>::max() * (1 + 1e-14L);
    if (!read) return {};
    if (nearLargest && std::fabs(value) == std::numeric_limits<double>::max()) return {};
    return "'" + text + "' overflows but reads as " + formatDouble(value, '.');
  }
  if (!read) return "'" + text + "' is a number but does not read";
  // Overflow has returned above, so ERANGE now means a tiny value. The sign is compared separately
  // because -0 equals 0: "-1e-400" must not read as plus zero.
  if (errno == ERANGE) {
    // Underflow: zero or the nearest subnormal, with the sign of the text.
    if ((value == 0 || value == expected) && std::signbit(value) == std::signbit(expected)) {
      return {};
    }
    return "'" + text + "' underflows but reads as " + formatDouble(value, '.');
  }
  if (value != expected || std::signbit(value) != std::signbit(expected)) {
    return "'" + text + "' reads as " + formatDouble(value, '.') + " instead of " +
           formatDouble(expected, '.');
  }
  return {};
}

std::string exerciseSheetXml(std::string_view aBytes) {
  // Built once, so that both parsing ways see identical bytes.
  const std::string package = test::sheetPackage(std::string(aBytes), true);
  const std::string full = test::xlsxCells(package, excel::XlsxSheetParsing::Full);
  const std::string quick = test::xlsxCells(package, excel::XlsxSheetParsing::Quick);
  if (quick != full) return "quick scanner read \"" + quick + "\", full parser \"" + full + "\"";
  return {};
}

}  // namespace kvt::fuzz
