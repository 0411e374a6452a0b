// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli --auto, --skip-missing and --strict, end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "support/tableWorkbook.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// Searching resumes behind the inserted text, so a replacement that itself contains aFrom is not
// replaced again. aFrom must not be empty: an empty string is found at every position and the loop
// would not end. A text without aFrom comes back unchanged, with no sign that nothing matched.
std::string replaceAll(std::string aText, const std::string& aFrom, const std::string& aTo) {
  for (size_t pos = aText.find(aFrom); pos != std::string::npos;
       pos = aText.find(aFrom, pos + aTo.size())) {
    aText.replace(pos, aFrom.size(), aTo);
  }
  return aText;
}

// Each test gets its own fixture object and so its own working folder. A test puts its inputs
// there with copy() or writeFile(), starts the program there with run(), and reads the results
// back with written(). Several runs inside one test share the folder, so a file left by one run is
// still there for the next.
class CliAuto : public ::testing::Test {
 protected:
  CliAuto() {
    // The settings of the fixtures with every data column and unit wrong: --auto must not
    // depend on them.
    std::string ini = readFile(dataFile("cli/kvt.ini"));
    // The pairs are applied one after another to the same text, matching plain substrings and not
    // whole keys. No pair looks for what an earlier one has written, so none is undone. A pair
    // whose old value is not in kvt.ini changes nothing and reports nothing: if the values in that
    // fixture change, this list must follow, or wrong.ini is no longer wrong there.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"load_column=2", "load_column=3"},
             {"depth_column=3", "depth_column=1"},
             {"time_column=1", "time_column=2"},
             {"load_column_unit=2", "load_column_unit=0"},
             {"path_column=1", "path_column=4"},
             {"post_scan_column=5", "post_scan_column=2"},
             {"lateral_load_column=4", "lateral_load_column=5"}}) {
      ini = replaceAll(ini, from, to);
    }
    // Written for every test of the fixture, but it takes effect only where a test passes
    // --settings wrong.ini.
    writeFile(fWork.path() / "wrong.ini", ini);
  }

  // With aAs left empty the fixture keeps its own file name: "cli/indent.txt" becomes "indent.txt"
  // in the working folder. The copy throws if the target exists, so a test copies a fixture once
  // under one name.
  void copy(const std::string& aFixture, const std::string& aAs = "") {
    fs::copy_file(dataFile(aFixture),
                  fWork.path() / (aAs.empty() ? fs::path(aFixture).filename().string() : aAs));
  }

  // The program starts inside the working folder, which is why the tests pass bare file names and
  // expect bare names back on standard output.
  TCliRun run(std::vector<std::string> aArgs) {
    TCliLaunch launch;
    launch.workDir = fWork.path();
    launch.args = std::move(aArgs);
    return runCliProcess(launch);
  }

  std::string written(const std::string& aName) { return readFile(fWork.path() / aName); }

  TempDir fWork;
};

