// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli end to end: the built program run in a scratch folder on the fixtures of
// tests/data/cli, its exit status, standard output and error, and the curve files it writes
// compared byte for byte with the golden files in tests/data/cli/expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <locale>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// A fixture of tests/data/cli copied into the work folder under another name, or the same.
struct TFixture {
  // Path below tests/data/cli, resolved by cliData; the test reads it again after the run to check
  // that the copy was left alone.
  std::string source;
  // Path relative to the work folder. A sub-folder in it must also be listed in the case's
  // folders, because fs::copy_file makes no parent folders: "exports/indent_series_text.xlsx"
  // needs "exports".
  std::string target;
};
// A curve file the run must write (and list on standard output, in this order), with its
// golden file in tests/data/cli/expected.
struct TWritten {
  // Relative to the work folder and spelled exactly as the program prints it, since the same text
  // serves as the line on standard output, the file to read and the entry in the folder listing.
  std::string path;
  // Two outputs may share a golden file: indent.txt copied as second.txt must give a second.qvop
  // equal to indent_text.qvop, so the content may not depend on the input's name.
  std::string golden;
};

// One row of the table: the first fields and the last two prepare the run, the ones between say
// what it must give. The rows use designated initializers, which must follow the order of
// declaration, so a new field has to be named in the rows at the place where it is declared here.
struct TCliCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and consist of
  // letters, digits and underscores.
  std::string name;
  std::vector<TFixture> fixtures;
  std::vector<std::string> args;  // "{data}" stands for the fixture folder
  // In the table 0 is a full success, 1 a failed input check or a failed input, and 2 a command
  // line or settings file that was refused.
  int exitCode = 0;
  // Also filled for runs that fail, with the files finished before or after the failed input; left
  // empty, it demands an empty standard output and no new file.
  std::vector<TWritten> written;
  // The whole standard error, "{work}" standing for the full path of the work folder; an
  // ECMAScript pattern when errIsPattern.
  std::string err;
  // The pattern has to cover the whole text, with literal dots escaped. The "{work}" marker is
  // replaced for plain texts only, so a pattern matches a path with something like [^\n]* instead.
  bool errIsPattern = false;
  // Made one level at a time, so a parent must come before its child. A folder bearing the name of
  // an output file is also how a case makes that file unwritable, whatever rights the user running
  // the test has.
  std::vector<std::string> folders;  // folders made in the work folder before the fixtures
  // Handed to the launch as it is; an empty value means that the case asks for no limit.
  std::optional<long> fileSizeLimit;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TCliCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const TCliCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Golden files go through here too, with "expected/" in front of the name.
std::string cliData(const std::string& aName) { return dataFile("cli/" + aName); }

TFixture same(const std::string& aName) { return {aName, aName}; }
const TFixture kSettings = same("kvt.ini");

// Each input error names the keys that clear it, their range and an example.
const std::string kError1 =
    "input error 1: All selected columns for the indentation measurement data must have a "
    "different column index.\n"
    "hint: --set load_column=2 --set depth_column=1 --set time_column=3; different columns, 1 "
    "to 20; time_column=0: none; or --auto to find them from the titles\n";
// The checks are gathered into one report rather than stopping at the first, and the numbers have
// gaps: with the default choice of modulus and hardness, 3, 5 and 6 do not appear. A run without
// settings prints kError1 directly before this text.
const std::string kErrors2To9 =
    "input error 2: The effective modulus must be greater than zero.\n"
    "hint: --set eff_emod=200 --set eff_emod_unit=GPa; 0 to 1e9; the sample's value, never "
    "detected\n"
    "input error 4: The hardness must be greater than zero.\n"
    "hint: --set hardness=5 --set hardness_unit=GPa; 0 to 1e9; the sample's value, never "
    "detected\n"
    "input error 7: The indenter modulus must be greater than zero.\n"
    "hint: --set ind_emod=1141 --set ind_emod_unit=GPa; 0 to 1e9; a material constant, never "
    "detected\n"
    "input error 8: The indenter Poisson's ratio must be greater than zero.\n"
    "hint: --set ind_ny=0.07; 0 to 0.5; a material constant, never detected\n"
    "input error 9: The sample Poisson's ratio must be greater than zero.\n"
    "hint: --set sample_ny=0.3; 0 to 0.5; a material constant, never detected\n";
// Ends the errors about the shape of the command line, such as an unknown option or a missing
// INPUT. A rejected key or value of --set and an unreadable settings file are reported without it.
const std::string kTryHelp = "Try 'kurvato-cli --help' for more information.\n";

