// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "curvefiles/iniFileCreator.h"
#include "errors/errorTypes.h"
#include "modeTestSupport.h"
#include "model/numberText.h"
#include "modes/fileNameUtil.h"
#include "modes/inputChecks.h"
#include "modes/panelSettings.h"
#include "modes/sheetDataUtil.h"

namespace kvt::test {
namespace {

// Scales are powers of ten. Forces count from newton, so the five items run from 3 down to -9.
// Lengths count from micrometre rather than metre, so item 0 (m) gives 6 and item 3 (nm) gives -3.
// Code that mixes these with metre-based unit scales would be off by 10^6.
TEST(PanelInputs, ScalesOfTheDimensionLists) {
  TPanelValues v;
  const int force[] = {3, 0, -3, -6, -9};
  const int length[] = {6, 3, 0, -3};
  const int time[] = {0, -3, -6};
  for (int i = 0; i < 5; ++i) {
    // The load and lateral load share one list, so one index drives both; the depth, path and post
    // scan below share the length list in the same way.
    v.loadDimension = v.lateralLoadDimension = i;
    auto in = createPanelInputAccess(v);
    EXPECT_EQ(in->getLoadScale(), force[i]);
    EXPECT_EQ(in->getLateralLoadScale(), force[i]);
  }
  for (int i = 0; i < 4; ++i) {
    v.depthDimension = v.pathDimension = v.postScanDimension = i;
    auto in = createPanelInputAccess(v);
    EXPECT_EQ(in->getDepthScale(), length[i]);
    EXPECT_EQ(in->getPathScale(), length[i]);
    EXPECT_EQ(in->getPostScanScale(), length[i]);
  }
  for (int i = 0; i < 3; ++i) {
    v.timeDimension = i;
    EXPECT_EQ(createPanelInputAccess(v)->getTimeScale(), time[i]);
  }
}

// The four numbers are value, chosen item, target item and the powers of ten between neighbouring
// items. The result is value * 10^(step * (target - chosen)): 5000 with items 2 and 1 and step 3
// gives 5000 * 10^-3 = 5. Areas use step 6, because each length step of 10^3 is squared.
TEST(PanelInputs, ValueInUnitIsExact) {
  struct Case {
    double value;
    int chosen, target, step;
    double expected;
  };
  const Case cases[] = {
      {5000, 2, 1, 3, 5},               // MPa -> GPa
      {2000, 2, 1, 3, 2},               // MPa -> GPa
      {2, 1, 1, 3, 2},                  // GPa
      {1, 0, 2, 6, 1e12},               // m² -> µm²
      {500, 3, 2, 3, 0.5},              // nm -> µm
      {-3, 1, 2, 3, -3000},             // mm -> µm
      {0.3, 0, 1, 3, 300},              // TPa -> GPa
      {70e9, 4, 1, 3, 70},              // Pa -> GPa
      {123.456, 3, 2, 6, 0.000123456},  // nm² -> µm²
  };
  for (const auto& c : cases) {
    // EXPECT_EQ compares doubles bit for bit in effect, with no tolerance. Scaling by a rounded
    // factor such as 1e-6 may miss the literal in the last digit, and then this fails.
    EXPECT_EQ(getValueInUnit(c.value, c.chosen, c.target, c.step), c.expected) << c.value;
  }
}

TEST(PanelInputs, ObjectsFollowTheChoices) {
  TPanelValues v;
  v.contactInput = TContactInput::area;
  v.contactArea = 0.1;
  // Item 2 of the area list is µm², so the 0.1 needs no conversion.
  v.contactAreaUnit = 2;
  v.effectiveModulusInput = false;
  v.redEmod = 180;
  v.sampleNy = 0.25;
  v.indenterEmod = 1.141;
  v.indenterEmodUnit = 0;  // TPa
  v.indenterNy = 0.07;
  auto in = createPanelInputAccess(v);
  // The argument is the load in newton. Hardness is load over area, and 1 N/µm² is 1000 GPa, so
  // 0.01 N on 0.1 µm² gives 100 GPa.
  auto contact = in->getContactData(0.01);
  EXPECT_DOUBLE_EQ(contact->getAreaInSquareMicroMeter(), 0.1);
  EXPECT_DOUBLE_EQ(contact->getHardnessInGigaPascal(), 0.01 / 0.1 * 1000);
  auto emod = in->getEmodData();
  // Just the chosen kind of modulus has an object; the other getter returns null, so callers must
  // test which one they have.
  EXPECT_EQ(emod->getEffectiveData(), nullptr);
  EXPECT_EQ(emod->getReducedData()->getEmodInGPa(), 180);
  EXPECT_EQ(emod->getReducedData()->getNy(), 0.25);
  // The 1.141 TPa typed above moves one step of 10^3 to GPa and must come out as exactly 1141.
  EXPECT_EQ(emod->getIndenterData()->getEmodInGPa(), 1141);
  EXPECT_NE(in->getEmodData(), emod);  // a new object on every call
  EXPECT_TRUE(in->isContactAreaInput());
  EXPECT_TRUE(in->isReducedModulusInput());
}

// The expected numbers are a sequence, not a set: the series case wants 10 before 7 and 11 after
// 9. Reordering the checks therefore fails here even if the same errors are posted.
TEST(InputChecks, PostsTheSelectedChecksInOrder) {
  struct Case {
    const char* name;
    int mode;
    std::function<void(TPanelValues&)> change;
    std::vector<int> errors;
  };
  const auto fresh = [](TPanelValues&) {};
  const Case cases[] = {
      // A start without settings file: every value 0, every column 1.
      {"defaults, indentation text", 0, fresh, {1, 2, 4, 7, 8, 9}},
      {"defaults, QVF skips the columns", 1, fresh, {2, 4, 7, 8, 9}},
      {"defaults, series", 2, fresh, {1, 10, 7, 8, 9, 11}},
      {"defaults, scratch", 5, fresh, {15, 7, 8, 9}},
      {"indentation columns 1, 2, 2",
       0,
       [](TPanelValues& v) { v.loadColumn = 1, v.depthColumn = 2, v.timeColumn = 2; },
       {1, 2, 4, 7, 8, 9}},
      {"scratch load 3, depth 4, post scan 3",
       5,
       [](TPanelValues& v) { v.loadColumn = 3, v.depthColumn = 4, v.postScanColumn = 3; },
       {15, 7, 8, 9}},
      {"scratch path equal to load passes",
       5,
       [](TPanelValues& v) {
         // Path and load share column 1 without an error, as the scratch check compares load,
         // depth and post scan. The modulus and hardness stay 0 and are not reported either, so
         // this mode does not ask for them.
         v.loadColumn = 1, v.depthColumn = 2, v.postScanColumn = 3, v.pathColumn = 1;
         v.indenterEmod = 1, v.indenterNy = 0.1, v.sampleNy = 0.1;
       },
       {}},
      {"reduced modulus and radius at 0",
       0,
       [](TPanelValues& v) {
         v.loadColumn = 1, v.depthColumn = 2, v.timeColumn = 3;
         // Choosing the reduced modulus and the contact radius swaps errors 2 and 4 for 3 and 6.
         // The zeros in effEmod and hardness go unreported because those inputs are not selected.
         v.effectiveModulusInput = false, v.contactInput = TContactInput::radius;
         v.effEmod = 0, v.hardness = 0;
       },
       {3, 6, 7, 8, 9}},
      {"only the sample Poisson's ratio missing",
       0,
       [](TPanelValues& v) {
         // All inputs but the sample's ratio are filled in, which ties error 9 to that one field.
         v.loadColumn = 1, v.depthColumn = 2, v.timeColumn = 3, v.effEmod = 1, v.hardness = 1;
         v.indenterEmod = 1, v.indenterNy = 0.1;
       },
       {9}},
      {"series result columns differ, position columns equal",
       2,
       [](TPanelValues& v) {
         v.loadColumn = 1, v.depthColumn = 2, v.timeColumn = 3;
         // In a series the results come from columns: 4 and 5 differ, so error 10 stays away, and
         // the typed modulus is not asked for. The two position columns keep their equal default,
         // which leaves 11.
         v.contactInput = TContactInput::area, v.contactAreaColumn = 4, v.effEmodColumn = 5;
         v.indenterEmod = 1, v.indenterNy = 0.1, v.sampleNy = 0.1;
       },
       {11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new box for each case keeps numbers posted by an earlier case out of the comparison.
    ModeTestBox box;
    TPanelValues v;
    c.change(v);
    // The return value is true exactly when nothing is posted. This call also fills the box, so it
    // must run before the numbers are read.
    EXPECT_EQ(checkInputs(*box.modes[static_cast<size_t>(c.mode)], v), c.errors.empty());
    EXPECT_EQ(box.numbers(), c.errors);
  }
  // Equal values count even when they are not neighbours.
  EXPECT_TRUE(hasDuplicates({1, 2, 1}));
  EXPECT_FALSE(hasDuplicates({1, 2, 3, 4}));
}

TEST(FileNames, PlatformRules) {
  EXPECT_EQ(changeFileExt("/m/probe 1.txt", ".qvop"), "/m/probe 1.qvop");
  EXPECT_EQ(changeFileExt("/m/a.b.xlsx", ".qvop"), "/m/a.b.qvop");
  // A dot counts as the start of an extension only after the last slash; the one in "test.data"
  // belongs to the folder and must survive.
  EXPECT_EQ(changeFileExt("/test.data/run", ".qvskq"), "/test.data/run.qvskq");
  EXPECT_EQ(changeFileExt("/s/run.xlsx", ""), "/s/run");
  EXPECT_EQ(changeFileExt("run", ".x"), "run.x");
  EXPECT_EQ(extractFileName("/test.data/run.qvskq"), "run.qvskq");
  EXPECT_EQ(extractFileName("name"), "name");
  // The folder keeps its trailing slash, so a file name can be appended directly; without a slash
  // the result is empty.
  EXPECT_EQ(extractFilePath("/s/run.xlsx"), "/s/");
  EXPECT_EQ(extractFilePath("run.xlsx"), "");
}

TEST(SheetRows, TextFileNamesAndKeys) {
  // Space and slash become "_", the colon becomes "-" and the comma is dropped.
  EXPECT_EQ(buildMeasurementTextFileName("Sample 1/A: 3,5", "/d/"), "/d/Sample_1_A-_35.txt");
  EXPECT_EQ(buildMeasurementTextFileName("", "/d/"), "/d/.txt");
  // A cell cannot steer the path out of the workbook's folder.
  for (const char* cell : {"../../etc/passwd", "..\\..\\x", "/abs/path", "a/../b"}) {
    const std::string name = buildMeasurementTextFileName(cell, "/d/");
    // extractFilePath returns everything up to the last slash, so getting "/d/" back shows that no
    // slash from the cell is left in the name.
    EXPECT_EQ(extractFilePath(name), "/d/") << cell;
  }
  // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4.
  EXPECT_EQ(roundKeyNumber(2.5), 2);
  EXPECT_EQ(roundKeyNumber(3.5), 4);
  EXPECT_EQ(roundKeyNumber(-2.5), -2);
  EXPECT_EQ(roundKeyNumber(0.4), 0);
  // Converting NaN or a double beyond the integer type's range is undefined in C++, so these
  // inputs get the fixed result 0.
  EXPECT_EQ(roundKeyNumber(1e300), 0);
  EXPECT_EQ(roundKeyNumber(std::nan("")), 0);
}

TEST(PanelSettings, DefaultsRoundTripAndClamping) {
  TempDir dir;
  const std::string file = dir.file("kvt.ini");
  // The file does not exist yet; loading then yields the defaults instead of failing.
  TPanelValues missing = loadPanelSettings(file);
  EXPECT_EQ(missing.effEmod, 0);
  EXPECT_EQ(missing.indenterNy, 0);
  EXPECT_EQ(missing.loadColumn, 1);   // default 0 lies below the spin box range
  EXPECT_EQ(missing.depthColumn, 1);  // also where "none" (0) may be chosen
  EXPECT_EQ(missing.xPosColumn, 1);
  EXPECT_EQ(missing.depthDimension, 1);
  EXPECT_TRUE(missing.measurementIndentation);
  EXPECT_TRUE(missing.modeIndSingleText);
  EXPECT_TRUE(missing.modeScrSingleText);

  // Numbers outside their range are clamped to the nearer bound: 25 to 20, 0.9 to 0.5, -5e13 to
  // -1e12. A unit index is treated differently, because the nearest list item would be an
  // arbitrary unit: 7 falls back to the default 1, not to 3.
  writeFile(file,
            "[other]\r\nk=v\r\n\r\n[settings]\r\nstray=1\r\nload_column=25\r\nind_ny=0.9\r\n"
            "depth_column_unit=7\r\nx_pos=-5e13\r\nmeasurement_indentation=0\r\n"
            "measurement_scratch=1\r\nmode_scr_single_text=0\r\nmode_scr_series_excel=1\r\n"
            "mode_ind_single_text=1\r\nmode_ind_series_excel=1\r\neff_emod=2,5\r\n\r\n");
  TPanelValues v = loadPanelSettings(file);
  EXPECT_EQ(v.loadColumn, 20);
  EXPECT_EQ(v.indenterNy, 0.5);
  EXPECT_EQ(v.depthDimension, 1);  // outside the list: the default
  EXPECT_EQ(v.xPos, -1e12);
  EXPECT_EQ(v.effEmod, 2.5);
  EXPECT_FALSE(v.measurementIndentation);
  EXPECT_TRUE(v.measurementScratch);
  EXPECT_TRUE(v.modeScrSeriesExcel);
  EXPECT_FALSE(v.modeIndSingleText);  // the later true entry of the group wins
  EXPECT_TRUE(v.modeIndSeriesExcel);

  // The separator is global state and decides how 0.3 is written; the string comparison with "0.3"
  // below depends on it.
  setDecimalSeparator('.');
  v.sampleNy = 0.3;
  savePanelSettings(file, v);
  auto ini = createIniFile(file);
  // Saving replaces the settings section and leaves foreign sections in place.
  EXPECT_EQ(ini->getSectionNames(), (std::vector<std::string>{"other", "settings"}));
  ini->setActiveSection("settings");
  std::vector<std::string> keys = ini->getSectionKeys();
  ASSERT_EQ(keys.size(), 47u);
  const auto& table = panelSettingTable();
  // The saved keys follow the table one for one, so "stray" from the old section is gone, and
  // inserting a table row changes the file's order.
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], table[i].key);
  EXPECT_EQ(keys.front(), "eff_emod");
  EXPECT_EQ(keys[1], "eff_emod_unit");
  EXPECT_EQ(keys.back(), "mode_scr_series_excel");
  EXPECT_EQ(ini->readStringValue("sample_ny", ""), "0.3");
  EXPECT_EQ(ini->readStringValue("measurement_scratch", ""), "1");
  TPanelValues again = loadPanelSettings(file);
  EXPECT_EQ(again.sampleNy, 0.3);
  // The clamped 20 was written back, not the 25 the file held before.
  EXPECT_EQ(again.loadColumn, 20);
}

// Unlike loading, which clamps, setting a single key refuses a value outside the range and
// explains why in the error text.
TEST(PanelSettings, ApplyOneKeyChecksTheRange) {
  TPanelValues v;
  std::string error;
  EXPECT_TRUE(applyPanelSetting(v, "load_column", "4", error));
  EXPECT_EQ(v.loadColumn, 4);
  EXPECT_TRUE(applyPanelSetting(v, "ind_ny", "0,07", error));
  EXPECT_EQ(v.indenterNy, 0.07);
  EXPECT_TRUE(applyPanelSetting(v, "mode_ind_single_qvf", "1", error));
  EXPECT_TRUE(v.modeIndSingleQvf);
  // Switching one mode on clears the others of its group, here the text mode that is on by
  // default.
  EXPECT_FALSE(v.modeIndSingleText);
  struct Bad {
    const char* key;
    const char* value;
    const char* message;
  };
  // A fractional column gets the same range message as one that is too large, and unit 4 is the
  // first index past a four-item list.
  const Bad bad[] = {
      {"load_column", "21", "from 1 to 20"},  {"nope", "1", "unknown settings key"},
      {"ind_ny", "x", "from 0 to 0.5"},       {"depth_column_unit", "4", "from 0 to 3"},
      {"measurement_scratch", "2", "0 or 1"}, {"load_column", "2.5", "from 1 to 20"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(applyPanelSetting(v, b.key, b.value, error)) << b.key;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kvt::test
