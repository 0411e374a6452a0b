// SPDX-License-Identifier: GPL-3.0-or-later
// Several inputs converted at once against the same inputs one after the other: the same
// standard output (paths in input order), the same standard error, the same exit status and the
// same curve files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cliRunner.h"
#include "errors/standardErrorHandler.h"
#include "model/numberText.h"
#include "model/orderedTasks.h"
#include "modes/panelSettings.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// One row of the parameter table: what goes into the work folder, which inputs are converted, and
// what the one-after-the-other run must give. The runs with several jobs are compared with that
// run, not with these numbers.
struct TBatchCase {
  // Used as the suffix of the test name, where GoogleTest takes letters, digits and underscores.
  const char* name;
  int mode;
  // Fixture copies: "source=target" or a name; "@target=text" writes the text.
  std::vector<std::string> fixtures;
  std::vector<std::string> inputs;  // relative to the work folder; missing ones are fine
  int exitCode;
  // Counted as newlines on standard output. A workbook can print several paths and a refused input
  // none, so this need not equal the number of inputs.
  std::size_t pathsPrinted;
};

struct TBatchRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // Full path to bytes. It takes in the copied fixtures as well as the curve files, so an input
  // overwritten by a run shows up as a difference.
  std::map<std::string, std::string> files;

  bool operator==(const TBatchRun&) const = default;
};

TPanelValues panelOf(const std::string& aSettings) { return loadPanelSettings(aSettings); }

class BatchRunner : public ::testing::TestWithParam<TBatchCase> {
 protected:
  void SetUp() override { setDecimalSeparator('.'); }
  void TearDown() override {
    // oneByOne() sets the count to 1, which would otherwise carry over into later tests.
    setConversionThreads(0);
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time fDir goes.
    fs::current_path(fOldFolder);
  }

  // A fresh copy of the case's fixtures in the folder "run" (the same path on every run).
  void prepare() {
    // From the second call on, the current folder is "run" itself, which is about to be deleted.
    fs::current_path(fOldFolder);
    const fs::path dir = fDir.path() / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& f : GetParam().fixtures) {
      if (f.rfind("@", 0) == 0) {
        // The first "=" splits name and text, so the text may hold more of them. For
        // "@empty.txt=time..." eq is 10: substr(1, 9) gives "empty.txt" and the text starts at 11.
        const auto eq = f.find('=');
        writeFile(dir / f.substr(1, eq - 1), f.substr(eq + 1));
        continue;
      }
      const auto eq = f.find('=');
      const std::string source = eq == std::string::npos ? f : f.substr(0, eq);
      const std::string target = eq == std::string::npos ? f : f.substr(eq + 1);
      // Throws if the target exists, so a case that lists one target twice stops here.
      fs::copy_file(dataFile("cli/" + source), dir / target);
    }
    // The inputs are relative names, so both kinds of run depend on this being the current folder.
    fs::current_path(dir);
  }

  // Reads the current folder, so it must run before the next prepare() empties it. The folder is
  // walked in no fixed order; the map sorts the paths.
  TBatchRun collect(int aExit, const std::ostringstream& aOut, const std::ostringstream& aErr) {
    TBatchRun r{aExit, aOut.str(), aErr.str(), {}};
    for (const auto& e : fs::recursive_directory_iterator(fs::current_path())) {
      if (e.is_regular_file()) r.files[e.path().string()] = readFile(e.path());
    }
    return r;
  }

  // The reference run: it calls the mode's conversion directly with one thread, while atOnce()
  // goes through the job options.
  TBatchRun oneByOne() {
    prepare();
    std::ostringstream out;
    std::ostringstream err;
    // Declared after err, so it is destroyed before the stream its dialog was built on.
    TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(err));
    std::vector<IConversionModePtr> modes = createModes();
    setConversionThreads(1);
    const int exit =
        runConversions(*modes.at(static_cast<std::size_t>(GetParam().mode)),
                       panelOf(dataFile("cli/kvt.ini")), GetParam().inputs, out, err, true);
    return collect(exit, out, err);
  }

  // The same fixtures, settings and inputs as oneByOne(), so a difference in the result comes from
  // the way they are run.
  TBatchRun atOnce(unsigned aJobs) {
    prepare();
    std::ostringstream out;
    std::ostringstream err;
    TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(err));
    const int mode = GetParam().mode;
    TRunOptions run;
    run.progress = true;
    run.jobs = aJobs;
    const int exit =
        runGivenSettings(mode, panelOf(dataFile("cli/kvt.ini")), GetParam().inputs, out, err, run);
    return collect(exit, out, err);
  }

  TempDir fDir;
  // Taken when the fixture object is built, before prepare() first changes the folder.
  fs::path fOldFolder = fs::current_path();
};

