// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/dataConversionBasic.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "curvefiles/curveFileFormat.h"
#include "curvefiles/textFileAccess.h"
#include "errors/warnings.h"
#include "model/conversionProgress.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "model/orderedTasks.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/multiCurveConversion.h"
#include "modes/sheetChannels.h"

namespace kvt {

namespace {

// The writers' file names in list order, with or without their folder.
template <class TWriter>
std::vector<std::string> fileNamesOf(const std::vector<std::shared_ptr<TWriter>>& aWriters,
                                     bool aWithFolder) {
  std::vector<std::string> names;
  names.reserve(aWriters.size());
  for (const auto& writer : aWriters) {
    names.push_back(aWithFolder ? writer->getFileName() : extractFileName(writer->getFileName()));
  }
  return names;
}

// Renames the writers whose file names repeat an earlier one's and posts the warnings.
template <class TWriter>
void separateRepeated(const std::vector<std::shared_ptr<TWriter>>& aWriters,
                      const std::vector<std::string>& aSources, const std::string& aFileName) {
  std::vector<std::string> names = fileNamesOf(aWriters, true);
  const std::vector<std::string> warnings = renameRepeatedCurveFiles(
      names, aSources.size() == names.size() ? aSources : std::vector<std::string>(), aFileName);
  if (warnings.empty()) return;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != aWriters[i]->getFileName()) aWriters[i]->setFileName(names[i]);
  }
  for (const std::string& warning : warnings) postWarning(warning);
}

// A curve block as curve files' warnings name it.
std::string blockDescription(const TCurveBlock& aBlock) {
  if (!aBlock.sheet.empty()) return "sheet \"" + aBlock.sheet + "\"";
  return aBlock.name.empty() ? std::string() : "\"" + aBlock.name + "\"";
}

template <class TWriter>
void moveIntoFolder(const std::vector<std::shared_ptr<TWriter>>& aWriters,
                    const std::string& aFolder) {
  for (const auto& writer : aWriters) {
    writer->setFileName(
        (std::filesystem::path(aFolder) / std::filesystem::path(writer->getFileName()).filename())
            .string());
  }
}

// Curve files prepared ahead of the one being committed, per thread.
constexpr std::size_t kFilesAheadPerThread = 2;

// A curve file written and flushed on a worker thread, not yet in place, or why it could not
// be.
struct TPreparedFile {
  std::unique_ptr<TAtomicFileWriter> file;
  std::exception_ptr error;
};

// Saves every writer in order; the first failure becomes a TCurveSaveError naming its file.
// The files are formatted, written and flushed on the worker threads, and put in place here in
// list order, so the files before a failure are written and none after it, as in a loop. Their
// folders are synced once, before returning or throwing. A cancel stops before the next file is
// put in place. When two writers name the same file, the later one has to see the earlier
// one's file: then everything runs in order here. With TReplace::never no existing file is
// replaced (see TAtomicFileWriter::commit).
template <class TWriter>
void saveAll(const std::vector<std::shared_ptr<TWriter>>& aWriters,
             TReplace aReplace = TReplace::existing) {
  std::vector<std::string> names = fileNamesOf(aWriters, true);
  std::sort(names.begin(), names.end());
  const bool distinct = std::adjacent_find(names.begin(), names.end()) == names.end();
  const unsigned threads = distinct ? conversionThreads() : 1;
  TFolderSyncBatch folders;
  runOrdered<TPreparedFile>(
      aWriters.size(), threads, kFilesAheadPerThread * threads,
      [&](std::size_t i) {
        TPreparedFile prepared;
        try {
          prepared.file = aWriters[i]->saveUncommitted();
        } catch (...) {
          prepared.error = std::current_exception();
        }
        return prepared;
      },
      [&](std::size_t i, TPreparedFile aPrepared) {
        conversionCheckpoint();
        try {
          if (aPrepared.error) std::rethrow_exception(aPrepared.error);
          aPrepared.file->commit(&folders, aReplace);
        } catch (const std::exception& e) {
          const std::string& name = aWriters[i]->getFileName();
          // The writer's own words: "cannot read" when the file it replaces could not be read
          // (its other sections are kept), "cannot write" when the new one could not be written.
          throw TCurveSaveError(e.what(), name, i);
        }
        conversionStep(TConversionStage::writing, i + 1, aWriters.size());
        return true;
      });
  folders.syncAll();
}