// The table names only the fields a case needs; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<TCliCase> cases() {
  // Failures are staged with ordinary files. In FileSizeLimitKeepsOldFile, no_data.txt is copied
  // as indent.qvop to play an older curve file; the limit of 100 makes the write fail, and the
  // fixture check afterwards shows that the old content survived. In UnwritableSecondFileOfSeries
  // a folder blocks "Test 2", while "Test 1" must still be written and listed. Cases without
  // "--mode" also test that the mode is taken from kvt.ini.
  return {
      // One fixture per mode, with the settings file of the current folder.
      {.name = "IndentText",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--mode", "indent-text", "indent.txt"},
       .written = {{"indent.qvop", "indent_text.qvop"}}},
      {.name = "IndentQvf",
       .fixtures = {kSettings, same("indent.qvf")},
       .args = {"--mode", "indent-qvf", "indent.qvf"},
       .written = {{"indent.qvop", "indent_qvf.qvop"}}},
      {.name = "IndentExcel",
       .fixtures = {kSettings, same("indent_single.xlsx")},
       .args = {"--mode", "indent-excel", "indent_single.xlsx"},
       .written = {{"indent_single.qvop", "indent_single.qvop"}}},
      {.name = "IndentSeriesExcel",
       .fixtures = {kSettings, same("indent_series.xlsx")},
       .args = {"--mode", "indent-series-excel", "indent_series.xlsx"},
       .written = {{"indent_series Test 1.qvop", "indent_series Test 1.qvop"},
                   {"indent_series Test 2.qvop", "indent_series Test 2.qvop"}}},
      {.name = "IndentSeriesExcelText",
       .fixtures = {kSettings, same("indent_series_text.xlsx"), same("probe_1.txt"),
                    same("probe_2.txt")},
       .args = {"--mode", "indent-series-excel-text", "indent_series_text.xlsx"},
       .written = {{"probe_1.qvop", "probe_1.qvop"}, {"probe_2.qvop", "probe_2.qvop"}}},
      // A relative workbook in a sub-folder: the missing text file is named by its full path.
      {.name = "IndentSeriesExcelTextMissingFileFullPath",
       .fixtures = {kSettings, {"indent_series_text.xlsx", "exports/indent_series_text.xlsx"}},
       .args = {"--mode", "indent-series-excel-text", "./exports/indent_series_text.xlsx"},
       .exitCode = 1,
       .err = "kurvato-cli: './exports/indent_series_text.xlsx':\n"
              "input error 14: Text file does not exist: \n"
              "Message: {work}/exports/probe_1.txt\n"
              "hint: --skip-missing converts the measurements that are present\n",
       .folders = {"exports"}},
      {.name = "IndentSeriesExcelTextHeadingOnly",
       .fixtures = {kSettings, same("indent_series_text_empty.xlsx")},
       .args = {"--mode", "indent-series-excel-text", "indent_series_text_empty.xlsx"},
       .exitCode = 1,
       .err = "kurvato-cli: 'indent_series_text_empty.xlsx':\n"
              "input error 12: Error during loading data from sheet: \n"
              "Message: 'indent_series_text_empty.xlsx': no row of the summary sheet named an "
              "existing measurement\n"},
      {.name = "ScratchText",
       .fixtures = {kSettings, same("scratch.txt")},
       .args = {"--mode", "scratch-text", "scratch.txt"},
       .written = {{"scratch.qvskq", "scratch.qvskq"}}},
      {.name = "ScratchExcel",
       .fixtures = {kSettings, same("scratch_single.xlsx")},
       .args = {"--mode", "scratch-excel", "scratch_single.xlsx"},
       .written = {{"scratch_single.qvskq", "scratch_single.qvskq"}}},
      {.name = "ScratchSeriesExcel",
       .fixtures = {kSettings, same("scratch_series.xlsx")},
       .args = {"--mode", "scratch-series-excel", "scratch_series.xlsx"},
       .written = {{"scratch_series Test 01.qvskq", "scratch_series Test 01.qvskq"},
                   {"scratch_series Test 2.qvskq", "scratch_series Test 2.qvskq"}}},

      // Options over the settings.
      {.name = "ExplicitSettingsFileAndModeFromSettings",
       .fixtures = {same("scratch.txt")},
       .args = {"--settings", "{data}/kvt.ini", "--set", "measurement_scratch=1", "scratch.txt"},
       .written = {{"scratch.qvskq", "scratch.qvskq"}}},
      {.name = "KeepSurfaceDetection",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--mode", "indent-text", "--keep-surface-detection", "indent.txt"},
       .written = {{"indent.qvop", "indent_text_keep.qvop"}}},
      {.name = "ReducedModulusAndContactRadius",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--modulus", "reduced", "--contact=radius", "--set", "cont_radius=0.5",
                "indent.txt"},
       .written = {{"indent.qvop", "indent_text_reduced_radius.qvop"}}},
      {.name = "SeveralInputsInOrder",
       .fixtures = {kSettings, same("indent.txt"), {"indent.txt", "second.txt"}},
       .args = {"second.txt", "indent.txt"},
       .written = {{"second.qvop", "indent_text.qvop"}, {"indent.qvop", "indent_text.qvop"}}},

      // Input checks: reported before any file is read.
      {.name = "InputChecksWithoutSettingsFile",
       .fixtures = {same("indent.txt")},
       .args = {"--mode", "indent-text", "indent.txt"},
       .exitCode = 1,
       .err = kError1 + kErrors2To9},
      {.name = "InputChecksOfSeriesMode",
       .fixtures = {kSettings, same("indent_series.xlsx")},
       .args = {"--mode", "indent-series-excel", "--set", "y_pos_column=2", "--set",
                "hardness_column=5", "indent_series.xlsx"},
       .exitCode = 1,
       .err = "input error 10: The selected columns for the modulus and the contact "
              "size/hardness must have a different column index.\n"
              "hint: --set eff_emod_column=2 --set hardness_column=3; different columns, 1 to "
              "20; 0: the typed value; or --auto to find them from the titles\n"
              "input error 11: The selected columns for the x-and y-position must have a "
              "different column index.\n"
              "hint: --set x_pos_column=4 --set y_pos_column=5; different columns, 1 to 20; 0: "
              "none; or --auto to find them from the titles\n"},
      {.name = "InputCheckStopsBeforeMissingInput",
       .fixtures = {kSettings},
       .args = {"--set", "time_column=2", "missing.txt"},
       .exitCode = 1,
       .err = kError1},

      // Failed inputs: the others are still converted.
      {.name = "MissingInputAmongSeveral",
       .fixtures = {kSettings, same("indent.txt"), {"indent.txt", "second.txt"}},
       .args = {"indent.txt", "missing.txt", "second.txt"},
       .exitCode = 1,
       .written = {{"indent.qvop", "indent_text.qvop"}, {"second.qvop", "indent_text.qvop"}},
       .err = "kurvato-cli: 'missing.txt': cannot open: No such file or directory\n"},
      {.name = "ConversionErrorAmongSeveral",
       .fixtures = {kSettings, same("no_data.txt"), same("indent.txt")},
       .args = {"no_data.txt", "indent.txt"},
       .exitCode = 1,
       .written = {{"indent.qvop", "indent_text.qvop"}},
       .err = "kurvato-cli: 'no_data\\.txt':\n"
              "input error 13: Error during loading data from text file: \n"
              "Message: [^\n]*no_data\\.txt[^\n]*\n",
       .errIsPattern = true},
      {.name = "UnwritableOutput",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"indent.txt"},
       .exitCode = 1,
       .err = "kurvato-cli: [^\n]*'indent\\.qvop': Is a directory\n",
       .errIsPattern = true,
       .folders = {"indent.qvop"}},
      {.name = "UnwritableSecondFileOfSeries",
       .fixtures = {kSettings, same("indent_series.xlsx")},
       .args = {"--mode", "indent-series-excel", "indent_series.xlsx"},
       .exitCode = 1,
       .written = {{"indent_series Test 1.qvop", "indent_series Test 1.qvop"}},
       .err = "kurvato-cli: [^\n]*'indent_series Test 2\\.qvop': Is a directory\n",
       .errIsPattern = true,
       .folders = {"indent_series Test 2.qvop"}},
      {.name = "FileSizeLimitKeepsOldFile",
       .fixtures = {kSettings, same("indent.txt"), {"no_data.txt", "indent.qvop"}},
       .args = {"indent.txt"},
       .exitCode = 1,
       .err = "kurvato-cli: [^\n]*'indent\\.qvop': File too large\n",
       .errIsPattern = true,
       .fileSizeLimit = 100},

      // Usage errors: nothing is read or written.
      {.name = "UnknownOption",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--bogus", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: unknown option '--bogus'\n" + kTryHelp},
      {.name = "NoInput",
       .fixtures = {kSettings},
       .args = {"--mode", "indent-text"},
       .exitCode = 2,
       .err = "kurvato-cli: no INPUT given\n" + kTryHelp},
      {.name = "UnknownMode",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--mode", "indent", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: unknown mode 'indent' (expected one of indent-text, indent-qvf, "
              "indent-series-excel, indent-series-excel-text, indent-excel, scratch-text, "
              "scratch-excel, scratch-series-excel)\n" +
              kTryHelp},
      {.name = "SetValueOutOfRange",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--set", "load_column=21", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: --set load_column=21: invalid value \"21\" for \"load_column\": "
              "expected a column from 1 to 20 (column of the load (scratch: normal force); e.g. "
              "--set load_column=2)\n"},
      {.name = "SetUnitIndexOutOfList",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--set", "time_column_unit=3", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: --set time_column_unit=3: invalid value \"3\" for "
              "\"time_column_unit\": expected a unit index from 0 to 2 (unit of the time column: "
              "s, ms, \xC2\xB5s; e.g. --set time_column_unit=s)\n"},
      {.name = "SetUnknownKey",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--set", "load_colum=2", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: --set load_colum=2: unknown settings key \"load_colum\"\n"
              "hint: did you mean 'load_column'? ('kurvato-cli list-keys' lists the keys)\n"},
      {.name = "SetWithoutValue",
       .fixtures = {kSettings, same("indent.txt")},
       .args = {"--set", "load_column", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: --set expects KEY=VALUE, got 'load_column'\n" + kTryHelp},
      {.name = "MissingSettingsFile",
       .fixtures = {same("indent.txt")},
       .args = {"--settings", "none.ini", "indent.txt"},
       .exitCode = 2,
       .err = "kurvato-cli: cannot read settings file 'none.ini': No such file or directory\n"},
  };
}
#pragma GCC diagnostic pop

