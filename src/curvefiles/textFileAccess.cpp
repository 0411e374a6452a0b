// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/textFileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include "model/exceptions.h"
#include "model/largeBuffers.h"

namespace kvt {

namespace {

[[noreturn]] void throwFileError(const char* aWhat, const std::string& aFileName, int aErrno) {
  throw FileError(describeFileError(aWhat, aFileName, aErrno));
}

std::string folderOf(const std::string& aPath) {
  const auto slash = aPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return aPath.substr(0, slash);
}

std::string baseNameOf(const std::string& aPath) {
  const auto slash = aPath.find_last_of('/');
  return slash == std::string::npos ? aPath : aPath.substr(slash + 1);
}

// A symbolic link is replaced through its target, so the link itself survives the rename.
std::string resolveTarget(const std::string& aFileName) {
  struct stat st {};
  if (::lstat(aFileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(aFileName.c_str(), resolved) != nullptr) return resolved;
  }
  return aFileName;
}

// Makes a rename or link in the folder durable; a folder that cannot be synced is no error of
// the file.
void syncFolder(const std::string& aFolder) {
  const int dirFd = ::open(aFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

// The start of every temporary file name of this program, so that no other program's file is
// taken for one.
constexpr std::string_view kTemporaryPrefix = ".kvt-tmp~";

// A temporary file of a writer that is gone is removed only when it has not changed for this
// long: a writer on another machine sharing the folder has a process id that means nothing
// here, and it writes its file without a pause that long.
constexpr long kStaleTemporaryAgeSeconds = 300;

// "<prefix>NAME.PID-N-R.tmp" beside the target.
std::string temporaryNameFor(const std::string& aTarget) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  return folderOf(aTarget) + "/" + std::string(kTemporaryPrefix) + baseNameOf(aTarget) + "." +
         std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() % 1000000) + ".tmp";
}

// The writer's process id when aName is a temporary file name of this program
// ("<prefix>NAME.PID-N-R.tmp"), otherwise 0.
long temporaryFileOwner(std::string_view aName) {
  if (aName.size() < kTemporaryPrefix.size() + 10 ||
      aName.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      aName.substr(aName.size() - 4) != ".tmp") {
    return 0;
  }
  aName.remove_prefix(kTemporaryPrefix.size());
  std::string_view rest = aName.substr(0, aName.size() - 4);
  // Three numbers separated by '-' after the last '.'.
  const std::size_t dot = rest.find_last_of('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  const std::string_view numbers = rest.substr(dot + 1);
  long parts[3] = {0, 0, 0};
  std::size_t part = 0;
  bool digit = false;
  for (char c : numbers) {
    if (c >= '0' && c <= '9') {
      if (parts[part] > 100000000) return 0;
      parts[part] = parts[part] * 10 + (c - '0');
      digit = true;
    } else if (c == '-' && digit && part < 2) {
      ++part;
      digit = false;
    } else {
      return 0;
    }
  }
  return part == 2 && digit ? parts[0] : 0;
}

}  // namespace

void removeStaleTemporaryFiles(const std::string& aFolder) {
  DIR* dir = ::opendir(aFolder.c_str());
  if (dir == nullptr) return;
  const long self = static_cast<long>(::getpid());
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const long owner = temporaryFileOwner(entry->d_name);
    if (owner <= 0 || owner == self) continue;
    // Only a writer that is gone leaves its file for good; a live one removes its own.
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    const std::string path = aFolder + "/" + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < kStaleTemporaryAgeSeconds) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

void removeStaleTemporaryFilesOnce(const std::string& aFolder) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    std::lock_guard lock(mutex);
    if (!cleaned.insert(aFolder).second) return;
  }
  removeStaleTemporaryFiles(aFolder);
}

TFolderSyncBatch::~TFolderSyncBatch() { syncAll(); }

void TFolderSyncBatch::add(const std::string& aFolder) {
  if (std::find(fFolders.begin(), fFolders.end(), aFolder) == fFolders.end()) {
    fFolders.push_back(aFolder);
  }
}

