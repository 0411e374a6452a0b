// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion as one job off the window's thread: cancelling it between measurements and
// between curve files, its errors and warnings kept apart and replayed, and the file chosen
// before it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "errors/errorTypes.h"
#include "errors/warnings.h"
#include "modeTestSupport.h"
#include "model/conversionProgress.h"
#include "model/numberText.h"
#include "model/orderedTasks.h"
#include "modes/conversionJob.h"
#include "modes/conversionModes.h"
#include "support/seriesWorkbook.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMeasurements = 5;

using TStep = std::pair<TConversionStage, std::size_t>;

// A progress that records every step and cancels at one of them.
struct TRecordedProgress {
  std::optional<TStep> cancelAt;
  std::vector<TStep> steps;
  std::vector<std::size_t> totals;
  TConversionProgress progress{
      [this](TConversionStage aStage, std::size_t aDone, std::size_t aTotal) {
        steps.emplace_back(aStage, aDone);
        totals.push_back(aTotal);
        if (cancelAt && *cancelAt == TStep{aStage, aDone}) progress.cancel();
      }};
};

std::vector<TStep> stepsUpTo(std::size_t aReading, std::size_t aWriting) {
  std::vector<TStep> steps;
  for (std::size_t i = 1; i <= aReading; ++i) steps.emplace_back(TConversionStage::reading, i);
  for (std::size_t i = 1; i <= aWriting; ++i) steps.emplace_back(TConversionStage::writing, i);
  return steps;
}

struct CancelCase {
  const char* name;
  unsigned threads;
  std::optional<TStep> cancelAt;
  TConversionEnd end;
  std::size_t written;       // curve files written by the cancelled run
  std::size_t readingSteps;  // measurements taken over before it stopped
};