TEST_F(CliAuto, DetectedColumnsAndUnitsReplaceTheSettingsFile) {
  copy("cli/indent.txt");
  copy("cli/scratch.txt");
  const TCliRun r = run({"--auto", "--settings", "wrong.ini", "indent.txt", "scratch.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // One line for each curve file, in the order of the inputs. The suffix shows which kind was
  // detected: qvop for the indentation, qvskq for the scratch test.
  EXPECT_EQ(r.out, "indent.qvop\nscratch.qvskq\n");
  // The same files as with the right settings by hand.
  EXPECT_EQ(written("indent.qvop"), readFile(dataFile("cli/expected/indent_text.qvop")));
  EXPECT_EQ(written("scratch.qvskq"), readFile(dataFile("cli/expected/scratch.qvskq")));
}

TEST_F(CliAuto, ModeAndEverySetStillWin) {
  copy("cli/indent.txt");
  const TCliRun r =
      run({"--auto", "--settings", "wrong.ini", "--set", "depth_column_unit=2", "indent.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(written("indent.qvop").find("depthfactor=-6\r\n"), std::string::npos);  // µm
  // The mode is forced against the content: indent.txt holds an indentation, yet --mode
  // scratch-text must give a scratch file. Column 1 serves as the path, and the two channels the
  // file has no column for are set to 0, since wrong.ini would otherwise point them at columns 2
  // and 5.
  const TCliRun q = run({"--auto", "--settings", "wrong.ini", "--mode", "scratch-text", "--set",
                         "path_column=1", "--set", "path_column_unit=2", "--set",
                         "post_scan_column=0", "--set", "lateral_load_column=0", "indent.txt"});
  EXPECT_EQ(q.out, "indent.qvskq\n") << q.err;
}

TEST_F(CliAuto, UnrecognisedInputIsNamedAndTheOthersConvert) {
  // The titles "a" and "b" name no quantity, so --auto has nothing to go by, although the rows are
  // proper numbers.
  writeFile(fWork.path() / "plain.txt", "a\tb\n1\t2\n3\t4\n");
  copy("cli/indent.txt");
  const TCliRun r = run({"--auto", "--settings", "wrong.ini", "plain.txt", "indent.txt"});
  // One refused input is enough for status 1, even though the other one is converted and listed.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "indent.qvop\n");
  EXPECT_NE(r.err.find("kurvato-cli: 'plain.txt': layout not recognised, missing: "),
            std::string::npos)
      << r.err;
}

TEST_F(CliAuto, SkippedMeasurementsAreWarningsAndStrictMakesThemErrors) {
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    std::string out;
    std::string prefix;  // of the lines about the missing sheets
  };
  // The workbook lacks the sheets "Test 2" and "Test 4". Without an option that is an input error
  // and nothing is written; with --skip-missing the remaining curve is written and each missing
  // sheet is a warning; with --strict added the same two lines become errors.
  const std::vector<Case> cases{
      {{}, 1, "", "input error 12"},
      {{"--skip-missing"}, 0, "indent_series_missing Test 1.qvop\n", "warning: "},
      // --strict refuses the input before its curve files are written.
      {{"--skip-missing", "--strict"}, 1, "", "error: "},
  };
  copy("modes/indent_series_missing.xlsx");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args{"--settings", "{ini}", "--mode", "indent-series-excel"};
    // The "{ini}" in the list only holds the place of the path and is overwritten here, so the
    // program never sees it.
    args[1] = dataFile("cli/kvt.ini");
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("indent_series_missing.xlsx");
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    const fs::path written = fWork.path() / "indent_series_missing Test 1.qvop";
    // The file must exist exactly when the case expects a path on standard output.
    EXPECT_EQ(fs::exists(written), !c.out.empty());
    // The cases share one folder: without this the file written by the --skip-missing case would
    // still be there for the --strict case, which expects none.
    fs::remove(written);
    EXPECT_NE(r.err.find(c.prefix), std::string::npos) << r.err;
    if (c.prefix == "error: ") {
      EXPECT_NE(r.err.find("kurvato-cli: 'indent_series_missing.xlsx': --strict: 2 warnings "
                           "count as errors; nothing written\n"),
                std::string::npos)
          << r.err;
    }
    // The first case ends in the input error and is not checked for sheet names. In the other two
    // the same sentence is expected behind "warning: " or "error: ".
    if (c.prefix != "input error 12") {
      EXPECT_NE(r.err.find(c.prefix + "'indent_series_missing.xlsx' has no sheet named \"Test 2\""),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.prefix + "'indent_series_missing.xlsx' has no sheet named \"Test 4\""),
                std::string::npos)
          << r.err;
    }
  }
}

// blocks.txt: three indents, each a block with its own title line and "F h t" table. Curves 1
// and 2 state "EIT/(1-vs^2)" in GPa and "HIT" in N/mm² (Latin-1), curve 3 states none.
TEST_F(CliAuto, BlockResultLinesAreReadIntoEachCurveFile) {
  copy("cli/blocks.txt");
  const std::string ini = dataFile("cli/kvt.ini");  // types 200 GPa and 2.5 GPa, sample 0.3
  constexpr double kNy = 0.3;
  struct Curve {
    std::string file;
    double effectiveGPa, hardnessGPa;
  };
  // The file states the modulus already divided by (1-vs^2), so the value expected in the curve
  // file is multiplied back: 83.7 * (1 - 0.09) = 76.167 GPa for curve 1. Hardness goes from N/mm²
  // to GPa by a factor of 1e-3: 8553.6 becomes 8.5536. Curve 3 takes the typed 200 and 2.5 as they
  // are, without that conversion.
  const std::vector<Curve> curves{{"blocks Curve 1.qvop", 83.7 * (1 - kNy * kNy), 8553.6e-3},
                                  {"blocks Curve 2.qvop", 79.3 * (1 - kNy * kNy), 7797.1e-3},
                                  {"blocks Curve 3.qvop", 200, 2.5}};
  const std::vector<std::vector<std::string>> runs{
      {"--auto", "--settings", ini, "blocks.txt"},
      // Typed results standing in are no doubt about the data: --strict passes.
      {"--auto", "--strict", "--settings", ini, "blocks.txt"},
      // Without --auto, from the panel's columns, each curve asked for: the same results.
      {"--settings", ini, "--mode", "indent-text", "--each-curve", "--set", "load_column=1",
       "--set", "depth_column=2", "--set", "depth_column_unit=um", "--set", "time_column=3",
       "blocks.txt"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(testing::PrintToString(args));
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The runs write the same three names over each other, so a file's presence proves nothing
    // after the first run. This list shows that the present run wrote them.
    EXPECT_EQ(r.out, "blocks Curve 1.qvop\nblocks Curve 2.qvop\nblocks Curve 3.qvop\n");
    EXPECT_EQ(r.err,
              "note: 'blocks.txt': Curve 3 states no modulus and hardness: the typed results are "
              "used\n");
    for (const Curve& c : curves) {
      SCOPED_TRACE(c.file);
      const std::string text = written(c.file);
      // The tolerance is relative, one part in 1e9, so it allows for rounding but not for a value
      // taken from another curve.
      EXPECT_NEAR(curveFileValue(text, "effective_e_value"), c.effectiveGPa, 1e-9 * c.effectiveGPa);
      EXPECT_NEAR(curveFileValue(text, "hardness_value"), c.hardnessGPa, 1e-9 * c.hardnessGPa);
      // The factor is the power of ten of the unit, 9 for GPa, as depthfactor is -6 for µm. A
      // right number with a wrong factor would be off by orders of magnitude, so both are checked.
      EXPECT_EQ(curveFileValue(text, "hardness_factor"), 9);
    }
  }
}

// Typed results of 0 (as on a first start) are an input error only where a curve takes them:
// not when every curve states its own modulus and hardness.
TEST_F(CliAuto, TypedResultsAreNeededOnlyWhereACurveTakesThem) {
  std::string block;
  // Twelve rows of a load and unload cycle, 0.5 s apart. For i = 0 to 5 the factor f rises from 0
  // to 5/6; at i = 6 it is (11 - 6) / 5 = 1, the peak of 4 mN and 200 nm; at i = 11 the load is
  // back to 0. The depth falls by only 15 nm a row while unloading and ends at 200 - 75 = 125 nm,
  // so an impression remains.
  for (int i = 0; i < 12; ++i) {
    const double f = i < 6 ? i / 6.0 : (11 - i) / 5.0;
    block += std::to_string(i * 0.5) + "\t" + std::to_string(4 * f) + "\t" +
             std::to_string(i < 6 ? 200 * f : 200 - 15 * (i - 6)) + "\n";
  }
  const std::string head = "Time (s)\tLoad (mN)\tDepth (nm)\n";
  // The two indents state their results in different forms, one with tabs between name, value and
  // unit, the other as "HIT = 40 MPa" with spaces. Both must be read, or the zeros typed below
  // would be needed and the file refused.
  writeFile(fWork.path() / "stated.txt", "Indent 1\nHIT=\t42.484\tMPa\nEIT=\t120.5\tGPa\n" + head +
                                             block + "\nIndent 2\nHIT = 40 MPa\n" +
                                             "EIT = 110 GPa\n" + head + block);
  // Indent 2 has a title and a table but no results, so this curve has to fall back on the typed
  // values.
  writeFile(fWork.path() / "partly.txt", "Indent 1\nHIT=\t42.484\tMPa\nEIT=\t120.5\tGPa\n" + head +
                                             block + "\nIndent 2\n" + head + block);
  // These --set values replace the usable results of kvt.ini with zeros, so a conversion can
  // succeed only on what the file itself states.
  const std::vector<std::string> zero{"--auto",     "--settings", dataFile("cli/kvt.ini"),
                                      "--set",      "eff_emod=0", "--set",
                                      "hardness=0", "--set",      "red_emod=0"};
  auto args = [&](const std::string& aFile) {
    std::vector<std::string> a = zero;
    a.push_back(aFile);
    return a;
  };
  const TCliRun stated = run(args("stated.txt"));
  EXPECT_EQ(stated.exitCode, 0) << stated.err;
  EXPECT_EQ(stated.out, "stated Curve 1.qvop\nstated Curve 2.qvop\n");
  EXPECT_EQ(stated.err.find("input error"), std::string::npos) << stated.err;
  // Taken from the second indent, the one written with spaces: 40 MPa is 0.040 GPa.
  EXPECT_NEAR(curveFileValue(written("stated Curve 2.qvop"), "hardness_value"), 0.040, 1e-12);
  const TCliRun partly = run(args("partly.txt"));
  EXPECT_EQ(partly.exitCode, 1);
  // The first indent states its own results, yet it is not written either: one curve without
  // results refuses the whole file.
  EXPECT_EQ(partly.out, "");
  EXPECT_NE(partly.err.find("input error 2"), std::string::npos) << partly.err;
  EXPECT_NE(partly.err.find("input error 4"), std::string::npos) << partly.err;
}

// --strict fails on doubts about the data, not on the note that typed results stand in.
TEST_F(CliAuto, StrictCountsWarningsButNotNotes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> errLines;  // each a whole line of standard error
  };
  const std::string typedNote =
      "'indent.txt': the file holds no modulus and hardness: the typed results are used";
  const std::string loadAsTime =
      "'indent.txt': column 1, chosen as the load, is titled \"Time (s)\", which names the time";
  const std::string timeAsLoad =
      "'indent.txt': column 2, chosen as the time, is titled \"Load (mN)\", which names the load";
  // The cases come in pairs. The typed results give the same note and status 0 with or without
  // --strict, while a column titled as another quantity is a warning with status 0 and becomes an
  // error with status 1 under --strict, followed by a line with the count.
  const std::vector<Case> cases{
      {"TypedResultsOnly", {"--auto", "--strict", "indent.txt"}, 0, {"note: " + typedNote}},
      {"TypedResultsWithoutStrict", {"--auto", "indent.txt"}, 0, {"note: " + typedNote}},
      {"WrongQuantity",
       {"--set", "load_column=1", "--set", "time_column=2", "indent.txt"},
       0,
       {"warning: " + loadAsTime, "warning: " + timeAsLoad}},
      {"WrongQuantityStrict",
       {"--strict", "--set", "load_column=1", "--set", "time_column=2", "indent.txt"},
       1,
       {"error: " + loadAsTime, "error: " + timeAsLoad,
        "kurvato-cli: 'indent.txt': --strict: 2 warnings count as errors; nothing written"}},
      // Scratch channels likewise: the normal and lateral forces swapped.
      {"ScratchForcesSwapped",
       {"--mode", "scratch-text", "--set", "load_column=4", "--set", "lateral_load_column=2",
        "scratch.txt"},
       0,
       {"warning: 'scratch.txt': column 4, chosen as the normal force, is titled \"Lateral "
        "(mN)\", which names the lateral force",
        "warning: 'scratch.txt': column 2, chosen as the lateral force, is titled \"Normal "
        "(mN)\", which names the normal force"}},
      // Titles the inspection does not recognise give no warning.
      {"UnknownTitlesStrict",
       {"--strict", "--set", "load_column=1", "--set", "time_column=2", "untitled.txt"},
       0,
       {}},
  };
  copy("cli/indent.txt");
  copy("cli/scratch.txt");
  std::string untitled = readFile(dataFile("cli/indent.txt"));
  // Only the title line is exchanged, up to its line break. The numbers stay those of indent.txt,
  // so the titles alone decide whether a warning appears.
  untitled.replace(0, untitled.find('\n'), "A\tB\tC");
  writeFile(fWork.path() / "untitled.txt", untitled);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--settings", dataFile("cli/kvt.ini")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string lines;
    for (const std::string& line : c.errLines) lines += line + "\n";
    // The whole of standard error is compared, so an extra message or a changed order fails too.
    // An empty errLines demands that nothing at all is said.
    EXPECT_EQ(r.err, lines);
    // The curve file is written unless --strict refuses it, and then before writing it.
    EXPECT_EQ(r.out.empty(), c.exitCode != 0);
  }
}