void TFolderSyncBatch::syncAll() noexcept {
  for (const std::string& folder : fFolders) syncFolder(folder);
  fFolders.clear();
}

TFileReader::~TFileReader() {
  if (fFd >= 0) ::close(fFd);
}

int openRegularFile(const std::string& aFileName, const char* aWhat) {
  const int fd = ::open(aFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    throwFileError(aWhat, aFileName, errno);
  }
  struct stat st {};
  int problem = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (problem == 0 && !S_ISREG(st.st_mode)) problem = -1;
  if (problem == 0) return fd;
  ::close(fd);
  if (problem > 0) throwFileError(aWhat, aFileName, problem);
  throw FileError(describeFileError(aWhat, aFileName, 0) + ": not a regular file");
}

bool TFileReader::open(const std::string& aFileName, std::size_t aMaxBytes) {
  if (fFd >= 0) ::close(fFd);
  fFd = -1;
  fFileName = aFileName;
  fRead = 0;
  fMaxBytes = aMaxBytes;
  const int fd = ::open(aFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throwFileError("cannot open", aFileName, errno);
  }
  fFd = fd;  // closed by the destructor, also when a check below throws
  struct stat st {};
  if (::fstat(fd, &st) != 0) throwFileError("cannot read", aFileName, errno);
  if (S_ISDIR(st.st_mode)) throwFileError("cannot read", aFileName, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    throw FileError(describeFileError("cannot read", aFileName, 0) + ": not a regular file");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > fMaxBytes) {
    throwFileError("cannot read", aFileName, EFBIG);
  }
  fSize = static_cast<std::size_t>(st.st_size);
  return true;
}

std::size_t TFileReader::read(char* aData, std::size_t aCount) {
  for (;;) {
    const ssize_t got = ::read(fFd, aData, aCount);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileError("cannot read", fFileName, errno);
    }
    fRead += static_cast<std::size_t>(got);
    if (fRead > fMaxBytes) throwFileError("cannot read", fFileName, EFBIG);
    return static_cast<std::size_t>(got);
  }
}

std::size_t TFileReader::readAt(char* aData, std::size_t aCount, std::size_t aOffset) {
  for (;;) {
    const ssize_t got = ::pread(fFd, aData, aCount, static_cast<off_t>(aOffset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileError("cannot read", fFileName, errno);
    }
    return static_cast<std::size_t>(got);
  }
}

bool readWholeFile(const std::string& aFileName, std::string& aBytes) {
  aBytes.clear();
  TFileReader file;
  if (!file.open(aFileName)) return false;
  // One read for the size the file has now; the loop only continues when the file grew
  // meanwhile, and the size limit still holds then.
  std::size_t filled = 0;
  aBytes.reserve(file.sizeAtOpen() + 1);
  if (aBytes.capacity() >= kLargeBufferBytes) adviseHugePages(aBytes.data(), aBytes.capacity());
  aBytes.resize(file.sizeAtOpen() + 1);
  try {
    for (;;) {
      if (filled == aBytes.size()) aBytes.resize(aBytes.size() + aBytes.size() / 2 + 4096);
      const std::size_t got = file.read(aBytes.data() + filled, aBytes.size() - filled);
      if (got == 0) break;
      filled += got;
    }
  } catch (...) {
    aBytes.clear();
    throw;
  }
  aBytes.resize(filled);
  return true;
}

TAtomicFileWriter::TAtomicFileWriter(std::string aFileName)
    : fFileName(std::move(aFileName)), fTarget(resolveTarget(fFileName)) {
  struct stat st {};
  if (::stat(fTarget.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throwFileError("cannot write", fFileName, EISDIR);
    if (S_ISREG(st.st_mode)) {
      fHasOldMode = true;
      fOldMode = st.st_mode & 07777;
    }
  }
  const std::string folder = folderOf(fTarget);
  removeStaleTemporaryFilesOnce(folder);
#ifdef O_TMPFILE
  // An unnamed file in the target's folder: if the program dies before commit, nothing is
  // left behind. 0666 lets the umask decide the bits of a new file, as for any other file.
  fFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fFd >= 0) return;
#endif
  // The file system offers no unnamed files: a named one, which removeStaleTemporaryFiles
  // takes away on a later save in this folder should the program die before commit.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporaryNameFor(fTarget);
    fFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fFd >= 0) {
      fTempName = std::move(name);
      return;
    }
    if (errno != EEXIST) break;
  }
  throwFileError("cannot write", fFileName, errno);
}

