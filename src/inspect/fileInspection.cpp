// SPDX-License-Identifier: GPL-3.0-or-later
#include "inspect/fileInspection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "curvefiles/textEncoding.h"
#include "inspect/inspectionParts.h"
#include "inspect/titleRecognition.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/excel/workbookData.h"
#include "readers/textTable.h"

namespace kvt {

namespace {

// Turns the raw bytes of a measurement file into a TFileLayout: encoding, separator, tables,
// curves and notes. inspectBytes sorts the input into workbook, binary data or text; inspectText
// then handles a QVF file on its own and passes other text line by line to a TTableBuilder. The
// steps depend on their order: the separator has to be voted before lines are split, units are
// filled in before assembleCurves groups the tables into curves, and the tables move into the
// layout only after that. The file-based entry points read everything into memory first, under the
// bound kMaxInspectedBytes, and throw when that fails; content that cannot be inspected is
// reported in the layout's problem text instead.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Gives back a narrower view of the same storage, so the caller's text must outlive it. The
// carriage return counts as blank, which keeps the rest of a CR LF line end out of comparisons.
std::string_view trimView(std::string_view aText) {
  while (!aText.empty() && blank(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && blank(aText.back())) aText.remove_suffix(1);
  return aText;
}

// Calls aVisit(lineNumber, line) for every line of the text.
template <typename F>
void forEachLine(const TTextLines& aLines, F&& aVisit) {
  for (long n = 1; n <= aLines.count(); ++n) aVisit(n, aLines.line(n));
}

// Accepts a line when each non-empty field is a number or a clock time and at least one is a
// number. aWidth becomes the position of the last filled field, so "1", "", "3" gives 3. aPoints
// and aCommas are added to, not reset, and may hold a partial count when the result is false;
// callers therefore pass fresh counters and use them only on success.
bool isDataLine(const std::vector<std::string_view>& aFields, bool aAllowComma, int& aWidth,
                size_t& aPoints, size_t& aCommas) {
  int numbers = 0;
  aWidth = 0;
  for (size_t i = 0; i < aFields.size(); ++i) {
    if (aFields[i].empty()) continue;
    double v = 0;
    char mark = '\0';
    // A clock time widens the line but is not counted as a number, so a line of clock times alone
    // is no data line.
    if (isClockText(aFields[i])) {
      aWidth = static_cast<int>(i) + 1;
      continue;
    }
    if (!parseNumberField(aFields[i], aAllowComma, v, mark)) return false;
    ++numbers;
    aWidth = static_cast<int>(i) + 1;
    if (mark == '.') ++aPoints;
    if (mark == ',') ++aCommas;
  }
  return numbers > 0;
}

// Separator and decimal mark by a vote over the lines: the separator under which most lines
// are data lines of at least two fields.
void detectSeparator(const TTextLines& aLines, TFileLayout& aLayout) {
  // The order settles ties: a later candidate wins only with strictly more votes, so tab goes
  // before semicolon, blank and comma.
  constexpr std::array<char, 4> candidates = {'\t', ';', ' ', ','};
  std::array<size_t, 4> votes{};
  std::array<size_t, 4> points{}, commas{};
  size_t singleLines = 0, singlePoints = 0, singleCommas = 0;
  std::vector<std::string_view> fields;
  // The first lines decide; a long file does not change the vote.
  constexpr size_t kVotingLines = 200000;
  size_t voted = 0;
  forEachLine(aLines, [&](long, std::string_view aLine) {
    if (voted >= kVotingLines || trimView(aLine).empty()) return;
    ++voted;
    for (size_t k = 0; k < candidates.size(); ++k) {
      const char sep = candidates[k];
      // A separator missing from the line cannot have split it. The blank is exempt from this
      // shortcut and is tried on each voting line.
      if (sep != ' ' && aLine.find(sep) == std::string_view::npos) continue;
      splitFields(aLine, sep, fields);
      int width = 0;
      size_t p = 0, c = 0;
      // When the comma separates it cannot also be the decimal mark. For "1,5 2,5" the blank gives
      // two numbers with commas and gets a vote, while the comma gives "1", "5 2", "5", and the
      // inner blank of "5 2" rejects the line.
      if (isDataLine(fields, sep != ',', width, p, c) && width >= 2) {
        ++votes[k];
        points[k] += p;
        commas[k] += c;
      }
    }
    // The line is also tallied without a separator. These counts matter only when no candidate got
    // a vote, as with a file of one column, where they still settle the decimal mark.
    splitFields(aLine, '\0', fields);
    int width = 0;
    size_t p = 0, c = 0;
    if (isDataLine(fields, true, width, p, c)) {
      ++singleLines;
      singlePoints += p;
      singleCommas += c;
    }
  });
  size_t best = 0;
  for (size_t k = 1; k < candidates.size(); ++k) {
    if (votes[k] > votes[best]) best = k;
  }
  if (votes[best] == 0) {
    aLayout.separator = '\0';
    // Without any mark seen, decimalMark keeps the value the layout came with.
    if (singleLines > 0 && (singlePoints > 0 || singleCommas > 0)) {
      aLayout.decimalMark = singleCommas > singlePoints ? ',' : '.';
    }
    return;
  }
  aLayout.separator = candidates[best];
  if (points[best] > 0 || commas[best] > 0) {
    // Equal counts go to the point. When both marks occur the majority is used and a note tells
    // the reader about the mixture.
    aLayout.decimalMark = commas[best] > points[best] ? ',' : '.';
    if (commas[best] > 0 && points[best] > 0) {
      aLayout.notes.push_back("numbers with a decimal point and with a decimal comma");
    }
  }
}

// True when the first data lines (as the conversion tells them from header lines) all start
// with the separator.
bool indentedData(const TTextLines& aLines, char aSeparator) {
  // Only the first 20 data lines are looked at. One that starts flush left settles the answer as
  // false, and a text without data lines is not indented either.
  constexpr int kLooked = 20;
  int data = 0;
  std::vector<std::string_view> fields;
  for (long n = 1; n <= aLines.count() && data < kLooked; ++n) {
    const std::string_view line = aLines.line(n);
    if (trimView(line).empty() || isHeaderLine(line)) continue;
    splitFields(line, aSeparator, fields);
    if (fields.empty() || !fields.front().empty()) return false;
    ++data;
  }
  return data > 0;
}

// Where a comment line's marker ("//", "#", "%") starts after leading blanks; npos for any other
// line. A marker that is a field of its own between tabs, semicolons or commas ("#\ts\tmN", a
// units row's cell of a counter) is no comment marker.
size_t commentMarker(std::string_view aLine, char aSeparator) {
  size_t i = 0;
  while (i < aLine.size() && (aLine[i] == ' ' || aLine[i] == '\t')) ++i;
  const std::string_view rest = aLine.substr(i);
  size_t length = 0;
  if (rest.substr(0, 2) == "//") {
    length = 2;
  } else if (!rest.empty() && (rest.front() == '#' || rest.front() == '%')) {
    length = 1;
  } else {
    return std::string_view::npos;
  }
  // With blanks as separator this exception must not apply: "# Time [s]" has a blank right after
  // its marker and would no longer count as a comment.
  if (aSeparator != ' ' && aSeparator != '\0' && rest.size() > length &&
      rest[length] == aSeparator) {
    return std::string_view::npos;
  }
  return i;
}

// UTF-8 without a byte order mark is told from ASCII by the raw bytes: the first one of 0x80 or
// above makes it UTF-8. The other encodings are named directly from the detected value.
std::string encodingName(TTextEncoding aEncoding, std::string_view aRaw) {
  switch (aEncoding) {
    case TTextEncoding::utf8Bom:
      return "UTF-8 BOM";
    case TTextEncoding::utf16LE:
      return "UTF-16LE";
    case TTextEncoding::utf16BE:
      return "UTF-16BE";
    case TTextEncoding::windows1252:
      return "Windows-1252";
    case TTextEncoding::utf8:
      break;
  }
  for (char c : aRaw) {
    if (static_cast<unsigned char>(c) >= 0x80) return "UTF-8";
  }
  return "ASCII";
}

// Requires both section headings, in any letter case. The search is given up once 65 non-empty
// lines have passed without "[setting]"; after that heading is found, "[data]" may follow at any
// distance.
bool looksLikeQvf(const TTextLines& aLines) {
  bool setting = false, data = false;
  size_t seen = 0;
  forEachLine(aLines, [&](long, std::string_view aLine) {
    if (seen > 64 && !setting) return;
    const std::string_view t = trimView(aLine);
    if (t.empty()) return;
    ++seen;
    // Sixteen characters are enough to compare with the headings without copying long data lines.
    // A heading followed by more text on its line does not match, since the whole prefix is
    // compared.
    std::string low(t.substr(0, 16));
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (low == "[setting]") setting = true;
    if (low == "[data]") data = true;
  });
  return setting && data;
}

// Takes the point count from the setting section instead of reading the data. A positive count
// yields one curve that carries only that number; otherwise the layout gets a note and no curve.
void inspectQvf(const TTextLines& aLines, TFileLayout& aLayout) {
  aLayout.kind = TInspectedKind::qvf;
  aLayout.format = "qvf";
  aLayout.measurement = TMeasurementKind::indentation;
  long count = -1;
  long lines = 0;
  bool inSetting = false;
  forEachLine(aLines, [&](long aNumber, std::string_view aLine) {
    lines = aNumber;
    const std::string_view t = trimView(aLine);
    if (!t.empty() && t.front() == '[') {
      std::string low(t);
      for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      inSetting = low == "[setting]";
      return;
    }
    // The first count of 0 or more is kept, because later lines are read only while count is
    // negative. A count that does not parse leaves it at -1, so a later line can still supply it.
    if (inSetting && t.substr(0, 6) == "count=" && count < 0) {
      long v = 0;
      const std::string_view num = trimView(t.substr(6));
      const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
      // The number has to reach the end of the trimmed text, so "12x" is refused. The trimming
      // before it is needed because from_chars does not skip leading blanks.
      if (r.ec == std::errc() && r.ptr == num.data() + num.size()) count = v;
    }
  });
  aLayout.lineCount = lines;
  if (count > 0) {
    TCurveInfo curve;
    curve.pointCount = count;
    aLayout.curves.push_back(curve);
    aLayout.separation = TCurveSeparation::single;
  } else {
    aLayout.notes.push_back("the QVF file states no point count above 0");
  }
}

// Fills untitled units of short symbols ("F", "h", "t") from the block's text: a result line
// that starts with the symbol and states a unit in brackets ("hmax [µm] 1.535"), a line
// "F = ... 300.000mN", or a value with a unit that equals the column's largest value ("120s").
void unitsFromBlockText(TBuiltTable& aTable, const std::vector<std::string>& aPreamble) {
  TTableInfo& info = aTable.info;
  for (TColumnInfo& c : info.columns) {
    // Units already known are left alone, and a column of unknown quantity is skipped because
    // there would be no dimension to check a found unit against.
    if (c.unit.dimension != TDimension::none || c.quantity == TQuantity::unknown) continue;
    const std::string_view symbol = trimView(c.title);
    if (symbol.empty() || symbol.size() > 3) continue;
    const TDimension want = dimensionOf(c.quantity);
    double maximum = std::nan("");
    // The maximum is taken over all segments of the table, as the largest value may lie in any of
    // them. Column numbers count from 1, the vectors from 0; NaN stands for no value so far.
    for (const TDataSegment& s : aTable.segments) {
      const size_t k = static_cast<size_t>(c.number - 1);
      if (k < s.maximum.size() && !std::isnan(s.maximum[k]) &&
          (std::isnan(maximum) || s.maximum[k] > maximum)) {
        maximum = s.maximum[k];
      }
    }
    // Returns true as soon as it has set the column's unit. All lines are first searched by symbol
    // and only then by value, so within one list a line naming the symbol wins over a mere match
    // of numbers.
    auto scan = [&](const std::vector<std::string>& aLines) -> bool {
      for (const std::string& line : aLines) {
        const std::string_view l = trimView(line);
        // "hmax\t[µm]\t1.535": a name starting with the symbol, then a bracketed unit.
        if (l.substr(0, symbol.size()) == symbol) {
          const size_t open = l.find('[');
          const size_t close = l.find(']');
          if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
            const TUnit u = parseUnit(l.substr(open + 1, close - open - 1));
            if (u.dimension == want) {
              c.unit = u;
              c.unitText = std::string(trimView(l.substr(open + 1, close - open - 1)));
              return true;
            }
          }
          // "F = ESP n 300.000mN/120s/37s": a number with a unit of the symbol's dimension.
          const std::string_view after = trimView(l.substr(symbol.size()));
          if (!after.empty() && after.front() == '=') {
            // In "F = ESP n 300.000mN/120s/37s" the scan stops at the 3, j passes "300.000" and k
            // runs to the slash, which leaves "mN" as the unit. If its dimension does not fit, the
            // search goes on behind the slash with "120s".
            for (size_t i = 0; i < after.size(); ++i) {
              if (!std::isdigit(static_cast<unsigned char>(after[i]))) continue;
              size_t j = i;
              while (j < after.size() &&
                     (std::isdigit(static_cast<unsigned char>(after[j])) || after[j] == '.'))
                ++j;
              size_t k = j;
              while (k < after.size() && after[k] != '/' && after[k] != ' ' && after[k] != '\t')
                ++k;
              const TUnit u = parseUnit(after.substr(j, k - j));
              if (u.dimension == want) {
                c.unit = u;
                c.unitText = std::string(after.substr(j, k - j));
                return true;
              }
              i = k;
            }
          }
        }
      }
      // A stated value with a unit equal to the column's largest value.
      if (std::isnan(maximum) || maximum <= 0) return false;
      for (const std::string& line : aLines) {
        const std::string_view l(line);
        for (size_t i = 0; i < l.size(); ++i) {
          // A number may start only where no letter, digit or point stands before it, so the
          // digits inside a name such as "X120s" are not taken for a value.
          if (!std::isdigit(static_cast<unsigned char>(l[i])) ||
              (i > 0 && (std::isalnum(static_cast<unsigned char>(l[i - 1])) || l[i - 1] == '.')))
            continue;
          size_t j = i;
          while (j < l.size() && (std::isdigit(static_cast<unsigned char>(l[j])) || l[j] == '.'))
            ++j;
          size_t k = j;
          while (k < l.size() && std::isalpha(static_cast<unsigned char>(l[k]))) ++k;
          double v = 0;
          char mark = '\0';
          // The unit's letters must follow the number directly. The match allows one part in a
          // thousand, since a measured maximum seldom hits the stated value exactly: 119.95 fits
          // "120s", as the difference 0.05 is below 0.11995.
          if (k > j && parseNumberField(l.substr(i, j - i), false, v, mark) &&
              std::fabs(v - maximum) <= 1e-3 * maximum) {
            const TUnit u = parseUnit(l.substr(j, k - j));
            if (u.dimension == want) {
              c.unit = u;
              c.unitText = std::string(l.substr(j, k - j));
              return true;
            }
          }
          i = k;
        }
      }
      return false;
    };
    // The table's own header lines are searched before the preamble, so a unit stated close to the
    // data wins. The source is marked as block text only when one of the two searches set a unit.
    if (scan(info.headerLines) || scan(aPreamble)) c.unitSource = TUnitSource::blockText;
  }
}

// A result stated on a line, in one of the forms exports write: "name<tab>[unit]<tab>value"
// ("HIT\t[N/mm²]\t8553.6"), "name=value unit" ("EIT = 120.5 GPa", "HIT=\t42.484\tMPa", the
// unit also in brackets or after the name: "HIT [MPa] = 42.484") and "name<tab>value<tab>unit".
struct TResultLine {
  std::string name;
  std::string unitText;
  double value = 0;
  bool bracketed = false;  // the "name<tab>[unit]<tab>value" form
};

// Limits which quantities setResultLines accepts from lines without the bracketed form. Such lines
// also state settings like a load or a time, which are no results.
bool isResultQuantity(TQuantity aQuantity) {
  return aQuantity == TQuantity::effectiveModulus || aQuantity == TQuantity::reducedModulus ||
         aQuantity == TQuantity::planeStrainModulus || aQuantity == TQuantity::hardness ||
         aQuantity == TQuantity::contactArea || aQuantity == TQuantity::contactRadius;
}

// An equals sign after the first character commits the line to the "=" form, without a later try
// as tab-separated fields. Each form needs a number and a unit; a line lacking either gives
// nullopt.
std::optional<TResultLine> parseResultLine(std::string_view aLine) {
  std::vector<std::string_view> fields;
  double v = 0;
  char mark = '\0';
  // The unit's text without brackets, when it is a unit.
  const auto unitOf = [](std::string_view aText) -> std::optional<std::string> {
    const std::string_view u = unbracketed(aText);
    if (u.empty() || parseUnit(u).dimension == TDimension::none) return std::nullopt;
    return std::string(u);
  };
  const size_t eq = aLine.find('=');
  if (eq != std::string_view::npos && eq > 0) {
    // "name [unit] = value" or "name = value unit".
    const TTitleParts name = splitTitle(trimView(aLine.substr(0, eq)));
    std::vector<std::string_view> words;
    const std::string_view rest = aLine.substr(eq + 1);
    // Tabs count as blanks here, so "HIT=\t42.484\tMPa" gives the words "42.484" and "MPa", just
    // as a line written with spaces does.
    for (size_t i = 0; i < rest.size();) {
      while (i < rest.size() && blank(rest[i])) ++i;
      const size_t start = i;
      while (i < rest.size() && !blank(rest[i])) ++i;
      if (i > start) words.push_back(rest.substr(start, i - start));
    }
    // A unit written right after the value ("42.484MPa"): split at the first letter that
    // begins no exponent.
    if (words.size() == 1 && !parseNumberField(words[0], true, v, mark)) {
      const std::string_view w = words[0];
      size_t at = 0;
      while (at < w.size()) {
        const char c = w[at];
        // An e belongs to the number only when a digit or a sign follows. In "1.5e3MPa" the e and
        // the 3 are passed together and the scan stops at M, giving "1.5e3" and "MPa".
        const bool exponent = (c == 'e' || c == 'E') && at > 0 && at + 1 < w.size() &&
                              (std::isdigit(static_cast<unsigned char>(w[at + 1])) ||
                               w[at + 1] == '-' || w[at + 1] == '+');
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != ',' && c != '-' &&
            c != '+' && !exponent) {
          break;
        }
        at += exponent ? 2 : 1;
      }
      if (at > 0 && at < w.size()) {
        words = {w.substr(0, at), w.substr(at)};
      }
    }
    // More than three words after the equals sign are taken for prose. A third word is allowed but
    // not read; the second has to be a unit.
    if (name.name.empty() || words.empty() || words.size() > 3 ||
        !parseNumberField(words[0], true, v, mark)) {
      return std::nullopt;
    }
    TResultLine r{name.name, name.unitText, v};
    // A unit written after the value replaces one given with the name. If neither place has one,
    // the line is refused below.
    if (words.size() >= 2) {
      const auto unit = unitOf(words[1]);
      if (!unit) return std::nullopt;
      r.unitText = *unit;
    }
    if (r.unitText.empty()) return std::nullopt;
    return r;
  }
  splitFields(aLine, '\t', fields);
  if (fields.size() < 3 || trimView(fields[0]).empty()) return std::nullopt;
  const std::string_view unit = fields[1];
  // The brackets themselves mark the unit here, so its text is taken over even when parseUnit
  // would not know it. The length check demands at least one character between them, and fields
  // after the third are ignored.
  if (unit.size() >= 3 && unit.front() == '[' && unit.back() == ']' &&
      parseNumberField(fields[2], true, v, mark)) {
    return TResultLine{std::string(trimView(fields[0])),
                       std::string(unit.substr(1, unit.size() - 2)), v, true};
  }
  // Exactly three fields with a recognised unit at the end are required, which keeps ordinary rows
  // of numbers from being read as results.
  if (fields.size() == 3 && parseNumberField(fields[1], true, v, mark)) {
    if (const auto u = unitOf(fields[2]))
      return TResultLine{std::string(trimView(fields[0])), *u, v};
  }
  return std::nullopt;
}

// "x= 44.65 y= 6.01", "X: 12 um Y: 3 um", "x [µm] = 1.5, y [µm] = 2": the x and y positions
// of one line, each followed by its value and an optional unit (a unit before the separator
// counts for that coordinate); nothing when the line states not both.
std::optional<std::pair<TCurveInfo::TStatedResult, TCurveInfo::TStatedResult>> parsePosition(
    std::string_view aLine) {
  std::vector<std::string> tokens;
  std::string token;
  const auto digit = [&](size_t aAt) {
    return aAt < aLine.size() && std::isdigit(static_cast<unsigned char>(aLine[aAt]));
  };
  for (size_t at = 0; at < aLine.size(); ++at) {
    const char ch = aLine[at];
    // A comma between digits is a decimal mark ("0,5"), elsewhere it parts the coordinates.
    const bool parting = ch == ';' || (ch == ',' && !(at > 0 && digit(at - 1) && digit(at + 1)));
    if (ch == '=' || ch == ':') {
      if (!token.empty()) tokens.push_back(token);
      tokens.emplace_back(1, '=');
      token.clear();
    } else if (blank(ch) || parting) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += ch;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  std::optional<TCurveInfo::TStatedResult> x, y;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string low = tokens[i] == "X" ? "x" : tokens[i] == "Y" ? "y" : tokens[i];
    if (low != "x" && low != "y") continue;
    size_t k = i + 1;
    TUnit unit;
    if (k < tokens.size() && tokens[k] != "=" &&
        parseUnit(unbracketed(tokens[k])).dimension == TDimension::length) {
      unit = parseUnit(unbracketed(tokens[k]));
      ++k;
    }
    if (k + 1 >= tokens.size() || tokens[k] != "=") continue;
    double v = 0;
    char mark = '\0';
    if (!parseNumberField(tokens[k + 1], true, v, mark)) continue;
    if (k + 2 < tokens.size() && unit.dimension == TDimension::none &&
        parseUnit(unbracketed(tokens[k + 2])).dimension == TDimension::length) {
      unit = parseUnit(unbracketed(tokens[k + 2]));
    }
    TCurveInfo::TStatedResult r;
    r.quantity = low == "x" ? TQuantity::xPosition : TQuantity::yPosition;
    r.value = v;
    r.unit = unit;
    (low == "x" ? x : y) = r;
  }
  if (!x || !y) return std::nullopt;
  return std::make_pair(*x, *y);
}

void setResultLines(TCurveInfo& aCurve, const std::vector<std::string>& aHeader) {
  aCurve.resultLines.clear();
  aCurve.position.clear();
  for (const std::string& line : aHeader) {
    if (aCurve.position.empty()) {
      if (const auto position = parsePosition(line)) {
        aCurve.position = {position->first, position->second};
        continue;
      }
    }
    const std::optional<TResultLine> parsed = parseResultLine(line);
    if (!parsed) continue;
    aCurve.resultLines.push_back(line);
    TCurveInfo::TStatedResult r;
    r.unit = parseUnit(parsed->unitText);
    r.quantity = quantityOfName(parsed->name, r.unit);
    r.value = parsed->value;
    if (r.quantity == TQuantity::unknown || r.quantity == TQuantity::other) continue;
    // The other forms are read for the results a curve file holds only.
    if (!parsed->bracketed && !isResultQuantity(r.quantity)) continue;
    aCurve.results.push_back(r);
  }
}

std::vector<std::string> titlesOf(const TTableInfo& aTable) {
  std::vector<std::string> t;
  for (const TColumnInfo& c : aTable.columns) t.push_back(c.title);
  return t;
}

}  // namespace

