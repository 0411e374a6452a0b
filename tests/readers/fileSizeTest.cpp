// SPDX-License-Identifier: GPL-3.0-or-later
// The text loader reads block by block and takes files of any size, while readers that hold a
// file whole keep their bound. The large file is sparse, so it costs no disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "readers/csvCurveLoader.h"
#include "testSupport.h"

namespace kvt {
namespace {

TEST(FileSize, OnlyReadersThatHoldAFileWholeAreBounded) {
  test::TempDir dir;
  const std::string file = dir.file("large.txt");
  const std::string head = "Time\tLoad\tDepth\n1\t2\t3\n";
  test::writeFile(file, head);
  const std::size_t size = kMaxTextFileSize + 4096;
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);

  struct Case {
    const char* name;
    std::size_t limit;
    bool opens;
  };
  const Case cases[] = {{"the bound of whole files", kMaxTextFileSize, false},
                        {"any size", kAnyFileSize, true},
                        {"a bound just above the file", size, true},
                        {"a bound just below the file", size - 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileReader reader;
    if (!c.opens) {
      try {
        reader.open(file, c.limit);
        ADD_FAILURE() << "opened";
      } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot read '" + file + "': " + std::string(std::strerror(EFBIG)));
      }
      continue;
    }
    ASSERT_TRUE(reader.open(file, c.limit));
    EXPECT_EQ(reader.sizeAtOpen(), size);
    std::string start(head.size(), '\0');
    EXPECT_EQ(reader.read(start.data(), start.size()), head.size());
    EXPECT_EQ(start, head);
    // Beyond the text the file is a hole of zero bytes.
    char far = 'x';
    EXPECT_EQ(reader.readAt(&far, 1, size - 1), 1u);
    EXPECT_EQ(far, '\0');
  }
  std::string bytes;
  EXPECT_THROW(readWholeFile(file, bytes), FileError);

  // The loader takes the file and refuses it for what it holds, not for its size.
  try {
    TCurveLoaderCSV::loadFile(file);
    ADD_FAILURE() << "zero bytes read as a table";
  } catch (const KvtError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + file + "': not a text file (it holds binary data)");
  }
}

}  // namespace
}  // namespace kvt