// A curve read from a text file's lines as its inspection found them has as many points as the
// inspection's ledger has data lines there; a difference is named, so that no point is lost or
// invented in silence.
void checkAgainstLedger(const TFileLayout& aLayout, const TCurveBlock& aBlock,
                        const TTextTable& aTable, const std::string& aSourceName) {
  // Curves side by side read the same lines, each as far as its values go.
  if (aLayout.ledger.empty() || (aBlock.wholeFile && !aBlock.headerLinesAreText) ||
      aLayout.separation == TCurveSeparation::columnGroups ||
      (aBlock.wholeFile && aLayout.headOnly)) {
    return;
  }
  const long inspected = aBlock.wholeFile
                             ? ledgerDataLines(aLayout)
                             : ledgerDataLines(aLayout, aBlock.firstLine, aBlock.lastLine);
  const long read = aTable.columns.empty() ? 0 : static_cast<long>(aTable.columns[0].size());
  if (read == inspected) return;
  postWarning("'" + aSourceName + "': " + std::to_string(read) + " points read" +
              (aBlock.wholeFile ? std::string()
                                : " from lines " + std::to_string(aBlock.firstLine) + " to " +
                                      std::to_string(aBlock.lastLine)) +
              ", where the inspection found " + std::to_string(inspected) + " data lines");
}

// The warnings of a plain single-sheet conversion whose first sheet is a series' summary: it
// is read as a curve (the mode reads the first sheet), but it holds none.
void warnSummaryRead(const TFileLayout& aLayout, const IConversionInputAccess& aInput,
                     bool aScratch, const std::string& aFileName) {
  if (!aLayout.series || aLayout.sheets.empty() ||
      aLayout.series->summarySheet != aLayout.sheets.front()) {
    return;
  }
  const std::string& summary = aLayout.series->summarySheet;
  postWarning("'" + aFileName + "': the first sheet \"" + summary +
              "\" is the summary of a series, not a curve, but the mode reads the first sheet "
              "(a series mode reads the tests of the summary)");
  for (const TTableInfo& table : aLayout.tables) {
    if (table.sheet != summary) continue;
    for (const std::string& warning :
         titleContradictions(table.columns, panelSources(aInput, aScratch), aScratch,
                             "'" + aFileName + "', sheet \"" + summary + "\": ")) {
      postWarning(warning);
    }
    break;
  }
}

// Names every unit the file states against the one chosen, then calls aAdd(table of the
// block, block, the channels to read it with) for every curve block of the file
// (conversionBlocksOf), or returns false when the file is read as one table without a block.
// The sheets of a workbook are each checked against their own titles, and read by them when
// the conversion was handed the inspection.
template <class F>
bool forEachCurveBlock(const std::string& aFileName, bool aWorkbook,
                       const IConversionInputAccess& aInput, bool aScratch, F&& aAdd) {
  // An inspection made before (of the kind this mode reads) is used as it is.
  std::optional<TFileLayout> layout;
  bool byTitles = false;
  if (const auto known = aInput.knownLayout(aFileName);
      known && (known->kind == TInspectedKind::workbook) == aWorkbook) {
    layout = *known;
    byTitles = aWorkbook;
  } else {
    layout = inspectForConversion(aFileName, aWorkbook, !aWorkbook && !aInput.convertEachCurve());
  }
  if (!layout) return false;
  const bool eachSheet = aWorkbook && aInput.convertEachSheet();
  const bool eachCurve = aWorkbook || aInput.convertEachCurve();
  const TFileLayout whole = *layout;
  if (aWorkbook) {
    if (!eachSheet) warnSummaryRead(whole, aInput, aScratch, aFileName);
    std::string note;
    layout = sheetsToConvert(*layout, eachSheet, note, byTitles);
    if (!note.empty()) postNote(note);
  }
  for (const std::string& warning : layout->warnings)
    postWarning("'" + aFileName + "': " + warning);
  // Read curve by curve, the data lines no curve takes are named; read whole, there are none.
  if (!aWorkbook && aInput.convertEachCurve()) {
    for (const std::string& warning : leftOutWarnings(*layout))
      postWarning("'" + aFileName + "': " + warning);
  }
  // Curves the inspection could not tell apart would be merged or left out (runs beyond its
  // bound join the run before them, which can make many curves look like one): none is written.
  if (layout->truncated && eachCurve) {
    for (const std::string& warning : unitContradictions(*layout, aInput, aScratch)) {
      postWarning(warning);
    }
    throw RangeError("'" + aFileName + "' holds " + layout->limitNote +
                     ": its curves cannot all be converted, so none is");
  }
  const std::vector<TCurveBlock> blocks =
      conversionBlocksOf(*layout, eachSheet, aInput.convertEachCurve());
  const bool bySheet = aWorkbook && !blocks.empty() && !blocks.front().sheet.empty();
  if (!bySheet) {
    for (const std::string& warning : unitContradictions(*layout, aInput, aScratch)) {
      postWarning(warning);
    }
  }
  if (blocks.empty()) return false;
  if (aWorkbook) {
    // The cells the inspection before the conversion read, else the file read now.
    IAccessCurveExcelPtr workbook;
    if (auto known = aInput.knownWorkbook(aFileName)) {
      workbook = createExcelAccess(std::move(known));
    } else {
      workbook = createExcelAccess();
      workbook->openFile(aFileName);
    }
    // Each sheet is checked before any is read, so that a refusal writes nothing.
    std::vector<TSheetReading> readings;
    for (const TCurveBlock& block : blocks) {
      readings.push_back(
          bySheet ? readingOfSheet(whole, block.sheet, aInput, aScratch, byTitles, aFileName)
                  : panelReading(aInput, aScratch));
      if (!readings.back().refusal.empty()) throw RangeError(readings.back().refusal);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      conversionCheckpoint();
      const TCurveBlock& block = blocks[i];
      for (const std::string& note : readings[i].notes) postNote(note);
      for (const std::string& warning : readings[i].warnings) postWarning(warning);
      IExcelSheetPtr sheet = workbook->getSheetByName(block.sheet);
      if (!sheet) throw RangeError("'" + aFileName + "': sheet \"" + block.sheet + "\" is gone");
      const auto input = withSheetChannels(aInput, readings[i], aScratch);
      TTextTable table;
      table.columns = readSheetBlock(*sheet, *input, block, aScratch);
      aAdd(table, block, *input);
      conversionStep(TConversionStage::reading, i + 1, blocks.size());
    }
  } else {
    std::optional<TTextBlockReader> reader;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      conversionCheckpoint();
      const TCurveBlock& block = blocks[i];
      // The file read whole is streamed; blocks are read from its lines, decoded once.
      if (!block.wholeFile && !reader) reader.emplace(aFileName);
      TTextTable table = block.wholeFile
                             ? TCurveLoaderCSV::loadTable(aFileName, block.headerLinesAreText)
                             : reader->table(block);
      warnOfTableLines(table, blockSourceNameOf(aFileName, block));
      checkAgainstLedger(*layout, block, table, blockSourceNameOf(aFileName, block));
      aAdd(table, block, aInput);
      conversionStep(TConversionStage::reading, i + 1, blocks.size());
    }
  }
  return true;
}

