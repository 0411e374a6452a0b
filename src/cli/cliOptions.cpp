// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliOptions.h"
#include "cli/inspectCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "cli/settingsKeys.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "modes/profileFiles.h"

#ifndef KVT_VERSION_TEXT
// The build may define KVT_VERSION_TEXT itself. This value stands in when it does not. It has to
// be a string literal, because cliVersionText appends it to a std::string.
#define KVT_VERSION_TEXT "0.0.0"
#endif

namespace kvt {

namespace {

// A value an option cannot take; the text is the whole message.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Flags that ask for something other than a conversion. The parser just stores them.
// parseCommandLine turns them into aOptions.action after the whole line is parsed, so their
// position among the other options does not matter.
struct TActionFlags {
  bool help = false;
  bool version = false;
  bool listKeys = false;
};

// wrapped breaks lines by kHelpWidth, and kHelpColumn is where descriptions start in the option
// and command lists. A first part longer than kHelpColumn minus 2 characters moves its description
// to the next line.
constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 20;

// Joins the names of all modes from the mode table, with aPrefix before each name and aSeparator
// between two of them. The --mode help and its error message both use it, so a mode added to the
// table shows up in both without an edit here.
std::string modeList(const char* aSeparator, const char* aPrefix) {
  std::string list;
  for (const TModeInfo* mode : modesInIndexOrder()) {
    list += (list.empty() ? "" : aSeparator) + std::string(aPrefix) + mode->cliName;
  }
  return list;
}

// The option's synopsis and description travel in the parser's description, split at the
// first tab, so that --help and the manual page read the one table.
std::string docText(const std::string& aSynopsis, const std::string& aDescription) {
  // docOf cuts at the first tab, so a synopsis must not hold a tab itself. A tab in the
  // description would survive, because the cut happens once.
  return aSynopsis + '\t' + aDescription;
}

// The reverse of docText: "--json\tprint ..." gives the synopsis "--json" and the description
// "print ...". A description without a tab is kept whole with an empty synopsis.
TOptionDoc docOf(const CLI::Option& aOption) {
  const std::string& text = aOption.get_description();
  const auto tab = text.find('\t');
  if (tab == std::string::npos) return {std::string(), text};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// Every option of the convert command (also given without naming it) and of list-keys,
// once: its names, what it stores in aOptions, its synopsis and description. Values are
// checked as they are read; a bad one throws TUsageError.
void defineOptions(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions) {
  // An option with one value per occurrence; aStore sees every occurrence in order.
  const auto valued = [&](const std::string& aNames, const std::string& aSynopsis,
                          const std::string& aHelp,
                          std::function<void(const std::string&)> aStore) {
    // take_all lets an option be repeated, and allow_extra_args(false) limits each occurrence to
    // one value. In "--set a=1 x.txt" the word x.txt therefore stays an INPUT and is not swallowed
    // as a second value. aStore runs while the line is parsed, not here, so aOptions must outlive
    // the parser.
    aApp.add_option(aNames)
        ->description(docText(aSynopsis, aHelp))
        ->each(std::move(aStore))
        ->take_all()
        ->allow_extra_args(false);
  };
  // An option without a value ("--flag=x" is refused).
  const auto flag = [&](const std::string& aNames, const std::string& aSynopsis,
                        const std::string& aHelp, bool& aTarget) {
    // The flag is bound to aTarget by reference and written during parsing. usageErrorText rewords
    // the parser's error for a value given to such a flag.
    aApp.add_flag(aNames, aTarget, docText(aSynopsis, aHelp))->disable_flag_override();
  };

  // A plain assignment, so when the option is repeated the last FILE wins. Whether the file exists
  // is checked later, in buildPanelValues.
  valued("--settings", "--settings FILE",
         "settings file (section \"settings\", the keys of kvt.ini); default: kvt.ini in the "
         "current folder when it exists, otherwise the settings defaults",
         [&](const std::string& aValue) { aOptions.settingsFile = aValue; });
  flag("--no-settings", "--no-settings",
       "ignore kvt.ini in the current folder: start from the settings defaults",
       aOptions.noSettings);
  valued("--profile", "--profile NAME",
         "load the panel profile NAME over the settings: a user profile (" +
             std::string("$XDG_CONFIG_HOME/Kurvato/profiles/NAME.ini") +
             ") or a shipped instrument profile, as the desktop program lists them; a "
             "profile sets the columns and units of an export, not the sample's values",
         [&](const std::string& aValue) { aOptions.profile = aValue; });
  valued("--set", "--set KEY=VALUE",
         "set one settings key (repeatable, applied after FILE and the profile); list-keys "
         "shows the keys",
         [&](const std::string& aValue) {
           // The split is at the first '=', so "a=b=c" gives the key "a" and the value "b=c". "=5"
           // is refused for its empty key, while "a=" passes here with an empty value. Whether key
           // and value are acceptable is decided in applySetOption, once the settings file and the
           // profile are loaded.
           const auto eq = aValue.find('=');
           if (eq == std::string::npos || eq == 0) {
             throw TUsageError("--set expects KEY=VALUE, got '" + aValue + "'");
           }
           aOptions.settings.emplace_back(aValue.substr(0, eq), aValue.substr(eq + 1));
         });
  valued("--mode", "--mode MODE",
         "conversion mode, one of " + modeList(", ", "") +
             "; default: the one the settings "
             "select",
         [&](const std::string& aValue) {
           // A negative index means the name is not in the mode table. The index is stored apart
           // from the panel values, and buildPanelValues does not read it.
           const int index = modeIndexOfCliName(aValue);
           if (index < 0) {
             throw TUsageError("unknown mode '" + aValue + "' (expected one of " +
                               modeList(", ", "") + ")");
           }
           aOptions.modeIndex = index;
         });
  valued("--modulus", "--modulus effective|reduced",
         "result row of the modulus (default effective)", [&](const std::string& aValue) {
           if (aValue != "effective" && aValue != "reduced") {
             throw TUsageError("--modulus expects 'effective' or 'reduced', got '" + aValue + "'");
           }
           // The choice and the fact that it was made are stored separately. A default and an
           // explicit "effective" would otherwise look the same to code that fills in what the
           // user left open.
           aOptions.effectiveModulus = aValue == "effective";
           aOptions.modulusGiven = true;
         });
  valued(
      "--contact", "--contact hardness|area|radius", "result row of the contact (default hardness)",
      [&](const std::string& aValue) {
        // The accepted words and their input rows. A new row needs an entry here and its name in
        // the synopsis and the error text, which are written out by hand.
        static const std::pair<const char*, TContactInput> kRows[] = {
            {"hardness", TContactInput::hardness},
            {"area", TContactInput::area},
            {"radius", TContactInput::radius}};
        for (const auto& [name, input] : kRows) {
          if (aValue == name) {
            // Leaves at the first match, so the throw after the loop is reached by unknown words
            // alone. As with --modulus, a second variable records that the user chose.
            aOptions.contactInput = input;
            aOptions.contactGiven = true;
            return;
          }
        }
        throw TUsageError("--contact expects 'hardness', 'area' or 'radius', got '" + aValue + "'");
      });
  flag("--keep-surface-detection", "--keep-surface-detection",
       "keep the surface-detection part of indentation curves", aOptions.keepSurfaceDetection);
  flag("--auto", "--auto",
       "per INPUT, --mode, --profile and every --set are applied first, and the inspection of "
       "the INPUT fills in the mode, columns, units and result columns they leave open; an "
       "INPUT is refused only for what is still missing then",
       aOptions.autoDetect);
  flag("--skip-missing", "--skip-missing",
       "series: convert the measurements that are present and name each missing one in a "
       "warning",
       aOptions.skipMissing);
  flag("--each-sheet", "--each-sheet",
       "single-sheet workbook modes: one curve file per sheet that has the columns of the "
       "first measurement sheet, named after the sheet (without it, the first sheet only)",
       aOptions.eachSheet);
  flag("--each-curve", "--each-curve",
       "text modes: one curve file per curve that the inspection finds in an INPUT (blocks, "
       "tables, runs), named \"INPUT Curve n\" (without it, the file is read as one table; "
       "--auto does it)",
       aOptions.eachCurve);
  valued("-o,--output-dir", "-o, --output-dir DIR",
         "write the curve files into DIR (it must exist), with the names they would have "
         "beside their INPUT; INPUTs of one name from different folders are refused before "
         "anything is written",
         [&](const std::string& aValue) {
           // An empty folder name is refused while parsing, for example from an unset shell
           // variable in -o "$DIR". Nothing else about the folder is looked at here.
           if (aValue.empty()) throw TUsageError("--output-dir expects a folder, got ''");
           aOptions.outputDir = aValue;
         });
  flag("-n,--no-clobber", "-n, --no-clobber",
       "never replace an existing curve file: such an INPUT fails with an error naming the "
       "file, and none of its curve files is written",
       aOptions.noClobber);
  flag("--dry-run", "--dry-run",
       "read and convert every INPUT and print the paths of the curve files that would be "
       "written, but write nothing",
       aOptions.dryRun);
  flag("-q,--quiet", "-q, --quiet",
       "no progress lines, warnings or notes on standard error (errors still; with --strict "
       "a warning is still shown as an error)",
       aOptions.quiet);
  flag("--strict", "--strict", "warnings count as errors (exit status 1)", aOptions.strict);
  flag("-0,--null", "-0, --null",
       "end each written path with a NUL character instead of a line end; without it a path "
       "holding a control character is printed in double quotes with C escapes",
       aOptions.nullSeparated);
  valued("-j,--jobs", "-j, --jobs N",
         "convert up to N inputs at the same time (default: the number of cores); output and "
         "messages keep the input order",
         [&](const std::string& aValue) {
           // from_chars into an unsigned accepts neither a sign nor leading blanks, and it reports
           // a number too large for the type through ec. The test of end refuses trailing text:
           // "4x" stops at the x, and "-1" reads no digit at all. Zero parses, so it needs its own
           // test.
           unsigned jobs = 0;
           const auto [end, ec] =
               std::from_chars(aValue.data(), aValue.data() + aValue.size(), jobs);
           if (ec != std::errc() || end != aValue.data() + aValue.size() || jobs == 0) {
             throw TUsageError("--jobs expects a whole number of at least 1, got '" + aValue + "'");
           }
           aOptions.jobs = jobs;
         });
  // Stored with the action flags because list-keys can be asked for by command or by flag.
  // parseCommandLine treats the two alike.
  flag("--list-keys", "--list-keys",
       "the same as the list-keys command: every settings key with its value, range and "
       "description, then exit",
       aActions.listKeys);
  flag("-h,--help", "-h, --help", "show this text and exit", aActions.help);
  flag("--version", "--version", "show the version and exit", aActions.version);
  // A name without dashes makes this a positional argument, and the vector collects every one of
  // them in order. It has no synopsis and no long name, so optionDocs filters it out and
  // longOptionNames gets nothing from it.
  aApp.add_option("INPUT", aOptions.inputs);
}

// inspect writes into the same inputs vector and the same help flag as the main parser.
// parseCommandLine can therefore run its later checks on aOptions and aActions without asking
// which parser filled them.
void defineInspectOptions(CLI::App& aInspect, TCliOptions& aOptions, TActionFlags& aActions) {
  aInspect
      .add_flag("--json", aOptions.json,
                docText("--json", "print one JSON array, an object per FILE (schema 1)"))
      ->disable_flag_override();
  aInspect
      .add_flag("-h,--help", aActions.help,
                docText("-h, --help", "show the help of inspect and exit"))
      ->disable_flag_override();
  aInspect.add_option("FILE", aOptions.inputs);
}

// The parser with every option and command, without the parser's own help option; unknown
// options are collected, not thrown.
void setUpParser(CLI::App& aApp, TCliOptions& aOptions, TActionFlags& aActions, CLI::App*& aConvert,
                 CLI::App*& aInspect, CLI::App*& aListKeys) {
  // Removes the built-in help option before anything is added. It would clash with the "-h,--help"
  // that defineOptions registers, and a subcommand takes over its parent's help option when it is
  // created, which would clash in defineInspectOptions too.
  aApp.set_help_flag();
  // With extras allowed, the parser keeps unknown options instead of throwing. parseCommandLine
  // then reads them from remaining() and can name the option and suggest a near one.
  aApp.allow_extras(true);
  // A path such as "/data/test.txt" is an INPUT on every system, never a Windows-style option.
  aApp.allow_windows_style_options(false);
  defineOptions(aApp, aOptions, aActions);
  // convert and list-keys take the options above (parseCommandLine takes their names off);
  // inspect has its own.
  aConvert = aApp.add_subcommand("convert", "convert each INPUT (the default command)");
  aListKeys = aApp.add_subcommand("list-keys", "list the settings keys");
  aInspect = aApp.add_subcommand("inspect", "show what each FILE holds");
  // Without fallthrough, an option that inspect does not define is not handed up to the main
  // parser. "inspect --dry-run" is thus reported as unknown instead of silently setting a
  // conversion option.
  aInspect->fallthrough(false);
  aInspect->allow_extras(true);
  defineInspectOptions(*aInspect, aOptions, aActions);
}

// The message of a parser error in the wording of this program.
std::string usageErrorText(const CLI::App& aApp, const CLI::ParseError& aError) {
  // Recognises two parser messages by their beginning, "--NAME: ..." for a missing value and "NAME
  // was given a disallowed flag override" for a value on a flag, and rewords them. This depends on
  // the wording of the CLI11 library: if that changes, the library's own text comes through
  // unchanged.
  const std::string message = aError.what();
  std::vector<const CLI::App*> apps{&aApp};
  // The empty filter makes get_subcommands return every defined subcommand. The call without an
  // argument would list just those found on the command line.
  for (const CLI::App* sub : aApp.get_subcommands({})) apps.push_back(sub);
  for (const CLI::App* app : apps) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& name : option->get_lnames()) {
        if (message.rfind("--" + name + ":", 0) == 0) {
          return "option '--" + name + "' needs a value";
        }
        if (message.rfind(name + " was given a disallowed flag override", 0) == 0) {
          return "option '--" + name + "' takes no value";
        }
      }
    }
  }
  return message;
}