// A series whose chosen position columns hold other quantities: each named with its title.
TEST_F(CliAuto, SummaryColumnsOfAnotherQuantityAreNamed) {
  copy("cli/indent_series.xlsx");
  // Columns 5 and 4 hold modulus and hardness in this summary. They contain valid numbers, so only
  // the titles can show that they are no positions; the conversion still goes through, with
  // warnings.
  const TCliRun r =
      run({"--settings", dataFile("cli/kvt.ini"), "--mode", "indent-series-excel", "--set",
           "x_pos_column=5", "--set", "y_pos_column=4", "indent_series.xlsx"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: 'indent_series.xlsx', sheet \"Results\": column 5, chosen as the x "
            "position, is titled \"Modulus\", which names the effective modulus\n"
            "warning: 'indent_series.xlsx', sheet \"Results\": column 4, chosen as the y "
            "position, is titled \"Hardness\", which names the hardness\n");
  // The fixture's own columns ("X", "Y") give none.
  const TCliRun ok = run({"--settings", dataFile("cli/kvt.ini"), "--mode", "indent-series-excel",
                          "--strict", "indent_series.xlsx"});
  // Run with --strict, so a single warning would already have changed the status.
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
}

TEST_F(CliAuto, DriftAndTemperatureAreNoPositions) {
  const std::string popin = realDataFile("g200-xls/Popin.xls");
  // The skip leaves the test at once, so a checkout without the real data reports it as skipped
  // and not as failed. The same holds for the other tests on real data.
  if (!fs::exists(popin)) GTEST_SKIP() << "real data missing";
  fs::copy_file(popin, fWork.path() / "Popin.xls");
  // Results: Test, Avg Modulus, Avg Hardness, Drift Correction, Time, Tip Name, Temperature.
  const TCliRun r = run({"--auto", "--strict", "--settings", dataFile("cli/kvt.ini"), "--set",
                         "x_pos_column=4", "--set", "y_pos_column=7", "Popin.xls"});
  EXPECT_EQ(r.exitCode, 1);
  // Columns count from 1: in the list of titles above, Drift Correction is the fourth and
  // Temperature the seventh. The columns given by --set are kept under --auto and are checked
  // against their titles; --strict turns the two findings into errors.
  EXPECT_NE(r.err.find("error: 'Popin.xls', sheet \"Results\": column 4, chosen as the x "
                       "position, is titled \"Drift Correction\", which names the drift\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("error: 'Popin.xls', sheet \"Results\": column 7, chosen as the y "
                       "position, is titled \"Temperature\", which names the temperature\n"),
            std::string::npos)
      << r.err;
}

// FS1.txt: ten blocks, each with its own "EIT/(1-vs^2)" and "HIT" lines. Each curve file holds
// its block's values, read here from the source lines in file order.
TEST_F(CliAuto, RealBlockExportGivesEachCurveItsOwnResults) {
  const std::string fs1 = realDataFile("fischerscope-txt/FS1.txt");
  if (!fs::exists(fs1)) GTEST_SKIP() << "real data missing";
  fs::copy_file(fs1, fWork.path() / "FS1.txt");
  std::vector<double> modulus, hardness;
  std::istringstream lines(readFile(fs1));
  for (std::string line; std::getline(lines, line);) {
    // The value is the last field of the line. The substring taken from here still begins with the
    // tab, which std::stod skips as white space.
    const size_t value = line.rfind('\t');
    if (value == std::string::npos) continue;
    if (line.rfind("EIT/(1-vs^2)\t[GPa]\t", 0) == 0)
      modulus.push_back(std::stod(line.substr(value)));
    // The prefix ends before the superscript of "mm²", so the comparison does not depend on how
    // the file encodes that character.
    if (line.rfind("HIT\t[N/mm", 0) == 0) hardness.push_back(std::stod(line.substr(value)));
  }
  // These are ASSERTs because the loop below reads ten entries of both lists: with fewer, the test
  // must stop here and not index past the end.
  ASSERT_EQ(modulus.size(), 10u);
  ASSERT_EQ(hardness.size(), 10u);
  const TCliRun r = run({"--auto", "--strict", "--settings", dataFile("cli/kvt.ini"), "FS1.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The blocks state their stage position without a unit: named, not guessed.
  EXPECT_EQ(r.err,
            "note: 'FS1.txt': 10 curves state their position without a unit (Curve 1: x 44.65, y "
            "6.01): the typed position is written in its place\n");
  constexpr double kNy = 0.3;  // kvt.ini's sample Poisson's ratio
  for (size_t i = 0; i < 10; ++i) {
    const std::string name = "FS1 Curve " + std::to_string(i + 1) + ".qvop";
    SCOPED_TRACE(name);
    const std::string text = written(name);
    EXPECT_NEAR(curveFileValue(text, "effective_e_value"), modulus[i] * (1 - kNy * kNy),
                1e-9 * modulus[i]);
    // The source is in N/mm² and the curve file in GPa, hence the division by 1000. The tolerance
    // is scaled from the undivided number, so 1e-12 here is again one part in 1e9 of the value
    // compared.
    EXPECT_NEAR(curveFileValue(text, "hardness_value"), hardness[i] / 1000, 1e-12 * hardness[i]);
  }
  EXPECT_NE(modulus[0], modulus[1]);  // the blocks differ, so a mix-up shows
}

// A series whose summary has no modulus column takes the typed modulus: a 0 there, as on a
// first start, is no one's input, so nothing gives the modulus and the file is refused naming
// the keys that do; a typed value is a note.
TEST_F(CliAuto, ATypedZeroStandingInForASummaryColumnIsRefused) {
  const std::string tungsten = realDataFile("kla-inview-xlsx/Tungsten_FrameStiffness.xlsx");
  if (!fs::exists(tungsten)) GTEST_SKIP() << "real data missing";
  fs::copy_file(tungsten, fWork.path() / "T.xlsx");
  const std::string refusal =
      "'T.xlsx': layout not recognised, still missing: modulus (the summary has no modulus "
      "column and none is typed: --set eff_emod=VALUE for every curve, or --set "
      "eff_emod_column=N for a column of the summary)";
  const std::string note =
      "note: 'T.xlsx': the summary sheet 'Results' has no modulus column: the typed results are "
      "used\n";
  // No settings file is named and the folder holds none, so the typed modulus stays at 0 unless
  // the loop sets it. Everything else is given here, which leaves the modulus as the one thing
  // that can be missing.
  const std::vector<std::string> common{"--auto", "--skip-missing", "--set", "ind_emod=1141",
                                        "--set",  "ind_ny=0.07",    "--set", "sample_ny=0.3",
                                        "--set",  "hardness=5"};
  // The refused run comes first, while the folder holds no curve files yet; the last check of the
  // loop relies on that.
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "modulus typed" : "modulus not typed");
    std::vector<std::string> args = common;
    if (typed) args.insert(args.end(), {"--set", "eff_emod=100"});
    args.push_back("T.xlsx");
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, typed ? 0 : 1) << r.err;
    EXPECT_EQ(r.err.find(refusal) != std::string::npos, !typed) << r.err;
    EXPECT_EQ(r.err.find(note) != std::string::npos, typed) << r.err;
    // Either the file under the workbook's name or a path on standard output counts as written;
    // the refused run must show neither.
    EXPECT_EQ(fs::exists(fWork.path() / "T.qvop") || !r.out.empty(), typed) << r.out;
  }
}

