// SPDX-License-Identifier: GPL-3.0-or-later
// kurvato-cli as a script uses it: the commands, output control (--output-dir, --no-clobber,
// --dry-run, --quiet, --no-settings), --auto with the user's settings first, and --profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cliProcess.h"
#include "testSupport.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// Runs the program in a scratch folder that already holds indent.txt and kvt.ini, then checks the
// exit status, both output streams and the files left behind. GoogleTest builds a new fixture
// object for each test, so a file written or changed by one test is not seen by the next. Within a
// test the folder is shared by successive runs, so tests remove a curve file before a later check
// depends on its absence. Many tests first take the bytes of a plain conversion as their reference
// and compare the run with options against them.
class CliCommandLine : public ::testing::Test {
 protected:
  CliCommandLine() {
    fs::copy_file(dataFile("cli/indent.txt"), fWork.path() / "indent.txt");
    fs::copy_file(dataFile("cli/kvt.ini"), fWork.path() / "kvt.ini");
  }

  // Launches the program inside the scratch folder, so relative inputs and the paths it prints are
  // relative to that folder. An aEnv given by the caller replaces the default map instead of
  // adding to it, so such a caller must repeat LC_ALL=C to keep it.
  TCliRun run(std::vector<std::string> aArgs,
              std::map<std::string, std::string> aEnv = {{"LC_ALL", "C"}}) {
    TCliLaunch launch;
    launch.workDir = fWork.path();
    launch.args = std::move(aArgs);
    launch.env = std::move(aEnv);
    return runCliProcess(launch);
  }

  fs::path at(const std::string& aName) const { return fWork.path() / aName; }

