// SPDX-License-Identifier: GPL-3.0-or-later
#include "inspect/titleRecognition.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace kvt {

namespace {

// Returns a view into the caller's text, not a copy, so the result lives only as long as that
// text. Text made of blanks alone gives an empty view.
std::string_view trim(std::string_view aText) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!aText.empty() && blank(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && blank(aText.back())) aText.remove_suffix(1);
  return aText;
}

// substr cuts the count to what is left, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool startsWith(std::string_view aText, std::string_view aPrefix) {
  return aText.substr(0, aPrefix.size()) == aPrefix;
}

// The unit text in plain ASCII: every spelling of micro as "u", squares as "2", no blanks.
// Returns false for a character no unit holds.
bool normaliseUnit(std::string_view aText, std::string& aOut) {
  aOut.clear();
  size_t i = 0;
  while (i < aText.size()) {
    const std::string_view rest = aText.substr(i);
    const unsigned char c = static_cast<unsigned char>(aText[i]);
    // These four bytes start with C3, which no other branch accepts. Without this test such a text
    // would end in the return false below.
    if (startsWith(rest, "\xC3\x82\xC2\xB5")) {  // "Âµ": UTF-8 micro read as Latin-1
      aOut += 'u';
      i += 4;
    } else if (startsWith(rest, "\xC2\xB5") || startsWith(rest, "\xCE\xBC")) {  // µ, Greek mu
      aOut += 'u';
      i += 2;
    } else if (startsWith(rest, "\xC3\x82\xC2\xB2")) {  // "Â²"
      aOut += '2';
      i += 4;
    } else if (startsWith(rest, "\xC2\xB2")) {  // ²
      aOut += '2';
      i += 2;
    } else if (c == '^') {
      // Dropping the caret gives "mm^2" and "mm²" the same form, "mm2", so parseUnit needs one
      // comparison for both.
      ++i;
    } else if (c == ' ') {
      ++i;
    } else if (c < 0x80 && (std::isalnum(c) || c == '/' || c == '%' || c == '.' || c == '-')) {
      // Case is kept because it carries meaning: "mN" and "MN" differ by nine powers of ten. The
      // test for ASCII comes first, so isalnum is not asked about bytes of a UTF-8 sequence.
      aOut += static_cast<char>(c);
      ++i;
    } else {
      // aOut holds the part read so far at this point, so a caller must not use it after false.
      return false;
    }
  }
  while (!aOut.empty() && aOut.back() == '.') aOut.pop_back();
  // With the closing dots gone, "sec." reads as "sec". Empty text, or text of nothing but blanks,
  // carets or dots, is no unit.
  return !aOut.empty();
}

// The power of ten of a prefix, or 99 for a character that is none. Callers must test for 99
// before they calculate with the result. Micro is looked up as 'u', the form normaliseUnit writes.
// There is no entry for centi, so "cm" is not read as a length.
int prefixExponent(char aPrefix) {
  switch (aPrefix) {
    case 'T':
      return 12;
    case 'G':
      return 9;
    case 'M':
      return 6;
    case 'k':
      return 3;
    case 'm':
      return -3;
    case 'u':
      return -6;
    case 'n':
      return -9;
    default:
      return 99;
  }
}

// Multiplies up first and takes the reciprocal once at the end: -3 gives 1 / 1000. The powers used
// here are exact in a double, so a negative exponent is rounded a single time rather than at each
// step.
double powerOfTen(int aExponent) {
  double v = 1;
  for (int i = 0; i < std::abs(aExponent); ++i) v *= 10;
  return aExponent < 0 ? 1 / v : v;
}

// Builds a unit whose factor to the base unit follows from the exponent. panelIndex is the unit's
// place in the list panelUnitName keeps for the dimension, largest unit first, and stays -1 where
// that list has no such unit. The formulas below and those lists must be changed together.
TUnit makeUnit(TDimension aDimension, int aExponent, std::string aName) {
  TUnit u;
  u.dimension = aDimension;
  u.exponent = aExponent;
  u.toBase = powerOfTen(aExponent);
  u.name = std::move(aName);
  int index = -1;
  switch (aDimension) {
    case TDimension::force:
      // kN (3) gives 0, N (0) gives 1, mN (-3) gives 2 and nN (-9) gives 4.
      if (aExponent <= 3 && aExponent >= -9 && aExponent % 3 == 0) index = (3 - aExponent) / 3;
      break;
    case TDimension::length:
      if (aExponent <= 0 && aExponent >= -9 && aExponent % 3 == 0) index = -aExponent / 3;
      break;
    case TDimension::time:
      if (aExponent <= 0 && aExponent >= -6 && aExponent % 3 == 0) index = -aExponent / 3;
      break;
    case TDimension::pressure:
      // Counted down from TPa: GPa (9) gives (12 - 9) / 3 = 1, Pa (0) gives 4.
      if (aExponent <= 12 && aExponent >= 0 && aExponent % 3 == 0) index = (12 - aExponent) / 3;
      break;
    case TDimension::area:
      // Squaring a prefix doubles its exponent, so neighbouring areas lie six apart: µm² has -12
      // and gets index 2.
      if (aExponent <= 0 && aExponent >= -18 && aExponent % 6 == 0) index = -aExponent / 6;
      break;
    default:
      break;
  }
  u.panelIndex = index;
  return u;
}

