// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory document behind IUVOIniFile: ordered sections holding ordered entries.
//
// Section names and keys compare without regard to ASCII letter case. Both are found through
// hash indexes, so filling a section with millions of keys stays linear. The texts of keys and
// values live in one arena per document: a file read from disk is parsed in place (the entries
// point into the file buffer), and written texts are appended to the arena.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "curvefiles/textEncoding.h"
#include "model/largeBuffers.h"

namespace kvt {

// One line of a section: a key with a value ("key=value") or a key without value (a line
// without "="). The texts belong to the document's arena.
struct TIniEntry {
  const char* key = nullptr;
  const char* value = nullptr;  // nullptr: the entry has no value
  std::uint32_t keyLength = 0;
  std::uint32_t valueLength = 0;

  std::string_view getKey() const { return {key, keyLength}; }
  bool hasValue() const { return value != nullptr; }
  std::string_view getValue() const { return {value, valueLength}; }
};

using TIniEntries = std::vector<TIniEntry, TLargeBufferAllocator<TIniEntry>>;

// The text form on its way to the file: lines are formatted straight into a reused block
// buffer, which is handed on whenever the next line would not fit. Blocks end at line ends.
class TIniTextOutput {
 public:
  TIniTextOutput(const std::function<void(std::string_view)>& aBlock, std::size_t aBlockSize);
  TIniTextOutput(const TIniTextOutput&) = delete;
  TIniTextOutput& operator=(const TIniTextOutput&) = delete;

  // Room for aBytes more bytes at the returned position; call advance with the end of what
  // was written there. Ask for a whole line at once, so no block ends inside a line.
  char* room(std::size_t aBytes) {
    if (fUsed + aBytes > fBuffer.size()) makeRoom(aBytes);
    return fBuffer.data() + fUsed;
  }
  void advance(const char* aEnd) { fUsed = static_cast<std::size_t>(aEnd - fBuffer.data()); }
  // Appends a whole line (or several) at once.
  void append(std::string_view aText);
  // Hands on what is left.
  void finish();

 private:
  void makeRoom(std::size_t aBytes);

  const std::function<void(std::string_view)>& fBlock;
  std::string fBuffer;
  std::size_t fUsed = 0;
};

// Writes the lines of a section whose entries are not kept in the document (for example the
// point keys of a curve); they appear after the section's stored entries, in the text form
// that goes to the file only.
using TSectionGenerator = std::function<void(TIniTextOutput&)>;

// ASCII case-insensitive comparison, the one rule for section names and keys.
bool iniNamesEqual(std::string_view aLeft, std::string_view aRight);

class TIniSection {
 public:
  explicit TIniSection(std::string_view aName) : fName(aName) {}

  const std::string& getName() const { return fName; }
  const TIniEntries& getEntries() const { return fEntries; }

  // Index of the first entry with this key, or npos.
  std::size_t find(std::string_view aKey) const;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  friend class TIniDocument;

  // Appends without indexing; the entry is indexed at the next find.
  void appendUnindexed(const TIniEntry& aEntry) { fEntries.push_back(aEntry); }
  void indexPending() const;
  void insertIntoIndex(std::uint32_t aEntry, std::size_t aHash) const;
  void rebuildIndex() const;

  std::string fName;
  TIniEntries fEntries;
  TSectionGenerator fGenerator;
  // Open-addressing hash table of entry numbers (kEmptySlot when free); only the first entry
  // of a repeated key is in it. Entries from fIndexed on are not yet in the table.
  mutable std::vector<std::uint32_t, TLargeBufferAllocator<std::uint32_t>> fSlots;
  mutable std::size_t fIndexed = 0;
  // Set when indexing met a key twice; only then can an entry other than the indexed one
  // carry a key that is looked up.
  mutable bool fHasRepeatedKeys = false;
  // The entry found last. Readers mostly ask for keys in file order, so the entry after it
  // is tried before the hash table.
  mutable std::size_t fLastFound = static_cast<std::size_t>(-1);
};

class TIniDocument {
 public:
  TIniDocument();
  ~TIniDocument();
  TIniDocument(const TIniDocument&) = delete;
  TIniDocument& operator=(const TIniDocument&) = delete;

