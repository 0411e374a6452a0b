// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/multiCurveConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "curvefiles/textEncoding.h"
#include "curvefiles/textFileAccess.h"
#include "errors/warnings.h"
#include "inspect/titleRecognition.h"
#include "model/dataContainer.h"
#include "model/elasticData.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "modes/fileNameUtil.h"
#include "modes/panelCurveExtraction.h"
#include "modes/panelValues.h"
#include "modes/sheetChannels.h"
#include "readers/excel/workbookData.h"

namespace kvt {

namespace {

void shift(TChannelSource& aSource, int aOffset) {
  if (aSource.column >= 1) aSource.column += aOffset;
}

std::string blockSourceName(const std::string& aSourceName, const TCurveBlock& aBlock) {
  return aBlock.name.empty() ? aSourceName : aSourceName + " (" + aBlock.name + ")";
}

}  // namespace

std::vector<TCurveBlock> curveBlocksOf(const TFileLayout& aLayout, bool aEachNamed) {
  std::vector<TCurveBlock> blocks;
  if (aLayout.kind != TInspectedKind::text && aLayout.kind != TInspectedKind::workbook) {
    return blocks;
  }
  const bool several = aLayout.curves.size() > 1 || (aEachNamed && !aLayout.curves.empty());
  const bool partOfTheFile = aLayout.separation == TCurveSeparation::blocks ||
                             aLayout.separation == TCurveSeparation::tables;
  bool statesResults = false;
  for (const TCurveInfo& curve : aLayout.curves) {
    statesResults = statesResults || !curve.results.empty();
  }
  // Lines below a text file's one curve (a summary, results, a footer) are no part of it: the
  // curve is read within its lines rather than to the end of the file.
  const bool textBelow = aLayout.kind == TInspectedKind::text && aLayout.curves.size() == 1 &&
                         aLayout.curves.front().lastLine < aLayout.lineCount;
  if (!several && !(statesResults || textBelow || (partOfTheFile && aLayout.curves.size() == 1))) {
    return blocks;
  }
  const int firstColumn = aLayout.curves.front().firstColumn;
  for (const TCurveInfo& curve : aLayout.curves) {
    TCurveBlock block;
    block.results = curve.results;
    block.position = curve.position;
    block.fileStatesResults = statesResults;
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

std::vector<TCurveBlock> conversionBlocksOf(const TFileLayout& aLayout, bool aEachSheet,
                                            bool aEachCurve) {
  if (aLayout.kind != TInspectedKind::text) return curveBlocksOf(aLayout, aEachSheet);
  std::vector<TCurveBlock> blocks;
  if (aEachCurve) {
    blocks = curveBlocksOf(aLayout);
    for (TCurveBlock& b : blocks) b.headerLinesAreText = true;
    if (blocks.empty() && aLayout.curves.size() == 1) {
      TCurveBlock whole;
      whole.wholeFile = true;
      whole.headerLinesAreText = true;
      blocks.push_back(std::move(whole));
    }
    return blocks;
  }
  if (aLayout.curves.size() == 1 && !aLayout.curves.front().results.empty()) {
    TCurveBlock whole;
    whole.wholeFile = true;
    whole.results = aLayout.curves.front().results;
    whole.fileStatesResults = true;
    blocks.push_back(std::move(whole));
  }
  return blocks;
}

namespace {

bool sameColumns(const TCurveChannels& a, const TCurveChannels& b) {
  return a.load.column == b.load.column && a.depth.column == b.depth.column &&
         a.time.column == b.time.column && a.lateralLoad.column == b.lateralLoad.column &&
         a.postScan.column == b.postScan.column && a.path.column == b.path.column;
}

std::string quotedList(const std::vector<std::string>& aNames) {
  std::string text;
  for (size_t i = 0; i < aNames.size(); ++i) {
    text += (i == 0 ? "\"" : i + 1 == aNames.size() ? " and \"" : ", \"") + aNames[i] + "\"";
  }
  return text;
}

}  // namespace

TFileLayout sheetsToConvert(const TFileLayout& aLayout, bool aEachSheet, std::string& aNote,
                            bool aByTitles) {
  aNote.clear();
  if (aLayout.kind != TInspectedKind::workbook || aLayout.sheets.empty() ||
      aLayout.curves.empty()) {
    return aLayout;
  }
  TFileLayout kept = aLayout;
  kept.curves.clear();
  const TCurveInfo& first = aLayout.curves.front();
  for (const TCurveInfo& c : aLayout.curves) {
    const bool converted = aEachSheet ? aByTitles || sameColumns(c.channels, first.channels)
                                      : c.sheet == aLayout.sheets.front();
    if (converted) kept.curves.push_back(c);
  }
  // Sheets that hold a curve but are not converted; with each sheet, every other sheet too.
  std::vector<std::string> left;
  for (const std::string& sheet : aLayout.sheets) {
    const auto on = [&](const TCurveInfo& c) { return c.sheet == sheet; };
    const bool holdsCurve = std::any_of(aLayout.curves.begin(), aLayout.curves.end(), on);
    const bool converted = std::any_of(kept.curves.begin(), kept.curves.end(), on);
    const bool summary = aLayout.series && aLayout.series->summarySheet == sheet;
    if (!converted && (holdsCurve || (aEachSheet && !summary))) left.push_back(sheet);
  }
  if (!left.empty()) {
    const bool one = left.size() == 1;
    if (aEachSheet) {
      aNote = "'" + aLayout.path + "': " + (one ? "sheet " : "sheets ") + quotedList(left) +
              (one ? " is" : " are") + " not converted: " + (one ? "it holds" : "they hold") +
              " no curve with the columns of sheet \"" + first.sheet + "\"";
    } else {
      aNote = "'" + aLayout.path + "': the first sheet is converted; " +
              (one ? "sheet " : "sheets ") + quotedList(left) + (one ? " holds" : " hold") +
              " curves too, converted one by one on request (--each-sheet, or the preview)";
    }
  }
  if (!aEachSheet && kept.curves.size() != aLayout.curves.size()) {
    // Named as the curves of a workbook of one sheet.
    for (size_t i = 0; i < kept.curves.size(); ++i) {
      kept.curves[i].name = kept.curves.size() > 1 ? "Curve " + std::to_string(i + 1) : "";
    }
    if (kept.separation == TCurveSeparation::sheets && kept.curves.size() == 1) {
      kept.separation = TCurveSeparation::single;
    }
  }
  if (kept.curves.empty()) kept.separation = TCurveSeparation::none;
  return kept;
}

namespace {

// A chosen column whose title names another quantity than the one it is chosen as: the
// warning's text, or "" when the title names that quantity, one of aAccepted, or nothing the
// inspection is sure of.
std::string wrongQuantity(const std::string& aWhere, int aColumn, const std::string& aTitle,
                          TQuantity aQuantity, std::string_view aChosenAs,
                          const std::vector<TQuantity>& aAccepted) {
  if (aQuantity == TQuantity::unknown || aQuantity == TQuantity::other) return std::string();
  for (TQuantity q : aAccepted) {
    if (q == aQuantity) return std::string();
  }
  return aWhere + "column " + std::to_string(aColumn) + ", chosen as the " +
         std::string(aChosenAs) + ", is titled \"" + aTitle + "\", which names the " +
         std::string(quantityName(aQuantity));
}

}  // namespace

std::vector<std::string> unitContradictions(const TFileLayout& aLayout,
                                            const IConversionInputAccess& aInput, bool aScratch) {
  if (aLayout.curves.empty()) return {};
  const int table = aLayout.curves.front().table;
  if (table < 0 || static_cast<size_t>(table) >= aLayout.tables.size()) return {};
  return titleContradictions(aLayout.tables[static_cast<size_t>(table)].columns,
                             panelSources(aInput, aScratch), aScratch, "'" + aLayout.path + "': ");
}

std::vector<std::string> summaryTitleContradictions(const IExcelSheet& aSummary, int aFirstRow,
                                                    int aEndRow,
                                                    const IConversionInputAccess& aInput,
                                                    const std::string& aFileName,
                                                    const std::string& aSheet) {
  struct Chosen {
    int column;
    std::string_view as;
    std::vector<TQuantity> names;
  };
  const bool effective = aInput.isEffectiveModulusInput();
  const std::vector<TQuantity> moduli = {TQuantity::effectiveModulus, TQuantity::reducedModulus};
  Chosen contact{aInput.getContactRadiusColumn(), "contact radius", {TQuantity::contactRadius}};
  if (aInput.isHardnessInput()) {
    contact = {aInput.getHardnessColumn(), "hardness", {TQuantity::hardness}};
  }
  if (aInput.isContactAreaInput()) {
    contact = {aInput.getContactAreaColumn(), "contact area", {TQuantity::contactArea}};
  }
  // "X" alone reads as a scratch path; above a position column it is the x position.
  const Chosen chosen[] = {
      {effective ? aInput.getEffEmodColumn() : aInput.getRedEmodColumn(),
       effective ? "effective modulus" : "reduced modulus", moduli},
      contact,
      {aInput.getXPosColumn(), "x position", {TQuantity::xPosition, TQuantity::path}},
      {aInput.getYPosColumn(), "y position", {TQuantity::yPosition}}};
  std::vector<std::string> warnings;
  const std::string where = "'" + aFileName + "', " + aSheet + ": ";
  for (const Chosen& c : chosen) {
    if (c.column < 1) continue;
    // The title is the first text above the data; a units row below it may state the unit.
    std::string title;
    TUnit unitsRow;
    for (int row = aFirstRow; row < aEndRow; ++row) {
      const std::string text = aSummary.getCellAsString(c.column - 1, row);
      if (text.empty()) continue;
      if (title.empty()) {
        title = text;
      } else if (isUnitText(text)) {
        unitsRow = parseUnit(text);
        break;
      }
    }
    if (title.empty()) continue;
    const TTitleParts parts = splitTitle(title);
    const TQuantity q = quantityOfName(
        parts.name, parts.unit.dimension != TDimension::none ? parts.unit : unitsRow);
    std::string warning = wrongQuantity(where, c.column, title, q, c.as, c.names);
    if (!warning.empty()) warnings.push_back(std::move(warning));
  }
  return warnings;
}

namespace {

const TCurveInfo::TStatedResult* statedResult(const TCurveBlock& aBlock, TQuantity aQuantity) {
  for (const TCurveInfo::TStatedResult& r : aBlock.results) {
    if (r.quantity == aQuantity && r.unit.dimension == dimensionOf(aQuantity)) return &r;
  }
  return nullptr;
}

// The first of the quantities, in this order, that the block states with a usable value;
// nullptr when none. A value of 0 or less is named in a warning and passed over.
const TCurveInfo::TStatedResult* preferredResult(const TCurveBlock& aBlock,
                                                 std::initializer_list<TQuantity> aQuantities,
                                                 const std::string& aCurve) {
  for (TQuantity q : aQuantities) {
    const TCurveInfo::TStatedResult* r = statedResult(aBlock, q);
    if (r == nullptr) continue;
    if (std::isfinite(r->value) && r->value > 0) return r;
    postWarning(aCurve + " states a " + std::string(quantityName(q)) + " of " +
                formatDouble(r->value) + " " + r->unit.name + ": passed over");
  }
  return nullptr;
}

}  // namespace

bool applyStatedResults(TCurveQVOP& aWriter, const TCurveBlock& aBlock,
                        const IConversionInputAccess& aInput, const std::string& aFileName) {
  bool unitlessPosition = false;
  const std::string curve =
      "'" + aFileName + "': " + (aBlock.name.empty() ? std::string("the curve") : aBlock.name);
  // Decimal exponents of GPa, µm² and µm against Pa, m² and m.
  constexpr int kGiga = 9, kSquareMicro = -12, kMicro = -6;
  const TCurveInfo::TStatedResult* modulus = preferredResult(
      aBlock,
      {TQuantity::effectiveModulus, TQuantity::planeStrainModulus, TQuantity::reducedModulus},
      curve);
  if (modulus != nullptr) {
    const double inGPa = scaleByPowerOfTen(modulus->value, modulus->unit.exponent - kGiga);
    const double ny = aInput.getSampleNy();
    IEffectiveAndReducedEmodDataPtr data = createEffectiveAndReducedEmodData();
    data->setIndenterData(aInput.getIndenterData());
    if (modulus->quantity == TQuantity::reducedModulus) {
      data->setReducedData(createNyEmodData(inGPa, ny));
    } else if (modulus->quantity == TQuantity::planeStrainModulus) {
      data->setEffectiveData(createNyEmodData(inGPa * (1 - ny * ny), ny));
    } else {
      data->setEffectiveData(createNyEmodData(inGPa, ny));
    }
    aWriter.setEmodData(std::move(data));
  }
  const TCurveInfo::TStatedResult* contact = preferredResult(
      aBlock, {TQuantity::hardness, TQuantity::contactArea, TQuantity::contactRadius}, curve);
  if (contact != nullptr) {
    IContactDataPtr data = createContactData();
    data->setMaximumLoadInNewton(aWriter.getCurveData()->getMaxLoadInNewton());
    if (contact->quantity == TQuantity::hardness) {
      data->setHardnessInGigaPascal(
          scaleByPowerOfTen(contact->value, contact->unit.exponent - kGiga));
    } else if (contact->quantity == TQuantity::contactArea) {
      data->setAreaInSquareMicroMeter(
          scaleByPowerOfTen(contact->value, contact->unit.exponent - kSquareMicro));
    } else {
      data->setRadiusInMicroMeter(
          scaleByPowerOfTen(contact->value, contact->unit.exponent - kMicro));
    }
    aWriter.setContactData(std::move(data));
  }
  if (aBlock.position.size() == 2) {
    const TCurveInfo::TStatedResult& x = aBlock.position[0];
    const TCurveInfo::TStatedResult& y = aBlock.position[1];
    if (x.unit.dimension == TDimension::length && y.unit.dimension == TDimension::length) {
      aWriter.setPosition(scaleByPowerOfTen(x.value, x.unit.exponent - kMicro),
                          scaleByPowerOfTen(y.value, y.unit.exponent - kMicro));
    } else {
      unitlessPosition = true;
    }
  }
  if (!aBlock.fileStatesResults || (modulus != nullptr && contact != nullptr)) {
    return unitlessPosition;
  }
  const std::string lacking = modulus == nullptr && contact == nullptr ? "modulus and hardness"
                              : modulus == nullptr                     ? "modulus"
                                                                       : "hardness";
  postNote(
      curve + " states no " + lacking + ": the typed " +
      (modulus == nullptr && contact == nullptr ? std::string("results are") : lacking + " is") +
      " used");
  return unitlessPosition;
}

namespace {

// Scans a text file block by block and keeps its first kPrefixSize bytes, cut at a line end.
// "Plain" means: after the first line that starts like a number, every line does, with no
// empty line and no NUL byte: one table whose layout shows in its first lines.
struct TTextScan {
  static constexpr std::size_t kPrefixSize = 256 * 1024;
  std::string prefix;
  bool plain = false;
  // NUL bytes in a file that is no UTF-16 text: binary data, which the reader refuses at its
  // first block; inspecting it whole would only read it all for nothing.
  bool binary = false;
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
  if (!reader.open(aFileName, kAnyFileSize)) return scan;
  std::string block(std::size_t{1} << 20, '\0');
  std::string line;  // the line that runs across a block boundary
  bool inData = false;
  bool prefixDone = false;
  bool crBeforeBlock = false;  // the last block ended in a CR
  // Judges one whole line; false ends the scan (not plain).
  auto judge = [&](std::string_view aLine) {
    if (!inData) {
      inData = startsLikeNumber(aLine);
      return true;
    }
    return startsLikeNumber(aLine);
  };
  for (bool first = true;; first = false) {
    const std::size_t n = reader.read(block.data(), block.size());
    if (n == 0) break;
    const std::string_view data(block.data(), n);
    if (data.find('\0') != std::string_view::npos) {
      bool bigEndian = false;
      const bool wide = hasUtf16Mark(data) || looksLikeUtf16(data, bigEndian);
      scan.binary = first && !wide;
      return scan;
    }
    if (!prefixDone) {
      scan.prefix.append(data.substr(0, std::min(n, TTextScan::kPrefixSize - scan.prefix.size())));
      prefixDone = scan.prefix.size() >= TTextScan::kPrefixSize;
    }
    // Lines end at LF, a CR before it belongs to the line end; a CR anywhere else (old Mac
    // line ends) leaves the file to the whole inspection.
    if (crBeforeBlock && data.front() != '\n') return scan;
    crBeforeBlock = false;
    for (const char* cr = static_cast<const char*>(std::memchr(data.data(), '\r', n)); cr;
         cr = static_cast<const char*>(
             std::memchr(cr + 1, '\r', n - static_cast<std::size_t>(cr + 1 - data.data())))) {
      if (cr + 1 == data.data() + n) {
        crBeforeBlock = true;
        break;
      }
      if (cr[1] != '\n') return scan;
    }
    // Only the line that runs across the end of the block is copied; a CR at the end of a
    // line does not change how it starts.
    std::size_t p = 0;
    while (p < n) {
      const void* hit = std::memchr(data.data() + p, '\n', n - p);
      const std::size_t e =
          hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : n;
      if (e == n) {
        line.append(data.substr(p));
        break;
      }
      std::string_view whole = data.substr(p, e - p);
      if (!line.empty()) {
        line.append(whole);
        whole = line;
      }
      if (!judge(whole)) return scan;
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

namespace {

// The prefix of a plain table cut after the lines of its first aDataBytes bytes of data.
std::string_view headAndFirstData(std::string_view aPrefix, std::size_t aDataBytes) {
  std::size_t start = 0;
  while (start < aPrefix.size()) {
    const std::size_t end = aPrefix.find('\n', start);
    const std::string_view line =
        aPrefix.substr(start, end == std::string_view::npos ? end : end - start);
    if (startsLikeNumber(line)) break;
    if (end == std::string_view::npos) return aPrefix;
    start = end + 1;
  }
  if (aPrefix.size() - start <= aDataBytes) return aPrefix;
  const std::size_t cut = aPrefix.find('\n', start + aDataBytes);
  return cut == std::string_view::npos ? aPrefix : aPrefix.substr(0, cut + 1);
}

}  // namespace

namespace {

// The layout of the first 256 KiB of an 8-bit text (cut after its last whole line, then after
// 16 KiB of data); nothing for a file that cannot be read or holds NUL bytes (UTF-16, binary).
std::optional<TFileLayout> inspectHead(const std::string& aFileName) {
  TFileReader reader;
  if (!reader.open(aFileName)) return std::nullopt;
  std::string head(TTextScan::kPrefixSize, '\0');
  std::size_t used = 0;
  while (used < head.size()) {
    const std::size_t got = reader.read(head.data() + used, head.size() - used);
    if (got == 0) break;
    used += got;
  }
  head.resize(used);
  if (head.find('\0') != std::string::npos) return std::nullopt;
  if (used == TTextScan::kPrefixSize) {
    const std::size_t cut = head.find_last_of("\r\n");
    if (cut == std::string::npos) return std::nullopt;
    head.resize(cut + 1);
  }
  constexpr std::size_t kWholeTableData = 16 * 1024;
  TFileLayout layout = inspectBytes(headAndFirstData(head, kWholeTableData), aFileName);
  if (layout.kind != TInspectedKind::text) return std::nullopt;
  layout.headOnly = true;
  return layout;
}

}  // namespace

TFileLayout inspectBeforeConversion(const std::string& aFileName, bool aWorkbook,
                                    std::shared_ptr<const excel::WorkbookData>* aBook,
                                    bool aWholeTable) {
  if (aBook != nullptr) aBook->reset();
  if (!aWorkbook && aWholeTable) {
    // Read as one table, only what stands above the data counts (titles, units, a units line):
    // the head of an 8-bit text tells it. Results stated there are taken only where the file
    // holds one curve, which the whole file tells.
    if (std::optional<TFileLayout> head = inspectHead(aFileName)) {
      const bool results = std::any_of(head->curves.begin(), head->curves.end(),
                                       [](const TCurveInfo& c) { return !c.results.empty(); });
      if (!results) return *head;
    }
  }
  if (!aWorkbook) {
    // A plain table is inspected by its first lines only: its layout and its curves (column
    // groups come from the titles) show there, and a large export is not read twice over.
    // Anything else, or a prefix that shows several curves, is inspected whole.
    const TTextScan scan = scanText(aFileName);
    if (scan.binary) {
      TFileLayout layout;
      layout.path = aFileName;
      layout.problem = "the file holds binary data (zero bytes): no text, workbook or QVF file";
      return layout;
    }
    if (scan.plain) {
      // Read as one table, only the titles, units and results above the data count.
      constexpr std::size_t kWholeTableData = 16 * 1024;
      TFileLayout layout = inspectBytes(
          aWholeTable ? headAndFirstData(scan.prefix, kWholeTableData) : scan.prefix, aFileName);
      layout.headOnly = true;
      // A counter column whose value has not changed yet may still tell measurements apart.
      if (aWholeTable || (curveBlocksOf(layout).empty() && layout.possibleCounter == 0)) {
        return layout;
      }
    }
  }
  return inspectFile(aFileName, aBook);
}

std::optional<TFileLayout> inspectForConversion(const std::string& aFileName, bool aWorkbook,
                                                bool aWholeTable) {
  try {
    TFileLayout layout = inspectBeforeConversion(aFileName, aWorkbook, nullptr, aWholeTable);
    if (!aWorkbook && layout.kind == TInspectedKind::unknown) return std::nullopt;
    return layout;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool isWorkbookFile(const std::string& aFileName) {
  try {
    TFileReader reader;
    if (!reader.open(aFileName)) return false;
    char head[8] = {};
    const std::size_t n = reader.read(head, sizeof head);
    return excel::detectFormat(std::string_view(head, n)) != excel::WorkbookFormat::Unknown;
  } catch (const std::exception&) {
    return false;
  }
}

TTextBlockReader::TTextBlockReader(std::string aFileName)
    : fFileName(std::move(aFileName)), fLines(TTextLines::readFile(fFileName)) {}

TTextTable TTextBlockReader::table(const TCurveBlock& aBlock) const {
  return readTextTable(fLines, aBlock.firstLine, aBlock.lastLine,
                       blockSourceName(fFileName, aBlock), aBlock.headerLinesAreText);
}

std::string blockSourceNameOf(const std::string& aSourceName, const TCurveBlock& aBlock) {
  return blockSourceName(aSourceName, aBlock);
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
  return changeFileExt(aInput, "") + " " + fileNamePartOf(aBlock.name) + aExtension;
}

}  // namespace kvt
