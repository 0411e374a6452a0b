// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of the compound file container (sectors, FAT, directory, mini stream) that holds the
// streams of an .xls workbook. Works on bytes in memory; every sector index, chain and size is
// checked against the file, so damaged or hostile files raise FormatError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::excel {

class CompoundFile {
 public:
  // Parses the header, the FAT and the directory. Throws FormatError.
  explicit CompoundFile(std::string_view aBytes);

  // Content of the first stream directly below the root storage whose name equals one of the
  // names (ASCII case ignored), tried in the order given; nullopt when there is none. A stream
  // whose sectors follow one another in the file is given as a view of the file's bytes;
  // otherwise it is copied together into aCopy and the view shows that.
  std::optional<std::string_view> readRootStream(const std::vector<std::string_view>& aNames,
                                                 std::string& aCopy) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::string readChain(std::uint32_t aStart, std::uint64_t aMaxBytes) const;
  std::string readMiniChain(std::uint32_t aStart, std::uint64_t aBytes) const;
  // The stream's bytes when its sectors lie one after the other in the file and it ends
  // inside the file; nullopt otherwise (readChain then gives them, checking the chain).
  std::optional<std::string_view> contiguousStream(const Entry& aEntry) const;
  std::vector<std::uint32_t> rootChildren() const;

  std::string_view fBytes;
  std::uint32_t fSectorShift = 9;
  std::uint32_t fSectorSize = 512;
  std::uint32_t fSectorCount = 0;
  std::uint32_t fMiniCutoff = 4096;
  std::vector<std::uint32_t> fFat;
  std::vector<std::uint32_t> fMiniFat;
  std::vector<Entry> fEntries;
  std::string fMiniStream;
};

}  // namespace kvt::excel
