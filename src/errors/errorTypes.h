// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered errors of the program and the messages that carry them on the message bus.
//
// Code that detects an error posts its number (see errorUtil.h); the one error handler
// (errorHandlerLogic.h) receives it, records it and shows it. Texts: errorMessages.h.
#pragma once

#include <string>
#include <utility>

namespace kvt {

// Error numbers. Each has its text in getErrorMessage; kErrFileNotFound has none.
inline constexpr int kErrIndentationColumnsNotUnique = 1;  // load, depth, time columns coincide
inline constexpr int kErrEffectiveModulusZero = 2;
inline constexpr int kErrReducedModulusZero = 3;
inline constexpr int kErrHardnessZero = 4;
inline constexpr int kErrContactAreaZero = 5;
inline constexpr int kErrContactRadiusZero = 6;
inline constexpr int kErrIndenterModulusZero = 7;
inline constexpr int kErrIndenterPoissonZero = 8;
inline constexpr int kErrSamplePoissonZero = 9;
inline constexpr int kErrResultColumnsNotUnique = 10;    // modulus column = contact column
inline constexpr int kErrPositionColumnsNotUnique = 11;  // x column = y column
inline constexpr int kErrLoadFromSheet = 12;             // add. text: the failure's message
inline constexpr int kErrLoadFromTextFile = 13;          // add. text: the failure's message
inline constexpr int kErrTextFileMissing = 14;           // add. text: the missing file's path
inline constexpr int kErrScratchColumnsNotUnique = 15;
inline constexpr int kErrNoSummarySheet = 16;  // add. text: the sheet name looked for
inline constexpr int kErrFileNotFound = 193;   // help menu: a file to open does not exist

// Lowest and highest number with a text of its own.
inline constexpr int kFirstErrorNumber = kErrIndentationColumnsNotUnique;
inline constexpr int kLastErrorNumber = kErrNoSummarySheet;

// One error: its number, an additional text (may be empty) and whether it is an input error.
// Every error the program posts is flagged as an input error.
struct TErrorNumberMsg {
  TErrorNumberMsg(int aNumber, std::string aAddText, bool aInputError)
      : fNumber(aNumber), fAddText(std::move(aAddText)), fInputError(aInputError) {}

  int fNumber;
  std::string fAddText;
  bool fInputError;
};

// A question to the handler; the handler fills in its state. Posted with nobody listening, it
// keeps the "no error" answer it is created with.
struct TErrorDetailMsg {
  int fLastNumber = 0;
  bool fWasError = false;
  std::string fLastMsg;
};

// Returns the handler to the "no error" state.
struct TResetErrorMsg {};

}  // namespace kvt
