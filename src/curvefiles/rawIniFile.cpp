// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/rawIniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <limits>

#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "model/numberText.h"

namespace kvt {

namespace {

// Output is converted and written in blocks of this size, so writing never needs a second
// copy of the whole file in memory.
constexpr std::size_t kWriteBlock = std::size_t{1} << 20;

bool equalsNoCase(std::string_view aText, std::string_view aWord) {
  return iniNamesEqual(aText, aWord);
}

// Fills aData from the file's read position; fewer bytes only at the end of the file.
std::size_t readBlock(TFileReader& aFile, char* aData, std::size_t aSize) {
  // One read may deliver less than asked for, so the loop goes on until the block is full or a
  // read gives 0. readDocumentSkipping depends on this: it takes a short block as the end of the
  // file.
  std::size_t got = 0;
  while (got < aSize) {
    const std::size_t n = aFile.read(aData + got, aSize - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// Where a block of UTF-8 is cut so that no character runs on past the cut: before the start
// of a sequence among its last four bytes (after the whole block when its last byte is ASCII
// or no sequence starts there).
std::size_t utf8Cut(std::string_view aBytes) {
  // The scan walks back over continuation bytes (0x80 to 0xBF). For a block ending in 61 C3 the
  // cut falls before C3. A complete C3 A9 at the end is cut off too, which does no harm, since it
  // is checked with the next block.
  for (std::size_t back = 1; back <= 4 && back <= aBytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(aBytes[aBytes.size() - back]);
    if (c < 0x80) return aBytes.size();
    if (c >= 0xC0) return aBytes.size() - back;
  }
  return aBytes.size();
}

// Reads the file block by block into aDocument: the document parse(decodeToUtf8(the whole
// file), aSkipped) gives, but the file is never held, nor the lines of the skipped sections.
// Without a byte-order mark the file is taken for UTF-8 while every byte so far is, and read
// again as Windows-1252 when one is not. Returns false when the file does not exist; throws
// FileError as readWholeFile does, but for any size.
bool readDocumentSkipping(const std::string& aFileName, TIniDocument& aDocument,
                          const std::vector<std::string_view>& aSkipped) {
  // The second round runs only when the UTF-8 check failed in the first; the other encodings leave
  // valid true. Opening the file anew starts again at its first byte.
  for (const bool eightBit : {false, true}) {
    TFileReader file;
    if (!file.open(aFileName, kAnyFileSize)) return false;
    std::string block(kWriteBlock, '\0');
    std::size_t got = readBlock(file, block.data(), block.size());
    const std::string_view head(block.data(), got);
    TTextEncoding encoding = eightBit ? TTextEncoding::windows1252 : TTextEncoding::utf8;
    std::size_t mark = 0;
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
      encoding = TTextEncoding::utf8Bom;
      mark = 3;
    } else if (head.substr(0, 2) == "\xFF\xFE") {
      encoding = TTextEncoding::utf16LE;
      mark = 2;
    } else if (head.substr(0, 2) == "\xFE\xFF") {
      encoding = TTextEncoding::utf16BE;
      mark = 2;
    }
    // The encoding has to be set before startPieces, and startPieces discards what a failed first
    // round has filled in.
    aDocument.setEncoding(encoding);
    aDocument.startPieces(aSkipped);
    std::string carry;  // the bytes of a character that runs on into the next block
    std::string decoded;
    bool valid = true;
    for (;;) {
      // A file of exactly one block is not recognised as finished at first: got equals the block
      // size, the next read gives 0 bytes, and an empty piece is then fed with last set.
      const bool last = got < block.size();
      const std::string_view bytes = std::string_view(block.data(), got).substr(mark);
      // Only the first block starts with a byte-order mark; later blocks are used from their first
      // byte.
      mark = 0;
      switch (encoding) {
        case TTextEncoding::utf8: {
          std::size_t start = 0;
          if (!carry.empty()) {
            // Completes the character held back from the previous block. A UTF-8 sequence has at
            // most three continuation bytes, so no more are taken; the check of this block then
            // begins behind them, at start.
            while (start < bytes.size() && start < 3 &&
                   (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80) {
              carry.push_back(bytes[start++]);
            }
            valid = isValidUtf8(carry);
            carry.clear();
          }
          const std::size_t cut = last ? bytes.size() : utf8Cut(bytes);
          valid = valid && cut >= start && isValidUtf8(bytes.substr(start, cut - start));
          // The tail is copied because the next read overwrites the block. It is kept for the
          // validity check only.
          if (valid) carry.assign(bytes.substr(cut));
          // The whole block is fed, including a character cut at its end, because feedPiece joins
          // a line that runs across pieces. Feeding only up to the cut would lose those bytes.
          if (valid) aDocument.feedPiece(bytes, last);
          break;
        }
        case TTextEncoding::utf8Bom:
          aDocument.feedPiece(bytes, last);
          break;
        case TTextEncoding::windows1252:
          decoded.clear();
          // Each byte is a character of its own in this encoding, so nothing has to be carried
          // over to the next block.
          appendCp1252AsUtf8(bytes, decoded);
          aDocument.feedPiece(decoded, last);
          break;
        case TTextEncoding::utf16LE:
        case TTextEncoding::utf16BE: {
          // The converter reports how many bytes it used. The rest stays in carry, in front of the
          // next block's bytes, so a character split between blocks is converted whole.
          carry.append(bytes);
          decoded.clear();
          const std::size_t used =
              appendUtf16AsUtf8(carry, encoding == TTextEncoding::utf16BE, last, decoded);
          carry.erase(0, used);
          aDocument.feedPiece(decoded, last);
          break;
        }
      }
      if (!valid || last) break;
      got = readBlock(file, block.data(), block.size());
    }
    if (valid) return true;
  }
  return true;
}

std::string integerText(std::int32_t aValue) {
  // The longest result, "-2147483648", has 11 characters. to_chars writes no terminating zero, so
  // the length comes from result.ptr.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
  return std::string(buffer, result.ptr);
}

// Sends the byte-order mark, then the document block by block, to a new writer and syncs it. The
// caller must call commit to put the file in place.
std::unique_ptr<TAtomicFileWriter> writeDocumentUncommitted(const TIniDocument& aDocument,
                                                            const std::string& aFileName,
                                                            TTextEncoding aEncoding) {
  auto file = std::make_unique<TAtomicFileWriter>(aFileName);
  TAtomicFileWriter& writer = *file;
  writer.write(byteOrderMark(aEncoding));
  // The document holds UTF-8, so for both UTF-8 forms the blocks go out without conversion.
  const bool verbatim = aEncoding == TTextEncoding::utf8 || aEncoding == TTextEncoding::utf8Bom;
  std::string converted;
  aDocument.writeText(
      [&](std::string_view aBlock) {
        if (verbatim) {
          writer.write(aBlock);
          return;
        }
        // The buffer is reused for every block. Blocks end at line ends, so no character is split
        // between two conversions.
        converted.clear();
        encodeFromUtf8(aBlock, aEncoding, converted);
        writer.write(converted);
      },
      kWriteBlock);
  // Syncing comes before the caller's commit, so the content is flushed before it takes the place
  // of an existing file.
  writer.sync();
  return file;
}

void writeDocument(const TIniDocument& aDocument, const std::string& aFileName,
                   TTextEncoding aEncoding) {
  writeDocumentUncommitted(aDocument, aFileName, aEncoding)->commit();
}

}  // namespace

// Accepts decimal and 0x hexadecimal text, with blanks and control characters around it trimmed.
// The whole remaining text must be a number: "12a" and "" fail. On failure aValue keeps its old
// content.
bool parseIniInteger(std::string_view aText, std::int32_t& aValue) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= 32) aText.remove_prefix(1);
  while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= 32) aText.remove_suffix(1);
  // A bare "0x" is too short for this branch and fails as decimal, because parsing stops at the x.
  if (aText.size() > 2 && aText[0] == '0' && (aText[1] == 'x' || aText[1] == 'X')) {
    const std::string_view digits = aText.substr(2);
    std::uint32_t bits = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return false;
    // Hexadecimal text gives the bit pattern, so "0xFFFFFFFF" becomes -1, while more than 32 bits
    // fail above as out of range.
    aValue = static_cast<std::int32_t>(bits);
    return true;
  }
  // from_chars does not accept a leading plus, so it is removed here. The second sign check
  // rejects "+-5", which would otherwise be read as -5.
  if (!aText.empty() && aText.front() == '+') {
    aText.remove_prefix(1);
    if (!aText.empty() && (aText.front() == '-' || aText.front() == '+')) return false;
  }
  std::int32_t value = 0;
  const auto result = std::from_chars(aText.data(), aText.data() + aText.size(), value, 10);
  // An out-of-range number such as "2147483648" fails through ec, trailing characters through ptr.
  if (aText.empty() || result.ec != std::errc() || result.ptr != aText.data() + aText.size()) {
    return false;
  }
  aValue = value;
  return true;
}

TUVOIniDiskFile::TUVOIniDiskFile() = default;

TUVOIniDiskFile::~TUVOIniDiskFile() = default;

// Methods that need the document reach it through this pair of accessors, so using it after
// freeFile, or after a createFile that threw, gives a KvtError and no null access.
TIniDocument& TUVOIniDiskFile::document() {
  if (!fFile) throw KvtError("the INI document of '" + fFileName + "' has been released");
  return *fFile;
}

const TIniDocument& TUVOIniDiskFile::document() const {
  if (!fFile) throw KvtError("the INI document of '" + fFileName + "' has been released");
  return *fFile;
}

// The lookup is by active section, then key. The pointer refers into the section's entry vector,
// so it must not be kept across a write or delete.
const TIniEntry* TUVOIniDiskFile::findEntry(std::string_view aKey) const {
  const TIniSection* section = document().findSection(fSection);
  if (section == nullptr) return nullptr;
  const std::size_t index = section->find(aKey);
  return index == TIniSection::npos ? nullptr : &section->getEntries()[index];
}

// A line "key" without "=" counts as missing and gives the default, whereas "key=" gives an empty
// string.
std::string TUVOIniDiskFile::readStringValue(std::string_view aKey,
                                             std::string_view aDefaultValue) const {
  const TIniEntry* entry = findEntry(aKey);
  return std::string(entry != nullptr && entry->hasValue() ? entry->getValue() : aDefaultValue);
}

// Text that parseIniInteger rejects gives the default, just as a missing key does.
std::int32_t TUVOIniDiskFile::readIntegerValue(std::string_view aKey,
                                               std::int32_t aDefaultValue) const {
  const TIniEntry* entry = findEntry(aKey);
  if (entry == nullptr || !entry->hasValue()) return aDefaultValue;
  std::int32_t value = aDefaultValue;
  return parseIniInteger(entry->getValue(), value) ? value : aDefaultValue;
}

double TUVOIniDiskFile::readDoubleValue(std::string_view aKey, double aDefaultValue) const {
  // The default goes through its own number text, so a caller gets the same value whether the
  // key is missing or holds the default's text. The text is only built when it is needed.
  auto defaultValue = [aDefaultValue] {
    // If the default's text cannot be converted back, the number is returned as it was passed.
    const std::string text = formatDouble(aDefaultValue);
    try {
      return stringToDouble(text);
    } catch (const ConvertError&) {
      return aDefaultValue;
    }
  };
  const TIniEntry* entry = findEntry(aKey);
  if (entry == nullptr || !entry->hasValue()) return defaultValue();
  const std::string_view text = entry->getValue();
  // These texts are sorted out before conversion, in any letter case. Only the exact words match;
  // "-INF", for example, goes on to stringToDouble.
  if (text.empty() || equalsNoCase(text, "NAN") || equalsNoCase(text, "INF")) {
    return defaultValue();
  }
  try {
    return stringToDouble(text);
  } catch (const ConvertError&) {
    return defaultValue();
  }
}

// Reads through the integer form: any number but 0 is true, and a word such as "true" is no
// integer and gives the default.
bool TUVOIniDiskFile::readBooleanValue(std::string_view aKey, bool aDefaultValue) const {
  return readIntegerValue(aKey, aDefaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TUVOIniDiskFile::getSectionValues() const {
  std::vector<std::string> lines;
  const TIniSection* section = document().findSection(fSection);
  if (section == nullptr) return lines;
  lines.reserve(section->getEntries().size());
  for (const TIniEntry& e : section->getEntries()) {
    std::string line(e.getKey());
    // The "=" is added even for an empty value, so "key=" and "key" stay distinct.
    if (e.hasValue()) line.append("=").append(e.getValue());
    lines.push_back(std::move(line));
  }
  return lines;
}

bool TUVOIniDiskFile::sectionExists() const { return document().findSection(fSection) != nullptr; }

std::string TUVOIniDiskFile::getFileName() const { return fFileName; }

// True also for a key without a value, although the read methods return their default for it.
bool TUVOIniDiskFile::valueExists(std::string_view aKey) const {
  return findEntry(aKey) != nullptr;
}

std::vector<std::string> TUVOIniDiskFile::getData() const {
  std::vector<std::string> lines;
  document().forEachLine([&lines](std::string_view aLine) { lines.emplace_back(aLine); });
  return lines;
}

std::vector<std::string> TUVOIniDiskFile::getSectionNames() const {
  std::vector<std::string> names;
  for (const auto& section : document().getSections()) names.push_back(section->getName());
  return names;
}

std::vector<std::string> TUVOIniDiskFile::getSectionKeys() const {
  std::vector<std::string> keys;
  const TIniSection* section = document().findSection(fSection);
  if (section == nullptr) return keys;
  keys.reserve(section->getEntries().size());
  for (const TIniEntry& e : section->getEntries()) keys.emplace_back(e.getKey());
  return keys;
}

// Only the name is stored; the section need not exist. Reads then find nothing, and the first
// write creates it.
void TUVOIniDiskFile::setActiveSection(std::string_view aSection) { fSection = aSection; }

void TUVOIniDiskFile::setData(const std::vector<std::string>& aData) {
  document().parseLines(aData);
}

void TUVOIniDiskFile::deleteKey(std::string_view aKey) { document().deleteKey(fSection, aKey); }

// The file name and active section remain, but access to the document throws until createFile or
// createFileReplacing loads one again.
void TUVOIniDiskFile::freeFile() { fFile.reset(); }

// Writes in the encoding the document carries, so a file read as UTF-16 is written as UTF-16
// again.
void TUVOIniDiskFile::write2Disk() {
  const TIniDocument& doc = document();
  writeDocument(doc, fFileName, doc.getEncoding());
}

std::unique_ptr<TAtomicFileWriter> TUVOIniDiskFile::writeUncommitted() const {
  const TIniDocument& doc = document();
  return writeDocumentUncommitted(doc, fFileName, doc.getEncoding());
}

// The name stays active, so a later write creates the section anew at the end of the document.
void TUVOIniDiskFile::deleteSection() { document().deleteSection(fSection); }

void TUVOIniDiskFile::createBackup(std::string_view aExtension) {
  const TIniDocument& doc = document();
  // A backup is always 8-bit text: the code page the file was read in, otherwise UTF-8.
  const TTextEncoding encoding = doc.getEncoding() == TTextEncoding::windows1252
                                     ? TTextEncoding::windows1252
                                     : TTextEncoding::utf8;
  // The extension is added to the full name and must bring its own dot: "a.ini" with ".bak" gives
  // "a.ini.bak".
  writeDocument(doc, fFileName + std::string(aExtension), encoding);
}

void TUVOIniDiskFile::writeIntegerValue(std::string_view aKey, std::int32_t aValue) {
  document().setValue(fSection, aKey, integerText(aValue));
}

void TUVOIniDiskFile::writeDoubleValue(std::string_view aKey, double aValue) {
  document().setValue(fSection, aKey, formatDouble(aValue));
}

void TUVOIniDiskFile::writeStringValue(std::string_view aKey, std::string_view aValue) {
  document().setValue(fSection, aKey, aValue);
}

// Stored as a digit because readBooleanValue parses an integer.
void TUVOIniDiskFile::writeBooleanValue(std::string_view aKey, bool aValue) {
  document().setValue(fSection, aKey, aValue ? "1" : "0");
}

void TUVOIniDiskFile::createFile(std::string_view aFileName) { createFileReplacing(aFileName, {}); }

void TUVOIniDiskFile::createFileReplacing(std::string_view aFileName,
                                          const std::vector<std::string_view>& aReplaced) {
  // The old document goes first, so a failed read cannot leave its content under the new file
  // name.
  fFile.reset();
  fFileName = aFileName;
  auto doc = std::make_unique<TIniDocument>();
  if (aReplaced.empty()) {
    std::string bytes;
    // A missing file returns false and leaves the new document empty.
    if (readWholeFile(fFileName, bytes)) {
      // Decoding changes the bytes in place and must come before parse, which takes the buffer
      // over.
      doc->setEncoding(decodeToUtf8(bytes));
      doc->parse(std::move(bytes));
    }
  } else {
    // A writer that replaces sections writes the file it reads: a folder in its place is no
    // file it could write.
    struct stat st {};
    if (::stat(fFileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      throw FileError(describeFileError("cannot write", fFileName, EISDIR));
    }
    // The result is not needed: without a file the document simply stays empty.
    readDocumentSkipping(fFileName, *doc, aReplaced);
  }
  // The document is installed only once reading has succeeded.
  fFile = std::move(doc);
}

void TUVOIniDiskFile::setSectionGenerator(TSectionGenerator aGenerator) {
  document().setGenerator(fSection, std::move(aGenerator));
}

// The interceptor is ignored; reads and writes here are not affected by it.
void TUVOIniDiskFile::setDataInterceptor(IProjectDataInterceptorPtr /*aInterceptor*/) {}

// Nothing on disk is moved. The loaded document stays, and the next write goes to the new name.
void TUVOIniDiskFile::renameFile(std::string_view aNewFileName) { fFileName = aNewFileName; }

// Unlike the write methods above, this does not look for an existing entry, so a repeated key
// would be stored twice.
void TUVOIniDiskFile::appendNewValue(std::string_view aKey, std::string_view aValue) {
  document().appendValue(fSection, aKey, aValue);
}

void TUVOIniDiskFile::reserveNewValues(std::size_t aCount) {
  document().reserveEntries(fSection, aCount);
}

}  // namespace kvt
