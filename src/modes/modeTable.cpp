// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/modeTable.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "modes/conversionModes.h"

namespace kvt {

namespace {

// Builds the fixed list of conversion modes and answers lookups by index, command-line name,
// measurement type and panel button from it. Each row pairs a panel flag, held as a pointer to
// member, with a factory function, so no lookup needs a switch over the modes. Rows stand in
// settings-file order while callers address modes by index, so lookups search or sort rather than
// subscript the table. The table is built on first use and kept until the program ends, so
// references and pointers to its rows stay valid.
template <class TMode>
IConversionModePtr make() {
  return std::make_shared<TMode>();
}

using P = TPanelValues;
constexpr auto kInd = TMeasurementType::indentation;
constexpr auto kScr = TMeasurementType::scratch;
constexpr auto kSingle = TModeGroup::single;
constexpr auto kSeries = TModeGroup::series;

std::vector<TModeInfo> makeTable() {
  std::vector<TModeInfo> table = {
      {kModeIndentText, "indent-text", "mode_ind_single_text", &P::modeIndSingleText, kInd, kSingle,
       "text", &make<TConversionIndentTextFile>},
      {kModeIndentExcel, "indent-excel", "mode_ind_single_excel", &P::modeIndSingleExcel, kInd,
       kSingle, "excel", &make<TConversionIndentExcelFile>},
      {kModeIndentQvf, "indent-qvf", "mode_ind_single_qvf", &P::modeIndSingleQvf, kInd, kSingle,
       "qvf", &make<TConversionIndentQVFFile>},
      {kModeIndentSeriesExcelText, "indent-series-excel-text", "mode_ind_series_excel_text",
       &P::modeIndSeriesExcelText, kInd, kSeries, "excel + text ",
       &make<TConversionIndentSeriesExcelAndTextFile>},
      {kModeIndentSeriesExcel, "indent-series-excel", "mode_ind_series_excel",
       &P::modeIndSeriesExcel, kInd, kSeries, "excel", &make<TConversionIndentSeriesExcelFile>},
      {kModeScratchText, "scratch-text", "mode_scr_single_text", &P::modeScrSingleText, kScr,
       kSingle, "text", &make<TConversionScratchTextFile>},
      {kModeScratchExcel, "scratch-excel", "mode_scr_single_excel", &P::modeScrSingleExcel, kScr,
       kSingle, "excel", &make<TConversionScratchExcelFile>},
      {kModeScratchSeriesExcel, "scratch-series-excel", "mode_scr_series_excel",
       &P::modeScrSeriesExcel, kScr, kSeries, "excel", &make<TConversionScratchSeriesExcelFile>},
  };
  // The indices must be 0 .. size-1, each once.
  std::vector<bool> seen(table.size(), false);
  // createModes() relies on this check: it writes to slot row.index without a test of its own.
  // With eight rows, an index of 8 or a second 3 throws; a negative index becomes a huge size_t
  // and fails the same range test.
  for (const auto& row : table) {
    const auto i = static_cast<size_t>(row.index);
    if (i >= seen.size() || seen[i]) throw std::logic_error("mode table: bad index");
    seen[i] = true;
  }
  return table;
}

}  // namespace

const std::vector<TModeInfo>& modeTable() {
  static const std::vector<TModeInfo> table = makeTable();
  return table;
}

const std::vector<TMeasurementTypeInfo>& measurementTypeTable() {
  static const std::vector<TMeasurementTypeInfo> table = {
      {kInd, "measurement_indentation", &P::measurementIndentation, "indentation"},
      {kScr, "measurement_scratch", &P::measurementScratch, "scratch"},
  };
  return table;
}

const TModeInfo& modeInfo(int aIndex) {
  for (const auto& row : modeTable()) {
    if (row.index == aIndex) return row;
  }
  throw std::out_of_range("no conversion mode with index " + std::to_string(aIndex));
}

std::vector<const TModeInfo*> modesInIndexOrder() {
  std::vector<const TModeInfo*> rows;
  // The reference matters: the address of a copied row would dangle after its pass through the
  // loop.
  for (const auto& row : modeTable()) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const TModeInfo* a, const TModeInfo* b) { return a->index < b->index; });
  return rows;
}

std::vector<const TModeInfo*> modesOfType(TMeasurementType aType) {
  std::vector<const TModeInfo*> rows = modesInIndexOrder();
  // erase_if keeps the order of the rows that remain, so the result needs no second sort.
  std::erase_if(rows, [&](const TModeInfo* row) { return row->type != aType; });
  return rows;
}

std::vector<const TModeInfo*> modesOfType(TMeasurementType aType, TModeGroup aGroup) {
  std::vector<const TModeInfo*> rows = modesOfType(aType);
  std::erase_if(rows, [&](const TModeInfo* row) { return row->group != aGroup; });
  return rows;
}

int modeIndexOfCliName(std::string_view aName) {
  for (const auto& row : modeTable()) {
    // Comparing with a string_view compares the characters, not the pointers.
    if (aName == row.cliName) return row.index;
  }
  return -1;
}

TMeasurementType checkedMeasurementType(const TPanelValues& aValues) {
  // Indentation also wins when both buttons are checked.
  return aValues.measurementIndentation ? TMeasurementType::indentation : TMeasurementType::scratch;
}

int checkedModeIndex(const TPanelValues& aValues) {
  const TMeasurementType type = checkedMeasurementType(aValues);
  int index = kModeIndentText;
  for (const auto& row : modeTable()) {
    // There is no break, so a later checked row replaces an earlier one: with indent-text and
    // indent-qvf both checked, indent-qvf is returned.
    if (row.type == type && aValues.*row.checked) index = row.index;
  }
  return index;
}

std::vector<IConversionModePtr> createModes() {
  std::vector<IConversionModePtr> modes(modeTable().size());
  // Each call creates new mode objects, so two returned lists share none.
  for (const auto& row : modeTable()) modes[static_cast<size_t>(row.index)] = row.create();
  return modes;
}

}  // namespace kvt
