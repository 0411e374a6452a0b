// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/panelCurveExtraction.h"

#include "model/exceptions.h"
#include "modes/panelValues.h"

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

namespace {

// A channel a curve cannot go without must not be "none".
void requireColumn(const TChannelSource& aSource, const char* aChannel,
                   const std::string& aSourceName) {
  if (aSource.column < kColumnMin) {
    throw RangeError("'" + aSourceName + "': the " + aChannel +
                     " column is \"none\", but the curve needs one");
  }
}

}  // namespace

TIndentationSources requiredIndentationSources(const IConversionInputAccess& aInput,
                                               const std::string& aSourceName) {
  const TIndentationSources s = indentationSourcesOf(aInput);
  requireColumn(s.load, "load", aSourceName);
  requireColumn(s.depth, "depth", aSourceName);
  // A time column "none" gives zeros: many exports hold depth and load only.
  return s;
}

TScratchSources requiredScratchSources(const IConversionInputAccess& aInput,
                                       const std::string& aSourceName) {
  const TScratchSources s = scratchSourcesOf(aInput);
  requireColumn(s.normalLoad, "normal load", aSourceName);
  requireColumn(s.path, "path", aSourceName);
  return s;
}

ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName) {
  return readIndentationCurveFromText(aFileName, requiredIndentationSources(aInput, aFileName));
}

ICurveScratchPtr loadScratchCurveFromText(const IConversionInputAccess& aInput,
                                          const std::string& aFileName) {
  return readScratchCurveFromText(aFileName, requiredScratchSources(aInput, aFileName));
}

ICurveIndentationPtr loadIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const IConversionInputAccess& aInput,
                                                   const std::string& aSourceName) {
  return readIndentationCurveFromSheet(aSheet, requiredIndentationSources(aInput, aSourceName),
                                       aSourceName);
}

ICurveScratchPtr loadScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput,
                                           const std::string& aSourceName) {
  return readScratchCurveFromSheet(aSheet, requiredScratchSources(aInput, aSourceName),
                                   aSourceName);
}

}  // namespace kvt