void assembleCurves(std::vector<TBuiltTable>& aTables, int aTableOffset, TFileLayout& aLayout,
                    TCurveSeparation& aSeparation, TMeasurementKind& aKind) {
  std::vector<std::string> header;
  for (const TBuiltTable& t : aTables) {
    header.insert(header.end(), t.info.headerLines.begin(), t.info.headerLines.end());
  }
  const TMeasurementKind hint = measurementHint(header);
  std::vector<int> candidates;
  for (size_t i = 0; i < aTables.size(); ++i) {
    const TTableInfo& t = aTables[i].info;
    // A lone data line without titles is no table of a curve (a number among header lines).
    const bool recognisedKind =
        tableMeasurement(t, 1, static_cast<int>(t.columns.size()), hint, &aTables[i].sampleRows) !=
        TMeasurementKind::unknown;
    if (t.pointCount >= 2 || (recognisedKind && t.pointCount >= 1)) {
      candidates.push_back(static_cast<int>(i));
    }
  }
  std::vector<int> recognised;
  for (int i : candidates) {
    const TTableInfo& t = aTables[i].info;
    if (tableMeasurement(t, 1, static_cast<int>(t.columns.size()), hint, &aTables[i].sampleRows) !=
        TMeasurementKind::unknown) {
      recognised.push_back(i);
    }
  }
  aSeparation = TCurveSeparation::none;
  aKind = TMeasurementKind::unknown;
  if (recognised.empty()) {
    // Untitled data: one curve when the file holds one table of data, channels unknown.
    if (candidates.size() == 1) {
      const TBuiltTable& t = aTables[candidates[0]];
      int time = 0;
      const std::vector<TRestartPiece> pieces = untitledRestarts(t, time);
      if (pieces.size() > 1) {
        for (const TRestartPiece& p : pieces) {
          TCurveInfo curve;
          curve.table = aTableOffset + candidates[0];
          curve.sheet = t.info.sheet;
          curve.firstLine = p.firstLine;
          curve.lastLine = p.lastLine;
          curve.firstColumn = 1;
          curve.lastColumn = static_cast<int>(t.info.columns.size());
          curve.pointCount = p.points;
          aLayout.curves.push_back(curve);
        }
        aSeparation = TCurveSeparation::restarts;
        aLayout.notes.push_back("the data has no column titles: the columns are unknown");
        aLayout.notes.push_back("column " + std::to_string(time) + " starts again " +
                                std::to_string(pieces.size() - 1) +
                                (pieces.size() == 2 ? " time" : " times") +
                                " within the data, as a time does: one curve each");
        return;
      }
      TCurveInfo curve;
      curve.table = aTableOffset + candidates[0];
      curve.sheet = t.info.sheet;
      curve.firstLine = t.info.firstDataLine;
      curve.lastLine = t.info.lastDataLine;
      curve.firstColumn = 1;
      curve.lastColumn = static_cast<int>(t.info.columns.size());
      curve.pointCount = t.info.pointCount;
      aLayout.curves.push_back(curve);
      aSeparation = TCurveSeparation::single;
      aLayout.notes.push_back(t.info.titleLine == 0
                                  ? "the data has no column titles: the columns are unknown"
                                  : "no column title names a load, depth or force channel");
    }
    return;
  }
  aKind = tableMeasurement(aTables[recognised[0]].info, 1,
                           static_cast<int>(aTables[recognised[0]].info.columns.size()), hint,
                           &aTables[recognised[0]].sampleRows);
  // Several tables with the same titles: blocks, one curve each.
  bool sameTitles = recognised.size() > 1;
  for (size_t k = 1; k < recognised.size() && sameTitles; ++k) {
    sameTitles = titlesOf(aTables[recognised[k]].info) == titlesOf(aTables[recognised[0]].info);
  }
  if (sameTitles) {
    for (int i : recognised) {
      TCurveSeparation inner = TCurveSeparation::single;
      auto curves = curvesOfTable(aTables[i], aTableOffset + i, aKind, inner, aLayout.notes);
      for (TCurveInfo& c : curves) {
        setResultLines(c, aTables[i].info.headerLines);
        aLayout.curves.push_back(std::move(c));
      }
    }
    aSeparation = TCurveSeparation::blocks;
    return;
  }
  if (recognised.size() > 1) {
    aLayout.notes.push_back("several tables with different titles hold curves; the first is used");
  }
  const int chosen = recognised[0];
  TCurveSeparation inner = TCurveSeparation::single;
  auto curves = curvesOfTable(aTables[chosen], aTableOffset + chosen, aKind, inner, aLayout.notes);
  if (curves.size() == 1) {
    aLayout.possibleCounter = possibleCounterColumn(aTables[chosen], curves.front().channels);
  }
  if (inner == TCurveSeparation::columnGroups) {
    std::vector<TColumnInfo>& columns = aTables[chosen].info.columns;
    for (size_t k = 0; k < curves.size(); ++k) {
      for (int col = curves[k].firstColumn; col <= curves[k].lastColumn; ++col) {
        if (col >= 1 && static_cast<size_t>(col) <= columns.size()) {
          columns[static_cast<size_t>(col) - 1].group = static_cast<int>(k) + 1;
        }
      }
    }
  }
  for (TCurveInfo& c : curves) {
    setResultLines(c, aTables[chosen].info.headerLines);
    aLayout.curves.push_back(std::move(c));
  }
  aSeparation =
      candidates.size() > 1 && inner == TCurveSeparation::single ? TCurveSeparation::tables : inner;
}

