// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a written file in place: a file that another program makes while the writer works is
// replaced only when the commit may replace, and temporaries of writers of this machine that
// died are removed by the next save in their folder at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "curvefiles/textFileAccess.h"
#include "platform/osFiles.h"
#include "testSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sortedEntries(const fs::path& aFolder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(aFolder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicCommit, FileThatAppearsMeanwhileIsReplacedOnlyWhenAllowed) {
  const struct {
    const char* name;
    bool before;  // the other program's file is there before the writer starts
    bool during;  // it appears while the writer writes
    TReplace replace;
    bool refused;
  } cases[] = {
      {"new file, no replacing", false, false, TReplace::never, false},
      {"appears meanwhile, no replacing", false, true, TReplace::never, true},
      {"there before, no replacing", true, false, TReplace::never, true},
      {"appears meanwhile, replacing", false, true, TReplace::existing, false},
      {"there before, replacing", true, false, TReplace::existing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.file("t.qvop");
    if (c.before) writeFile(target, "FOREIGN");
    TAtomicFileWriter writer(target);
    writer.write("ours");
    if (c.during) writeFile(target, "FOREIGN");
    if (c.refused) {
      try {
        writer.commit(nullptr, c.replace);
        ADD_FAILURE() << "committed";
      } catch (const TargetExistsError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + target + "' exists and is not replaced");
      }
    } else {
      writer.commit(nullptr, c.replace);
    }
    EXPECT_EQ(readFile(target), c.refused ? "FOREIGN" : "ours");
    EXPECT_EQ(sortedEntries(dir.path()), (std::vector<std::string>{"t.qvop"}));
  }
}

// A curve file that another program holds open without sharing (a spreadsheet, a virus
// scanner) cannot be replaced on Windows: the commit tries again for a while, then names the
// file and the reason; the file keeps its bytes and no temporary is left.
TEST(AtomicCommit, FileHeldOpenByAnotherProgramIsReportedAndLeftIntact) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX systems replace a file that another program holds open";
#else
  TempDir dir;
  const std::string target = dir.file("held.qvop");
  writeFile(target, "theirs");
  const HANDLE held = ::CreateFileW(fs::path(target).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TAtomicFileWriter writer(target);
  writer.write("ours");
  std::string message;
  try {
    writer.commit();
  } catch (const FileError& e) {
    message = e.what();
  }
  ::CloseHandle(held);
  EXPECT_EQ(message.rfind("cannot write '" + os::displayPath(target) + "': ", 0), 0u) << message;
  EXPECT_EQ(readFile(target), "theirs");
  EXPECT_EQ(sortedEntries(dir.path()), (std::vector<std::string>{"held.qvop"}));
#endif
}

#ifndef _WIN32
// A named temporary whose writer died (as under kill -9 between naming the file and moving it
// into place) is removed by the next save in the folder at once when the writer ran on this
// machine since its last start; one of another machine or an earlier start waits until it has
// rested for five minutes, and one whose writer lives stays.
TEST(AtomicCommit, TemporaryOfADeadWriterOfThisMachineIsRemovedAtOnce) {
  const std::uint32_t token = os::machineRunToken();
  if (token == 0) GTEST_SKIP() << "this system tells no run of the machine apart";
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  const std::string own = std::to_string(token);
  const std::string other = std::to_string(token == 1 ? 2 : token - 1);
  TempDir dir;
  const std::vector<std::string> removed = {".kvt-tmp~a.qvop." + dead + "-0-17-" + own + ".tmp"};
  const std::vector<std::string> kept = {
      ".kvt-tmp~a.qvop." + dead + "-1-17-" + other + ".tmp",  // another machine's or start's
      ".kvt-tmp~a.qvop." + dead + "-2-17.tmp",                // a writer that named no run
      ".kvt-tmp~a.qvop." + alive + "-3-17-" + own + ".tmp",   // a live writer's
      ".kvt-tmp~a.qvop." + dead + "-4-17-" + own + "-5.tmp",  // not of this program's form
  };
  for (const auto& f : removed) writeFile(dir.file(f), "stale");
  for (const auto& f : kept) writeFile(dir.file(f), "kept");
  TAtomicFileWriter writer(dir.file("b.qvop"));
  writer.write("b");
  writer.commit();
  std::vector<std::string> expected = kept;
  expected.push_back("b.qvop");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedEntries(dir.path()), expected);
}
#endif

}  // namespace
}  // namespace kvt::test