// Builds the expected standard output: each path ends with a newline, the last one included, and
// an empty list gives an empty text, which is what a run that writes nothing must print.
std::string joinLines(const std::vector<TWritten>& aWritten) {
  std::string text;
  for (const auto& w : aWritten) text += w.path + "\n";
  return text;
}

// Replaces the first occurrence only, so a text may hold a marker once; a text without the marker
// comes back unchanged. That lets the caller pass every argument and every plain error text
// through without asking first.
std::string replaceMarker(const std::string& aText, const std::string& aMarker,
                          const std::string& aValue) {
  std::string text = aText;
  const auto pos = text.find(aMarker);
  // The test for npos is needed because std::string::replace throws std::out_of_range for a
  // position beyond the end.
  if (pos != std::string::npos) text.replace(pos, aMarker.size(), aValue);
  return text;
}

// A function of one argument, as std::transform needs below. "{data}/kvt.ini" becomes the full
// path of the fixture, which the program can open although it runs in another folder.
std::string replaceData(const std::string& aArg) {
  return replaceMarker(aArg, "{data}", dataFile("cli"));
}

// Empty because the state of a case lies in its parameter and in the locals of the test body; the
// class ties the test body to the table instantiated below.
class CliEndToEnd : public ::testing::TestWithParam<TCliCase> {};

