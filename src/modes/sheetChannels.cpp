// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/sheetChannels.h"

#include <algorithm>
#include <optional>

#include "model/panelVocabulary.h"
#include "modes/layoutSettings.h"
#include "modes/panelCurveExtraction.h"

namespace kvt {

namespace {

// The panel's scale of a recognised unit; nothing when the panel's list lacks it ("min") or
// there is none.
std::optional<int> panelScaleOf(const TUnit& aUnit) {
  if (aUnit.panelIndex < 0) return std::nullopt;
  switch (aUnit.dimension) {
    case TDimension::force:
      return forceScaleOfIndex(aUnit.panelIndex);
    case TDimension::length:
      return lengthScaleOfIndex(aUnit.panelIndex);
    case TDimension::time:
      return timeScaleOfIndex(aUnit.panelIndex);
    default:
      return std::nullopt;
  }
}

// The name of a panel scale in its dimension's list ("mN"), else "10^n".
std::string scaleName(TDimension aDimension, int aScale) {
  const std::vector<std::string>& items = unitItemsOf(aDimension);
  // The scale of the first item in the dimension's list; each further item lies 3 lower. A force
  // scale of -3 gives (3 + 3) / 3 = 2, the third item. A scale of -2 leaves a remainder and 6
  // gives index -1, so both are written as a power of ten.
  const int base = aDimension == TDimension::force ? 3 : aDimension == TDimension::length ? 6 : 0;
  const int index = (base - aScale) / 3;
  if ((base - aScale) % 3 == 0 && index >= 0 && static_cast<size_t>(index) < items.size()) {
    return items[static_cast<size_t>(index)];
  }
  return "10^" + std::to_string(aScale);
}

// Matches by the column's own number, not by its place in the vector. The pointer leads into
// aColumns and is good only as long as that vector is unchanged; null when no column has the
// number.
const TColumnInfo* columnInfo(const std::vector<TColumnInfo>& aColumns, int aColumn) {
  auto it = std::find_if(aColumns.begin(), aColumns.end(),
                         [&](const TColumnInfo& c) { return c.number == aColumn; });
  return it == aColumns.end() ? nullptr : &*it;
}

// The same row can accept different quantities in a scratch test and in an indentation, so the
// caller's aScratch must be that of the conversion.
bool fits(const TChannelRow& aRow, bool aScratch, TQuantity aQuantity) {
  const std::vector<TQuantity>& names =
      aScratch ? aRow.scratchQuantities : aRow.indentationQuantities;
  return std::find(names.begin(), names.end(), aQuantity) != names.end();
}

// A title that names a quantity the channel does not take.
bool namesOther(const TChannelRow& aRow, bool aScratch, const TColumnInfo* aInfo) {
  // A missing column and a title that was not recognised say nothing against the choice, so
  // neither counts as a contradiction.
  return aInfo != nullptr && aInfo->quantity != TQuantity::unknown &&
         aInfo->quantity != TQuantity::other && !fits(aRow, aScratch, aInfo->quantity);
}

std::string quoted(const std::string& aText) { return "\"" + aText + "\""; }

// Null when the curve's table index is negative or past the end of the layout's tables; callers
// must test for it.
const TTableInfo* tableOf(const TFileLayout& aLayout, const TCurveInfo& aCurve) {
  if (aCurve.table < 0 || static_cast<size_t>(aCurve.table) >= aLayout.tables.size()) {
    return nullptr;
  }
  return &aLayout.tables[static_cast<size_t>(aCurve.table)];
}

// The panel's input with other curve channels.
class TSheetChannelsAccess : public IConversionInputAccess {
 public:
  // Copies the sources of the reading but keeps only a pointer to aBase, which therefore has to
  // outlive this object.
  TSheetChannelsAccess(const IConversionInputAccess& aBase, const TSheetReading& aReading,
                       bool aScratch)
      : fBase(&aBase) {
    const std::vector<const TChannelRow*> rows = curveRows(aScratch);
    // Sources and rows are paired by index alone, so the reading must have been made with the same
    // aScratch and hold one source per row. A row without a source keeps a default one, because
    // the refill below passes over the rows of this test kind.
    for (size_t i = 0; i < rows.size() && i < aReading.sources.size(); ++i) {
      const std::string_view id = rows[i]->id;
      // An id that is not named here lands in the path channel, so a new curve row needs a branch
      // of its own.
      TChannelSource& target = id == "load"           ? fLoad
                               : id == "depth"        ? fDepth
                               : id == "time"         ? fTime
                               : id == "lateral_load" ? fLateral
                               : id == "post_scan"    ? fPostScan
                                                      : fPath;
      target = aReading.sources[i];
    }
    // Fills the channels that this kind of test does not read from the base, so that their getters
    // still answer as the panel does. Rows are compared by address, which relies on channelRow and
    // curveRows handing out the same objects.
    const auto keep = [&](TChannelSource& aSource, const char* aId) {
      const TChannelRow* row = channelRow(aId);
      bool read = false;
      for (const TChannelRow* r : rows) read = read || r == row;
      if (!read && row != nullptr) aSource = sourceOf(*fBase, *row);
    };
    keep(fLoad, "load");
    keep(fDepth, "depth");
    keep(fTime, "time");
    keep(fLateral, "lateral_load");
    keep(fPostScan, "post_scan");
    keep(fPath, "path");
  }

