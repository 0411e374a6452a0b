// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system layer: moves that replace or refuse, file identity through other
// names, status kinds, folder listings, and whether a process is gone.
#include "platform/osFiles.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// A move into place either replaces the target or, without aReplace, refuses an existing one
// with EEXIST and leaves both files as they were.
TEST(OsFiles, MoveIntoPlaceReplacesOrRefusesAnExistingTarget) {
  const struct {
    const char* name;
    bool targetExists;
    bool replace;
    int result;
    const char* target;  // the target's bytes afterwards
    bool sourceLeft;
  } cases[] = {
      {"new name, replacing", false, true, 0, "new", false},
      {"new name, not replacing", false, false, 0, "new", false},
      {"existing name, replacing", true, true, 0, "new", false},
      {"existing name, not replacing", true, false, EEXIST, "old", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir.file("from"), "new");
    if (c.targetExists) writeFile(dir.file("to"), "old");
    EXPECT_EQ(os::moveIntoPlace(dir.file("from"), dir.file("to"), c.replace), c.result);
    EXPECT_EQ(readFile(dir.file("to")), c.target);
    EXPECT_EQ(fs::exists(dir.file("from")), c.sourceLeft);
  }
}

// A file read through another name is the same file; two files of equal bytes are not.
TEST(OsFiles, IdentityFollowsTheFileNotItsName) {
  TempDir dir;
  writeFile(dir.file("a"), "x");
  writeFile(dir.file("b"), "x");
  fs::create_directory(dir.path() / "sub");
  os::TFileIdentity a;
  os::TFileIdentity viaFolder;
  os::TFileIdentity b;
  ASSERT_TRUE(os::identityOf(dir.file("a"), a));
  ASSERT_TRUE(os::identityOf((dir.path() / "sub" / ".." / "a").string(), viaFolder));
  ASSERT_TRUE(os::identityOf(dir.file("b"), b));
  EXPECT_EQ(a, viaFolder);
  EXPECT_NE(a, b);
  std::error_code error;
  fs::create_hard_link(dir.file("a"), dir.file("hard"), error);
  if (!error) {
    os::TFileIdentity hard;
    ASSERT_TRUE(os::identityOf(dir.file("hard"), hard));
    EXPECT_EQ(a, hard);
  }
  os::TFileIdentity missing;
  EXPECT_FALSE(os::identityOf(dir.file("none"), missing));
}

TEST(OsFiles, StatusTellsFilesFoldersAndMissingNamesApart) {
  TempDir dir;
  writeFile(dir.file("f"), "12345");
  fs::create_directory(dir.path() / "d");
  os::TFileStatus status;
  ASSERT_EQ(os::statusOf(dir.file("f"), status), 0);
  EXPECT_EQ(status.kind, os::TFileKind::regular);
  EXPECT_EQ(status.size, 5u);
  ASSERT_EQ(os::statusOf(dir.file("d"), status), 0);
  EXPECT_EQ(status.kind, os::TFileKind::folder);
  EXPECT_EQ(os::statusOf(dir.file("none"), status), ENOENT);
  EXPECT_EQ(status.kind, os::TFileKind::none);
  // A folder opened as a file is named as a folder, not as a denied file.
  int fd = -1;
  if (const int error = os::openForReading(dir.file("d"), fd); error != 0) {
    EXPECT_EQ(error, EISDIR);
  } else {
    ASSERT_EQ(os::statusOf(fd, status), 0);
    EXPECT_EQ(status.kind, os::TFileKind::folder);
    os::closeFile(fd);
  }
  std::vector<std::string> names = os::folderEntryNames(dir.path().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d", "f"}));
}

// Reads at an offset leave the read position where it was.
TEST(OsFiles, ReadAtLeavesTheReadPosition) {
  TempDir dir;
  writeFile(dir.file("f"), "abcdef");
  int fd = -1;
  ASSERT_EQ(os::openForReading(dir.file("f"), fd), 0);
  char buffer[8] = {};
  std::size_t got = 0;
  ASSERT_EQ(os::readSome(fd, buffer, 2, got), 0);
  EXPECT_EQ(std::string(buffer, got), "ab");
  ASSERT_EQ(os::readAt(fd, buffer, 3, 3, got), 0);
  EXPECT_EQ(std::string(buffer, got), "def");
  ASSERT_EQ(os::readSome(fd, buffer, 8, got), 0);
  EXPECT_EQ(std::string(buffer, got), "cdef");
  os::closeFile(fd);
}

TEST(OsFiles, ProcessIsGoneOnlyWhenItEnded) {
  EXPECT_FALSE(os::processIsGone(os::currentProcessId()));
  EXPECT_FALSE(os::processIsGone(0));
#ifdef _WIN32
  GTEST_SKIP() << "a process that surely ended needs fork";
#else
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(os::processIsGone(child));
#endif
}

}  // namespace
}  // namespace kvt::test