// Lines of at most kHelpWidth characters: aFirst, then the words of aText from column aColumn
// (on aFirst's line when it leaves room).
std::string wrapped(const std::string& aFirst, const std::string& aText, std::size_t aColumn) {
  // line is the line being filled and out holds the finished ones. With kHelpColumn at 20, "
  // --set KEY=VALUE" has 17 characters, so it fits with its two-space gap and is padded to column
  // 20. "  --keep-surface-detection" has 26, so it gets a line of its own and the description
  // starts on the next one.
  std::string out = aFirst;
  std::string line;
  if (aFirst.empty()) {
    line = std::string(aColumn, ' ');
  } else if (aFirst.size() + 2 <= aColumn) {
    line = aFirst + std::string(aColumn - aFirst.size(), ' ');
    // aFirst has moved into line, so it must leave out, or it would be printed twice.
    out.clear();
  } else {
    out += '\n';
    line = std::string(aColumn, ' ');
  }
  std::size_t words = 0;
  std::size_t i = 0;
  while (i < aText.size()) {
    // For the last word find gives npos, and the minimum turns that into the end of the text.
    // Setting i to end + 1 then ends the loop.
    const std::size_t end = std::min(aText.find(' ', i), aText.size());
    const std::string word = aText.substr(i, end - i);
    i = end + 1;
    // Two blanks in a row give an empty word. Skipping it collapses runs of blanks to one.
    if (word.empty()) continue;
    // The 1 counts the blank before the word. The test needs a word already on the line: a word
    // too long for any line would otherwise keep producing empty ones, so it is placed whole and
    // may pass kHelpWidth.
    if (words > 0 && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + '\n';
      line = std::string(aColumn, ' ');
      words = 0;
    }
    // The first word gets no blank, because line already ends at the text column.
    line += (words > 0 ? " " : "") + word;
    ++words;
  }
  return out + line + '\n';
}

