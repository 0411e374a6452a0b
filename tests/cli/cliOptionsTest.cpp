// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of kurvato-cli in process: option parsing, the mode the settings select, the
// panel values from settings and options, the error display and the progress lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cliOptions.h"
#include "cli/cliRunner.h"
#include "errors/standardErrorHandler.h"
#include "modes/panelSettings.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

// Each row gives the arguments without the program's name and what the parser must make of them.
// Nothing is opened here, so the file names are free.
TEST(CliParse, AcceptedForms) {
  struct TCase {
    // One element per word as the shell would pass it, so a value containing a space would need no
    // quoting.
    std::vector<std::string> args;
    TCliAction action;
    int mode;  // -1: not given
    // Keys and values as text, in the order given; the parser neither knows the keys nor checks
    // the values, which is left to buildPanelValues.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> inputs;
  };
  // The mode numbers are positions in cliModeNames(): 0 is indent-text, 2 indent-series-excel, 4
  // indent-excel and 6 scratch-excel. In the last row "--settings" takes "--mode" as its value, so
  // no mode is set and the number stays -1. "--set=y_pos==2" is cut at the first "=" after the
  // key, which leaves "=2" as the value.
  const std::vector<TCase> table = {
      {{"a.txt"}, TCliAction::convert, -1, {}, {"a.txt"}},
      {{"--mode", "scratch-excel", "a.xlsx", "b.xlsx"},
       TCliAction::convert,
       6,
       {},
       {"a.xlsx", "b.xlsx"}},
      {{"--mode=indent-series-excel", "a.xlsx"}, TCliAction::convert, 2, {}, {"a.xlsx"}},
      // The last --mode wins; --set keeps command-line order and splits at the first "=".
      {{"--mode", "indent-qvf", "--set", "x_pos=1", "--set=y_pos==2", "--mode", "indent-excel",
        "f"},
       TCliAction::convert,
       4,
       {{"x_pos", "1"}, {"y_pos", "=2"}},
       {"f"}},
      // After "--" everything is an input; a lone "-" is an input too.
      {{"--", "--help", "-"}, TCliAction::convert, -1, {}, {"--help", "-"}},
      {{"--help"}, TCliAction::help, -1, {}, {}},
      {{"--version", "a.txt"}, TCliAction::version, -1, {}, {"a.txt"}},
      {{"--version", "--help"}, TCliAction::help, -1, {}, {}},
      {{"-h"}, TCliAction::help, -1, {}, {}},
      // Options may follow the inputs; --set takes exactly one value per occurrence.
      {{"a.txt", "--mode", "indent-text", "--set", "x_pos=1", "y_pos=2"},
       TCliAction::convert,
       0,
       {{"x_pos", "1"}},
       {"a.txt", "y_pos=2"}},
      // The value of an option may look like an option; numbers after "--" are inputs.
      {{"--settings", "--mode", "--", "-5", "-x"}, TCliAction::convert, -1, {}, {"-5", "-x"}},
  };
  for (const auto& c : table) {
    // Adds the arguments of the row to each failure message, since the line number is the same for
    // all rows.
    SCOPED_TRACE(testing::PrintToString(c.args));
    TCliOptions options;
    std::string error;
    // ASSERT leaves the whole test, not just the row: the fields of options mean nothing after a
    // failed parse, and the rows behind it are not run.
    ASSERT_TRUE(parseCommandLine(c.args, options, error)) << error;
    EXPECT_EQ(options.action, c.action);
    // Turns a missing mode into -1, which cannot be mistaken for a mode because the positions
    // start at 0.
    EXPECT_EQ(options.modeIndex.value_or(-1), c.mode);
    EXPECT_EQ(options.settings, c.settings);
    EXPECT_EQ(options.inputs, c.inputs);
  }
}

