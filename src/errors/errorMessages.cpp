// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/errorMessages.h"

#include "errors/errorTypes.h"

namespace kvt {

namespace {

// Maps an error number to its fixed text through one switch; the additional text is joined on
// later, in TErrorHandlerLogic::buildErrorText. The shared ending is a std::string rather than a
// literal because + cannot join two string literals.
const std::string kMustBePositive = " must be greater than zero.";

}  // namespace

std::string getErrorMessage(int aNumber) {
  switch (aNumber) {
    case kErrIndentationColumnsNotUnique:
      return "All selected columns for the indentation measurement data must have a different "
             "column index.";
    // Spelled out in full, so a change to kMustBePositive does not reach this text.
    case kErrEffectiveModulusZero:
      return "The effective modulus must be greater than zero.";
    case kErrReducedModulusZero:
      return "The reduced modulus" + kMustBePositive;
    case kErrHardnessZero:
      return "The hardness" + kMustBePositive;
    case kErrContactAreaZero:
      return "The contact area" + kMustBePositive;
    case kErrContactRadiusZero:
      return "The contact radius" + kMustBePositive;
    case kErrIndenterModulusZero:
      return "The indenter modulus" + kMustBePositive;
    case kErrIndenterPoissonZero:
      return "The indenter Poisson's ratio" + kMustBePositive;
    case kErrSamplePoissonZero:
      return "The sample Poisson's ratio" + kMustBePositive;
    case kErrResultColumnsNotUnique:
      return "The selected columns for the modulus and the contact size/hardness must have a "
             "different column index.";
    case kErrPositionColumnsNotUnique:
      return "The selected columns for the x-and y-position must have a different column index.";
    case kErrLoadFromSheet:
      return "Error during loading data from sheet: ";
    case kErrLoadFromTextFile:
      return "Error during loading data from text file: ";
    // The additional text goes on a line of its own, not straight after the colon: path "a.txt"
    // gives "Text file does not exist: ", LF CR, "Message: a.txt".
    case kErrTextFileMissing:
      return "Text file does not exist: ";
    case kErrScratchColumnsNotUnique:
      return "All selected columns for the scratch measurement data must have a different "
             "column index.";
    case kErrNoSummarySheet:
      return "No measurement summary sheet found: ";
    // kErrFileNotFound (193) ends here too, so its additional text is what tells the user which
    // error it was.
    default:
      return "unknown error number";
  }
}

}  // namespace kvt
