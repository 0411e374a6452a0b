// SPDX-License-Identifier: GPL-3.0-or-later
// The profiles shipped in data/profiles: each loads without a message and converts the real
// exports of its instrument family into curves with the points and the maximum load the
// source file holds; and loading a profile over panel values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "curvefiles/iniFileCreator.h"
#include "curvefiles/textEncoding.h"
#include "modeTestSupport.h"
#include "model/dataContainer.h"
#include "model/measurementCurve.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "readers/excel/excelAccess.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

fs::path shippedProfilesFolder() {
  return fs::path(KVT_TEST_DATA).parent_path().parent_path() / "data" / "profiles";
}

// Panel values after loading a profile over aBase; the messages of the load go to aProblems.
TPanelValues loadProfile(const fs::path& aFile, TPanelValues aBase,
                         std::vector<std::string>& aProblems) {
  auto ini = createIniFile(aFile.string());
  aProblems = overlayPanelSettings(aBase, *ini);
  ini->freeFile();
  return aBase;
}

// A number as an export writes it, with a point or a comma.
bool parseNumber(std::string aText, double& aValue) {
  const auto first = aText.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  aText = aText.substr(first, aText.find_last_not_of(" \t") - first + 1);
  std::replace(aText.begin(), aText.end(), ',', '.');
  char* end = nullptr;
  aValue = std::strtod(aText.c_str(), &end);
  return end == aText.c_str() + aText.size() && std::isfinite(aValue);
}

// What the source holds in the profile's columns: the points (rows with a number in the load,
// depth and time columns, not all zero) and the largest load in the column's own unit.
struct TSourceCurves {
  long points = 0;
  double maxLoad = -HUGE_VAL;

  void add(const std::vector<double>& aChannels) {
    if (std::all_of(aChannels.begin(), aChannels.end(), [](double v) { return v == 0; })) return;
    ++points;
    maxLoad = std::max(maxLoad, aChannels.front());
  }
};

std::vector<int> channelColumns(const TPanelValues& aValues, bool aIndentation) {
  if (aIndentation) return {aValues.loadColumn, aValues.depthColumn, aValues.timeColumn};
  std::vector<int> columns{aValues.loadColumn, aValues.pathColumn};
  for (int c : {aValues.lateralLoadColumn, aValues.depthColumn, aValues.postScanColumn})
    if (c != kColumnNone) columns.push_back(c);
  return columns;
}

std::vector<std::string> splitTabs(const std::string& aLine) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = aLine.find('\t', start);
    fields.push_back(aLine.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Text exports: the data lines are the lines of numbers only, as wide as the widest such line
// (a file with several tables has its measurement in the widest one).
TSourceCurves readTextSource(const std::string& aFile, const std::vector<int>& aColumns) {
  std::string bytes = readFile(aFile);
  decodeToUtf8(bytes);
  std::vector<std::vector<double>> rows;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    if (start < bytes.size() && bytes[end] == '\r' && bytes[start] == '\n') ++start;
    std::vector<double> numbers;
    for (const std::string& field : splitTabs(line)) {
      double v = 0;
      if (!parseNumber(field, v)) {
        numbers.clear();
        break;
      }
      numbers.push_back(v);
    }
    if (!numbers.empty()) rows.push_back(std::move(numbers));
  }
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  TSourceCurves source;
  for (const auto& r : rows) {
    if (r.size() != width) continue;
    std::vector<double> channels;
    for (int c : aColumns) channels.push_back(r.at(static_cast<std::size_t>(c - 1)));
    source.add(channels);
  }
  return source;
}

// Workbooks: every sheet named "Test ..." (a series) or every sheet (a single workbook), the
// rows with a number in each of the columns.
TSourceCurves readWorkbookSource(const std::string& aFile, const std::vector<int>& aColumns,
                                 bool aSeries) {
  auto book = createExcelAccess();
  EXPECT_TRUE(book->openFile(aFile));
  TSourceCurves source;
  for (int s = 1; s <= book->getSheetCount(); ++s) {  // sheets count from 1
    const std::string name = book->getSheetName(s);
    if (aSeries && name.rfind("Test ", 0) != 0) continue;
    auto sheet = book->getSheetByName(name);
    sheet->calcDimensions();
    for (int row = sheet->getFirstRowIndex(); row <= sheet->getLastRowIndex(); ++row) {
      std::vector<double> channels;
      for (int c : aColumns) {
        double v = 0;
        if (!parseNumber(sheet->getCellAsString(c - 1, row), v)) break;
        channels.push_back(v);
      }
      if (channels.size() == aColumns.size()) source.add(channels);
    }
    sheet->freeSheet();
  }
  book->close();
  return source;
}

// The curve count and the largest load (N) that the acceptance check of the real exports
// expects for a file, when it lists the file.
struct TListed {
  bool listed = false;
  long minCurves = 0, maxCurves = 0;
  std::vector<double> maxLoads;
};

