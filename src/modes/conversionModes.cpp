// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/conversionModes.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "curvefiles/curveFileFormat.h"
#include "errors/errorTypes.h"
#include "errors/errorUtil.h"
#include "errors/warnings.h"
#include "model/conversionProgress.h"
#include "model/exceptions.h"
#include "model/orderedTasks.h"
#include "modes/dialogFilterBuilder.h"
#include "modes/fileNameUtil.h"
#include "modes/filterUtil.h"
#include "modes/multiCurveConversion.h"
#include "modes/panelCurveExtraction.h"
#include "modes/sheetChannels.h"
#include "modes/sheetDataUtil.h"
#include "platform/osFiles.h"
#include "readers/qvfCurveLoader.h"

namespace kvt {

namespace {

// Series modes append these extensions directly to a base name, besides passing them to
// changeFileExt, so each has to bring its own leading dot.
const std::string kQvop(qvop::kExtension);
const std::string kQvskq(qvskq::kExtension);

// Shared by the three series modes for a conversion that ends without a curve, whether the summary
// named no measurement or each one named was skipped.
constexpr const char* kNoMeasurement = "no row of the summary sheet named an existing measurement";

// Runs one conversion step; any error becomes the numbered error aNumber with the error's
// message as additional text.
template <class F>
bool reportingFailures(int aNumber, F&& aStep) {
  // Returns the step's own result. A step that returns false without throwing gets no message
  // here, so it must have posted its error itself, as the text file series does for a missing
  // file.
  try {
    return aStep();
  } catch (const TConversionCancelled&) {
    // Handlers are tried in order, so this one has to stay ahead of the general ones, which would
    // turn a cancel into a numbered error.
    throw;  // a cancel is no failure
  } catch (const std::exception& e) {
    postFlowError(aNumber, e.what());
  } catch (...) {
    postFlowError(aNumber, "unknown error");
  }
  return false;
}

bool fileExists(const std::string& aFileName) {
  os::TFileStatus status;
  return os::statusOf(aFileName, status) == 0 && status.kind != os::TFileKind::folder;
}

// Names a measurement sheet in messages.
std::string sheetSourceName(const std::string& aFileName, const std::string& aSheetName) {
  return aFileName + " (sheet " + aSheetName + ")";
}

// The first sheet of the workbook, which the single-sheet modes read; a sheet without cells is
// refused by its name rather than read as data of no columns.
IExcelSheetPtr firstSheetToRead(IAccessCurveExcel& aWorkbook, const std::string& aFileName) {
  IExcelSheetPtr sheet = getFirstSheet(aWorkbook);
  if (sheet->getLastRowIndex() < sheet->getFirstRowIndex() ||
      sheet->getLastColumnIndex() < sheet->getFirstColumnIndex()) {
    throw RangeError("'" + aFileName + "': the first sheet, \"" + aWorkbook.getSheetName(1) +
                     "\", is empty; this mode reads the first sheet (--each-sheet or the preview "
                     "reads the others)");
  }
  return sheet;
}

// The folder of aFileName as a full path with its trailing delimiter. The file dialog hands over
// full paths; a relative name (from a command line) is taken relative to the current folder.
std::string absoluteFolder(const std::string& aFileName) {
  const std::string folder = extractFilePath(aFileName);
  // A bare file name has no folder part and stands for the current folder. Started in /home/u,
  // "run.xlsx" gives "/home/u/" and "data/run.xlsx" gives "/home/u/data/".
  const std::filesystem::path path(folder.empty() ? "." : folder);
  if (path.is_absolute()) return folder;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  // Without a current folder to resolve against, the relative folder is still usable for opening
  // files, so it is returned as given.
  if (ec) return folder;
  std::string text = full.lexically_normal().string();
  // Normalising "/home/u/." already leaves a trailing delimiter, hence the test before adding one.
  // File names are appended to this text directly.
  if (text.empty() || !isPathDelimiter(text.back())) text += '/';
  return text;
}

// The workbook the inspection before the conversion read, else the file read now.
IAccessCurveExcelPtr openWorkbook(const std::string& aFileName,
                                  const IConversionInputAccess& aInput) {
  if (auto known = aInput.knownWorkbook(aFileName)) return createExcelAccess(std::move(known));
  IAccessCurveExcelPtr workbook = createExcelAccess();
  workbook->openFile(aFileName);
  return workbook;
}

// ---- the measurements of a series on several threads ----

// What reading one measurement on a worker thread gave: the curve or the exception, and the
// warnings posted meanwhile, which the calling thread posts again in row order.
template <class TCurve>
struct TMeasurementRead {
  // Stays null when the reading threw, and also when the reader returned null to say that the
  // sheet or text file is missing. The error field tells the two apart.
  TCurve curve;
  std::exception_ptr error;
  std::vector<std::string> warnings;
};

// Pieces of a series started ahead of the one taken over, per thread.
constexpr std::size_t kPiecesAheadPerThread = 4;

// Reads measurement i with aRead(i) on the worker threads (with a bus of their own, so that
// nothing reaches the caller's listeners from there) and hands each curve to
// aTakeOver(i, curve) on the calling thread in row order, after the warnings of its reading.
// The first exception, of a reading or of aTakeOver, ends the run and leaves this function;
// so does aTakeOver returning false.
template <class TCurve, class TRead, class TTakeOver>
void forEachMeasurement(std::size_t aCount, TRead&& aRead, TTakeOver&& aTakeOver) {
  const unsigned threads = conversionThreads();
  // The second limit bounds how many finished curves can wait in memory for their turn: with 4
  // threads, 16 pieces are started ahead at most.
  runOrdered<TMeasurementRead<TCurve>>(
      aCount, threads, kPiecesAheadPerThread * threads,
      [&](std::size_t i) {
        // One bus for each measurement keeps its warnings apart from those of measurements read at
        // the same time. It is declared before the scope and the collector, which refer to it.
        TMessageBus bus;
        TThreadBusScope scope(bus);
        TWarningCollector warnings(bus);
        TMeasurementRead<TCurve> read;
        try {
          read.curve = aRead(i);
        } catch (...) {
          // Kept instead of thrown here, so that the failure appears in row order. If row 7 fails
          // while row 3 is still being read, rows 3 to 6 are taken over first.
          read.error = std::current_exception();
        }
        read.warnings = warnings.warnings();
        return read;
      },
      [&](std::size_t i, TMeasurementRead<TCurve> aRead) {
        conversionCheckpoint();
        // Posted before the error is rethrown, so the warnings that led up to a failed reading are
        // not lost with it.
        for (const std::string& warning : aRead.warnings) postWarning(warning);
        // From here the exception travels on the calling thread to the reportingFailures around
        // the series, which gives it its error number.
        if (aRead.error) std::rethrow_exception(aRead.error);
        const bool goOn = aTakeOver(i, std::move(aRead.curve));
        // Counts rows dealt with, not curves made: a skipped measurement advances the progress as
        // well. With 10 rows, i = 0 reports 1 of 10.
        conversionStep(TConversionStage::reading, i + 1, aCount);
        return goOn;
      });
}

// A row of a summary sheet that names a measurement, and the sheet found for it (nullptr when
// the workbook has none).
struct TMeasurementRow {
  // Index as the sheet counts it. Messages print it plus one, so index 4 is named as row 5.
  int row;
  std::int64_t number;
  // Filled in by findMeasurementSheet with the name it matched, which may carry leading zeros that
  // the number does not show.
  std::string sheetName;
  IExcelSheetPtr sheet;
};

// The rows from aFirstRow on whose first column holds a number that rounds to anything but 0.
std::vector<TMeasurementRow> measurementRows(IAccessCurveExcel& aWorkbook,
                                             const IExcelSheet& aSummary, int aFirstRow) {
  std::vector<TMeasurementRow> rows;
  const int keyColumn = aSummary.getFirstColumnIndex();
  const int lastRow = aSummary.getLastRowIndex();
  for (int row = aFirstRow; row <= lastRow; ++row) {
    const std::int64_t n = roundKeyNumber(readSheetNumber(aSummary, keyColumn, row));
    // Title rows and blank rows drop out here if their key reads as 0; a key such as 0.3 rounds to
    // 0 and is dropped too. Negative numbers stay.
    if (n == 0) continue;
    TMeasurementRow entry{row, n, std::string(), nullptr};
    // The row is kept even when no sheet was found, so that the take-over step can name the row
    // and decide between failing and skipping.
    entry.sheet = findMeasurementSheet(aWorkbook, n, entry.sheetName);
    rows.push_back(std::move(entry));
  }
  return rows;
}

// Rows of each sheet inspected to check a plain series' measurement sheets against their
// titles (which stand at the top).
constexpr std::uint32_t kTitleRows = 64;

// Each measurement sheet's channels, checked against its titles before any is read: the
// inspection handed to the conversion (each sheet then read by its own titles), else that of
// every sheet's head (each sheet checked against the panel's channels). A refusal throws;
// without an inspection every sheet is read with the panel's channels.
template <class TSources, class TOf>
std::vector<TSheetReading> readingsOfSheets(const std::vector<TMeasurementRow>& aRows,
                                            const IConversionInputAccess& aInput, bool aScratch,
                                            const std::string& aFileName, TOf&& aSourcesOf,
                                            std::vector<TSources>& aSources) {
  std::shared_ptr<const TFileLayout> layout = aInput.knownLayout(aFileName);
  const bool byTitles = layout != nullptr;
  if (!layout) {
    try {
      layout = std::make_shared<const TFileLayout>(inspectWorkbookHead(aFileName, kTitleRows));
    } catch (const std::exception&) {
      layout = nullptr;
    }
  }
  std::vector<TSheetReading> readings;
  for (const TMeasurementRow& row : aRows) {
    readings.push_back(layout && row.sheet ? readingOfSheet(*layout, row.sheetName, aInput,
                                                            aScratch, byTitles, aFileName)
                                           : panelReading(aInput, aScratch));
    if (!readings.back().refusal.empty()) throw KvtError(readings.back().refusal);
    aSources.push_back(aSourcesOf(*withSheetChannels(aInput, readings.back(), aScratch)));
  }
  return readings;
}

// The rows of a summary that name their sheets (rows counted from 1), as measurement rows.
std::vector<TMeasurementRow> namedRows(IAccessCurveExcel& aWorkbook,
                                       const std::vector<std::pair<long, std::string>>& aNamed) {
  std::vector<TMeasurementRow> rows;
  for (const auto& [row, sheet] : aNamed) {
    rows.push_back({static_cast<int>(row - 1), 0, sheet, aWorkbook.getSheetByName(sheet)});
  }
  return rows;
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
    // True means that the file has been converted as curve blocks and nothing is left to do.
    // Otherwise the file is read as one curve with the panel's columns. The second argument is
    // false for text files and true for workbooks.
    if (convertCurveBlocks(aFileName, false)) return true;
    auto writer = std::make_shared<TCurveQVOP>();
    writer->setFileName(changeFileExt(aFileName, kQvop));
    writer->setData(loadIndentationCurveFromText(*fInputAccess, aFileName));
    // Applied after setData, the order that the single-file modes here share: the panel's contact
    // data is built from the curve's maximum load.
    applyInputData(*writer, *fInputAccess);
    // Added last, so an exception while loading or applying the input leaves no half-filled writer
    // in the list that saveCurves writes.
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
    // The loader gets only the file name, as no column or unit settings of the panel are passed to
    // it. The panel contributes just what applyInputData adds afterwards.
    writer->setData(loader.loadCurve(aFileName));
    applyInputData(*writer, *fInputAccess);
    writer->setFileName(changeFileExt(aFileName, kQvop));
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
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName, *fInputAccess);
    IExcelSheetPtr sheet = firstSheetToRead(*workbook, aFileName);
    auto writer = std::make_shared<TCurveQVOP>();
    writer->setData(loadIndentationCurveFromSheet(*sheet, *fInputAccess, aFileName));
    applyInputData(*writer, *fInputAccess);
    writer->setFileName(changeFileExt(aFileName, kQvop));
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
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName, *fInputAccess);
    // Handed an inspection whose summary names its sheets, the series reads that summary and
    // those sheets; else "Results" and the sheets "Test n" of its numbers.
    const std::shared_ptr<const TFileLayout> known = fInputAccess->knownLayout(aFileName);
    const bool byName = known && known->series && !known->series->namedSheets.empty() &&
                        known->series->listedTests.empty();
    const std::string summaryName = byName ? known->series->summarySheet : "Results";
    IExcelSheetPtr summary = workbook->getSheetByName(summaryName);
    if (!summary) throw KvtError("'" + aFileName + "' has no sheet named \"" + summaryName + "\"");
    const std::vector<TMeasurementRow> rows =
        byName ? namedRows(*workbook, known->series->namedSheets)
               : measurementRows(*workbook, *summary, summary->getFirstRowIndex());
    if (!rows.empty()) {
      for (const std::string& warning :
           summaryTitleContradictions(*summary, summary->getFirstRowIndex(), rows.front().row,
                                      *fInputAccess, aFileName, "sheet \"" + summaryName + "\"")) {
        postWarning(warning);
      }
    }
    const std::string baseName = changeFileExt(aFileName, "");
    // The sheets are read on the worker threads; everything else, and every error, follows
    // in row order here.
    std::vector<TIndentationSources> sources;
    const std::vector<TSheetReading> readings = readingsOfSheets(
        rows, *fInputAccess, false, aFileName,
        [](const IConversionInputAccess& aIn) { return indentationSourcesOf(aIn); }, sources);
    TPositionGaps gaps;
    forEachMeasurement<ICurveIndentationPtr>(
        rows.size(),
        [&](std::size_t i) {
          return rows[i].sheet
                     ? readIndentationCurveFromSheet(*rows[i].sheet, sources[i],
                                                     sheetSourceName(aFileName, rows[i].sheetName))
                     : nullptr;
        },
        [&](std::size_t i, ICurveIndentationPtr aCurve) {
          const TMeasurementRow& r = rows[i];
          for (const std::string& note : readings[i].notes) postNote(note);
          for (const std::string& warning : readings[i].warnings) postWarning(warning);
          if (!r.sheet) {
            const std::string missing = "'" + aFileName + "' has no sheet named \"Test " +
                                        std::to_string(r.number) +
                                        "\" (nor with leading zeros), named in row " +
                                        std::to_string(r.row + 1) + " of \"Results\"";
            if (!fInputAccess->skipMissingMeasurements()) throw KvtError(missing);
            postWarning(missing + "; skipped");
            return true;
          }
          auto writer = std::make_shared<TCurveQVOP>();
          setPositionFromSheet(*writer, *summary, *fInputAccess, r.row, gaps);
          writer->setData(std::move(aCurve));
          const double maxLoad = writer->getCurveData()->getMaxLoadInNewton();
          setContactDataFromSheet(*writer, *summary, *fInputAccess, maxLoad, r.row);
          setEmodDataFromSheet(*writer, *summary, *fInputAccess, r.row);
          writer->setFileName(
              baseName + " " +
              (byName ? fileNamePartOf(r.sheetName) : "Test " + std::to_string(r.number)) + kQvop);
          fCurves.push_back(std::move(writer));
          return true;
        });
    if (fCurves.empty()) throw KvtError(std::string("'") + aFileName + "': " + kNoMeasurement);
    for (const std::string& warning : gaps.warnings(aFileName)) postWarning(warning);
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
    workbook = openWorkbook(aFileName, *fInputAccess);
    summary = getFirstSheet(*workbook);
    return true;
  });
  if (!opened) return false;

  // Messages name the text files by full path; the curve files keep the workbook's folder as
  // given.
  const std::string folder = extractFilePath(aFileName);
  const std::string fullFolder = absoluteFolder(aFileName);
  const int keyColumn = summary->getFirstColumnIndex();
  const int firstRow = summary->getFirstRowIndex() + 1;
  const int lastRow = summary->getLastRowIndex();
  for (const std::string& warning : summaryTitleContradictions(
           *summary, firstRow - 1, firstRow, *fInputAccess, aFileName, "the first sheet")) {
    postWarning(warning);
  }
  const TIndentationSources sources = indentationSourcesOf(*fInputAccess);
  TPositionGaps gaps;
  bool stopped = false;
  // The text files are read on the worker threads; the rows are taken over in order here, up
  // to the first missing or failing one.
  const bool converted = reportingFailures(kErrLoadFromTextFile, [&] {
    forEachMeasurement<ICurveIndentationPtr>(
        lastRow < firstRow ? 0 : static_cast<std::size_t>(lastRow - firstRow) + 1,
        [&](std::size_t i) -> ICurveIndentationPtr {
          const int row = firstRow + static_cast<int>(i);
          const std::string textFile =
              buildMeasurementTextFileName(summary->getCellAsString(keyColumn, row), fullFolder);
          if (!fileExists(textFile)) return nullptr;
          return readIndentationCurveFromText(textFile, sources);
        },
        [&](std::size_t i, ICurveIndentationPtr aCurve) {
          const int row = firstRow + static_cast<int>(i);
          const std::string key = summary->getCellAsString(keyColumn, row);
          const std::string textFile = buildMeasurementTextFileName(key, fullFolder);
          if (!aCurve) {
            if (fInputAccess->skipMissingMeasurements()) {
              postWarning("'" + textFile + "', named in row " + std::to_string(row + 1) +
                          " of the summary sheet, does not exist; skipped");
              return true;
            }
            stopped = true;
            postFlowError(kErrTextFileMissing, textFile);
            return false;
          }
          fInputFiles.push_back(textFile);
          auto writer = std::make_shared<TCurveQVOP>();
          writer->setData(std::move(aCurve));
          // The summary's cells are the sheet's: their failures are error 12.
          const bool summarised = reportingFailures(kErrLoadFromSheet, [&] {
            setPositionFromSheet(*writer, *summary, *fInputAccess, row, gaps);
            const double maxLoad = writer->getCurveData()->getMaxLoadInNewton();
            setContactDataFromSheet(*writer, *summary, *fInputAccess, maxLoad, row);
            setEmodDataFromSheet(*writer, *summary, *fInputAccess, row);
            writer->setFileName(changeFileExt(buildMeasurementTextFileName(key, folder), kQvop));
            fCurves.push_back(std::move(writer));
            return true;
          });
          if (!summarised) stopped = true;
          return summarised;
        });
    return !stopped;
  });
  if (!converted) return false;
  if (fCurves.empty()) {
    postFlowError(kErrLoadFromSheet, std::string("'") + aFileName + "': " + kNoMeasurement);
    return false;
  }
  for (const std::string& warning : gaps.warnings(aFileName)) postWarning(warning);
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
    // addCurve takes the place of the writer steps that the indentation modes spell out. Here it
    // gets the input's own name; the series passes it a finished curve file name.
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
    IAccessCurveExcelPtr workbook = openWorkbook(aFileName, *fInputAccess);
    IExcelSheetPtr sheet = firstSheetToRead(*workbook, aFileName);
    ICurveScratchPtr curve = loadScratchCurveFromSheet(*sheet, *fInputAccess, aFileName);
    auto writer = std::make_shared<TCurveQVSKQ>();
    writer->setFileName(changeFileExt(aFileName, kQvskq));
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
        workbook = openWorkbook(aFileName, *fInputAccess);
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
    fCurves.clear();
    const std::vector<TMeasurementRow> rows =
        measurementRows(*workbook, *summary, summary->getFirstRowIndex());
    const std::string baseName = changeFileExt(aFileName, "");
    std::vector<TScratchSources> sources;
    const std::vector<TSheetReading> readings = readingsOfSheets(
        rows, *fInputAccess, true, aFileName,
        [](const IConversionInputAccess& aIn) { return scratchSourcesOf(aIn); }, sources);
    forEachMeasurement<ICurveScratchPtr>(
        rows.size(),
        [&](std::size_t i) {
          return rows[i].sheet
                     ? readScratchCurveFromSheet(*rows[i].sheet, sources[i],
                                                 sheetSourceName(aFileName, rows[i].sheetName))
                     : nullptr;
        },
        [&](std::size_t i, ICurveScratchPtr aCurve) {
          const TMeasurementRow& r = rows[i];
          for (const std::string& note : readings[i].notes) postNote(note);
          for (const std::string& warning : readings[i].warnings) postWarning(warning);
          if (!r.sheet) {
            postWarning("'" + aFileName + "' has no sheet named \"Test " +
                        std::to_string(r.number) + "\" (nor with leading zeros), named in row " +
                        std::to_string(r.row + 1) + " of \"Results\"; skipped");
            return true;
          }
          addCurve(std::move(aCurve), baseName + " " + fileNamePartOf(r.sheetName) + kQvskq);
          return true;
        });
    if (fCurves.empty()) throw KvtError(std::string("'") + aFileName + "': " + kNoMeasurement);
    return true;
  });
}

}  // namespace kvt
