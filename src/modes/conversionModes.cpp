#include "modes/conversionModes.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>

#include "errors/errorTypes.h"
#include "errors/errorUtil.h"
#include "errors/warnings.h"
#include "model/exceptions.h"
#include "modes/dialogFilterBuilder.h"
#include "modes/fileNameUtil.h"
#include "modes/filterUtil.h"
#include "modes/panelCurveExtraction.h"
#include "modes/sheetDataUtil.h"
#include "readers/qvfCurveLoader.h"

namespace kvt {

namespace {

constexpr const char* kNoMeasurement = "no row of the summary sheet named an existing measurement";

// Runs one conversion step; any error becomes the numbered error aNumber with the error's
// message as additional text.
template <class F>
bool reportingFailures(int aNumber, F&& aStep) {
  try {
    return aStep();
  } catch (const std::exception& e) {
    postFlowError(aNumber, e.what());
  } catch (...) {
    postFlowError(aNumber, "unknown error");
  }
  return false;
}

bool fileExists(const std::string& aFileName) {
  struct stat st {};
  return ::stat(aFileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Names a measurement sheet in messages.
std::string sheetSourceName(const std::string& aFileName, const std::string& aSheetName) {
  return aFileName + " (sheet " + aSheetName + ")";
}

// The folder of aFileName as a full path with its trailing delimiter. The file dialog hands over
// full paths; a relative name (from a command line) is taken relative to the current folder.
std::string absoluteFolder(const std::string& aFileName) {
  const std::string folder = extractFilePath(aFileName);
  const std::filesystem::path path(folder.empty() ? "." : folder);
  if (path.is_absolute()) return folder;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec) return folder;
  std::string text = full.lexically_normal().string();
  if (text.empty() || !isPathDelimiter(text.back())) text += '/';
  return text;
}

IAccessCurveExcelPtr openWorkbook(const std::string& aFileName) {
  IAccessCurveExcelPtr workbook = createExcelAccess();
  workbook->openFile(aFileName);
  return workbook;
}

}  // namespace

// ---- indentation, single measurement ----

std::string TConversionIndentTextFile::getInfoText() const {
  return "The data is stored column separated text file. Enter the needed data below and load "
         "the text file.";
}

std::string TConversionIndentTextFile::getFileFilter() const {
  return TFilterBuilder().addTXTFilter().addCSVFilter().addANYFilter().getFilter();
}

bool TConversionIndentTextFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromTextFile, [&] {
    if (convertCurveBlocks(aFileName, false)) return true;
    auto writer = std::make_shared<TCurveQVOP>();
    writer->setFileName(changeFileExt(aFileName, ".qvop"));
    writer->setData(loadIndentationCurveFromText(*fInputAccess, aFileName));
    applyInputData(*writer, *fInputAccess);
    fCurves.push_back(std::move(writer));
    return true;
  });
}

std::string TConversionIndentQVFFile::getInfoText() const {
  return std::string("The data is stored in the UVO qvf format, ") +
         "which is very similar to the QVOP format but is missing the results of the Oliver && "
         "Pharr analyzis. " +
         "Enter the needed data below and load the qvf file.";
}

std::string TConversionIndentQVFFile::getFileFilter() const {
  return TFilterBuilder().addQVFFilter().getFilter();
}

bool TConversionIndentQVFFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromTextFile, [&] {
    TIndentCurveLoaderQVF loader;
    auto writer = std::make_shared<TCurveQVOP>();
    writer->setData(loader.loadCurve(aFileName));
    applyInputData(*writer, *fInputAccess);
    writer->setFileName(changeFileExt(aFileName, ".qvop"));
    fCurves.push_back(std::move(writer));
    return true;
  });
}

std::string TConversionIndentExcelFile::getInfoText() const {
  return "The data is stored in a excel spreadsheet containing only one sheet. Enter the needed "
         "data below and load the spreadsheet file.";
}

std::string TConversionIndentExcelFile::getFileFilter() const {
  return TFilterBuilder().addXLSXFilter().addXLSFilter().getFilter();
}

bool TConversionIndentExcelFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromSheet, [&] {
    if (convertCurveBlocks(aFileName, true)) return true;
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName);
    IExcelSheetPtr sheet = getFirstSheet(*workbook);
    auto writer = std::make_shared<TCurveQVOP>();
    writer->setData(loadIndentationCurveFromSheet(*sheet, *fInputAccess, aFileName));
    applyInputData(*writer, *fInputAccess);
    writer->setFileName(changeFileExt(aFileName, ".qvop"));
    fCurves.push_back(std::move(writer));
    return true;
  });
}