TListed listedExpectation(const std::string& aFile) {
  TListed result;
  std::ifstream in(fs::path(KVT_REALDATA) / ".." / "realdata-check" / "expected.json");
  if (!in) return result;
  const nlohmann::json j = nlohmann::json::parse(in);
  if (!j.contains(aFile)) return result;
  result.listed = true;
  result.minCurves = j[aFile]["count"][0].get<long>();
  result.maxCurves = j[aFile]["count"][1].get<long>();
  for (const auto& c : j[aFile]["curves"]) result.maxLoads.push_back(c[0].get<double>());
  if (j[aFile].contains("alt_max_y"))
    for (const auto& a : j[aFile]["alt_max_y"]) result.maxLoads.push_back(a.get<double>());
  return result;
}

// Each shipped profile with the real exports of its family.
struct TProfileCase {
  const char* profile;
  std::vector<const char*> files;
};

std::ostream& operator<<(std::ostream& aOut, const TProfileCase& aCase) {
  return aOut << aCase.profile;
}

const std::vector<TProfileCase>& profileCases() {
  static const std::vector<TProfileCase> cases = {
      {"hysitron-txt", {"hysitron-txt/RobinSteel0000LC.txt"}},
      {"hysitron-hld", {"hysitron-hld/Exp-50mN_0000.hld"}},
      {"fischerscope-txt", {"fischerscope-txt/FS1.txt"}},
      {"micromaterials-txt",
       {"micromaterials-txt/1000nmXX 1 6958 -4555.txt",
        "micromaterials-txt/1000nmXX 2 6983 -4555.txt"}},
      {"micromaterials-xlsx", {"micromaterials-xlsx/SESG6034-C2 data.xlsx"}},
      {"optics11-txt", {"optics11-txt/2NapFF 16mgmL GdL S-1 X-1 Y-1 I-1.txt"}},
      {"g200-xls", {"g200-xls/Popin.xls"}},
      {"mts-xp-xls", {"mts-xp-xls/mts-XP_Indcon5um_Al2O3-40nm.xls"}},
      {"kla-inview-xlsx", {"kla-inview-xlsx/Tungsten_FrameStiffness.xlsx"}},
      {"kla-inview-xlsx-time-load-depth", {"kla-inview-xlsx/FusedSilica.xlsx"}},
      {"scratch-xlsx", {"scratch-xlsx/12N-40Cr.xlsx"}},
  };
  return cases;
}

// Every shipped profile has a case, and every case a shipped profile.
TEST(ShippedProfiles, EveryProfileHasItsFamilyCase) {
  std::set<std::string> shipped;
  for (const auto& entry : fs::directory_iterator(shippedProfilesFolder()))
    if (entry.path().extension() == ".ini") shipped.insert(entry.path().stem().string());
  std::set<std::string> cased;
  for (const auto& c : profileCases()) cased.insert(c.profile);
  EXPECT_EQ(shipped, cased);
}

