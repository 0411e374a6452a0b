#include "curvefiles/textFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "curvefiles/largeBuffers.h"
#include "model/exceptions.h"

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

}  // namespace

TFileReader::~TFileReader() {
  if (fFd >= 0) ::close(fFd);
}

bool TFileReader::open(const std::string& aFileName) {
  if (fFd >= 0) ::close(fFd);
  fFd = -1;
  fFileName = aFileName;
  fRead = 0;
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
  if (static_cast<std::size_t>(st.st_size) > kMaxTextFileSize) {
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
    if (fRead > kMaxTextFileSize) throwFileError("cannot read", fFileName, EFBIG);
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

  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::string stem = folderOf(fTarget) + "/." + baseNameOf(fTarget) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                       std::to_string(random() % 1000000) + ".tmp";
    // 0666 lets the umask decide the bits of a new file, as for any other new file.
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

void TAtomicFileWriter::commit() {
  if (fFd < 0) throwFileError("cannot write", fFileName, EBADF);
  if (fHasOldMode && ::fchmod(fFd, static_cast<mode_t>(fOldMode)) != 0) fail(errno);
  if (::fsync(fFd) != 0) fail(errno);
  const int fd = fFd;
  fFd = -1;
  if (::close(fd) != 0) fail(errno);
  if (::rename(fTempName.c_str(), fTarget.c_str()) != 0) fail(errno);
  fTempName.clear();
  // Make the rename itself durable; a folder that cannot be synced is no error of the file.
  const int dirFd = ::open(folderOf(fTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void writeWholeFile(const std::string& aFileName, std::string_view aBytes) {
  TAtomicFileWriter writer(aFileName);
  writer.write(aBytes);
  writer.commit();
}

}  // namespace kvt
