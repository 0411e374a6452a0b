// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where the core talks to the operating system: files, folders, processes and
// the user's regional settings. Every other part of the core goes through these functions, so
// a port to another system replaces osFilesPosix.cpp or osFilesWindows.cpp and nothing else.
//
// Paths are UTF-8 text on every system (the Windows side converts them to UTF-16 for the
// wide-character calls). Files are opened in binary mode, never inherited by child processes,
// and never block on open. Functions that can fail return 0 or an errno value (the Windows side
// maps its error codes to the nearest errno value, so messages read alike everywhere).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::os {

// The characters that part folders in a path: '/' everywhere, '\' as well on Windows.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

inline bool isPathSeparator(char aChar) {
  return kPathSeparators.find(aChar) != std::string_view::npos;
}

// A path as the system's own tools spell it (backslashes on Windows), for messages.
std::string displayPath(const std::string& aPath);

enum class TFileKind { none, regular, folder, link, other };

struct TFileStatus {
  TFileKind kind = TFileKind::none;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // since 1970-01-01 UTC
  unsigned permissions = 0;          // POSIX mode bits (07777); 0666 or 0444 on Windows
};

// What tells one file from every other while both exist: device and inode, or on Windows the
// volume serial number and the file index (stat there gives every file inode 0).
struct TFileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
  friend auto operator<=>(const TFileIdentity&, const TFileIdentity&) = default;
};

// Status of a path; aFollowLinks false describes a symbolic link itself. ENOENT when missing.
int statusOf(const std::string& aPath, TFileStatus& aStatus, bool aFollowLinks = true);
// Status of an open file.
int statusOf(int aFd, TFileStatus& aStatus);
// The identity of the file at aPath (links followed); false when it cannot be had.
bool identityOf(const std::string& aPath, TFileIdentity& aIdentity);
// Whether this process may write the existing file aPath (a running program counts as
// writable: the writer replaces it rather than writing into it).
bool mayWrite(const std::string& aPath);
// The full path a symbolic link leads to; aPath itself when it is no link or cannot be
// resolved.
std::string resolvedLink(const std::string& aPath);
// The text stored in a symbolic link; empty when it is none.
std::string linkText(const std::string& aPath);

// Opens an existing file for reading. A folder gives EISDIR (also on Windows, which would say
// EACCES).
int openForReading(const std::string& aPath, int& aFd);
// Reads up to aCount bytes at the read position (aGot 0 at the end). Retries interruptions.
int readSome(int aFd, char* aData, std::size_t aCount, std::size_t& aGot);
// Reads up to aCount bytes at aOffset without moving the read position.
int readAt(int aFd, char* aData, std::size_t aCount, std::uint64_t aOffset, std::size_t& aGot);
// Writes all of aCount bytes, or fails.
int writeAll(int aFd, const char* aData, std::size_t aCount);
// Starts writing back [aOffset, aOffset + aCount) to the disk; only a hint.
void startWriteback(int aFd, std::uint64_t aOffset, std::uint64_t aCount) noexcept;
// Gives an open file the permission bits aMode (no effect where files have none).
int setPermissions(int aFd, unsigned aMode);
// Flushes an open file's data to the disk.
int syncData(int aFd);
int closeFile(int aFd);

// Creates a file without a name in aFolder, open for writing, that vanishes if the process
// dies before nameUnnamedFile. ENOSYS (or the system's reason) where there are none.
int createUnnamedFile(const std::string& aFolder, int& aFd);
// Gives a file of createUnnamedFile the name aPath; EEXIST when aPath exists.
int nameUnnamedFile(int aFd, const std::string& aPath);
// Creates aPath, which must not exist (EEXIST), open for writing, with 0666 less the umask.
int createNewFile(const std::string& aPath, int& aFd);
// Puts the closed file aFrom in the place of aTo in one step, durably. With aReplace an
// existing aTo is replaced (on Windows retried for a while when another program holds it
// open); without, an existing aTo is never touched and the result is EEXIST, even when it
// appears at the last moment.
int moveIntoPlace(const std::string& aFrom, const std::string& aTo, bool aReplace);
int removeFile(const std::string& aPath);
// Makes new and renamed entries of aFolder durable; failures are ignored.
void syncFolder(const std::string& aFolder) noexcept;
// The names in aFolder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> folderEntryNames(const std::string& aFolder);

long currentProcessId();
// True only when no process aProcessId runs on this machine.
bool processIsGone(long aProcessId);
// A number that stays the same while this machine runs and changes when it restarts (so a
// process id seen with it belongs to this machine's present run); 0 when unknown.
std::uint32_t machineRunToken();

// The folder of the user's configuration: $XDG_CONFIG_HOME or ~/.config; %APPDATA% on
// Windows. Empty when none is known.
std::string userConfigFolder();
// The folder of the running program; empty when unknown.
std::string programFolder();
// The decimal separator of the user's regional setting where the system keeps one apart from
// the environment (Windows); '\0' where the locale variables decide.
char regionalDecimalSeparator();
// The first aSize bytes of the open file aFd mapped read-only (the pages come from the file
// cache); nullptr where it cannot be mapped, and always on Windows. unmapFile gives them back.
const char* mapFile(int aFd, std::size_t aSize) noexcept;
void unmapFile(const char* aData, std::size_t aSize) noexcept;

// Memory aligned to aAlignment (a power of two); nullptr when there is none.
void* allocateAligned(std::size_t aAlignment, std::size_t aBytes) noexcept;
void releaseAligned(void* aData) noexcept;
// Asks the system to back the whole pages of aPageSize inside [aData, aData + aSize) with huge
// pages; no effect where it has none.
void adviseHugePages(void* aData, std::size_t aSize, std::size_t aPageSize) noexcept;

// The program's arguments as UTF-8 text (Windows hands them to main in its code page; the wide
// command line is read instead).
std::vector<std::string> commandLineArguments(int aArgc, char** aArgv);

// Whether standard error is a terminal.
bool standardErrorIsTerminal();
// Switches standard output to binary, so that line ends are written as given, and a console
// to UTF-8.
void useBinaryStandardOutput();

}  // namespace kvt::os