  // Everything but the six curve channels is asked of the base at each call, so a later change in
  // the base shows here, while the channels stay as the constructor set them.
  IContactDataPtr getContactData(double aMaxLoad) const override {
    return fBase->getContactData(aMaxLoad);
  }
  IEffectiveAndReducedEmodDataPtr getEmodData() const override { return fBase->getEmodData(); }
  double getXPosition() const override { return fBase->getXPosition(); }
  double getYPosition() const override { return fBase->getYPosition(); }
  int getXPosColumn() const override { return fBase->getXPosColumn(); }
  int getYPosColumn() const override { return fBase->getYPosColumn(); }
  int getPostScanColumn() const override { return fPostScan.column; }
  int getPostScanScale() const override { return fPostScan.scale; }
  int getLateralLoadColumn() const override { return fLateral.column; }
  int getLateralLoadScale() const override { return fLateral.scale; }
  int getLoadColumn() const override { return fLoad.column; }
  int getLoadScale() const override { return fLoad.scale; }
  int getDepthColumn() const override { return fDepth.column; }
  int getDepthScale() const override { return fDepth.scale; }
  int getTimeColumn() const override { return fTime.column; }
  int getTimeScale() const override { return fTime.scale; }
  int getPathColumn() const override { return fPath.column; }
  int getPathScale() const override { return fPath.scale; }
  bool isHardnessInput() const override { return fBase->isHardnessInput(); }
  bool isContactAreaInput() const override { return fBase->isContactAreaInput(); }
  bool isContactRadiusInput() const override { return fBase->isContactRadiusInput(); }
  int getHardnessColumn() const override { return fBase->getHardnessColumn(); }
  int getContactAreaColumn() const override { return fBase->getContactAreaColumn(); }
  int getContactRadiusColumn() const override { return fBase->getContactRadiusColumn(); }
  bool isEffectiveModulusInput() const override { return fBase->isEffectiveModulusInput(); }
  bool isReducedModulusInput() const override { return fBase->isReducedModulusInput(); }
  int getEffEmodColumn() const override { return fBase->getEffEmodColumn(); }
  int getRedEmodColumn() const override { return fBase->getRedEmodColumn(); }
  INyAndEmodDataPtr getIndenterData() const override { return fBase->getIndenterData(); }
  double getSampleNy() const override { return fBase->getSampleNy(); }
  bool removeSurfaceDetection() const override { return fBase->removeSurfaceDetection(); }
  bool skipMissingMeasurements() const override { return fBase->skipMissingMeasurements(); }
  bool convertEachSheet() const override { return fBase->convertEachSheet(); }
  std::shared_ptr<const TFileLayout> knownLayout(const std::string& aFileName) const override {
    return fBase->knownLayout(aFileName);
  }