  // Replaces the document by the text of a file (UTF-8, already decoded). The buffer is kept
  // and the entries point into it. Sections named in aSkipped are left out as if they had been
  // deleted right after reading: their lines are passed over without being split into entries
  // (a caller that replaces them anyway saves that work). When most of the text was passed
  // over, the kept entries are copied out and the buffer is released.
  void parse(std::string&& aText, const std::vector<std::string_view>& aSkipped = {});
  // Replaces the document by the given lines, parsed as the lines of a file.
  void parseLines(const std::vector<std::string>& aLines);
  // parse for a text that comes in pieces (UTF-8, already decoded), as a file read block by
  // block gives it: startPieces, then feedPiece for every piece in order (a line may run on
  // into the next piece; aLast with the last one). The document is then the one parse gives
  // for the whole text, but only the kept lines are held (their texts copied, so a piece may be
  // overwritten once fed): the lines of the sections in aSkipped are passed over. Set the
  // encoding first.
  void startPieces(const std::vector<std::string_view>& aSkipped);
  void feedPiece(std::string_view aText, bool aLast);

  TTextEncoding getEncoding() const { return fEncoding; }
  void setEncoding(TTextEncoding aEncoding) { fEncoding = aEncoding; }

  const std::vector<std::unique_ptr<TIniSection>>& getSections() const { return fSections; }
  // The section of this name, or nullptr.
  const TIniSection* findSection(std::string_view aName) const;
  // Removes the section with all its entries; an absent section does nothing.
  void deleteSection(std::string_view aName);

  // Stores the value under the key in the section, creating the section at the end of the
  // document and the entry at the end of the section when they do not exist; an existing
  // entry keeps its place (and its key text) and gets the new value.
  void setValue(std::string_view aSection, std::string_view aKey, std::string_view aValue);
  // Appends a new entry at the end of the section without looking the key up.
  // REQUIRES: the key is not yet in the section (otherwise reads see the earlier entry).
  void appendValue(std::string_view aSection, std::string_view aKey, std::string_view aValue);
  // Makes room for aCount more entries in the section (creating it at the end if needed).
  void reserveEntries(std::string_view aSection, std::size_t aCount);
  // Removes the first entry with this key; an absent key does nothing.
  void deleteKey(std::string_view aSection, std::string_view aKey);
  // Sets the generator of the section (creating the section at the end of the document if
  // needed). Its lines follow the section's entries in writeText only; reads, forEachLine and
  // getData do not see them. The generator must stay valid until the last writeText.
  void setGenerator(std::string_view aSection, TSectionGenerator aGenerator);

  // Text form: per section "[name]", one line per entry, one empty line. aLine receives each
  // line without line end.
  void forEachLine(const std::function<void(std::string_view)>& aLine) const;
  // The text form with CR LF line ends, delivered in blocks of about aBlockSize bytes that
  // always end at a line end.
  void writeText(const std::function<void(std::string_view)>& aBlock, std::size_t aBlockSize) const;

 private:
  class TArena;

  TIniSection* lookupSection(std::string_view aName) const;
  TIniSection& obtainSection(std::string_view aName);
  // Returns true when the line is a section header.
  bool addLine(TIniSection*& aCurrent, std::string_view aLine, bool aCopyText);
  // One whole line of a text fed in pieces.
  void addPieceLine(std::string_view aLine);
  bool isSkippedSection(std::string_view aName) const;
  void noteDroppedLine(std::string_view aLine);
  bool needsEncodingEvidence() const;
  std::string evidenceLine() const;
  void clear();
  void addWaste(std::size_t aBytes);
  void compactIfWasteful();

  TTextEncoding fEncoding = TTextEncoding::utf8;
  std::vector<std::unique_ptr<TIniSection>> fSections;
  // Lower-cased name -> section.
  std::unordered_map<std::string, TIniSection*> fSectionIndex;
  // The section found last: writers address the same section many times in a row.
  mutable TIniSection* fLastSection = nullptr;
  std::unique_ptr<TArena> fArena;
  std::size_t fWaste = 0;  // arena bytes no entry refers to any more
  // For a document read as Windows-1252: the first line the reader dropped (a comment, text
  // before the first section) whose bytes are no UTF-8. When nothing that is kept tells the
  // two encodings apart, the text form starts with it as a comment, so the rewritten file is
  // read in the same encoding again.
  std::string fEncodingEvidence;
  // The state of a text fed in pieces: the sections passed over, the section being filled, the
  // start of a line that runs on into the next piece.
  struct TPieces {
    std::vector<std::string> skip;
    std::vector<std::string> skipped;
    TIniSection* current = nullptr;
    bool skipping = false;
    std::string partial;
  };
  TPieces fPieces;
};

}  // namespace kvt
