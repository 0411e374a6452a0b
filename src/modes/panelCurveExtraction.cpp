#include "modes/panelCurveExtraction.h"

namespace kvt {

TIndentationSources indentationSourcesOf(const IConversionInputAccess& aInput) {
  TIndentationSources s;
  s.load = {aInput.getLoadColumn(), aInput.getLoadScale()};
  s.depth = {aInput.getDepthColumn(), aInput.getDepthScale()};
  s.time = {aInput.getTimeColumn(), aInput.getTimeScale()};
  return s;
}

TScratchSources scratchSourcesOf(const IConversionInputAccess& aInput) {
  TScratchSources s;
  s.normalLoad = {aInput.getLoadColumn(), aInput.getLoadScale()};
  s.lateralLoad = {aInput.getLateralLoadColumn(), aInput.getLateralLoadScale()};
  s.penetrationDepth = {aInput.getDepthColumn(), aInput.getDepthScale()};
  s.path = {aInput.getPathColumn(), aInput.getPathScale()};
  s.postScan = {aInput.getPostScanColumn(), aInput.getPostScanScale()};
  return s;
}

ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName) {
  return readIndentationCurveFromText(aFileName, indentationSourcesOf(aInput));
}

ICurveScratchPtr loadScratchCurveFromText(const IConversionInputAccess& aInput,
                                          const std::string& aFileName) {
  return readScratchCurveFromText(aFileName, scratchSourcesOf(aInput));
}

ICurveIndentationPtr loadIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const IConversionInputAccess& aInput,
                                                   const std::string& aSourceName) {
  return readIndentationCurveFromSheet(aSheet, indentationSourcesOf(aInput), aSourceName);
}

ICurveScratchPtr loadScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput,
                                           const std::string& aSourceName) {
  return readScratchCurveFromSheet(aSheet, scratchSourcesOf(aInput), aSourceName);
}

}  // namespace kvt