// ---- indentation series ----

std::string TConversionModeIndentationSeries::getFileFilter() const {
  return TFilterBuilder().addXLSXFilter().addXLSFilter().getFilter();
}

std::string TConversionIndentSeriesExcelFile::getInfoText() const {
  return "The data is stored in a excel spreadsheet with multiple sheets. The results of the "
         "Oliver && Pharr analysis and other measurement information are stored in one sheet. "
         "Each measurement data is stored in a separate sheet. Enter the needed data below and "
         "load the spreadsheet file.";
}

bool TConversionIndentSeriesExcelFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromSheet, [&] {
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName);
    IExcelSheetPtr summary = workbook->getSheetByName("Results");
    if (!summary) throw KvtError("'" + aFileName + "' has no sheet named \"Results\"");
    const int keyColumn = summary->getFirstColumnIndex();
    const int firstRow = summary->getFirstRowIndex();
    const int lastRow = summary->getLastRowIndex();
    const std::string baseName = changeFileExt(aFileName, "");
    for (int row = firstRow; row <= lastRow; ++row) {
      const std::int64_t n = roundKeyNumber(readSheetNumber(*summary, keyColumn, row));
      if (n == 0) continue;
      auto writer = std::make_shared<TCurveQVOP>();
      setPositionFromSheet(*writer, *summary, *fInputAccess, row);
      std::string sheetName;
      IExcelSheetPtr sheet = findMeasurementSheet(*workbook, n, sheetName);
      if (!sheet) {
        const std::string missing = "'" + aFileName + "' has no sheet named \"Test " +
                                    std::to_string(n) +
                                    "\" (nor with leading zeros), named in row " +
                                    std::to_string(row + 1) + " of \"Results\"";
        if (!fInputAccess->skipMissingMeasurements()) throw KvtError(missing);
        postWarning(missing + "; skipped");
        continue;
      }
      writer->setData(loadIndentationCurveFromSheet(*sheet, *fInputAccess,
                                                    sheetSourceName(aFileName, sheetName)));
      const double maxLoad = writer->getCurveData()->getMaxLoadInNewton();
      setContactDataFromSheet(*writer, *summary, *fInputAccess, maxLoad, row);
      setEmodDataFromSheet(*writer, *summary, *fInputAccess, row);
      writer->setFileName(baseName + " Test " + std::to_string(n) + ".qvop");
      fCurves.push_back(std::move(writer));
    }
    if (fCurves.empty()) throw KvtError(std::string("'") + aFileName + "': " + kNoMeasurement);
    return true;
  });
}

std::string TConversionIndentSeriesExcelAndTextFile::getInfoText() const {
  return std::string(
             "The data is stored in a excel spreadsheet and separate text files for each "
             "measurement. ") +
         "Enter the needed data below and load the spreadsheet file.";
}

bool TConversionIndentSeriesExcelAndTextFile::convertFile(const std::string& aFileName) {
  IAccessCurveExcelPtr workbook;
  IExcelSheetPtr summary;
  const bool opened = reportingFailures(kErrLoadFromSheet, [&] {
    workbook = openWorkbook(aFileName);
    summary = getFirstSheet(*workbook);
    return true;
  });
  if (!opened) return false;

  // Messages name the text files by full path; the curve files keep the workbook's folder as
  // given.
  const std::string folder = extractFilePath(aFileName);
  const std::string fullFolder = absoluteFolder(aFileName);
  const int keyColumn = summary->getFirstColumnIndex();
  const int lastRow = summary->getLastRowIndex();
  for (int row = summary->getFirstRowIndex() + 1; row <= lastRow; ++row) {
    const std::string key = summary->getCellAsString(keyColumn, row);
    const std::string textFile = buildMeasurementTextFileName(key, fullFolder);
    if (!fileExists(textFile)) {
      if (fInputAccess->skipMissingMeasurements()) {
        postWarning("'" + textFile + "', named in row " + std::to_string(row + 1) +
                    " of the summary sheet, does not exist; skipped");
        continue;
      }
      postFlowError(kErrTextFileMissing, textFile);
      return false;
    }
    fInputFiles.push_back(textFile);
    auto writer = std::make_shared<TCurveQVOP>();
    const bool converted = reportingFailures(kErrLoadFromTextFile, [&] {
      writer->setData(loadIndentationCurveFromText(*fInputAccess, textFile));
      return true;
    });
    if (!converted) return false;
    // The summary's cells are the sheet's: their failures are error 12.
    const bool summarised = reportingFailures(kErrLoadFromSheet, [&] {
      setPositionFromSheet(*writer, *summary, *fInputAccess, row);
      const double maxLoad = writer->getCurveData()->getMaxLoadInNewton();
      setContactDataFromSheet(*writer, *summary, *fInputAccess, maxLoad, row);
      setEmodDataFromSheet(*writer, *summary, *fInputAccess, row);
      writer->setFileName(changeFileExt(buildMeasurementTextFileName(key, folder), ".qvop"));
      fCurves.push_back(std::move(writer));
      return true;
    });
    if (!summarised) return false;
  }
  if (fCurves.empty()) {
    postFlowError(kErrLoadFromSheet, std::string("'") + aFileName + "': " + kNoMeasurement);
    return false;
  }
  return true;
}