// Turns the internal 'u' back into the UTF-8 micro sign for names that are shown.
std::string displayPrefix(char aPrefix) {
  return aPrefix == 'u' ? std::string("\xC2\xB5") : std::string(1, aPrefix);
}

// Splits a name at ASCII characters other than letters, digits and the apostrophe, and lowers
// ASCII letters: "Post-Scan Depth" gives "post", "scan", "depth". The vocabulary and the tests in
// quantityOfWords are compared with these words, so their texts must be lower case too.
std::vector<std::string> words(std::string_view aName) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : aName) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 && (std::isalnum(c) || c == '\'')) {
      cur += static_cast<char>(std::tolower(c));
    } else if (c >= 0x80) {
      // Bytes of UTF-8 sequences stay in the word as they are, so "Härte" remains one word. They
      // are not lowered: a capital "Ä" does not match "ä".
      cur += ch;
    } else if (!cur.empty()) {
      out.push_back(cur);
      cur.clear();
    }
  }
  // The last word has no separator after it to push it out.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool hasWord(const std::vector<std::string>& aWords, std::string_view aWord) {
  return std::find(aWords.begin(), aWords.end(), aWord) != aWords.end();
}

// The two words must be neighbours in this order. Writing the bound as i + 1 < size keeps an empty
// list from wrapping around, as size - 1 would.
bool hasPhrase(const std::vector<std::string>& aWords, std::string_view aFirst,
               std::string_view aSecond) {
  for (size_t i = 0; i + 1 < aWords.size(); ++i) {
    if (aWords[i] == aFirst && aWords[i + 1] == aSecond) return true;
  }
  return false;
}

bool oneOf(std::string_view aWord, std::initializer_list<std::string_view> aList) {
  return std::find(aList.begin(), aList.end(), aWord) != aList.end();
}

// The length is compared first because the subtraction is unsigned and would wrap for a text
// shorter than the suffix.
bool endsWith(std::string_view aText, std::string_view aSuffix) {
  return aText.size() >= aSuffix.size() && aText.substr(aText.size() - aSuffix.size()) == aSuffix;
}

// Channel names in other languages than English, lower case: a whole word, a phrase of
// words, a word ending (German compounds: "Eindringtiefe", "Normalkraft") or, for Chinese and
// Japanese, a part of the name (they write no blanks between words).
enum class TMatch { word, phrase, ending, part };
// One vocabulary entry. The text must be lower case, and for a phrase it must be two words with
// one blank between them, as vocableQuantity splits it there.
struct TVocable {
  std::string_view text;
  TMatch match;
  TQuantity quantity;
};

// Forces of a scratch come first: "force normale" is no generic force.
constexpr TVocable kScratchForces[] = {
    {"normalkraft", TMatch::ending, TQuantity::normalForce},
    {"force normale", TMatch::phrase, TQuantity::normalForce},
    {"charge normale", TMatch::phrase, TQuantity::normalForce},
    {"fuerza normal", TMatch::phrase, TQuantity::normalForce},
    {"carga normal", TMatch::phrase, TQuantity::normalForce},
    {"forza normale", TMatch::phrase, TQuantity::normalForce},
    {"carico normale", TMatch::phrase, TQuantity::normalForce},
    {"for\xC3\xA7"
     "a normal",
     TMatch::phrase, TQuantity::normalForce},
    {"\xE6\xB3\x95\xE5\x90\x91", TMatch::part, TQuantity::normalForce},  // 法向
    {"\xE5\x9E\x82\xE7\x9B\xB4\xE8\x8D\xB7\xE9\x87\x8D", TMatch::part,
     TQuantity::normalForce},  // 垂直荷重
    {"querkraft", TMatch::ending, TQuantity::lateralForce},
    {"tangentialkraft", TMatch::ending, TQuantity::lateralForce},
    {"reibkraft", TMatch::ending, TQuantity::lateralForce},
    {"lateralkraft", TMatch::ending, TQuantity::lateralForce},
    {"reibungskraft", TMatch::ending, TQuantity::lateralForce},
    {"force tangentielle", TMatch::phrase, TQuantity::lateralForce},
    {"force lat\xC3\xA9rale", TMatch::phrase, TQuantity::lateralForce},
    {"fuerza tangencial", TMatch::phrase, TQuantity::lateralForce},
    {"fuerza lateral", TMatch::phrase, TQuantity::lateralForce},
    {"forza tangenziale", TMatch::phrase, TQuantity::lateralForce},
    {"forza laterale", TMatch::phrase, TQuantity::lateralForce},
    {"for\xC3\xA7"
     "a tangencial",
     TMatch::phrase, TQuantity::lateralForce},
    {"for\xC3\xA7"
     "a lateral",
     TMatch::phrase, TQuantity::lateralForce},
    {"\xE5\x88\x87\xE5\x90\x91", TMatch::part, TQuantity::lateralForce},  // 切向
    {"\xE6\x91\xA9\xE6\x93\xA6", TMatch::part, TQuantity::lateralForce},  // 摩擦
    {"\xE6\xA8\xAA\xE5\x90\x91", TMatch::part, TQuantity::lateralForce},  // 横向
};

