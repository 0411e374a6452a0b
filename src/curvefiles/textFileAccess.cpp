// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/textFileAccess.h"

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
#include "platform/osFiles.h"

namespace kvt {

namespace {

[[noreturn]] void throwFileError(const char* aWhat, const std::string& aFileName, int aErrno) {
  throw FileError(describeFileError(aWhat, aFileName, aErrno));
}

std::string folderOf(const std::string& aPath) {
  const auto slash = aPath.find_last_of(os::kPathSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return aPath.substr(0, 1);
  return aPath.substr(0, slash);
}

std::string baseNameOf(const std::string& aPath) {
  const auto slash = aPath.find_last_of(os::kPathSeparators);
  return slash == std::string::npos ? aPath : aPath.substr(slash + 1);
}

// A symbolic link is replaced through its target, so the link itself survives the rename.
std::string resolveTarget(const std::string& aFileName) { return os::resolvedLink(aFileName); }

// Makes a rename or link in the folder durable; a folder that cannot be synced is no error of
// the file.
void syncFolder(const std::string& aFolder) { os::syncFolder(aFolder); }

// The start of every temporary file name of this program, so that no other program's file is
// taken for one.
constexpr std::string_view kTemporaryPrefix = ".kvt-tmp~";

// A temporary file of a writer that is gone is removed only when it has not changed for this
// long: a writer on another machine sharing the folder has a process id that means nothing
// here, and it writes its file without a pause that long.
constexpr long kStaleTemporaryAgeSeconds = 300;

// "<prefix>NAME.PID-N-R-M.tmp" beside the target, M the machine's run token (without it,
// where the system gives none, "<prefix>NAME.PID-N-R.tmp").
std::string temporaryNameFor(const std::string& aTarget) {
  static std::atomic<unsigned> counter{0};
  static const std::uint64_t seed = std::random_device{}();
  // A number that another writer with the same process id (on another machine) hardly picks.
  std::uint64_t mixed = seed + 0x9E3779B97F4A7C15ULL * (counter.load() + 1);
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed ^= mixed >> 31;
  const std::uint32_t token = os::machineRunToken();
  return folderOf(aTarget) + "/" + std::string(kTemporaryPrefix) + baseNameOf(aTarget) + "." +
         std::to_string(os::currentProcessId()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(mixed % 1000000) + (token != 0 ? "-" + std::to_string(token) : "") + ".tmp";
}

// The writer of a temporary file of this program: its process id and the run token of its
// machine (0 when the name has none).
struct TTemporaryOwner {
  long processId = 0;
  std::uint64_t runToken = 0;
};

// The writer when aName is a temporary file name of this program ("<prefix>NAME.PID-N-R.tmp"
// or "<prefix>NAME.PID-N-R-M.tmp"), otherwise process id 0.
TTemporaryOwner temporaryFileOwner(std::string_view aName) {
  if (aName.size() < kTemporaryPrefix.size() + 10 ||
      aName.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      aName.substr(aName.size() - 4) != ".tmp") {
    return {};
  }
  aName.remove_prefix(kTemporaryPrefix.size());
  std::string_view rest = aName.substr(0, aName.size() - 4);
  // Three or four numbers separated by '-' after the last '.'.
  const std::size_t dot = rest.find_last_of('.');
  if (dot == 0 || dot == std::string_view::npos) return {};
  const std::string_view numbers = rest.substr(dot + 1);
  std::uint64_t parts[4] = {0, 0, 0, 0};
  std::size_t part = 0;
  bool digit = false;
  for (char c : numbers) {
    if (c >= '0' && c <= '9') {
      if (parts[part] > 1000000000000ULL) return {};
      parts[part] = parts[part] * 10 + static_cast<std::uint64_t>(c - '0');
      digit = true;
    } else if (c == '-' && digit && part < 3) {
      ++part;
      digit = false;
    } else {
      return {};
    }
  }
  if (part < 2 || !digit || parts[0] > 100000000) return {};
  return {static_cast<long>(parts[0]), part == 3 ? parts[3] : 0};
}

}  // namespace

void removeStaleTemporaryFiles(const std::string& aFolder) {
  const long self = os::currentProcessId();
  const std::uint32_t token = os::machineRunToken();
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : os::folderEntryNames(aFolder)) {
    const TTemporaryOwner owner = temporaryFileOwner(name);
    if (owner.processId <= 0 || owner.processId == self) continue;
    // Only a writer that is gone leaves its file for good; a live one removes its own.
    if (!os::processIsGone(owner.processId)) continue;
    const std::string path = aFolder + "/" + name;
    os::TFileStatus status;
    if (os::statusOf(path, status, false) != 0 || status.kind != os::TFileKind::regular) continue;
    // A writer of this machine's present run is surely gone; one of another machine (or of an
    // earlier run) is taken for gone only when its file has rested for a while.
    const bool ownRun = token != 0 && owner.runToken == token;
    if (!ownRun && now - status.modifiedSeconds < kStaleTemporaryAgeSeconds) continue;
    os::removeFile(path);
  }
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
  if (fFd >= 0) os::closeFile(fFd);
}

int openRegularFile(const std::string& aFileName, const char* aWhat) {
  int fd = -1;
  if (const int err = os::openForReading(aFileName, fd); err != 0) {
    if (err == ENOENT || err == ENOTDIR) return -1;
    throwFileError(aWhat, aFileName, err);
  }
  os::TFileStatus status;
  int problem = os::statusOf(fd, status);
  if (problem == 0 && status.kind == os::TFileKind::folder) problem = EISDIR;
  if (problem == 0 && status.kind != os::TFileKind::regular) problem = -1;
  if (problem == 0) return fd;
  os::closeFile(fd);
  if (problem > 0) throwFileError(aWhat, aFileName, problem);
  throw FileError(describeFileError(aWhat, aFileName, 0) + ": not a regular file");
}

void closeOpenedFile(int aFd) noexcept {
  if (aFd >= 0) os::closeFile(aFd);
}

bool TFileReader::open(const std::string& aFileName, std::size_t aMaxBytes) {
  if (fFd >= 0) os::closeFile(fFd);
  fFd = -1;
  fFileName = aFileName;
  fRead = 0;
  fMaxBytes = aMaxBytes;
  int fd = -1;
  if (const int err = os::openForReading(aFileName, fd); err != 0) {
    if (err == ENOENT || err == ENOTDIR) return false;
    // A folder is named as the status check below names it where it can be opened.
    throwFileError(err == EISDIR ? "cannot read" : "cannot open", aFileName, err);
  }
  fFd = fd;  // closed by the destructor, also when a check below throws
  os::TFileStatus status;
  if (const int err = os::statusOf(fd, status); err != 0) {
    throwFileError("cannot read", aFileName, err);
  }
  if (status.kind == os::TFileKind::folder) throwFileError("cannot read", aFileName, EISDIR);
  if (status.kind != os::TFileKind::regular) {
    throw FileError(describeFileError("cannot read", aFileName, 0) + ": not a regular file");
  }
  if (status.size > fMaxBytes) throwFileError("cannot read", aFileName, EFBIG);
  fSize = static_cast<std::size_t>(status.size);
  return true;
}

std::size_t TFileReader::read(char* aData, std::size_t aCount) {
  std::size_t got = 0;
  if (const int err = os::readSome(fFd, aData, aCount, got); err != 0) {
    throwFileError("cannot read", fFileName, err);
  }
  fRead += got;
  if (fRead > fMaxBytes) throwFileError("cannot read", fFileName, EFBIG);
  return got;
}

std::size_t TFileReader::readAt(char* aData, std::size_t aCount, std::size_t aOffset) {
  std::size_t got = 0;
  if (const int err = os::readAt(fFd, aData, aCount, aOffset, got); err != 0) {
    throwFileError("cannot read", fFileName, err);
  }
  return got;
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
  os::TFileStatus status;
  if (os::statusOf(fTarget, status) == 0) {
    if (status.kind == os::TFileKind::folder) throwFileError("cannot write", fFileName, EISDIR);
    if (status.kind == os::TFileKind::regular) {
      fHasOldMode = true;
      fOldMode = status.permissions;
    }
  }
  const std::string folder = folderOf(fTarget);
  removeStaleTemporaryFilesOnce(folder);
  // An unnamed file in the target's folder: if the program dies before commit, nothing is
  // left behind.
  if (os::createUnnamedFile(folder, fFd) == 0) return;
  // The file system offers no unnamed files: a named one, which removeStaleTemporaryFiles
  // takes away on a later save in this folder should the program die before commit.
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string name = temporaryNameFor(fTarget);
    err = os::createNewFile(name, fFd);
    if (err == 0) {
      fTempName = std::move(name);
      return;
    }
  }
  throwFileError("cannot write", fFileName, err);
}

TAtomicFileWriter::~TAtomicFileWriter() { discard(); }

void TAtomicFileWriter::discard() noexcept {
  if (fFd >= 0) {
    os::closeFile(fFd);
    fFd = -1;
  }
  if (!fTempName.empty()) {
    os::removeFile(fTempName);
    fTempName.clear();
  }
}

void TAtomicFileWriter::fail(int aErrno) {
  discard();
  if (aErrno == EEXIST && !fReplace) {
    throw TargetExistsError("'" + fFileName + "' exists and is not replaced");
  }
  throwFileError("cannot write", fFileName, aErrno);
}

void TAtomicFileWriter::write(std::string_view aBytes) {
  if (fFd < 0) throwFileError("cannot write", fFileName, EBADF);
  if (aBytes.empty()) return;
  if (const int err = os::writeAll(fFd, aBytes.data(), aBytes.size()); err != 0) fail(err);
  fWritten += aBytes.size();
  fSynced = false;
  // Start writing back what is complete while the caller produces the rest, so the final
  // flush has less left to wait for. Only a hint: errors surface at the flush.
  constexpr std::size_t kWritebackStep = std::size_t{8} << 20;
  if (fWritten - fWritebackStarted >= kWritebackStep) {
    os::startWriteback(fFd, fWritebackStarted, fWritten - fWritebackStarted);
    fWritebackStarted = fWritten;
  }
}

void TAtomicFileWriter::sync() {
  if (fFd < 0) throwFileError("cannot write", fFileName, EBADF);
  if (fSynced) return;
  if (fHasOldMode) {
    if (const int err = os::setPermissions(fFd, fOldMode); err != 0) fail(err);
  }
  if (const int err = os::syncData(fFd); err != 0) fail(err);
  fSynced = true;
}

void TAtomicFileWriter::commit(TFolderSyncBatch* aFolders, TReplace aReplace) {
  fReplace = aReplace == TReplace::existing;
  if (!fReplace && fHasOldMode) fail(EEXIST);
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
    // there is no file yet (a link never replaces a file that appeared meanwhile), otherwise
    // a temporary one that the move below puts in place at once.
    if (!fHasOldMode) {
      const int err = os::nameUnnamedFile(fFd, fTarget);
      if (err == 0) {
        os::closeFile(fFd);
        fFd = -1;
        syncTargetFolder();
        return;
      }
      if (err == EEXIST && !fReplace) fail(err);
    }
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
      std::string name = temporaryNameFor(fTarget);
      err = os::nameUnnamedFile(fFd, name);
      if (err == 0) fTempName = std::move(name);
    }
    if (err != 0) fail(err);
  }
  const int fd = fFd;
  fFd = -1;
  if (const int err = os::closeFile(fd); err != 0) fail(err);
  if (const int err = os::moveIntoPlace(fTempName, fTarget, fReplace); err != 0) fail(err);
  fTempName.clear();
  syncTargetFolder();
}

}  // namespace kvt
