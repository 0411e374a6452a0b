// SPDX-License-Identifier: GPL-3.0-or-later
// The real instrument exports: sheet lists and known cell texts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "model/numberText.h"
#include "readers/excel/excelAccess.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Null stands for a file that is not on disk, and the tests use it to skip instead of fail.
// Nothing here catches an exception from openFile, so a file that exists but cannot be read fails
// the test.
IAccessCurveExcelPtr openReal(const std::string& aName) {
  const std::string file = test::realDataFile(aName);
  if (!std::filesystem::exists(file)) return nullptr;
  auto book = createExcelAccess();
  book->openFile(file);
  return book;
}

// Sheet indices run from 1 to getSheetCount(), while cell columns and rows start at 0. The names
// come back in index order, so comparing whole lists also checks the order of the sheets.
std::vector<std::string> sheetNames(const IAccessCurveExcelPtr& aBook) {
  std::vector<std::string> names;
  for (int i = 1; i <= aBook->getSheetCount(); ++i) names.push_back(aBook->getSheetName(i));
  return names;
}

TEST(RealExports, G200PopinSheetsAndMarkers) {
  auto book = openReal("g200-xls/Popin.xls");
  if (!book) GTEST_SKIP() << "real data missing";
  std::vector<std::string> expected = {"Results", "Required Inputs", "Inputs Editable Post Test"};
  // The tests are expected in descending order with three-digit numbers: 12 gives "Test 012", 9
  // gives "Test 009".
  for (int n = 12; n >= 1; --n) {
    expected.push_back(std::string("Test ") + (n < 10 ? "00" : "0") + std::to_string(n));
  }
  expected.push_back("Tabelle1");
  EXPECT_EQ(sheetNames(book), expected);

  // The lower-case name must find the sheet "Results", so the lookup may not depend on case.
  auto results = book->getSheetByName("results");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->getCellAsString(0, 0), "Test");
  // The column comes first and the row second: (1, 0) is the second cell of the top row.
  EXPECT_EQ(results->getCellAsString(1, 0), "Avg Modulus [100-200 nm]");
  EXPECT_EQ(results->getCellAsString(3, 1), "nm/s");
  EXPECT_EQ(results->getCellAsString(0, 2), "1");  // test numbers are texts
  EXPECT_EQ(results->getCellAsString(0, 13), "12");
  EXPECT_EQ(results->getCellAsString(0, 14), "Mean");

  // Only case is ignored in a lookup; "Test 12" must not be taken for "Test 012".
  EXPECT_EQ(book->getSheetByName("Test 12"), nullptr);
  auto test12 = book->getSheetByName("Test 012");
  ASSERT_NE(test12, nullptr);
  EXPECT_EQ(test12->getFirstRowIndex(), 0);
  EXPECT_EQ(test12->getFirstColumnIndex(), 0);
  EXPECT_EQ(test12->getLastColumnIndex(), 6);
  EXPECT_EQ(test12->getCellAsString(1, 0), "Displacement Into Surface");
  EXPECT_EQ(test12->getCellAsString(2, 1), "mN");
  EXPECT_EQ(test12->getCellAsString(0, 2), "Surface Marker");
  EXPECT_EQ(test12->getCellAsString(0, test12->getLastRowIndex()), "Unloading Marker");
  int dblMax = 0;
  for (int r = 2; r <= test12->getLastRowIndex(); ++r) {
    // The comparison is made on text because this 15-digit form is rounded up: it lies above the
    // largest double, 1.7976931348623157E308, and has no finite value to compare with.
    dblMax += test12->getCellAsString(5, r) == "1.79769313486232E308" ? 1 : 0;
    const double depth = stringToDoubleDef(test12->getCellAsString(1, r), 0.0);
    EXPECT_TRUE(std::isfinite(depth));
  }
  EXPECT_GT(dblMax, 0);
  // A sheet without values reports -1 as its last row, so a loop up to and including that row does
  // not run.
  EXPECT_EQ(book->getSheetByName("Tabelle1")->getLastRowIndex(), -1);
}

TEST(RealExports, G200ExampleHasTwoTestSheets) {
  auto book = openReal("g200-xls/Example.xls");
  if (!book) GTEST_SKIP() << "real data missing";
  EXPECT_EQ(sheetNames(book),
            (std::vector<std::string>{"Results", "Required Inputs", "Inputs Editable Post Test",
                                      "Test 002", "Test 001", "Sheet1"}));
  auto t1 = book->getSheetByName("TEST 001");
  ASSERT_NE(t1, nullptr);
  bool end = false;
  for (int r = t1->getFirstRowIndex(); r <= t1->getLastRowIndex(); ++r) {
    // The marker may stand in any row of the first column; once it is found, the short circuit
    // stops further cell reads.
    end = end || t1->getCellAsString(0, r) == "END";
  }
  EXPECT_TRUE(end);
  EXPECT_EQ(book->getSheetByName("Sheet1")->getLastColumnIndex(), -1);
}

