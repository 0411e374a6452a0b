#include "modes/multiCurveConversion.h"

#include <algorithm>
#include <exception>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "model/exceptions.h"
#include "modes/fileNameUtil.h"
#include "modes/panelCurveExtraction.h"
#include "modes/panelValues.h"

namespace kvt {

namespace {

void shift(TChannelSource& aSource, int aOffset) {
  if (aSource.column >= 1) aSource.column += aOffset;
}

std::string blockSourceName(const std::string& aSourceName, const TCurveBlock& aBlock) {
  return aBlock.name.empty() ? aSourceName : aSourceName + " (" + aBlock.name + ")";
}

}  // namespace

std::vector<TCurveBlock> curveBlocksOf(const TFileLayout& aLayout) {
  std::vector<TCurveBlock> blocks;
  if (aLayout.kind != TInspectedKind::text && aLayout.kind != TInspectedKind::workbook) {
    return blocks;
  }
  const bool several = aLayout.curves.size() > 1;
  const bool partOfTheFile = aLayout.separation == TCurveSeparation::blocks ||
                             aLayout.separation == TCurveSeparation::tables;
  if (!several && !(partOfTheFile && aLayout.curves.size() == 1)) return blocks;
  const int firstColumn = aLayout.curves.front().firstColumn;
  for (const TCurveInfo& curve : aLayout.curves) {
    TCurveBlock block;
    block.name = several ? curve.name : std::string();
    block.sheet = curve.sheet;
    block.firstLine = curve.firstLine;
    block.lastLine = curve.lastLine;
    block.columnOffset =
        aLayout.separation == TCurveSeparation::columnGroups ? curve.firstColumn - firstColumn : 0;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<std::string> unitContradictions(const TFileLayout& aLayout,
                                            const IConversionInputAccess& aInput, bool aScratch) {
  std::vector<std::string> warnings;
  if (aLayout.curves.empty()) return warnings;
  const int table = aLayout.curves.front().table;
  if (table < 0 || static_cast<size_t>(table) >= aLayout.tables.size()) return warnings;
  const std::vector<TColumnInfo>& columns = aLayout.tables[static_cast<size_t>(table)].columns;
  struct Chosen {
    int column, scale;
    TDimension dimension;
  };
  std::vector<Chosen> chosen;
  if (aScratch) {
    const TScratchSources s = scratchSourcesOf(aInput);
    chosen = {{s.normalLoad.column, s.normalLoad.scale, TDimension::force},
              {s.lateralLoad.column, s.lateralLoad.scale, TDimension::force},
              {s.penetrationDepth.column, s.penetrationDepth.scale, TDimension::length},
              {s.path.column, s.path.scale, TDimension::length},
              {s.postScan.column, s.postScan.scale, TDimension::length}};
  } else {
    const TIndentationSources s = indentationSourcesOf(aInput);
    chosen = {{s.load.column, s.load.scale, TDimension::force},
              {s.depth.column, s.depth.scale, TDimension::length},
              {s.time.column, s.time.scale, TDimension::time}};
  }
  for (const Chosen& c : chosen) {
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&](const TColumnInfo& aInfo) { return aInfo.number == c.column; });
    if (c.column < 1 || it == columns.end()) continue;
    const TUnit& unit = it->unit;
    if (unit.dimension != c.dimension || unit.panelIndex < 0) continue;
    // Panel scales count from N, µm and s; the recognised exponents from N, m and s.
    const int stated = c.dimension == TDimension::length ? unit.exponent + 6 : unit.exponent;
    if (stated == c.scale) continue;
    const std::vector<std::string>& items = c.dimension == TDimension::force    ? forceUnitItems()
                                            : c.dimension == TDimension::length ? lengthUnitItems()
                                                                                : timeUnitItems();
    const int base = c.dimension == TDimension::force    ? 3
                     : c.dimension == TDimension::length ? 6
                                                         : 0;
    const int index = (base - c.scale) / 3;
    const std::string chosenName = index >= 0 && static_cast<size_t>(index) < items.size()
                                       ? items[static_cast<size_t>(index)]
                                       : "10^" + std::to_string(c.scale);
    warnings.push_back("'" + aLayout.path + "': column " + std::to_string(c.column) +
                       " is titled \"" + it->title + "\", in " + unit.name +
                       ", but the chosen unit is " + chosenName);
  }
  return warnings;
}

std::optional<TFileLayout> inspectForConversion(const std::string& aFileName) {
  try {
    return inspectFile(aFileName);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

TTextBlockReader::TTextBlockReader(std::string aFileName) : fFileName(std::move(aFileName)) {
  if (!readWholeFile(fFileName, fText)) {
    throw FileError(describeFileError("cannot open", fFileName, ENOENT));
  }
  decodeToUtf8(fText);
  fLineStarts.push_back(0);
  for (size_t i = 0; i < fText.size(); ++i) {
    if (fText[i] == '\r' && i + 1 < fText.size() && fText[i + 1] == '\n') ++i;
    if (fText[i] == '\n' || fText[i] == '\r') fLineStarts.push_back(i + 1);
  }
  if (fLineStarts.back() != fText.size()) fLineStarts.push_back(fText.size());
}

TColumns TTextBlockReader::columns(const TCurveBlock& aBlock) const {
  const long lines = static_cast<long>(fLineStarts.size()) - 1;
  if (aBlock.firstLine < 1 || aBlock.lastLine < aBlock.firstLine || aBlock.lastLine > lines) {
    throw RangeError("'" + fFileName + "': lines " + std::to_string(aBlock.firstLine) + " to " +
                     std::to_string(aBlock.lastLine) + " are not in the file");
  }
  const size_t begin = fLineStarts[static_cast<size_t>(aBlock.firstLine - 1)];
  const size_t end = fLineStarts[static_cast<size_t>(aBlock.lastLine)];
  return TCurveLoaderCSV::loadText(fText.substr(begin, end - begin),
                                   blockSourceName(fFileName, aBlock));
}

ICurveIndentationPtr indentationCurveFromBlock(const TColumns& aColumns,
                                               const IConversionInputAccess& aInput,
                                               const TCurveBlock& aBlock,
                                               const std::string& aSourceName) {
  const std::string name = blockSourceName(aSourceName, aBlock);
  TIndentationSources s = requiredIndentationSources(aInput, name);
  for (TChannelSource* c : {&s.load, &s.depth, &s.time}) shift(*c, aBlock.columnOffset);
  return indentationCurveFromColumns(aColumns, s, name);
}

ICurveScratchPtr scratchCurveFromBlock(const TColumns& aColumns,
                                       const IConversionInputAccess& aInput,
                                       const TCurveBlock& aBlock, const std::string& aSourceName) {
  const std::string name = blockSourceName(aSourceName, aBlock);
  TScratchSources s = requiredScratchSources(aInput, name);
  for (TChannelSource* c :
       {&s.normalLoad, &s.lateralLoad, &s.penetrationDepth, &s.path, &s.postScan}) {
    shift(*c, aBlock.columnOffset);
  }
  return scratchCurveFromColumns(aColumns, s, name);
}

TColumns readSheetBlock(const IExcelSheet& aSheet, const IConversionInputAccess& aInput,
                        const TCurveBlock& aBlock, bool aScratch) {
  std::vector<int> chosen;
  if (aScratch) {
    const TScratchSources s = scratchSourcesOf(aInput);
    chosen = {s.normalLoad.column, s.lateralLoad.column, s.penetrationDepth.column, s.path.column,
              s.postScan.column};
  } else {
    const TIndentationSources s = indentationSourcesOf(aInput);
    chosen = {s.load.column, s.depth.column, s.time.column};
  }
  for (int& c : chosen) {
    if (c >= 1) c += aBlock.columnOffset;
  }
  return readSheetColumns(aSheet, chosen, static_cast<int>(aBlock.firstLine) - 1,
                          static_cast<int>(aBlock.lastLine) - 1);
}

std::string curveFileNameOf(const std::string& aInput, const TCurveBlock& aBlock,
                            const std::string& aExtension) {
  if (aBlock.name.empty()) return changeFileExt(aInput, aExtension);
  return changeFileExt(aInput, "") + " " + aBlock.name + aExtension;
}

}  // namespace kvt
