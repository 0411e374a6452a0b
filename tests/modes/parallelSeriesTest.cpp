// SPDX-License-Identifier: GPL-3.0-or-later
// The series modes on several threads against the same modes on one thread: the same curve
// files, the same errors in the same order, the same writers kept after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "errors/errorTypes.h"
#include "modeTestSupport.h"
#include "model/numberText.h"
#include "model/orderedTasks.h"
#include "readers/excel/xlsWriter.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMeasurements = 12;
constexpr int kPointsPerCurve = 150;

std::string text(std::uint16_t aRow, std::uint16_t aCol, const std::string& aText) {
  return xls::label(aRow, aCol, static_cast<std::uint16_t>(aText.size()), xls::compressed(aText));
}

// A curve sheet of measurement aNumber: time in s, load in mN, depth in nm and two further
// columns (the scratch channels), under a heading row.
xls::Sheet curveSheet(int aNumber) {
  xls::Sheet sheet{"Test " + std::to_string(aNumber), text(0, 0, "Time") + text(0, 1, "Load"), 0};
  for (int p = 0; p < kPointsPerCurve; ++p) {
    const auto row = static_cast<std::uint16_t>(p + 1);
    const double t = 0.1 * p;
    const double values[] = {t, aNumber * 0.25 + t * t * 0.01, aNumber * 3.0 + t * 17.5 - 2.0,
                             t * 10.0 + aNumber, 0.5 * p - aNumber};
    for (std::uint16_t c = 0; c < 5; ++c) sheet.cells += xls::number(row, c, values[c]);
  }
  return sheet;
}

// Summary rows: number (or name), x, y, hardness, modulus; a heading row first.
std::string summaryRow(int aRow, int aNumber) {
  const auto row = static_cast<std::uint16_t>(aRow);
  return xls::number(row, 1, 0.5 * aNumber) + xls::number(row, 2, -1.25 * aNumber) +
         xls::number(row, 3, 2.0 + 0.125 * aNumber) + xls::number(row, 4, 150.0 + aNumber);
}

// A series workbook: "Results" with the rows 1 .. kMeasurements, and a sheet per measurement
// except aMissingSheet.
std::string seriesWorkbook(const fs::path& aDir, int aMissingSheet) {
  xls::Sheet results{"Results", text(0, 0, "Test") + text(0, 1, "X"), 0};
  for (int n = 1; n <= kMeasurements; ++n) {
    results.cells += xls::number(static_cast<std::uint16_t>(n), 0, n) + summaryRow(n, n);
  }
  std::vector<xls::Sheet> sheets{results};
  for (int n = 1; n <= kMeasurements; ++n) {
    if (n != aMissingSheet) sheets.push_back(curveSheet(n));
  }
  const std::string file = (aDir / "series.xls").string();
  writeFile(file, xls::workbook(sheets));
  return file;
}

std::string curveText(int aNumber) {
  std::string s = "Time\tLoad\tDepth\n";
  for (int p = 0; p < kPointsPerCurve; ++p) {
    const double t = 0.1 * p;
    s += formatDouble(t) + "\t" + formatDouble(aNumber * 0.25 + t * t * 0.01) + "\t" +
         formatDouble(aNumber * 3.0 + t * 17.5 - 2.0) + "\n";
  }
  return s;
}

// A summary workbook naming "probe k" per row and the text files probe_k.txt; aBroken gets
// only a heading, aMissing is not written.
std::string textSeries(const fs::path& aDir, int aBroken, int aMissing) {
  xls::Sheet summary{"Summary", text(0, 0, "Name"), 0};
  for (int n = 1; n <= kMeasurements; ++n) {
    summary.cells +=
        text(static_cast<std::uint16_t>(n), 0, "probe " + std::to_string(n)) + summaryRow(n, n);
    const fs::path file = aDir / ("probe_" + std::to_string(n) + ".txt");
    if (n == aBroken) {
      writeFile(file, "Time\tLoad\tDepth\n");
    } else if (n != aMissing) {
      writeFile(file, curveText(n));
    }
  }
  const std::string file = (aDir / "summary.xls").string();
  writeFile(file, xls::workbook({summary}));
  return file;
}

struct SeriesCase {
  const char* name;
  int mode;
  std::function<std::string(const fs::path&)> build;  // writes the fixture, returns the input
  bool converts;                                      // loadData's result
  int error;                                          // the one numbered error shown, 0 for none
  std::string errorPart;                              // part of its text, or of the save error
  std::size_t curveFiles;                             // curve files on disk afterwards
  std::size_t writersKept;                            // writers the mode holds afterwards
  std::size_t writtenBeforeError = 0;                 // files saved before a save error
};