// The words people try: help [COMMAND], COMMAND --help, version, list-profiles.
TEST(CliParse, CommandsAndTheirHelp) {
  // An empty helpTopic stands for the general help. Both word orders, "help inspect" and "inspect
  // --help", must lead to the same action and topic. In "--help a.txt" the input is no topic, so
  // the general help is expected.
  const struct {
    std::vector<std::string> args;
    TCliAction action;
    std::string helpTopic;
  } table[] = {
      {{"help"}, TCliAction::help, ""},
      {{"help", "inspect"}, TCliAction::help, "inspect"},
      {{"help", "list-profiles"}, TCliAction::help, "list-profiles"},
      {{"inspect", "--help"}, TCliAction::help, "inspect"},
      {{"convert", "--help"}, TCliAction::help, "convert"},
      {{"list-keys", "-h"}, TCliAction::help, "list-keys"},
      {{"list-profiles", "--help"}, TCliAction::help, "list-profiles"},
      {{"version", "--help"}, TCliAction::help, "version"},
      {{"--help", "a.txt"}, TCliAction::help, ""},
      {{"version"}, TCliAction::version, ""},
      {{"list-profiles"}, TCliAction::listProfiles, ""},
      // Only the first word names a command, and a file of that name is no command.
      {{"a.txt", "help"}, TCliAction::convert, ""},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TCliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(c.args, options, error)) << error;
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.helpTopic, c.helpTopic);
  }
  // Each command's help is its own, with its own options and examples.
  std::set<std::string> texts;
  // Runs over the program's own list, so a new command is checked without touching this test; it
  // needs its own help text and at least one example.
  for (const std::string& command : cliCommandNames()) {
    SCOPED_TRACE(command);
    const std::string text = commandHelpText(command);
    EXPECT_NE(text.find("Usage: kurvato-cli"), std::string::npos);
    // Without this the loop below would pass for a command that has no examples at all.
    ASSERT_FALSE(cliExamples(command).empty());
    for (const TCliExample& example : cliExamples(command)) {
      // The example must stand in the help word for word, which keeps the list of examples and the
      // printed text from drifting apart.
      EXPECT_NE(text.find(example.command), std::string::npos) << example.command;
    }
    texts.insert(text);
  }
  // The set drops equal texts, so the sizes agree only if no two commands share the same help.
  EXPECT_EQ(texts.size(), cliCommandNames().size());
  // A sample of the separation: list-keys must not advertise an option that belongs to converting,
  // while the next line requires the part it does explain.
  EXPECT_EQ(commandHelpText("list-keys").find("--dry-run"), std::string::npos);
  EXPECT_NE(commandHelpText("list-keys").find("--set KEY=VALUE"), std::string::npos);
  EXPECT_NE(commandHelpText("").find("Examples:"), std::string::npos);
}

// The first parse fixes the defaults that apply when no option is given: effective modulus,
// hardness, and surface detection not kept. The later ones change each choice, once with the value
// as a separate word and once with "=".
TEST(CliParse, ResultRowChoicesAndSurfaceSwitch) {
  TCliOptions options;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"f"}, options, error));
  EXPECT_TRUE(options.effectiveModulus);
  EXPECT_EQ(options.contactInput, TContactInput::hardness);
  EXPECT_FALSE(options.keepSurfaceDetection);
  ASSERT_TRUE(parseCommandLine(
      {"--modulus", "reduced", "--contact", "area", "--keep-surface-detection", "f"}, options,
      error));
  EXPECT_FALSE(options.effectiveModulus);
  EXPECT_EQ(options.contactInput, TContactInput::area);
  EXPECT_TRUE(options.keepSurfaceDetection);
  // The same options object is parsed into again, and only the contact choice is checked this
  // time.
  ASSERT_TRUE(parseCommandLine({"--contact=radius", "f"}, options, error));
  EXPECT_EQ(options.contactInput, TContactInput::radius);
}