// ---- scratch ----

std::string TConversionScratchTextFile::getInfoText() const {
  return "The data is stored in a column separated text file. Enter the needed data below and "
         "load the text file.";
}

std::string TConversionScratchTextFile::getFileFilter() const { return getTextFileFilter(); }

bool TConversionScratchTextFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromTextFile, [&] {
    if (convertCurveBlocks(aFileName, false)) return true;
    addCurve(loadScratchCurveFromText(*fInputAccess, aFileName), aFileName);
    return true;
  });
}

std::string TConversionScratchExcelFile::getInfoText() const {
  return "The data is stored in a excel spreadsheet containing only one sheet. Enter the needed "
         "data below and load the spreadsheet file.";
}

std::string TConversionScratchExcelFile::getFileFilter() const { return getExcelFileFilter(); }

bool TConversionScratchExcelFile::convertFile(const std::string& aFileName) {
  return reportingFailures(kErrLoadFromSheet, [&] {
    fCurves.clear();
    if (convertCurveBlocks(aFileName, true)) return true;
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName);
    IExcelSheetPtr sheet = getFirstSheet(*workbook);
    ICurveScratchPtr curve = loadScratchCurveFromSheet(*sheet, *fInputAccess, aFileName);
    auto writer = std::make_shared<TCurveQVSKQ>();
    writer->setFileName(changeFileExt(aFileName, ".qvskq"));
    writer->setData(curve);
    applyInputData(*writer, *fInputAccess);
    fCurves.push_back(std::move(writer));
    return true;
  });
}

std::string TConversionScratchSeriesExcelFile::getInfoText() const {
  return "The data is stored in a excel spreadsheet with multiple sheets. Each measurement data "
         "is stored in a separate sheet. Enter the needed data below and load the spreadsheet "
         "file.";
}

std::string TConversionScratchSeriesExcelFile::getFileFilter() const {
  return getExcelFileFilter();
}

bool TConversionScratchSeriesExcelFile::convertFile(const std::string& aFileName) {
  IAccessCurveExcelPtr workbook;
  IExcelSheetPtr summary;
  if (!reportingFailures(kErrLoadFromSheet, [&] {
        workbook = openWorkbook(aFileName);
        summary = workbook->getSheetByName("Results");
        return true;
      })) {
    return false;
  }
  if (!summary) {
    postFlowError(kErrNoSummarySheet, "Results");
    return false;
  }
  return reportingFailures(kErrLoadFromSheet, [&] {
    const int keyColumn = summary->getFirstColumnIndex();
    const int lastRow = summary->getLastRowIndex();
    fCurves.clear();
    const std::string baseName = changeFileExt(aFileName, "");
    for (int row = summary->getFirstRowIndex(); row <= lastRow; ++row) {
      const std::int64_t n = roundKeyNumber(readSheetNumber(*summary, keyColumn, row));
      if (n == 0) continue;
      std::string sheetName;
      IExcelSheetPtr sheet = findMeasurementSheet(*workbook, n, sheetName);
      if (!sheet) {
        postWarning("'" + aFileName + "' has no sheet named \"Test " + std::to_string(n) +
                    "\" (nor with leading zeros), named in row " + std::to_string(row + 1) +
                    " of \"Results\"; skipped");
        continue;
      }
      addCurve(
          loadScratchCurveFromSheet(*sheet, *fInputAccess, sheetSourceName(aFileName, sheetName)),
          baseName + " " + sheetName + ".qvskq");
    }
    if (fCurves.empty()) throw KvtError(std::string("'") + aFileName + "': " + kNoMeasurement);
    return true;
  });
}

}  // namespace kvt