// A scratch file with the path and the normal force only: the channels it lacks are stored as
// zeros and warned about, unless a --set chooses for them.
TEST_F(CliAuto, ColumnsTheFileLacksAreNoDoubtOnceChosenFor) {
  writeFile(fWork.path() / "two.txt", "Path (um)\tNormal (mN)\n0\t1\n1\t2\n2\t3\n");
  const std::string lacks = "'two.txt': the file has no ";
  struct Case {
    const char* name;
    std::vector<std::string> sets;
    int exitCode;
    std::string err;
  };
  // Each --set to 0 takes one message away: three missing channels, then one, then none. The line
  // with the count follows, down to its singular form. kvt.ini is loaded in each case, but only a
  // --set counts as a choice.
  const std::vector<Case> cases{
      {"NoneChosen",
       {},
       1,
       "error: " + lacks + "lateral force column\n" + "error: " + lacks +
           "penetration depth column\n" + "error: " + lacks + "post scan column\n" +
           "kurvato-cli: 'two.txt': --strict: 3 warnings count as errors; nothing written\n"},
      {"TwoChosen",
       {"lateral_load_column=0", "post_scan_column=0"},
       1,
       "error: " + lacks + "penetration depth column\n" +
           "kurvato-cli: 'two.txt': --strict: 1 warning counts as an error; nothing written\n"},
      {"AllChosen", {"lateral_load_column=0", "post_scan_column=0", "depth_column=0"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--auto", "--strict", "--settings", dataFile("cli/kvt.ini")};
    for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
    args.push_back("two.txt");
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.exitCode == 0 ? "two.qvskq\n" : "");
    // The two refused cases stand before the one that writes, so a file found earlier could not be
    // a leftover.
    EXPECT_EQ(fs::exists(fWork.path() / "two.qvskq"), c.exitCode == 0);
  }
}

// The shapes a plain conversion must take as the panel's settings say, and what --auto and
// --each-sheet add: sheets beside the first, a file without time, empty position cells.
TEST_F(CliAuto, FirstSheetNoTimeAndEmptyPositions) {
  // One title row and three points; the point count checked at the end of the test is this 3.
  const TSheetRows curve{{"Time (s)", "Load (mN)", "Depth (nm)"},
                         {"0.5", "1", "10"},
                         {"1", "2", "20"},
                         {"1.5", "1", "15"}};
  const TSheetRows chart{{"X", "Y"}, {"1", "2"}};
  // The sheet "Results" stands between the two curve sheets and holds no curve, so it must be
  // neither converted by --each-sheet nor named in the note about further curves.
  writeTableWorkbook(fWork.path() / "sheets.xls",
                     {{"Test 5", curve}, {"Results", {{"Test"}, {"5"}, {"6"}}}, {"Test 6", curve}});
  writeTableWorkbook(fWork.path() / "chart.xls", {{"A", curve}, {"B", curve}, {"Chart", chart}});
  // Column 2 has an empty cell in one row and the text "n/a" in the other. Both count as no
  // number, which makes the two rows of the warning; the first is row 2 because the titles are row
  // 1.
  writeTableWorkbook(fWork.path() / "series.xls", {{"Results",
                                                    {{"Test", "X", "Y", "Hardness", "Modulus"},
                                                     {"1", "", "2", "2.5", "200"},
                                                     {"2", "n/a", "4", "3", "210"}}},
                                                   {"Test 1", curve},
                                                   {"Test 2", curve}});
  writeFile(fWork.path() / "dl.txt", "Depth (nm)\tLoad (mN)\n10\t1\n20\t2\n15\t1\n");
  const std::vector<std::string> materials{"--set", "ind_emod=1141", "--set", "ind_ny=0.07",
                                           "--set", "sample_ny=0.3", "--set", "eff_emod=100",
                                           "--set", "hardness=2"};
  // These fit the three-column sheets. For dl.txt, whose depth is in column 1 and which has no
  // time, the case adds its own --set behind them, and the later one wins.
  const std::vector<std::string> columns{"--set", "time_column=1",       "--set", "load_column=2",
                                         "--set", "load_column_unit=mN", "--set", "depth_column=3",
                                         "--set", "depth_column_unit=nm"};
  const std::string positions =
      "warning: 'series.xls': 2 rows of the summary sheet have no number in column 2 (x "
      "position), the first row 2; 0 is written there\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string errPart;
  };
  // Where errPart is empty, standard error is not checked: an empty string is found in any text.
  // Those cases rest on the status and the list of files.
  const std::vector<Case> cases{
      {"plain: first sheet only",
       {"--mode", "indent-excel", "sheets.xls"},
       0,
       "sheets.qvop\n",
       "note: 'sheets.xls': the first sheet is converted; sheet \"Test 6\" holds curves too"},
      {"each sheet",
       {"--mode", "indent-excel", "--each-sheet", "sheets.xls"},
       0,
       "sheets Test 5.qvop\nsheets Test 6.qvop\n",
       ""},
      {"auto: sheets of one layout",
       {"--auto", "chart.xls"},
       0,
       "chart A.qvop\nchart B.qvop\n",
       "note: 'chart.xls': sheet \"Chart\" is not converted"},
      {"time none",
       {"--set", "time_column=0", "--set", "depth_column=1", "dl.txt"},
       0,
       "dl.qvop\n",
       ""},
      {"auto: no time column",
       {"--auto", "dl.txt"},
       0,
       "dl.qvop\n",
       "note: 'dl.txt': the file has no time column: the time is written as zeros\n"},
      {"empty positions",
       {"--mode", "indent-series-excel", "series.xls"},
       0,
       "series Test 1.qvop\nseries Test 2.qvop\n",
       positions},
      {"empty positions, strict",
       {"--strict", "--mode", "indent-series-excel", "series.xls"},
       1,
       "",
       "error: 'series.xls': 2 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = materials;
    // The name of a case is more than a label: one that begins with "auto" is run without the
    // column settings, so that --auto has to find them. Renaming a case can change its arguments.
    if (std::string(c.name).rfind("auto", 0) != 0) {
      args.insert(args.end(), columns.begin(), columns.end());
      args.insert(args.end(), {"--set", "x_pos_column=2", "--set", "y_pos_column=3", "--set",
                               "hardness_column=4", "--set", "eff_emod_column=5"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
  // Zeros where the position cells are empty or text, the time of dl.txt likewise.
  EXPECT_NE(written("series Test 1.qvop").find("x_pos=0\r\ny_pos=2\r\n"), std::string::npos);
  // These files come from the case without --strict; the strict one after it writes nothing and
  // leaves them as they were.
  EXPECT_NE(written("series Test 2.qvop").find("x_pos=0\r\ny_pos=4\r\n"), std::string::npos);
  // Both dl.txt cases write this name, so what is read here is the result of the later one, under
  // --auto.
  EXPECT_NE(written("dl.qvop").find("time_0=0\r\n"), std::string::npos);
  // The first sheet's curve, under the workbook's name.
  EXPECT_EQ(curveFileValue(written("sheets.qvop"), "point_count"), 3);
}

}  // namespace
}  // namespace kvt::test