// The messages are compared in full, without the "kurvato-cli: " in front and the "Try ..." line
// behind that the running program adds on standard error.
TEST(CliParse, UsageErrors) {
  // The rows also settle which rule wins. "--help" does not hide a later wrong mode or missing
  // value, and "-5" is an option here although it is an input after "--". A value is cut off
  // before an unknown option is named, so "--bogus=3" is reported as "--bogus". Names are
  // case-sensitive, and a hint appears only if a known name is near: "--frobnicate" gets none.
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{}, "no INPUT given"},
      {{"--mode", "indent-text"}, "no INPUT given"},
      {{"--settings"}, "option '--settings' needs a value"},
      {{"-x", "f"}, "unknown option '-x'"},
      {{"--Mode", "indent-text", "f"}, "unknown option '--Mode'\nhint: did you mean '--mode'?"},
      // Mistyped commands and options: the nearest name in a hint of its own.
      {{"inspct", "f"}, "unknown command 'inspct'\nhint: did you mean 'inspect'?"},
      {{"lsit-profiles"}, "unknown command 'lsit-profiles'\nhint: did you mean 'list-profiles'?"},
      {{"--dry-rn", "f"}, "unknown option '--dry-rn'\nhint: did you mean '--dry-run'?"},
      {{"--no-clober", "f"}, "unknown option '--no-clober'\nhint: did you mean '--no-clobber'?"},
      {{"inspect", "--jsno", "f"},
       "inspect: unknown option '--jsno'\nhint: did you mean '--json'?"},
      {{"--frobnicate", "f"}, "unknown option '--frobnicate'"},
      {{"help", "lst-keys"}, "help: unknown command 'lst-keys'\nhint: did you mean 'list-keys'?"},
      {{"help", "inspect", "convert"}, "help takes one COMMAND at most, got 'convert'"},
      {{"version", "a.txt"}, "version takes no argument, got 'a.txt'"},
      {{"list-profiles", "--hepl"},
       "list-profiles takes no argument, got '--hepl'\nhint: did you mean '--help'?"},
      {{"--modulus", "Effective", "f"},
       "--modulus expects 'effective' or 'reduced', got 'Effective'"},
      {{"--contact", "depth", "f"},
       "--contact expects 'hardness', 'area' or 'radius', got 'depth'"},
      {{"--keep-surface-detection=0", "f"}, "option '--keep-surface-detection' takes no value"},
      {{"--set", "=1", "f"}, "--set expects KEY=VALUE, got '=1'"},
      {{"--mode"}, "option '--mode' needs a value"},
      {{"f", "--contact"}, "option '--contact' needs a value"},
      {{"--help=1"}, "option '--help' takes no value"},
      {{"--version=yes", "f"}, "option '--version' takes no value"},
      {{"--bogus=3", "f"}, "unknown option '--bogus'"},
      {{"-5", "f"}, "unknown option '-5'"},
      {{"--help", "--mode", "indent", "f"},
       "unknown mode 'indent' (expected one of indent-text, indent-qvf, indent-series-excel, "
       "indent-series-excel-text, indent-excel, scratch-text, scratch-excel, "
       "scratch-series-excel)"},
      {{"--help", "--settings"}, "option '--settings' needs a value"},
  };
  for (const auto& [args, message] : table) {
    SCOPED_TRACE(testing::PrintToString(args));
    // Fresh for each row, so nothing from an earlier failed parse can influence the next.
    TCliOptions options;
    std::string error;
    EXPECT_FALSE(parseCommandLine(args, options, error));
    EXPECT_EQ(error, message);
  }
}