// Runs one row from start to end: prepare a fresh work folder, launch the program in it, compare
// status and streams, then compare the folder with what the row allows. The later checks use
// EXPECT, so one run reports a wrong status together with the wrong text and files that go with
// it.
TEST_P(CliEndToEnd, ExitStatusStreamsAndFiles) {
  const TCliCase& c = GetParam();
  TempDir work;
  // Folders come first, since a fixture may be copied into one of them.
  for (const auto& d : c.folders) fs::create_directory(work.path() / d);
  // copy_file throws when the target already exists, so two fixtures with the same target, or one
  // named like a prepared folder, end the case before the program is started.
  for (const auto& f : c.fixtures) fs::copy_file(cliData(f.source), work.path() / f.target);

  TCliLaunch launch;
  // The program starts in the work folder, which is why relative inputs and a kvt.ini found in the
  // current folder work, and why the expected paths can be relative.
  launch.workDir = work.path();
  // The order of the arguments is kept, as it decides the order of conversion and of the lines on
  // standard output.
  std::transform(c.args.begin(), c.args.end(), std::back_inserter(launch.args), replaceData);
  launch.fileSizeLimit = c.fileSizeLimit;
  const TCliRun run = runCliProcess(launch);

  EXPECT_EQ(run.exitCode, c.exitCode);
  // An exact comparison: a path in another order, a missing newline or a stray message on standard
  // output fails the case.
  EXPECT_EQ(run.out, joinLines(c.written));
  if (c.errIsPattern) {
    // regex_match demands that the pattern cover the whole text, so an extra line fails. The text
    // is streamed because EXPECT_TRUE alone would report no more than a false value.
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err))) << run.err;
  } else {
    // canonical resolves symbolic links in the temporary path. A program asking for its current
    // folder gets the resolved path, so on a system where /tmp is a link the unresolved name would
    // not match.
    EXPECT_EQ(run.err, replaceMarker(c.err, "{work}", fs::canonical(work.path()).string()));
  }

  // Exactly the fixtures, the prepared folders and the written files are there afterwards;
  // the fixtures (an old curve file among them) are untouched.
  std::set<std::string> expected;
  for (const auto& f : c.fixtures) {
    expected.insert(f.target);
    // Read after the run, so an input or settings file changed by the program fails here, and so
    // does an older curve file that was truncated before a failed write.
    EXPECT_EQ(readFile(work.path() / f.target), readFile(cliData(f.source))) << f.target;
  }
  // The walk below reports folders as well as files, so the prepared folders have to be expected
  // too.
  for (const auto& d : c.folders) expected.insert(d);
  for (const auto& w : c.written) {
    expected.insert(w.path);
    // The bytes are compared, so line endings and the number of digits count as much as the
    // values.
    EXPECT_EQ(readFile(work.path() / w.path), readFile(cliData("expected/" + w.golden))) << w.path;
  }
  std::set<std::string> present;
  // Walks into sub-folders, so a temporary file left behind by a failed write is found next to the
  // inputs in "exports" as well.
  for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
    // Takes the work folder off the path by text alone, giving "exports/indent_series_text.xlsx",
    // the same form as the targets and written paths.
    present.insert(entry.path().lexically_relative(work.path()).string());
  }
  // Comparing sets makes the unspecified order of the directory walk irrelevant and catches both
  // surplus and missing entries.
  EXPECT_EQ(present, expected);
}

