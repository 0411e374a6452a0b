// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/excel/compoundFile.h"

#include <algorithm>
#include <cstring>

#include "model/asciiCase.h"
#include "model/exceptions.h"

namespace kvt::excel {

namespace {

// Unpacks a container of numbered, chained sectors held in memory and hands out single streams by
// name. The constructor works in a fixed order, since each step needs the one before: header, list
// of FAT sectors, FAT, directory, then mini stream and mini FAT. After that the object is only
// read: readRootStream picks an entry from rootChildren and fetches its bytes through the mini
// chain, as a direct view, or as a copy along the FAT. The input bytes are not owned, so they must
// outlive the object and the views it returns.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
// Same value as kFreeSector, but this one is compared with directory entry indices, not with
// sector numbers.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kHeaderDifatCount = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;

// Little-endian: the bytes FE FF give 0xFFFE. The casts to unsigned char matter where char is
// signed, because a byte from 0x80 up would otherwise spread its sign over the high bits. Nothing
// is bounds-checked here, so the caller must have two bytes at p.
std::uint16_t u16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t u32(const char* p) {
  return static_cast<std::uint32_t>(u16(p)) | (static_cast<std::uint32_t>(u16(p + 2)) << 16);
}

std::uint64_t u64(const char* p) {
  return static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
}

bool sameNameIgnoringCase(const std::u16string& a, std::string_view b) {
  return equalIgnoringAsciiCase(std::u16string_view(a), b);
}

}  // namespace

CompoundFile::CompoundFile(std::string_view aBytes) : fBytes(aBytes) {
  // Covers every fixed header read below; the last one, FAT sector number 108 at 0x4C + 432 = 508,
  // ends exactly at byte 512.
  if (fBytes.size() < 512) throw FormatError("compound file header truncated");
  const char* h = fBytes.data();
  if (u16(h + 0x1C) != 0xFFFE) throw FormatError("compound file has a wrong byte order mark");
  fSectorShift = u16(h + 0x1E);
  if (fSectorShift != 9 && fSectorShift != 12) {
    throw FormatError("compound file has an unsupported sector size");
  }
  if (u16(h + 0x20) != 6) throw FormatError("compound file has an unsupported mini sector size");
  fSectorSize = 1u << fSectorShift;
  // The header takes up one whole sector, so sector 0 starts behind it. A file of 1300 bytes with
  // 512-byte sectors has (788 + 511) >> 9 = 2 sectors, the second one cut short.
  if (fBytes.size() <= fSectorSize) throw FormatError("compound file holds no sectors");
  // A last sector cut short by the writer counts; its missing bytes read as zeros.
  fSectorCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      (fBytes.size() - fSectorSize + fSectorSize - 1) >> fSectorShift, 0xFFFFFFF0u));
  fMiniCutoff = u32(h + 0x38);

  const std::uint32_t fatSectorCount = u32(h + 0x2C);
  const std::uint32_t firstDirSector = u32(h + 0x30);
  const std::uint32_t firstMiniFatSector = u32(h + 0x3C);
  const std::uint32_t firstDifatSector = u32(h + 0x44);
  const std::uint32_t difatSectorCount = u32(h + 0x48);
  // Each FAT sector is itself a sector of the file. Checking this first also keeps the reserve
  // calls below in proportion to the file, whatever count the header gives.
  if (fatSectorCount > fSectorCount) throw FormatError("compound file FAT larger than the file");

  // Sector numbers of the FAT: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(fatSectorCount);
  for (std::uint32_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatSectorCount; ++i) {
    fatSectors.push_back(u32(h + 0x4C + 4 * i));
  }
  std::uint32_t difat = firstDifatSector;
  std::uint32_t difatSeen = 0;
  // The last four bytes of a DIFAT sector link to the next one: with 512-byte sectors, 127 FAT
  // sector numbers and then the link at offset 508.
  const std::uint32_t perDifat = fSectorSize / 4 - 1;
  while (fatSectors.size() < fatSectorCount) {
    if (difat >= fSectorCount) throw FormatError("compound file DIFAT chain broken");
    if (++difatSeen > std::min(difatSectorCount, fSectorCount)) {
      throw FormatError("compound file DIFAT chain loops");
    }
    // The limit of one sector makes readChain stop before it looks up a link, which it must, as
    // fFat is still empty.
    std::string sector = readChain(difat, fSectorSize);  // one sector, zero-padded
    sector.resize(fSectorSize, '\0');
    for (std::uint32_t i = 0; i < perDifat && fatSectors.size() < fatSectorCount; ++i) {
      fatSectors.push_back(u32(sector.data() + 4 * i));
    }
    difat = u32(sector.data() + 4 * perDifat);
  }

  fFat.reserve(static_cast<std::size_t>(fatSectorCount) * (fSectorSize / 4));
  std::string sector(fSectorSize, '\0');
  for (std::uint32_t s : fatSectors) {
    if (s >= fSectorCount) throw FormatError("compound file FAT sector outside the file");
    const std::uint64_t offset = (static_cast<std::uint64_t>(s) + 1) << fSectorShift;
    std::fill(sector.begin(), sector.end(), '\0');
    // Cannot wrap: a sector number below fSectorCount starts before the end of the file.
    const std::size_t avail =
        static_cast<std::size_t>(std::min<std::uint64_t>(fSectorSize, fBytes.size() - offset));
    std::memcpy(sector.data(), fBytes.data() + offset, avail);
    for (std::uint32_t i = 0; i < fSectorSize / 4; ++i) fFat.push_back(u32(sector.data() + 4 * i));
  }

  // Directory.
  const std::string dir = readChain(firstDirSector, fBytes.size());
  const std::size_t entryCount = dir.size() / kEntrySize;
  if (entryCount == 0) throw FormatError("compound file has no directory");
  fEntries.resize(entryCount);
  for (std::size_t i = 0; i < entryCount; ++i) {
    const char* e = dir.data() + i * kEntrySize;
    Entry& entry = fEntries[i];
    // The length is in bytes and the name field ends at 0x40, so the cap of 64 keeps the loop out
    // of the fields behind it. A length of 10 yields four characters when the fifth is the
    // terminating zero.
    const std::uint16_t nameBytes = std::min<std::uint16_t>(u16(e + 0x40), 64);
    for (std::uint16_t k = 0; k + 1 < nameBytes; k += 2) {
      const char16_t c = u16(e + k);
      if (c == 0) break;
      entry.name.push_back(c);
    }
    entry.type = static_cast<std::uint8_t>(e[0x42]);
    entry.left = u32(e + 0x44);
    entry.right = u32(e + 0x48);
    entry.child = u32(e + 0x4C);
    entry.start = u32(e + 0x74);
    // With 512-byte sectors the upper four bytes are ignored; whatever they hold must not lift a
    // small stream over fMiniCutoff and so onto the wrong chain.
    entry.size = fSectorShift == 9 ? u32(e + 0x78) : u64(e + 0x78);
  }
  if (fEntries[0].type != 5) throw FormatError("compound file has no root entry");

  // Mini stream (held by the root entry) and mini FAT.
  if (fEntries[0].size > 0 && fEntries[0].start != kEndOfChain) {
    // The mini stream is stored as an ordinary chain, so fFat has to be complete by now.
    fMiniStream = readChain(fEntries[0].start, fEntries[0].size);
  }
  if (firstMiniFatSector != kEndOfChain && firstMiniFatSector != kFreeSector) {
    const std::string miniFat = readChain(firstMiniFatSector, fBytes.size());
    fMiniFat.resize(miniFat.size() / 4);
    for (std::size_t i = 0; i < fMiniFat.size(); ++i) fMiniFat[i] = u32(miniFat.data() + 4 * i);
  }
}