namespace {

// The lines inside a table that interrupt its data without starting another table: runs of
// lines between two data lines of the same number of fields, each line holding no number or
// being a header line by the header-line rule (a segment label, a comment, "Unloading 2",
// placeholders, the titles or units again). A run that holds other titles (a line of two or
// more texts that are neither the table's titles nor units), a result line, or the titles
// again beside any other line (a block's or an appended export's own header) starts a table of
// its own. The
// inspection reads such lines as empty lines, so the data's own course decides whether the
// curve goes on or another one starts; the conversion reads them as no points.
std::vector<bool> interruptingLines(const TTextLines& aLines, char aSeparator) {
  std::vector<bool> interrupting(static_cast<size_t>(aLines.count()) + 1, false);
  std::vector<std::string_view> parts;
  std::vector<std::string> titles;  // the last line of texts above the current table's data
  std::vector<long> run;            // non-blank lines since the last data line
  bool runHasOtherTitles = false;
  bool runHasTitles = false, runHasOther = false, runHasResult = false;
  size_t dataFields = 0;  // fields of the last data line; 0 before the first
  for (long n = 1; n <= aLines.count(); ++n) {
    const std::string_view line = aLines.line(n);
    if (trimText(line).empty()) continue;
    splitFields(line, aSeparator, parts);
    size_t numbers = 0, texts = 0;
    for (std::string_view p : parts) {
      double value = 0;
      char mark = '\0';
      if (p.empty()) continue;
      if (parseNumberField(p, aSeparator != ',', value, mark)) {
        ++numbers;
      } else if (!isPlaceholderText(p)) {
        ++texts;
      }
    }
    const bool data =
        numbers > 0 && (!isHeaderLine(line) || isPlaceholderDataLine(line, aSeparator));
    if (data) {
      const bool blockHeader = runHasOtherTitles || runHasResult || (runHasTitles && runHasOther);
      if (dataFields > 0 && !run.empty() && !blockHeader && parts.size() == dataFields) {
        for (long r : run) interrupting[static_cast<size_t>(r)] = true;
      }
      run.clear();
      runHasOtherTitles = runHasTitles = runHasOther = runHasResult = false;
      dataFields = parts.size();
      continue;
    }
    // A units line: each field a unit, bare or in brackets ("mN", "(mN)", "[mN]").
    const auto unitsOnly = [&] {
      return std::all_of(parts.begin(), parts.end(), [](std::string_view p) {
        if (p.size() >= 2 && std::string_view("([{").find(p.front()) != std::string_view::npos &&
            std::string_view(")]}").find(p.back()) != std::string_view::npos) {
          p = p.substr(1, p.size() - 2);
        }
        return p.empty() || isUnitText(p);
      });
    };
    if (dataFields == 0) {
      if (numbers == 0 && texts >= 2 && !unitsOnly()) titles.assign(parts.begin(), parts.end());
      continue;
    }
    run.push_back(n);
    runHasResult = runHasResult || (numbers > 0 && parseResultLine(line).has_value());
    if (numbers > 0 || texts < 2) runHasOther = true;
    if (numbers == 0 && texts >= 2) {
      const bool sameTitles =
          parts.size() == titles.size() && std::equal(parts.begin(), parts.end(), titles.begin());
      const bool units = unitsOnly();
      runHasTitles = runHasTitles || sameTitles;
      runHasOther = runHasOther || (!sameTitles && !units);
      if (!sameTitles && !units) {
        runHasOtherTitles = true;
        titles.assign(parts.begin(), parts.end());
        dataFields = 0;  // the data below belong to the table these titles head
        run.clear();
      }
    }
  }
  return interrupting;
}

// The fields of a line split at every tab, empty ones kept.
std::vector<std::string_view> rawTabFields(std::string_view aLine) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = aLine.find('\t', start);
    fields.push_back(aLine.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The positions (from 0) of the tab-separated fields that are empty in every data line, where
// the data lines all have the same fields; none otherwise.
std::vector<size_t> emptyTabColumns(const TTextLines& aLines) {
  std::vector<size_t> empty;
  size_t width = 0;
  bool any = false;
  for (long n = 1; n <= aLines.count(); ++n) {
    const std::string_view line = aLines.line(n);
    if (trimText(line).empty() || isHeaderLine(line)) continue;
    const std::vector<std::string_view> raw = rawTabFields(line);
    if (!any) {
      width = raw.size();
      for (size_t k = 1; k + 1 < raw.size(); ++k) {
        if (trimText(raw[k]).empty()) empty.push_back(k);
      }
      any = true;
      if (empty.empty()) return empty;
      continue;
    }
    if (raw.size() != width) return {};
    std::erase_if(empty, [&](size_t k) { return !trimText(raw[k]).empty(); });
    if (empty.empty()) return empty;
  }
  return empty;
}

std::string lineRangeText(long aFirst, long aLast) {
  return aFirst == aLast ? "line " + std::to_string(aFirst)
                         : "lines " + std::to_string(aFirst) + ".." + std::to_string(aLast);
}

// Gives every line of a text its role (a blank line the role of the line before it) and names
// the data lines no curve takes in a warning.
void fillTextLedger(const TTextLines& aLines, const std::vector<bool>& aInterrupting,
                    TFileLayout& aLayout) {
  const size_t count = static_cast<size_t>(aLines.count());
  long lastData = 0;
  std::vector<int> tableOf(count + 1, -1), curveOf(count + 1, -1);
  for (size_t t = 0; t < aLayout.tables.size(); ++t) {
    const TTableInfo& info = aLayout.tables[t];
    lastData = std::max(lastData, info.lastDataLine);
    for (long n = info.firstDataLine; n >= 1 && n <= info.lastDataLine; ++n) {
      tableOf[static_cast<size_t>(n)] = static_cast<int>(t);
    }
  }
  // Curves side by side share their lines: each line belongs to the first curve that holds it
  // (curves starting on one line are visited from where the ones before ended).
  std::map<long, long> filledFrom;  // first line of curves -> last line given to one of them
  for (size_t c = 0; c < aLayout.curves.size(); ++c) {
    const TCurveInfo& info = aLayout.curves[c];
    if (info.firstLine < 1) continue;
    long& filled = filledFrom[info.firstLine];
    for (long n = std::max(info.firstLine, filled + 1);
         n <= info.lastLine && static_cast<size_t>(n) <= count; ++n) {
      if (curveOf[static_cast<size_t>(n)] < 0)
        curveOf[static_cast<size_t>(n)] = static_cast<int>(c);
    }
    filled = std::max(filled, info.lastLine);
  }
  TLedgerRange current;
  for (long n = 1; n <= aLines.count(); ++n) {
    if (trimText(aLines.line(n)).empty() && current.first != 0) {
      current.last = n;
      continue;
    }
    TLedgerRange r;
    r.first = r.last = n;
    r.lines = 1;
    const size_t i = static_cast<size_t>(n);
    if (aInterrupting[i]) {
      r.role = TLineRole::skipped;
      r.reason = "no data line inside the table: no point";
    } else if (curveOf[i] >= 0) {
      r.role = TLineRole::data;
      r.curve = curveOf[i];
    } else if (tableOf[i] >= 0) {
      r.role = TLineRole::leftOut;
      const TTableInfo& table = aLayout.tables[static_cast<size_t>(tableOf[i])];
      const int curveTable = aLayout.curves.empty() ? -1 : aLayout.curves.front().table;
      const bool otherColumns =
          curveTable >= 0 && static_cast<size_t>(curveTable) < aLayout.tables.size() &&
          aLayout.tables[static_cast<size_t>(curveTable)].columns.size() != table.columns.size();
      r.reason = "table " + std::to_string(tableOf[i] + 1) +
                 (otherColumns ? " has other columns than the curve's"
                               : " holds no curve that is converted");
    } else {
      r.role = lastData > 0 && n > lastData ? TLineRole::footer : TLineRole::header;
    }
    if (current.first != 0 && current.role == r.role && current.curve == r.curve &&
        current.reason == r.reason) {
      current.last = n;
      ++current.lines;
      continue;
    }
    if (current.first != 0) aLayout.ledger.push_back(current);
    current = r;
  }
  if (current.first != 0) aLayout.ledger.push_back(current);
}

void inspectText(std::string_view aRaw, TFileLayout& aLayout) {
  const TTextLines lines{std::string(aRaw)};
  aLayout.encoding = encodingName(lines.encoding(), aRaw);
  if (looksLikeQvf(lines)) {
    inspectQvf(lines, aLayout);
    return;
  }
  aLayout.kind = TInspectedKind::text;
  aLayout.format = "text";
  aLayout.lineEnds = lines.lineEnds();
  detectSeparator(lines, aLayout);
  TTableBuilder builder("", false);
  builder.limitForFileSize(aRaw.size());
  builder.setBlankSeparated(aLayout.separator == ' ');
  std::vector<std::string_view> parts;
  std::vector<TField> fields;
  const char sep = aLayout.separator;
  // Data lines indented by the separator (blank or tab) start with an empty field, which the
  // conversion counts as a column: titles written flush left then stand above the columns
  // one to the right.
  const bool indented = (sep == ' ' || sep == '\t') && indentedData(lines, sep);
  std::string uncommented;
  const std::vector<bool> interrupting = interruptingLines(lines, sep);
  const std::vector<size_t> emptyColumns =
      sep == '\t' ? emptyTabColumns(lines) : std::vector<size_t>();
  std::string withoutEmpty;
  size_t rawWidth = 0;
  if (!emptyColumns.empty()) {
    for (long n = 1; n <= lines.count() && rawWidth == 0; ++n) {
      const std::string_view line = lines.line(n);
      if (!trimView(line).empty() && !isHeaderLine(line)) rawWidth = rawTabFields(line).size();
    }
  }
  bool emptyColumnTitled = false;
  forEachLine(lines, [&](long aNumber, std::string_view aLine) {
    if (trimView(aLine).empty() || interrupting[static_cast<size_t>(aNumber)]) {
      builder.addEmpty(aNumber);
      return;
    }
    // Titles above a column that is empty in every data line: the conversion, which takes a run
    // of tabs for one separator, does not count that column, so neither do its titles here.
    if (!emptyColumns.empty() && isHeaderLine(aLine)) {
      const std::vector<std::string_view> raw = rawTabFields(aLine);
      if (raw.size() == rawWidth) {
        withoutEmpty.clear();
        for (size_t k = 0; k < raw.size(); ++k) {
          if (std::binary_search(emptyColumns.begin(), emptyColumns.end(), k)) {
            emptyColumnTitled = emptyColumnTitled || !trimView(raw[k]).empty();
            continue;
          }
          if (!withoutEmpty.empty() || k > 0) withoutEmpty += '\t';
          withoutEmpty.append(raw[k]);
        }
        aLine = withoutEmpty;
      }
    }
    // A comment line ("// Time [s]  Load [mN]", "# ====") is header text whatever it holds; its
    // marker is blanked so that its words keep their positions above the data.
    const size_t commentAt = commentMarker(aLine, sep);
    const bool comment = commentAt != std::string_view::npos;
    std::string_view raw = aLine;
    if (comment) {
      uncommented.assign(aLine);
      size_t end = commentAt;
      while (end < uncommented.size() &&
             (uncommented[end] == '/' || uncommented[end] == '#' || uncommented[end] == '%')) {
        uncommented[end++] = ' ';
      }
      raw = uncommented;
      aLine = trimView(raw.substr(end));
    }
    splitFields(aLine, sep, parts);
    const int shift = indented && !parts.empty() && !parts.front().empty() && isHeaderLine(aLine);
    fields.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
      TField f;
      f.column = static_cast<int>(i) + 1 + shift;
      f.text = parts[i];
      char mark = '\0';
      f.isNumber = !parts[i].empty() && parseNumberField(parts[i], sep != ',', f.value, mark);
      f.isClock = !f.isNumber && isClockText(parts[i]);
      fields.push_back(f);
    }
    // A line with a number that is no header line is a data line as the conversion reads it:
    // its other fields ("-", "n/a" where the rule allows it) are placeholders, no titles.
    if (!comment && (!isHeaderLine(aLine) || isPlaceholderDataLine(aLine, sep)) &&
        std::any_of(fields.begin(), fields.end(), [](const TField& f) { return f.isNumber; })) {
      for (TField& f : fields) {
        if (!f.isNumber && !f.isClock) f.text = std::string_view();
      }
    }
    builder.addRow(aNumber, fields, raw, comment);
  });
  aLayout.lineCount = lines.count();
  std::vector<TBuiltTable> tables = builder.finish();
  for (const TBuiltTable& t : tables) {
    aLayout.warnings.insert(aLayout.warnings.end(), t.warnings.begin(), t.warnings.end());
  }
  if (builder.truncated()) {
    aLayout.truncated = true;
    aLayout.limitNote = builder.boundsText();
    aLayout.notes.push_back(aLayout.limitNote + ": only the first ones are listed");
  }
  if (!tables.empty()) {
    const std::vector<std::string> preamble = tables.front().info.headerLines;
    for (TBuiltTable& t : tables) unitsFromBlockText(t, preamble);
  }
  TCurveSeparation separation = TCurveSeparation::none;
  TMeasurementKind kind = TMeasurementKind::unknown;
  assembleCurves(tables, 0, aLayout, separation, kind);
  for (TBuiltTable& t : tables) aLayout.tables.push_back(std::move(t.info));
  aLayout.separation = separation;
  aLayout.measurement = kind;
  nameCurves(aLayout.curves);
  if (aLayout.tables.empty()) aLayout.notes.push_back("the file holds no line of numbers");
  fillTextLedger(lines, interrupting, aLayout);
  if (emptyColumnTitled) {
    aLayout.notes.push_back(
        "a titled column is empty in every data line: the conversion does not count it (a run "
        "of tabs is one separator), so the columns after it are counted one to the left");
  }
}

}  // namespace