TEST(RealExports, MtsWorkbookWithoutResultsSheet) {
  auto book = openReal("mts-xp-xls/mts-XP_Indcon5um_Al2O3-40nm.xls");
  if (!book) GTEST_SKIP() << "real data missing";
  // An assertion, since the lookup of sheet 50 below relies on this count.
  ASSERT_EQ(book->getSheetCount(), 50);
  EXPECT_EQ(book->getSheetName(1), "Test 049");
  EXPECT_EQ(book->getSheetName(50), "Test 001");
  // A name that is not in the workbook gives null, not an exception.
  EXPECT_EQ(book->getSheetByName("Results"), nullptr);
  auto feuil = book->getSheetByName("feuil1");
  ASSERT_NE(feuil, nullptr);
  EXPECT_EQ(feuil->getCellAsString(2, 0), "Load On Sample");
  auto last = book->getSheetByName("Test 001");
  EXPECT_EQ(last->getCellAsString(0, last->getLastRowIndex()), "END");
}

TEST(RealExports, KlaInViewWorkbooks) {
  for (const char* name :
       {"kla-inview-xlsx/Tungsten_FrameStiffness.xlsx", "kla-inview-xlsx/FusedSilica.xlsx"}) {
    SCOPED_TRACE(name);
    auto book = openReal(name);
    // The skip leaves the whole test, not just this round of the loop. The code after the loop
    // therefore runs only when both files exist, and opens them again without a null check.
    if (!book) GTEST_SKIP() << "real data missing";
    const auto names = sheetNames(book);
    // Must stop the test when it fails, because names[7] is read below.
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(names[0], "Results");
    EXPECT_EQ(names[2], "Pre-Test Inputs");
    EXPECT_EQ(names[7], "Test 1");
    auto results = book->getSheetByName("Results");
    EXPECT_EQ(results->getCellAsString(3, 0), "Target  Load");
    EXPECT_EQ(results->getCellAsString(0, 1), "");   // A2 is missing
    EXPECT_EQ(results->getCellAsString(0, 2), "1");  // numeric test number
    EXPECT_EQ(results->getFirstRowIndex(), 0);
    EXPECT_EQ(book->getSheetByName("Test 01"), nullptr);
    auto test1 = book->getSheetByName("test 1");
    ASSERT_NE(test1, nullptr);
    EXPECT_EQ(test1->getCellAsString(0, 0), "Markers");
  }
  // Units as stored: UTF-8 that was encoded twice.
  auto fused = openReal("kla-inview-xlsx/FusedSilica.xlsx");
  // The micro sign is C2 B5 in UTF-8. Taking each of these bytes as a character and encoding it
  // again gives C3 82 and C2 B5, and the reader has to pass that on unrepaired.
  EXPECT_EQ(fused->getSheetByName("Results")->getCellAsString(4, 1), "\xC3\x82\xC2\xB5m");
  EXPECT_EQ(fused->getSheetByName("Test 1")->getCellAsString(1, 0), "Time");
  auto tungsten = openReal("kla-inview-xlsx/Tungsten_FrameStiffness.xlsx");
  auto results = tungsten->getSheetByName("Results");
  // <dimension> claims one more row and column than are used.
  EXPECT_EQ(results->getLastColumnIndex(), 3);
  EXPECT_EQ(results->getCellAsString(0, results->getLastRowIndex()), "Coefficient of Variation");
}

TEST(RealExports, ScratchAndCourseWorkbooks) {
  auto scratch = openReal("scratch-xlsx/12N-40Cr.xlsx");
  if (!scratch) GTEST_SKIP() << "real data missing";
  ASSERT_EQ(scratch->getSheetCount(), 1);
  auto s = scratch->getSheetByName("Sheet1");
  EXPECT_EQ(s->getLastRowIndex(), 1000);
  EXPECT_EQ(s->getLastColumnIndex(), 5);
  EXPECT_EQ(s->getCellAsString(5, 0), "Time (sec)");
  EXPECT_EQ(s->getCellAsString(1, 1), "12");
  // The fallback 0.0 is not below zero, so the check cannot pass on the fallback alone.
  EXPECT_LT(stringToDoubleDef(s->getCellAsString(3, 1), 0.0), 0.0);

  auto course = openReal("micromaterials-xlsx/SESG6034-C2 data.xlsx");
  // Only the first workbook decides about skipping; once it is there, this one is required too.
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(sheetNames(course), (std::vector<std::string>{"Load-Depth Curves", "Processed"}));
  auto curves = course->getSheetByName("Load-Depth Curves");
  EXPECT_EQ(curves->getCellAsString(6, 0), "Note: There are 10 curves separated by two lines.");
  auto processed = course->getSheetByName("Processed");
  EXPECT_EQ(processed->getFirstRowIndex(), 0);
  // First and last row are both 0: the sheet has a single used row, with columns up to index 23.
  EXPECT_EQ(processed->getLastRowIndex(), 0);
  EXPECT_EQ(processed->getLastColumnIndex(), 23);
}

}  // namespace
}  // namespace kvt
