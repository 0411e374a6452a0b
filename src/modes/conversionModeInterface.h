// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion mode: one kind of input file, converted into curves wrapped in curve file
// writers, plus the answers that lay out the input panel for it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/exceptions.h"
#include "model/measurementCurve.h"
#include "modes/conversionInputAccessInterface.h"
#include "modes/openDialogInterface.h"

namespace kvt {

class IConversionMode {
 public:
  IConversionMode() = default;
  IConversionMode(const IConversionMode&) = delete;
  IConversionMode& operator=(const IConversionMode&) = delete;
  virtual ~IConversionMode() = default;

  virtual std::string getInfoText() const = 0;
  virtual std::string getDataSetupText() const = 0;
  virtual bool showDataSetupInfo() const = 0;
  virtual bool showDataSettings() const = 0;
  virtual bool showExperimentalSettings() const = 0;
  virtual bool usesPositionColumns() const = 0;
  virtual bool usesPositionInputs() const = 0;
  virtual bool usesResultInputs() const = 0;
  virtual bool usesResultColumns() const = 0;
  // Asks the dialog for a file and converts the first one selected. False when the dialog was
  // cancelled (the previous conversion's writers stay) or the conversion failed (the mode has
  // posted a numbered error).
  virtual bool loadData(IDelphiOpenDialog& aDialog, IConversionInputAccessPtr aInput) = 0;
  // Writes every converted curve file; throws TCurveSaveError with the writer's message at the
  // first file that cannot be written (the files written before it stay).
  virtual void saveCurves() = 0;
  // Throws CurveFileRefused when saveCurves would refuse the curve files of the last loadData
  // before writing any (an input among them, a link, a read-only file); writes nothing.
  virtual void checkCurveFiles() const {}
  // As saveCurves, but no file that exists is replaced: each curve file is put in place in one
  // step that fails on an existing name, also one another process took a moment before, and
  // TCurveSaveError names that file (the files before it are written).
  virtual void saveNewCurves() = 0;
  virtual std::vector<ICurveScratchPtr> getScratchCurves() const = 0;
  virtual std::vector<ICurveIndentationPtr> getIndentationCurves() const = 0;
  // File names (without folder) of the converted curves, in the order of the curve lists.
  virtual std::vector<std::string> getCurveNames() const = 0;
  virtual bool isIndentationMode() const = 0;
  virtual std::string getLoadDisplayName() const = 0;
  virtual std::string getDepthDisplayName() const = 0;
  virtual bool showTimeInputs() const = 0;
  virtual bool showLateralLoadInputs() const = 0;
  virtual bool showPostScanInputs() const = 0;
  // Full paths of the files saveCurves writes, in order (for reports and the command line).
  virtual std::vector<std::string> getCurveFileNames() const = 0;
  // Moves the curve files of the last loadData into aFolder, their names kept; saveCurves
  // then writes them there.
  virtual void setCurveFileFolder(const std::string& aFolder) = 0;
};

using IConversionModePtr = std::shared_ptr<IConversionMode>;

// The failure of saveCurves: the writer's message, the file that could not be written and the
// number of files of getCurveFileNames() written before it.
class TCurveSaveError : public FileError {
 public:
  TCurveSaveError(const std::string& aMessage, std::string aFileName, std::size_t aWrittenCount)
      : FileError(aMessage), fFileName(std::move(aFileName)), fWrittenCount(aWrittenCount) {}
  const std::string& fileName() const { return fFileName; }
  std::size_t writtenCount() const { return fWrittenCount; }

 private:
  std::string fFileName;
  std::size_t fWrittenCount;
};

// Indices of the modes in the list createModes() returns (the rows of modes/modeTable.h).
enum TModeIndex : int {
  kModeIndentText = 0,
  kModeIndentQvf = 1,
  kModeIndentSeriesExcel = 2,
  kModeIndentSeriesExcelText = 3,
  kModeIndentExcel = 4,
  kModeScratchText = 5,
  kModeScratchExcel = 6,
  kModeScratchSeriesExcel = 7,
};

// One new object of every mode of the mode table (modes/modeTable.h), in index order:
// indentation text, QVF, series workbook, series workbook with text files, single workbook;
// scratch text, single workbook, series workbook.
std::vector<IConversionModePtr> createModes();

}  // namespace kvt