long ledgerDataLines(const TFileLayout& aLayout, long aFirst, long aLast) {
  long count = 0;
  for (const TLedgerRange& r : aLayout.ledger) {
    if (r.role != TLineRole::data) continue;
    if (aFirst == 0 || (r.first >= aFirst && r.first <= aLast)) count += r.lines;
  }
  return count;
}

std::vector<std::string> leftOutWarnings(const TFileLayout& aLayout) {
  std::vector<std::string> warnings;
  if (aLayout.curves.empty()) return warnings;
  for (const TLedgerRange& r : aLayout.ledger) {
    if (r.role != TLineRole::leftOut) continue;
    warnings.push_back(lineRangeText(r.first, r.last) + (r.first == r.last ? " is" : " are") +
                       " not converted: " + r.reason);
  }
  return warnings;
}

// On failure neither output is changed. On success aMark is written only when the text holds a
// point or comma, so callers set it to '\0' beforehand to tell a plain integer from a marked
// number.
bool parseNumberField(std::string_view aText, bool aAllowComma, double& aValue, char& aMark) {
  const std::string_view t = trimText(aText);
  if (t.empty() || t.size() > 64) return false;
  // One number per field: the number text reads inner blanks as zeros ("1 234" is 10234),
  // which a field of a table never means; a decimal comma only where commas do not separate.
  char mark = '\0';
  for (char c : t) {
    if (c == ' ' || c == '\t') return false;
    // Only the first mark is remembered, and it alone decides whether the text is refused for its
    // comma.
    if ((c == '.' || c == ',') && mark == '\0') mark = c;
  }
  if (mark == ',' && !aAllowComma) return false;
  double v = 0;
  if (!tryStringToDouble(t, v)) return false;
  aValue = v;
  if (mark != '\0') aMark = mark;
  return true;
}

