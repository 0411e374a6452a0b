// SPDX-License-Identifier: GPL-3.0-or-later
// The INI layer against the disk: encodings, bad input, and crash-safe replacement of files.
#ifndef _WIN32
#include <fcntl.h>
#endif
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "curvefiles/iniFileCreator.h"
#include "curvefiles/rawIniFile.h"
#include "curvefiles/textFileAccess.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;
using test::folderEntries;
using test::joinLines;
using test::openIniText;
using test::readFile;
using test::TempDir;
using test::writeFile;

#ifdef _WIN32
// Windows files have no permission bits that could keep this process from reading one.
bool runningAsRoot() { return true; }
#else
bool runningAsRoot() { return ::geteuid() == 0; }

unsigned fileMode(const std::string& aPath) {
  struct stat st {};
  if (::stat(aPath.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

unsigned currentUmask() {
  const mode_t old = ::umask(0);
  ::umask(old);
  return old;
}
#endif

// Expects fn to throw FileError whose message names aFileName and the system text of aErrno.
template <typename F>
void expectFileError(F&& fn, const std::string& aFileName, int aErrno) {
  try {
    fn();
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(aFileName), std::string::npos) << what;
    EXPECT_NE(what.find(std::strerror(aErrno)), std::string::npos) << what;
  }
}

std::string utf16(const std::u16string& aText, bool aBigEndian) {
  std::string out = aBigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : aText) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out += aBigEndian ? hi : lo;
    out += aBigEndian ? lo : hi;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Encodings

struct EncodingCase {
  const char* name;
  std::string input;      // file bytes as found on disk
  std::string valueUtf8;  // what readStringValue("k") gives
  std::string rewritten;  // file bytes after writing "n=1" into [s]
};

TEST(IniEncoding, FileIsReadAsUtf8AndWrittenBackInItsOwnEncoding) {
  const EncodingCase cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF[s]\r\nk=gr\xC3\xBC\xC3\x9F\r\n", "gr\xC3\xBC\xC3\x9F",
       "\xEF\xBB\xBF[s]\r\nk=gr\xC3\xBC\xC3\x9F\r\nn=1\r\n\r\n"},
      {"UTF-8 without mark", "[s]\nk=\xE2\x82\xAC\n", "\xE2\x82\xAC",
       "[s]\r\nk=\xE2\x82\xAC\r\nn=1\r\n\r\n"},
      {"Windows-1252", "[s]\nk=\x80\xE4\x81\n", "\xE2\x82\xAC\xC3\xA4\xC2\x81",
       "[s]\r\nk=\x80\xE4\x81\r\nn=1\r\n\r\n"},
      {"UTF-16 LE", utf16(u"[s]\r\nk=\u00E4\u20AC\U0001F600\r\n", false),
       "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
       utf16(u"[s]\r\nk=\u00E4\u20AC\U0001F600\r\nn=1\r\n\r\n", false)},
      {"UTF-16 BE", utf16(u"[s]\nk=\u00E4\n", true), "\xC3\xA4",
       utf16(u"[s]\r\nk=\u00E4\r\nn=1\r\n\r\n", true)},
      {"UTF-16 with a lone surrogate",
       utf16(u"[s]\nk=a\xD800"
             u"b\n",
             false),
       "a\xEF\xBF\xBD"
       "b",
       utf16(u"[s]\r\nk=a\uFFFDb\r\nn=1\r\n\r\n", false)},
  };
  TempDir dir;
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = openIniText(dir, "e.ini", c.input);
    ini->setActiveSection("s");
    EXPECT_EQ(ini->readStringValue("k", ""), c.valueUtf8);
    ini->writeIntegerValue("n", 1);
    ini->write2Disk();
    EXPECT_EQ(readFile(dir.file("e.ini")), c.rewritten);
  }
}