// A chain that ends early gives a shorter result, not an error. For 1000 bytes in 512-byte
// sectors, two sectors are appended and the 1024 bytes trimmed to 1000; the second sector's link
// is never looked up.
std::string CompoundFile::readChain(std::uint32_t aStart, std::uint64_t aMaxBytes) const {
  std::string out;
  // Bounds the reserve below by the file size, even if a directory entry claims far more.
  aMaxBytes = std::min<std::uint64_t>(aMaxBytes, fBytes.size());
  out.reserve(static_cast<std::size_t>(aMaxBytes) + fSectorSize);
  std::uint32_t s = aStart;
  std::vector<bool> seen(fSectorCount, false);
  while (s != kEndOfChain && out.size() < aMaxBytes) {
    if (s >= fSectorCount) throw FormatError("compound file sector chain leaves the file");
    if (seen[s]) throw FormatError("compound file sector chain loops");
    seen[s] = true;
    const std::uint64_t offset = (static_cast<std::uint64_t>(s) + 1) << fSectorShift;
    const std::size_t avail =
        static_cast<std::size_t>(std::min<std::uint64_t>(fSectorSize, fBytes.size() - offset));
    out.append(fBytes.data() + offset, avail);
    out.append(fSectorSize - avail, '\0');
    // The FAT is only needed past the first sector (the DIFAT reads single sectors before the
    // FAT exists).
    if (out.size() >= aMaxBytes) break;
    if (s >= fFat.size()) throw FormatError("compound file sector outside the FAT");
    s = fFat[s];
  }
  if (out.size() > aMaxBytes) out.resize(static_cast<std::size_t>(aMaxBytes));
  return out;
}