// The names and the objects from createModes() are two lists joined by position alone, so
// inserting or moving a mode in one of them without the other must fail here.
TEST(CliModes, NamesMapToTheModeList) {
  // Every name maps back to its own index, and the index picks the mode of that kind.
  const auto modes = createModes();
  // Must hold before the loop, which uses positions of modes to index the names; a shorter list of
  // names would be read past its end.
  ASSERT_EQ(cliModeNames().size(), modes.size());
  for (size_t i = 0; i < modes.size(); ++i) {
    const std::string& name = cliModeNames()[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(cliModeIndex(name), static_cast<int>(i));
    // rfind with position 0 can match at the start only, so this tests for the prefix "indent-".
    EXPECT_EQ(modes[i]->isIndentationMode(), name.rfind("indent-", 0) == 0);
    // Both conditions are needed: scratch-series-excel has "series" in its name, yet it is no
    // indentation mode and must not use the result columns.
    EXPECT_EQ(modes[i]->usesResultColumns(),
              name.find("series") != std::string::npos && modes[i]->isIndentationMode());
  }
  // Names must match completely; the start of several valid names is not enough and gives -1.
  EXPECT_EQ(cliModeIndex("indent"), -1);
}

// The type flag chooses between indentation and scratch first, and the mode flags of that type
// decide afterwards. So mode_scr_single_excel alone still gives indent-text, because the type is
// left at indentation.
TEST(CliModes, DefaultModeFromSettings) {
  // Keys set on top of the settings defaults, and the mode the desktop program starts with.
  const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>>
      table = {
          {{}, "indent-text"},
          {{{"mode_ind_single_qvf", "1"}}, "indent-qvf"},
          {{{"mode_ind_single_excel", "1"}}, "indent-excel"},
          {{{"mode_ind_series_excel", "1"}}, "indent-series-excel"},
          {{{"mode_ind_series_excel_text", "1"}}, "indent-series-excel-text"},
          {{{"measurement_scratch", "1"}}, "scratch-text"},
          {{{"measurement_scratch", "1"}, {"mode_scr_series_excel", "1"}}, "scratch-series-excel"},
          {{{"mode_scr_single_excel", "1"}}, "indent-text"},
          // No checked mode of the chosen type: the start mode stays.
          {{{"measurement_scratch", "1"}, {"mode_scr_single_text", "0"}}, "indent-text"},
          {{{"mode_ind_single_text", "0"}}, "indent-text"},
          // Both type flags off: the window treats that as scratch.
          {{{"measurement_indentation", "0"}, {"mode_scr_single_excel", "1"}}, "scratch-excel"},
      };
  for (const auto& [keys, mode] : table) {
    SCOPED_TRACE(mode);
    // Starts from the defaults for every row, so a flag set by one row does not reach the next.
    TPanelValues values;
    // Applied in the order of the row, through the same function for each key, so a misspelled key
    // in the table stops the test with its error text.
    for (const auto& [key, text] : keys) {
      std::string error;
      ASSERT_TRUE(applyPanelSetting(values, key, text, error)) << error;
    }
    // at() checks the range: a negative index turns into a huge size_t and throws instead of
    // reading outside the list.
    EXPECT_EQ(cliModeNames().at(static_cast<size_t>(defaultModeIndex(values))), mode);
  }
}

// Follows one key through the layers: eff_emod is 200 in the file, 300 after the first --set and
// 310.5 after the second, which must be the result. The second --set writes the key in capitals,
// so keys are matched without regard to case.
TEST(CliPanelValues, SettingsFileThenSetThenOptions) {
  TempDir dir;
  // Two checked indentation modes in the file: the later key wins, as in the window.
  writeFile(dir.file("my.ini"),
            "[settings]\r\neff_emod=200\r\nload_column=25\r\nmode_ind_single_text=1\r\n"
            "mode_ind_series_excel=1\r\n");
  TCliOptions options;
  std::string error;
  ASSERT_TRUE(parseCommandLine(
      {"--settings", dir.file("my.ini"), "--set", "eff_emod=300", "--set", "EFF_EMOD=310.5",
       "--modulus", "reduced", "--contact", "radius", "--keep-surface-detection", "f"},
      options, error));
  TPanelValues values;
  // Reads the file named by --settings and lays the --set pairs and the other options over it; a
  // false result would leave the reason in error.
  ASSERT_TRUE(buildPanelValues(options, values, error)) << error;
  EXPECT_EQ(values.effEmod, 310.5);
  // A value from a file is brought into range, 25 becoming 20, whereas a --set outside the range
  // is refused.
  EXPECT_EQ(values.loadColumn, 20);  // clamped into the spin box range while loading
  EXPECT_EQ(values.sampleNy, 0);     // settings default
  EXPECT_FALSE(values.effectiveModulusInput);
  EXPECT_EQ(values.contactInput, TContactInput::radius);
  // The panel value has the opposite sense of the option: keeping the detection means not removing
  // it.
  EXPECT_FALSE(values.removeSurfaceDetection);
  EXPECT_EQ(cliModeNames()[static_cast<size_t>(defaultModeIndex(values))], "indent-series-excel");
}

// These command lines are well formed, so parsing must accept them; the fault shows only when the
// panel values are built. That is the line between the two steps: parseCommandLine looks at the
// form, buildPanelValues at files, keys and ranges.
TEST(CliPanelValues, RejectedSettings) {
  // Declared before the table because the expected messages contain its paths. none.ini is not
  // created, and the folder itself serves as a path that exists but is no regular file.
  TempDir dir;
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"--settings", dir.file("none.ini"), "f"},
       "cannot read settings file '" + dir.file("none.ini") + "': No such file or directory"},
      {{"--settings", dir.path().string(), "f"},
       "cannot read settings file '" + dir.path().string() + "': not a regular file"},
      {{"--set", "ind_ny=0.6", "f"},
       "--set ind_ny=0.6: invalid value \"0.6\" for \"ind_ny\": expected a number from 0 to "
       "0.5 (indenter Poisson's ratio, material constant (diamond: 0.07); e.g. --set "
       "ind_ny=0.07)"},
      {{"--set", "sample_ny=abc", "f"},
       "--set sample_ny=abc: invalid value \"abc\" for \"sample_ny\": expected a number from 0 "
       "to 0.5 (sample Poisson's ratio, material constant (steel: 0.3); e.g. --set "
       "sample_ny=0.3)"},
      {{"--set", "measurement_scratch=2", "f"},
       "--set measurement_scratch=2: invalid value \"2\" for \"measurement_scratch\": expected "
       "0 or 1 (measurement type scratch (--mode sets it); e.g. --set measurement_scratch=0)"},
  };
  for (const auto& [args, message] : table) {
    SCOPED_TRACE(testing::PrintToString(args));
    TCliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(args, options, error)) << error;
    TPanelValues values;
    EXPECT_FALSE(buildPanelValues(options, values, error));
    // The full text is compared, so a change to a key's description, range or example has to be
    // carried over to this table.
    EXPECT_EQ(error, message);
  }
}

