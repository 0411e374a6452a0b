// SPDX-License-Identifier: GPL-3.0-or-later
// A quick scanner for the plain XML that spreadsheet writers put into worksheet parts: elements
// without prefixes, attributes in quotes, the five named entities and character references in
// text, namespace declarations on the root element only. It checks as much as it reads, and reports
// anything beyond that shape (comments, processing instructions, CDATA, references in attributes,
// DTDs, other encodings, a prefixed element, a declaration below the root, a token over a megabyte,
// a truncated part) as unusual without guessing: the caller then parses the part again from its
// start with the full XML parser. An element with more than 256 attributes is refused
// (FormatError), not handed on. For every part it reads, the handler sees what the full parser,
// with namespace processing, would give it: the same elements by local name, the same unprefixed
// attributes and the same character data (line ends normalised), in the same order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/exceptions.h"
#include "readers/excel/workbookData.h"

namespace kvt::excel::plainxml {

enum class Outcome { Read, Unusual };

// Most attributes of an element: no spreadsheet writes more, and the full parser takes time far
// beyond linear for an element with very many.
inline constexpr std::size_t kMaxAttributes = 256;

inline FormatError tooManyAttributes(std::string_view aElement) {
  return FormatError("an element <" + std::string(aElement) + "> with more than " +
                     std::to_string(kMaxAttributes) + " attributes");
}

// Counts the attributes of each start tag in the bytes handed to the full parser, chunk by
// chunk, and refuses an element with more than kMaxAttributes before the parser sees it (as the
// scanner below does). Comments, declarations and end tags are skipped at their '<'; quoted
// values are passed over, so an '=' inside one is not counted.
class AttributeCounter {
 public:
  void scan(const char* aData, std::size_t aSize) {
    for (std::size_t i = 0; i < aSize; ++i) {
      const char c = aData[i];
      switch (fState) {
        case State::Text:
          if (c == '<') fState = State::Open;
          break;
        case State::Open:
          if (c == '!' || c == '?' || c == '/') {
            fState = State::Text;
          } else {
            fName.assign(1, c);
            fCount = 0;
            fState = State::Name;
          }
          break;
        case State::Name:
          if (c == '>') {
            fState = State::Text;
          } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/') {
            fState = State::Tag;
          } else if (fName.size() < 64) {
            fName += c;
          }
          break;
        case State::Tag:
          if (c == '>') {
            fState = State::Text;
          } else if (c == '"' || c == '\'') {
            fQuote = c;
            fState = State::Value;
          } else if (c == '=' && ++fCount > kMaxAttributes) {
            throw tooManyAttributes(fName);
          }
          break;
        case State::Value:
          if (c == fQuote) fState = State::Tag;
          break;
      }
    }
  }

 private:
  enum class State { Text, Open, Name, Tag, Value };
  State fState = State::Text;
  char fQuote = '"';
  std::size_t fCount = 0;
  std::string fName;
};

// Value of a hexadecimal digit; -1 for any other character.
inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Equality of short names and values: a loop the compiler inlines beats a call of memcmp.
inline bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The unprefixed attributes of a start tag (namespace declarations are not among them).
class Attributes {
 public:
  std::optional<std::string_view> get(std::string_view aName) const {
    for (std::size_t i = 0; i < fCount; ++i) {
      if (same(fItems[i].name, aName)) return fItems[i].value;
    }
    return std::nullopt;
  }

 private:
  template <class, class>
  friend class Scanner;
  struct Item {
    std::string_view name;
    std::string_view value;
  };
  static constexpr std::size_t kMax = 16;
  std::array<Item, kMax> fItems{};
  std::size_t fCount = 0;
};

// Source: std::size_t read(char* aOut, std::size_t aMax), 0 at the end of the part; optionally
// std::string_view whole(), the whole part when the source holds it (then read() is not called),
// a view without data otherwise.
// Handler: start(std::string_view aLocalName, const Attributes&), end(std::string_view),
// text(const char*, int); exceptions from either pass through.
template <class Source, class Handler>
class Scanner {
 public:
  Scanner(Source& aSource, Handler& aHandler) : fSource(aSource), fHandler(aHandler) {
    if constexpr (requires { aSource.whole(); }) {
      // A source that holds the whole part is scanned in place.
      const std::string_view whole = aSource.whole();
      if (whole.data()) {
        fData = whole.data();
        fEnd = whole.size();
        fEof = true;
      }
    }
    fOpen.reserve(16);
  }

