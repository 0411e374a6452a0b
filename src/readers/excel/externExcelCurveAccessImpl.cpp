// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <limits>
#include <memory>
#include <string_view>

#include "model/asciiCase.h"
#include "model/exceptions.h"
#include "model/largeBuffers.h"
#include "platform/osFiles.h"
#include "readers/excel/excelAccess.h"
#include "readers/excel/externExcelSheetImpl.h"
#include "readers/excel/workbookData.h"

namespace kvt {

namespace {

// Largest workbook file read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1024ull << 20;

// The bytes of a workbook file: the file mapped read-only, so that its pages come from the
// file cache without being cleared or copied into memory of the process; where it cannot be
// mapped, read into a buffer that is not cleared before (the read fills it) and that is backed
// by huge pages when it is large.
class TFileBytes {
 public:
  // The descriptor is used only during construction, so readWholeFile may close it once this
  // object exists. On success exactly one of the two ways fills fData, and fMapped records which,
  // because the destructor must give the bytes back the same way.
  TFileBytes(int aFd, std::size_t aSize, const std::string& aFileName) : fSize(aSize) {
    // An empty file leaves fData null, so view() is an empty view and the destructor has nothing
    // to release.
    if (aSize == 0) return;
    if (const char* mapped = os::mapFile(aFd, aSize)) {
      fData = mapped;
      fMapped = true;
      return;
    }
    char* buffer = static_cast<char*>(allocateBuffer(aSize));
    // A read may deliver less than was asked for, so done serves both as buffer offset and as file
    // position: for 10 bytes, reads of 6 and then 4 move it 0, 6, 10.
    for (std::size_t done = 0; done < aSize;) {
      std::size_t got = 0;
      const int err = os::readAt(aFd, buffer + done, aSize - done, done, got);
      if (err != 0 || got == 0) {
        // The destructor does not run for an object whose constructor throws, so the buffer is
        // released here. A read of 0 bytes without an error means the file ended before aSize; it
        // is reported as EIO.
        releaseBuffer(buffer, fSize);
        throw FileError(describeFileError("cannot read workbook", aFileName, err != 0 ? err : EIO));
      }
      done += got;
    }
    fData = buffer;
  }
  ~TFileBytes() {
    if (fData == nullptr) return;
    if (fMapped) {
      os::unmapFile(fData, fSize);
    } else {
      releaseBuffer(const_cast<char*>(fData), fSize);
    }
  }
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  std::string_view view() const { return {fData, fSize}; }

 private:
  const char* fData = nullptr;
  std::size_t fSize;
  bool fMapped = false;
};

std::unique_ptr<TFileBytes> readWholeFile(const std::string& aFileName) {
  // Not blocking on a FIFO without writer; anything but a regular file is refused below.
  int fd = -1;
  if (const int err = os::openForReading(aFileName, fd); err != 0) {
    throw FileError(describeFileError(
        err == EISDIR ? "cannot read workbook" : "cannot open workbook", aFileName, err));
  }
  // Closes the descriptor on every way out of the function, including the throws below.
  struct TClose {
    int fd;
    ~TClose() { os::closeFile(fd); }
  } closer{fd};
  // The status is taken from the open descriptor, not from the name, so the checks apply to the
  // very file that is read afterwards.
  os::TFileStatus status;
  if (const int err = os::statusOf(fd, status); err != 0) {
    throw FileError(describeFileError("cannot read workbook", aFileName, err));
  }
  if (status.kind == os::TFileKind::folder) {
    throw FileError(describeFileError("cannot read workbook", aFileName, EISDIR));
  }
  if (status.kind != os::TFileKind::regular) {
    throw FileError(describeFileError("cannot read workbook", aFileName, 0) +
                    ": not a regular file");
  }
  // Checked before anything is mapped or allocated; a file of exactly kMaxFileBytes is still
  // accepted.
  if (status.size > kMaxFileBytes) {
    throw FormatError("workbook file too large: '" + aFileName + "'");
  }
  return std::make_unique<TFileBytes>(fd, static_cast<std::size_t>(status.size), aFileName);
}

class TAccessExcelExternComp final : public IAccessCurveExcel {
 public:
  TAccessExcelExternComp() = default;
  explicit TAccessExcelExternComp(excel::WorkbookDataPtr aBook) : fAccess(std::move(aBook)) {}

  IExcelSheetPtr getSheetByName(const std::string& aName) override {
    if (!fAccess) return nullptr;
    for (std::size_t i = 0; i < fAccess->sheets.size(); ++i) {
      if (fAccess->sheets[i].name == aName) {
        return std::make_shared<TExcelSheetExternComp>(fAccess, i);
      }
    }
    // A separate second pass lets an exact match win over an earlier inexact one: with sheets
    // "DATA" and "data", asking for "data" gives the second.
    for (std::size_t i = 0; i < fAccess->sheets.size(); ++i) {
      if (equalIgnoringAsciiCase(fAccess->sheets[i].name, aName)) {
        return std::make_shared<TExcelSheetExternComp>(fAccess, i);
      }
    }
    return nullptr;
  }

  bool openFile(const std::string& aFileName) override {
    // Dropped first, so that any throw below leaves no workbook open. Sheets handed out earlier
    // hold their own share of the old content.
    fAccess.reset();
    const std::unique_ptr<TFileBytes> file = readWholeFile(aFileName);
    const std::string_view bytes = file->view();
    if (excel::detectFormat(bytes) == excel::WorkbookFormat::Unknown) {
      throw FormatError("not an Excel workbook: '" + aFileName + "'");
    }
    try {
      // fAccess is assigned only after readWorkbook returns. The bytes it reads are released when
      // this call ends.
      fAccess = excel::readWorkbook(bytes);
    } catch (const FormatError& e) {
      throw FormatError(std::string(e.what()) + ": '" + aFileName + "'");
    }
    return true;
  }

  int getSheetCount() const override {
    return fAccess ? static_cast<int>(fAccess->sheets.size()) : 0;
  }

  std::string getSheetName(int aIdx) const override {
    if (aIdx < 1 || aIdx > getSheetCount()) {
      throw RangeError("sheet index " + std::to_string(aIdx) + " out of range 1.." +
                       std::to_string(getSheetCount()));
    }
    // fAccess cannot be null here: without a workbook the count is 0 and every index is refused
    // above. With three sheets, 1 gives sheets[0], 3 gives sheets[2], and 0 and 4 throw.
    return fAccess->sheets[static_cast<std::size_t>(aIdx - 1)].name;
  }

  void close() override {}

 private:
  excel::WorkbookDataPtr fAccess;
};

}  // namespace

IAccessCurveExcelPtr createExcelAccess() { return std::make_shared<TAccessExcelExternComp>(); }

// A null aBook gives an object that acts as if no workbook were open.
IAccessCurveExcelPtr createExcelAccess(std::shared_ptr<const excel::WorkbookData> aBook) {
  return std::make_shared<TAccessExcelExternComp>(std::move(aBook));
}

}  // namespace kvt