// Each line of the box stays the box's line; what to type follows on a "hint: " line, and an
// error about one input is led by a line naming it.
TEST(CliErrorDisplay, BoxTextWithMessageOnItsOwnLine) {
  // The space before the first line break belongs to the box's own text and is kept. This error
  // has no hint line, as no setting would clear it.
  const std::string box13 =
      "input error 13: Error during loading data from text file: \nMessage: bad\nx\n";
  const std::string box4 =
      "input error 4: The hardness must be greater than zero.\n"
      "hint: --set hardness=5 --set hardness_unit=GPa; 0 to 1e9; the sample's value, never "
      "detected\n";
  // An empty input stands for errors about the settings as a whole, which get no leading line.
  for (const std::string input : {"", "dir/x.txt"}) {
    SCOPED_TRACE(input);
    std::ostringstream stream;
    TStreamMessageDialog dialog(stream, input);
    // The box separates its lines with "\n\r"; on the stream each such pair must become a single
    // "\n", and a newline must follow the last line.
    dialog.displayInputError(13, "Error during loading data from text file: \n\rMessage: bad\n\rx");
    dialog.displayInputError(4, "The hardness must be greater than zero.");
    // The lead is expected before each error, not once per dialog, so that every message can be
    // matched to its input when several are converted.
    const std::string lead = input.empty() ? "" : "kurvato-cli: 'dir/x.txt':\n";
    EXPECT_EQ(stream.str(), lead + box13 + lead + box4);
  }
}

// The folder is shared by both passes, so the second one meets the a.qvop written by the first and
// must still count it as written.
TEST(CliRun, ProgressLinePerInputWhenAsked) {
  TempDir dir;
  // Only a.txt exists; b.txt is passed without being created, to have one success and one failure
  // in the same run.
  std::filesystem::copy_file(dataFile("cli/indent.txt"), dir.path() / "a.txt");
  const TPanelValues values = loadPanelSettings(dataFile("cli/kvt.ini"));
  const auto modes = createModes();
  for (const bool progress : {false, true}) {
    SCOPED_TRACE(progress);
    std::ostringstream out;
    std::ostringstream err;
    TStandardErrorHandler handler(std::make_shared<TStreamMessageDialog>(err));
    // Mode 0 is indent-text, which fits the copied fixture.
    const int status = runConversions(*modes[0], values, {dir.file("a.txt"), dir.file("b.txt")},
                                      out, err, progress);
    // One failed input is enough for the failed status, even though the other was converted.
    EXPECT_EQ(status, kCliExitFailed);
    // Standard output lists the curve file alone in both passes; progress goes to standard error,
    // so a script reading the paths is not disturbed by it.
    EXPECT_EQ(out.str(), dir.file("a.qvop") + "\n");
    std::string expected =
        "kurvato-cli: '" + dir.file("b.txt") + "': cannot open: No such file or directory\n";
    // The order matters: the error about b.txt comes after the line for a.txt and before its own
    // "failed" line. The counter runs over all inputs, failed ones included.
    if (progress) {
      expected = "[1/2] " + dir.file("a.txt") + ": 1 curve file(s) written\n" + expected +
                 "[2/2] " + dir.file("b.txt") + ": failed\n";
    }
    EXPECT_EQ(err.str(), expected);
  }
}

// A standard output that takes nothing (a full disk, a closed pipe) fails the run with a
// message on standard error, whatever the command.
TEST(CliRun, FailedWriteToStandardOutputIsReported) {
  // Stands in for a full disk without needing one. Both ways into a stream buffer are closed:
  // overflow refuses single characters and xsputn takes none of a longer text, and the stream
  // marks itself as failed in either case.
  struct TRefusingBuffer : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  };
  TempDir dir;
  std::filesystem::copy_file(dataFile("cli/indent.txt"), dir.path() / "a.txt");
  // One command for each kind of output: a short text, a list, the report on a file and the paths
  // of converted files. The last one must fail as well, since its list of written files did not
  // reach the caller.
  const std::vector<std::vector<std::string>> commands = {
      {"--version"},
      {"--list-keys"},
      {"inspect", dir.file("a.txt")},
      {"--settings", dataFile("cli/kvt.ini"), dir.file("a.txt")},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    // A new buffer and stream for each command, because the failed state of a stream stays set.
    // The buffer is declared first so that it outlives the stream, which keeps just a pointer to
    // it.
    TRefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(runCli(args, out, err, false), kCliExitFailed);
    // The exact text also demands that the failure be reported once, not for each line that could
    // not be written.
    EXPECT_EQ(err.str(), "kurvato-cli: cannot write to standard output\n");
  }
}

}  // namespace
}  // namespace kvt::test
