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

#include "curvefiles/largeBuffers.h"
#include "curvefiles/textEncoding.h"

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
  // and the entries point into it.
  void parse(std::string&& aText);
  // Replaces the document by the given lines, parsed as the lines of a file.
  void parseLines(const std::vector<std::string>& aLines);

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
  void addLine(TIniSection*& aCurrent, std::string_view aLine, bool aCopyText,
               std::size_t aLinesLeft);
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
};

}  // namespace kvt