void warnEmptyCurve(const std::string& aFileName, const TCurveBlock& aBlock) {
  postWarning("'" + aFileName + "': " + (aBlock.name.empty() ? "the curve" : aBlock.name) +
              " holds no data points; no curve file written");
}

}  // namespace

std::string TDataSetupIndentation::getSetupText() const {
  return "Define the dimension and column order for the time, indentation load and depth.";
}

bool TDataConversionBasic::loadData(IDelphiOpenDialog& aDialog, IConversionInputAccessPtr aInput) {
  fInputAccess = std::move(aInput);
  const std::string extension = getDefaultExtension();
  const std::string filter = getFileFilter();
  aDialog.setFilterAndDefaultExtension(filter, extension);
  if (!aDialog.selectFiles()) return false;
  clearCurves();
  fCurveSources.clear();
  const std::vector<std::string> names = aDialog.getSelectedFileNames();
  fInputFiles.clear();
  if (!names.empty()) fInputFiles.push_back(names.front());
  bool result = !names.empty() && convertFile(names.front());
  cleanCurves();
  if (result) separateRepeatedCurveFiles(names.front());
  return result;
}

void TDataConversionBasic::checkCurveFiles() const {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
}

std::string TConversionModeIndentation::getDataSetupText() const {
  return TDataSetupIndentation().getSetupText();
}

void TConversionModeIndentation::saveCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  saveAll(fCurves);
}

void TConversionModeIndentation::saveNewCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  saveAll(fCurves, TReplace::never);
}

std::vector<ICurveIndentationPtr> TConversionModeIndentation::getIndentationCurves() const {
  std::vector<ICurveIndentationPtr> curves;
  for (const auto& writer : fCurves) curves.push_back(writer->getCurveData());
  return curves;
}

std::vector<std::string> TConversionModeIndentation::getCurveNames() const {
  return fileNamesOf(fCurves, false);
}

std::vector<std::string> TConversionModeIndentation::getCurveFileNames() const {
  return fileNamesOf(fCurves, true);
}

void TConversionModeIndentation::setCurveFileFolder(const std::string& aFolder) {
  moveIntoFolder(fCurves, aFolder);
}

void TConversionModeIndentation::cleanCurves() {
  const bool removeSurface = fInputAccess && fInputAccess->removeSurfaceDetection();
  for (const auto& writer : fCurves) writer->cleanCurve(removeSurface);
}

