// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "errors/errorMessages.h"
#include "errors/errorTypes.h"

namespace kvt {
namespace {

// Pins the table of error texts and the named constants that select from it. One test compares
// each number's full text, one checks that numbers outside the table give the fallback text, and
// one ties the constants to their numbers. Together they catch a text that moved to another number
// as well as a constant that did. Texts 12, 13, 14 and 16 end in a colon and a blank because
// details may be appended to them.
struct MessageCase {
  int number;
  std::string text;
};

TEST(ErrorMessages, EveryNumberHasItsText) {
  const std::vector<MessageCase> cases = {
      {1,
       "All selected columns for the indentation measurement data must have a different column "
       "index."},
      {2, "The effective modulus must be greater than zero."},
      {3, "The reduced modulus must be greater than zero."},
      {4, "The hardness must be greater than zero."},
      {5, "The contact area must be greater than zero."},
      {6, "The contact radius must be greater than zero."},
      {7, "The indenter modulus must be greater than zero."},
      {8, "The indenter Poisson's ratio must be greater than zero."},
      {9, "The sample Poisson's ratio must be greater than zero."},
      {10,
       "The selected columns for the modulus and the contact size/hardness must have a "
       "different column index."},
      {11, "The selected columns for the x-and y-position must have a different column index."},
      {12, "Error during loading data from sheet: "},
      {13, "Error during loading data from text file: "},
      {14, "Text file does not exist: "},
      {15,
       "All selected columns for the scratch measurement data must have a different column "
       "index."},
      {16, "No measurement summary sheet found: "},
  };
  // Numbers 1 to 16 give 16 - 1 + 1 = 16, which must match the rows above. Extending the range
  // without adding a row here fails at this check.
  ASSERT_EQ(cases.size(), static_cast<size_t>(kLastErrorNumber - kFirstErrorNumber + 1));
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(getErrorMessage(c.number), c.text);
  }
}

TEST(ErrorMessages, NumbersWithoutTextAreUnknown) {
  // 0 and 17 are the direct neighbours of the valid range, so they catch a bound that is off by
  // one. kErrFileNotFound has a name but no text in the table.
  for (int number : {0, -1, 17, kErrFileNotFound, 1000}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(getErrorMessage(number), "unknown error number");
  }
}

// The named constants are the numbers other modules post; a slip in one would show the
// wrong text.
TEST(ErrorMessages, NamedNumbersFollowTheTable) {
  // The order of this list is the test: the entry at index i must equal i + 1, so kErrHardnessZero
  // at index 3 must be 4. A new constant belongs at the position of its number.
  const std::vector<int> numbers = {kErrIndentationColumnsNotUnique,
                                    kErrEffectiveModulusZero,
                                    kErrReducedModulusZero,
                                    kErrHardnessZero,
                                    kErrContactAreaZero,
                                    kErrContactRadiusZero,
                                    kErrIndenterModulusZero,
                                    kErrIndenterPoissonZero,
                                    kErrSamplePoissonZero,
                                    kErrResultColumnsNotUnique,
                                    kErrPositionColumnsNotUnique,
                                    kErrLoadFromSheet,
                                    kErrLoadFromTextFile,
                                    kErrTextFileMissing,
                                    kErrScratchColumnsNotUnique,
                                    kErrNoSummarySheet};
  for (size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << "constant #" << i;
  }
  // Checked apart because 193 lies outside the consecutive numbers.
  EXPECT_EQ(kErrFileNotFound, 193);
}

}  // namespace
}  // namespace kvt