// The first matching entry wins, so the order decides for names that fit several: "Tiefe Zeit" is
// a time. "kraft" as an ending also fits "Normalkraft", so kScratchForces has to be searched
// before this table.
constexpr TVocable kChannels[] = {
    // Time.
    {"zeit", TMatch::ending, TQuantity::time},
    {"temps", TMatch::word, TQuantity::time},
    {"tiempo", TMatch::word, TQuantity::time},
    {"tempo", TMatch::word, TQuantity::time},
    {"\xE6\x97\xB6\xE9\x97\xB4", TMatch::part, TQuantity::time},  // 时间
    {"\xE6\x99\x82\xE9\x96\x93", TMatch::part, TQuantity::time},  // 時間
    // Scratch path.
    {"ritzweg", TMatch::ending, TQuantity::path},
    {"ritzl\xC3\xA4nge", TMatch::ending, TQuantity::path},
    {"distanz", TMatch::word, TQuantity::path},
    {"distancia", TMatch::word, TQuantity::path},
    {"distanza", TMatch::word, TQuantity::path},
    {"dist\xC3\xA2ncia", TMatch::word, TQuantity::path},
    {"longueur", TMatch::word, TQuantity::path},
    {"\xE8\xB7\x9D\xE7\xA6\xBB", TMatch::part, TQuantity::path},  // 距离
    {"\xE8\xB7\x9D\xE9\x9B\xA2", TMatch::part, TQuantity::path},  // 距離
    // Depth and displacement.
    {"tiefe", TMatch::ending, TQuantity::depth},
    {"eindringung", TMatch::word, TQuantity::depth},
    {"verschiebung", TMatch::ending, TQuantity::depth},
    {"weg", TMatch::word, TQuantity::depth},
    {"eindringweg", TMatch::word, TQuantity::depth},
    {"profondeur", TMatch::word, TQuantity::depth},
    {"enfoncement", TMatch::word, TQuantity::depth},
    {"p\xC3\xA9n\xC3\xA9tration", TMatch::word, TQuantity::depth},
    {"d\xC3\xA9placement", TMatch::word, TQuantity::depth},
    {"profundidad", TMatch::word, TQuantity::depth},
    {"penetraci\xC3\xB3n", TMatch::word, TQuantity::depth},
    {"desplazamiento", TMatch::word, TQuantity::depth},
    {"profondit\xC3\xA0", TMatch::word, TQuantity::depth},
    {"penetrazione", TMatch::word, TQuantity::depth},
    {"spostamento", TMatch::word, TQuantity::depth},
    {"profundidade", TMatch::word, TQuantity::depth},
    {"penetra\xC3\xA7\xC3\xA3o", TMatch::word, TQuantity::depth},
    {"deslocamento", TMatch::word, TQuantity::depth},
    {"\xE6\xB7\xB1\xE5\xBA\xA6", TMatch::part, TQuantity::depth},  // 深度
    {"\xE4\xBD\x8D\xE7\xA7\xBB", TMatch::part, TQuantity::depth},  // 位移
    {"\xE6\xB7\xB1\xE3\x81\x95", TMatch::part, TQuantity::depth},  // 深さ
    {"\xE5\xA4\x89\xE4\xBD\x8D", TMatch::part, TQuantity::depth},  // 変位
    // Load and force.
    {"kraft", TMatch::ending, TQuantity::load},
    {"last", TMatch::word, TQuantity::load},
    {"belastung", TMatch::word, TQuantity::load},
    {"charge", TMatch::word, TQuantity::load},
    {"fuerza", TMatch::word, TQuantity::load},
    {"carga", TMatch::word, TQuantity::load},
    {"forza", TMatch::word, TQuantity::load},
    {"carico", TMatch::word, TQuantity::load},
    {"for\xC3\xA7"
     "a",
     TMatch::word, TQuantity::load},
    {"\xE8\xBD\xBD\xE8\x8D\xB7", TMatch::part, TQuantity::load},              // 载荷
    {"\xE8\x8D\xB7\xE8\xBD\xBD", TMatch::part, TQuantity::load},              // 荷载
    {"\xE8\xB4\x9F\xE8\xBD\xBD", TMatch::part, TQuantity::load},              // 负载
    {"\xE8\x8D\xB7\xE9\x87\x8D", TMatch::part, TQuantity::load},              // 荷重
    {"\xE8\xA9\xA6\xE9\xA8\x93\xE5\x8A\x9B", TMatch::part, TQuantity::load},  // 試験力
    {"\xE8\xAF\x95\xE9\xAA\x8C\xE5\x8A\x9B", TMatch::part, TQuantity::load},  // 试验力
};