struct RunRecord {
  bool converted = false;
  std::vector<std::pair<int, std::string>> errors;
  std::vector<std::string> writers;
  std::string saveError;
  std::size_t writtenBeforeError = 0;
  std::map<std::string, std::string> files;  // every file of the folder with its bytes

  bool operator==(const RunRecord&) const = default;
};

class ParallelSeries : public ModeTest, public ::testing::WithParamInterface<SeriesCase> {
 protected:
  void TearDown() override { setConversionThreads(0); }

  // The case in a fresh folder "run" (the same path for every run, so that messages naming
  // files compare equal), converted and saved with aThreads threads.
  RunRecord run(unsigned aThreads) {
    const SeriesCase& c = GetParam();
    const fs::path dir = fDir.path() / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string input = c.build(dir);
    const std::size_t shownBefore = fBox->shown().size();

    setConversionThreads(aThreads);
    std::vector<IConversionModePtr> modes = createModes();
    IConversionMode& mode = *modes.at(static_cast<std::size_t>(c.mode));
    auto dialog = TScriptedOpenDialog::selecting({input});
    const TPanelValues panel =
        c.mode == kModeScratchSeriesExcel ? scratchPanel() : indentationPanel();
    RunRecord r;
    r.converted = mode.loadData(*dialog, createPanelInputAccess(panel));
    if (r.converted) {
      try {
        mode.saveCurves();
      } catch (const TCurveSaveError& e) {
        r.saveError = e.what();
        r.writtenBeforeError = e.writtenCount();
      } catch (const std::exception& e) {
        r.saveError = "not a TCurveSaveError: " + std::string(e.what());
      }
    }
    r.writers = mode.getCurveNames();
    for (std::size_t i = shownBefore; i < fBox->shown().size(); ++i) {
      r.errors.emplace_back(fBox->shown()[i].number, fBox->shown()[i].text);
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) r.files[e.path().filename().string()] = readFile(e.path());
    }
    return r;
  }
};

std::size_t curveFileCount(const RunRecord& aRun) {
  std::size_t n = 0;
  for (const auto& [name, bytes] : aRun.files) {
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".qvop" || ext == ".qvskq") ++n;
  }
  return n;
}

TEST_P(ParallelSeries, WritesAndReportsAsOneThread) {
  const SeriesCase& c = GetParam();
  setDecimalSeparator('.');
  const RunRecord one = run(1);
  const RunRecord four = run(4);
  const RunRecord three = run(3);

  EXPECT_EQ(one.converted, c.converts);
  ASSERT_EQ(one.errors.size(), c.error == 0 ? 0u : 1u);
  if (c.error != 0) {
    EXPECT_EQ(one.errors[0].first, c.error);
    EXPECT_NE(one.errors[0].second.find(c.errorPart), std::string::npos) << one.errors[0].second;
  } else if (!c.errorPart.empty()) {
    EXPECT_NE(one.saveError.find(c.errorPart), std::string::npos) << one.saveError;
  } else {
    EXPECT_EQ(one.saveError, "");
  }
  EXPECT_EQ(curveFileCount(one), c.curveFiles);
  EXPECT_EQ(one.writtenBeforeError, c.writtenBeforeError);
  EXPECT_EQ(one.writers.size(), c.writersKept);

  EXPECT_EQ(four.converted, one.converted);
  EXPECT_EQ(four.errors, one.errors);
  EXPECT_EQ(four.saveError, one.saveError);
  EXPECT_EQ(four.writtenBeforeError, one.writtenBeforeError);
  EXPECT_EQ(four.writers, one.writers);
  EXPECT_EQ(four.files, one.files);
  EXPECT_TRUE(three == one);
}

// The output of measurement 7 cannot be written: a folder stands in its place.
std::string withBlockedOutput(const fs::path& aDir, const std::string& aInput,
                              const std::string& aOutput) {
  fs::create_directories(aDir / aOutput);
  return aInput;
}

// Curve files of an earlier run with a section of their own, which a new curve file keeps:
// the measurements in aNumbers already have one.
std::string withEarlierCurveFiles(const fs::path& aDir, const std::string& aInput,
                                  const std::vector<int>& aNumbers) {
  for (int n : aNumbers) {
    writeFile(aDir / ("series Test " + std::to_string(n) + ".qvop"),
              "[lab]\r\noperator=run " + std::to_string(n) + "\r\n\r\n[curve]\r\ncount=1\r\n");
  }
  return aInput;
}

