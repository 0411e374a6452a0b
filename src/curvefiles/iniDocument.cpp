// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/iniDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/asciiCase.h"
#include "model/exceptions.h"

namespace kvt {

namespace {

// Holds an INI text in memory as sections of entries whose keys and values point into an arena
// owned by the document, and writes it back in the order kept. parse adopts a whole buffer and
// points into it, whereas startPieces with feedPiece, and parseLines, copy the text they keep; all
// of them split lines in addLine. Names match regardless of ASCII case, and the first of several
// equal names counts. Sections index their keys lazily, on lookup. Replaced or deleted text stays
// in the arena as counted waste until compaction copies the live text to a new one.
constexpr std::uint32_t kEmptySlot = std::numeric_limits<std::uint32_t>::max();
// Chunks grow from small (a settings file stays small) to kLargeBufferBytes.
constexpr std::size_t kFirstArenaChunk = std::size_t{64} << 10;
// Compaction copies every live text once, so it only pays when much of the arena is dead.
constexpr std::size_t kCompactMinWaste = std::size_t{16} << 20;

// Hash that agrees for names equal under ASCII case folding: OR-ing 0x20 maps 'A'..'Z' onto
// 'a'..'z' (it also merges a few punctuation pairs, which only costs an extra comparison).
std::size_t foldedHash(std::string_view aText) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : aText) {
    h ^= static_cast<unsigned char>(c) | 0x20U;
    h *= 1099511628211ULL;
  }
  // The tables select a slot by the low bits, so the high bits are mixed into them here.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// Unlike foldedHash this folds exactly, so two results are equal just when iniNamesEqual holds;
// the section index relies on that.
std::string foldedName(std::string_view aName) {
  std::string out(aName);
  for (char& c : out) c = asciiLower(c);
  return out;
}

// Control characters count as blank too, line ends included. Without the cast, bytes from 0x80 up
// would be negative where char is signed, and trimming would eat parts of UTF-8 characters.
bool isBlank(char aChar) { return static_cast<unsigned char>(aChar) <= 32; }

// Both trims return views into the text they are given, which is what lets parse store pointers
// into its adopted buffer.
std::string_view trimLeft(std::string_view aText) {
  std::size_t b = 0;
  while (b < aText.size() && isBlank(aText[b])) ++b;
  return aText.substr(b);
}

std::string_view trimRight(std::string_view aText) {
  std::size_t e = aText.size();
  while (e > 0 && isBlank(aText[e - 1])) --e;
  return aText.substr(0, e);
}

bool hasHighByte(std::string_view aText) {
  for (char c : aText) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Entries store 32-bit lengths, so a longer text must fail here instead of being cut by the cast.
// The largest length accepted is 4294967294.
std::uint32_t checkedLength(std::size_t aLength) {
  if (aLength > std::numeric_limits<std::uint32_t>::max() - 1) {
    throw RangeError("text of " + std::to_string(aLength) + " bytes is too long for an INI entry");
  }
  return static_cast<std::uint32_t>(aLength);
}

}  // namespace

bool iniNamesEqual(std::string_view aLeft, std::string_view aRight) {
  if (aLeft.size() != aRight.size()) return false;
  for (std::size_t i = 0; i < aLeft.size(); ++i) {
    if (aLeft[i] != aRight[i] && asciiLower(aLeft[i]) != asciiLower(aRight[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text storage: chunks that never move, so entries can keep plain pointers into them.

class TIniDocument::TArena {
 public:
  TArena() = default;
  // The destructor releases the chunks, so a copy would release them twice.
  TArena(const TArena&) = delete;
  TArena& operator=(const TArena&) = delete;
  ~TArena() {
    for (const TChunk& c : fChunks) releaseBuffer(c.data, c.size);
  }

  // The stored bytes get no terminating zero; the entry keeps the length. Empty text takes no room
  // and shares one constant, so the pointer is never null.
  const char* store(std::string_view aText) {
    if (aText.empty()) return kEmpty;
    if (aText.size() > fLeft) {
      // Before the first chunk fNextChunk is 65536, so a text of 20000 bytes gets its own chunk,
      // while one of 10000 opens a shared chunk. fPos and fLeft are untouched in the first case,
      // and the current chunk goes on being filled.
      if (aText.size() > fNextChunk / 4) {
        // Large texts get a chunk of their own instead of wasting the rest of the current one.
        char* own = newChunk(aText.size());
        std::memcpy(own, aText.data(), aText.size());
        fBytes += aText.size();
        return own;
      }
      // The rest of the old chunk is given up. It is smaller than the text, which is at most a
      // quarter of fNextChunk, so the loss stays below that quarter.
      fPos = newChunk(fNextChunk);
      fLeft = fNextChunk;
      fNextChunk = std::min(2 * fNextChunk, kLargeBufferBytes);
    }
    char* at = fPos;
    std::memcpy(at, aText.data(), aText.size());
    fPos += aText.size();
    fLeft -= aText.size();
    fBytes += aText.size();
    return at;
  }

  // Keeps a whole buffer; its bytes stay where they are.
  const char* adopt(std::string&& aBuffer) {
    // The string object lives on the heap because a short string may keep its bytes inside the
    // object, and those would move when fBuffers grows.
    fBuffers.push_back(std::make_unique<std::string>(std::move(aBuffer)));
    fBytes += fBuffers.back()->size();
    return fBuffers.back()->data();
  }

  // Counts the bytes of stored and adopted text, dead ones included, but not the unused rest of
  // chunks. The waste is measured against this figure.
  std::size_t size() const { return fBytes; }

 private:
  struct TChunk {
    char* data;
    std::size_t size;
  };

  char* newChunk(std::size_t aSize) {
    // Reserving first means push_back cannot throw after the allocation, which would leak the new
    // buffer.
    fChunks.reserve(fChunks.size() + 1);
    char* data = static_cast<char*>(allocateBuffer(aSize));
    fChunks.push_back({data, aSize});
    return data;
  }

  static constexpr const char* kEmpty = "";
  std::vector<std::unique_ptr<std::string>> fBuffers;
  std::vector<TChunk> fChunks;
  std::size_t fNextChunk = kFirstArenaChunk;
  char* fPos = nullptr;
  std::size_t fLeft = 0;
  std::size_t fBytes = 0;
};

// ---------------------------------------------------------------------------------------------

std::size_t TIniSection::find(std::string_view aKey) const {
  // Entries appended since the last lookup enter the index now. Although const, find changes the
  // index and fLastFound, so concurrent lookups in one section need outside locking.
  indexPending();
  if (fSlots.empty()) return npos;
  // Without repeated keys, any entry with this key is the first one.
  const std::size_t next = fLastFound + 1;  // wraps to 0 when nothing was found yet
  // Reading keys in file order hits here without hashing: after entry 4, entry 5 is tried first.
  // Repeated keys rule this out: with a, b, a, looking up a after b would return the second a.
  if (!fHasRepeatedKeys && next < fEntries.size() && iniNamesEqual(fEntries[next].getKey(), aKey)) {
    fLastFound = next;
    return next;
  }
  // The table size is a power of two, so the mask replaces a division. The table is at most half
  // full, so the probe always meets an empty slot and ends.
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t s = foldedHash(aKey) & mask;; s = (s + 1) & mask) {
    const std::uint32_t e = fSlots[s];
    if (e == kEmptySlot) return npos;
    if (iniNamesEqual(fEntries[e].getKey(), aKey)) {
      fLastFound = e;
      return e;
    }
  }
}

// Expects aHash to be the foldedHash of the entry's key, and a free slot in the table, which
// indexPending provides.
void TIniSection::insertIntoIndex(std::uint32_t aEntry, std::size_t aHash) const {
  const std::size_t mask = fSlots.size() - 1;
  const std::string_view key = fEntries[aEntry].getKey();
  for (std::size_t s = aHash & mask;; s = (s + 1) & mask) {
    const std::uint32_t e = fSlots[s];
    if (e == kEmptySlot) {
      fSlots[s] = aEntry;
      return;
    }
    if (iniNamesEqual(fEntries[e].getKey(), key)) {
      fHasRepeatedKeys = true;  // a repeated key: the first one counts
      return;
    }
  }
}

void TIniSection::indexPending() const {
  const std::size_t count = fEntries.size();
  // fIndexed counts the leading entries already in the table. That holds as long as entries are
  // only appended; after a removal rebuildIndex has to run.
  if (fIndexed == count) return;
  // Keep the table at most half full; grow it once for everything that is pending.
  if (fSlots.size() < 2 * count) {
    // Doubling from 16 keeps the size a power of two: 20 entries need 40 slots and get 64.
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    std::vector<std::uint32_t, TLargeBufferAllocator<std::uint32_t>> old;
    old.swap(fSlots);
    fSlots.assign(capacity, kEmptySlot);
    const std::size_t mask = capacity - 1;
    for (std::uint32_t e : old) {
      if (e == kEmptySlot) continue;
      // The old slots hold first occurrences only, so their keys are distinct and can be placed
      // without comparing names.
      std::size_t s = foldedHash(fEntries[e].getKey()) & mask;
      while (fSlots[s] != kEmptySlot) s = (s + 1) & mask;
      fSlots[s] = e;
    }
  }
  // Hash a batch first and prefetch its slots: with millions of keys nearly every slot is a
  // cache miss, and this lets the misses overlap.
  constexpr std::size_t kBatch = 16;
  std::size_t hashes[kBatch];
  const std::size_t mask = fSlots.size() - 1;
  for (std::size_t i = fIndexed; i < count; i += kBatch) {
    const std::size_t n = std::min(kBatch, count - i);
    for (std::size_t b = 0; b < n; ++b) {
      hashes[b] = foldedHash(fEntries[i + b].getKey());
      __builtin_prefetch(&fSlots[hashes[b] & mask]);
    }
    // Entries go in by ascending number, so the first of equal keys takes the slot even when both
    // are in one batch.
    for (std::size_t b = 0; b < n; ++b) {
      insertIntoIndex(static_cast<std::uint32_t>(i + b), hashes[b]);
    }
  }
  fIndexed = count;
}

// Only empties the index; the next indexPending refills it from entry 0. fLastFound returns to the
// value whose successor wraps to 0.
void TIniSection::rebuildIndex() const {
  fSlots.clear();
  fIndexed = 0;
  fHasRepeatedKeys = false;
  fLastFound = static_cast<std::size_t>(-1);
}

// ---------------------------------------------------------------------------------------------

TIniDocument::TIniDocument() : fArena(std::make_unique<TArena>()) {}

// Defined here because destroying fArena needs the complete TArena, which only this source file
// has.
TIniDocument::~TIniDocument() = default;

// Drops the entries before the arena they point into, and resets fLastSection, which would
// otherwise refer to a deleted section.
void TIniDocument::clear() {
  fSections.clear();
  fSectionIndex.clear();
  fLastSection = nullptr;
  fArena = std::make_unique<TArena>();
  fWaste = 0;
  fEncodingEvidence.clear();
}

// Remembers the last section found, so a run of accesses to one section skips folding the name and
// searching the map.
TIniSection* TIniDocument::lookupSection(std::string_view aName) const {
  if (fLastSection != nullptr && iniNamesEqual(fLastSection->getName(), aName)) {
    return fLastSection;
  }
  const auto it = fSectionIndex.find(foldedName(aName));
  if (it == fSectionIndex.end()) return nullptr;
  fLastSection = it->second;
  return fLastSection;
}

const TIniSection* TIniDocument::findSection(std::string_view aName) const {
  return lookupSection(aName);
}

TIniSection& TIniDocument::obtainSection(std::string_view aName) {
  if (TIniSection* found = lookupSection(aName)) return *found;
  fSections.push_back(std::make_unique<TIniSection>(aName));
  // The section is a heap object of its own, so this pointer stays valid in the map, in
  // fLastSection and in a running parse while fSections grows.
  TIniSection* section = fSections.back().get();
  fSectionIndex.emplace(foldedName(aName), section);
  fLastSection = section;
  return *section;
}

// Returns true for a header line, also a repeated one; aCurrent is then null and the lines that
// follow are dropped. With aCopyText false the entry points into aLine itself, so that text must
// live as long as the arena.
bool TIniDocument::addLine(TIniSection*& aCurrent, std::string_view aLine, bool aCopyText) {
  const std::string_view line = trimRight(trimLeft(aLine));
  if (line.empty()) return false;
  if (line.front() == ';') {
    noteDroppedLine(line);
    return false;
  }
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    const std::string_view name = trimRight(trimLeft(line.substr(1, line.size() - 2)));
    // Only the first occurrence of a section counts; the lines under a repeated header are
    // dropped up to the next header.
    aCurrent = lookupSection(name) != nullptr ? nullptr : &obtainSection(name);
    return true;
  }
  if (aCurrent == nullptr) {  // before the first header, or under a repeated one
    noteDroppedLine(line);
    return false;
  }
  TIniEntry entry;
  std::string_view key = line;
  std::string_view value;
  // The first '=' splits the line: "a = b=c" gives key "a" and value "b=c". A line without '='
  // becomes an entry without a value and is written back without the sign.
  const std::size_t eq = line.find('=');
  if (eq != std::string_view::npos) {
    key = trimRight(line.substr(0, eq));
    value = trimLeft(line.substr(eq + 1));
  }
  entry.keyLength = checkedLength(key.size());
  entry.key = aCopyText ? fArena->store(key) : key.data();
  if (eq != std::string_view::npos) {
    entry.valueLength = checkedLength(value.size());
    entry.value = aCopyText ? fArena->store(value) : value.data();
  }
  // No lookup happens while reading, so repeated keys are kept as entries; the index sorts out
  // which one counts.
  aCurrent->appendUnindexed(entry);
  return false;
}

// Keeps the first dropped line that proves the encoding. The "µ" of "µm" is the single byte 0xB5
// in Windows-1252, which is not valid UTF-8, so a later read can tell from it that the file is not
// UTF-8.
void TIniDocument::noteDroppedLine(std::string_view aLine) {
  if (fEncoding != TTextEncoding::windows1252 || !fEncodingEvidence.empty() ||
      !hasHighByte(aLine)) {
    return;
  }
  std::string original;
  encodeFromUtf8(aLine, TTextEncoding::windows1252, original);
  if (!isValidUtf8(original)) fEncodingEvidence = aLine;
}

bool TIniDocument::needsEncodingEvidence() const {
  if (fEncoding != TTextEncoding::windows1252 || fEncodingEvidence.empty()) return false;
  // The evidence is needed when something kept holds a byte above 127 and every such text is
  // also valid UTF-8 in its Windows-1252 form (so the next read would take it for UTF-8).
  bool high = false;
  std::string original;
  auto ambiguous = [&](std::string_view aText) {
    // Plain ASCII says nothing about the encoding, so it neither settles the question nor sets
    // high.
    if (!hasHighByte(aText)) return true;
    high = true;
    original.clear();
    encodeFromUtf8(aText, TTextEncoding::windows1252, original);
    return isValidUtf8(original);
  };
  for (const auto& section : fSections) {
    // One kept text that is invalid as UTF-8 identifies the encoding by itself, and the extra line
    // is not needed.
    if (!ambiguous(section->getName())) return false;
    for (const TIniEntry& e : section->getEntries()) {
      if (!ambiguous(e.getKey()) || !ambiguous(e.getValue())) return false;
    }
  }
  return high;
}

// Requires evidence to be present, as front() needs a character. Written as a comment, the line is
// dropped by the next read and so becomes evidence again.
std::string TIniDocument::evidenceLine() const {
  return fEncodingEvidence.front() == ';' ? fEncodingEvidence : "; " + fEncodingEvidence;
}

namespace {

// Start of the next section header line at or after aFrom (a line whose trimmed text starts
// with "[" and ends with "]"), or aSize.
std::size_t nextHeaderLine(const char* aText, std::size_t aSize, std::size_t aFrom) {
  std::size_t pos = aFrom;
  while (pos < aSize) {
    const void* hit = std::memchr(aText + pos, '[', aSize - pos);
    if (hit == nullptr) return aSize;
    const std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - aText);
    // Walks back over the indent to see whether the bracket is the first thing on its line. Line
    // ends count as blank as well, so they are tested separately; "x=[1]" stops at '=' and is no
    // header.
    std::size_t lineStart = bracket;
    while (lineStart > 0 && aText[lineStart - 1] != '\n' && aText[lineStart - 1] != '\r' &&
           isBlank(aText[lineStart - 1])) {
      --lineStart;
    }
    const bool atLineStart =
        lineStart == 0 || aText[lineStart - 1] == '\n' || aText[lineStart - 1] == '\r';
    std::size_t lineEnd = bracket;
    while (lineEnd < aSize && aText[lineEnd] != '\n' && aText[lineEnd] != '\r') ++lineEnd;
    if (atLineStart) {
      const std::string_view line = trimRight(std::string_view(aText + bracket, lineEnd - bracket));
      if (line.size() >= 2 && line.back() == ']') return lineStart;
    }
    // A further '[' on this line cannot start a header, so the search resumes at the line end.
    pos = lineEnd;
  }
  return aSize;
}

}  // namespace

void TIniDocument::parse(std::string&& aText, const std::vector<std::string_view>& aSkipped) {
  clear();
  // The length must be read before the move below empties aText.
  const std::size_t n = aText.size();
  const char* base = fArena->adopt(std::move(aText));
  TIniSection* current = nullptr;
  std::vector<std::string> skipped;
  // Positions of the next LF and CR at or after the current line start; each is searched
  // again only when passed, so a file with one kind of line end is scanned once per kind.
  std::size_t nextLf = 0;
  std::size_t nextCr = 0;
  bool lfSearched = false;
  bool crSearched = false;
  std::size_t pos = 0;
  while (pos < n) {
    // When no LF is left, nextLf is n, which is never below pos inside the loop, so the rest is
    // not searched again. The same goes for CR.
    if (!lfSearched || nextLf < pos) {
      const void* p = std::memchr(base + pos, '\n', n - pos);
      nextLf = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : n;
      lfSearched = true;
    }
    if (!crSearched || nextCr < pos) {
      const void* p = std::memchr(base + pos, '\r', n - pos);
      nextCr = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : n;
      crSearched = true;
    }
    const std::size_t end = std::min(nextLf, nextCr);
    const bool header = addLine(current, std::string_view(base + pos, end - pos), false);
    pos = end + 1;
    if (end < n && base[end] == '\r' && pos < n && base[pos] == '\n') ++pos;
    if (!header || current == nullptr || aSkipped.empty()) continue;
    const std::string_view name = current->getName();
    if (std::none_of(aSkipped.begin(), aSkipped.end(),
                     [name](std::string_view aName) { return iniNamesEqual(aName, name); })) {
      continue;
    }
    // Pass over the section's lines up to the next header without splitting them.
    skipped.emplace_back(name);
    // pos is n + 1 when the header was the last line and had no line end, hence the limit.
    const std::size_t next = nextHeaderLine(base, n, std::min(pos, n));
    // The reader drops these lines; one of them may be what tells the encoding.
    for (std::size_t at = pos;
         at < next && fEncoding == TTextEncoding::windows1252 && fEncodingEvidence.empty();) {
      std::size_t stop = at;
      while (stop < next && base[stop] != '\n' && base[stop] != '\r') ++stop;
      noteDroppedLine(trimRight(trimLeft(std::string_view(base + at, stop - at))));
      at = stop + 1;
    }
    pos = next;
    current = nullptr;
  }
  // Up to here the skipped section stays as an empty one, so a second header of that name is
  // treated as repeated.
  for (const std::string& name : skipped) deleteSection(name);
  std::size_t live = 0;
  for (const auto& section : fSections) {
    for (const TIniEntry& e : section->getEntries()) live += e.keyLength + e.valueLength;
    TIniEntries& entries = section->fEntries;
    // Shrinking costs a reallocation, so some slack is accepted: 5000 entries are shrunk only from
    // a capacity above 7274.
    if (entries.capacity() > entries.size() + entries.size() / 4 + 1024) entries.shrink_to_fit();
  }
  // Whatever the adopted buffer holds besides keys and values is dead: "a=1" with CR LF has 5
  // bytes, 2 of them live and 3 waste.
  fWaste = fArena->size() - live;
  compactIfWasteful();
}

bool TIniDocument::isSkippedSection(std::string_view aName) const {
  return std::any_of(fPieces.skip.begin(), fPieces.skip.end(),
                     [aName](const std::string& aSkip) { return iniNamesEqual(aSkip, aName); });
}

// Has to run before the first feedPiece. The encoding survives the reset because noteDroppedLine
// depends on it while the pieces arrive.
void TIniDocument::startPieces(const std::vector<std::string_view>& aSkipped) {
  const TTextEncoding encoding = fEncoding;
  clear();
  fEncoding = encoding;
  fPieces = TPieces();
  fPieces.skip.assign(aSkipped.begin(), aSkipped.end());
}

void TIniDocument::addPieceLine(std::string_view aLine) {
  if (fPieces.skipping) {
    // Up to the next header the lines are passed over, as parse does.
    const std::string_view line = trimRight(trimLeft(aLine));
    // Must stay the same header test as in addLine; otherwise skipping would end on a line that
    // addLine then treats as an entry.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
      noteDroppedLine(line);
      return;
    }
    fPieces.skipping = false;
  }
  const bool header = addLine(fPieces.current, aLine, true);
  if (header && fPieces.current != nullptr && isSkippedSection(fPieces.current->getName())) {
    fPieces.skipped.emplace_back(fPieces.current->getName());
    fPieces.skipping = true;
    fPieces.current = nullptr;
  }
}

// Pieces may break anywhere, even inside a line or between CR and LF. The last call must pass
// aLast, possibly with empty text, to process the unfinished line and delete the skipped sections.
// Nothing keeps a pointer into aText, so the caller may reuse its buffer.
void TIniDocument::feedPiece(std::string_view aText, bool aLast) {
  // Line ends: LF, CR, or both (an empty line between them changes nothing).
  auto lineEnd = [](std::string_view aIn, std::size_t aFrom) {
    const std::size_t lf = aIn.find('\n', aFrom);
    const std::size_t cr = aIn.find('\r', aFrom);
    // A search without a hit gives npos, the largest value, so min yields the nearer line end, or
    // npos when there is none.
    return std::min(lf, cr);
  };
  std::size_t pos = 0;
  if (!fPieces.partial.empty()) {
    const std::size_t end = lineEnd(aText, 0);
    if (end == std::string_view::npos) {
      fPieces.partial.append(aText);
      pos = aText.size();
      if (aLast) {
        addPieceLine(fPieces.partial);
        fPieces.partial.clear();
      }
    } else {
      // Completes the line begun earlier: "load_" followed by "0=5" and a line end is handled as
      // "load_0=5".
      fPieces.partial.append(aText.substr(0, end));
      addPieceLine(fPieces.partial);
      fPieces.partial.clear();
      pos = end + 1;
    }
  }
  // While evidence is still wanted, dropped lines have to be looked at one by one, which rules out
  // the fast skip below.
  const bool noteDropped = fEncoding == TTextEncoding::windows1252 && fEncodingEvidence.empty();
  while (pos < aText.size()) {
    if (fPieces.skipping && !noteDropped) {
      // Only a line with '[' can end the section: the lines before it are passed over unsplit.
      const std::size_t bracket = aText.find('[', pos);
      if (bracket == std::string_view::npos) {
        // What follows the last line end may still run on into a header.
        const std::size_t tailEnd = aText.find_last_of("\r\n");
        if (tailEnd != std::string_view::npos && tailEnd >= pos) pos = tailEnd + 1;
        break;
      }
      // Goes back to the start of the line holding the bracket, so that addPieceLine sees the
      // whole line and can judge whether it is a header.
      const std::size_t before = aText.find_last_of("\r\n", bracket);
      if (before != std::string_view::npos && before >= pos) pos = before + 1;
    }
    const std::size_t end = lineEnd(aText, pos);
    if (end == std::string_view::npos) break;
    addPieceLine(aText.substr(pos, end - pos));
    pos = end + 1;
  }
  if (pos < aText.size()) {
    if (aLast) {
      addPieceLine(aText.substr(pos));
    } else {
      // partial is empty whenever text remains here, so assign overwrites nothing. It copies the
      // tail, since aText may be gone by the next call.
      fPieces.partial.assign(aText.substr(pos));
    }
  }
  if (!aLast) return;
  for (const std::string& name : fPieces.skipped) deleteSection(name);
  for (const auto& section : fSections) {
    TIniEntries& entries = section->fEntries;
    if (entries.capacity() > entries.size() + entries.size() / 4 + 1024) entries.shrink_to_fit();
  }
  fPieces = TPieces();
}

void TIniDocument::parseLines(const std::vector<std::string>& aLines) {
  clear();
  TIniSection* current = nullptr;
  for (const std::string& line : aLines) addLine(current, line, true);
}

void TIniDocument::deleteSection(std::string_view aName) {
  TIniSection* section = lookupSection(aName);
  if (section == nullptr) return;
  // Counted while the section still exists. Its name is also needed for the index, so the section
  // itself is erased after that.
  std::size_t bytes = 0;
  for (const TIniEntry& e : section->getEntries()) bytes += e.keyLength + e.valueLength;
  fSectionIndex.erase(foldedName(section->getName()));
  fLastSection = nullptr;
  const auto it = std::find_if(fSections.begin(), fSections.end(),
                               [section](const auto& s) { return s.get() == section; });
  fSections.erase(it);
  addWaste(bytes);
}

void TIniDocument::setValue(std::string_view aSection, std::string_view aKey,
                            std::string_view aValue) {
  TIniSection& section = obtainSection(aSection);
  const std::size_t found = section.find(aKey);
  if (found != TIniSection::npos) {
    TIniEntry& entry = section.fEntries[found];
    // Checked before the entry is touched, so a value that is too long throws and leaves the old
    // one in place.
    const std::uint32_t length = checkedLength(aValue.size());
    const std::size_t old = entry.valueLength;
    entry.value = fArena->store(aValue);
    entry.valueLength = length;
    // Comes after the entry is updated, because it may compact the arena, and compaction copies
    // what the entries point to at that moment.
    addWaste(old);
    return;
  }
  TIniEntry entry;
  entry.keyLength = checkedLength(aKey.size());
  entry.valueLength = checkedLength(aValue.size());
  entry.key = fArena->store(aKey);
  entry.value = fArena->store(aValue);
  section.fEntries.push_back(entry);
  // find() indexed everything before, so the table has room for one more only if it is at
  // most half full afterwards; indexPending grows it when needed.
  section.indexPending();
}

// Skips the key lookup, which makes bulk writing cheap. If the key already exists, find goes on
// returning the earlier entry, though both are written out.
void TIniDocument::appendValue(std::string_view aSection, std::string_view aKey,
                               std::string_view aValue) {
  TIniSection& section = obtainSection(aSection);
  TIniEntry entry;
  entry.keyLength = checkedLength(aKey.size());
  entry.valueLength = checkedLength(aValue.size());
  entry.key = fArena->store(aKey);
  entry.value = fArena->store(aValue);
  section.appendUnindexed(entry);
}

void TIniDocument::reserveEntries(std::string_view aSection, std::size_t aCount) {
  TIniEntries& entries = obtainSection(aSection).fEntries;
  entries.reserve(entries.size() + aCount);
}

void TIniDocument::deleteKey(std::string_view aSection, std::string_view aKey) {
  TIniSection* section = lookupSection(aSection);
  if (section == nullptr) return;
  const std::size_t found = section->find(aKey);
  if (found == TIniSection::npos) return;
  const TIniEntry& entry = section->fEntries[found];
  // Taken before the erase, after which the reference would no longer denote the removed entry.
  const std::size_t bytes = entry.keyLength + entry.valueLength;
  section->fEntries.erase(section->fEntries.begin() + static_cast<std::ptrdiff_t>(found));
  // Entry numbers behind the removed one moved; a repeated key may now be the first one.
  section->rebuildIndex();
  addWaste(bytes);
}

void TIniDocument::addWaste(std::size_t aBytes) {
  fWaste += aBytes;
  compactIfWasteful();
}

void TIniDocument::compactIfWasteful() {
  // Both limits must be reached: 20 MiB of waste in a 60 MiB arena stays, 32 MiB is compacted. The
  // texts then move, so views obtained from entries earlier must not be used after a call that
  // adds waste.
  if (fWaste < kCompactMinWaste || fWaste < fArena->size() / 2) return;
  auto fresh = std::make_unique<TArena>();
  for (auto& section : fSections) {
    for (TIniEntry& e : section->fEntries) {
      e.key = fresh->store(e.getKey());
      if (e.hasValue()) e.value = fresh->store(e.getValue());
    }
  }
  // The old arena is released here, after the last entry has been copied out of it.
  fArena = std::move(fresh);
  fWaste = 0;
}

// The generator's output appears in writeText alone; forEachLine passes over it.
void TIniDocument::setGenerator(std::string_view aSection, TSectionGenerator aGenerator) {
  obtainSection(aSection).fGenerator = std::move(aGenerator);
}

// The views handed out refer to a reused buffer, so a callback that wants to keep a line has to
// copy it.
void TIniDocument::forEachLine(const std::function<void(std::string_view)>& aLine) const {
  std::string line;
  if (needsEncodingEvidence()) aLine(evidenceLine());
  for (const auto& section : fSections) {
    line.assign("[").append(section->getName()).append("]");
    aLine(line);
    for (const TIniEntry& e : section->getEntries()) {
      line.assign(e.getKey());
      if (e.hasValue()) line.append("=").append(e.getValue());
      aLine(line);
    }
    aLine(std::string_view());
  }
}

void TIniDocument::writeText(const std::function<void(std::string_view)>& aBlock,
                             std::size_t aBlockSize) const {
  TIniTextOutput out(aBlock, aBlockSize);
  if (needsEncodingEvidence()) out.append(evidenceLine() + "\r\n");
  for (const auto& section : fSections) {
    const std::string& name = section->getName();
    char* p = out.room(name.size() + 4);
    *p++ = '[';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = ']';
    *p++ = '\r';
    *p++ = '\n';
    out.advance(p);
    for (const TIniEntry& e : section->getEntries()) {
      // Three extra bytes cover '=', CR and LF; an entry without a value uses fewer, and advance
      // takes the real end. Adding in size_t keeps two long 32-bit lengths from wrapping.
      p = out.room(std::size_t{e.keyLength} + e.valueLength + 3);
      std::memcpy(p, e.key, e.keyLength);
      p += e.keyLength;
      if (e.hasValue()) {
        *p++ = '=';
        std::memcpy(p, e.value, e.valueLength);
        p += e.valueLength;
      }
      *p++ = '\r';
      *p++ = '\n';
      out.advance(p);
    }
    // Runs between the entries and the blank line, so the generated lines belong to this section.
    if (section->fGenerator) section->fGenerator(out);
    out.append("\r\n");
  }
  out.finish();
}

// ---------------------------------------------------------------------------------------------

TIniTextOutput::TIniTextOutput(const std::function<void(std::string_view)>& aBlock,
                               std::size_t aBlockSize)
    : fBlock(aBlock) {
  fBuffer.resize(std::max<std::size_t>(aBlockSize, 256));
}

void TIniTextOutput::append(std::string_view aText) {
  char* p = room(aText.size());
  std::memcpy(p, aText.data(), aText.size());
  advance(p + aText.size());
}

// Passes on the buffered bytes first, so growing has nothing to preserve. A request larger than
// the block size enlarges the buffer for good, and later blocks can then exceed that size.
// Pointers from earlier room calls become invalid.
void TIniTextOutput::makeRoom(std::size_t aBytes) {
  if (fUsed > 0) {
    fBlock(std::string_view(fBuffer.data(), fUsed));
    fUsed = 0;
  }
  if (aBytes > fBuffer.size()) fBuffer.resize(aBytes);
}

// Delivers what is still buffered, so it must follow the last append; with nothing buffered no
// block is passed on.
void TIniTextOutput::finish() {
  if (fUsed > 0) fBlock(std::string_view(fBuffer.data(), fUsed));
  fUsed = 0;
}

}  // namespace kvt