// A shipped profile names only known keys with values in range, selects a mode, and leaves the
// material constants of the sample and the typed results as they were.
TEST(ShippedProfiles, LoadWithoutMessagesAndKeepSampleValues) {
  for (const auto& entry : fs::directory_iterator(shippedProfilesFolder())) {
    if (entry.path().extension() != ".ini") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TPanelValues base;
    base.sampleNy = 0.25;
    base.effEmod = 123;
    base.hardness = 4.5;
    base.removeSurfaceDetection = false;
    std::vector<std::string> problems;
    const TPanelValues v = loadProfile(entry.path(), base, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(v.sampleNy, 0.25);
    EXPECT_EQ(v.effEmod, 123);
    EXPECT_EQ(v.hardness, 4.5);
    EXPECT_FALSE(v.removeSurfaceDetection);
    auto ini = createIniFile(entry.path().string());
    ini->setActiveSection(kSettingsSection);
    const auto keys = ini->getSectionKeys();
    const TModeInfo& mode = modeInfo(checkedModeIndex(v));
    EXPECT_NE(std::find(keys.begin(), keys.end(), mode.settingsKey), keys.end())
        << "the profile does not choose its mode";
  }
}

class ShippedProfileConversion : public ModeTest,
                                 public ::testing::WithParamInterface<TProfileCase> {};

TEST_P(ShippedProfileConversion, ConvertsTheFamilyExports) {
  const TProfileCase& c = GetParam();
  TPanelValues base = indentationPanel();
  base.removeSurfaceDetection = false;  // every point of the source stays
  // Workbooks of one measurement per sheet are converted sheet by sheet, as the preview
  // suggests for them; a plain single-sheet conversion reads the first sheet only.
  base.eachSheet = true;
  std::vector<std::string> problems;
  const TPanelValues panel =
      loadProfile(shippedProfilesFolder() / (std::string(c.profile) + ".ini"), base, problems);
  ASSERT_TRUE(problems.empty()) << problems.front();
  const int modeIndex = checkedModeIndex(panel);
  const TModeInfo& info = modeInfo(modeIndex);
  const bool indentation = info.type == TMeasurementType::indentation;
  const bool workbook = std::string(info.cliName).find("excel") != std::string::npos;
  const bool series = info.group == TModeGroup::series;
  const double loadScale = std::pow(10.0, forceScaleOfIndex(panel.loadDimension));

  int converted = 0;
  for (const char* name : c.files) {
    SCOPED_TRACE(name);
    const std::string source = realDataFile(name);
    if (!fs::exists(source)) continue;
    const std::string input = fDir.file(fs::path(name).filename().string());
    fs::copy_file(source, input, fs::copy_options::overwrite_existing);
    const std::vector<int> columns = channelColumns(panel, indentation);
    const TSourceCurves expected =
        workbook ? readWorkbookSource(input, columns, series) : readTextSource(input, columns);
    ASSERT_GT(expected.points, 0);

    ASSERT_TRUE(convert(modeIndex, input, panel))
        << (fBox->shown().empty() ? "" : fBox->shown()[0].text);
    ++converted;
    IConversionMode& mode = *fModes.at(static_cast<std::size_t>(modeIndex));
    long points = 0;
    double maxLoad = -HUGE_VAL;  // in the file's unit
    std::size_t curves = 0;
    if (indentation) {
      for (const auto& curve : mode.getIndentationCurves()) {
        ++curves;
        points += curve->getLoad()->getCount();
        maxLoad = std::max(maxLoad, curve->getMaxLoadInNewton() / loadScale);
      }
    } else {
      for (const auto& curve : mode.getScratchCurves()) {
        ++curves;
        points += curve->getNormalLoad()->getCount();
        const auto load = curve->getNormalLoad();
        maxLoad =
            std::max(maxLoad, scaleByPowerOfTen(load->getMaximum(), load->getUnit()->getScale()) /
                                  loadScale);
      }
    }
    EXPECT_EQ(points, expected.points);
    EXPECT_NEAR(maxLoad, expected.maxLoad, 1e-9 * std::abs(expected.maxLoad));

    // The acceptance check's own expectations, where it lists the file: the curve count and a
    // largest load in newton that one of its curves has.
    const TListed listed = listedExpectation(name);
    if (listed.listed) {
      EXPECT_GE(static_cast<long>(curves), listed.minCurves);
      EXPECT_LE(static_cast<long>(curves), listed.maxCurves);
      if (!listed.maxLoads.empty()) {
        const double inNewton = maxLoad * loadScale;
        EXPECT_TRUE(std::any_of(listed.maxLoads.begin(), listed.maxLoads.end(), [&](double m) {
          return std::abs(m - inNewton) <= 1e-6 * std::abs(m);
        })) << inNewton;
      }
    }
  }
  if (converted == 0) GTEST_SKIP() << "real data not available";
}

INSTANTIATE_TEST_SUITE_P(Families, ShippedProfileConversion, ::testing::ValuesIn(profileCases()),
                         [](const auto& aInfo) {
                           std::string name = aInfo.param.profile;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A profile holds some keys: those are loaded as the settings file loads them, the others keep
// their value; unknown keys and values out of range are named.
TEST(ProfileOverlay, LoadsTheKeysItHoldsAndNamesBadValues) {
  TempDir dir;
  const std::string file = dir.file("p.ini");
  writeFile(file,
            "[settings]\r\nload_column=25\r\nind_ny=x\r\ndepth_column_unit=7\r\n"
            "mode_ind_series_excel=1\r\nloadcolumn=3\r\ntime_column=4\r\n");
  TPanelValues base;
  base.indenterNy = 0.2;
  base.depthDimension = 3;
  base.sampleNy = 0.3;
  base.pathColumn = 7;
  std::vector<std::string> problems;
  const TPanelValues v = loadProfile(file, base, problems);
  EXPECT_EQ(v.loadColumn, 20);        // clamped
  EXPECT_EQ(v.indenterNy, 0);         // unreadable: the settings file default
  EXPECT_EQ(v.depthDimension, 1);     // outside the list: the default
  EXPECT_EQ(v.timeColumn, 4);         // in range
  EXPECT_TRUE(v.modeIndSeriesExcel);  // the radio group stays exclusive
  EXPECT_FALSE(v.modeIndSingleText);
  EXPECT_EQ(v.sampleNy, 0.3);  // not in the profile
  EXPECT_EQ(v.pathColumn, 7);
  ASSERT_EQ(problems.size(), 4u);
  // Unknown keys first, then in the order of the key table.
  const char* named[] = {"loadcolumn", "ind_ny", "load_column", "depth_column_unit"};
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_NE(problems[i].find(std::string("\"") + named[i] + "\""), std::string::npos)
        << problems[i];
  EXPECT_NE(problems[0].find("unknown"), std::string::npos);
  EXPECT_NE(problems[2].find("from 1 to 20"), std::string::npos);
}

}  // namespace
}  // namespace kvt::test