void TConversionModeIndentation::applyInputData(TCurveQVOP& aWriter,
                                                const IConversionInputAccess& aInput) {
  const double maxLoad = aWriter.getCurveData()->getMaxLoadInNewton();
  aWriter.setContactData(aInput.getContactData(maxLoad));
  aWriter.setEmodData(aInput.getEmodData());
  const double x = aInput.getXPosition();
  const double y = aInput.getYPosition();
  aWriter.setPosition(x, y);
}

bool TConversionModeIndentation::convertCurveBlocks(const std::string& aFileName, bool aWorkbook) {
  // Curves whose header states a position without a unit, and the first one's position.
  long unitless = 0;
  std::string firstUnitless;
  const bool blocks = forEachCurveBlock(
      aFileName, aWorkbook, *fInputAccess, false,
      [&](TTextTable& aTable, const TCurveBlock& aBlock, const IConversionInputAccess& aIn) {
        auto writer = std::make_shared<TCurveQVOP>();
        writer->setData(curveOfTable(aTable, [&](TColumns aColumns) {
          return indentationCurveFromBlock(aColumns, aIn, aBlock, aFileName);
        }));
        if (writer->getCurveData()->getLoad()->getCount() == 0) {
          warnEmptyCurve(aFileName, aBlock);
          return;
        }
        applyInputData(*writer, *fInputAccess);
        if (applyStatedResults(*writer, aBlock, *fInputAccess, aFileName) && unitless++ == 0) {
          firstUnitless = (aBlock.name.empty() ? std::string("the curve") : aBlock.name) + ": x " +
                          formatDouble(aBlock.position[0].value, '.') + ", y " +
                          formatDouble(aBlock.position[1].value, '.');
        }
        writer->setFileName(curveFileNameOf(aFileName, aBlock, ".qvop"));
        fCurves.push_back(std::move(writer));
        fCurveSources.push_back(blockDescription(aBlock));
      });
  if (unitless > 0) {
    postNote("'" + aFileName + "': " + std::to_string(unitless) +
             (unitless == 1 ? " curve states its" : " curves state their") +
             " position without a unit (" + firstUnitless +
             "): the typed position is written in its place");
  }
  return blocks;
}

void TConversionModeIndentation::separateRepeatedCurveFiles(const std::string& aFileName) {
  separateRepeated(fCurves, fCurveSources, aFileName);
}

std::string TConversionModeScratch::getDataSetupText() const {
  return TDataSetupIndentation().getSetupText();
}

void TConversionModeScratch::saveCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  saveAll(fCurves);
}

void TConversionModeScratch::saveNewCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  saveAll(fCurves, TReplace::never);
}

std::vector<ICurveScratchPtr> TConversionModeScratch::getScratchCurves() const {
  std::vector<ICurveScratchPtr> curves;
  for (const auto& writer : fCurves) curves.push_back(writer->getCurveData());
  return curves;
}

std::vector<std::string> TConversionModeScratch::getCurveNames() const {
  return fileNamesOf(fCurves, false);
}

std::vector<std::string> TConversionModeScratch::getCurveFileNames() const {
  return fileNamesOf(fCurves, true);
}

void TConversionModeScratch::setCurveFileFolder(const std::string& aFolder) {
  moveIntoFolder(fCurves, aFolder);
}

void TConversionModeScratch::applyInputData(TCurveQVSKQ& aWriter,
                                            const IConversionInputAccess& aInput) {
  aWriter.setIndenterData(aInput.getEmodData()->getIndenterData());
}

void TConversionModeScratch::addCurve(ICurveScratchPtr aCurve, const std::string& aFileName) {
  auto writer = std::make_shared<TCurveQVSKQ>();
  writer->setFileName(changeFileExt(aFileName, std::string(qvskq::kExtension)));
  writer->setData(std::move(aCurve));
  applyInputData(*writer, *fInputAccess);
  fCurves.push_back(std::move(writer));
}

bool TConversionModeScratch::convertCurveBlocks(const std::string& aFileName, bool aWorkbook) {
  return forEachCurveBlock(
      aFileName, aWorkbook, *fInputAccess, true,
      [&](TTextTable& aTable, const TCurveBlock& aBlock, const IConversionInputAccess& aIn) {
        ICurveScratchPtr curve = curveOfTable(aTable, [&](TColumns aColumns) {
          return scratchCurveFromBlock(aColumns, aIn, aBlock, aFileName);
        });
        if (curve->getNormalLoad()->getCount() == 0) {
          warnEmptyCurve(aFileName, aBlock);
          return;
        }
        addCurve(std::move(curve), curveFileNameOf(aFileName, aBlock, ".qvskq"));
        fCurveSources.push_back(blockDescription(aBlock));
      });
}

void TConversionModeScratch::separateRepeatedCurveFiles(const std::string& aFileName) {
  separateRepeated(fCurves, fCurveSources, aFileName);
}

}  // namespace kvt