// A lone curve needs no name to be told apart. Names already given stay, and the number is the
// position in the list: "A", "", "" becomes "A", "Curve 2", "Curve 3".
void nameCurves(std::vector<TCurveInfo>& aCurves) {
  if (aCurves.size() < 2) return;
  for (size_t i = 0; i < aCurves.size(); ++i) {
    if (aCurves[i].name.empty()) aCurves[i].name = "Curve " + std::to_string(i + 1);
  }
}

namespace {

FormatError tooLargeToInspect(const std::string& aPath) {
  return FormatError("'" + aPath + "' is larger than the " +
                     std::to_string(kMaxInspectedBytes / (1024 * 1024)) +
                     " MiB that an inspection reads");
}

}  // namespace

TFileLayout inspectBytes(std::string_view aBytes, const std::string& aPath,
                         std::shared_ptr<const excel::WorkbookData>* aBook) {
  if (aBook != nullptr) aBook->reset();
  TFileLayout layout;
  layout.path = aPath;
  if (aBytes.size() > kMaxInspectedBytes) throw tooLargeToInspect(aPath);
  if (aBytes.empty()) {
    layout.problem = "the file is empty";
    return layout;
  }
  if (excel::detectFormat(aBytes) != excel::WorkbookFormat::Unknown) {
    inspectWorkbookBytes(aBytes, layout, {}, aBook);
    return layout;
  }
  bool bigEndian = false;
  const bool utf16 = hasUtf16Mark(aBytes) || looksLikeUtf16(aBytes, bigEndian);
  if (!utf16 && aBytes.find('\0') != std::string_view::npos) {
    layout.problem = "the file holds binary data (zero bytes): no text, workbook or QVF file";
    return layout;
  }
  inspectText(aBytes, layout);
  return layout;
}

