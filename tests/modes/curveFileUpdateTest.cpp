// SPDX-License-Identifier: GPL-3.0-or-later
// A curve file that a conversion updates but cannot read is reported as read, not as written.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>

#include "modeTestSupport.h"
#include "model/conversionProgress.h"
#include "modes/conversionJob.h"
#include "support/seriesWorkbook.h"

namespace kvt::test {
namespace {

// Runs the workbook series conversion with three curve files, the second of which is a FIFO, and
// checks that the job ends as saveFailed after one written file, blames the read in its message
// and never creates the third curve file.
TEST_F(ModeTest, ACurveFileThatCannotBeReadIsNamedAsRead) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a FIFO in the curve file's place";
#else
  const TSeriesWorkbook series = writeSeriesWorkbook(fDir.path(), "unread", 3);
  // A FIFO exists at the path but is no regular file, which is the reason the message must give.
  // Index 1 leaves one curve before it and one after.
  ASSERT_EQ(::mkfifo(series.curveFiles[1].c_str(), 0600), 0);
  TConversionProgress progress;
  const TConversionOutcome outcome =
      runConversionJob(*fModes[kModeIndentSeriesExcel], {series.file},
                       createPanelInputAccess(indentationPanel()), progress);
  EXPECT_EQ(outcome.end, TConversionEnd::saveFailed);
  EXPECT_EQ(outcome.written, 1u);
  EXPECT_NE(outcome.failure.find("cannot read '" + series.curveFiles[1] + "': not a regular file"),
            std::string::npos)
      << outcome.failure;
  EXPECT_EQ(outcome.failure.find("cannot write"), std::string::npos) << outcome.failure;
  EXPECT_FALSE(std::filesystem::exists(series.curveFiles[2]));
#endif
}

}  // namespace
}  // namespace kvt::test