TEST(IniEncoding, Windows1252FileTurnsUnrepresentableCharactersIntoQuestionMarks) {
  TempDir dir;
  auto ini = openIniText(dir, "w.ini", "[s]\r\nk=\xE9\r\n");
  ini->setActiveSection("s");
  ini->writeStringValue("u", "\xC3\xBC \xE2\x82\xAC \xE2\x9C\x93 \xD0\x96");  // ü € ✓ Ж
  ini->write2Disk();
  EXPECT_EQ(readFile(dir.file("w.ini")), "[s]\r\nk=\xE9\r\nu=\xFC \x80 ? ?\r\n\r\n");
}

TEST(IniEncoding, NewFileIsUtf8WithoutMarkAndBackupIsAlwaysEightBit) {
  TempDir dir;
  auto fresh = createIniFile(dir.file("new.ini"));
  fresh->setActiveSection("s");
  fresh->writeStringValue("k", "\xC3\xA4");
  fresh->write2Disk();
  EXPECT_EQ(readFile(dir.file("new.ini")), "[s]\r\nk=\xC3\xA4\r\n\r\n");

  // A UTF-16 document backs up as UTF-8 without mark; a Windows-1252 one as Windows-1252.
  auto wide = openIniText(dir, "wide.ini", utf16(u"[s]\r\nk=\u00E4\r\n", false));
  wide->createBackup(".bak");
  EXPECT_EQ(readFile(dir.file("wide.ini.bak")), "[s]\r\nk=\xC3\xA4\r\n\r\n");
  EXPECT_EQ(wide->getFileName(), dir.file("wide.ini"));

  auto narrow = openIniText(dir, "narrow.ini", "[s]\r\nk=\xE4\r\n");
  narrow->createBackup("~");
  EXPECT_EQ(readFile(dir.file("narrow.ini~")), "[s]\r\nk=\xE4\r\n\r\n");
}

// ---------------------------------------------------------------------------------------------
// Bad and unusual input

TEST(IniInput, MissingAndEmptyFilesGiveEmptyDocuments) {
  TempDir dir;
  auto missing = createIniFile(dir.file("missing.ini"));
  EXPECT_TRUE(missing->getData().empty());
  EXPECT_FALSE(fs::exists(dir.file("missing.ini")));  // opening writes nothing
  auto inMissingFolder = createIniFile(dir.file("no/such/folder.ini"));
  EXPECT_TRUE(inMissingFolder->getData().empty());

  auto empty = openIniText(dir, "empty.ini", "");
  EXPECT_TRUE(empty->getData().empty());
  empty->write2Disk();
  EXPECT_EQ(readFile(dir.file("empty.ini")), "");
  auto onlyMark = openIniText(dir, "mark.ini", "\xEF\xBB\xBF");
  EXPECT_TRUE(onlyMark->getData().empty());
}

TEST(IniInput, FolderRaisesFileError) {
  TempDir dir;
  fs::create_directory(dir.file("folder.ini"));
  expectFileError([&] { createIniFile(dir.file("folder.ini")); }, dir.file("folder.ini"), EISDIR);
}

TEST(IniInput, UnreadableFileRaisesFileError) {
  if (runningAsRoot()) GTEST_SKIP() << "permissions do not apply to root";
  TempDir dir;
  writeFile(dir.file("locked.ini"), "[s]\r\nk=1\r\n");
  fs::permissions(dir.file("locked.ini"), fs::perms::none);
  expectFileError([&] { createIniFile(dir.file("locked.ini")); }, dir.file("locked.ini"), EACCES);
}

TEST(IniInput, BinaryGarbageParsesAndSurvivesARoundTrip) {
  std::mt19937 random(12345);
  std::string garbage(1 << 20, '\0');
  const char specials[] = "[]=;\r\n \t";
  for (char& c : garbage) {
    const unsigned r = random();
    c = (r & 3) == 0 ? specials[(r >> 8) % (sizeof specials - 1)] : static_cast<char>(r >> 16);
  }
  TempDir dir;
  auto ini = openIniText(dir, "garbage.ini", garbage);
  const auto firstText = ini->getData();
  ini->write2Disk();
  // What was written reads back as the same document.
  auto again = createIniFile(dir.file("garbage.ini"));
  EXPECT_EQ(again->getData(), firstText);
}