// Same walk as readChain in 64-byte steps, but inside fMiniStream, where no header precedes sector
// 0: mini sector 3 starts at 192. A sector reaching past the stream is refused, not padded.
std::string CompoundFile::readMiniChain(std::uint32_t aStart, std::uint64_t aBytes) const {
  std::string out;
  std::uint32_t s = aStart;
  std::vector<bool> seen(fMiniFat.size(), false);
  while (s != kEndOfChain && out.size() < aBytes) {
    if (s >= fMiniFat.size()) throw FormatError("compound file mini sector outside the mini FAT");
    if (seen[s]) throw FormatError("compound file mini sector chain loops");
    seen[s] = true;
    const std::uint64_t offset = static_cast<std::uint64_t>(s) * kMiniSectorSize;
    if (offset + kMiniSectorSize > fMiniStream.size()) {
      throw FormatError("compound file mini sector outside the mini stream");
    }
    out.append(fMiniStream.data() + offset, kMiniSectorSize);
    s = fMiniFat[s];
  }
  if (out.size() > aBytes) out.resize(static_cast<std::size_t>(aBytes));
  return out;
}

std::optional<std::string_view> CompoundFile::contiguousStream(const Entry& aEntry) const {
  // Rounded up: 5000 bytes in 512-byte sectors take 10. Starting at sector 20, fFat[20] to
  // fFat[28] must each name the next sector and fFat[29] must end the chain.
  const std::uint64_t sectors = (aEntry.size + fSectorSize - 1) >> fSectorShift;
  const std::uint64_t first = aEntry.start;
  if (first >= fSectorCount || sectors > fSectorCount - first) return std::nullopt;
  const std::uint64_t offset = (first + 1) << fSectorShift;
  // A view cannot supply the zeros that stand in for a cut-off last sector; readChain can.
  if (offset + aEntry.size > fBytes.size()) return std::nullopt;
  // Every sector but the last points at the next one, and the last ends the chain.
  for (std::uint64_t s = first; s + 1 < first + sectors; ++s) {
    if (s >= fFat.size() || fFat[s] != s + 1) return std::nullopt;
  }
  const std::uint64_t last = first + sectors - 1;
  if (last >= fFat.size() || fFat[last] != kEndOfChain) return std::nullopt;
  return fBytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(aEntry.size));
}

// Walks only the left and right links from the root's child, so entries inside nested storages are
// not found. An explicit stack replaces recursion, so a degenerate tree cannot exhaust the call
// stack.
std::vector<std::uint32_t> CompoundFile::rootChildren() const {
  std::vector<std::uint32_t> result;
  std::vector<bool> seen(fEntries.size(), false);
  std::vector<std::uint32_t> pending;
  if (fEntries[0].child != kNoStream) pending.push_back(fEntries[0].child);
  while (!pending.empty()) {
    const std::uint32_t i = pending.back();
    pending.pop_back();
    if (i >= fEntries.size()) throw FormatError("compound file directory entry out of range");
    if (seen[i] || i == 0) throw FormatError("compound file directory tree loops");
    seen[i] = true;
    result.push_back(i);
    if (fEntries[i].left != kNoStream) pending.push_back(fEntries[i].left);
    if (fEntries[i].right != kNoStream) pending.push_back(fEntries[i].right);
  }
  // Directory order makes the result independent of the tree's shape; of two matching entries the
  // lower index wins.
  std::sort(result.begin(), result.end());
  return result;
}

std::optional<std::string_view> CompoundFile::readRootStream(
    const std::vector<std::string_view>& aNames, std::string& aCopy) const {
  const auto children = rootChildren();
  for (std::string_view name : aNames) {
    for (std::uint32_t i : children) {
      const Entry& e = fEntries[i];
      if (e.type != 2 || !sameNameIgnoringCase(e.name, name)) continue;
      // An empty view means the stream exists without content, unlike nullopt; its start sector is
      // not looked at.
      if (e.size == 0) return std::string_view();
      // The size decides how start is read: below the cutoff it numbers a mini sector, otherwise a
      // sector of the file. Mixing them up would return unrelated bytes.
      if (e.size < fMiniCutoff) {
        aCopy = readMiniChain(e.start, e.size);
      } else if (const auto bytes = contiguousStream(e)) {
        return bytes;
      } else {
        aCopy = readChain(e.start, e.size);
      }
      return std::string_view(aCopy);
    }
  }
  return std::nullopt;
}

}  // namespace kvt::excel