  // The curve file a plain conversion with kvt.ini writes beside indent.txt, then removed.
  std::string plainCurveFile() {
    // Checked with EXPECT because ASSERT macros need a function that returns void. The bytes are
    // read before the file is removed, and the removal lets callers test later whether indent.qvop
    // was written.
    const TCliRun plain = run({"indent.txt"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    std::string bytes = readFile(at("indent.qvop"));
    fs::remove(at("indent.qvop"));
    return bytes;
  }

  // Members are constructed before the constructor body runs, so the folder exists when the two
  // files are copied into it.
  TempDir fWork;
};

TEST_F(CliCommandLine, OutputDirWritesTheSameFileUnderTheSameName) {
  const std::string plain = plainCurveFile();
  fs::create_directory(at("out"));
  const TCliRun r = run({"--output-dir", "out", "indent.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "out/indent.qvop\n");
  EXPECT_FALSE(fs::exists(at("indent.qvop")));
  EXPECT_EQ(readFile(at("out/indent.qvop")), plain);

  // A folder that does not exist ends with status 2, like the usage errors, not with the 1 of a
  // failed conversion.
  const TCliRun missing = run({"--output-dir", "nowhere", "indent.txt"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("'nowhere': no such folder"), std::string::npos) << missing.err;
}

TEST_F(CliCommandLine, OutputDirRefusesInputsOfOneNameFromTwoFoldersBeforeWriting) {
  fs::create_directories(at("a"));
  fs::create_directories(at("b"));
  fs::create_directories(at("out"));
  fs::copy_file(at("indent.txt"), at("a/indent.txt"));
  fs::copy_file(at("indent.txt"), at("b/indent.txt"));
  // All three inputs would become out/indent.qvop. The message names the first two that collide,
  // and the empty folder checked below shows that the first input was not converted before the
  // clash was found.
  const TCliRun r = run({"-o", "out", "indent.txt", "a/indent.txt", "b/indent.txt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("'indent.txt' and 'a/indent.txt'"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(at("out")));
  // One folder under two spellings is no conflict.
  fs::copy_file(at("indent.txt"), at("a/other.txt"));
  const TCliRun same = run({"-o", "out", "a/indent.txt", "./a/../a/other.txt"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
}

TEST_F(CliCommandLine, NoClobberLeavesAnExistingFileAndNamesIt) {
  // The three bytes "old" cannot be mistaken for a curve, so reading them back shows that the file
  // was neither replaced nor cut short.
  writeFile(at("indent.qvop"), "old");
  const TCliRun r = run({"--no-clobber", "indent.txt"});
  EXPECT_EQ(r.exitCode, 1);
  // Standard output lists only files that were written, so a refused one leaves it empty.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("'indent.qvop' exists"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(at("indent.qvop")), "old");
  fs::remove(at("indent.qvop"));
  EXPECT_EQ(run({"-n", "indent.txt"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(at("indent.qvop")));
}

TEST_F(CliCommandLine, DryRunListsWhatWouldBeWrittenAndWritesNothing) {
  const TCliRun r = run({"--dry-run", "indent.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "indent.qvop\n");
  EXPECT_FALSE(fs::exists(at("indent.qvop")));
  // The two entries are indent.txt and kvt.ini from the constructor. Counting them also catches a
  // stray file under another name; copying a further file in the constructor means changing this
  // number.
  EXPECT_EQ(std::distance(fs::directory_iterator(fWork.path()), fs::directory_iterator()), 2);
}

// A dry run makes every check the real run makes and ends as it would: the same paths, the
// same messages, the same exit status; only the files are left as they were.
TEST_F(CliCommandLine, DryRunEndsAsTheRealRunWould) {
  writeFile(at("indent.csv"), readFile(at("indent.txt")));
  writeFile(at("x.qvop"), readFile(at("indent.txt")));
  writeFile(at("titled.txt"), "Time (s)\tLoad (mN)\tDepth (nm)\n0\t0\t0\n1\t2\t3\n2\t4\t6\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool existing;  // indent.qvop exists before the run
    int exitCode;
  } cases[] = {
      {"plain", {"indent.txt"}, false, 0},
      {"no-clobber and an existing curve file", {"-n", "indent.txt"}, true, 1},
      {"two inputs write one curve file", {"indent.txt", "indent.csv"}, false, 1},
      {"an input named like its curve file", {"x.qvop"}, false, 1},
      {"strict and a warning",
       {"--strict", "--set", "load_column=1", "--set", "time_column=2", "titled.txt"},
       false,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = [&] {
      std::map<std::string, std::string> files;
      for (const auto& e : fs::directory_iterator(fWork.path())) {
        files[e.path().filename().string()] = readFile(e.path());
      }
      return files;
    };
    if (c.existing) writeFile(at("indent.qvop"), "[curve]\r\n");
    const auto before = folder();
    std::vector<std::string> dryArgs{"--dry-run"};
    dryArgs.insert(dryArgs.end(), c.args.begin(), c.args.end());
    const TCliRun dry = run(dryArgs);
    EXPECT_EQ(folder(), before);
    const TCliRun real = run(c.args);
    EXPECT_EQ(real.exitCode, c.exitCode) << real.err;
    EXPECT_EQ(dry.exitCode, real.exitCode) << dry.err;
    EXPECT_EQ(dry.out, real.out);
    EXPECT_EQ(dry.err, real.err);
    for (const char* written : {"indent.qvop", "titled.qvop"}) fs::remove(at(written));
  }
}

TEST_F(CliCommandLine, NoSettingsIgnoresTheSettingsFileOfTheFolder) {
  const TCliRun r = run({"--no-settings", "indent.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("input error 7: The indenter modulus must be greater than zero.\nhint: "
                       "--set ind_emod=1141"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(run({"--no-settings", "--settings", "kvt.ini", "indent.txt"}).exitCode, 2);
}

TEST_F(CliCommandLine, QuietKeepsErrorsOnly) {
  // Under --auto the file's missing results give a note; --quiet drops it, not the paths.
  const TCliRun loud = run({"--auto", "indent.txt"});
  ASSERT_EQ(loud.exitCode, 0) << loud.err;
  // Without a note in the first run, the empty standard error of the quiet run would prove
  // nothing.
  EXPECT_NE(loud.err.find("note: "), std::string::npos);
  const TCliRun quiet = run({"--auto", "-q", "indent.txt"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, loud.out);
}

TEST_F(CliCommandLine, CommandsOnTheOneParser) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string outPart;  // "" where standard output is empty
    std::string errPart;
  };
  const Case cases[] = {
      {{"convert", "indent.txt"}, 0, "indent.qvop\n", ""},
      // Only the first argument names a command.
      {{"indent.txt", "inspect"}, 1, "indent.qvop\n", "'inspect': cannot open"},
      {{"list-keys", "--set", "ind_ny=0.25"}, 0, "\nind_ny                     0.25 ", ""},
      {{"--settings", "kvt.ini", "--list-keys", "--set", "sample_ny=0.2"},
       0,
       "\nsample_ny                  0.2 ",
       ""},
      {{"list-keys", "indent.txt"}, 2, "", "list-keys takes no INPUT"},
      {{"inspect", "--set", "x=1", "indent.txt"}, 2, "", "inspect: unknown option '--set'"},
      {{"inspect", "--json", "indent.txt"}, 0, "\"schema\": 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const TCliRun r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.outPart.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_NE(r.out.find(c.outPart), std::string::npos) << r.out;
    }
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    fs::remove(at("indent.qvop"));
  }
}

// Under --auto the command line's mode and keys come first; the file is refused only for what
// they leave open, each missing key named.
TEST_F(CliCommandLine, AutoTakesTheUsersColumnsForAHeaderlessFile) {
  const std::string plain = plainCurveFile();
  // indent.txt without its title line.
  const std::string titled = readFile(at("indent.txt"));
  writeFile(at("bare.txt"), titled.substr(titled.find('\n') + 1));
  const std::vector<std::string> columns = {
      "--set", "time_column=1",        "--set", "load_column=2",
      "--set", "depth_column=3",       "--set", "load_column_unit=mN",
      "--set", "depth_column_unit=nm", "--set", "time_column_unit=s"};
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errPart;
  };
  const Case cases[] = {
      {{}, 1, "missing: a conversion mode (give --mode MODE or --profile NAME)"},
      {{"--mode", "indent-text"},
       1,
       "still missing: load column (no title names the load; columns 1, 2 and 3 hold numbers: "
       "--set load_column=1, 2 or 3), depth column (no title names the depth; columns 1, 2 and "
       "3 hold numbers: --set depth_column=1, 2 or 3)"},
      // A unit nothing states is asked for, never taken from the settings.
      {{"--mode", "indent-text", "--set", "load_column=2", "--set", "depth_column=3"},
       1,
       "still missing: load unit (--set load_column_unit=mN; kN, N, mN, µN, nN): the file "
       "states none for column 2, depth unit"},
      {{"--mode", "indent-text", "--set", "load_column=2", "--set", "depth_column=3", "--set",
        "load_column_unit=mN", "--set", "depth_column_unit=nm", "--set", "time_column=1"},
       1,
       "still missing: time unit (--set time_column_unit=s; s, ms, µs): the file states none "
       "for column 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--auto", "bare.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
  std::vector<std::string> args{"--auto", "--mode", "indent-text", "bare.txt"};
  args.insert(args.end(), columns.begin(), columns.end());
  const TCliRun r = run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The same curve as the titled file converted plainly, apart from the source named in it.
  const std::string bare = readFile(at("bare.qvop"));
  EXPECT_EQ(bare.substr(0, bare.find("\n[")), plain.substr(0, plain.find("\n[")));
}

// A time the mode could go without is still read in a unit: where the file states none or one
// the panel lacks ("min", "h"), --auto asks for it rather than read it in the settings' unit.
TEST_F(CliCommandLine, AutoAsksForATimeUnitItCannotTake) {
  // Seven rows of time, load and depth: the load climbs to 3 at depth 110 and falls back to 0 at
  // depth 80, so the data has a loading and an unloading part.
  const std::string rows =
      "0\t0\t0\n0.01\t1\t40\n0.02\t2\t80\n0.03\t3\t110\n0.04\t2\t100\n"
      "0.05\t1\t90\n0.06\t0\t80\n";
  struct Case {
    const char* timeTitle;
    std::vector<std::string> args;
    int exitCode;
    std::string errPart;  // "" where nothing is asked
  };
  const Case cases[] = {
      {"Time (min)", {}, 1, "still missing: time unit (--set time_column_unit="},
      {"Time (h)", {}, 1, "or --set time_column=0 to leave the time out"},
      {"Time (min)", {"--set", "time_column=0"}, 0, ""},
      {"Time (min)", {"--set", "time_column_unit=s"}, 0, ""},
      {"Time (s)", {}, 0, ""},
  };
  for (const Case& c : cases) {
    writeFile(at("minutes.txt"), std::string(c.timeTitle) + "\tLoad (mN)\tDepth (nm)\n" + rows);
    std::vector<std::string> args{"--auto", "minutes.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args) + " " + c.timeTitle);
    const TCliRun r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // A refused file must leave no curve, so existence has to agree with status 0. The removal at
    // the end of each pass keeps one row's curve from being counted for the next.
    EXPECT_EQ(fs::exists(at("minutes.qvop")), c.exitCode == 0);
    if (!c.errPart.empty()) {
      EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
    fs::remove(at("minutes.qvop"));
  }
}

TEST_F(CliCommandLine, ProfilesOfTheUserAndShipped) {
  // The folder's settings with wrong columns: only the profile makes the conversion right.
  const std::string plain = plainCurveFile();
  std::string ini = readFile(at("kvt.ini"));
  ini.replace(ini.find("load_column=2"), 13, "load_column=3");
  ini.replace(ini.find("depth_column=3"), 14, "depth_column=2");
  writeFile(at("kvt.ini"), ini);
  const std::string profile =
      "[profile]\ndescription=test\n[settings]\nload_column=2\ndepth_column=3\n";
  fs::create_directories(at("data/profiles"));
  writeFile(at("data/profiles/shipped-one.ini"), profile);
  fs::create_directories(at("config/Kurvato/profiles"));
  writeFile(at("config/Kurvato/profiles/mine.ini"), profile);
  const std::map<std::string, std::string> env = {{"LC_ALL", "C"},
                                                  {"XDG_CONFIG_HOME", at("config").string()}};

  for (const char* name : {"shipped-one", "mine"}) {
    SCOPED_TRACE(name);
    const TCliRun r = run({"--profile", name, "indent.txt"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(at("indent.qvop")), plain);
    fs::remove(at("indent.qvop"));
  }
  const TCliRun unknown = run({"--profile", "other", "indent.txt"}, env);
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("no such profile (known: mine, "), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find(", shipped-one"), std::string::npos) << unknown.err;

  // list-profiles: the user's first, then the shipped ones of the folder and those beside the
  // program (found from the build tree as from an installed program), each with the mode it
  // sets.
  const TCliRun list = run({"list-profiles"}, env);
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const std::regex user("\nmine +user +- +test\n");
  const std::regex shipped("\nshipped-one +shipped +- +test\n");
  const std::regex beside("\nhysitron-txt +shipped +indent-text +Hysitron[^\n]*\n");
  EXPECT_TRUE(std::regex_search(list.out, user)) << list.out;
  EXPECT_TRUE(std::regex_search(list.out, shipped)) << list.out;
  EXPECT_TRUE(std::regex_search(list.out, beside)) << list.out;
  EXPECT_LT(list.out.find("\nmine "), list.out.find("\nhysitron-txt "));
}

}  // namespace
}  // namespace kvt::test