TAtomicFileWriter::~TAtomicFileWriter() { discard(); }

void TAtomicFileWriter::discard() noexcept {
  if (fFd >= 0) {
    ::close(fFd);
    fFd = -1;
  }
  if (!fTempName.empty()) {
    ::unlink(fTempName.c_str());
    fTempName.clear();
  }
}

void TAtomicFileWriter::fail(int aErrno) {
  discard();
  throwFileError("cannot write", fFileName, aErrno);
}

void TAtomicFileWriter::write(std::string_view aBytes) {
  if (fFd < 0) throwFileError("cannot write", fFileName, EBADF);
  while (!aBytes.empty()) {
    const ssize_t done = ::write(fFd, aBytes.data(), aBytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    aBytes.remove_prefix(static_cast<std::size_t>(done));
    fWritten += static_cast<std::size_t>(done);
    fSynced = false;
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Start writing back what is complete while the caller produces the rest, so the final
  // fsync has less left to wait for. Only a hint: errors surface at fsync.
  constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  if (fWritten - fWritebackStarted >= kWritebackStep) {
    ::sync_file_range(fFd, static_cast<off_t>(fWritebackStarted),
                      static_cast<off_t>(fWritten - fWritebackStarted), SYNC_FILE_RANGE_WRITE);
    fWritebackStarted = fWritten;
  }
#endif
}

void TAtomicFileWriter::sync() {
  if (fFd < 0) throwFileError("cannot write", fFileName, EBADF);
  if (fSynced) return;
  if (fHasOldMode && ::fchmod(fFd, static_cast<mode_t>(fOldMode)) != 0) fail(errno);
  if (::fsync(fFd) != 0) fail(errno);
  fSynced = true;
}

void TAtomicFileWriter::commit(TFolderSyncBatch* aFolders) {
  sync();
  auto syncTargetFolder = [&] {
    if (aFolders != nullptr) {
      aFolders->add(folderOf(fTarget));
    } else {
      syncFolder(folderOf(fTarget));
    }
  };
  if (fTempName.empty()) {
    // The unnamed file gets a name only now, complete and on disk: the target's own name when
    // there is no file yet, otherwise a temporary one that the rename below replaces at once.
    if (!fHasOldMode && linkUnnamed(fTarget) == 0) {
      fTempName.clear();
      ::close(fFd);
      fFd = -1;
      syncTargetFolder();
      return;
    }
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
      std::string name = temporaryNameFor(fTarget);
      err = linkUnnamed(name);
      if (err == 0) fTempName = std::move(name);
    }
    if (err != 0) fail(err);
  }
  const int fd = fFd;
  fFd = -1;
  if (::close(fd) != 0) fail(errno);
  if (::rename(fTempName.c_str(), fTarget.c_str()) != 0) fail(errno);
  fTempName.clear();
  syncTargetFolder();
}

int TAtomicFileWriter::linkUnnamed(const std::string& aName) const {
  const std::string self = "/proc/self/fd/" + std::to_string(fFd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, aName.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int err = errno;
#ifdef AT_EMPTY_PATH
  if (err == ENOENT) {  // no /proc: the same by the descriptor (needs more privileges)
    if (::linkat(fFd, "", AT_FDCWD, aName.c_str(), AT_EMPTY_PATH) == 0) return 0;
    err = errno;
  }
#endif
  return err;
}

}  // namespace kvt