  Outcome run() {
    if (!prolog()) return Outcome::Unusual;
    for (;;) {
      if (fPos == fEnd && !fill()) {
        return fRootClosed && fOpen.empty() ? Outcome::Read : Outcome::Unusual;
      }
      if (fData[fPos] == '<') {
        const Step s = tag();
        if (s == Step::Unusual) return Outcome::Unusual;
        if (s == Step::NeedMore && !more()) return Outcome::Unusual;
      } else {
        const Step s = text();
        if (s == Step::Unusual) return Outcome::Unusual;
        if (s == Step::NeedMore && !more()) return Outcome::Unusual;
      }
    }
  }

 private:
  enum class Step { Done, NeedMore, Unusual };

  static constexpr std::size_t kChunk = 256 * 1024;
  static constexpr std::size_t kMaxToken = 1024 * 1024;
  static constexpr std::size_t kMaxDepth = 64;

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  static bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }

  // Moves the unread bytes to the front and reads more behind them; false at the end.
  bool fill() {
    if (fEof) return false;
    const std::size_t left = fEnd - fPos;
    if (fPos > 0 && left > 0) std::memmove(fBuffer.data(), fData + fPos, left);
    fPos = 0;
    fEnd = left;
    if (fBuffer.size() - fEnd < kChunk / 2) fBuffer.resize(fEnd + kChunk);
    fData = fBuffer.data();
    const std::size_t got = fSource.read(fBuffer.data() + fEnd, fBuffer.size() - fEnd);
    if (got == 0) {
      fEof = true;
      return false;
    }
    fEnd += got;
    return true;
  }

  // A token does not end within the buffer: reads more, unless it is already too long.
  bool more() { return fEnd - fPos < kMaxToken && fill(); }

  // Optional byte order mark and XML declaration (version 1.0, UTF-8), then white space up to
  // the root element.
  bool prolog() {
    const auto atLeast = [this](std::size_t aBytes) {
      while (fEnd - fPos < aBytes && fill()) {
      }
      return fEnd - fPos >= aBytes;
    };
    if (atLeast(3) && std::memcmp(fData + fPos, "\xEF\xBB\xBF", 3) == 0) fPos += 3;
    atLeast(6);
    if (fEnd - fPos >= 6 && std::memcmp(fData + fPos, "<?xml", 5) == 0 &&
        isSpace(fData[fPos + 5])) {
      for (;;) {
        const char* begin = fData + fPos;
        const std::size_t found = std::string_view(begin, fEnd - fPos).find("?>");
        const char* close = found == std::string_view::npos ? nullptr : begin + found;
        if (close) {
          if (!declaration(
                  std::string_view(begin + 6, static_cast<std::size_t>(close - begin - 6)))) {
            return false;
          }
          fPos += static_cast<std::size_t>(close + 2 - begin);
          break;
        }
        if (!more()) return false;
      }
    }
    return true;
  }

  // The pseudo-attributes of the declaration: version="1.0", then optionally encoding UTF-8
  // and standalone yes or no, in this order.
  static bool declaration(std::string_view aText) {
    static constexpr std::array<std::string_view, 3> kNames = {"version", "encoding", "standalone"};
    std::size_t next = 0;
    std::size_t i = 0;
    for (;;) {
      const std::size_t before = i;
      while (i < aText.size() && isSpace(aText[i])) ++i;
      if (i == aText.size()) return next > 0;
      if (i == before && next > 0) return false;
      const std::size_t nameStart = i;
      while (i < aText.size() && isNameChar(aText[i])) ++i;
      const std::string_view name = aText.substr(nameStart, i - nameStart);
      while (i < aText.size() && isSpace(aText[i])) ++i;
      if (i == aText.size() || aText[i] != '=') return false;
      ++i;
      while (i < aText.size() && isSpace(aText[i])) ++i;
      if (i == aText.size() || (aText[i] != '"' && aText[i] != '\'')) return false;
      const char quote = aText[i++];
      const std::size_t valueEnd = aText.find(quote, i);
      if (valueEnd == std::string_view::npos) return false;
      const std::string_view value = aText.substr(i, valueEnd - i);
      i = valueEnd + 1;
      while (next < kNames.size() && kNames[next] != name) {
        if (next == 0) return false;  // the version comes first
        ++next;
      }
      if (next == kNames.size()) return false;
      if (next == 0 && value != "1.0") return false;
      if (next == 1 && value != "UTF-8" && value != "utf-8") return false;
      if (next == 2 && value != "yes" && value != "no") return false;
      ++next;
    }
  }

  // A name of ASCII letters, digits and "_-." with at most one prefix; the position after it,
  // or nullptr (need more when aNeedMore is set, otherwise no such name).
  const char* name(const char* p, const char* aEnd, bool& aNeedMore, std::size_t& aColon) const {
    aNeedMore = false;
    aColon = 0;
    const char* start = p;
    if (p == aEnd) return aNeedMore = true, nullptr;
    if (!isNameStart(*p)) return nullptr;
    ++p;
    for (;; ++p) {
      if (p == aEnd) return aNeedMore = true, nullptr;
      if (isNameChar(*p)) continue;
      if (*p != ':') break;
      if (aColon || p + 1 == aEnd) {
        if (aColon) return nullptr;
        return aNeedMore = true, nullptr;
      }
      if (!isNameStart(p[1])) return nullptr;
      aColon = static_cast<std::size_t>(p - start);
    }
    return p;
  }

  Step tag() {
    const char* const begin = fData + fPos;
    const char* const end = fData + fEnd;
    if (end - begin < 2) return Step::NeedMore;
    bool needMore = false;
    std::size_t colon = 0;
    if (begin[1] == '/') {
      const char* p = name(begin + 2, end, needMore, colon);
      if (!p) return needMore ? Step::NeedMore : Step::Unusual;
      const std::string_view tagName(begin + 2, static_cast<std::size_t>(p - begin - 2));
      while (p != end && isSpace(*p)) ++p;
      if (p == end) return Step::NeedMore;
      if (*p != '>' || fOpen.empty() || !same(fOpen.back(), tagName)) return Step::Unusual;
      fPos += static_cast<std::size_t>(p + 1 - begin);
      fOpen.pop_back();
      if (fOpen.empty()) fRootClosed = true;
      fHandler.end(tagName);
      return Step::Done;
    }
    if (fRootClosed || fOpen.size() >= kMaxDepth) return Step::Unusual;
    const char* p = name(begin + 1, end, needMore, colon);
    if (!p) return needMore ? Step::NeedMore : Step::Unusual;
    if (colon) return Step::Unusual;
    const std::string_view tagName(begin + 1, static_cast<std::size_t>(p - begin - 1));
    const bool root = fOpen.empty();
    fAttributes.fCount = 0;
    fPrefixed.clear();
    fPrefixedLocals.clear();
    if (root) {
      fRootPrefixes.clear();
      fDefaultDeclared = false;
    }
    std::size_t declarations = 0;
    std::size_t attributes = 0;
    bool beyond = false;  // an attribute beyond the plain shape: the full parser reads the tag
    for (;;) {
      const char* const beforeSpace = p;
      while (p != end && isSpace(*p)) ++p;
      if (p == end) return Step::NeedMore;
      bool empty = false;
      if (*p == '/') {
        if (p + 1 == end) return Step::NeedMore;
        if (p[1] != '>') return Step::Unusual;
        empty = true;
      } else if (*p != '>') {
        if (p == beforeSpace) return Step::Unusual;  // attributes are set apart by white space
        const char* const nameStart = p;
        p = name(p, end, needMore, colon);
        if (!p) return needMore ? Step::NeedMore : Step::Unusual;
        const std::string_view attrName(nameStart, static_cast<std::size_t>(p - nameStart));
        while (p != end && isSpace(*p)) ++p;
        if (p == end) return Step::NeedMore;
        if (*p != '=') return Step::Unusual;
        ++p;
        while (p != end && isSpace(*p)) ++p;
        if (p == end) return Step::NeedMore;
        if (*p != '"' && *p != '\'') return Step::Unusual;
        const char quote = *p++;
        const char* const valueStart = p;
        bool plainValue = true;
        for (;; ++p) {
          if (p == end) return Step::NeedMore;
          const auto c = static_cast<unsigned char>(*p);
          if (c == static_cast<unsigned char>(quote)) break;
          if (c == '<') return Step::Unusual;
          // Entities, white space other than blanks (normalised by the full parser) and
          // anything outside ASCII are left to the full parser.
          if (c < 0x20 || c >= 0x80 || c == '&') plainValue = false;
        }
        const std::string_view value(valueStart, static_cast<std::size_t>(p - valueStart));
        ++p;
        // An element with that many attributes is no spreadsheet's; the full parser would take
        // time far beyond linear for it.
        if (++attributes > kMaxAttributes) throw tooManyAttributes(tagName);
        if (beyond || !plainValue || !attribute(attrName, colon, value, root, declarations)) {
          beyond = true;
        }
        continue;
      }
      if (beyond) return Step::Unusual;
      // The prefixes of attributes must be bound; no two attributes may share a local name.
      for (const std::string_view prefix : fPrefixed) {
        if (prefix != "xml" &&
            std::find(fRootPrefixes.begin(), fRootPrefixes.end(), prefix) == fRootPrefixes.end()) {
          return Step::Unusual;
        }
      }
      fPos += static_cast<std::size_t>(p + (empty ? 2 : 1) - begin);
      fOpen.emplace_back(tagName);
      fHandler.start(tagName, fAttributes);
      if (empty) {
        fOpen.pop_back();
        if (fOpen.empty()) fRootClosed = true;
        fHandler.end(tagName);
      }
      return Step::Done;
    }
  }

  // Files an attribute of a start tag; false when it is beyond the plain shape.
  bool attribute(std::string_view aName, std::size_t aColon, std::string_view aValue, bool aRoot,
                 std::size_t& aDeclarations) {
    const std::string_view local = aColon ? aName.substr(aColon + 1) : aName;
    const std::string_view prefix = aColon ? aName.substr(0, aColon) : std::string_view();
    if (aName == "xmlns" || prefix == "xmlns") {
      // Declarations: on the root only, each once, never for the reserved prefixes or names.
      if (!aRoot || ++aDeclarations > 64) return false;
      if (prefix == "xmlns" && (aValue.empty() || local == "xml" || local == "xmlns")) {
        return false;
      }
      // The full parser joins namespace and local name with '|' and refuses names with it.
      if (aValue == "http://www.w3.org/XML/1998/namespace" ||
          aValue == "http://www.w3.org/2000/xmlns/" || aValue.find('|') != std::string_view::npos) {
        return false;
      }
      const std::string_view declared = prefix.empty() ? std::string_view() : local;
      for (const auto& p : fRootPrefixes) {
        if (p == declared) return false;
      }
      if (fDefaultDeclared && prefix.empty()) return false;
      if (prefix.empty()) {
        fDefaultDeclared = true;
      } else {
        fRootPrefixes.emplace_back(declared);
      }
      return true;
    }
    // Local names must differ: two prefixes may be bound to one namespace.
    for (std::size_t i = 0; i < fAttributes.fCount; ++i) {
      if (fAttributes.fItems[i].name == local) return false;
    }
    for (const auto& seen : fPrefixedLocals) {
      if (seen == local) return false;
    }
    if (prefix.empty()) {
      if (fAttributes.fCount == Attributes::kMax) return false;
      fAttributes.fItems[fAttributes.fCount++] = {aName, aValue};
    } else {
      if (fPrefixed.size() == Attributes::kMax) return false;
      fPrefixed.push_back(prefix);
      fPrefixedLocals.push_back(local);
    }
    return true;
  }

  // Character data up to the next tag, or as far as the buffer goes; the five named entities
  // are resolved and line ends normalised. Outside the root element only white space.
  Step text() {
    const char* const begin = fData + fPos;
    const char* const end = fData + fEnd;
    const bool inside = !fOpen.empty();
    const char* run = begin;  // start of the bytes not yet given to the handler
    const char* p = begin;
    const auto flush = [&](const char* aTo) {
      if (aTo > run && inside) fHandler.text(run, static_cast<int>(aTo - run));
    };
    while (p != end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '<') break;
      if (!inside && !isSpace(*p)) return Step::Unusual;
      if (c >= 0x20 && c < 0x80 && c != '&' && c != ']') {
        ++p;
        continue;
      }
      if (c == '\n' || c == '\t') {
        ++p;
        continue;
      }
      if (c == '\r') {
        if (p + 1 == end && !fEof) break;
        flush(p);
        const bool pair = p + 1 != end && p[1] == '\n';
        if (!pair && inside) fHandler.text("\n", 1);
        run = ++p;
        continue;
      }
      if (c == '&') {
        // "&lt;" to "&apos;" and character references up to "&#x10FFFF;"
        constexpr std::ptrdiff_t kLongest = 12;
        const char* semi = static_cast<const char*>(std::memchr(
            p, ';', static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, kLongest))));
        if (!semi) {
          if (end - p < kLongest && !fEof) break;
          return Step::Unusual;
        }
        const std::string_view entity(p + 1, static_cast<std::size_t>(semi - p - 1));
        if (!resolve(entity, fReplacement)) return Step::Unusual;
        flush(p);
        if (inside) fHandler.text(fReplacement.data(), static_cast<int>(fReplacement.size()));
        run = p = semi + 1;
        continue;
      }
      if (c == ']') {
        if (end - p < 3 && !fEof) break;
        if (end - p >= 3 && p[1] == ']' && p[2] == '>') return Step::Unusual;
        ++p;
        continue;
      }
      if (c < 0x20) return Step::Unusual;  // a control character
      const int length = utf8Length(p, end);
      if (length == 0) break;  // a character cut by the end of the buffer
      if (length < 0) return Step::Unusual;
      p += length;
    }
    flush(p);
    fPos += static_cast<std::size_t>(p - begin);
    if (p == end || *p != '<') return p == begin ? Step::NeedMore : Step::Done;
    return Step::Done;
  }

  // Sets aOut to the UTF-8 text of a named entity or character reference (without "&" and
  // ";"); false when it names nothing or no XML character.
  static bool resolve(std::string_view aEntity, std::string& aOut) {
    aOut.clear();
    if (aEntity.size() < 2 || aEntity[0] != '#') {
      const char c = aEntity == "lt"     ? '<'
                     : aEntity == "gt"   ? '>'
                     : aEntity == "amp"  ? '&'
                     : aEntity == "quot" ? '"'
                     : aEntity == "apos" ? '\''
                                         : '\0';
      if (c) aOut += c;
      return c != '\0';
    }
    const bool hex = aEntity[1] == 'x';
    std::size_t i = hex ? 2 : 1;
    if (i == aEntity.size()) return false;
    std::uint32_t cp = 0;
    for (; i < aEntity.size(); ++i) {
      const char c = aEntity[i];
      const int digit = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit < 0) return false;
      cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
      if (cp > 0x10FFFF) return false;
    }
    const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    if (!allowed) return false;
    appendUtf8(aOut, cp);
    return true;
  }

  // Length of the UTF-8 sequence of one XML character at p; 0 when the buffer ends inside it
  // (and more may come), -1 when it is no such character.
  int utf8Length(const char* p, const char* aEnd) const {
    const auto b0 = static_cast<unsigned char>(p[0]);
    int length = 0;
    std::uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2, cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3, cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4, cp = b0 & 0x07u;
    } else {
      return -1;
    }
    if (aEnd - p < length) return fEof ? -1 : 0;
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(p[k]);
      if ((b & 0xC0u) != 0x80u) return -1;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
        cp == 0xFFFF) {
      return -1;
    }
    return length;
  }

  Source& fSource;
  Handler& fHandler;
  std::vector<char> fBuffer;
  const char* fData = nullptr;  // fBuffer's bytes, or the whole part of a source that holds it
  std::size_t fPos = 0;
  std::size_t fEnd = 0;
  bool fEof = false;
  bool fRootClosed = false;
  std::vector<std::string> fOpen;
  std::vector<std::string> fRootPrefixes;
  bool fDefaultDeclared = false;
  Attributes fAttributes;
  std::vector<std::string_view> fPrefixed;
  std::vector<std::string_view> fPrefixedLocals;
  std::string fReplacement;  // the text of the last entity or character reference
};

// Scans a whole part from aSource into aHandler.
template <class Source, class Handler>
Outcome scan(Source& aSource, Handler& aHandler) {
  return Scanner<Source, Handler>(aSource, aHandler).run();
}

}  // namespace kvt::excel::plainxml
