// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's files, choices and typed values, and its one check: a file the check calls
// ready passes the conversion's own input check and is written; one it refuses names why.
#include "modes/previewSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/errorMessages.h"
#include "errors/errorTypes.h"
#include "errors/errorUtil.h"
#include "modeTestSupport.h"
#include "modes/layoutSettings.h"
#include "modes/modeTable.h"

namespace kvt::test {
namespace {

bool anyContains(const std::vector<std::string>& aTexts, const std::string& aPart) {
  for (const std::string& t : aTexts)
    if (t.find(aPart) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& aTexts) {
  std::string all;
  for (const std::string& t : aTexts) all += t + "\n";
  return all;
}

// A session of the files, each read at once.
TPreviewSession readSession(const std::vector<std::string>& aFiles, const TPanelValues& aPanel,
                            int aModeHint = -1, TPreviewStart aStart = TPreviewStart::detected) {
  TPreviewSession session(aFiles, aPanel, aModeHint, aStart);
  for (const auto& f : std::vector<TPreviewSession::TFile>(session.files()))
    session.fileRead(f.id, std::make_shared<const TPreviewedFile>(previewForConversion(f.path)));
  return session;
}

class PreviewSession : public ModeTest {
 protected:
  // The blocks fixture: two blocks that state modulus and hardness, a third that does not.
  std::string blocks(bool aEveryBlockStates) {
    std::string text = readFile(dataFile("cli/blocks.txt"));
    if (aEveryBlockStates) text = text.substr(0, text.find("Blocks.hap   26.05.2020  15:24:02"));
    const std::string path = fDir.file(aEveryBlockStates ? "stating.txt" : "blocks.txt");
    writeFile(path, text);
    return path;
  }
  std::string plain(const std::string& aName) {
    const std::string path = fDir.file(aName);
    writeFile(path, "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t1\t10\n2\t2\t20\n3\t0.5\t15\n");
    return path;
  }
  static TPanelValues typed(double aModulus, double aHardness) {
    TPanelValues v = indentationPanel();
    v.effEmod = aModulus;
    v.hardness = aHardness;
    return v;
  }
};

// Whatever the check calls ready is written by the conversion (after the conversion's own
// input check); whatever it refuses names the reason, before anything is read.
TEST_F(PreviewSession, ReadyMeansWrittenAndRefusalsNameTheReason) {
  struct Case {
    const char* what;
    bool everyBlockStates;
    TPanelValues panel;
    std::size_t written;  // 0: not ready
    const char* problem;
  };
  TPanelValues noConstants = typed(200, 5);
  noConstants.indenterNy = 0;
  const Case cases[] = {
      {"every block states its results, typed ones at 0", true, typed(0, 0), 2, ""},
      {"a block without results, typed ones at 0", false, typed(0, 0), 0,
       "type the effective modulus"},
      {"a block without results, typed ones given", false, typed(200, 5), 3, ""},
      {"the indenter's Poisson's ratio at 0", true, noConstants, 0, "Poisson's ratio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = blocks(c.everyBlockStates);
    const TPreviewSession session = readSession({file}, c.panel);
    const TPreviewFileCheck check = session.check(0);
    if (c.written == 0) {
      EXPECT_FALSE(check.ready());
      EXPECT_TRUE(anyContains(check.problems, c.problem)) << joined(check.problems);
      EXPECT_TRUE(session.conversions().empty());
      continue;
    }
    ASSERT_TRUE(check.ready()) << joined(check.problems);
    EXPECT_EQ(check.plan.files.size(), c.written);
    const std::vector<TPreviewConversion> conversions = session.conversions();
    ASSERT_EQ(conversions.size(), 1u);
    const int mode = checkedModeIndex(conversions[0].values);
    postReset();
    EXPECT_TRUE(checkConversionInputs(*fModes[static_cast<std::size_t>(mode)], conversions[0]));
    EXPECT_FALSE(queryErrorOccurred()) << queryLastError().fLastMsg;
    EXPECT_TRUE(convert(mode, conversions[0].file, conversions[0].values));
    EXPECT_EQ(filesWithExtension(".qvop").size(), c.written);
    for (const std::string& name : filesWithExtension(".qvop"))
      std::filesystem::remove(fDir.file(name));
  }
}

// "load data" starts with the panel's choice: the panel's own checks (two channels in one
// column) are the preview's problems, with the text of the numbered check.
TEST_F(PreviewSession, PanelChecksAreTheProblemsOfAPanelStart) {
  TPanelValues panel = indentationPanel();
  panel.depthColumn = panel.loadColumn;
  const TPreviewSession session =
      readSession({plain("p.txt")}, panel, kModeIndentText, TPreviewStart::panel);
  const TPreviewFileCheck check = session.check(0);
  EXPECT_FALSE(check.ready());
  EXPECT_TRUE(anyContains(check.problems, getErrorMessage(kErrIndentationColumnsNotUnique)))
      << joined(check.problems);
  EXPECT_FALSE(session.ready());
}

// Values typed while one file is shown reach every file of the preview, files still being
// read too, unless typed for one file only: that file keeps its own from then on.
TEST_F(PreviewSession, TypedValuesApplyToEveryFileUnlessSetPerFile) {
  const std::vector<std::string> files = {blocks(false), plain("second.txt"), plain("late.txt")};
  TPreviewSession session(files, typed(0, 0));
  for (int i = 0; i < 2; ++i)
    session.fileRead(session.file(i).id,
                     std::make_shared<const TPreviewedFile>(previewForConversion(files[i])));
  ASSERT_TRUE(session.reading());
  EXPECT_FALSE(session.ready());

  TTypedPreviewValues v;
  v.modulus = 200;
  v.contact = 5;
  v.indenterEmod = 1141;
  v.indenterNy = 0.07;
  v.sampleNy = 0.3;
  session.typeValues(0, v, false);
  session.fileRead(session.file(2).id,
                   std::make_shared<const TPreviewedFile>(previewForConversion(files[2])));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(session.file(i).values.effEmod, 200);
    EXPECT_EQ(session.file(i).values.hardness, 5);
  }
  EXPECT_TRUE(session.ready()) << joined(session.problems());
  EXPECT_EQ(session.conversions().size(), 3u);

  TTypedPreviewValues own = v;
  own.modulus = 300;
  session.typeValues(1, own, true);
  v.modulus = 250;
  session.typeValues(0, v, false);
  EXPECT_EQ(session.file(0).values.effEmod, 250);
  EXPECT_EQ(session.file(1).values.effEmod, 300);
  EXPECT_EQ(session.file(2).values.effEmod, 250);
  EXPECT_TRUE(session.file(1).ownValues);

  // A mode change keeps what was typed for all.
  session.chooseMode(2, kModeIndentText);
  EXPECT_EQ(session.file(2).values.effEmod, 250);
}

// Typed values that came with the panel are named as carried over until typed in the preview.
TEST_F(PreviewSession, CarriedOverValuesAreNamedUntilTyped) {
  TPreviewSession session = readSession({plain("p.txt")}, typed(200, 5));
  auto fromOf = [&session](const std::string& aWhat) {
    const TPreviewFileCheck check = session.check(0);
    for (const TPlannedValue& v : check.plan.files.at(0).values)
      if (v.what == aWhat) return v.from;
    return std::string("-");
  };
  EXPECT_EQ(fromOf("effective modulus"), kCarriedOverValue);
  EXPECT_EQ(fromOf("hardness"), kCarriedOverValue);
  EXPECT_TRUE(session.ready());  // shown as such, they may be converted
  TTypedPreviewValues v;
  v.modulus = 200;
  v.contact = 5;
  v.indenterEmod = 1141;
  v.indenterNy = 0.07;
  v.sampleNy = 0.3;
  session.typeValues(0, v, false);
  EXPECT_EQ(fromOf("effective modulus"), "typed");
  EXPECT_EQ(fromOf("hardness"), "typed");
}

// A series that reads its results from the summary leaves the typed results at 0: the panel
// keeps the user's; every other conversion's values become the panel's.
TEST(PanelAfterConversion, SeriesWithResultColumnsKeepsTheTypedResults) {
  TPanelValues panel;
  panel.effEmod = 200;
  panel.effEmodUnit = 2;
  panel.hardness = 5;
  struct Case {
    const char* what;
    int mode;
    double convertedModulus;
    double expectedModulus;
    int expectedUnit;
  };
  const Case cases[] = {
      {"series, results from the summary", kModeIndentSeriesExcel, 0, 200, 2},
      {"series, results typed in its preview", kModeIndentSeriesExcel, 170, 170, 1},
      {"text file typed at 0", kModeIndentText, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPanelValues converted;
    TPanelAssignment mode;
    mode.modeIndex = c.mode;
    std::string error;
    ASSERT_TRUE(applyAssignment(mode, converted, error)) << error;
    converted.effEmod = c.convertedModulus;
    converted.effEmodUnit = 1;
    converted.loadColumn = 4;
    const TPanelValues after = panelAfterConversion(converted, panel);
    EXPECT_EQ(after.effEmod, c.expectedModulus);
    EXPECT_EQ(after.effEmodUnit, c.expectedUnit);
    EXPECT_EQ(after.loadColumn, 4);
    EXPECT_EQ(checkedModeIndex(after), c.mode);
  }
}

// Each refusal is named with its file when the preview holds several; an empty list is none.
TEST_F(PreviewSession, ProblemsNameTheirFile) {
  const TPreviewSession two = readSession({blocks(false), plain("fine.txt")}, typed(0, 0));
  const std::vector<std::string> problems = two.problems();
  EXPECT_TRUE(anyContains(problems, "blocks.txt: type the effective modulus")) << joined(problems);
  EXPECT_TRUE(anyContains(problems, "fine.txt: ")) << joined(problems);
  EXPECT_EQ(TPreviewSession({}, typed(1, 1)).problems(),
            std::vector<std::string>{"no file to convert"});
}

}  // namespace
}  // namespace kvt::test
