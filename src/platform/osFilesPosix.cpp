// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system layer on Linux and other POSIX systems.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/osFiles.h"

namespace kvt::os {

namespace {

// Carries out the file, folder, process and memory calls of kvt::os with POSIX and Linux system
// calls. Files are handled as bare descriptors that the caller opens here, passes back in and
// closes, so nothing is kept between calls but the token of machineRunToken. Where an error code
// is the result, it is the errno of the failing call, read before another call can overwrite it. A
// file from createUnnamedFile gets its name from nameUnnamedFile while it is still open; where
// that way fails, createNewFile and moveIntoPlace lead to the same end.
void fill(const struct stat& aSt, TFileStatus& aStatus) {
  aStatus.kind = S_ISREG(aSt.st_mode)   ? TFileKind::regular
                 : S_ISDIR(aSt.st_mode) ? TFileKind::folder
                 : S_ISLNK(aSt.st_mode) ? TFileKind::link
                                        : TFileKind::other;
  aStatus.size = static_cast<std::uint64_t>(aSt.st_size);
  aStatus.modifiedSeconds = static_cast<std::int64_t>(aSt.st_mtime);
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  aStatus.permissions = static_cast<unsigned>(aSt.st_mode & 07777);
}

}  // namespace

std::string displayPath(const std::string& aPath) { return aPath; }

int statusOf(const std::string& aPath, TFileStatus& aStatus, bool aFollowLinks) {
  // Reset first, so that a failed call leaves kind none and size 0 instead of the values of an
  // earlier call.
  aStatus = TFileStatus();
  struct stat st {};
  const int result = aFollowLinks ? ::stat(aPath.c_str(), &st) : ::lstat(aPath.c_str(), &st);
  if (result != 0) return errno;
  fill(st, aStatus);
  return 0;
}

int statusOf(int aFd, TFileStatus& aStatus) {
  aStatus = TFileStatus();
  struct stat st {};
  if (::fstat(aFd, &st) != 0) return errno;
  fill(st, aStatus);
  return 0;
}

bool identityOf(const std::string& aPath, TFileIdentity& aIdentity) {
  struct stat st {};
  if (::stat(aPath.c_str(), &st) != 0) return false;
  aIdentity.volume = static_cast<std::uint64_t>(st.st_dev);
  aIdentity.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool mayWrite(const std::string& aPath) {
  // errno is looked at only after access has failed, so a value left by an earlier call cannot
  // count.
  return ::access(aPath.c_str(), W_OK) == 0 || errno == ETXTBSY;
}

std::string resolvedLink(const std::string& aPath) {
  struct stat st {};
  if (::lstat(aPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    // realpath follows a whole chain of links; it fails on a dangling one, and aPath goes back
    // unchanged.
    if (::realpath(aPath.c_str(), resolved) != nullptr) return resolved;
  }
  return aPath;
}

std::string linkText(const std::string& aPath) {
  char text[PATH_MAX];
  const ssize_t size = ::readlink(aPath.c_str(), text, sizeof text);
  // readlink writes no terminating NUL, so the text is built from the returned length.
  return size < 0 ? std::string() : std::string(text, static_cast<std::size_t>(size));
}

int openForReading(const std::string& aPath, int& aFd) {
  // O_NONBLOCK: a FIFO without a writer would block the open; O_NOCTTY: a terminal never
  // becomes the controlling one.
  aFd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  return aFd < 0 ? errno : 0;
}

int readSome(int aFd, char* aData, std::size_t aCount, std::size_t& aGot) {
  for (;;) {
    const ssize_t got = ::read(aFd, aData, aCount);
    if (got < 0) {
      if (errno == EINTR) continue;
      aGot = 0;
      return errno;
    }
    // This may be less than aCount, as from a pipe; a caller that needs more has to call again
    // until aGot is 0.
    aGot = static_cast<std::size_t>(got);
    return 0;
  }
}

int readAt(int aFd, char* aData, std::size_t aCount, std::uint64_t aOffset, std::size_t& aGot) {
  for (;;) {
    const ssize_t got = ::pread(aFd, aData, aCount, static_cast<off_t>(aOffset));
    if (got < 0) {
      if (errno == EINTR) continue;
      aGot = 0;
      return errno;
    }
    aGot = static_cast<std::size_t>(got);
    return 0;
  }
}

int writeAll(int aFd, const char* aData, std::size_t aCount) {
  while (aCount > 0) {
    const ssize_t done = ::write(aFd, aData, aCount);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take only a part: with 60 of 100 bytes taken, the next round starts at byte 60
    // with 40 left.
    aData += done;
    aCount -= static_cast<std::size_t>(done);
  }
  return 0;
}

void startWriteback(int aFd, std::uint64_t aOffset, std::uint64_t aCount) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(aFd, static_cast<off_t>(aOffset), static_cast<off_t>(aCount),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)aFd;
  (void)aOffset;
  (void)aCount;
#endif
}

int setPermissions(int aFd, unsigned aMode) {
  return ::fchmod(aFd, static_cast<mode_t>(aMode)) == 0 ? 0 : errno;
}

int syncData(int aFd) { return ::fsync(aFd) == 0 ? 0 : errno; }

int closeFile(int aFd) { return ::close(aFd) == 0 ? 0 : errno; }

int createUnnamedFile(const std::string& aFolder, int& aFd) {
#ifdef O_TMPFILE
  // 0666 lets the umask decide the bits of a new file, as for any other file.
  aFd = ::open(aFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  return aFd < 0 ? errno : 0;
#else
  (void)aFolder;
  aFd = -1;
  return ENOSYS;
#endif
}

int nameUnnamedFile(int aFd, const std::string& aPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(aFd);
  // The /proc entry is a symbolic link to the open file; AT_SYMLINK_FOLLOW makes linkat name the
  // file behind it, not the entry itself.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, aPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int err = errno;
#ifdef AT_EMPTY_PATH
  if (err == ENOENT) {  // no /proc: the same by the descriptor (needs more privileges)
    if (::linkat(aFd, "", AT_FDCWD, aPath.c_str(), AT_EMPTY_PATH) == 0) return 0;
    err = errno;
  }
#endif
  return err;
}

int createNewFile(const std::string& aPath, int& aFd) {
  // O_EXCL makes the check and the creation one step: of two processes trying the same name, one
  // gets the file and the other EEXIST.
  aFd = ::open(aPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return aFd < 0 ? errno : 0;
}

int moveIntoPlace(const std::string& aFrom, const std::string& aTo, bool aReplace) {
  // rename is atomic: a program opening aTo meets the old file or the new one, never a gap. Both
  // paths must lie on one file system, or it fails with EXDEV.
  if (aReplace) return ::rename(aFrom.c_str(), aTo.c_str()) == 0 ? 0 : errno;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, aFrom.c_str(), AT_FDCWD, aTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These three say that the flag is not supported and lead on to link below; any other error,
  // EEXIST above all, is the final answer.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // A file system without the flag: a second name, which fails on an existing one, then the
  // first name removed.
  if (::link(aFrom.c_str(), aTo.c_str()) != 0) return errno;
  ::unlink(aFrom.c_str());
  return 0;
}

int removeFile(const std::string& aPath) { return ::unlink(aPath.c_str()) == 0 ? 0 : errno; }

// Syncing a file does not cover its entry in the folder, so the folder itself is opened and
// synced.
void syncFolder(const std::string& aFolder) noexcept {
  const int dirFd = ::open(aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

std::vector<std::string> folderEntryNames(const std::string& aFolder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(aFolder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The name is copied because the next readdir may overwrite the entry it points into.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processIsGone(long aProcessId) {
  // Signal 0 sends nothing and only checks the target. EPERM means that the process runs under
  // another user, so ESRCH alone counts as gone. Ids of 0 and below would address process groups
  // and give false.
  return aProcessId > 0 && ::kill(static_cast<pid_t>(aProcessId), 0) != 0 && errno == ESRCH;
}

std::uint32_t machineRunToken() {
  static const std::uint32_t token = [] {
    // The kernel's random id of this boot; FNV-1a of its text.
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string id;
    if (!std::getline(file, id) || id.empty()) return std::uint32_t{0};
    std::uint32_t hash = 2166136261u;
    // The cast keeps a char above 127 from being sign-extended before the xor.
    for (const char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // 0 is reserved for "unknown", so a hash that comes out as 0 becomes 1.
    return hash == 0 ? std::uint32_t{1} : hash;
  }();
  return token;
}

std::string userConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over and HOME decides.
  if (config != nullptr && *config == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config";
  return std::string();
}

std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path);
  if (size <= 0) return std::string();
  std::string text(path, static_cast<std::size_t>(size));
  const auto slash = text.find_last_of('/');
  // "/usr/bin/tool" gives "/usr/bin"; for "/tool" the slash at 0 is kept, since an empty text
  // would mean "unknown".
  return slash == std::string::npos ? std::string() : text.substr(0, slash == 0 ? 1 : slash);
}

char regionalDecimalSeparator() { return '\0'; }

void* allocateAligned(std::size_t aAlignment, std::size_t aBytes) noexcept {
  return std::aligned_alloc(aAlignment, aBytes);
}

void releaseAligned(void* aData) noexcept { std::free(aData); }

const char* mapFile(int aFd, std::size_t aSize) noexcept {
  // mmap refuses a length of 0, so an empty file counts as one that cannot be mapped.
  if (aSize == 0) return nullptr;
  void* mapped = ::mmap(nullptr, aSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, aFd, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<const char*>(mapped);
}

void unmapFile(const char* aData, std::size_t aSize) noexcept {
  if (aData != nullptr) ::munmap(const_cast<char*>(aData), aSize);
}

void adviseHugePages(void* aData, std::size_t aSize, std::size_t aPageSize) noexcept {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(aData);
  // Rounds the start up and the end down to whole pages; the masks need aPageSize to be a power of
  // two. With pages of 4096, a start of 5000 and 10000 bytes, first is 8192 and last 12288: one
  // page. With 3000 bytes last is 4096, below first, and nothing is advised.
  const std::uintptr_t first = (begin + aPageSize - 1) & ~(aPageSize - 1);
  const std::uintptr_t last = (begin + aSize) & ~(aPageSize - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)aData;
  (void)aSize;
  (void)aPageSize;
#endif
}

std::vector<std::string> commandLineArguments(int aArgc, char** aArgv) {
  // Leaves out the program name; the test keeps the range valid when aArgc is 0.
  return std::vector<std::string>(aArgv + (aArgc > 0 ? 1 : 0), aArgv + aArgc);
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void useBinaryStandardOutput() {}

}  // namespace kvt::os

#endif
