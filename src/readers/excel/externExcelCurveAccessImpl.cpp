// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string_view>

#include "model/asciiCase.h"
#include "model/exceptions.h"
#include "model/largeBuffers.h"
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
  TFileBytes(int aFd, std::size_t aSize, const std::string& aFileName) : fSize(aSize) {
    if (aSize == 0) return;
    void* mapped = ::mmap(nullptr, aSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, aFd, 0);
    if (mapped != MAP_FAILED) {
      fData = static_cast<char*>(mapped);
      fMapped = true;
      return;
    }
    fData = static_cast<char*>(allocateBuffer(aSize));
    for (std::size_t done = 0; done < aSize;) {
      const ssize_t got = ::pread(aFd, fData + done, aSize - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        const int err = got < 0 ? errno : EIO;
        releaseBuffer(fData, fSize);
        throw FileError(describeFileError("cannot read workbook", aFileName, err));
      }
      done += static_cast<std::size_t>(got);
    }
  }
  ~TFileBytes() {
    if (fData == nullptr) return;
    if (fMapped) {
      ::munmap(fData, fSize);
    } else {
      releaseBuffer(fData, fSize);
    }
  }
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  std::string_view view() const { return {fData, fSize}; }

 private:
  char* fData = nullptr;
  std::size_t fSize;
  bool fMapped = false;
};

std::unique_ptr<TFileBytes> readWholeFile(const std::string& aFileName) {
  // Not blocking on a FIFO without writer; anything but a regular file is refused below.
  const int fd = ::open(aFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw FileError(describeFileError("cannot open workbook", aFileName, errno));
  struct TClose {
    int fd;
    ~TClose() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    throw FileError(describeFileError("cannot read workbook", aFileName, errno));
  }
  if (S_ISDIR(st.st_mode)) {
    throw FileError(describeFileError("cannot read workbook", aFileName, EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    throw FileError(describeFileError("cannot read workbook", aFileName, 0) +
                    ": not a regular file");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    throw FormatError("workbook file too large: '" + aFileName + "'");
  }
  return std::make_unique<TFileBytes>(fd, static_cast<std::size_t>(st.st_size), aFileName);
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
    for (std::size_t i = 0; i < fAccess->sheets.size(); ++i) {
      if (equalIgnoringAsciiCase(fAccess->sheets[i].name, aName)) {
        return std::make_shared<TExcelSheetExternComp>(fAccess, i);
      }
    }
    return nullptr;
  }

  bool openFile(const std::string& aFileName) override {
    fAccess.reset();
    const std::unique_ptr<TFileBytes> file = readWholeFile(aFileName);
    const std::string_view bytes = file->view();
    if (excel::detectFormat(bytes) == excel::WorkbookFormat::Unknown) {
      throw FormatError("not an Excel workbook: '" + aFileName + "'");
    }
    try {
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
    return fAccess->sheets[static_cast<std::size_t>(aIdx - 1)].name;
  }

  void close() override {}

 private:
  excel::WorkbookDataPtr fAccess;
};

}  // namespace

IAccessCurveExcelPtr createExcelAccess() { return std::make_shared<TAccessExcelExternComp>(); }

IAccessCurveExcelPtr createExcelAccess(std::shared_ptr<const excel::WorkbookData> aBook) {
  return std::make_shared<TAccessExcelExternComp>(std::move(aBook));
}

}  // namespace kvt