void PrintTo(const CancelCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class CancelSeries : public ModeTest, public ::testing::WithParamInterface<CancelCase> {
 protected:
  void TearDown() override { setConversionThreads(0); }
};

// Each curve file before the cancel point is written whole; every one after it keeps its
// bytes; the steps end where the cancel was asked for.
TEST_P(CancelSeries, WritesExactlyTheFilesBeforeTheCancel) {
  const CancelCase& c = GetParam();
  setDecimalSeparator('.');
  setConversionThreads(c.threads);
  const TSeriesWorkbook series = writeSeriesWorkbook(fDir.path(), "series", kMeasurements);
  IConversionMode& mode = *fModes[kModeIndentSeriesExcel];

  // The bytes of a whole run, then older files in their place.
  TRecordedProgress whole;
  ASSERT_EQ(runConversionJob(mode, {series.file}, createPanelInputAccess(indentationPanel()),
                             whole.progress)
                .end,
            TConversionEnd::converted);
  std::vector<std::string> complete;
  for (std::size_t i = 0; i < series.curveFiles.size(); ++i) {
    complete.push_back(readFile(series.curveFiles[i]));
    writeFile(series.curveFiles[i], "older file " + std::to_string(i));
  }

  TRecordedProgress run;
  run.cancelAt = c.cancelAt;
  const TConversionOutcome outcome = runConversionJob(
      mode, {series.file}, createPanelInputAccess(indentationPanel()), run.progress);
  EXPECT_EQ(outcome.end, c.end);
  EXPECT_EQ(outcome.written, c.written);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_TRUE(fBox->shown().empty());
  EXPECT_EQ(run.steps, stepsUpTo(c.readingSteps, c.written));
  for (std::size_t total : run.totals) EXPECT_EQ(total, std::size_t(kMeasurements));
  for (std::size_t i = 0; i < series.curveFiles.size(); ++i) {
    SCOPED_TRACE(series.curveFiles[i]);
    EXPECT_EQ(readFile(series.curveFiles[i]),
              i < c.written ? complete[i] : "older file " + std::to_string(i));
  }
}

constexpr auto kReading = TConversionStage::reading;
constexpr auto kWriting = TConversionStage::writing;

INSTANTIATE_TEST_SUITE_P(
    Job, CancelSeries,
    ::testing::Values(
        CancelCase{"NotCancelled", 1, std::nullopt, TConversionEnd::converted, 5, 5},
        CancelCase{"WhileReading", 1, TStep{kReading, 2}, TConversionEnd::cancelled, 0, 2},
        CancelCase{"WhileReadingOnThreads", 4, TStep{kReading, 2}, TConversionEnd::cancelled, 0, 2},
        CancelCase{"AfterTheLastMeasurement", 1, TStep{kReading, 5}, TConversionEnd::cancelled, 0,
                   5},
        CancelCase{"AfterTheFirstFile", 1, TStep{kWriting, 1}, TConversionEnd::cancelled, 1, 5},
        CancelCase{"AfterTheFourthFileOnThreads", 4, TStep{kWriting, 4}, TConversionEnd::cancelled,
                   4, 5},
        // Nothing is left to stop after the last file.
        CancelCase{"AfterTheLastFile", 1, TStep{kWriting, 5}, TConversionEnd::converted, 5, 5}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

// The curves of a file with several curves are steps too: a cancel after the first writes
// nothing, a cancel after the first written file keeps the second file's place untouched.
TEST_F(ModeTest, CancelledMultiCurveFileStopsBetweenCurves) {
  std::string groups =
      "Time 1 (s)\tLoad 1 (mN)\tDepth 1 (nm)\tTime 2 (s)\tLoad 2 (mN)\tDepth 2 (nm)\n";
  for (int r = 1; r <= 30; ++r) {
    const std::string t = std::to_string(r);
    groups += t + "\t" + t + "\t" + t + "\t" + t + "\t" + std::to_string(2 * r) + "\t" + t + "\n";
  }
  writeFile(fDir.file("groups.txt"), groups);
  IConversionMode& mode = *fModes[kModeIndentText];
  const std::string first = fDir.file("groups Curve 1.qvop");
  const std::string second = fDir.file("groups Curve 2.qvop");

  TRecordedProgress reading;
  reading.cancelAt = TStep{kReading, 1};
  TConversionOutcome outcome = runConversionJob(
      mode, {fDir.file("groups.txt")}, createPanelInputAccess(eachCurvePanel()), reading.progress);
  EXPECT_EQ(outcome.end, TConversionEnd::cancelled);
  EXPECT_EQ(reading.steps, stepsUpTo(1, 0));
  EXPECT_EQ(reading.totals, std::vector<std::size_t>{2});
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));

  writeFile(second, "older");
  TRecordedProgress writing;
  writing.cancelAt = TStep{kWriting, 1};
  outcome = runConversionJob(mode, {fDir.file("groups.txt")},
                             createPanelInputAccess(eachCurvePanel()), writing.progress);
  EXPECT_EQ(outcome.end, TConversionEnd::cancelled);
  EXPECT_EQ(outcome.written, 1u);
  EXPECT_EQ(writing.steps, stepsUpTo(2, 1));
  EXPECT_NE(readFile(first).find("[curve]"), std::string::npos);
  EXPECT_EQ(readFile(second), "older");
  EXPECT_TRUE(fBox->shown().empty());
}

// A cancel asked for before the job starts converts nothing and asks nothing of the file.
TEST_F(ModeTest, JobCancelledBeforeItStartsReadsNothing) {
  TRecordedProgress run;
  run.progress.cancel();
  const TConversionOutcome outcome =
      runConversionJob(*fModes[kModeIndentText], {fDir.file("absent.txt")},
                       createPanelInputAccess(indentationPanel()), run.progress);
  EXPECT_EQ(outcome.end, TConversionEnd::cancelled);
  EXPECT_TRUE(outcome.messages.empty());  // the missing file was never opened
  EXPECT_TRUE(run.steps.empty());
}

struct MessageCase {
  const char* name;
  bool skipMissing;
  TConversionEnd end;
  std::vector<int> errors;
  std::size_t warnings;
};

void PrintTo(const MessageCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class JobMessages : public ModeTest, public ::testing::WithParamInterface<MessageCase> {};

// Errors and warnings of the job stay on its own bus; replayed, they reach the window's
// handler and listeners in the order the conversion posted them.
TEST_P(JobMessages, StayWithTheJobUntilReplayed) {
  const MessageCase& c = GetParam();
  const std::string input = copyFixture("indent_series_missing.xlsx");
  TPanelValues panel = indentationPanel();
  panel.skipMissingMeasurements = c.skipMissing;
  TWarningCollector windowWarnings;
  TConversionProgress progress;
  const TConversionOutcome outcome = runConversionJob(*fModes[kModeIndentSeriesExcel], {input},
                                                      createPanelInputAccess(panel), progress);
  EXPECT_EQ(outcome.end, c.end);
  EXPECT_EQ(outcome.errorNumbers(), c.errors);
  EXPECT_EQ(outcome.warnings().size(), c.warnings);
  EXPECT_TRUE(fBox->shown().empty());
  EXPECT_TRUE(windowWarnings.warnings().empty());

  replayMessages(outcome);
  EXPECT_EQ(shownNumbers(), c.errors);
  EXPECT_EQ(windowWarnings.warnings(), outcome.warnings());
  for (const std::string& warning : windowWarnings.warnings())
    EXPECT_NE(warning.find("indent_series_missing.xlsx"), std::string::npos) << warning;
  if (!c.errors.empty()) {
    EXPECT_NE(fBox->shown()[0].text.find("Test 2"), std::string::npos) << fBox->shown()[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Job, JobMessages,
    ::testing::Values(
        MessageCase{
            "MissingSheetIsAnError", false, TConversionEnd::notConverted, {kErrLoadFromSheet}, 0},
        MessageCase{"MissingSheetsAreSkipped", true, TConversionEnd::converted, {}, 2}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

// A note (the typed hardness standing in for a stated 0) comes back as a note, after the doubt
// that came before it.
TEST_F(ModeTest, ReplayKeepsTheKindOfEachWarning) {
  writeFile(fDir.file("stated.txt"),
            "EIT\t[GPa]\t90\nHIT\t[N/mm\xC2\xB2]\t0\n\nTime (s)\tLoad (mN)\tDepth (nm)\n"
            "0\t0\t0\n1\t1\t10\n2\t2\t20\n3\t0.5\t15\n");
  TConversionProgress progress;
  const TConversionOutcome outcome =
      runConversionJob(*fModes[kModeIndentText], {fDir.file("stated.txt")},
                       createPanelInputAccess(indentationPanel()), progress);
  ASSERT_EQ(outcome.end, TConversionEnd::converted);
  std::vector<std::pair<std::string, TWarningKind>> replayed;
  const TSubscription listening = subscribeWarningKinds(
      [&](const std::string& aText, TWarningKind aKind) { replayed.emplace_back(aText, aKind); });
  replayMessages(outcome);
  ASSERT_EQ(replayed.size(), 2u);
  EXPECT_NE(replayed[0].first.find("passed over"), std::string::npos) << replayed[0].first;
  EXPECT_EQ(replayed[0].second, TWarningKind::doubt);
  EXPECT_NE(replayed[1].first.find("the typed hardness is used"), std::string::npos)
      << replayed[1].first;
  EXPECT_EQ(replayed[1].second, TWarningKind::note);
}

// A mode whose conversion lets an exception out, of any type.
template <class TThrown>
class TThrowingMode : public TConversionIndentTextFile {
 protected:
  bool convertFile(const std::string&) override { throw TThrown(); }
};

struct TStrangeFailure {};

// Whatever leaves a conversion ends the job as failed instead of leaving the worker thread.
TEST_F(ModeTest, UnexpectedExceptionsEndTheJobAsFailed) {
  struct Case {
    const char* name;
    std::shared_ptr<IConversionMode> mode;
    std::string failure;
  };
  const Case cases[] = {
      {"std::exception", std::make_shared<TThrowingMode<std::bad_alloc>>(), "std::bad_alloc"},
      {"other type", std::make_shared<TThrowingMode<TStrangeFailure>>(), "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TConversionProgress progress;
    const TConversionOutcome outcome = runConversionJob(
        *c.mode, {fDir.file("any.txt")}, createPanelInputAccess(indentationPanel()), progress);
    EXPECT_EQ(outcome.end, TConversionEnd::failed);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.written, 0u);
  }
}

// A curve file that cannot be written ends the job with the writer's message and the count of
// the files before it.
TEST_F(ModeTest, JobThatCannotWriteNamesTheFile) {
  const TSeriesWorkbook series = writeSeriesWorkbook(fDir.path(), "blocked", 3);
  fs::create_directories(series.curveFiles[1]);
  TConversionProgress progress;
  const TConversionOutcome outcome =
      runConversionJob(*fModes[kModeIndentSeriesExcel], {series.file},
                       createPanelInputAccess(indentationPanel()), progress);
  EXPECT_EQ(outcome.end, TConversionEnd::saveFailed);
  EXPECT_EQ(outcome.written, 1u);
  EXPECT_NE(outcome.failure.find("cannot write '" + series.curveFiles[1] + "'"), std::string::npos)
      << outcome.failure;
  EXPECT_EQ(outcome.failure.find("cannot read"), std::string::npos) << outcome.failure;
  EXPECT_TRUE(fs::is_regular_file(series.curveFiles[0]));
  EXPECT_FALSE(fs::exists(series.curveFiles[2]));
}

// The file is chosen before the job: the dialog gets the mode's filter and extension, and
// neither a choice nor a cancelled dialog touches the curves of the last conversion.
TEST_F(ModeTest, InputFileIsChosenWithTheModesFilterBeforeTheJob) {
  IConversionMode& mode = *fModes[kModeIndentSeriesExcel];
  const TSeriesWorkbook series = writeSeriesWorkbook(fDir.path(), "chosen", 2);
  TConversionProgress progress;
  ASSERT_EQ(
      runConversionJob(mode, {series.file}, createPanelInputAccess(indentationPanel()), progress)
          .end,
      TConversionEnd::converted);
  const std::vector<std::string> before = mode.getCurveNames();

  auto dialog = TScriptedOpenDialog::selecting({"/d/a.xlsx", "/d/b.xlsx"});
  const auto chosen = chooseInputFiles(mode, *dialog, createPanelInputAccess(indentationPanel()));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (std::vector<std::string>{"/d/a.xlsx", "/d/b.xlsx"}));
  EXPECT_EQ(dialog->showCount(), 1u);
  EXPECT_EQ(dialog->defaultExtension(), ".xlsx");
  EXPECT_NE(dialog->filter().find("*.xlsx"), std::string::npos) << dialog->filter();
  EXPECT_EQ(mode.getCurveNames(), before);

  auto cancelling = TScriptedOpenDialog::cancelling();
  EXPECT_FALSE(
      chooseInputFiles(mode, *cancelling, createPanelInputAccess(indentationPanel())).has_value());
  EXPECT_EQ(mode.getCurveNames(), before);
}

}  // namespace
}  // namespace kvt::test