TEST(IniInput, HugeSingleLineIsReadAsOneValue) {
  constexpr std::size_t kLength = 200u << 20;
  std::string text = "[s]\r\nk=";
  text.append(kLength, 'x');
  text += "\r\nafter=1";
  TempDir dir;
  writeFile(dir.file("huge.ini"), text);
  text.clear();
  text.shrink_to_fit();
  auto ini = createIniFile(dir.file("huge.ini"));
  ini->setActiveSection("s");
  EXPECT_EQ(ini->readStringValue("k", "").size(), kLength);
  EXPECT_EQ(ini->readIntegerValue("after", 0), 1);
}

TEST(IniInput, ManyLinesEndingInBareCrAreSplitInOnePass) {
  // One line end kind must not make the search for the other rescan the rest of the file.
  std::string text = "[s]\r";
  for (int i = 0; i < 300000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r";
  text += "last=1\n";
  TempDir dir;
  auto ini = openIniText(dir, "cr.ini", text);
  ini->setActiveSection("s");
  EXPECT_EQ(ini->getSectionKeys().size(), 300001u);
  EXPECT_EQ(ini->readIntegerValue("k299999", 0), 299999);
  EXPECT_EQ(ini->readIntegerValue("last", 0), 1);
}

// ---------------------------------------------------------------------------------------------
// Writing files

TEST(IniWrite, RenameFileWritesTheNewNameAndLeavesTheOldFile) {
  TempDir dir;
  auto ini = openIniText(dir, "old.ini", "[s]\r\nk=1\r\n");
  ini->setActiveSection("s");
  ini->writeIntegerValue("k", 2);
  ini->renameFile(dir.file("new.ini"));
  EXPECT_EQ(ini->getFileName(), dir.file("new.ini"));
  ini->write2Disk();
  EXPECT_EQ(readFile(dir.file("old.ini")), "[s]\r\nk=1\r\n");
  EXPECT_EQ(readFile(dir.file("new.ini")), "[s]\r\nk=2\r\n\r\n");
  EXPECT_EQ(folderEntries(dir.path().string()), (std::vector<std::string>{"new.ini", "old.ini"}));
}

TEST(IniWrite, RepeatedSectionIsGoneFromTheWrittenFile) {
  TempDir dir;
  auto ini = openIniText(dir, "r.ini", "[a]\r\nx=1\r\n[a]\r\nx=2\r\ny=3\r\n[b]\r\n");
  ini->write2Disk();
  EXPECT_EQ(readFile(dir.file("r.ini")), "[a]\r\nx=1\r\n\r\n[b]\r\n\r\n");
}

TEST(IniWrite, KeepsThePermissionBitsOfTheFileItReplaces) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits";
#else
  TempDir dir;
  auto fresh = createIniFile(dir.file("fresh.ini"));
  fresh->write2Disk();
  EXPECT_EQ(fileMode(dir.file("fresh.ini")), 0666u & ~currentUmask());

  writeFile(dir.file("kept.ini"), "[s]\r\n");
  ASSERT_EQ(::chmod(dir.file("kept.ini").c_str(), 0640), 0);
  auto ini = createIniFile(dir.file("kept.ini"));
  ini->setActiveSection("s");
  ini->writeIntegerValue("k", 1);
  ini->write2Disk();
  EXPECT_EQ(fileMode(dir.file("kept.ini")), 0640u);
  EXPECT_EQ(readFile(dir.file("kept.ini")), "[s]\r\nk=1\r\n\r\n");
#endif
}