std::string optionLines(const std::vector<TOptionDoc>& aDocs) {
  std::string lines;
  for (const TOptionDoc& doc : aDocs)
    lines += wrapped("  " + doc.synopsis, doc.description, kHelpColumn);
  return lines;
}

std::string paragraph(const std::string& aText) { return wrapped("", aText, 0); }

}  // namespace

namespace {

// The documented options of the whole parser, or of its inspect command.
std::vector<TOptionDoc> optionDocs(bool aInspect) {
  // Builds a complete parser that never parses anything, just to read back its descriptions.
  // options and actions exist because the parser binds to them. The result follows the order of
  // the definitions, so the order in defineOptions is the order shown in --help.
  TCliOptions options;
  TActionFlags actions;
  CLI::App app;
  CLI::App *convert = nullptr, *inspect = nullptr, *listKeys = nullptr;
  setUpParser(app, options, actions, convert, inspect, listKeys);
  std::vector<TOptionDoc> docs;
  for (const CLI::Option* option : (aInspect ? inspect : &app)->get_options()) {
    if (option->nonpositional()) docs.push_back(docOf(*option));
  }
  return docs;
}

}  // namespace

std::vector<TOptionDoc> cliOptionDocs() { return optionDocs(false); }

std::vector<TOptionDoc> inspectOptionDocs() { return optionDocs(true); }

// Built on the first call and kept, so the returned reference stays valid for the whole run. The
// names stand in the order of modesInIndexOrder, and listProfilesText looks them up by mode index.
const std::vector<std::string>& cliModeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const TModeInfo* mode : modesInIndexOrder()) list.emplace_back(mode->cliName);
    return list;
  }();
  return names;
}