// "力" (force) alone or at the end of a Chinese or Japanese name ("压入力"); "压力" is a
// pressure.
bool cjkForce(std::string_view aName) {
  constexpr std::string_view force = "\xE5\x8A\x9B";                 // 力
  constexpr std::string_view pressure = "\xE5\x8E\x8B\xE5\x8A\x9B";  // 压力
  // "压力" ends in "力" as well, hence the second test. Comparing bytes is enough, since in UTF-8 the
  // encoding of one character does not begin inside that of another.
  return endsWith(aName, force) && !endsWith(aName, pressure);
}

// Walks the table from front to back and returns the quantity of the first entry that fits. Words,
// phrases and endings are compared with the split words, parts with the whole lowered name,
// because text without blanks arrives as a single word.
TQuantity vocableQuantity(const TVocable* aBegin, const TVocable* aEnd,
                          const std::vector<std::string>& w, std::string_view aLower) {
  for (const TVocable* v = aBegin; v != aEnd; ++v) {
    switch (v->match) {
      case TMatch::word:
        // A single word counts only in names of up to three words. "last" and "charge" are English
        // words too: "Last value of cycle" has four words and is not taken as a load.
        if (w.size() <= 3 && hasWord(w, v->text)) return v->quantity;
        break;
      case TMatch::phrase: {
        const size_t blank = v->text.find(' ');
        // "force normale" is cut into "force" and "normale". A third word in the entry would stay
        // in the second half, and no split word holds a blank, so such an entry could not match.
        if (hasPhrase(w, v->text.substr(0, blank), v->text.substr(blank + 1))) return v->quantity;
        break;
      }
      case TMatch::ending:
        for (const std::string& word : w) {
          // The word may also be the ending itself: "tiefe" fits as well as "eindringtiefe". The
          // name's number of words does not matter here.
          if (endsWith(word, v->text)) return v->quantity;
        }
        break;
      case TMatch::part:
        if (aLower.find(v->text) != std::string_view::npos) return v->quantity;
        break;
    }
  }
  return TQuantity::unknown;
}