// Gives names such as Table/CliEndToEnd.ExitStatusStreamsAndFiles/IndentText, so a single case can
// be picked with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Table, CliEndToEnd, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<TCliCase>& aInfo) {
                           return aInfo.param.name;
                         });

TEST(CliEndToEndInfo, VersionIsMajorMinorPatchOfTheBuild) {
  TempDir work;
  TCliLaunch launch;
  launch.workDir = work.path();
  launch.args = {"--version"};
  const TCliRun run = runCliProcess(launch);
  // The build's four-part version without its last part.
  const std::string full = KVT_PROJECT_VERSION;
  const std::string expected = full.substr(0, full.rfind('.'));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "kurvato-cli " + expected + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliEndToEndInfo, HelpNamesEveryModeAndTheSeparatorRule) {
  TempDir work;
  TCliLaunch launch;
  launch.workDir = work.path();
  // A mode and an input stand around --help on purpose. indent.txt is not copied into the work
  // folder, so an exit status of 0 also shows that help is given without opening the input.
  launch.args = {"--mode", "indent-text", "--help", "indent.txt"};
  const TCliRun run = runCliProcess(launch);
  EXPECT_EQ(run.exitCode, 0);
  // Looks for the words anywhere in the text, so the help may be reworded or laid out anew as long
  // as they remain.
  for (const char* word : {"indent-text", "indent-qvf", "indent-excel", "indent-series-excel",
                           "indent-series-excel-text", "scratch-text", "scratch-excel",
                           "scratch-series-excel", "LC_ALL", "decimal separator"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

// The written numbers follow the user's locale: a locale with a decimal comma gives commas.
TEST(CliEndToEndInfo, DecimalSeparatorOfTheLocale) {
  // The separator follows the locale's name even where the locale is not installed.
  const char* commaLocale = "de_DE.UTF-8";

  TempDir work;
  fs::copy_file(cliData("kvt.ini"), work.path() / "kvt.ini");
  fs::copy_file(cliData("indent.txt"), work.path() / "indent.txt");
  TCliLaunch launch;
  launch.workDir = work.path();
  launch.args = {"indent.txt"};
  // LC_ALL takes precedence over LANG and the other LC_ variables, so the result does not depend
  // on the locale of the user who runs the tests.
  launch.env = {{"LC_ALL", commaLocale}};
  const TCliRun run = runCliProcess(launch);
  // Stops here on failure, with the program's own message, since without a successful run there is
  // no curve file worth comparing.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string expected = readFile(cliData("expected/indent_text.qvop"));
  // Derives the expected file from the golden one with points: 0.5 becomes 0,5. Every point is
  // exchanged, so this relies on the golden file using points for nothing but decimals.
  std::replace(expected.begin(), expected.end(), '.', ',');
  EXPECT_EQ(readFile(work.path() / "indent.qvop"), expected);
}

}  // namespace
}  // namespace kvt::test