// A summary sheet that names measurements 2 and 5 twice: each later row writes the same curve
// file again, over the earlier one.
std::string seriesWorkbookWithRepeatedRows(const fs::path& aDir) {
  const std::string file = seriesWorkbook(aDir, 0);
  xls::Sheet results{"Results", text(0, 0, "Test") + text(0, 1, "X"), 0};
  const int numbers[] = {1, 2, 3, 5, 2, 4, 5, 6};
  for (std::size_t r = 0; r < std::size(numbers); ++r) {
    const auto row = static_cast<std::uint16_t>(r + 1);
    results.cells += xls::number(row, 0, numbers[r]) + summaryRow(row, numbers[r] * 10 + row);
  }
  std::vector<xls::Sheet> sheets{results};
  for (int n = 1; n <= 6; ++n) sheets.push_back(curveSheet(n));
  writeFile(file, xls::workbook(sheets));
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ParallelSeries,
    ::testing::Values(
        SeriesCase{"WorkbookAllFine", kModeIndentSeriesExcel,
                   [](const fs::path& d) { return seriesWorkbook(d, 0); }, true, 0, "",
                   kMeasurements, kMeasurements},
        SeriesCase{"WorkbookMissingSheet", kModeIndentSeriesExcel,
                   [](const fs::path& d) { return seriesWorkbook(d, 7); }, false, kErrLoadFromSheet,
                   "\"Test 7\"", 0, 6},
        SeriesCase{"WorkbookFirstSheetMissing", kModeIndentSeriesExcel,
                   [](const fs::path& d) { return seriesWorkbook(d, 1); }, false, kErrLoadFromSheet,
                   "\"Test 1\"", 0, 0},
        SeriesCase{"WorkbookOutputBlockedInTheMiddle", kModeIndentSeriesExcel,
                   [](const fs::path& d) {
                     return withBlockedOutput(d, seriesWorkbook(d, 0), "series Test 7.qvop");
                   },
                   true, 0, "series Test 7.qvop", 6, kMeasurements, 6},
        // Earlier files before and after the blocked one: those before are
        // replaced (keeping their own section), those after stay as they were.
        SeriesCase{"WorkbookOverEarlierFilesBlockedInTheMiddle", kModeIndentSeriesExcel,
                   [](const fs::path& d) {
                     return withEarlierCurveFiles(
                         d, withBlockedOutput(d, seriesWorkbook(d, 0), "series Test 5.qvop"),
                         {2, 4, 6, 9, 11});
                   },
                   true, 0, "series Test 5.qvop", 7, kMeasurements, 4},
        // Rows naming tests 2 and 5 again give "series Test 2 (2).qvop" and "series Test 5
        // (2).qvop" beside the first rows' files.
        SeriesCase{"WorkbookRepeatedRows", kModeIndentSeriesExcel,
                   [](const fs::path& d) {
                     return withEarlierCurveFiles(d, seriesWorkbookWithRepeatedRows(d), {5});
                   },
                   true, 0, "", 8, 8},
        SeriesCase{"TextFilesAllFine", kModeIndentSeriesExcelText,
                   [](const fs::path& d) { return textSeries(d, 0, 0); }, true, 0, "",
                   kMeasurements, kMeasurements},
        SeriesCase{"TextFileFailingInTheMiddle", kModeIndentSeriesExcelText,
                   [](const fs::path& d) { return textSeries(d, 5, 9); }, false,
                   kErrLoadFromTextFile, "probe_5.txt", 0, 4},
        SeriesCase{"TextFileMissingInTheMiddle", kModeIndentSeriesExcelText,
                   [](const fs::path& d) { return textSeries(d, 9, 6); }, false,
                   kErrTextFileMissing, "probe_6.txt", 0, 5},
        SeriesCase{"ScratchAllFine", kModeScratchSeriesExcel,
                   [](const fs::path& d) { return seriesWorkbook(d, 0); }, true, 0, "",
                   kMeasurements, kMeasurements},
        SeriesCase{"ScratchMissingSheetPassedOver", kModeScratchSeriesExcel,
                   [](const fs::path& d) { return seriesWorkbook(d, 7); }, true, 0, "",
                   kMeasurements - 1, kMeasurements - 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvt::test