 private:
  const IConversionInputAccess* fBase;
  TChannelSource fLoad, fDepth, fTime, fLateral, fPostScan, fPath;
};

}  // namespace

// Gives one source per curve row, in the order of curveRows. The other functions here pair sources
// with rows by index and depend on that order.
std::vector<TChannelSource> panelSources(const IConversionInputAccess& aInput, bool aScratch) {
  std::vector<TChannelSource> sources;
  for (const TChannelRow* row : curveRows(aScratch)) sources.push_back(sourceOf(aInput, *row));
  return sources;
}

// The panel's sources unchanged, for input that is not adapted to a sheet; refusal, warnings and
// notes stay at their defaults.
TSheetReading panelReading(const IConversionInputAccess& aInput, bool aScratch) {
  TSheetReading reading;
  reading.sources = panelSources(aInput, aScratch);
  return reading;
}

// Gives at most one warning per channel: a title that names another quantity is reported first,
// and the units are compared only when the quantity raises no objection. aWhere is put in front of
// each text as it is, so it must bring its own separator.
std::vector<std::string> titleContradictions(const std::vector<TColumnInfo>& aColumns,
                                             const std::vector<TChannelSource>& aSources,
                                             bool aScratch, const std::string& aWhere) {
  std::vector<std::string> warnings;
  const std::vector<const TChannelRow*> rows = curveRows(aScratch);
  for (size_t i = 0; i < rows.size() && i < aSources.size(); ++i) {
    const TChannelRow& row = *rows[i];
    const TChannelSource& source = aSources[i];
    const TColumnInfo* info = columnInfo(aColumns, source.column);
    // A number below 1 is no column of the file, and a column the inspection does not know has no
    // title to compare.
    if (source.column < 1 || info == nullptr) continue;
    if (namesOther(row, aScratch, info)) {
      warnings.push_back(aWhere + "column " + std::to_string(source.column) + ", chosen as the " +
                         rowName(row, aScratch) + ", is titled " + quoted(info->title) +
                         ", which names the " + std::string(quantityName(info->quantity)));
      continue;
    }
    const TUnit& unit = info->unit;
    // A unit of another dimension gives no warning, and neither does one that has no scale in the
    // panel's list, as there is nothing to compare the chosen scale with.
    if (unit.dimension != row.dimension) continue;
    const std::optional<int> stated = panelScaleOf(unit);
    if (!stated || *stated == source.scale) continue;
    warnings.push_back(aWhere + "column " + std::to_string(source.column) + " is titled " +
                       quoted(info->title) + ", in " + unit.name + ", but the chosen unit is " +
                       scaleName(row.dimension, source.scale));
  }
  return warnings;
}

// Starts from the panel's sources and goes through the channels one by one. Without aByTitles the
// sources stay as they are and the sheet is only tested against them; with it, channels that still
// stand as suggested for the first sheet move to this sheet's own columns and units. A refusal
// does not end the loop and only the first is kept, so the caller must look at refusal before
// using the sources, which may be partly changed. A sheet without a curve or table gets the
// panel's reading.
TSheetReading readingOfSheet(const TFileLayout& aLayout, const std::string& aSheet,
                             const IConversionInputAccess& aInput, bool aScratch, bool aByTitles,
                             const std::string& aFileName) {
  TSheetReading reading;
  reading.sources = panelSources(aInput, aScratch);
  auto curve = std::find_if(aLayout.curves.begin(), aLayout.curves.end(),
                            [&](const TCurveInfo& c) { return c.sheet == aSheet; });
  if (curve == aLayout.curves.end()) return reading;
  const TTableInfo* table = tableOf(aLayout, *curve);
  if (table == nullptr) return reading;
  // The layout's first curve is the reference for which the panel's columns were suggested.
  // front() needs a list that is not empty, which the successful search above has shown.
  const TCurveInfo& first = aLayout.curves.front();
  const TTableInfo* firstTable = tableOf(aLayout, first);
  const std::string where = "'" + aFileName + "', sheet " + quoted(aSheet) + ": ";
  const std::vector<const TChannelRow*> rows = curveRows(aScratch);
  std::vector<std::string> differences;  // channels read otherwise than on the first sheet
  for (size_t i = 0; i < rows.size(); ++i) {
    const TChannelRow& row = *rows[i];
    TChannelSource& source = reading.sources[i];
    const std::string name = rowName(row, aScratch);
    // What the inspection found for this channel on the first sheet and on this one; column 0
    // stands for a channel it did not find.
    const TChannel& suggested = channelOf(first.channels, row);
    const TChannel& own = channelOf(curve->channels, row);
    if (!aByTitles) {
      // The user's columns, made for the first sheet: a sheet that titles one as another
      // quantity than the first sheet does has other columns.
      const TColumnInfo* info = columnInfo(table->columns, source.column);
      const TColumnInfo* firstInfo =
          firstTable != nullptr ? columnInfo(firstTable->columns, source.column) : nullptr;
      // If column 3 is chosen as the load and this sheet titles it as a depth, the sheet is
      // refused when the first sheet titles it otherwise or does not have it. When the first sheet
      // also titles it as a depth, the choice was already made against the title, so it holds here
      // too and only the warning at the end remains. The first sheet itself can thus not be
      // refused here.
      if (reading.refusal.empty() && namesOther(row, aScratch, info) &&
          (firstInfo == nullptr || firstInfo->quantity != info->quantity)) {
        reading.refusal = where + "column " + std::to_string(source.column) + ", chosen as the " +
                          name + ", is titled " + quoted(info->title) + ", which names the " +
                          std::string(quantityName(info->quantity));
        // The column that would have matched is named when the inspection found one, so that the
        // message shows what to choose.
        if (own.column > 0) {
          const TColumnInfo* ownInfo = columnInfo(table->columns, own.column);
          reading.refusal += "; the sheet's " + name + " is column " + std::to_string(own.column) +
                             (ownInfo != nullptr ? " " + quoted(ownInfo->title) : std::string());
        }
        reading.refusal += ": its columns differ from those of sheet " + quoted(first.sheet) +
                           ", for which they were chosen, so nothing is converted (--auto reads "
                           "each sheet by its own titles)";
      }
      continue;
    }
    // Only what the inspection suggested follows the sheet; the user's choice stays.
    if (suggested.column == 0 || source.column != suggested.column) continue;
    const std::optional<int> suggestedScale = panelScaleOf(suggested.unit);
    // The unit follows the sheet only while the panel still has the scale suggested for the first
    // sheet. A suggested unit without a panel scale makes this false, and the panel's scale then
    // stays.
    const bool suggestedUnit = suggestedScale && *suggestedScale == source.scale;
    if (own.column == 0) {
      // A channel the sheet lacks stops the conversion when this kind of test requires it;
      // otherwise it is set to no column, with a warning. Leaving the source alone would read
      // whatever this sheet has in the first sheet's column.
      if (aScratch ? row.requiredInScratch : row.requiredInIndentation) {
        if (reading.refusal.empty()) {
          reading.refusal = where + "no column is titled as the " + name + " (sheet " +
                            quoted(first.sheet) + " has it in column " +
                            std::to_string(suggested.column) + "), so nothing is converted";
        }
      } else {
        source.column = kColumnNone;
        reading.warnings.push_back(where + "the sheet has no " + name + " column: the " + name +
                                   " is written as zeros");
      }
      continue;
    }
    // Noted as the own column with the first sheet's in brackets, such as "in column 4 (2)". This
    // has to come before the assignment below, which removes the difference.
    if (own.column != source.column) {
      differences.push_back("the " + name + " in column " + std::to_string(own.column) + " (" +
                            std::to_string(suggested.column) + ")");
    }
    // The column moves even when the user has changed the unit; the next line then keeps that
    // unit's scale.
    source.column = own.column;
    if (!suggestedUnit) continue;  // a unit the user gave
    if (const std::optional<int> scale = panelScaleOf(own.unit)) {
      if (*scale != source.scale) {
        differences.push_back("the " + name + " in " + own.unit.name + " (" + suggested.unit.name +
                              ")");
      }
      source.scale = *scale;
    } else if (own.unit.dimension == TDimension::none) {
      // The scale is left as it was, which at this point is the one suggested for the first sheet,
      // and the warning tells the user about the assumption.
      reading.warnings.push_back(where + "column " + std::to_string(own.column) +
                                 " states no unit: the " + name + " is read in " +
                                 suggested.unit.name + " as in sheet " + quoted(first.sheet));
    } else if (reading.refusal.empty()) {
      // The unit was recognised but has no scale in the panel, such as "min" for a time. Keeping
      // the old scale would give wrong values, so the sheet is refused.
      reading.refusal = where + "the " + name + " column " + std::to_string(own.column) +
                        " is in " + own.unit.name +
                        ", which is not in the panel's list, so nothing is converted";
    }
  }
  if (!differences.empty()) {
    std::string text = where + "read by its own titles: ";
    for (size_t i = 0; i < differences.size(); ++i) {
      // Joins as in a sentence: two differences give "a and b", three give "a, b and c".
      text += (i == 0 ? "" : i + 1 == differences.size() ? " and " : ", ") + differences[i];
    }
    reading.notes.push_back(text + "; in brackets, sheet " + quoted(first.sheet) + "'s");
  }
  // Runs after the loop so that moved columns are judged at their new place and with their new
  // scale. It covers both ways of reading, including columns the user chose and the loop left
  // alone.
  for (std::string& warning :
       titleContradictions(table->columns, reading.sources, aScratch, where)) {
    reading.warnings.push_back(std::move(warning));
  }
  return reading;
}

// The result refers to aInput without owning it, so aInput has to live as long as the result is
// used. aReading is copied from and may go at once.
std::unique_ptr<IConversionInputAccess> withSheetChannels(const IConversionInputAccess& aInput,
                                                          const TSheetReading& aReading,
                                                          bool aScratch) {
  return std::make_unique<TSheetChannelsAccess>(aInput, aReading, aScratch);
}

}  // namespace kvt