// The quantity the words name, before the unit is checked.
TQuantity quantityOfWords(const std::vector<std::string>& w, std::string_view aRaw) {
  // A name of punctuation alone has no words, and front() below needs at least one.
  if (w.empty()) return TQuantity::unknown;
  const std::string& first = w.front();
  std::string lower(aRaw);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const TQuantity scratchForce =
      vocableQuantity(std::begin(kScratchForces), std::end(kScratchForces), w, lower);
  // Has to come before the test for "force" further down, which would make "force normale" a plain
  // load. The tests in this method run from special to general in the same way, so moving one can
  // change the result of names that fit two.
  if (scratchForce != TQuantity::unknown) return scratchForce;
  // Exact short symbols keep their case: "H" hardness, "h" depth is settled by the unit.
  if (hasPhrase(w, "reduced", "modulus") || first == "er" || first == "e_r") {
    // Tested before the general modulus, since "Reduced Modulus" also holds the word "modulus".
    return TQuantity::reducedModulus;
  }
  if (hasWord(w, "modulus") || hasWord(w, "modul") || hasWord(w, "module") ||
      hasWord(w, "modulo") ||
      hasWord(w,
              "m\xC3\xB3"
              "dulo") ||
      oneOf(first, {"e", "eit", "eeff", "emod", "youngs"})) {
    // The symbols are compared with the first word, not the whole name, so "E mod" and
    // "EIT/(1-vs^2)" count too. quantityOfName looks at the divisor of the latter afterwards.
    return TQuantity::effectiveModulus;
  }
  if (hasPhrase(w, "contact", "area") || first == "ac") return TQuantity::contactArea;
  if (hasPhrase(w, "contact", "radius") || first == "rc") return TQuantity::contactRadius;
  const bool position = hasWord(w, "position") || hasWord(w, "pos");
  // "X Position" ends here. A bare "Position" has no axis and goes on to the single-word test
  // below, which makes it a path.
  if (position && (first == "x" || hasPhrase(w, "x", "test"))) return TQuantity::xPosition;
  if (position && (first == "y" || hasPhrase(w, "y", "test"))) return TQuantity::yPosition;
  if (hasWord(w, "stage") && w.size() == 2 && w[1] == "x") return TQuantity::xPosition;
  if (hasWord(w, "stage") && w.size() == 2 && w[1] == "y") return TQuantity::yPosition;
  // Martens, Vickers and universal hardness ("HM", "HV", "HUpl") are no contact hardness
  // F / Ac: the curve file's area would be wrong with them.
  if (hasWord(w, "martens") || hasWord(w, "vickers") || hasWord(w, "universal") ||
      oneOf(first, {"hv", "hm", "hu", "hupl"})) {
    // Returning at once matters: "Martens Hardness" would otherwise fit the hardness test that
    // follows.
    return TQuantity::unknown;
  }
  if (hasWord(w, "hardness") || first == "hit" ||
      oneOf(first, {"h\xC3\xA4rte", "haerte", "duret\xC3\xA9", "durete", "dureza", "durezza"})) {
    return TQuantity::hardness;
  }
  if (hasWord(w, "temperature") || first == "temp") return TQuantity::temperature;
  // "Drift Correction" is a drift; "Depth Drift Corrected" a depth from which it was taken.
  if (hasWord(w, "drift") && !hasWord(w, "corrected") && !hasWord(w, "compensated")) {
    return TQuantity::drift;
  }
  if (first == "fn" || hasPhrase(w, "measured", "fn") || hasPhrase(w, "normal", "force") ||
      hasPhrase(w, "normal", "load")) {
    // "Normal Load" and "Normal Force" hold the words of the general load test, so they must be
    // settled before it.
    return TQuantity::normalForce;
  }
  if (w.size() == 1 && first == "normal") return TQuantity::normalForce;
  if (w.size() == 1 && oneOf(first, {"lateral", "tangential", "friction"})) {
    // These words count alone only. With a second word the name may mean something else: "Lateral
    // Displacement" becomes a path below.
    return TQuantity::lateralForce;
  }
  if (oneOf(first, {"ft", "fl", "fx"}) || hasPhrase(w, "lateral", "force") ||
      hasPhrase(w, "tangential", "force") || hasPhrase(w, "friction", "force") ||
      hasPhrase(w, "lateral", "load")) {
    return TQuantity::lateralForce;
  }
  if (hasPhrase(w, "post", "scan") || first == "postscan" || hasPhrase(w, "residual", "depth")) {
    // Stands before the depth tests because "Residual Depth" and "Post-Scan Depth" hold the word
    // "depth".
    return TQuantity::postScan;
  }
  if (hasPhrase(w, "penetration", "depth") || first == "pd") return TQuantity::penetrationDepth;
  // The tip's travel along the surface: a scratch's path, no depth.
  if (hasPhrase(w, "lateral", "displacement") || hasPhrase(w, "tangential", "displacement")) {
    // Must stay above the general test for "displacement", which would return a depth.
    return TQuantity::path;
  }
  // Comes before the load test, so "Time under Load" is a time.
  if (hasWord(w, "time") || first == "t" || first == "sec") return TQuantity::time;
  // "f" and "p" count only as the whole name, since single letters in longer names are too
  // ambiguous to name a load.
  if (hasWord(w, "load") || hasWord(w, "force") || (w.size() == 1 && oneOf(first, {"f", "p"}))) {
    return TQuantity::load;
  }
  if (hasWord(w, "depth") || hasWord(w, "displacement") || hasWord(w, "indentation") ||
      (hasWord(w, "disp") && w.size() <= 3) ||
      (first == "indent" && w.size() > 1 && oneOf(w[1], {"disp", "depth"})) ||
      (w.size() == 1 && oneOf(first, {"disp", "h"}))) {
    // "h" alone is a depth here whatever its case, as the words are lowered. quantityOfName
    // corrects a capital "H" to hardness.
    return TQuantity::depth;
  }
  if (w.size() == 1 && oneOf(first, {"x", "distance", "path", "position", "pos"})) {
    // Whole names only: "X" is a path, while "X Position" has already been returned as a stage
    // position.
    return TQuantity::path;
  }
  if (hasPhrase(w, "scratch", "distance") || hasPhrase(w, "scratch", "length")) {
    return TQuantity::path;
  }
  // Symbols of instrument software: "Fz" the vertical (normal) force, "Pd" and "Rd" the
  // penetration and residual depth of a scratch, "d" and "s" a displacement.
  if (w.size() == 1 && first == "fz") return TQuantity::normalForce;
  if (w.size() == 1 && first == "rd") return TQuantity::postScan;
  if (w.size() == 1 && first == "l") return TQuantity::load;
  if (w.size() == 1 && oneOf(first, {"d", "s"})) return TQuantity::depth;
  // The other languages come after the English tests, so an entry of this table cannot override a
  // name those tests have settled.
  const TQuantity other = vocableQuantity(std::begin(kChannels), std::end(kChannels), w, lower);
  if (other != TQuantity::unknown) return other;
  // The last resort for names such as "压入力" that hold no entry of the tables. It is trimmed
  // because the character must stand at the very end.
  if (cjkForce(trim(aRaw))) return TQuantity::load;
  return TQuantity::unknown;
}

