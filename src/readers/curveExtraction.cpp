#include "readers/curveExtraction.h"

#include <algorithm>

#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/csvCurveLoader.h"

namespace kvt {

namespace {

struct ChannelChoice {
  IDataContainerPtr channel;
  int column;  // 0-based
};

IDataContainerPtr shiftedChannel(IDataContainerPtr aChannel, int aShift) {
  aChannel->getUnit()->shiftScale(aShift);
  return aChannel;
}

// Fills each channel with its column, as long as the text table's first column. A column
// that no later choice needs hands its storage over instead of being copied.
void fillFromColumns(TColumns& aColumns, const std::string& aFileName,
                     std::vector<ChannelChoice>& aChoices) {
  const size_t rows = aColumns.empty() ? 0 : aColumns[0].size();
  for (auto& choice : aChoices) {
    if (choice.column >= 0 && static_cast<size_t>(choice.column) < aColumns.size() &&
        aColumns[static_cast<size_t>(choice.column)].size() < rows) {
      const auto& col = aColumns[static_cast<size_t>(choice.column)];
      throw RangeError("'" + aFileName + "': column " + std::to_string(choice.column + 1) +
                       " holds " + std::to_string(col.size()) + " values, but the first column " +
                       std::to_string(rows));
    }
  }
  for (size_t c = 0; c < aChoices.size(); ++c) {
    ChannelChoice& choice = aChoices[c];
    const bool inTable = choice.column >= 0 && static_cast<size_t>(choice.column) < aColumns.size();
    if (!inTable) {
      choice.channel->appendValues(std::vector<double>(rows, 0.0));
      continue;
    }
    std::vector<double>& column = aColumns[static_cast<size_t>(choice.column)];
    const bool neededLater =
        std::any_of(aChoices.begin() + static_cast<std::ptrdiff_t>(c) + 1, aChoices.end(),
                    [&](const ChannelChoice& aLater) { return aLater.column == choice.column; });
    if (neededLater) {
      choice.channel->appendValues(std::vector<double>(column.begin(), column.begin() + rows));
    } else {
      column.resize(rows);
      choice.channel->appendValues(std::move(column));
      column = std::vector<double>();
    }
  }
  for (auto& choice : aChoices) choice.channel->optimizeScale();
}

}  // namespace

ICurveIndentationPtr loadIndentationCurveFromText(const IConversionInputAccess& aInput,
                                                  const std::string& aFileName) {
  auto load = shiftedChannel(createLoadContainer(), aInput.getLoadScale());
  auto depth = shiftedChannel(createDepthContainer(), aInput.getDepthScale());
  auto time = shiftedChannel(createTimeContainer(), aInput.getTimeScale());
  TColumns columns = TCurveLoaderCSV::loadFile(aFileName);
  std::vector<ChannelChoice> choices{{load, aInput.getLoadColumn() - 1},
                                     {depth, aInput.getDepthColumn() - 1},
                                     {time, aInput.getTimeColumn() - 1}};
  fillFromColumns(columns, aFileName, choices);
  auto curve = createIndentationCurve();
  curve->setLoad(load);
  curve->setDepth(depth);
  curve->setTime(time);
  return curve;
}

ICurveScratchPtr loadScratchCurveFromText(const IConversionInputAccess& aInput,
                                          const std::string& aFileName) {
  auto normal = shiftedChannel(createLoadContainer(), aInput.getLoadScale());
  auto lateral = shiftedChannel(createLoadContainer(), aInput.getLateralLoadScale());
  auto penetration = shiftedChannel(createDepthContainer(), aInput.getDepthScale());
  auto path = shiftedChannel(createDepthContainer(), aInput.getPathScale());
  auto postScan = shiftedChannel(createDepthContainer(), aInput.getPostScanScale());
  TColumns columns = TCurveLoaderCSV::loadFile(aFileName);
  std::vector<ChannelChoice> choices{{normal, aInput.getLoadColumn() - 1},
                                     {lateral, aInput.getLateralLoadColumn() - 1},
                                     {penetration, aInput.getDepthColumn() - 1},
                                     {path, aInput.getPathColumn() - 1},
                                     {postScan, aInput.getPostScanColumn() - 1}};
  fillFromColumns(columns, aFileName, choices);
  auto curve = createScratchCurve();
  curve->setNormalLoad(normal);
  curve->setLateralLoad(lateral);
  curve->setPenetrationDepth(penetration);
  curve->setPostScan(postScan);
  curve->setPath(path);
  return curve;
}

IExcelSheetPtr getFirstSheet(IAccessCurveExcel& aWorkbook) {
  IExcelSheetPtr sheet = aWorkbook.getSheetByName(aWorkbook.getSheetName(1));
  if (!sheet) throw RangeError("the first sheet of the workbook cannot be read");
  return sheet;
}

void readSheetColumn(const IExcelSheet& aSheet, int aColIdx, IDataContainer& aChannel) {
  const int first = aSheet.getFirstRowIndex();
  const int last = aSheet.getLastRowIndex();
  if (last >= first) aChannel.reserve(aChannel.getCount() + (last - first + 1));
  for (int row = first; row <= last; ++row) {
    aChannel.addValue(stringToDoubleDef(aSheet.getCellAsString(aColIdx, row), 0.0));
  }
}

namespace {

IDataContainerPtr sheetChannel(const IExcelSheet& aSheet, IDataContainerPtr aChannel, int aColumn,
                               int aShift) {
  readSheetColumn(aSheet, aColumn - 1, *aChannel);
  aChannel->getUnit()->shiftScale(aShift);
  aChannel->optimizeScale();
  return aChannel;
}

}  // namespace

ICurveIndentationPtr loadIndentationCurveFromSheet(const IExcelSheet& aSheet,
                                                   const IConversionInputAccess& aInput) {
  auto curve = createIndentationCurve();
  auto load =
      sheetChannel(aSheet, createLoadContainer(), aInput.getLoadColumn(), aInput.getLoadScale());
  auto depth =
      sheetChannel(aSheet, createDepthContainer(), aInput.getDepthColumn(), aInput.getDepthScale());
  auto time =
      sheetChannel(aSheet, createTimeContainer(), aInput.getTimeColumn(), aInput.getTimeScale());
  curve->setLoad(load);
  curve->setDepth(depth);
  curve->setTime(time);
  return curve;
}

ICurveScratchPtr loadScratchCurveFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput) {
  auto curve = createScratchCurve();
  auto normal =
      sheetChannel(aSheet, createLoadContainer(), aInput.getLoadColumn(), aInput.getLoadScale());
  auto lateral = sheetChannel(aSheet, createLoadContainer(), aInput.getLateralLoadColumn(),
                              aInput.getLateralLoadScale());
  auto penetration =
      sheetChannel(aSheet, createDepthContainer(), aInput.getDepthColumn(), aInput.getDepthScale());
  auto postScan = sheetChannel(aSheet, createDepthContainer(), aInput.getPostScanColumn(),
                               aInput.getPostScanScale());
  auto path =
      sheetChannel(aSheet, createDepthContainer(), aInput.getPathColumn(), aInput.getPathScale());
  curve->setNormalLoad(normal);
  curve->setLateralLoad(lateral);
  curve->setPenetrationDepth(penetration);
  curve->setPostScan(postScan);
  curve->setPath(path);
  return curve;
}

}  // namespace kvt
