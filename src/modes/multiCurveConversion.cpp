#include "modes/multiCurveConversion.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Scans a text file block by block and keeps its first kPrefixSize bytes, cut at a line end.
// "Plain" means: after the first line that starts like a number, every line does, with no
// empty line and no NUL byte: one table whose layout shows in its first lines.
struct TTextScan {
  static constexpr std::size_t kPrefixSize = 256 * 1024;
  std::string prefix;
  bool plain = false;
};

bool startsLikeNumber(std::string_view aLine) {
  for (char c : aLine) {
    if (c == ' ' || c == '\t') continue;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',';
  }
  return false;
}

TTextScan scanText(const std::string& aFileName) {
  TTextScan scan;
  TFileReader reader;
  if (!reader.open(aFileName)) return scan;
  std::string block(std::size_t{1} << 20, '\0');
  std::string line;  // the line that runs across a block boundary
  bool inData = false;
  bool prefixDone = false;
  // Judges one whole line; false ends the scan (not plain).
  auto judge = [&](std::string_view aLine) {
    if (!inData) {
      inData = startsLikeNumber(aLine);
      return true;
    }
    return startsLikeNumber(aLine);
  };
  for (;;) {
    const std::size_t n = reader.read(block.data(), block.size());
    if (n == 0) break;
    const std::string_view data(block.data(), n);
    if (data.find('\0') != std::string_view::npos) return scan;
    if (!prefixDone) {
      scan.prefix.append(data.substr(0, std::min(n, TTextScan::kPrefixSize - scan.prefix.size())));
      prefixDone = scan.prefix.size() >= TTextScan::kPrefixSize;
    }
    // Lines end at LF (a CR before it is dropped); a CR anywhere else (old Mac line ends)
    // leaves the file to the whole inspection.
    std::size_t p = 0;
    while (p < n) {
      const void* hit = std::memchr(data.data() + p, '\n', n - p);
      const std::size_t e =
          hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : n;
      line.append(data.substr(p, e - p));
      if (e == n) break;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find('\r') != std::string::npos || !judge(line)) return scan;
      line.clear();
      p = e + 1;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\r') != std::string::npos) return scan;
  if (!line.empty() && !judge(line)) return scan;
  if (!inData) return scan;
  // Cut the prefix after its last whole line, so the inspection sees no broken line.
  if (prefixDone) {
    const std::size_t cut = scan.prefix.find_last_of("\r\n");
    scan.prefix.resize(cut == std::string::npos ? 0 : cut + 1);
  }
  scan.plain = !scan.prefix.empty();
  return scan;
}

}  // namespace

std::optional<TFileLayout> inspectForConversion(const std::string& aFileName, bool aWorkbook) {
  try {
    if (!aWorkbook) {
      // A plain table is inspected by its first lines only: its layout and its curves (column
      // groups come from the titles) show there, and a large export is not read twice over.
      // Anything else, or a prefix that shows several curves, is inspected whole.
      const TTextScan scan = scanText(aFileName);
      if (scan.plain) {
        TFileLayout layout = inspectBytes(scan.prefix, aFileName);
        if (curveBlocksOf(layout).empty()) return layout;
      }
    }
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