std::size_t lineCount(const std::string& aText) {
  return static_cast<std::size_t>(std::count(aText.begin(), aText.end(), '\n'));
}

// Gives the sorted paths alone, so a missing or extra file is reported as a short list of names
// and not with its bytes.
std::vector<std::string> namesOf(const std::map<std::string, std::string>& aFiles) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : aFiles) names.push_back(name);
  return names;
}

TEST_P(BatchRunner, ReportsAndWritesAsOneAfterTheOther) {
  const TBatchCase& c = GetParam();
  const TBatchRun one = oneByOne();
  EXPECT_EQ(one.exitCode, c.exitCode);
  EXPECT_EQ(lineCount(one.out), c.pathsPrinted);
  // The cases have four to six inputs: 2 and 3 jobs leave inputs waiting, 8 is more jobs than
  // inputs.
  for (unsigned jobs : {2u, 3u, 8u}) {
    SCOPED_TRACE(jobs);
    const TBatchRun many = atOnce(jobs);
    EXPECT_EQ(many.exitCode, one.exitCode);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(namesOf(many.files), namesOf(one.files));
    for (const auto& [name, bytes] : one.files) {
      const auto it = many.files.find(name);
      // A missing file has already failed the comparison of names above; the check keeps the
      // iterator from being used at the end.
      if (it != many.files.end()) {
        EXPECT_EQ(it->second, bytes) << name;
      }
    }
  }
}

// A title line with no rows below it, one of the inputs that must fail in the middle of a batch.
const std::string kNoData = "@empty.txt=time\tload\tdepth\n";

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchRunner,
    ::testing::Values(TBatchCase{"TextFilesAllFine",
                                 kModeIndentText,
                                 {"indent.txt=a.txt", "indent.txt=b.txt", "indent.txt=c.txt",
                                  "indent.txt=d.txt", "indent.txt=e.txt", "indent.txt=f.txt"},
                                 {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"},
                                 0,
                                 6},
                      TBatchCase{
                          "FailuresInTheMiddle",
                          kModeIndentText,
                          {"indent.txt=a.txt", "indent.txt=c.txt", kNoData, "indent.txt=e.txt"},
                          {"a.txt", "missing.txt", "c.txt", "empty.txt", "e.txt", "."},
                          1,
                          3},
                      // a.csv, a.dat and a.txt again would replace a.txt's curve file: each
                      // is refused whole.
                      TBatchCase{"TwoInputsWriteOneFile",
                                 kModeIndentText,
                                 {"indent.txt=a.txt", "probe_1.txt=a.csv", "indent.txt=b.txt",
                                  "probe_2.txt=a.dat"},
                                 {"a.txt", "a.csv", "b.txt", "a.dat", "./a.txt"},
                                 1,
                                 2},
                      // x.txt writes "x Curve 1.qvop" and "x Curve 2.qvop": the input named
                      // "x Curve 2.txt" is refused, c.txt still converts; "a.qvop", a text
                      // input, is not replaced by a.txt's curve file.
                      TBatchCase{"CurveFileOfAnotherInputOrAnInput",
                                 kModeIndentText,
                                 {"@x.txt=Time (s)\tLoad (mN)\tDepth (nm)\n0\t1\t10\n1\t2\t20\n"
                                  "\n0\t3\t30\n1\t4\t40\n",
                                  "indent.txt=x Curve 2.txt", "indent.txt=c.txt",
                                  "indent.txt=a.txt", "indent.txt=a.qvop"},
                                 {"x.txt", "x Curve 2.txt", "c.txt", "a.txt", "a.qvop"},
                                 1,
                                 3},
                      TBatchCase{"SeriesWorkbooks",
                                 kModeIndentSeriesExcel,
                                 {"indent_series.xlsx=s1.xlsx", "indent_series.xlsx=s2.xlsx",
                                  "indent_single.xlsx=s3.xlsx", "indent_series.xlsx=s4.xlsx"},
                                 {"s1.xlsx", "s2.xlsx", "s3.xlsx", "s4.xlsx"},
                                 1,
                                 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvt::test
