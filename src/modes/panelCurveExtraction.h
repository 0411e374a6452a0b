// SPDX-License-Identifier: GPL-3.0-or-later
// The curve extraction with the columns and units chosen on the input panel: reads the panel
// once per call and hands plain channel sources to the readers (readers/curveExtraction.h).
#pragma once

#include <string>

#include "model/panelVocabulary.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/curveExtraction.h"

namespace kvt {

// The panel's load, depth and time columns with the exponents of their unit choices.
TIndentationSources indentationSourcesOf(const IConversionInputAccess& aInput);
// The panel's normal load, lateral load, penetration depth, path and post scan channels.
TScratchSources scratchSourcesOf(const IConversionInputAccess& aInput);

// The column and unit exponent the panel chooses for a curve channel row (panelVocabulary.h).
TChannelSource sourceOf(const IConversionInputAccess& aInput, const TChannelRow& aRow);

// The same, refusing "none" (RangeError naming aSourceName) for a channel the curve needs (the
// rows required in the measurement type: load and depth; scratch: normal load and path).
TIndentationSources requiredIndentationSources(const IConversionInputAccess& aInput,
                                               const std::string& aSourceName);
TScratchSources requiredScratchSources(const IConversionInputAccess& aInput,
                                       const std::string& aSourceName);

// Load, depth and time from the text table. A column beyond the table's width, a chosen column
// shorter than the first one, and "none" for a channel the curve needs (load, depth and time;
// scratch: normal load and path) raise RangeError. The optional scratch channels may be
// "none" (column 0): zeros.
ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName);
// Normal load, lateral load, penetration depth, path and post scan from the text table.
ICurveScratchPtr loadScratchCurveFromText(const IConversionInputAccess& aInput,
                                          const std::string& aFileName);

// Every row of the sheet's used range; aSourceName names the sheet in messages.
ICurveIndentationPtr loadIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const IConversionInputAccess& aInput,
                                                   const std::string& aSourceName = "worksheet");
ICurveScratchPtr loadScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput,
                                           const std::string& aSourceName = "worksheet");

}  // namespace kvt
