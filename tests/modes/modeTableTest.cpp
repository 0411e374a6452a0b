// SPDX-License-Identifier: GPL-3.0-or-later
// The table of conversion modes: every mode once, its objects, its settings key and command-line
// name, and its radio button in the panel's layout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "modes/modeTable.h"
#include "modes/panelSettings.h"

namespace kvt::test {
namespace {

TEST(ModeTable, EveryModeOnceWithItsOwnObjects) {
  const auto& table = modeTable();
  const std::vector<IConversionModePtr> modes = createModes();
  ASSERT_EQ(modes.size(), table.size());
  std::set<int> indices;
  std::set<std::string> names;
  std::set<std::string> keys;
  for (const auto& row : table) {
    SCOPED_TRACE(row.cliName);
    indices.insert(row.index);
    names.insert(row.cliName);
    keys.insert(row.settingsKey);
    EXPECT_EQ(&modeInfo(row.index), &row);
    EXPECT_EQ(modeIndexOfCliName(row.cliName), row.index);
    const IConversionModePtr& listed = modes.at(static_cast<size_t>(row.index));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->isIndentationMode(), row.type == TMeasurementType::indentation);
    // Series of indentation measurements read their results from summary columns.
    EXPECT_EQ(listed->usesResultColumns(),
              row.type == TMeasurementType::indentation && row.group == TModeGroup::series);
    // The factory makes a new object of the listed mode's class every time.
    const IConversionModePtr made = row.create();
    EXPECT_NE(made, listed);
    EXPECT_EQ(typeid(*made), typeid(*listed));
  }
  EXPECT_EQ(indices.size(), table.size());
  EXPECT_EQ(*indices.begin(), 0);
  EXPECT_EQ(*indices.rbegin(), static_cast<int>(table.size()) - 1);
  EXPECT_EQ(names.size(), table.size());
  EXPECT_EQ(keys.size(), table.size());
  EXPECT_THROW(modeInfo(static_cast<int>(table.size())), std::out_of_range);
  EXPECT_EQ(modeIndexOfCliName("indent"), -1);
  EXPECT_EQ(modeIndexOfCliName("Indent-Text"), -1);
}

// Each mode's settings key, set in a settings file of its type, selects that mode at start.
TEST(ModeTable, SettingsKeySelectsItsMode) {
  for (const auto& row : modeTable()) {
    SCOPED_TRACE(row.settingsKey);
    TPanelValues values;
    std::string error;
    for (const auto& type : measurementTypeTable()) {
      if (type.type == row.type) {
        ASSERT_TRUE(applyPanelSetting(values, type.settingsKey, "1", error)) << error;
      }
    }
    ASSERT_TRUE(applyPanelSetting(values, row.settingsKey, "1", error)) << error;
    EXPECT_TRUE(values.*row.checked);
    EXPECT_EQ(checkedMeasurementType(values), row.type);
    EXPECT_EQ(checkedModeIndex(values), row.index);
    // Every other button of its type went off.
    for (const auto& other : modesOfType(row.type)) {
      if (other != &row) {
        EXPECT_FALSE(values.*other->checked) << other->settingsKey;
      }
    }
  }
}

// The keys of the tables are the flags of the settings section, written in table order, which
// is the order settings files have always had.
TEST(ModeTable, KeysAreSettingsInTableOrder) {
  std::vector<std::string> fromTables;
  for (const auto& type : measurementTypeTable()) fromTables.emplace_back(type.settingsKey);
  for (const auto& row : modeTable()) fromTables.emplace_back(row.settingsKey);
  std::vector<std::string> flags;
  for (const auto& info : panelSettingTable()) {
    if (info.kind == TSettingKind::flag) flags.push_back(info.key);
  }
  EXPECT_EQ(flags, fromTables);
  EXPECT_EQ(flags, (std::vector<std::string>{"measurement_indentation", "measurement_scratch",
                                             "mode_ind_single_text", "mode_ind_single_excel",
                                             "mode_ind_single_qvf", "mode_ind_series_excel_text",
                                             "mode_ind_series_excel", "mode_scr_single_text",
                                             "mode_scr_single_excel", "mode_scr_series_excel"}));
}

TEST(ModeTable, ButtonsOfEachBoxInLayoutOrder) {
  struct TBox {
    TMeasurementType type;
    TModeGroup group;
    std::vector<std::string> captions;
    std::vector<int> indices;
  };
  const std::vector<TBox> boxes = {
      {TMeasurementType::indentation,
       TModeGroup::single,
       {"text", "qvf", "excel"},
       {kModeIndentText, kModeIndentQvf, kModeIndentExcel}},
      {TMeasurementType::indentation,
       TModeGroup::series,
       {"excel", "excel + text "},
       {kModeIndentSeriesExcel, kModeIndentSeriesExcelText}},
      {TMeasurementType::scratch,
       TModeGroup::single,
       {"text", "excel"},
       {kModeScratchText, kModeScratchExcel}},
      {TMeasurementType::scratch, TModeGroup::series, {"excel"}, {kModeScratchSeriesExcel}},
  };
  size_t total = 0;
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.captions.front());
    std::vector<std::string> captions;
    std::vector<int> indices;
    for (const TModeInfo* row : modesOfType(box.type, box.group)) {
      captions.emplace_back(row->caption);
      indices.push_back(row->index);
    }
    EXPECT_EQ(captions, box.captions);
    EXPECT_EQ(indices, box.indices);
    total += indices.size();
  }
  EXPECT_EQ(total, modeTable().size());
  std::vector<std::string> types;
  for (const auto& type : measurementTypeTable()) types.emplace_back(type.caption);
  EXPECT_EQ(types, (std::vector<std::string>{"indentation", "scratch"}));
}

}  // namespace
}  // namespace kvt::test
