// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal writer of .xls workbooks (BIFF8 records in a compound file), header-only so that the
// tests and the benchmark can build workbooks record by record, including damaged ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kvt::test::xls {

// Low byte first, so 0x0809 becomes 09 08. Bits above the sixteenth are dropped, which lets
// callers pass sums and sizes but leaves the range to them.
inline std::string le16(std::uint32_t aValue) {
  return {static_cast<char>(aValue & 0xFF), static_cast<char>((aValue >> 8) & 0xFF)};
}
inline std::string le32(std::uint32_t aValue) { return le16(aValue & 0xFFFF) + le16(aValue >> 16); }
inline std::string f64(double aValue) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &aValue, 8);  // little-endian hosts only
  return s;
}

// One record: type, length, data.
inline std::string record(std::uint16_t aType, const std::string& aData) {
  // The length field has 16 bits, so aData must stay below 65536 bytes. Nothing is split here; a
  // caller that needs CONTINUE records writes them itself, as sst() does.
  return le16(aType) + le16(static_cast<std::uint32_t>(aData.size())) + aData;
}

// Always 20 bytes long, 4 of header and 16 of data. workbookStream() passes 0x0005 for the globals
// and 0x0010 for a sheet.
inline std::string bof(std::uint16_t aSubstream) {
  return record(0x0809,
                le16(0x0600) + le16(aSubstream) + le16(0x0DBB) + le16(1996) + le32(0) + le32(0x06));
}
inline std::string eof() { return record(0x000A, ""); }

// Characters as BIFF8 stores them: option byte 0 and one byte per character (Latin-1 bytes
// given), or option byte 1 and UTF-16LE.
inline std::string compressed(const std::string& aLatin1) { return std::string(1, '\0') + aLatin1; }
inline std::string utf16(const std::u16string& aText) {
  std::string s(1, '\1');
  // Works on UTF-16 code units, so a character outside the basic plane adds two units and counts
  // as two in a length field.
  for (char16_t c : aText) s += le16(c);
  return s;
}

inline std::string number(std::uint16_t aRow, std::uint16_t aCol, double aValue) {
  return record(0x0203, le16(aRow) + le16(aCol) + le16(15) + f64(aValue));
}
// The two low bits of aRk are flags: bit 1 marks an integer in the upper 30 bits, bit 0 a division
// by 100. (12345 << 2) | 3 therefore reads as 123.45.
inline std::string rk(std::uint16_t aRow, std::uint16_t aCol, std::uint32_t aRk) {
  return record(0x027E, le16(aRow) + le16(aCol) + le16(15) + le32(aRk));
}
inline std::string mulrk(std::uint16_t aRow, std::uint16_t aFirstCol,
                         const std::vector<std::uint32_t>& aRks) {
  std::string d = le16(aRow) + le16(aFirstCol);
  for (std::uint32_t v : aRks) d += le16(15) + le32(v);
  // The record ends with its last column: three values from column 1 on give 1 + 3 - 1 = 3.
  return record(0x00BD, d + le16(aFirstCol + static_cast<std::uint32_t>(aRks.size()) - 1));
}
// aIndex counts from 0 and is not checked against any table, so a test can write an index past the
// end on purpose.
inline std::string labelSst(std::uint16_t aRow, std::uint16_t aCol, std::uint32_t aIndex) {
  return record(0x00FD, le16(aRow) + le16(aCol) + le16(15) + le32(aIndex));
}
// LABEL (0x0204) or RSTRING (0x00D6) with characters from compressed() or utf16().
inline std::string label(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aCount,
                         const std::string& aChars, std::uint16_t aType = 0x0204) {
  // aCount is in characters, not bytes, and does not include the option byte: two UTF-16
  // characters come with five bytes in aChars.
  std::string d = le16(aRow) + le16(aCol) + le16(15) + le16(aCount) + aChars;
  if (aType == 0x00D6) d += le16(1) + le16(0) + le16(0);  // one formatting run
  return record(aType, d);
}
inline std::string boolErr(std::uint16_t aRow, std::uint16_t aCol, std::uint8_t aValue,
                           bool aError) {
  // The second byte tells how to read the first: 1 with a clear flag is TRUE, 0x2A with the flag
  // set is the error #N/A.
  return record(0x0205, le16(aRow) + le16(aCol) + le16(15) +
                            std::string(1, static_cast<char>(aValue)) +
                            std::string(1, aError ? '\1' : '\0'));
}
// FORMULA with a cached result given as the 8 result bytes; the formula itself is "=1".
inline std::string formula(std::uint16_t aRow, std::uint16_t aCol, const std::string& aResult) {
  const std::string tokens = std::string("\x1E", 1) + le16(1);  // ptgInt 1
  return record(0x0006, le16(aRow) + le16(aCol) + le16(15) + aResult + le16(0) + le32(0) +
                            le16(static_cast<std::uint32_t>(tokens.size())) + tokens);
}
inline std::string specialResult(std::uint8_t aType, std::uint8_t aValue) {
  // The closing FF FF tells a reader that these 8 bytes are not a double. Byte 0 then gives the
  // kind (0 text in a following STRING record, 1 boolean, 2 error, 3 empty text) and byte 2 the
  // value of a boolean or error.
  return std::string(1, static_cast<char>(aType)) + '\0' +
         std::string(1, static_cast<char>(aValue)) + std::string(3, '\0') + "\xFF\xFF";
}