namespace {

std::string readInspectedFile(const std::string& aPath) {
  // Decided before anything is read: a folder, a device, a pipe or a file beyond the bound is
  // refused at once instead of after reading as much as the bound allows.
  std::error_code ec;
  // Errors of the status query are not thrown here: with ec set both checks are skipped, and the
  // attempt to open the file below reports the failure.
  const std::filesystem::file_status status = std::filesystem::status(aPath, ec);
  if (!ec && std::filesystem::is_directory(status)) {
    throw FileError("cannot inspect '" + aPath + "': it is a folder");
  }
  if (!ec && !std::filesystem::is_regular_file(status)) {
    throw FileError("cannot inspect '" + aPath + "': not a regular file");
  }
  const auto size = std::filesystem::file_size(aPath, ec);
  if (!ec && size > kMaxInspectedBytes) throw tooLargeToInspect(aPath);
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw FileError("cannot open '" + aPath + "': " + std::strerror(errno));
  constexpr size_t kPiece = 1 << 20;
  // Read in pieces up to the bound, which also holds for a file that grows meanwhile; the
  // buffer is reserved for the size the file has.
  std::string bytes;
  // The extra piece leaves room for the last read, which only finds the end of the file. A file of
  // 3 MiB reserves 4 MiB, so the fourth resize needs no new allocation.
  if (!ec) bytes.reserve(static_cast<size_t>(size) + kPiece);
  while (in) {
    const size_t before = bytes.size();
    bytes.resize(before + kPiece);
    in.read(bytes.data() + before, static_cast<std::streamsize>(kPiece));
    // Cuts the buffer back to what was really read. A short last piece sets the stream's fail
    // state and ends the loop, but its bytes are kept through gcount.
    bytes.resize(before + static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxInspectedBytes) throw tooLargeToInspect(aPath);
  }
  // Reaching the end also leaves the stream failed, so only bad() tells a real read error from a
  // normal finish.
  if (in.bad()) throw FileError("cannot read '" + aPath + "'");
  return bytes;
}

}  // namespace