// "EIT/(1-vs^2)", "E/(1 - ν²)": a modulus divided by one minus a squared Poisson's ratio.
bool dividedByOneMinusSquare(std::string_view aName) {
  // Without its blanks, "E / (1 - ν²)" reads the same as "E/(1-ν²)", so one search covers both
  // spellings.
  std::string compact;
  for (char c : aName) {
    if (c != ' ') compact += c;
  }
  const size_t at = compact.find("/(1-");
  if (at == std::string::npos) return false;
  // Skips the four characters of "/(1-"; "EIT/(1-vs^2)" leaves "vs^2)". The symbol that is squared
  // is not checked. The view points into compact and must not leave this method.
  const std::string_view rest = std::string_view(compact).substr(at + 4);
  return rest.find("^2)") != std::string_view::npos ||
         rest.find("\xC2\xB2)") != std::string_view::npos;
}

}  // namespace

// Reads a unit text and returns its dimension, factor and display name. Callers take the dimension
// none as "no unit". Symbols are compared with their case, words such as "Nanometer" without it.
TUnit parseUnit(std::string_view aText) {
  std::string n;
  if (!normaliseUnit(trim(aText), n)) return {};
  // Time.
  if (n == "s" || n == "sec" || n == "secs" || n == "second" || n == "seconds") {
    return makeUnit(TDimension::time, 0, "s");
  }
  if (n == "ms" || n == "msec") return makeUnit(TDimension::time, -3, "ms");
  if (n == "us" || n == "usec") return makeUnit(TDimension::time, -6, "\xC2\xB5s");
  if (n == "min" || n == "mins" || n == "minutes") {
    // makeUnit sets a factor of 1 and the panel index of seconds for exponent 0, so both are
    // replaced. The exponent stays 0 and does not show the factor 60: a conversion of minutes has
    // to use toBase.
    TUnit u = makeUnit(TDimension::time, 0, "min");
    u.toBase = 60;
    u.panelIndex = -1;
    return u;
  }
  if (n == "h" || n == "hr") return {};  // hours and "h" as a symbol are not taken as units
  // Length units written as words ("microns", "Nanometer").
  std::string word = n;
  // Lowers a copy only; the symbols further down still need the case in n.
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Takes off one plural "s", so "microns" and "Nanometers" fit the singular forms below.
  if (word.size() > 1 && word.back() == 's') word.pop_back();
  if (word == "micron" || word == "micrometer" || word == "micrometre") {
    return makeUnit(TDimension::length, -6, "\xC2\xB5m");
  }
  if (word == "nanometer" || word == "nanometre") return makeUnit(TDimension::length, -9, "nm");
  if (word == "millimeter" || word == "millimetre") return makeUnit(TDimension::length, -3, "mm");
  // Force.
  if (n == "N") return makeUnit(TDimension::force, 0, "N");
  // Accepts kN, mN, µN and nN. "MN", "GN" and "TN" are left out, fall through the rest and end as
  // no unit.
  if (n.size() == 2 && n[1] == 'N' && prefixExponent(n[0]) != 99 && n[0] != 'M' && n[0] != 'G' &&
      n[0] != 'T') {
    return makeUnit(TDimension::force, prefixExponent(n[0]), displayPrefix(n[0]) + "N");
  }
  // Pressure.
  if (n == "Pa") return makeUnit(TDimension::pressure, 0, "Pa");
  // The limit of 3 admits kPa, MPa, GPa and TPa and refuses "mPa", whose exponent is -3.
  if (n.size() == 3 && n.substr(1) == "Pa" && prefixExponent(n[0]) != 99 &&
      prefixExponent(n[0]) >= 3) {
    return makeUnit(TDimension::pressure, prefixExponent(n[0]), std::string(1, n[0]) + "Pa");
  }
  if (n == "N/mm2") {
    // One newton on 10^-6 m² is 10^6 Pa, so the unit is stored and shown as MPa.
    TUnit u = makeUnit(TDimension::pressure, 6, "MPa");
    return u;
  }
  if (n == "N/m2") return makeUnit(TDimension::pressure, 0, "Pa");
  // Area (before length: "nm2").
  if (n.size() >= 2 && n.back() == '2') {
    // "nm2" leaves "nm", and the exponent doubles to 2 * -9 = -18. "N/mm2" and "N/m2" also end in
    // 2 but were returned above as pressures.
    const std::string base = n.substr(0, n.size() - 1);
    if (base == "m") return makeUnit(TDimension::area, 0, "m\xC2\xB2");
    if (base.size() == 2 && base[1] == 'm' &&
        (base[0] == 'm' || base[0] == 'u' || base[0] == 'n')) {
      return makeUnit(TDimension::area, 2 * prefixExponent(base[0]),
                      displayPrefix(base[0]) + "m\xC2\xB2");
    }
  }
  // Length.
  if (n == "m") return makeUnit(TDimension::length, 0, "m");
  // Only mm, µm and nm are taken; "km" ends as no unit.
  if (n.size() == 2 && n[1] == 'm' && (n[0] == 'm' || n[0] == 'u' || n[0] == 'n')) {
    return makeUnit(TDimension::length, prefixExponent(n[0]), displayPrefix(n[0]) + "m");
  }
  // Units of no channel.
  static const std::array<std::string_view, 20> others = {
      "V",  "mV",  "uV",  "%", "N/m", "nm/s", "um/s", "mm/s", "uN/s", "mN/s",
      "Hz", "kHz", "1/s", "J", "uJ",  "nJ",   "mJ",   "W",    "C",    "degC"};
  // Knowing these units lets splitTitle separate them from the name. Their dimension, other, then
  // keeps "Load (mN/s)" from passing as a load, as quantityOfName finds that it does not fit a
  // force.
  if (std::find(others.begin(), others.end(), n) != others.end()) {
    TUnit u;
    u.dimension = TDimension::other;
    // The name keeps the file's spelling, not the normalised one.
    u.name = std::string(trim(aText));
    return u;
  }
  return {};
}

