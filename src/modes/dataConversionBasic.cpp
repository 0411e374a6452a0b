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
#include "model/orderedTasks.h"
#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"
#include "modes/multiCurveConversion.h"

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

// The message of a curve file that could not be written. A writer reads the file it replaces
// first (to keep the sections it does not write), so a failure there reads "cannot read
// '<file>'"; for the user it is the curve file that cannot be written, and it says so.
std::string writeFailureText(const std::string& aMessage, const std::string& aFileName) {
  const std::string readPrefix = "cannot read '" + aFileName + "'";
  if (aMessage.rfind(readPrefix, 0) != 0) return aMessage;
  return "cannot write '" + aFileName + "'" + aMessage.substr(readPrefix.size());
}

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
          throw TCurveSaveError(writeFailureText(e.what(), name), name, i);
        }
        conversionStep(TConversionStage::writing, i + 1, aWriters.size());
        return true;
      });
  folders.syncAll();
}

// Names every unit the file states against the one chosen, then calls aAdd(columns of the
// block, block) for every curve block of the file, or returns false when the file holds one
// curve as before.
template <class F>
bool forEachCurveBlock(const std::string& aFileName, bool aWorkbook,
                       const IConversionInputAccess& aInput, bool aScratch, F&& aAdd) {
  // An inspection made before (of the kind this mode reads) is used as it is.
  std::optional<TFileLayout> layout;
  if (const auto known = aInput.knownLayout(aFileName);
      known && (known->kind == TInspectedKind::workbook) == aWorkbook) {
    layout = *known;
  } else {
    layout = inspectForConversion(aFileName, aWorkbook);
  }
  if (!layout) return false;
  const bool eachSheet = aWorkbook && aInput.convertEachSheet();
  if (aWorkbook) {
    std::string note;
    layout = sheetsToConvert(*layout, eachSheet, note);
    if (!note.empty()) postNote(note);
  }
  for (const std::string& warning : layout->warnings)
    postWarning("'" + aFileName + "': " + warning);
  for (const std::string& warning : unitContradictions(*layout, aInput, aScratch)) {
    postWarning(warning);
  }
  // Curves the inspection could not tell apart would be merged or left out (runs beyond its
  // bound join the run before them, which can make many curves look like one): none is written.
  if (layout->truncated) {
    throw RangeError("'" + aFileName + "' holds " + layout->limitNote +
                     ": its curves cannot all be converted, so none is");
  }
  const std::vector<TCurveBlock> blocks = curveBlocksOf(*layout, eachSheet);
  if (blocks.empty()) return false;
  if (aWorkbook) {
    IAccessCurveExcelPtr workbook = createExcelAccess();
    workbook->openFile(aFileName);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      conversionCheckpoint();
      const TCurveBlock& block = blocks[i];
      IExcelSheetPtr sheet = workbook->getSheetByName(block.sheet);
      if (!sheet) throw RangeError("'" + aFileName + "': sheet \"" + block.sheet + "\" is gone");
      aAdd(readSheetBlock(*sheet, aInput, block, aScratch), block);
      conversionStep(TConversionStage::reading, i + 1, blocks.size());
    }
  } else {
    const TTextBlockReader reader(aFileName);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      conversionCheckpoint();
      aAdd(reader.columns(blocks[i]), blocks[i]);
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
  return forEachCurveBlock(
      aFileName, aWorkbook, *fInputAccess, false,
      [&](const TColumns& aColumns, const TCurveBlock& aBlock) {
        auto writer = std::make_shared<TCurveQVOP>();
        writer->setData(indentationCurveFromBlock(aColumns, *fInputAccess, aBlock, aFileName));
        if (writer->getCurveData()->getLoad()->getCount() == 0) {
          warnEmptyCurve(aFileName, aBlock);
          return;
        }
        applyInputData(*writer, *fInputAccess);
        applyStatedResults(*writer, aBlock, *fInputAccess, aFileName);
        writer->setFileName(curveFileNameOf(aFileName, aBlock, ".qvop"));
        fCurves.push_back(std::move(writer));
        fCurveSources.push_back(blockDescription(aBlock));
      });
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
      [&](const TColumns& aColumns, const TCurveBlock& aBlock) {
        ICurveScratchPtr curve = scratchCurveFromBlock(aColumns, *fInputAccess, aBlock, aFileName);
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
