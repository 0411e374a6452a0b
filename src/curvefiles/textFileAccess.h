// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading and crash-safe replacement of files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/exceptions.h"

namespace kvt {

// Files larger than this are refused by readWholeFile: no key-value file of the program comes
// near it, and the limit keeps the in-memory document's offsets in 32 bits.
inline constexpr std::size_t kMaxTextFileSize = std::size_t{1} << 30;
// The size limit of a reader that takes files of any size (block by block, holding none whole).
inline constexpr std::size_t kAnyFileSize = static_cast<std::size_t>(-1);

// Opens a file for reading without waiting for it (a FIFO with no writer or a terminal would
// block the open) and only when it is a regular file. Returns the descriptor, to be closed by
// the caller, or -1 when the file does not exist. Throws FileError "<aWhat>: '<file>': <reason>"
// when it exists but cannot be opened, is a folder ("Is a directory") or is no regular file
// ("not a regular file").
int openRegularFile(const std::string& aFileName, const char* aWhat = "cannot read");
// Closes a descriptor of openRegularFile (nothing for -1).
void closeOpenedFile(int aFd) noexcept;

// Reads the whole file into aBytes with as few read calls as possible. Returns false (and
// leaves aBytes empty) when the file does not exist. Throws FileError naming the file and the
// reason when it exists but cannot be read: a folder or other non-regular file, no
// permission, an I/O error, or a size above kMaxTextFileSize.
bool readWholeFile(const std::string& aFileName, std::string& aBytes);

// A regular file open for reading block by block, with the checks of readWholeFile.
class TFileReader {
 public:
  TFileReader() = default;
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // Opens the file. Returns false when it does not exist; throws FileError as readWholeFile
  // does when it cannot be read or is larger than aMaxBytes.
  bool open(const std::string& aFileName, std::size_t aMaxBytes = kMaxTextFileSize);
  // The size the file had when it was opened.
  std::size_t sizeAtOpen() const { return fSize; }
  // Reads up to aCount bytes; 0 at the end of the file. Throws FileError on a read error and
  // when the file has grown beyond the size limit of open meanwhile.
  std::size_t read(char* aData, std::size_t aCount);
  // Reads up to aCount bytes from aOffset without moving the read position.
  std::size_t readAt(char* aData, std::size_t aCount, std::size_t aOffset);

 private:
  std::string fFileName;
  int fFd = -1;
  std::size_t fSize = 0;
  std::size_t fRead = 0;
  std::size_t fMaxBytes = kMaxTextFileSize;
};

// Removes the temporary files that writers of this program left in aFolder when they died
// before committing: regular files named ".kvt-tmp~NAME.PID-N-R.tmp" whose process no longer
// exists and that have not changed for five minutes. Any other file stays.
void removeStaleTemporaryFiles(const std::string& aFolder);
// removeStaleTemporaryFiles the first time the process asks for aFolder (as spelled), so that a
// run writing many files into one folder reads the folder once.
void removeStaleTemporaryFilesOnce(const std::string& aFolder);

// Folders whose new entries are made durable together: every folder added is synced once, by
// syncAll or at the latest by the destructor. A writer that commits many files into one folder
// thereby waits for one folder sync instead of one per file; the files themselves are on disk
// before their names appear, so a file that has a name is always complete.
class TFolderSyncBatch {
 public:
  TFolderSyncBatch() = default;
  ~TFolderSyncBatch();
  TFolderSyncBatch(const TFolderSyncBatch&) = delete;
  TFolderSyncBatch& operator=(const TFolderSyncBatch&) = delete;

  void add(const std::string& aFolder);
  // Syncs every folder added since the last call. A folder that cannot be synced is no error of
  // the files in it.
  void syncAll() noexcept;

 private:
  std::vector<std::string> fFolders;
};

// Whether a commit may replace a file that exists by then.
enum class TReplace { existing, never };

// Raised by a commit with TReplace::never when the target exists: it is left as it is.
class TargetExistsError : public FileError {
 public:
  using FileError::FileError;
};

// Replaces a file without ever leaving a half-written one behind: the bytes go to an unnamed
// temporary file in the same folder (a named one where the file system has none), which is
// flushed to disk and then linked under the target's name (a new file) or under a temporary
// name and renamed over the target. A program that dies before that leaves nothing behind;
// named temporary files of dead writers are removed by the first save in the folder of a later
// run. An existing
// target keeps its permission bits; a new file gets 0666 less the umask. When anything fails the
// temporary file is removed, the target is untouched, and FileError names the target and the
// system's reason.
class TAtomicFileWriter {
 public:
  // Creates the temporary file. Throws FileError when the target is a folder or the folder
  // cannot take a new file.
  explicit TAtomicFileWriter(std::string aFileName);
  // Removes the temporary file unless commit succeeded.
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Appends bytes to the temporary file. Throws FileError.
  void write(std::string_view aBytes);
  // Gives the temporary file the target's permission bits and flushes it to disk; commit does
  // this itself when it has not been done. Any thread may call it, so the flushes of several
  // files can overlap while their commits follow one after the other. Throws FileError.
  void sync();
  // Flushes (unless sync did), closes and renames the temporary file over the target, then
  // syncs the folder, or adds it to aFolders to be synced later. Throws FileError. With
  // TReplace::never the file is put in place in one step that fails on an existing target,
  // also one that another process made a moment before: then TargetExistsError is thrown
  // and that file stays as it is.
  void commit(TFolderSyncBatch* aFolders = nullptr, TReplace aReplace = TReplace::existing);

 private:
  [[noreturn]] void fail(int aErrno);
  void discard() noexcept;

  std::string fFileName;  // as given by the caller, used in messages
  std::string fTarget;    // the path actually replaced (a symbolic link is followed)
  std::string fTempName;
  int fFd = -1;
  std::size_t fWritten = 0;
  std::size_t fWritebackStarted = 0;
  bool fSynced = false;
  bool fReplace = true;
  bool fHasOldMode = false;
  unsigned fOldMode = 0;
};

}  // namespace kvt
