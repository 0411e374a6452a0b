// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <filesystem>
#include <fstream>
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

// The bytes of a workbook file, in a buffer that is not cleared before it is read into (the
// read fills it) and that is backed by huge pages when it is large.
class TFileBytes {
 public:
  explicit TFileBytes(std::size_t aSize)
      : fData(static_cast<char*>(allocateBuffer(aSize == 0 ? 1 : aSize))), fSize(aSize) {}
  ~TFileBytes() { releaseBuffer(fData, fSize == 0 ? 1 : fSize); }
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;

  char* data() { return fData; }
  std::string_view view() const { return {fData, fSize}; }

 private:
  char* fData;
  std::size_t fSize;
};

std::unique_ptr<TFileBytes> readWholeFile(const std::string& aFileName) {
  std::error_code ec;
  if (std::filesystem::is_directory(aFileName, ec)) {
    throw FileError(describeFileError("cannot read workbook", aFileName, EISDIR));
  }
  errno = 0;
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) throw FileError(describeFileError("cannot open workbook", aFileName, errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw FileError(describeFileError("cannot read workbook", aFileName, errno));
  if (static_cast<std::uintmax_t>(size) > kMaxFileBytes) {
    throw FormatError("workbook file too large: '" + aFileName + "'");
  }
  in.seekg(0, std::ios::beg);
  auto bytes = std::make_unique<TFileBytes>(static_cast<std::size_t>(size));
  errno = 0;
  if (!in.read(bytes->data(), size)) {
    throw FileError(describeFileError("cannot read workbook", aFileName, errno));
  }
  return bytes;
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
