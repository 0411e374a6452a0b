// SPDX-License-Identifier: GPL-3.0-or-later
// Key-value text files ("INI files"): the one interface through which the program reads and
// writes its curve files, the QVF input files and the settings file.
//
// An IUVOIniFile holds the whole file as an in-memory document. createFile reads it, every
// read and write works on that copy, and nothing reaches the disk before write2Disk. Every key
// operation works on the active section, which the caller sets first with setActiveSection.
//
// Section names and keys compare without regard to ASCII letter case. Integers are written in
// decimal, booleans as "1"/"0", floating-point values with formatDouble (15 significant
// digits, regional decimal separator); reads never raise for absent or unusable values, they
// return the caller's default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "curvefiles/iniDocument.h"
#include "curvefiles/textFileAccess.h"

namespace kvt {

// Hook that a host may hand to an INI object. Nothing in this program implements or calls it;
// setDataInterceptor accepts it and ignores it.
class IProjectDataInterceptor {
 public:
  virtual ~IProjectDataInterceptor() = default;
};
using IProjectDataInterceptorPtr = std::shared_ptr<IProjectDataInterceptor>;

class IUVOIniFile {
 public:
  IUVOIniFile() = default;
  IUVOIniFile(const IUVOIniFile&) = delete;
  IUVOIniFile& operator=(const IUVOIniFile&) = delete;
  virtual ~IUVOIniFile() = default;

  // The stored value; aDefaultValue when the key is absent or its entry has no value.
  virtual std::string readStringValue(std::string_view aKey,
                                      std::string_view aDefaultValue) const = 0;
  // The stored text as a 32-bit decimal integer, or as hexadecimal after a leading "0x"/"0X"
  // (text longer than two characters; the hex digits give the 32-bit pattern, so 0xFFFFFFFF
  // is -1). Blanks and control characters around the number are ignored. aDefaultValue when
  // the key is absent or the text is no integer in range.
  virtual std::int32_t readIntegerValue(std::string_view aKey,
                                        std::int32_t aDefaultValue) const = 0;
  // The stored text converted with stringToDouble. An absent, empty, "NAN" or "INF" (any
  // case) text, or one that does not convert, gives the default; the default passes through
  // its own number text (formatDouble) first, so it comes back rounded to 15 digits. Only
  // those two words are replaced: a stored "-INF" (or "+INF") converts to an infinity.
  virtual double readDoubleValue(std::string_view aKey, double aDefaultValue) const = 0;
  // readIntegerValue(aKey, aDefaultValue ? 1 : 0) != 0.
  virtual bool readBooleanValue(std::string_view aKey, bool aDefaultValue) const = 0;
  // The active section's entries as stored lines ("key=value", or the key alone for an entry
  // without value), in order; empty when the section does not exist.
  virtual std::vector<std::string> getSectionValues() const = 0;
  // True when the active section exists, also when it has no entries.
  virtual bool sectionExists() const = 0;
  // The file name the document belongs to.
  virtual std::string getFileName() const = 0;
  // True when the key is present in the active section, with or without value.
  virtual bool valueExists(std::string_view aKey) const = 0;
  // The text form of the whole document, line by line (as written to disk, without line ends).
  virtual std::vector<std::string> getData() const = 0;
  // All section names in document order.
  virtual std::vector<std::string> getSectionNames() const = 0;
  // The keys of the active section in order; empty when the section does not exist.
  virtual std::vector<std::string> getSectionKeys() const = 0;
  // Makes aSection the active section. Nothing is created.
  virtual void setActiveSection(std::string_view aSection) = 0;
  // Replaces the whole document by parsing aData as the lines of a file. The file name stays.
  virtual void setData(const std::vector<std::string>& aData) = 0;
  // Removes the key from the active section; an absent key does nothing.
  virtual void deleteKey(std::string_view aKey) = 0;
  // Releases the in-memory document without writing it. Afterwards only createFile may be
  // called; any other operation throws KvtError.
  virtual void freeFile() = 0;
  // Replaces the file by the text form of the document, in the encoding it was read with.
  // The file is written to a temporary file beside it and renamed over it, so a failure
  // leaves the old file untouched. Throws FileError naming the file and the system's reason.
  virtual void write2Disk() = 0;
  // Removes the active section with its entries. The active section name stays set, so a
  // following write recreates the section at the end of the document.
  virtual void deleteSection() = 0;
  // Writes the text form to getFileName() + aExtension as 8-bit text (Windows-1252 when the
  // document was read as such, otherwise UTF-8), without byte-order mark. Throws FileError.
  virtual void createBackup(std::string_view aExtension) = 0;
  // Stores the decimal text of aValue.
  virtual void writeIntegerValue(std::string_view aKey, std::int32_t aValue) = 0;
  // Stores formatDouble(aValue).
  virtual void writeDoubleValue(std::string_view aKey, double aValue) = 0;
  // Stores aValue unchanged.
  virtual void writeStringValue(std::string_view aKey, std::string_view aValue) = 0;
  // Stores "1" for true and "0" for false.
  virtual void writeBooleanValue(std::string_view aKey, bool aValue) = 0;
  // Creates the document for aFileName: an existing file is read, a missing one gives an
  // empty document. Nothing is written. Throws FileError when an existing file cannot be
  // read (a folder, no permission, a read error).
  virtual void createFile(std::string_view aFileName) = 0;
  // Accepts the hook and ignores it.
  virtual void setDataInterceptor(IProjectDataInterceptorPtr aInterceptor) = 0;
  // Changes the file name that write2Disk writes to. Nothing is read or touched on disk.
  virtual void renameFile(std::string_view aNewFileName) = 0;
};
using IUVOIniFilePtr = std::shared_ptr<IUVOIniFile>;

// The single implementation of IUVOIniFile: an in-memory document bound to a disk file.
class TUVOIniDiskFile final : public IUVOIniFile {
 public:
  TUVOIniDiskFile();
  ~TUVOIniDiskFile() override;

