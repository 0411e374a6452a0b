// SPDX-License-Identifier: GPL-3.0-or-later
// The channels each sheet of a workbook is read with when a conversion reads several sheets (a
// series, each measurement sheet): every sheet is checked against its own titles, and read by
// them where the panel's channel is the one the inspection found on the first curve.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/curveExtraction.h"

namespace kvt {

// How one sheet is read.
struct TSheetReading {
  // Column and unit exponent (as the panel's scales count them) of each curve channel row, in
  // the order of curveRows(aScratch).
  std::vector<TChannelSource> sources;
  // Doubts the conversion repeats as warnings: a chosen column whose title names another
  // quantity or states another unit, a column read in the first sheet's unit because its own
  // states none, an optional channel the sheet lacks.
  std::vector<std::string> warnings;
  // Information: the channels read by the sheet's own titles where they differ from the first
  // sheet's ("'f.xlsx', sheet \"S3\": read by its own titles: the load in µN (mN); in brackets,
  // sheet \"S1\"'s").
  std::vector<std::string> notes;
  // Why the sheet is not converted ("" when it is): its columns differ from the first sheet's
  // in a plain conversion, a needed channel its titles name nowhere, a unit the panel cannot
  // take.
  std::string refusal;
};

// The reading of sheet aSheet of aLayout for the panel's channels in aInput.
//  - aByTitles (a conversion handed the inspection, as --auto hands it): a channel whose panel
//    column and unit are those of the layout's first curve (what the inspection suggested) is
//    taken from the sheet's own titles: its column and its unit. A column or unit the user set
//    otherwise is kept for every sheet.
//  - Plain: the panel's channels. A sheet whose chosen column is titled as another quantity,
//    where the first curve's sheet titles it otherwise, is refused: the user's choice was made
//    for columns this sheet does not have.
// Either way every contradiction of the sheet's titles with what is read is a warning, named
// "'<aFileName>', sheet \"<aSheet>\": ...". A sheet on which the inspection found no curve is
// read with the panel's channels, unchecked.
TSheetReading readingOfSheet(const TFileLayout& aLayout, const std::string& aSheet,
                             const IConversionInputAccess& aInput, bool aScratch, bool aByTitles,
                             const std::string& aFileName);

// One warning per chosen channel whose column (counted as in aColumns) is titled as another
// quantity ("<aWhere>column 2, chosen as the load, is titled \"Depth (nm)\", which names the
// depth"), or else states a unit of the panel's lists other than the chosen one
// ("<aWhere>column 1 is titled \"Time (s)\", in s, but the chosen unit is ms"). aSources
// follows curveRows(aScratch). A title the inspection does not recognise gives none.
std::vector<std::string> titleContradictions(const std::vector<TColumnInfo>& aColumns,
                                             const std::vector<TChannelSource>& aSources,
                                             bool aScratch, const std::string& aWhere);

// The panel's sources of the curve channel rows, in the order of curveRows(aScratch).
std::vector<TChannelSource> panelSources(const IConversionInputAccess& aInput, bool aScratch);

// The panel's channels, nothing checked.
TSheetReading panelReading(const IConversionInputAccess& aInput, bool aScratch);

// aInput with the curve channels of aReading; everything else, aInput's (which must outlive
// the result).
std::unique_ptr<IConversionInputAccess> withSheetChannels(const IConversionInputAccess& aInput,
                                                          const TSheetReading& aReading,
                                                          bool aScratch);

}  // namespace kvt
