// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system layer on Windows: UTF-8 paths through the wide-character calls,
// descriptors of the C runtime opened in binary mode, Windows error codes as errno values.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h
#include <shellapi.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "platform/osFiles.h"

namespace kvt::os {

namespace {

// Carries out the kvt::os calls on Windows, with paths going out through wide as UTF-16 and names
// coming back through narrow as UTF-8. Reading and writing use descriptors of the C runtime, which
// reports failures in errno; path queries and moves use Win32 calls, whose error codes errnoOf
// turns into errno values. Some calls give only a fixed answer here, such as ENOSYS for unnamed
// files and nullptr for mapFile. A new file therefore reaches its place through createNewFile,
// writeAll, closeFile and moveIntoPlace, in that order.
std::wstring wide(const std::string& aText) {
  if (aText.empty()) return std::wstring();
  // Without a buffer the call only returns the size needed. The length is passed explicitly, so no
  // terminating NUL is counted.
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0);
  if (size <= 0) {
    // Not UTF-8: read as the system's code page, as a narrow call would.
    const int ansi =
        ::MultiByteToWideChar(CP_ACP, 0, aText.data(), static_cast<int>(aText.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(ansi > 0 ? ansi : 0), L'\0');
    if (ansi > 0) {
      ::MultiByteToWideChar(CP_ACP, 0, aText.data(), static_cast<int>(aText.size()), text.data(),
                            ansi);
    }
    return text;
  }
  // size counts UTF-16 units, not bytes: a two-byte "ä" needs 1, a four-byte emoji 2.
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, aText.data(), static_cast<int>(aText.size()), text.data(),
                        size);
  return text;
}

std::string narrow(const wchar_t* aText) {
  // The length -1 makes the call read up to the NUL and count it, so aText must be terminated and
  // size is the length of the text plus 1.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, aText, -1, nullptr, 0, nullptr, nullptr);
  // 1 is the NUL alone, an empty text; 0 is a failure.
  if (size <= 1) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, aText, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

// Several Windows codes fold into one errno value, so callers test for ENOENT or EEXIST as on
// POSIX. The original code is lost in this step; a decision that depends on it has to come first,
// as in the retry loop of moveIntoPlace.
int errnoOf(DWORD aError) {
  switch (aError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    // EBUSY keeps a file that another program holds open apart from one whose access is denied.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      // An unlisted code still gives a nonzero value, so a failure is not taken for success.
      return EIO;
  }
}

int lastErrno() { return errnoOf(::GetLastError()); }

std::int64_t unixSeconds(const FILETIME& aTime) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(aTime.dwHighDateTime) << 32) | aTime.dwLowDateTime;
  // A FILETIME counts steps of 100 ns from 1601. 10000000 of them make a second, and 11644473600
  // seconds lie between 1601 and 1970, so 116444736000000000 ticks give 0. The subtraction is
  // signed: earlier times come out negative.
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// The handle still belongs to the descriptor: closeFile releases it, and it must not go to
// CloseHandle.
HANDLE handleOf(int aFd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(aFd)); }

// A handle for reading the attributes of aPath (a folder too), following links.
HANDLE openForQuery(const std::string& aPath) {
  // Access 0 asks for neither reading nor writing, so a file in use elsewhere can still be
  // queried. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened. The caller closes
  // the handle.
  return ::CreateFileW(wide(aPath).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::string displayPath(const std::string& aPath) {
  std::string text = aPath;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

int statusOf(const std::string& aPath, TFileStatus& aStatus, bool aFollowLinks) {
  aStatus = TFileStatus();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide(aPath).c_str(), GetFileExInfoStandard, &data)) {
    return lastErrno();
  }
  // The attributes read so far describe the link itself. Junctions and other reparse points count
  // as links too.
  const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (link && !aFollowLinks) {
    aStatus.kind = TFileKind::link;
    // Only the kind is set for a link; size, time and permissions stay 0.
    return 0;
  }
  if (link) {
    // The attributes of the file the link leads to.
    const HANDLE handle = openForQuery(aPath);
    if (handle == INVALID_HANDLE_VALUE) return lastErrno();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!ok) return lastErrno();
    // Replaces the link's values in data, so that the code below serves both cases. A link whose
    // target is gone has already returned with the error of openForQuery.
    data.dwFileAttributes = info.dwFileAttributes;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    data.ftLastWriteTime = info.ftLastWriteTime;
  }
  aStatus.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TFileKind::folder
                 : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? TFileKind::other
                                                                         : TFileKind::regular;
  // The size comes in two halves: high 1 and low 0 are 4294967296 bytes. The cast must come before
  // the shift, since a 32-bit value cannot be shifted by 32.
  aStatus.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  aStatus.modifiedSeconds = unixSeconds(data.ftLastWriteTime);
  aStatus.permissions = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return 0;
}