  std::string readStringValue(std::string_view aKey, std::string_view aDefaultValue) const override;
  std::int32_t readIntegerValue(std::string_view aKey, std::int32_t aDefaultValue) const override;
  double readDoubleValue(std::string_view aKey, double aDefaultValue) const override;
  bool readBooleanValue(std::string_view aKey, bool aDefaultValue) const override;
  std::vector<std::string> getSectionValues() const override;
  bool sectionExists() const override;
  std::string getFileName() const override;
  bool valueExists(std::string_view aKey) const override;
  std::vector<std::string> getData() const override;
  std::vector<std::string> getSectionNames() const override;
  std::vector<std::string> getSectionKeys() const override;
  void setActiveSection(std::string_view aSection) override;
  void setData(const std::vector<std::string>& aData) override;
  void deleteKey(std::string_view aKey) override;
  void freeFile() override;
  void write2Disk() override;
  void deleteSection() override;
  void createBackup(std::string_view aExtension) override;
  void writeIntegerValue(std::string_view aKey, std::int32_t aValue) override;
  void writeDoubleValue(std::string_view aKey, double aValue) override;
  void writeStringValue(std::string_view aKey, std::string_view aValue) override;
  void writeBooleanValue(std::string_view aKey, bool aValue) override;
  void createFile(std::string_view aFileName) override;
  void setDataInterceptor(IProjectDataInterceptorPtr aInterceptor) override;
  void renameFile(std::string_view aNewFileName) override;

  // Fast path for writers that fill a section they have just deleted with keys they know to
  // be distinct: appends the entry to the active section (creating it at the end of the
  // document if needed) without looking the key up first.
  // REQUIRES: aKey is not present in the active section. (If it is, the document holds the
  // key twice, as a file with a repeated key would, and reads see the first entry.)
  void appendNewValue(std::string_view aKey, std::string_view aValue);
  // Makes room for aCount more entries in the active section (creating it if needed), so a
  // bulk fill does not grow the section step by step.
  void reserveNewValues(std::size_t aCount);
  // createFile for a writer that replaces the sections named in aReplaced: the document is
  // the one createFile followed by deleteSection of each of them would give, but their lines
  // are passed over unread. The file is read block by block and never held whole, so it may
  // have any size; the memory follows the sections kept. A folder in the file's place throws
  // FileError "cannot write '<file>': Is a directory".
  void createFileReplacing(std::string_view aFileName,
                           const std::vector<std::string_view>& aReplaced);
  // Gives the active section (creating it at the end if needed) lines that are formatted
  // straight into the file when it is written (see TIniDocument::setGenerator).
  void setSectionGenerator(TSectionGenerator aGenerator);
  // write2Disk up to the last step: the text form is in a temporary file beside the target,
  // flushed to disk, and the returned writer's commit puts it in place. Dropping the writer
  // instead leaves the target untouched. Throws FileError as write2Disk does.
  std::unique_ptr<TAtomicFileWriter> writeUncommitted() const;

 private:
  TIniDocument& document();
  const TIniDocument& document() const;
  const TIniEntry* findEntry(std::string_view aKey) const;

  std::unique_ptr<TIniDocument> fFile;
  std::string fSection;
  std::string fFileName;
};

// An integer as readIntegerValue reads it: decimal, or "0x"/"0X" hexadecimal (32-bit pattern)
// when the text is longer than two characters; blanks and control characters around it are
// ignored. False when the text is no integer or out of the 32-bit range.
bool parseIniInteger(std::string_view aText, std::int32_t& aValue);

}  // namespace kvt