struct Sheet {
  std::string name;   // Latin-1
  std::string cells;  // records between BOF and EOF
  // Goes into the type byte of the BOUNDSHEET record; 0 is a worksheet and 2 a chart. The
  // substream itself is written the same way for each kind.
  std::uint8_t kind = 0;
};

// The workbook stream: globals (BOF, aGlobals, BOUNDSHEETs, EOF) and one substream per sheet.
inline std::string workbookStream(const std::vector<Sheet>& aSheets,
                                  const std::string& aGlobals = {}) {
  std::string head = bof(0x0005) + aGlobals;
  std::size_t boundSize = 0;
  // BOUNDSHEET records hold absolute stream offsets of the sheets, so their own total size must be
  // known before the first is written. Each takes 4 header bytes, 8 fixed bytes and the name.
  for (const auto& s : aSheets) boundSize += 4 + 8 + s.name.size();
  // The last 4 bytes are the EOF record of the globals. With one sheet "S" and no extra globals
  // the sheet starts at 20 + 13 + 4 = 37.
  std::size_t offset = head.size() + boundSize + 4;
  std::string bounds;
  std::string body;
  for (const auto& s : aSheets) {
    // body.size() must be read before this sheet is appended, as it is the distance from the first
    // sheet to this one.
    bounds += record(0x0085, le32(static_cast<std::uint32_t>(offset + body.size())) +
                                 std::string(1, '\0') + std::string(1, static_cast<char>(s.kind)) +
                                 std::string(1, static_cast<char>(s.name.size())) + '\0' + s.name);
    body += bof(0x0010) + s.cells + eof();
  }
  return head + bounds + eof() + body;
}

// SST record (with CONTINUE records for the parts after the first) from already encoded string
// entries; aParts splits the entries' bytes where the caller wants the records to break.
inline std::string sst(std::uint32_t aCount, const std::vector<std::string>& aParts) {
  // The same count serves as the number of references and of distinct strings. at(0) throws when
  // aParts is empty.
  std::string out = record(0x00FC, le32(aCount) + le32(aCount) + aParts.at(0));
  // Parts are written as they are, so one that resumes in the middle of characters must bring its
  // own option byte.
  for (std::size_t i = 1; i < aParts.size(); ++i) out += record(0x003C, aParts[i]);
  return out;
}

struct CompoundLayout {
  std::string bytes;
  // Sector numbers do not count the header: sector n starts at byte (n + 1) * 512 of bytes.
  std::vector<std::uint32_t> fatSectors;
  std::uint32_t dirStart = 0;
  std::vector<std::uint32_t> streamStarts;  // first sector (or mini sector) of each stream
};