// Splits a title into name and unit. Brackets, an underscore and a slash are tried in this order,
// and the first one with a readable unit behind it wins. The parts are copied into strings, so
// they do not depend on aTitle afterwards.
TTitleParts splitTitle(std::string_view aTitle) {
  TTitleParts parts;
  std::string_view t = trim(aTitle);
  // A title quoted as a whole ("\"Load (mN)\"" of a quoting CSV writer).
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = trim(t.substr(1, t.size() - 2));
  // A unit in brackets or braces at the end.
  if (!t.empty() && (t.back() == ')' || t.back() == ']' || t.back() == '}')) {
    const char open = t.back() == ')' ? '(' : t.back() == ']' ? '[' : '{';
    // Searching from the end takes the last pair: "Depth (corrected) (nm)" gives the name "Depth
    // (corrected)" and the unit nm.
    const size_t pos = t.rfind(open);
    if (pos != std::string_view::npos) {
      const std::string_view inside = t.substr(pos + 1, t.size() - pos - 2);
      const TUnit unit = parseUnit(inside);
      // A remark such as "(corrected)" is no unit, so it stays in the name and the next forms are
      // tried.
      if (unit.dimension != TDimension::none) {
        // The name may become empty here: "[mN]" has a unit and no name.
        parts.name = std::string(trim(t.substr(0, pos)));
        parts.unitText = std::string(trim(inside));
        parts.unit = unit;
        return parts;
      }
    }
  }
  // A unit after the last underscore ("Force_µN").
  const size_t us = t.rfind('_');
  // Both sides of the underscore must hold something, so "_mN" and "Force_" are not split.
  if (us != std::string_view::npos && us > 0 && us + 1 < t.size()) {
    const std::string_view suffix = t.substr(us + 1);
    const TUnit unit = parseUnit(suffix);
    if (unit.dimension != TDimension::none) {
      parts.name = std::string(trim(t.substr(0, us)));
      parts.unitText = std::string(suffix);
      parts.unit = unit;
      return parts;
    }
  }
  // A unit after a slash ("Load/mN", "t/s"): the first slash whose rest is a unit, so that
  // "Stiffness/N/m" keeps "N/m" whole and "EIT/(1-vs^2)" no unit; only after a name of a
  // quantity, as a slash in a unit ("Stiffness S/m") would otherwise split it.
  for (size_t slash = t.find('/'); slash != std::string_view::npos && slash > 0;
       slash = t.find('/', slash + 1)) {
    // Going from the left keeps compound units whole: "Hardness/N/mm^2" is split at its first
    // slash and gives MPa. Starting from the right would leave "mm^2", an area.
    const std::string_view suffix = trim(t.substr(slash + 1));
    const TUnit unit = parseUnit(suffix);
    const std::string_view before = trim(t.substr(0, slash));
    // The name is judged with an empty unit, so this asks only whether it names a quantity, not
    // whether the unit fits it.
    if (unit.dimension != TDimension::none && !before.empty() &&
        quantityOfName(before, TUnit()) != TQuantity::unknown) {
      parts.name = std::string(trim(t.substr(0, slash)));
      parts.unitText = std::string(suffix);
      parts.unit = unit;
      return parts;
    }
  }
  // No form held a unit: the whole title is the name, brackets included, and the unit stays as
  // constructed.
  parts.name = std::string(t);
  return parts;
}

// Finds the quantity from the words first, then corrects it by case and unit, and at last checks
// that the unit's dimension fits. The result is other when name and unit contradict each other,
// unknown when the name says nothing.
TQuantity quantityOfName(std::string_view aName, const TUnit& aUnit) {
  const std::vector<std::string> w = words(aName);
  // Case matters for the one-letter symbols: "H" is hardness, "h" depth.
  const std::string_view name = trim(aName);
  TQuantity q = quantityOfWords(w, name);
  // Applies to the effective modulus alone: "EIT/(1-vs^2)" becomes the plane strain modulus, while
  // a reduced modulus keeps its quantity.
  if (q == TQuantity::effectiveModulus && dividedByOneMinusSquare(name)) {
    q = TQuantity::planeStrainModulus;
  }
  // The words are lowered, so the case has to be read from the name itself. "H" and "H max" become
  // hardness, "h" and "h max" do not.
  if (name == "H" || (w.size() > 1 && w.front() == "h" && !name.empty() && name.front() == 'H')) {
    q = TQuantity::hardness;
  }
  // A depth cannot be given in GPa, so a pressure unit settles even a small "h" as hardness.
  if (aUnit.dimension == TDimension::pressure && w.size() >= 1 && w.front() == "h") {
    q = TQuantity::hardness;
  }
  // Temperature and drift have no dimension of the panel's: any unit fits them.
  if (q == TQuantity::unknown || aUnit.dimension == TDimension::none ||
      dimensionOf(q) == TDimension::none) {
    return q;
  }
  // "Load" in mN passes. "Load" in MPa ends as other, which titleEvidence does not replace by a
  // guess from the unit.
  if (aUnit.dimension == dimensionOf(q)) return q;
  // A depth or position name with an area unit, a load name with a pressure unit and the
  // like: the unit names another quantity than the title.
  return TQuantity::other;
}

