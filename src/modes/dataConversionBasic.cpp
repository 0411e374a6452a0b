#include "modes/dataConversionBasic.h"

#include "modes/curveFileGuard.h"
#include "modes/fileNameUtil.h"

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
  const std::vector<std::string> names = aDialog.getSelectedFileNames();
  fInputFiles.clear();
  if (!names.empty()) fInputFiles.push_back(names.front());
  bool result = !names.empty() && convertFile(names.front());
  cleanCurves();
  return result;
}

std::string TConversionModeIndentation::getDataSetupText() const {
  return TDataSetupIndentation().getSetupText();
}

void TConversionModeIndentation::saveCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  for (const auto& writer : fCurves) writer->save();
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

std::string TConversionModeScratch::getDataSetupText() const {
  return TDataSetupIndentation().getSetupText();
}

void TConversionModeScratch::saveCurves() {
  checkCurveFileTargets(getCurveFileNames(), fInputFiles);
  for (const auto& writer : fCurves) writer->save();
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

void TConversionModeScratch::applyInputData(TCurveQVSKQ& aWriter,
                                            const IConversionInputAccess& aInput) {
  aWriter.setIndenterData(aInput.getEmodData()->getIndenterData());
}

void TConversionModeScratch::addCurve(ICurveScratchPtr aCurve, const std::string& aFileName) {
  auto writer = std::make_shared<TCurveQVSKQ>();
  writer->setFileName(changeFileExt(aFileName, ".qvskq"));
  writer->setData(std::move(aCurve));
  applyInputData(*writer, *fInputAccess);
  fCurves.push_back(std::move(writer));
}

}  // namespace kvt
