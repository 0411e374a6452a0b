// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/errorDisplay.h"
#include "errors/errorHandlerLogic.h"
#include "errors/errorMessages.h"
#include "errors/errorTypes.h"
#include "errors/errorUtil.h"
#include "errors/messageBus.h"
#include "errors/standardErrorHandler.h"
#include "support/recordingMessageDialog.h"

namespace kvt {
namespace {

using test::TRecordingMessageDialog;

// A handler on a bus of its own, with a display that records.
class StandardErrorHandlerTest : public ::testing::Test {
 protected:
  // The bus is declared before the handler because members are built in this order and destroyed
  // in reverse: the handler finds a living bus when it subscribes and is gone before the bus is.
  TMessageBus fBus;
  std::shared_ptr<TRecordingMessageDialog> fDialog = std::make_shared<TRecordingMessageDialog>();
  TStandardErrorHandler fHandler{fDialog, fBus};
};

TEST_F(StandardErrorHandlerTest, ErrorWithFailureMessageReachesTheBoxInFull) {
  postFlowError(kErrLoadFromTextFile, "cannot open 'x.txt': No such file", fBus);

  // A fatal check, since indexing an empty list on the next line would be undefined behaviour.
  ASSERT_EQ(fDialog->shown().size(), 1u);
  const auto& shown = fDialog->shown()[0];
  EXPECT_EQ(shown.number, 13);
  EXPECT_EQ(shown.text,
            "Error during loading data from text file: \n\rMessage: cannot open 'x.txt': No such "
            "file");
  // The box gets number and text separately; the prefix with the number is added only when the
  // display text is built from both.
  EXPECT_EQ(buildInputErrorDisplayText(shown.number, shown.text),
            "input error 13: Error during loading data from text file: \n\rMessage: cannot open "
            "'x.txt': No such file");
  // The recorded message is the box text without the "input error 13: " prefix.
  EXPECT_EQ(fHandler.getLastMessage(), shown.text);
  EXPECT_EQ(fHandler.getLastErrorNumber(), 13);
  EXPECT_TRUE(fHandler.isErrorOccurred());
}

struct AddTextCase {
  const char* name;
  std::string addText;
  std::string expected;  // full text for error 14
};

// Blanks and control characters alone count as no text, so the message stays as it is in the
// table. Once one visible character is present, the text is appended untrimmed after a line break
// and "Message: "; bytes above ASCII, such as those of the micro sign, count as visible.
TEST_F(StandardErrorHandlerTest, AdditionalTextIsAppendedOnlyWhenItHasVisibleCharacters) {
  const std::string base = "Text file does not exist: ";
  const std::vector<AddTextCase> cases = {
      {"empty", "", base},
      {"blanks only", "   ", base},
      {"control characters only", "\t\r\n \x01", base},
      {"surrounding blanks kept", "  C:\\data\\a.txt  ", base + "\n\rMessage:   C:\\data\\a.txt  "},
      {"single character", "x", base + "\n\rMessage: x"},
      {"non-ASCII text", "\xC2\xB5m", base + "\n\rMessage: \xC2\xB5m"},
      {"inner line break kept", "line1\nline2", base + "\n\rMessage: line1\nline2"},
  };
  for (const AddTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case posts again on the same handler, so the newest box is read with back(). The box,
    // the handler's stored message and the static buildErrorText() must all agree on the text.
    postInputError(kErrTextFileMissing, c.addText, fBus);
    ASSERT_FALSE(fDialog->shown().empty());
    EXPECT_EQ(fDialog->shown().back().text, c.expected);
    EXPECT_EQ(fHandler.getLastMessage(), c.expected);
    EXPECT_EQ(TErrorHandlerLogic::buildErrorText(kErrTextFileMissing, c.addText), c.expected);
  }
}

// Numbers without a text of their own are neither dropped nor replaced: the box and the handler
// keep the posted number, and only the text falls back to the unknown one. For 17 the display
// reads "input error 17: unknown error number".
TEST_F(StandardErrorHandlerTest, UnknownNumbersShowUnknownTextAfterTheirNumber) {
  for (int number : {0, 17, kErrFileNotFound}) {
    SCOPED_TRACE(number);
    postFlowError(number, "", fBus);
    ASSERT_FALSE(fDialog->shown().empty());
    EXPECT_EQ(fDialog->shown().back().number, number);
    EXPECT_EQ(buildInputErrorDisplayText(number, fDialog->shown().back().text),
              "input error " + std::to_string(number) + ": unknown error number");
    EXPECT_EQ(fHandler.getLastErrorNumber(), number);
  }
}

// The validation of the panel posts several errors in a row: one box each, in posting order,
// and the last one is what the handler remembers.
TEST_F(StandardErrorHandlerTest, SeveralErrorsGiveOneBoxEachInOrder) {
  postReset(fBus);
  postInputError(kErrIndenterModulusZero, "", fBus);
  postInputError(kErrIndenterPoissonZero, "", fBus);
  postInputError(kErrSamplePoissonZero, "", fBus);

  ASSERT_EQ(fDialog->shown().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The three posted constants are 7, 8 and 9, so box i must carry 7 + i; box 2, for example, is
    // the sample Poisson's ratio with number 9.
    EXPECT_EQ(fDialog->shown()[i].number, 7 + i);
    EXPECT_EQ(fDialog->shown()[i].text, getErrorMessage(7 + i));
  }
  EXPECT_TRUE(queryErrorOccurred(fBus));
  // The query fills its answer from the handler listening on the bus, so number and text are those
  // of the last post, not of the first.
  const TErrorDetailMsg detail = queryLastError(fBus);
  EXPECT_TRUE(detail.fWasError);
  EXPECT_EQ(detail.fLastNumber, 9);
  EXPECT_EQ(detail.fLastMsg, "The sample Poisson's ratio must be greater than zero.");
}

TEST_F(StandardErrorHandlerTest, ResetClearsTheState) {
  EXPECT_FALSE(queryErrorOccurred(fBus));  // clean after construction
  postFlowError(kErrNoSummarySheet, "Results", fBus);
  ASSERT_TRUE(queryErrorOccurred(fBus));

  postReset(fBus);
  // The cleared state is read twice, through the bus and directly from the handler, because both
  // ways must give the same answer: no error, number 0 and an empty text.
  const TErrorDetailMsg detail = queryLastError(fBus);
  EXPECT_FALSE(detail.fWasError);
  EXPECT_EQ(detail.fLastNumber, 0);
  EXPECT_EQ(detail.fLastMsg, "");
  EXPECT_FALSE(fHandler.isErrorOccurred());
  EXPECT_EQ(fHandler.getLastErrorNumber(), 0);
  EXPECT_EQ(fHandler.getLastMessage(), "");
  // Resetting shows nothing.
  EXPECT_EQ(fDialog->shown().size(), 1u);

  // A reset clears the state but leaves the handler subscribed, so the next error is recorded as
  // usual.
  postInputError(kErrHardnessZero, "", fBus);
  EXPECT_TRUE(queryErrorOccurred(fBus));
  EXPECT_EQ(queryLastError(fBus).fLastNumber, 4);
}

// postError returns only after the box was closed; while it is open the error is already
// recorded.
TEST_F(StandardErrorHandlerTest, ErrorIsRecordedBeforeTheBoxOpensAndPostWaitsForIt) {
  std::vector<std::string> log;
  // The callback runs while the box is being displayed, so its check on the handler sees the state
  // in the middle of the post. It captures the local log by reference, which works because the
  // post happens within this test.
  fDialog->onDisplay([&](int aNumber, const std::string&) {
    log.push_back("box " + std::to_string(aNumber));
    EXPECT_EQ(fHandler.getLastErrorNumber(), aNumber);
  });
  postInputError(kErrContactAreaZero, "", fBus);
  log.push_back("returned");
  // "returned" after "box 5" shows that the post is synchronous; a queued delivery would swap the
  // two entries or lose the box.
  EXPECT_EQ(log, std::vector<std::string>({"box 5", "returned"}));
}

// Nothing in the program posts an error without the input-error flag; such an error is still
// recorded and shown like any other.
TEST_F(StandardErrorHandlerTest, ErrorWithoutInputFlagIsShownToo) {
  // The third argument is the input-error flag, which the two shorter posting functions set to
  // true.
  postError(kErrLoadFromSheet, "sheet 'Test 3' missing", false, fBus);
  ASSERT_EQ(fDialog->shown().size(), 1u);
  EXPECT_EQ(fDialog->shown()[0].text,
            "Error during loading data from sheet: \n\rMessage: sheet 'Test 3' missing");
  EXPECT_EQ(fHandler.getLastErrorNumber(), 12);
}

// Records what reaches showError, to check what the posting functions send.
class RecordingHandler : public TErrorHandlerLogic {
 public:
  using TErrorHandlerLogic::TErrorHandlerLogic;
  struct Call {
    int number;
    std::string addText;
    bool inputError;
  };
  // Replaces the recording of the base class without calling it, so the state that queries read is
  // never set by this handler.
  void showError(int aErrNumber, const std::string& aAddText, bool aInputError) override {
    fCalls.push_back({aErrNumber, aAddText, aInputError});
  }
  std::vector<Call> fCalls;
};

// Posting passes number and text on as given: the blanks around "padded" survive, and an empty
// text stays empty. Deciding whether a text is worth showing is left to the handler.
TEST(ErrorPosting, BothPostingFunctionsSendInputErrorsUnchanged) {
  TMessageBus bus;
  // This handler's showError only stores its arguments and opens no box, so a null first argument
  // is enough.
  RecordingHandler handler(nullptr, bus);
  postInputError(3, " padded ", bus);
  postFlowError(12, "", bus);
  postError(5, "x", false, bus);

  ASSERT_EQ(handler.fCalls.size(), 3u);
  EXPECT_EQ(handler.fCalls[0].number, 3);
  EXPECT_EQ(handler.fCalls[0].addText, " padded ");
  EXPECT_TRUE(handler.fCalls[0].inputError);
  EXPECT_EQ(handler.fCalls[1].number, 12);
  EXPECT_TRUE(handler.fCalls[1].inputError);
  EXPECT_FALSE(handler.fCalls[2].inputError);
  // A handler that does not record leaves the state clean.
  EXPECT_FALSE(queryErrorOccurred(bus));
}

// Posting to a bus without listeners is allowed and has no effect. A query is a message too: with
// nobody to fill it in, it comes back with its default values, which read as "no error".
TEST(ErrorPosting, WithoutHandlerErrorsAreLostAndQueriesSayNoError) {
  TMessageBus bus;
  postInputError(kErrHardnessZero, "", bus);
  postReset(bus);
  EXPECT_FALSE(queryErrorOccurred(bus));
  const TErrorDetailMsg detail = queryLastError(bus);
  EXPECT_EQ(detail.fLastNumber, 0);
  EXPECT_EQ(detail.fLastMsg, "");
}

// The default arguments go to the process-wide bus; a destroyed handler leaves it.
TEST(ErrorPosting, ProcessWideBusReachesHandlerUntilItIsDestroyed) {
  auto dialog = std::make_shared<TRecordingMessageDialog>();
  {
    // With no bus given, the handler subscribes to the one messageBus() returns, the same one the
    // posting functions use by default.
    TStandardErrorHandler handler(dialog);
    postReset();
    postFlowError(kErrLoadFromSheet, "bad cell");
    EXPECT_TRUE(queryErrorOccurred());
    EXPECT_EQ(queryLastError().fLastNumber, 12);
  }
  // The count is taken on a bus shared by the whole process, so it is 0 only if no other test has
  // left a handler subscribed there.
  EXPECT_EQ(messageBus().listenerCount<TErrorNumberMsg>(), 0u);
  postFlowError(kErrLoadFromSheet, "after");
  EXPECT_FALSE(queryErrorOccurred());
  // The dialog outlives the handler through the shared pointer held here, so it can still show
  // that the second post opened no box.
  EXPECT_EQ(dialog->shown().size(), 1u);
}

}  // namespace
}  // namespace kvt