int cliModeIndex(const std::string& aName) { return modeIndexOfCliName(aName); }

namespace {

bool isHelpFlag(const std::string& aArg) { return aArg == "-h" || aArg == "--help"; }

// "\nhint: did you mean '...'?", the line a usage error ends with for a near name, or "".
std::string didYouMean(const std::string& aWord, const std::vector<std::string>& aNames) {
  // closestName answers with an empty string when nothing is near enough, and then the error
  // message ends without a hint line.
  const std::string name = closestName(aWord, aNames);
  return name.empty() ? std::string() : "\nhint: did you mean '" + name + "'?";
}

// The long option names of a parser ("--dry-run"), for the hint after an unknown option.
std::vector<std::string> longOptionNames(const CLI::App& aApp) {
  std::vector<std::string> names;
  for (const CLI::Option* option : aApp.get_options()) {
    // The parser stores long names without their dashes. They are put back so that the names
    // compare with what the user typed and can be shown as they are.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The commands that take no options of the conversion: help [COMMAND], version, list-profiles.
// Returns false when aArgs names none of them.
bool parseSimpleCommand(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                        std::string& aError, bool& aOk) {
  // Needs at least one argument; the caller checks that. The return value and aOk answer different
  // questions: the return value says whether this function handled the command, aOk whether the
  // command was valid. With "version x" the result is true, aOk is false and aError is set.
  const std::string& command = aArgs.front();
  if (command != "help" && command != "version" && command != "list-profiles") return false;
  aOk = false;
  const std::vector<std::string> rest(aArgs.begin() + 1, aArgs.end());
  if (command == "help") {
    aOptions.action = TCliAction::help;
    if (rest.size() > 1) {
      aError = "help takes one COMMAND at most, got '" + rest[1] + "'";
      return true;
    }
    // "help --help" passes this test with an empty topic, so it shows the help of the whole
    // program, just as "help" alone does.
    if (!rest.empty() && !isHelpFlag(rest[0])) {
      const auto& names = cliCommandNames();
      if (std::find(names.begin(), names.end(), rest[0]) == names.end()) {
        aError = "help: unknown command '" + rest[0] + "'" + didYouMean(rest[0], names);
        return true;
      }
      aOptions.helpTopic = rest[0];
    }
    aOk = true;
    return true;
  }
  aOptions.action = command == "version" ? TCliAction::version : TCliAction::listProfiles;
  for (const std::string& arg : rest) {
    // "version --help" becomes the help of version. The loop goes on, so a further word after it
    // is still refused.
    if (isHelpFlag(arg)) {
      aOptions.action = TCliAction::help;
      aOptions.helpTopic = command;
      continue;
    }
    aError = command + " takes no argument, got '" + arg + "'" +
             (arg.size() > 1 && arg[0] == '-' ? didYouMean(arg, {"--help"}) : std::string());
    return true;
  }
  aOk = true;
  return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& aArgs, TCliOptions& aOptions,
                      std::string& aError) {
  // Clears what an earlier call left. This has to come before setUpParser, which binds the parser
  // to the fields of aOptions.
  aOptions = TCliOptions();
  if (!aArgs.empty()) {
    bool ok = false;
    if (parseSimpleCommand(aArgs, aOptions, aError, ok)) return ok;
    // A first word that is no file but is nearly a command is taken for a mistyped command.
    const std::string& first = aArgs.front();
    // "convrt" is one edit from "convert" and is refused with a hint, unless something of that
    // name exists. "data.txt" is near no command and goes on as an INPUT. symlink_status looks at
    // the link itself, so a dangling link counts as existing and is not taken for a typing
    // mistake.
    const auto& names = cliCommandNames();
    std::error_code ec;
    if (!first.empty() && first[0] != '-' &&
        std::find(names.begin(), names.end(), first) == names.end() &&
        !std::filesystem::exists(std::filesystem::symlink_status(first, ec))) {
      const std::string near = closestName(first, names);
      if (!near.empty()) {
        aError = "unknown command '" + first + "'\nhint: did you mean '" + near + "'?";
        return false;
      }
    }
  }
  TActionFlags actions;
  CLI::App app;
  CLI::App *convert = nullptr, *inspect = nullptr, *listKeys = nullptr;
  setUpParser(app, aOptions, actions, convert, inspect, listKeys);
  // A command is named by the first argument only: a later "inspect" is an INPUT. The
  // options of convert and list-keys are the main parser's, so those two names are taken off
  // here; inspect is parsed as its own command with its own options.
  const std::string command =
      !aArgs.empty() && (aArgs.front() == "convert" || aArgs.front() == "inspect" ||
                         aArgs.front() == "list-keys")
          ? aArgs.front()
          : std::string("convert");
  // For inspect the name stays in the list, because the parser needs it to enter the subcommand.
  // For the other two it is removed and all subcommands are disabled, so in "convert a.txt
  // inspect" the last word is an INPUT.
  std::vector<std::string> args = aArgs;
  if (command != "inspect") {
    if (!args.empty() && args.front() == command) args.erase(args.begin());
    convert->disabled();
    listKeys->disabled();
    inspect->disabled();
  }
  // The parser takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // Put before the errors of inspect so that the user sees whose options were meant. The main
  // command's errors carry no prefix.
  const std::string who = command == "inspect" ? "inspect: " : "";
  try {
    // A TUsageError thrown by one of the value stores is not a CLI::ParseError, so it passes
    // through the parser and is caught separately. Its text is already complete and is not
    // reworded.
    app.parse(reversed);
  } catch (const TUsageError& e) {
    aError = who + e.what();
    return false;
  } catch (const CLI::ParseError& e) {
    aError = who + usageErrorText(app, e);
    return false;
  }
  // What the parser left: the "--" that ends the options, and unknown options.
  bool endSeen = false;
  // The argument true also collects what the inspect subcommand left over. Any entry other than
  // the first "--" ends the parse with an error, so the loop reports one problem at a time.
  for (const std::string& extra : app.remaining(true)) {
    if (extra == "--" && !endSeen) {
      endSeen = true;
      continue;
    }
    // A single "-" is too short to be an option and gets the other message, as does anything after
    // "--". The value is cut off for the message: "--foo=3" is reported as "--foo".
    if (extra.size() > 1 && extra[0] == '-' && !endSeen) {
      const std::string name = extra.substr(0, extra.find('='));
      aError = who + "unknown option '" + name + "'" +
               didYouMean(name, longOptionNames(command == "inspect" ? *inspect : app));
    } else {
      aError = who + "unexpected argument '" + extra + "'";
    }
    return false;
  }
  // The parser takes a negative number for an input; before "--" it is an unknown option.
  const auto end = std::find(aArgs.begin(), aArgs.end(), "--");
  // The number of arguments after the first "--", which are inputs whatever they look like. For
  // "a.txt -5 -- -7" it is 1 and there are three inputs, so the loop checks a.txt and -5, refuses
  // -5 and would leave -7 alone.
  const size_t afterEnd = end == aArgs.end() ? 0 : static_cast<size_t>(aArgs.end() - end - 1);
  // Adding afterEnd to i instead of subtracting it from the size keeps the unsigned comparison
  // from wrapping when afterEnd is the larger.
  for (size_t i = 0; i + afterEnd < aOptions.inputs.size(); ++i) {
    const std::string& input = aOptions.inputs[i];
    if (input.size() > 1 && input[0] == '-') {
      aError = who + "unknown option '" + input + "'";
      return false;
    }
  }
  // Checked after parsing, so the order of the two options makes no difference.
  if (aOptions.noSettings && aOptions.settingsFile) {
    aError = "--no-settings and --settings exclude each other";
    return false;
  }
  // "convert --help", "inspect --help", "list-keys --help": the help of that command.
  if (actions.help && !aArgs.empty() && aArgs.front() == command) aOptions.helpTopic = command;
  // A request for help comes before the check for files, so "inspect --help" works without a FILE.
  if (command == "inspect") {
    aOptions.action = actions.help ? TCliAction::help : TCliAction::inspect;
    if (!actions.help && aOptions.inputs.empty()) {
      aError = who + "no FILE given";
      return false;
    }
    return true;
  }
  // The order sets which request wins when several are given: help, then version, then list-keys.
  // The missing INPUT is tested last, so none of these three needs one. For a conversion the
  // action keeps the value it has in a fresh TCliOptions.
  if (actions.help) {
    aOptions.action = TCliAction::help;
  } else if (actions.version) {
    aOptions.action = TCliAction::version;
  } else if (command == "list-keys" || actions.listKeys) {
    aOptions.action = TCliAction::listKeys;
    if (!aOptions.inputs.empty()) {
      aError = "list-keys takes no INPUT, got '" + aOptions.inputs.front() + "'";
      return false;
    }
  } else if (aOptions.inputs.empty()) {
    aError = "no INPUT given";
    return false;
  }
  return true;
}

// Sets one key in two steps: translateUnitSetting may rewrite the value of a unit key from a unit
// name to its item number, then applyPanelSetting stores it. The rewriting works on a copy, so an
// error still quotes what the user typed.
bool applySetOption(TPanelValues& aValues, const std::string& aKey, const std::string& aText,
                    std::string& aError) {
  std::string error;
  std::string value = aText;
  if (translateUnitSetting(aKey, value, error) && applyPanelSetting(aValues, aKey, value, error)) {
    return true;
  }
  aError = "--set " + aKey + "=" + aText + ": " + error;
  const auto& table = panelSettingTable();
  // Splits the error into two cases. A known key had a bad value, so the message adds its
  // description and an example, plus the range for unit keys. An unknown key gets the nearest key
  // of the table, or else the pointer to list-keys.
  const auto info = std::find_if(table.begin(), table.end(),
                                 [&](const TSettingInfo& aInfo) { return aInfo.key == aKey; });
  if (info != table.end()) {
    aError += " (" + settingDescription(aKey) +
              (info->kind == TSettingKind::unitIndex ? ": " + settingRangeShort(*info) : "") +
              "; e.g. --set " + aKey + "=" + settingExample(aKey) + ")";
  } else {
    std::vector<std::string> keys;
    for (const TSettingInfo& known : table) keys.push_back(known.key);
    const std::string near = closestName(aKey, keys);
    aError += near.empty()
                  ? std::string(" ('kurvato-cli list-keys' lists the keys)")
                  : "\nhint: did you mean '" + near + "'? ('kurvato-cli list-keys' lists the keys)";
  }
  return false;
}

// Looks the profile up among the user's and the shipped ones and loads it over aValues, so what
// the profile leaves out keeps its earlier value. aKeys may be null when the caller does not need
// the keys. A missing name, a reported problem and an exception all end as false with a message
// that starts with the profile's name.
bool loadNamedProfile(const std::string& aName, TPanelValues& aValues,
                      std::vector<std::string>* aKeys, std::string& aError) {
  const std::vector<TProfileFile> profiles =
      listProfiles(userProfileFolder(), shippedProfileFolders());
  const std::optional<TProfileFile> profile = findProfile(profiles, aName);
  if (!profile) {
    // The message lists every known profile name, so the user can correct the name without a
    // second command.
    std::string names;
    for (const TProfileFile& p : profiles) names += (names.empty() ? "" : ", ") + p.name;
    aError = "--profile " + aName + ": no such profile (" +
             (names.empty() ? std::string("none found") : "known: " + names) + ")";
    return false;
  }
  try {
    const std::vector<std::string> problems = loadProfileOver(profile->path, aValues, aKeys);
    // One problem is enough to refuse the profile, and the first one is shown.
    if (!problems.empty()) {
      aError = "--profile " + aName + " ('" + profile->path + "'): " + problems.front();
      return false;
    }
  } catch (const std::exception& e) {
    aError = "--profile " + aName + ": " + e.what();
    return false;
  }
  return true;
}

int defaultModeIndex(const TPanelValues& aValues) { return checkedModeIndex(aValues); }

// Builds the values in layers, each over the one before: defaults, settings file, profile, every
// --set, then the dedicated options. The order is the precedence the help promises, so moving a
// layer changes which value wins.
bool buildPanelValues(const TCliOptions& aOptions, TPanelValues& aValues, std::string& aError) {
  aValues = TPanelValues();
  std::string file;
  if (aOptions.settingsFile) {
    file = *aOptions.settingsFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      // An explicit settings file must exist: silently falling back to the defaults would
      // convert with values the user never chose.
      aError =
          "cannot read settings file '" + file + "': " +
          (std::filesystem::exists(file, ec) ? "not a regular file" : "No such file or directory");
      return false;
    }
  } else if (!aOptions.noSettings) {
    std::error_code ec;
    // The implicit settings file is optional: when it is absent, file stays empty and the defaults
    // remain. The overload with ec reports a failed lookup as false instead of throwing.
    if (std::filesystem::exists(kSettingsFileName, ec)) file = kSettingsFileName;
  }
  if (!file.empty()) {
    try {
      // Replaces aValues as a whole, which is why the profile and the --set values have to come
      // after it.
      aValues = loadPanelSettings(file);
    } catch (const std::exception& e) {
      aError = e.what();
      return false;
    }
  }
  if (aOptions.profile && !loadNamedProfile(*aOptions.profile, aValues, nullptr, aError)) {
    return false;
  }
  // Applied in the order typed, so the last of several settings of one key wins. The first one
  // refused ends the build.
  for (const auto& [key, text] : aOptions.settings) {
    if (!applySetOption(aValues, key, text, aError)) return false;
  }
  // These six are assigned whether or not their option was given, so the option's default replaces
  // whatever an earlier layer held for them. modulusGiven and contactGiven are not consulted here.
  // Note the reversed sense of surface detection: the option says keep, the panel value says
  // remove.
  aValues.effectiveModulusInput = aOptions.effectiveModulus;
  aValues.contactInput = aOptions.contactInput;
  aValues.removeSurfaceDetection = !aOptions.keepSurfaceDetection;
  aValues.skipMissingMeasurements = aOptions.skipMissing;
  aValues.eachSheet = aOptions.eachSheet;
  aValues.eachCurve = aOptions.eachCurve;
  return true;
}

// One source for the paragraph that both the general help and the help of convert show. It is a
// single unbroken text, and the callers wrap it through paragraph.
std::string cliDetectionText() {
  return "What is detected and what you give: with --auto (and in inspect) each INPUT is "
         "inspected; its kind, separator, decimal mark and encoding, the table, the columns "
         "of load, depth, time (scratch: forces, depth, path) with their units, the mode and a "
         "series' summary columns are found from the column titles. Material constants (the "
         "indenter modulus ind_emod and the Poisson's ratios ind_ny and sample_ny) and typed "
         "results (the sample's modulus eff_emod or red_emod, and hardness, cont_area or "
         "cont_radius, used when the file holds none) are never detected: give them with "
         "--set, a profile or kvt.ini. A message that something is missing names the key to "
         "set, its range and an example.";
}

namespace {
// Declared here because cliHelpText needs it, while the definition has to follow cliExamples. Both
// unnamed namespaces of this source are the same one, so this is the function defined further
// down.
std::string examplesText(const std::string& aCommand);
}  // namespace

// The usage lines are broken and aligned by hand; everything else goes through wrapped. The exit
// status paragraph repeats what runInputs returns and has to change with it: for an interrupt that
// is kCliExitSignalBase plus the signal number, and with SIGINT as 2 and SIGTERM as 15 the printed
// 130 and 143 mean a base of 128.
std::string cliHelpText() {
  return "Usage: kurvato-cli [convert] [OPTION]... INPUT...\n"
         "       kurvato-cli inspect [--json] FILE...\n"
         "       kurvato-cli list-keys [--settings FILE | --no-settings] [--profile NAME]\n"
         "                             [--set KEY=VALUE]...\n"
         "       kurvato-cli list-profiles\n"
         "       kurvato-cli help [COMMAND] | COMMAND --help | version\n"
         "\n" +
         paragraph(
             "Converts measurement files into curve files (.qvop for indentation, .qvskq for "
             "scratch tests) with the panel settings of the desktop program. Each INPUT is "
             "converted as if it had been picked in the file dialog of the mode; the curve "
             "files are written beside it (or into --output-dir) and their paths printed, one "
             "per line (with -0, each ended by a NUL character).") +
         "\n" + paragraph(cliDetectionText()) + "\nOptions:\n" + optionLines(cliOptionDocs()) +
         "\nCommands:\n" +
         wrapped("  convert", "convert each INPUT; the command when none is named", kHelpColumn) +
         wrapped("  inspect",
                 "show what each FILE holds (tables, columns with quantity and unit, curves) "
                 "and the settings it suggests; --json for one JSON array (see inspect --help)",
                 kHelpColumn) +
         wrapped("  list-keys",
                 "list the settings keys with their value under the given settings, range and "
                 "description; unit keys take a unit name as well as an item number: --set "
                 "load_column_unit=mN",
                 kHelpColumn) +
         wrapped("  list-profiles",
                 "list the user's and the shipped profiles with the mode each sets", kHelpColumn) +
         wrapped("  help [COMMAND]", "show this text, or the help of COMMAND with its examples",
                 kHelpColumn) +
         wrapped("  version", "show the version", kHelpColumn) + "\n" +
         paragraph(
             "Numbers are written with the decimal separator of the user's locale, taken from "
             "LC_ALL, LC_NUMERIC or LANG (the first one set), as in the desktop program: "
             "LC_ALL=C gives \".\", a German locale \",\". Input files may use either.") +
         "\n" +
         paragraph(
             "Before the first INPUT the panel values are checked as the desktop program "
             "checks them; any input error stops the run before a file is read (under --auto "
             "each INPUT is checked with its own values).") +
         "\n" +
         paragraph(
             "Warnings (what a conversion notices but does not stop for) are written to "
             "standard error as \"warning: ...\" and leave the exit status alone, unless "
             "--strict. Notes (\"note: ...\", such as that the typed results stand in for "
             "results a file does not hold) never count as errors. A progress line per INPUT "
             "is written when standard error is a terminal.") +
         "\n" +
         paragraph(
             "Exit status: 0 every INPUT converted; 1 an input check failed or an INPUT could "
             "not be converted or written (the others are still converted), or --strict and a "
             "warning; 2 usage error; 130 (143) interrupted by SIGINT (SIGTERM): the curve "
             "files written until then are listed, no partial file is left.") +
         examplesText("");
}

// Used to check the topic of help and to spot mistyped commands. The parsing functions,
// commandHelpText and cliExamples compare against names of their own, so a new command has to be
// added there as well.
const std::vector<std::string>& cliCommandNames() {
  static const std::vector<std::string> names{"convert",       "inspect", "list-keys",
                                              "list-profiles", "help",    "version"};
  return names;
}

// Returns the name with the fewest edits from aWord, or an empty string when none is within the
// limit. Among equally near names the first in aNames wins. An exact match is skipped, since
// callers ask about words that were not accepted.
std::string closestName(const std::string& aWord, const std::vector<std::string>& aNames) {
  // Edits allowed: one for words of up to four characters, else two.
  const std::size_t allowed = aWord.size() <= 4 ? 1 : 2;
  std::string best;
  // Starting one above the limit lets the single comparison below serve both as the limit and as
  // the search for the minimum.
  std::size_t bestDistance = allowed + 1;
  for (const std::string& name : aNames) {
    // Optimal string alignment distance: insertions, deletions, changes and swaps of two
    // neighbouring characters.
    const std::size_t n = aWord.size(), m = name.size();
    // d[i][j] is the number of edits between the first i characters of aWord and the first j of
    // name. Row and column 0 stand for an empty prefix, where each character costs one edit.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
      for (std::size_t j = 1; j <= m; ++j) {
        const std::size_t cost = aWord[i - 1] == name[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
        // The swap case. For "hlep" and "help" at i = j = 3, the letters "le" and "el" match
        // crosswise, so d becomes d[1][1] + 1 = 1. Counted as two changes it would be 2, over the
        // limit of 1 for a word of four characters.
        if (i > 1 && j > 1 && aWord[i - 1] == name[j - 2] && aWord[i - 2] == name[j - 1]) {
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    if (d[n][m] > 0 && d[n][m] < bestDistance) {
      bestDistance = d[n][m];
      best = name;
    }
  }
  return best;
}

namespace {

// The material constants and typed results an example gives, as a user types them.
const std::string kGiven =
    "--set ind_emod=1141 --set ind_ny=0.07 --set sample_ny=0.3 --set eff_emod=200 "
    "--set hardness=5";

}  // namespace

// The lists are built on the first call and live until the program ends, so callers can keep the
// reference. An unknown command gets an empty list.
const std::vector<TCliExample>& cliExamples(const std::string& aCommand) {
  static const std::vector<TCliExample> convert{
      {"kurvato-cli --auto " + kGiven + " indent.txt",
       "convert one export: the mode, columns and units found from its titles, the material "
       "constants and the sample's typed results given"},
      {"kurvato-cli --settings lab.ini --mode indent-text --set load_column=2 --set "
       "depth_column=3 --set time_column=1 indent.txt",
       "convert with the columns chosen by hand over the settings file lab.ini"},
      {"kurvato-cli --profile hysitron-txt --set sample_ny=0.3 --set eff_emod=200 --set "
       "hardness=5 tribo.txt",
       "convert an export of a known instrument with its shipped profile"},
      {"kurvato-cli --auto --settings lab.ini --dry-run -o out exports/*.txt",
       "list the curve files a batch would write into out, writing nothing"},
      {"find exports -name '*.txt' -print0 | xargs -0 -r kurvato-cli --auto --settings lab.ini "
       "-n -0 | xargs -0 -r ls -l",
       "convert every text export below exports without replacing a curve file, and list "
       "what was written"},
  };
  static const std::vector<TCliExample> inspect{
      {"kurvato-cli inspect indent.txt",
       "what the file holds and the settings it suggests, as text"},
      {"kurvato-cli inspect --json exports/*.txt > layouts.json",
       "the same for several files as one JSON array"},
  };
  static const std::vector<TCliExample> listKeys{
      {"kurvato-cli list-keys", "every settings key with its default value"},
      {"kurvato-cli list-keys --settings lab.ini --set load_column_unit=uN",
       "the values a settings file and a --set give"},
  };
  static const std::vector<TCliExample> listProfiles{
      {"kurvato-cli list-profiles", "the user's and the shipped profiles"},
  };
  static const std::vector<TCliExample> help{
      {"kurvato-cli help inspect", "the help of the inspect command"},
      {"kurvato-cli list-keys --help", "the same for list-keys"},
  };
  static const std::vector<TCliExample> version{
      {"kurvato-cli version", "the version of the program"},
  };
  // The examples of the general help are picked by position from the lists above, so this has to
  // be defined after them, and inserting or reordering entries there changes what is picked here.
  static const std::vector<TCliExample> whole{convert[0], convert[3], inspect[0], listProfiles[0]};
  static const std::vector<TCliExample> none;
  if (aCommand.empty()) return whole;
  if (aCommand == "convert") return convert;
  if (aCommand == "inspect") return inspect;
  if (aCommand == "list-keys") return listKeys;
  if (aCommand == "list-profiles") return listProfiles;
  if (aCommand == "help") return help;
  if (aCommand == "version") return version;
  return none;
}

namespace {

std::string examplesText(const std::string& aCommand) {
  // The command goes out unwrapped on one line, however long, so that it can be copied whole. Its
  // explanation is wrapped below it, from column 6.
  std::string text = "\nExamples:\n";
  for (const TCliExample& example : cliExamples(aCommand)) {
    text += "  " + example.command + "\n" + wrapped("", example.what, 6);
  }
  return text;
}

// The options of list-keys: those of the convert command that give the panel values.
std::vector<TOptionDoc> listKeysOptionDocs() {
  std::vector<TOptionDoc> docs;
  for (const TOptionDoc& doc : cliOptionDocs()) {
    // Picks options by the start of their synopsis. The blank after "--set" keeps it from matching
    // "--settings FILE", so no option is taken twice. Changing one of these synopses in
    // defineOptions means changing its prefix here, or the option drops out of this help.
    for (const char* name : {"--settings ", "--no-settings", "--profile ", "--set ", "-h, "}) {
      if (doc.synopsis.rfind(name, 0) == 0) docs.push_back(doc);
    }
  }
  return docs;
}

}  // namespace

// Gives the help for one topic, where an empty name means the whole program. The last return
// serves version and any name not tested before it. parseSimpleCommand accepts only names from
// cliCommandNames as a topic, so a new command needs a branch here, or it would show the help of
// version.
std::string commandHelpText(const std::string& aCommand) {
  if (aCommand.empty()) return cliHelpText();
  if (aCommand == "help") {
    return "Usage: kurvato-cli help [COMMAND]\n       kurvato-cli COMMAND --help\n\n" +
           paragraph(
               "Shows the help of the whole program, or of COMMAND (one of convert, "
               "inspect, list-keys, list-profiles, help, version) with its options and "
               "examples.") +
           examplesText(aCommand);
  }
  if (aCommand == "inspect") return inspectHelpText() + examplesText(aCommand);
  if (aCommand == "convert") {
    return "Usage: kurvato-cli [convert] [OPTION]... INPUT...\n\n" +
           paragraph(
               "Converts each INPUT into curve files (.qvop for indentation, .qvskq for scratch "
               "tests), written beside it (or into --output-dir), and prints their paths, one "
               "per line. convert is the command when none is named.") +
           "\n" + paragraph(cliDetectionText()) + "\nOptions:\n" + optionLines(cliOptionDocs()) +
           examplesText(aCommand);
  }
  if (aCommand == "list-keys") {
    return "Usage: kurvato-cli list-keys [--settings FILE | --no-settings] [--profile NAME]\n"
           "                             [--set KEY=VALUE]...\n\n" +
           paragraph(
               "Lists every settings key with its value under the given settings (the settings "
               "file, then the profile, then each --set), its range and description. Unit keys "
               "take a unit name as well as an item number.") +
           "\nOptions:\n" + optionLines(listKeysOptionDocs()) + examplesText(aCommand);
  }
  if (aCommand == "list-profiles") {
    return "Usage: kurvato-cli list-profiles\n\n" +
           paragraph(
               "Lists the profiles --profile takes: the user's (in "
               "$XDG_CONFIG_HOME/Kurvato/profiles) before the shipped ones, each with its "
               "source, the mode it sets (\"-\": it keeps the mode of the settings) and its "
               "description.") +
           examplesText(aCommand);
  }
  return "Usage: kurvato-cli version\n\n" + paragraph("Shows the version of the program.") +
         examplesText(aCommand);
}

// Collects all rows as text first, the header being row 0, and lays them out afterwards, because a
// column's width is known only once every row is there.
std::string listProfilesText() {
  const std::vector<TProfileFile> profiles =
      listProfiles(userProfileFolder(), shippedProfileFolders());
  std::vector<std::array<std::string, 4>> rows{{"name", "source", "mode", "description"}};
  for (const TProfileFile& profile : profiles) {
    std::string mode = "-";
    try {
      // Fresh defaults for every profile, so the mode shown comes from this profile and not from
      // one listed before it or from the user's settings.
      TPanelValues values;
      std::vector<std::string> keys;
      loadProfileOver(profile.path, values, &keys);
      // A profile sets the mode when it holds at least one key of the two groups that select it.
      // Without this test a profile that leaves the mode open would be shown with the mode of the
      // defaults instead of "-".
      const bool setsMode = std::any_of(keys.begin(), keys.end(), [](const std::string& aKey) {
        return aKey.rfind("mode_", 0) == 0 || aKey.rfind("measurement_", 0) == 0;
      });
      // The index addresses the list of names directly, so both must follow the same order. at()
      // throws for an index outside the list, and the handler below then shows "?".
      if (setsMode) mode = cliModeNames().at(static_cast<std::size_t>(defaultModeIndex(values)));
    } catch (const std::exception&) {
      mode = "?";  // unreadable: --profile names why
    }
    rows.push_back({profile.name, profile.shipped ? "shipped" : "user", mode, profile.description});
  }
  // Three widths for four columns: the description comes last and needs no padding. The header row
  // is measured too, so a column is at least as wide as its title.
  std::array<std::size_t, 3> widths{};
  for (const auto& row : rows) {
    for (std::size_t k = 0; k < widths.size(); ++k) widths[k] = std::max(widths[k], row[k].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t k = 0; k < widths.size(); ++k) {
      // Pads to the column's width plus a gap of two. In a source column 7 wide because of
      // "shipped", "user" gets 7 - 4 + 2 = 5 blanks. The subtraction cannot wrap, as the width is
      // the maximum over all rows.
      line += row[k] + std::string(widths[k] - row[k].size() + 2, ' ');
    }
    // With an empty description the line would end in the padding of the mode column, which the
    // next loop trims.
    line += row[3];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + '\n';
  }
  // The header is still printed in this case, so the output keeps its first line whether or not
  // there are profiles.
  if (profiles.empty()) text += "(no profile found)\n";
  return text;
}

std::string cliVersionText() { return std::string("kurvato-cli ") + KVT_VERSION_TEXT; }

}  // namespace kvt
