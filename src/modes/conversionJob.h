// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion of the "load data" flow as one job that can run on a thread of its own.
//
// The window asks for the input file on its own thread first (chooseInputFiles), then runs
// runConversionJob elsewhere: the job converts and writes the curve files with a bus of its
// own, so that nothing it posts reaches the window's listeners from the wrong thread. Its
// numbered errors and warnings are kept in the outcome, and replayMessages posts them again
// on the window's thread afterwards, in the order the conversion posted them, where the
// window's error handler and warning list take them as if the conversion had run there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "errors/messageBus.h"
#include "errors/warnings.h"
#include "model/conversionProgress.h"
#include "modes/conversionInputAccessInterface.h"
#include "modes/conversionModeInterface.h"
#include "modes/openDialogInterface.h"

namespace kvt {

// Sets aDialog up as aMode's loadData does (filter, default extension) and shows it. Returns
// the files chosen, or nothing when the dialog was cancelled. Touches nothing of aMode's
// curves.
std::optional<std::vector<std::string>> chooseInputFiles(IConversionMode& aMode,
                                                         IDelphiOpenDialog& aDialog,
                                                         IConversionInputAccessPtr aInput);

// How a job ended.
enum class TConversionEnd {
  converted,     // every curve file written
  notConverted,  // loadData failed (its numbered errors are in the outcome) or had no file
  saveFailed,    // a curve file could not be written (failure names it)
  cancelled,     // stopped at a cancel: the files written before it stay, no further one
  failed,        // an unexpected exception (failure holds its message)
};

struct TConversionOutcome {
  // One numbered error as the conversion posted it.
  struct TPostedError {
    int number = 0;
    std::string addText;
    bool inputError = true;
  };
  // One posted message: a numbered error or a warning, in posting order.
  struct TMessage {
    std::optional<TPostedError> error;
    std::string warning;  // when error is empty
    TWarningKind warningKind = TWarningKind::doubt;
  };

  TConversionEnd end = TConversionEnd::notConverted;
  std::vector<TMessage> messages;
  std::string failure;
  std::size_t written = 0;  // curve files written by this job

  std::vector<int> errorNumbers() const;
  std::vector<std::string> warnings() const;
};

// Converts the first of aFiles with aMode (as loadData after a dialog that chose aFiles) and
// writes the curve files, on the calling thread, with aProgress as the thread's progress
// (conversionProgress.h). An empty aFiles converts nothing. Never throws on a conversion's
// failure: the outcome tells how it ended.
TConversionOutcome runConversionJob(IConversionMode& aMode, const std::vector<std::string>& aFiles,
                                    IConversionInputAccessPtr aInput,
                                    TConversionProgress& aProgress);

// Posts the outcome's errors and warnings on aBus, in order.
void replayMessages(const TConversionOutcome& aOutcome, TMessageBus& aBus = messageBus());

}  // namespace kvt