// Rates how surely a title names its quantity: 3 for a word, 2 for a short symbol, 1 when only the
// unit speaks. A contradiction between name and unit gets no weight and no reason.
TTitleEvidence titleEvidence(std::string_view aName, const TUnit& aUnit) {
  TTitleEvidence e;
  const std::string_view name = trim(aName);
  e.quantity = quantityOfName(name, aUnit);
  if (e.quantity != TQuantity::unknown && e.quantity != TQuantity::other) {
    // Up to three characters of ASCII letters: a symbol rather than a word.
    const bool symbol = name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char c) {
                          return std::isalpha(static_cast<unsigned char>(c)) != 0;
                        });
    // The length is counted in bytes and three letters are enough for a symbol, so "Fn" and also
    // "Weg" weigh 2, "Load" weighs 3.
    e.weight = symbol ? 2 : 3;
    e.reason = std::string(symbol ? "symbol \"" : "word \"") + std::string(name) + "\"";
    if (aUnit.dimension != TDimension::none) e.reason += ", unit " + aUnit.name;
    return e;
  }
  // Only a name that says nothing may be replaced by a guess from the unit. Pressure and area give
  // none: GPa fits a hardness as well as a modulus.
  if (e.quantity == TQuantity::unknown) {
    const char* dimension = nullptr;
    switch (aUnit.dimension) {
      case TDimension::force:
        e.quantity = TQuantity::load;
        dimension = "force";
        break;
      case TDimension::length:
        e.quantity = TQuantity::depth;
        dimension = "length";
        break;
      case TDimension::time:
        e.quantity = TQuantity::time;
        dimension = "time";
        break;
      default:
        break;
    }
    // The pointer doubles as the sign that one of the cases above applied.
    if (dimension != nullptr) {
      e.weight = 1;
      e.reason = "unit " + aUnit.name + " (" + dimension + ")";
    }
  }
  return e;
}

// Removes one enclosing pair: "[mN]" gives "mN", "((s))" gives "(s)". The result is a view into
// the caller's text.
std::string_view unbracketed(std::string_view aText) {
  const std::string_view t = trim(aText);
  if (t.size() >= 2 &&
      ((t.front() == '[' && t.back() == ']') || (t.front() == '(' && t.back() == ')') ||
       (t.front() == '{' && t.back() == '}'))) {
    return trim(t.substr(1, t.size() - 2));
  }
  return t;
}

// Also true for units of no channel, such as "V" or "%".
bool isUnitText(std::string_view aText) {
  const TUnit u = parseUnit(aText);
  return u.dimension != TDimension::none;
}

// The name for an index set by makeUnit; the lists must keep its order, largest unit first. For a
// force, index 2 is mN.
std::string panelUnitName(TDimension aDimension, int aIndex) {
  static const std::array<const char*, 5> force = {"kN", "N", "mN", "\xC2\xB5N", "nN"};
  static const std::array<const char*, 4> length = {"m", "mm", "\xC2\xB5m", "nm"};
  static const std::array<const char*, 3> time = {"s", "ms", "\xC2\xB5s"};
  static const std::array<const char*, 5> pressure = {"TPa", "GPa", "MPa", "kPa", "Pa"};
  static const std::array<const char*, 4> area = {"m\xC2\xB2", "mm\xC2\xB2", "\xC2\xB5m\xC2\xB2",
                                                  "nm\xC2\xB2"};
  // A generic lambda, because the lists differ in length and so in type. An index outside the list
  // gives an empty string, as for minutes, which carry -1.
  auto pick = [aIndex](const auto& aList) {
    return aIndex >= 0 && static_cast<size_t>(aIndex) < aList.size()
               ? std::string(aList[static_cast<size_t>(aIndex)])
               : std::string();
  };
  switch (aDimension) {
    case TDimension::force:
      return pick(force);
    case TDimension::length:
      return pick(length);
    case TDimension::time:
      return pick(time);
    case TDimension::pressure:
      return pick(pressure);
    case TDimension::area:
      return pick(area);
    default:
      return std::string();
  }
}

}  // namespace kvt
