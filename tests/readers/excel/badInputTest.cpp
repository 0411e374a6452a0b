// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile workbooks: each fails with a kvt exception and a clear message, within
// bounded time and memory, and never crashes. Also replays the saved fuzzing corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "model/exceptions.h"
#include "readers/excel/excelAccess.h"
#include "readers/excel/workbookData.h"
#include "testSupport.h"
#include "xlsWriter.h"

namespace kvt {
namespace {

namespace x = test::xls;

// Message of the FormatError that opening the file raises; "" when it opened.
std::string openError(const std::string& aFile) {
  // Only FormatError is caught here. An exception of another type leaves the function and fails
  // the calling test, so a wrong exception class cannot pass as a message.
  auto book = createExcelAccess();
  try {
    book->openFile(aFile);
  } catch (const FormatError& e) {
    const std::string what = e.what();
    // EXPECT does not return, so the message still reaches the caller when the quoted path is
    // missing from it.
    EXPECT_NE(what.find("'" + aFile + "'"), std::string::npos) << what;
    return what;
  }
  // The empty result makes a workbook that opens count as a failure: no expected fragment can be
  // found in "".
  return {};
}

// Gives bytes built in memory the same path through openFile as a fixture on disk. The directory
// object has to live until openError has returned.
std::string openBytesError(const std::string& aBytes) {
  test::TempDir dir;
  test::writeFile(dir.file("bad.xls"), aBytes);
  return openError(dir.file("bad.xls"));
}

TEST(ExcelBadInput, DamagedAndHostilePackages) {
  // Each fixture is paired with a fragment of its message, so the wording around it may change.
  // The limits are tested one step outside: a sheet has 1048576 rows, hence A1048577, and its last
  // column is XFD, number 16384, hence XFE.
  const std::pair<const char*, const char*> cases[] = {
      {"entity-expansion.xlsx", "document type declaration"},
      {"external-entity.xlsx", "document type declaration"},
      {"row-beyond-limit.xlsx", "beyond the limits of a sheet"},
      {"cell-beyond-limit.xlsx", "cell A1048577 beyond the limits"},
      {"column-beyond-limit.xlsx", "cell XFE1 beyond the limits"},
      {"bad-reference.xlsx", "invalid cell reference '1A'"},
      {"bad-number.xlsx", "invalid number '1.2.3'"},
      {"shared-index.xlsx", "shared string index out of range"},
      {"broken-xml.xlsx", "XML error in xl/worksheets/sheet1.xml"},
      {"missing-sheet-part.xlsx", "sheet 'S' has no part"},
      {"zip-bomb.xlsx", "workbook part too large"},
      {"truncated.xlsx", "damaged ZIP package"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    const std::string what = openError(test::dataFile(std::string("excel/bad/") + name));
    EXPECT_NE(what.find(message), std::string::npos) << what;
  }
}

// Offsets inside a file from xls::compoundFile (512-byte sectors).
std::size_t sectorOffset(std::uint32_t aSector) { return (aSector + 1) * 512u; }

// Overwrites in place, so the offsets worked out from the layout stay valid after a change.
void put32(std::string& aBytes, std::size_t aOffset, std::uint32_t aValue) {
  aBytes.replace(aOffset, 4, x::le32(aValue));
}

TEST(ExcelBadInput, DamagedCompoundFilesAndRecords) {
  std::string bigCells;
  // A NUMBER record takes 18 bytes, so 400 of them make 7200. That is above the 4096 bytes below
  // which the format keeps a stream in the mini stream, so the workbook's chain lies in the FAT,
  // where the cases below damage it.
  for (int r = 0; r < 400; ++r) bigCells += x::number(static_cast<std::uint16_t>(r), 0, r);
  const auto layout = x::compoundFile({{"Workbook", x::workbookStream({{"S", bigCells}})}});
  const std::uint32_t streamStart = layout.streamStarts[0];
  // The FAT is an array of 4-byte entries, and entry n names the sector that follows sector n. One
  // FAT sector holds 128 entries, so this offset is right only while streamStart is below 128.
  const std::size_t fatEntry = sectorOffset(layout.fatSectors[0]) + 4 * streamStart;
  // Directory entries are 128 bytes long. Entry 0 is the root, so entry 1 starts 128 bytes into
  // the directory.
  const std::size_t dirEntry1 = sectorOffset(layout.dirStart) + 128;

  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  std::vector<Case> cases;
  // Changes a copy, so each case has just its own damage and the order of the cases does not
  // matter.
  auto mutated = [&](auto aChange) {
    std::string b = layout.bytes;
    aChange(b);
    return b;
  };
  cases.push_back({"FAT chain points at itself",
                   mutated([&](std::string& b) { put32(b, fatEntry, streamStart); }),
                   "sector chain loops"});
  // 0x00FFFFFF is still an ordinary sector number, not one of the end or free marks, but it would
  // lie 8 GiB into the file.
  cases.push_back({"FAT chain leaves the file",
                   mutated([&](std::string& b) { put32(b, fatEntry, 0x00FFFFFF); }),
                   "sector chain leaves the file"});
  // Offset 0x48 is the right sibling. Entry 1 now names itself, so a tree walk that keeps no
  // record of visited entries would not end.
  cases.push_back({"directory sibling loop",
                   mutated([&](std::string& b) { put32(b, dirEntry1 + 0x48, 1); }),
                   "directory tree loops"});
  cases.push_back({"directory child out of range", mutated([&](std::string& b) {
                     // Offset 0x4C of the root entry is its child, the point where the walk
                     // through the directory starts.
                     put32(b, sectorOffset(layout.dirStart) + 0x4C, 5000);
                   }),
                   "directory entry out of range"});
  // The count at 0x2C would stand for 2^28 sectors of 512 bytes, 128 GiB of FAT. It has to be
  // checked against the file size before memory is reserved for it.
  cases.push_back({"FAT count beyond the file",
                   mutated([&](std::string& b) { put32(b, 0x2C, 0x10000000); }),
                   "FAT larger than the file"});
  // 0x4C is the first of the FAT sector numbers listed in the header itself.
  cases.push_back({"FAT sector beyond the file",
                   mutated([&](std::string& b) { put32(b, 0x4C, 0x7FFFFFFF); }),
                   "FAT sector outside the file"});
  // The header has room for 109 FAT sector numbers, so a count of 200 needs a DIFAT chain, and
  // that chain is led into a FAT sector. The expected text is short because more than one check
  // may stop this file.
  cases.push_back({"DIFAT chain loop", mutated([&](std::string& b) {
                     put32(b, 0x2C, 200);  // claims more FAT sectors than the header lists
                     put32(b, 0x44, layout.fatSectors[0]);
                     put32(b, 0x48, 1);
                   }),
                   "compound file"});
  // The field at 0x1E is a power of two: 9 stands for 512 bytes, while 20 would mean sectors of 1
  // MiB.
  cases.push_back({"wrong sector size",
                   mutated([&](std::string& b) { b.replace(0x1E, 2, x::le16(20)); }),
                   "unsupported sector size"});
  cases.push_back({"header only", layout.bytes.substr(0, 512), "holds no sectors"});
  cases.push_back({"no workbook stream", x::compoundFile({{"Other", std::string(100, 'x')}}).bytes,
                   "no workbook stream"});
  cases.push_back(
      {"encrypted",
       x::workbook({{"S", x::number(0, 0, 1)}}, x::record(0x002F, std::string(54, 'k'))),
       "encrypted workbook"});
  // The BOF record carries version 0x0500. Excel 97 and later write 0x0600.
  cases.push_back(
      {"Excel 95 substream",
       x::compoundFile({{"Workbook", x::record(0x0809, x::le16(0x0500) + x::le16(5))}}).bytes,
       "unsupported Excel version"});
  {
    // A CODEPAGE record that claims more bytes than the stream has left.
    const std::string broken = x::bof(5) + x::le16(0x0042) + x::le16(400) + "xx";
    cases.push_back(
        {"record truncated", x::compoundFile({{"Workbook", broken}}).bytes, "record truncated"});
  }
  {
    // BOUNDSHEET pointing outside the stream, and two sheets on the same substream.
    std::string stream = x::workbookStream({{"A", x::number(0, 0, 1)}, {"B", x::number(0, 0, 2)}});
    // Relies on workbookStream putting the first BOUNDSHEET record directly after the BOF record.
    const std::size_t firstBound = x::bof(5).size();
    std::string outside = stream;
    // The 4 skips the record's type and length. The body starts with the 32-bit position of the
    // sheet's substream.
    put32(outside, firstBound + 4, 0x00FFFFFF);
    cases.push_back({"sheet offset outside", x::compoundFile({{"Workbook", outside}}).bytes,
                     "sheet offset outside the workbook"});
    std::string shared = stream;
    // Length of the first record: 4 bytes of header, 8 of fixed fields and 1 for the name "A". A
    // longer sheet name above would need a larger last term.
    const std::size_t secondBound = firstBound + 4 + 8 + 1;
    // Gives sheet B the position of sheet A, so both claim the same cells.
    shared.replace(secondBound + 4, 4, stream.substr(firstBound + 4, 4));
    cases.push_back({"sheets share a substream", x::compoundFile({{"Workbook", shared}}).bytes,
                     "sheet substreams overlap"});
  }
  // An .xls sheet has 256 columns, 0 to 255.
  cases.push_back({"cell beyond the last column", x::workbook({{"S", x::number(0, 300, 1)}}),
                   "sheet 'S': cell beyond the last column"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string what = openBytesError(c.bytes);
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
  }
}

// Every prefix and random byte changes of real workbooks: a result or a kvt exception.
TEST(ExcelBadInput, TruncationsAndByteFlipsNeverCrash) {
  for (const char* name : {"formulas.xls", "formulas.xlsx", "handmade.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string bytes = test::readFile(test::dataFile(std::string("excel/") + name));
    // The undamaged file must yield something first. Otherwise the rounds below could pass on a
    // fixture that was never readable.
    const std::size_t full = excel::exerciseWorkbook(bytes, excel::WorkbookFormat::Unknown);
    EXPECT_GT(full, 0u);
    // Starts with the empty file. As 97 is odd, the cuts fall at changing places within the
    // 512-byte sectors.
    for (std::size_t len = 0; len < bytes.size(); len += 97) {
      // This macro would reject a kvt exception as well, so exerciseWorkbook has to absorb those
      // itself and let out only what counts as a failure.
      EXPECT_NO_THROW(
          excel::exerciseWorkbook(bytes.substr(0, len), excel::WorkbookFormat::Unknown));
    }
    // The seed is fixed and set anew for each file, so a failing round comes back with the same
    // damage, whatever the other files did.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
      std::string damaged = bytes;
      // One to eight writes. Two may hit the same byte, or write the value already there, so a
      // round can change fewer bytes.
      const int flips = 1 + static_cast<int>(random() % 8);
      for (int k = 0; k < flips; ++k) {
        damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
      }
      EXPECT_NO_THROW(excel::exerciseWorkbook(damaged, excel::WorkbookFormat::Unknown));
    }
  }
}

// The inputs the fuzz targets saved, through the same entry point as the targets.
TEST(ExcelBadInput, SavedFuzzCorpusReplays) {
  // Goes up two levels from the test data directory, then down into the corpus. A trailing slash
  // in KVT_TEST_DATA would use up one of these levels.
  const auto corpus =
      std::filesystem::path(KVT_TEST_DATA).parent_path().parent_path() / "fuzz" / "corpus";
  const std::pair<const char*, excel::WorkbookFormat> targets[] = {
      {"fuzz_xlsx", excel::WorkbookFormat::Xlsx}, {"fuzz_xls", excel::WorkbookFormat::Xls}};
  int replayed = 0;
  for (const auto& [target, format] : targets) {
    const auto dir = corpus / target;
    // Iterating over a missing directory would throw. The assertion stops first and names the
    // path.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      EXPECT_NO_THROW(excel::exerciseWorkbook(test::readFile(entry.path()), format));
      ++replayed;
    }
  }
  // Keeps the test from passing on empty corpus directories. The count runs over both targets
  // together.
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace kvt