// A write prepared but not committed is invisible: the target keeps its old bytes (or stays
// absent) and the folder holds no further entry, also after the writer is dropped. Committed
// into a folder batch, the file is in place at once, with the old file's permission bits.
TEST(IniWrite, UncommittedWriteShowsNothingUntilItsCommit) {
#ifdef _WIN32
  GTEST_SKIP() << "checks permission bits, which Windows files do not have";
#else
  struct Case {
    const char* name;
    bool existing;
  };
  for (const Case& c : {Case{"new.ini", false}, Case{"old.ini", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string original = "[keep]\r\nk=old\r\n";
    std::vector<std::string> before;
    if (c.existing) {
      writeFile(dir.file(c.name), original);
      ASSERT_EQ(::chmod(dir.file(c.name).c_str(), 0640), 0);
      before.push_back(c.name);
    }
    TUVOIniDiskFile ini;
    ini.createFile(dir.file(c.name));
    ini.setActiveSection("s");
    ini.writeIntegerValue("k", 1);
    const std::string expected =
        (c.existing ? original + "\r\n" : std::string()) + "[s]\r\nk=1\r\n\r\n";

    ini.writeUncommitted().reset();  // prepared, then dropped
    EXPECT_EQ(folderEntries(dir.path().string()), before);
    if (c.existing) {
      EXPECT_EQ(readFile(dir.file(c.name)), original);
    }

    {
      TFolderSyncBatch folders;
      std::unique_ptr<TAtomicFileWriter> pending = ini.writeUncommitted();
      EXPECT_EQ(folderEntries(dir.path().string()), before);
      pending->commit(&folders);
      EXPECT_EQ(folderEntries(dir.path().string()), std::vector<std::string>{c.name});
      EXPECT_EQ(readFile(dir.file(c.name)), expected);
      folders.syncAll();
    }
    EXPECT_EQ(fileMode(dir.file(c.name)), c.existing ? 0640u : 0666u & ~currentUmask());
    EXPECT_EQ(readFile(dir.file(c.name)), expected);
  }
#endif
}

TEST(IniWrite, SymbolicLinkStaysAndItsTargetIsReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows (and MinGW cannot make them)";
#else
  TempDir dir;
  writeFile(dir.file("target.ini"), "[s]\r\n");
  fs::create_symlink("target.ini", dir.file("link.ini"));
  auto ini = createIniFile(dir.file("link.ini"));
  ini->setActiveSection("s");
  ini->writeIntegerValue("k", 1);
  ini->write2Disk();
  EXPECT_TRUE(fs::is_symlink(dir.file("link.ini")));
  EXPECT_EQ(readFile(dir.file("target.ini")), "[s]\r\nk=1\r\n\r\n");
#endif
}

TEST(IniWrite, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only folder does not stop new files on Windows";
#else
  TempDir dir;
  const std::string original = "[keep]\r\nk=old\r\n";
  writeFile(dir.file("a.ini"), original);
  auto ini = createIniFile(dir.file("a.ini"));
  ini->setActiveSection("keep");
  ini->writeStringValue("k", "new");

  // A folder in the way of the target name.
  fs::create_directory(dir.file("folder.ini"));
  ini->renameFile(dir.file("folder.ini"));
  expectFileError([&] { ini->write2Disk(); }, dir.file("folder.ini"), EISDIR);
  EXPECT_TRUE(fs::is_directory(dir.file("folder.ini")));
  ini->renameFile(dir.file("a.ini"));

  // A folder that does not exist.
  ini->renameFile(dir.file("gone/a.ini"));
  expectFileError([&] { ini->write2Disk(); }, dir.file("gone/a.ini"), ENOENT);
  ini->renameFile(dir.file("a.ini"));

  // A folder that takes no new files.
  if (!runningAsRoot()) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    expectFileError([&] { ini->write2Disk(); }, dir.file("a.ini"), EACCES);
    expectFileError([&] { ini->createBackup(".bak"); }, dir.file("a.ini.bak"), EACCES);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
  EXPECT_EQ(readFile(dir.file("a.ini")), original);
  EXPECT_EQ(folderEntries(dir.path().string()), (std::vector<std::string>{"a.ini", "folder.ini"}));

  // The document is unchanged and can still be written.
  ini->write2Disk();
  EXPECT_EQ(readFile(dir.file("a.ini")), "[keep]\r\nk=new\r\n\r\n");
#endif
}

TEST(IniWrite, DiskFullMidwayLeavesTheOldFileAndNoTemporaryFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit for a process (setrlimit)";
#else
  // A file size limit in a child process makes write() fail with EFBIG after the first
  // blocks, as a full disk would fail with ENOSPC.
  TempDir dir;
  const std::string original = "[keep]\r\nk=old\r\n";
  writeFile(dir.file("full.ini"), original);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      auto ini = createIniFile(dir.file("full.ini"));
      ini->setActiveSection("big");
      for (int i = 0; i < 200000; ++i) ini->writeIntegerValue("key_" + std::to_string(i), i);
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{256 * 1024, 256 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ini->write2Disk();
      code = 2;  // no error
    } catch (const FileError& e) {
      const std::string what = e.what();
      code = what.find(dir.file("full.ini")) != std::string::npos &&
                     what.find(std::strerror(EFBIG)) != std::string::npos
                 ? 0
                 : 3;
    } catch (...) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no error, 3: message without file or reason";
  EXPECT_EQ(readFile(dir.file("full.ini")), original);
  EXPECT_EQ(folderEntries(dir.path().string()), (std::vector<std::string>{"full.ini"}));
#endif
}

// A writer that dies before commit (as under kill -9) leaves no temporary file behind, and
// named temporary files that dead writers of this program left at least five minutes ago are
// removed by the first save in the folder; anything else in the folder stays: files of live
// writers, fresh ones, and those of other programs that look alike.
TEST(IniWrite, DyingWriterLeavesNothingAndStaleTemporaryFilesAreRemoved) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork";
#else
  TempDir dir;
  const std::string original = "[keep]\r\nk=old\r\n";
  for (const char* name : {"a.ini", "new.ini"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "a.ini") writeFile(dir.file(name), original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TAtomicFileWriter writer(dir.file(name));
      writer.write(std::string(1 << 20, 'x'));
      ::_exit(0);  // no commit, no destructor
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
  }
  EXPECT_EQ(folderEntries(dir.path().string()), (std::vector<std::string>{"a.ini"}));
  EXPECT_EQ(readFile(dir.file("a.ini")), original);

  // A process id that is surely gone: a child that has been waited for.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {".kvt-tmp~a.ini." + dead + "-0-123456.tmp",
                                          ".kvt-tmp~other.qvop." + dead + "-12-7.tmp"};
  const std::vector<std::string> kept = {
      ".kvt-tmp~a.ini." + alive + "-0-1.tmp",  // a live writer's
      ".kvt-tmp~a.ini." + dead + "-0.tmp",     // not of this program's form
      ".kvt-tmp~." + dead + "-0-1.tmp",        // no name
      ".kvt-tmp~a.ini." + dead + "-0-1.tmp.bak",
      ".a.ini." + dead + "-0-1.tmp",         // another program's
      ".thesis.docx.99999-1-2.tmp",          // another program's
      "kvt-tmp~a.ini." + dead + "-0-1.tmp",  // not hidden
  };
  const std::string fresh = ".kvt-tmp~c.ini." + dead + "-3-4.tmp";  // its writer may be elsewhere
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(6);
  for (const std::string& f : stale) writeFile(dir.file(f), "stale");
  for (const std::string& f : kept) writeFile(dir.file(f), "kept");
  for (const auto& f : stale) fs::last_write_time(dir.file(f), longAgo);
  for (const auto& f : kept) fs::last_write_time(dir.file(f), longAgo);
  writeFile(dir.file(fresh), "fresh");
  auto ini = createIniFile(dir.file("b.ini"));
  ini->setActiveSection("s");
  ini->writeIntegerValue("n", 1);
  ini->write2Disk();
  std::vector<std::string> expected = kept;
  expected.push_back(fresh);
  expected.push_back("a.ini");
  expected.push_back("b.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(dir.path().string()), expected);
  EXPECT_EQ(readFile(dir.file("b.ini")), "[s]\r\nn=1\r\n\r\n");

  // The folder is looked through once per run: a stale file that turns up later stays until
  // the next run (or an explicit clean-up).
  writeFile(dir.file(stale[0]), "stale");
  fs::last_write_time(dir.file(stale[0]), longAgo);
  ini->writeIntegerValue("n", 2);
  ini->write2Disk();
  EXPECT_TRUE(fs::exists(dir.file(stale[0])));
  removeStaleTemporaryFiles(dir.path().string());
  EXPECT_FALSE(fs::exists(dir.file(stale[0])));
#endif
}

// A Windows-1252 file whose only bytes that are no UTF-8 sit in lines the reader drops: the
// rewritten file must still read as Windows-1252, or "Ã©" would come back as "é".
TEST(IniEncoding, Windows1252FileStaysWindows1252WhenItsEvidenceSitsInADroppedLine) {
  struct Case {
    const char* name;
    std::string input;
    std::string rewritten;
  };
  const Case cases[] = {
      // The bytes of the robustness sample ini-cp1252-comment.ini.
      {"comment after the value", "[a]\r\nk=\xC3\xA9\r\n;\xFC\r\n",
       ";\xFC\r\n[a]\r\nk=\xC3\xA9\r\nn=1\r\n\r\n"},
      {"text before the first section", "caf\xE9 notes\n[a]\nk=\xC3\xA9\n",
       "; caf\xE9 notes\r\n[a]\r\nk=\xC3\xA9\r\nn=1\r\n\r\n"},
      {"line under a repeated section", "[a]\nk=\xC3\xA9\n[A]\nx=\xFC\n",
       "; x=\xFC\r\n[a]\r\nk=\xC3\xA9\r\nn=1\r\n\r\n"},
      // Nothing kept tells the encodings apart, or something kept already does: no extra line.
      {"only ASCII kept", "[a]\r\nk=plain\r\n;\xFC\r\n", "[a]\r\nk=plain\r\nn=1\r\n\r\n"},
      {"kept text is no UTF-8 itself", "[a]\r\nk=\xE9\r\n;\xFC\r\n",
       "[a]\r\nk=\xE9\r\nn=1\r\n\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = openIniText(dir, "w.ini", c.input);
    ini->setActiveSection("a");
    const std::string before = ini->readStringValue("k", "");
    ini->writeIntegerValue("n", 1);
    ini->write2Disk();
    EXPECT_EQ(readFile(dir.file("w.ini")), c.rewritten);
    // Read again (and rewritten again): the same value, the same bytes.
    auto again = createIniFile(dir.file("w.ini"));
    again->setActiveSection("a");
    EXPECT_EQ(again->readStringValue("k", ""), before);
    again->write2Disk();
    EXPECT_EQ(readFile(dir.file("w.ini")), c.rewritten);
  }
}

// Reading with sections to replace gives the document that reading and then deleting them
// gives, also for the awkward places a section header can hide in.
TEST(IniInput, ReplacedSectionsArePassedOverAsIfDeleted) {
  const std::string inputs[] = {
      "[keep]\r\na=1\r\n[curve]\r\nload_0=1\r\nload_1=2\r\n[tail]\r\nz=9\r\n",
      "[curve]\nv=[not a header\nw=x]\n  [ Tail ]  \nz=9\n",
      "[curve]\rk=1\r[positions]\rp=2\r[keep]\rk=3\r",
      "[keep]\na=1\n[CURVE]\n;c\n[curve]\nagain=1\n[keep]\nb=2\n[other]\n[indenter]\nx=1",
      "pre\n[curve]\nk=1\n\t[x]y\n[z]\n",
      "[curve]",
      "[curve]\n[indenter]\n",
      "[a]\nk=[b]\n[curve]\n x [c] \n",
  };
  const std::vector<std::string_view> replaced = {"curve", "positions", "indenter"};
  TempDir dir;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    writeFile(dir.file("r.ini"), input);
    auto reference = createIniFile(dir.file("r.ini"));
    for (std::string_view name : replaced) {
      reference->setActiveSection(name);
      reference->deleteSection();
    }
    TUVOIniDiskFile passed;
    passed.createFileReplacing(dir.file("r.ini"), replaced);
    EXPECT_EQ(joinLines(passed.getData()), joinLines(reference->getData()));
    EXPECT_EQ(joinLines(passed.getSectionNames()), joinLines(reference->getSectionNames()));
  }
}

}  // namespace
}  // namespace kvt
