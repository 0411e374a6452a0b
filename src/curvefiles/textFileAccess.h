// Whole-file reading and crash-safe replacement of files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// Files larger than this are refused by readWholeFile: no key-value file of the program comes
// near it, and the limit keeps the in-memory document's offsets in 32 bits.
inline constexpr std::size_t kMaxTextFileSize = std::size_t{1} << 30;

// Reads the whole file into aBytes with as few read calls as possible. Returns false (and
// leaves aBytes empty) when the file does not exist. Throws FileError naming the file and the
// reason when it exists but cannot be read: a folder or other non-regular file, no
// permission, an I/O error, or a size above kMaxTextFileSize.
bool readWholeFile(const std::string& aFileName, std::string& aBytes);

// Replaces a file without ever leaving a half-written one behind: the bytes go to a fresh
// temporary file in the same folder, which is flushed to disk and then renamed over the
// target. An existing target keeps its permission bits; a new file gets 0666 less the umask.
// When anything fails the temporary file is removed, the target is untouched, and FileError
// names the target and the system's reason.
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
  // Flushes, closes and renames the temporary file over the target. Throws FileError.
  void commit();

 private:
  [[noreturn]] void fail(int aErrno);
  void discard() noexcept;

  std::string fFileName;  // as given by the caller, used in messages
  std::string fTarget;    // the path actually replaced (a symbolic link is followed)
  std::string fTempName;
  int fFd = -1;
  std::size_t fWritten = 0;
  std::size_t fWritebackStarted = 0;
  bool fHasOldMode = false;
  unsigned fOldMode = 0;
};

}  // namespace kvt
