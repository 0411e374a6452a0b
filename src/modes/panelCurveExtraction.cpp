// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/panelCurveExtraction.h"

#include "model/exceptions.h"
#include "modes/panelValues.h"

namespace kvt {

// Collects the column and unit exponent of each curve channel from the panel into plain source
// structs and passes them to the text or sheet readers. The load functions go through the two
// "required" functions, which first refuse "none" for a needed channel and only then gather the
// sources, so the RangeError comes before a reader is called. The plain source functions check
// nothing and can return "none" for a needed channel. Nothing is kept between calls: each one asks
// the panel again.
TIndentationSources indentationSourcesOf(const IConversionInputAccess& aInput) {
  TIndentationSources s;
  s.load = {aInput.getLoadColumn(), aInput.getLoadScale()};
  s.depth = {aInput.getDepthColumn(), aInput.getDepthScale()};
  s.time = {aInput.getTimeColumn(), aInput.getTimeScale()};
  return s;
}

// Normal load and penetration depth come from the same panel controls as load and depth of an
// indentation curve; only lateral load, path and post scan have controls of their own here.
TScratchSources scratchSourcesOf(const IConversionInputAccess& aInput) {
  TScratchSources s;
  s.normalLoad = {aInput.getLoadColumn(), aInput.getLoadScale()};
  s.lateralLoad = {aInput.getLateralLoadColumn(), aInput.getLateralLoadScale()};
  s.penetrationDepth = {aInput.getDepthColumn(), aInput.getDepthScale()};
  s.path = {aInput.getPathColumn(), aInput.getPathScale()};
  s.postScan = {aInput.getPostScanColumn(), aInput.getPostScanScale()};
  return s;
}

// Matches the row by its id text, so the ids here must stay equal to those in the channel table.
TChannelSource sourceOf(const IConversionInputAccess& aInput, const TChannelRow& aRow) {
  const std::string_view id = aRow.id;
  if (id == "load") return {aInput.getLoadColumn(), aInput.getLoadScale()};
  if (id == "depth") return {aInput.getDepthColumn(), aInput.getDepthScale()};
  if (id == "time") return {aInput.getTimeColumn(), aInput.getTimeScale()};
  if (id == "lateral_load") return {aInput.getLateralLoadColumn(), aInput.getLateralLoadScale()};
  if (id == "post_scan") return {aInput.getPostScanColumn(), aInput.getPostScanScale()};
  if (id == "path") return {aInput.getPathColumn(), aInput.getPathScale()};
  // An id without a branch above counts as "none". A new curve channel needs its branch here: if
  // it were marked as required, requireColumns would otherwise refuse it whatever the panel holds.
  return {kColumnNone, 0};
}

namespace {

// A channel a curve cannot go without must not be "none"; the optional ones ("none" for the
// time gives zeros: many exports hold depth and load only) may be.
void requireColumns(const IConversionInputAccess& aInput, bool aScratch,
                    const std::string& aSourceName) {
  for (const TChannelRow* row : curveRows(aScratch)) {
    // Each row carries one flag per measurement type, so the same channel can be needed for one
    // type and optional for the other.
    if (!(aScratch ? row->requiredInScratch : row->requiredInIndentation)) continue;
    // Columns count from 1 and "none" is 0, so everything below kColumnMin means no column was
    // chosen.
    if (sourceOf(aInput, *row).column < kColumnMin) {
      // The first missing channel in row order ends the check. The load row serves both
      // measurement types, hence its special name for scratch curves.
      throw RangeError("'" + aSourceName + "': the " +
                       (aScratch && std::string_view(row->id) == "load" ? std::string("normal load")
                                                                        : rowName(*row, aScratch)) +
                       " column is \"none\", but the curve needs one");
    }
  }
}

}  // namespace

TIndentationSources requiredIndentationSources(const IConversionInputAccess& aInput,
                                               const std::string& aSourceName) {
  requireColumns(aInput, false, aSourceName);
  return indentationSourcesOf(aInput);
}

TScratchSources requiredScratchSources(const IConversionInputAccess& aInput,
                                       const std::string& aSourceName) {
  requireColumns(aInput, true, aSourceName);
  return scratchSourcesOf(aInput);
}

ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName) {
  // The file name serves twice: as the path to read and as the source name in the message about a
  // missing column.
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