// A version 3 compound file (512-byte sectors) with the given streams below the root; streams
// under 4096 bytes go into the mini stream.
inline CompoundLayout compoundFile(
    const std::vector<std::pair<std::string, std::string>>& aStreams) {
  constexpr std::uint32_t kSector = 512;
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  auto sectorsFor = [](std::size_t aBytes) {
    return static_cast<std::uint32_t>((aBytes + kSector - 1) / kSector);
  };
  std::string mini;
  std::vector<std::uint32_t> miniFat;
  // A stream without data keeps kEnd as its start, since neither placement below handles it.
  std::vector<std::uint32_t> starts(aStreams.size(), kEnd);
  for (std::size_t i = 0; i < aStreams.size(); ++i) {
    const std::string& data = aStreams[i].second;
    if (data.size() >= 4096 || data.empty()) continue;
    const auto first = static_cast<std::uint32_t>(miniFat.size());
    const auto count = static_cast<std::uint32_t>((data.size() + 63) / 64);
    // Each mini sector points to the next one. 300 bytes take five of them, linked 1, 2, 3, 4,
    // kEnd if the stream is the first.
    for (std::uint32_t k = 0; k < count; ++k)
      miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    std::string padded = data;
    // Filling up to a multiple of 64 keeps the position in mini in step with the index in miniFat.
    padded.resize(count * 64, '\0');
    mini += padded;
    starts[i] = first;
  }
  const std::uint32_t dirSectors = sectorsFor((aStreams.size() + 1) * 128);
  const std::uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4);
  const std::uint32_t miniSectors = sectorsFor(mini.size());
  std::uint32_t dataSectors = dirSectors + miniFatSectors + miniSectors;
  for (const auto& s : aStreams) {
    if (s.second.size() >= 4096) dataSectors += sectorsFor(s.second.size());
  }
  std::uint32_t fatCount = 1;
  std::uint32_t difatCount = 0;
  for (;;) {
    // The header lists 109 FAT sectors and each DIFAT sector 127 more, so 110 need one DIFAT
    // sector and 237 need two.
    difatCount = fatCount > 109 ? (fatCount - 109 + 126) / 127 : 0;
    // The FAT also has to cover its own sectors and those of the DIFAT, so its size is found by
    // trying. 127 data sectors fit with one FAT sector (128 entries); 128 data sectors need a
    // second.
    if ((dataSectors + fatCount + difatCount + 127) / 128 <= fatCount) break;
    ++fatCount;
  }
  const std::uint32_t total = dataSectors + fatCount + difatCount;
  std::vector<std::uint32_t> fat(fatCount * 128, 0xFFFFFFFF);
  std::vector<std::string> sectors(total, std::string(kSector, '\0'));
  std::uint32_t next = 0;
  // Puts data into the next free sectors in a row and links them in the FAT; the unused tail of
  // the last one stays zero. All calls advance the shared next, so their order is the file's
  // layout. With a count of 0 nothing is placed and kEnd comes back.
  auto place = [&](const std::string& aData, std::uint32_t aCount) {
    const std::uint32_t first = next;
    for (std::uint32_t k = 0; k < aCount; ++k) {
      const std::size_t from = static_cast<std::size_t>(k) * kSector;
      if (from < aData.size()) {
        sectors[next].replace(0, std::min<std::size_t>(kSector, aData.size() - from),
                              aData.substr(from, kSector));
      }
      fat[next] = k + 1 < aCount ? next + 1 : kEnd;
      ++next;
    }
    return aCount ? first : kEnd;
  };
  CompoundLayout layout;
  // The FAT sectors are only reserved and marked here; their contents follow once the last chain
  // has been entered.
  for (std::uint32_t k = 0; k < fatCount; ++k) {
    layout.fatSectors.push_back(next);
    fat[next++] = 0xFFFFFFFD;
  }
  std::vector<std::uint32_t> difatSectors;
  for (std::uint32_t k = 0; k < difatCount; ++k) {
    difatSectors.push_back(next);
    fat[next++] = 0xFFFFFFFC;
  }
  std::string miniFatBytes;
  for (std::uint32_t v : miniFat) miniFatBytes += le32(v);
  std::string dir((aStreams.size() + 1) * 128, '\0');
  // Only the space is taken now, because the entries need the start sectors of streams that are
  // placed later.
  layout.dirStart = place(dir, dirSectors);  // filled in below
  const std::uint32_t miniFatStart = place(miniFatBytes, miniFatSectors);
  const std::uint32_t miniStart = place(mini, miniSectors);
  for (std::size_t i = 0; i < aStreams.size(); ++i) {
    if (aStreams[i].second.size() >= 4096) {
      starts[i] = place(aStreams[i].second, sectorsFor(aStreams[i].second.size()));
    }
  }
  auto entry = [](const std::string& aName, std::uint8_t aType, std::uint32_t aRight,
                  std::uint32_t aChild, std::uint32_t aStart, std::uint32_t aSize) {
    std::string e(128, '\0');
    // Names are stored as UTF-16LE: the character goes into the low byte and the high byte stays
    // zero. At most 31 fit beside the terminator in the 64-byte field.
    for (std::size_t k = 0; k < aName.size() && k < 31; ++k) e[2 * k] = aName[k];
    // The length is in bytes and includes the terminator, so "Workbook" gives 18.
    e.replace(0x40, 2, le16(static_cast<std::uint32_t>(2 * (aName.size() + 1))));
    e[0x42] = static_cast<char>(aType);
    e[0x43] = 1;
    e.replace(0x44, 4, le32(0xFFFFFFFF));
    e.replace(0x48, 4, le32(aRight));
    e.replace(0x4C, 4, le32(aChild));
    e.replace(0x74, 4, le32(aStart));
    e.replace(0x78, 4, le32(aSize));
    return e;
  };
  // The root entry carries the mini stream as its own data, and its child is entry 1, the first
  // stream.
  dir = entry("Root Entry", 5, 0xFFFFFFFF, aStreams.empty() ? 0xFFFFFFFF : 1, miniStart,
              static_cast<std::uint32_t>(mini.size()));
  for (std::size_t i = 0; i < aStreams.size(); ++i) {
    // The streams form a chain of right siblings. Stream i is directory entry i + 1, so its
    // neighbour is i + 2.
    const auto right = i + 1 < aStreams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF;
    dir += entry(aStreams[i].first, 2, right, 0xFFFFFFFF, starts[i],
                 static_cast<std::uint32_t>(aStreams[i].second.size()));
  }
  for (std::uint32_t k = 0; k < dirSectors; ++k) {
    sectors[layout.dirStart + k] = dir.substr(k * kSector, kSector);
    sectors[layout.dirStart + k].resize(kSector, '\0');
  }
  for (std::uint32_t k = 0; k < fatCount; ++k) {
    std::string s;
    for (std::uint32_t e = 0; e < 128; ++e) s += le32(fat[k * 128 + e]);
    sectors[layout.fatSectors[k]] = s;
  }
  for (std::uint32_t k = 0; k < difatCount; ++k) {
    std::string s;
    for (std::uint32_t e = 0; e < 127; ++e) {
      // The first 109 FAT sectors are listed in the header, so DIFAT sector 0 starts with number
      // 109 and sector 1 with 236.
      const std::uint32_t idx = 109 + k * 127 + e;
      s += le32(idx < fatCount ? layout.fatSectors[idx] : 0xFFFFFFFF);
    }
    // The last of the 128 slots links to the next DIFAT sector or ends the chain.
    s += le32(k + 1 < difatCount ? difatSectors[k + 1] : kEnd);
    sectors[difatSectors[k]] = s;
  }
  std::string header(512, '\0');
  const unsigned char magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(header.data(), magic, 8);
  header.replace(0x18, 2, le16(0x3E));
  header.replace(0x1A, 2, le16(3));
  header.replace(0x1C, 2, le16(0xFFFE));
  // Sector sizes are stored as powers of two: 2^9 = 512 here and 2^6 = 64 for mini sectors.
  header.replace(0x1E, 2, le16(9));
  header.replace(0x20, 2, le16(6));
  header.replace(0x2C, 4, le32(fatCount));
  header.replace(0x30, 4, le32(layout.dirStart));
  // Readers use this limit to choose between mini stream and normal sectors, so it must equal the
  // 4096 used for placing the streams above.
  header.replace(0x38, 4, le32(4096));
  header.replace(0x3C, 4, le32(miniFatStart));
  header.replace(0x40, 4, le32(miniFatSectors));
  header.replace(0x44, 4, le32(difatCount ? difatSectors[0] : kEnd));
  header.replace(0x48, 4, le32(difatCount));
  for (std::uint32_t k = 0; k < 109; ++k) {
    header.replace(0x4C + 4 * k, 4, le32(k < fatCount ? layout.fatSectors[k] : 0xFFFFFFFF));
  }
  layout.bytes = header;
  for (const auto& s : sectors) layout.bytes += s;
  layout.streamStarts = starts;
  return layout;
}

// A complete .xls file from sheets and extra global records.
inline std::string workbook(const std::vector<Sheet>& aSheets, const std::string& aGlobals = {}) {
  // The size of the stream decides where it goes: a workbook below 4096 bytes ends up in the mini
  // stream, a larger one in normal sectors.
  return compoundFile({{"Workbook", workbookStream(aSheets, aGlobals)}}).bytes;
}

}  // namespace kvt::test::xls
