// SPDX-License-Identifier: GPL-3.0-or-later
// The common run of one conversion and the two family bases (indentation, scratch).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "curvefiles/qvopCurve.h"
#include "curvefiles/qvskqCurve.h"
#include "modes/conversionModeInterface.h"

namespace kvt {

// Text of the "data settings" group for both families.
class IDataSetup {
 public:
  virtual ~IDataSetup() = default;
  virtual std::string getSetupText() const = 0;
};

class TDataSetupIndentation : public IDataSetup {
 public:
  std::string getSetupText() const override;
};

class TDataConversionBasic : public IConversionMode {
 public:
  // Stores the panel, sets filter and default extension, asks for files; on a selection,
  // clears the writers, converts the first file, cleans the curves (whatever the conversion
  // returned) and returns the conversion's result.
  bool loadData(IDelphiOpenDialog& aDialog, IConversionInputAccessPtr aInput) final;
  void checkCurveFiles() const final;

  std::vector<ICurveScratchPtr> getScratchCurves() const override { return {}; }
  std::vector<ICurveIndentationPtr> getIndentationCurves() const override { return {}; }

 protected:
  virtual std::string getFileFilter() const = 0;
  virtual std::string getDefaultExtension() const = 0;
  // Converts one file into writers appended to the family's list. Reports its own failures as
  // numbered errors and returns false then.
  virtual bool convertFile(const std::string& aFileName) = 0;
  virtual void clearCurves() = 0;
  virtual void cleanCurves() = 0;
  // Gives every curve whose file name an earlier curve of the list already has a name of its
  // own (renameRepeatedCurveFiles), each with a warning naming both curves.
  virtual void separateRepeatedCurveFiles(const std::string& aFileName) = 0;

  IConversionInputAccessPtr fInputAccess;
  // What each curve of the family's list is in the input ("sheet \"A\""), for messages; left
  // empty by conversions whose curves are told apart by their file names alone.
  std::vector<std::string> fCurveSources;
  // The files the last conversion read (the selected file first); no curve file replaces one.
  std::vector<std::string> fInputFiles;
};

class TConversionModeIndentation : public TDataConversionBasic {
 public:
  std::string getDataSetupText() const final;
  bool showDataSetupInfo() const final { return true; }
  bool showDataSettings() const override { return true; }
  bool showExperimentalSettings() const override { return true; }
  bool usesPositionColumns() const override { return false; }
  bool usesPositionInputs() const override { return true; }
  bool usesResultInputs() const override { return true; }
  bool usesResultColumns() const override { return false; }
  void saveCurves() override;
  void saveNewCurves() override;
  std::vector<ICurveIndentationPtr> getIndentationCurves() const override;
  std::vector<std::string> getCurveNames() const final;
  std::vector<std::string> getCurveFileNames() const final;
  void setCurveFileFolder(const std::string& aFolder) final;
  bool isIndentationMode() const final { return true; }
  std::string getLoadDisplayName() const final { return "load"; }
  std::string getDepthDisplayName() const final { return "depth"; }
  bool showTimeInputs() const final { return true; }
  bool showLateralLoadInputs() const final { return false; }
  bool showPostScanInputs() const final { return false; }

 protected:
  void clearCurves() override { fCurves.clear(); }
  void cleanCurves() override;
  void separateRepeatedCurveFiles(const std::string& aFileName) override;
  // Maximum load, contact data, elastic data and position from the panel.
  static void applyInputData(TCurveQVOP& aWriter, const IConversionInputAccess& aInput);
  // Inspects the file: a unit its titles state against the one chosen is a warning. A file
  // with several curves (multiCurveConversion.h) gives one writer per curve with the panel's
  // data and the results the curve's lines state, named after the input and the curve; a
  // curve without points is named in a warning and not written. Returns false, writing
  // nothing, when the file holds one curve as before.
  bool convertCurveBlocks(const std::string& aFileName, bool aWorkbook);

  std::vector<std::shared_ptr<TCurveQVOP>> fCurves;
};

class TConversionModeScratch : public TDataConversionBasic {
 public:
  std::string getDataSetupText() const final;
  bool showDataSetupInfo() const final { return false; }
  bool showDataSettings() const override { return true; }
  bool showExperimentalSettings() const override { return true; }
  bool usesPositionColumns() const override { return false; }
  bool usesPositionInputs() const override { return false; }
  bool usesResultInputs() const override { return false; }
  bool usesResultColumns() const override { return false; }
  void saveCurves() override;
  void saveNewCurves() override;
  std::vector<ICurveScratchPtr> getScratchCurves() const override;
  std::vector<std::string> getCurveNames() const final;
  std::vector<std::string> getCurveFileNames() const final;
  void setCurveFileFolder(const std::string& aFolder) final;
  bool isIndentationMode() const final { return false; }
  std::string getLoadDisplayName() const final { return "normal load"; }
  std::string getDepthDisplayName() const final { return "penetration depth"; }
  bool showTimeInputs() const final { return false; }
  bool showLateralLoadInputs() const final { return true; }
  bool showPostScanInputs() const final { return true; }

 protected:
  void clearCurves() override { fCurves.clear(); }
  void cleanCurves() override {}
  void separateRepeatedCurveFiles(const std::string& aFileName) override;
  // The indenter data of the panel.
  static void applyInputData(TCurveQVSKQ& aWriter, const IConversionInputAccess& aInput);
  // A writer for aFileName with the extension ".qvskq", carrying the curve and the panel's
  // indenter data, appended to the list.
  void addCurve(ICurveScratchPtr aCurve, const std::string& aFileName);
  // As the indentation modes' convertCurveBlocks.
  bool convertCurveBlocks(const std::string& aFileName, bool aWorkbook);

  std::vector<std::shared_ptr<TCurveQVSKQ>> fCurves;
};

}  // namespace kvt