int statusOf(int aFd, TFileStatus& aStatus) {
  aStatus = TFileStatus();
  const HANDLE handle = handleOf(aFd);
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  const DWORD type = ::GetFileType(handle);
  // Consoles and pipes end here, because the query below is for files on disk.
  if (type != FILE_TYPE_DISK) {
    aStatus.kind = TFileKind::other;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return lastErrno();
  aStatus.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TFileKind::folder
                                                                         : TFileKind::regular;
  aStatus.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  aStatus.modifiedSeconds = unixSeconds(info.ftLastWriteTime);
  aStatus.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return 0;
}

bool identityOf(const std::string& aPath, TFileIdentity& aIdentity) {
  const HANDLE handle = openForQuery(aPath);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!ok) return false;
  aIdentity.volume = info.dwVolumeSerialNumber;
  aIdentity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool mayWrite(const std::string& aPath) {
  const DWORD attributes = ::GetFileAttributesW(wide(aPath).c_str());
  // Looks at the read-only attribute alone; what access rights forbid shows only when the file is
  // opened.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::string resolvedLink(const std::string& aPath) {
  const DWORD attributes = ::GetFileAttributesW(wide(aPath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return aPath;
  }
  const HANDLE handle = openForQuery(aPath);
  if (handle == INVALID_HANDLE_VALUE) return aPath;
  wchar_t buffer[32768];
  const DWORD size = ::GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED);
  ::CloseHandle(handle);
  // On success size is the length without the NUL; when the buffer is too small it is the size
  // needed, hence the test against 32768.
  if (size == 0 || size >= 32768) return aPath;
  std::wstring text(buffer, size);
  if (text.rfind(L"\\\\?\\", 0) == 0) text.erase(0, 4);
  return narrow(text.c_str());
}

std::string linkText(const std::string& aPath) {
  const std::string target = resolvedLink(aPath);
  return target == aPath ? std::string() : target;
}

int openForReading(const std::string& aPath, int& aFd) {
  aFd = -1;
  const DWORD attributes = ::GetFileAttributesW(wide(aPath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrno();
  // Windows answers a folder opened as a file with "access denied".
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  // In text mode the runtime would turn CR LF into LF and take Ctrl-Z for the end of the file.
  // _O_NOINHERIT does here what O_CLOEXEC does on POSIX.
  aFd = ::_wopen(wide(aPath).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  return aFd < 0 ? errno : 0;
}

int readSome(int aFd, char* aData, std::size_t aCount, std::size_t& aGot) {
  // _read returns an int, so one call cannot deliver more than INT_MAX bytes; 2^30 stays below
  // that. A request for 3 GiB gets at most 1 GiB, and the caller learns the amount from aGot.
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  const int got =
      ::_read(aFd, aData, static_cast<unsigned>(aCount < kMaxChunk ? aCount : kMaxChunk));
  if (got < 0) {
    aGot = 0;
    return errno;
  }
  aGot = static_cast<std::size_t>(got);
  return 0;
}

int readAt(int aFd, char* aData, std::size_t aCount, std::uint64_t aOffset, std::size_t& aGot) {
  // The position is remembered, set to aOffset and put back after reading, so a later readSome
  // goes on where it was. In between it is moved, so calls on one descriptor must not overlap.
  const __int64 position = ::_lseeki64(aFd, 0, SEEK_CUR);
  if (position < 0 || ::_lseeki64(aFd, static_cast<__int64>(aOffset), SEEK_SET) < 0) {
    aGot = 0;
    return errno;
  }
  const int result = readSome(aFd, aData, aCount, aGot);
  ::_lseeki64(aFd, position, SEEK_SET);
  return result;
}

int writeAll(int aFd, const char* aData, std::size_t aCount) {
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  // Unlike in readSome, the chunks stay hidden from the caller: 3 GiB go out in three rounds or
  // more.
  while (aCount > 0) {
    const int done =
        ::_write(aFd, aData, static_cast<unsigned>(aCount < kMaxChunk ? aCount : kMaxChunk));
    if (done < 0) return errno;
    aData += done;
    aCount -= static_cast<std::size_t>(done);
  }
  return 0;
}

void startWriteback(int /*aFd*/, std::uint64_t /*aOffset*/, std::uint64_t /*aCount*/) noexcept {}

int setPermissions(int /*aFd*/, unsigned /*aMode*/) { return 0; }

int syncData(int aFd) { return ::_commit(aFd) == 0 ? 0 : errno; }

int closeFile(int aFd) { return ::_close(aFd) == 0 ? 0 : errno; }

int createUnnamedFile(const std::string& /*aFolder*/, int& aFd) {
  aFd = -1;
  return ENOSYS;
}

int nameUnnamedFile(int /*aFd*/, const std::string& /*aPath*/) { return ENOSYS; }

int createNewFile(const std::string& aPath, int& aFd) {
  // _S_IWRITE matters after closing: without it the new file would get the read-only attribute.
  aFd = ::_wopen(wide(aPath).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
  return aFd < 0 ? errno : 0;
}

int moveIntoPlace(const std::string& aFrom, const std::string& aTo, bool aReplace) {
  const std::wstring from = wide(aFrom);
  const std::wstring to = wide(aTo);
  // The write-through flag makes the call return only when the move is on the disk, which
  // syncFolder relies on. Copying is not allowed by the flags, so a move to another volume fails
  // with EXDEV.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (aReplace ? MOVEFILE_REPLACE_EXISTING : 0);
  // Another program that holds the target open (a virus scanner, a spreadsheet) keeps it from
  // being replaced; most let go within a moment, so the move is tried again for two seconds.
  DWORD error = ERROR_SUCCESS;
  // 40 tries with 50 ms after each failed one make the 2000 ms.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    error = ::GetLastError();
    // Access denied is worth another try only when replacing, where a target in use can cause it.
    // Other errors, such as an existing target or a full disk, end the loop at once.
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
        !(error == ERROR_ACCESS_DENIED && aReplace)) {
      break;
    }
    ::Sleep(50);
  }
  return errnoOf(error);
}

int removeFile(const std::string& aPath) {
  return ::DeleteFileW(wide(aPath).c_str()) ? 0 : lastErrno();
}

void syncFolder(const std::string& /*aFolder*/) noexcept {
  // MOVEFILE_WRITE_THROUGH has made the move durable.
}

std::vector<std::string> folderEntryNames(const std::string& aFolder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileW(wide(aFolder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already delivered an entry, so the body must run before the first
  // FindNextFileW or that entry would be lost.
  do {
    const std::string name = narrow(entry.cFileName);
    if (!name.empty() && name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

long currentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool processIsGone(long aProcessId) {
  if (aProcessId <= 0) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(aProcessId));
  // An invalid parameter is the answer for an id that no process has. Other failures, such as
  // denied access, mean that there is one, and it counts as running.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // A process that has ended can still be opened while someone holds a handle to it, so the exit
  // code decides.
  const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

std::uint32_t machineRunToken() {
  static const std::uint32_t token = [] {
    // The computer's name and the minute it started.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ::GetComputerNameW(name, &size);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // The time since the start is taken from the clock and the rest cut to minutes: at 1700000000
    // s with 5000 s of running, 1699995000 / 60 = 28333250.
    const std::int64_t started =
        (unixSeconds(now) - static_cast<std::int64_t>(::GetTickCount64() / 1000)) / 60;
    std::uint32_t hash = 2166136261u;
    // GetComputerNameW has set size to the length of the name without its NUL.
    for (DWORD i = 0; i < size; ++i)
      hash = (hash ^ static_cast<std::uint32_t>(name[i])) * 16777619u;
    // Feeds the minute into the hash byte by byte, lowest first.
    for (int shift = 0; shift < 64; shift += 8) {
      hash = (hash ^ static_cast<std::uint32_t>((started >> shift) & 0xff)) * 16777619u;
    }
    // 0 would read as "unknown", so it becomes 1.
    return hash == 0 ? std::uint32_t{1} : hash;
  }();
  return token;
}

std::string userConfigFolder() {
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  return appData != nullptr && *appData != L'\0' ? narrow(appData) : std::string();
}

std::string programFolder() {
  wchar_t path[32768];
  const DWORD size = ::GetModuleFileNameW(nullptr, path, 32768);
  // A path that does not fit is cut and the buffer size returned, so 32768 counts as a failure.
  if (size == 0 || size >= 32768) return std::string();
  std::string text = narrow(path);
  const auto slash = text.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

char regionalDecimalSeparator() {
  wchar_t separator[8] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 0) {
    return '\0';
  }
  // Only the comma is told apart; any other separator gives the point.
  return separator[0] == L',' ? ',' : '.';
}

void* allocateAligned(std::size_t aAlignment, std::size_t aBytes) noexcept {
  // The size comes first here, the reverse of std::aligned_alloc.
  return ::_aligned_malloc(aBytes, aAlignment);
}

// Memory from _aligned_malloc must go back through _aligned_free; plain free would damage the
// heap.
void releaseAligned(void* aData) noexcept { ::_aligned_free(aData); }

// A mapped view of a file would hold it open against replacement: workbooks are read instead.
const char* mapFile(int /*aFd*/, std::size_t /*aSize*/) noexcept { return nullptr; }

void unmapFile(const char* /*aData*/, std::size_t /*aSize*/) noexcept {}

void adviseHugePages(void* /*aData*/, std::size_t /*aSize*/, std::size_t /*aPageSize*/) noexcept {}

std::vector<std::string> commandLineArguments(int aArgc, char** aArgv) {
  int count = 0;
  // The arguments come in one block that LocalFree gives back, after narrow has copied each text.
  LPWSTR* wideArgs = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wideArgs == nullptr)
    return std::vector<std::string>(aArgv + (aArgc > 0 ? 1 : 0), aArgv + aArgc);
  std::vector<std::string> args;
  // Starts at 1 to leave out the program name, as the fallback above does.
  for (int i = 1; i < count; ++i) args.push_back(narrow(wideArgs[i]));
  ::LocalFree(wideArgs);
  return args;
}

bool standardErrorIsTerminal() { return ::_isatty(_fileno(stderr)) != 0; }

// In text mode the runtime would write each LF as CR LF, so this has to run before the first
// output.
void useBinaryStandardOutput() {
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace kvt::os

#endif