TFileLayout inspectFile(const std::string& aPath,
                        std::shared_ptr<const excel::WorkbookData>* aBook) {
  if (aBook != nullptr) aBook->reset();
  return inspectBytes(readInspectedFile(aPath), aPath, aBook);
}

// Reads the whole file into memory but lets the workbook reader stop after aRows rows per
// measurement sheet. A file that is no workbook gets the full inspection of inspectBytes, and
// aBook, if given, then stays empty.
TFileLayout inspectWorkbookHead(const std::string& aPath, std::uint32_t aRows,
                                std::shared_ptr<const excel::WorkbookData>* aBook) {
  const std::string bytes = readInspectedFile(aPath);
  // Cleared before the format is known, so that a caller reusing its pointer does not keep an
  // earlier book when this file is no workbook.
  if (aBook != nullptr) aBook->reset();
  if (excel::detectFormat(bytes) == excel::WorkbookFormat::Unknown) {
    return inspectBytes(bytes, aPath);
  }
  TFileLayout layout;
  layout.path = aPath;
  inspectWorkbookBytes(
      bytes, layout,
      [aRows](std::string_view aSheet) {
        // Summary sheets are exempt from the row limit, since they would lose results if cut like
        // the long measurement sheets.
        return isSummarySheetName(std::string(aSheet)) ? excel::kMaxRows : aRows;
      },
      aBook);
  if (layout.kind == TInspectedKind::workbook) {
    layout.notes.push_back("only the first " + std::to_string(aRows) +
                           " rows of each measurement sheet were read");
  }
  return layout;
}

// The returned views own no text: the storage behind aLine has to outlive them.
std::vector<std::string_view> splitTextLine(std::string_view aLine, char aSeparator) {
  std::vector<std::string_view> fields;
  splitFields(aLine, aSeparator, fields);
  return fields;
}

}  // namespace kvt
