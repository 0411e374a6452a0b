// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory document behind IUVOIniFile: parsing, lookups, writes, deletes, text form.
#include "curvefiles/rawIniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curvefiles/iniFileCreator.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

using test::joinLines;
using test::openIniText;
using test::SeparatorGuard;
using test::TempDir;

// Splits a text at LF only (the pieces keep any CR), as a caller of setData might.
std::vector<std::string> splitAtLf(const std::string& aText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    // Without a further LF, lf is npos and the length npos - start exceeds what is left, so substr
    // returns the rest. A text that ends in LF therefore gives a last empty piece: "a\r\nb\r\n"
    // becomes "a\r", "b\r" and "".
    const std::size_t lf = aText.find('\n', start);
    lines.push_back(aText.substr(start, lf - start));
    // The exit has to come before start is moved: npos + 1 wraps to 0 and would begin the text
    // again.
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

// Nothing is stored under a.ini by the tests that use this helper, so the document starts without
// sections and lives in memory only.
IUVOIniFilePtr emptyDocument(const TempDir& aDir) { return createIniFile(aDir.file("a.ini")); }

// In the text form a section is followed by an empty line, which shows as a trailing "|" or,
// between two sections, as "||". So "[a]|x=1||[b]|y=2|" is two sections with one entry each.
struct ParseCase {
  const char* name;
  std::string input;
  const char* textForm;  // getData joined with "|"
};

TEST(IniParsing, ReadsFilesAndLineListsByTheSameRules) {
  // Two rows are easy to misread. In the control character row \x7f is no blank, so it stays, and
  // it shields the \x1f behind it because trimming works from the ends only. In the bracket row
  // "[x" lacks its closing bracket and becomes an entry, while "[a=b]" is a header although it
  // contains "=", so the header test comes before the split.
  const ParseCase cases[] = {
      {"trims lines, names, keys and values", "  [ sec ]  \r\n\t key  =  a value \t\r\n",
       "[sec]|key=a value|"},
      {"skips comments, empty lines and lines before the first header",
       "x=1\r\nlonely\r\n[s]\r\n;k=1\r\n\r\n   \r\n  ;also\r\nk=2\r\n", "[s]|k=2|"},
      {"first section wins, repeated header drops its lines up to the next header",
       "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nx=9\r\nz=3\r\n[c]\r\nw=4\r\n",
       "[a]|x=1||[b]|y=2||[c]|w=4|"},
      {"line without = is an entry without value", "[s]\r\nflag\r\nk=v\r\n", "[s]|flag|k=v|"},
      {"splits at the first = only", "[s]\r\nk = a=b = c\r\n", "[s]|k=a=b = c|"},
      {"empty value and empty key", "[s]\r\nk=\r\n=v\r\n", "[s]|k=|=v|"},
      {"LF, CR and CR LF all end lines", "[s]\rk=1\nj=2\r\nl=3\n\r[t]\rm=4",
       "[s]|k=1|j=2|l=3||[t]|m=4|"},
      {"empty section survives", "[e]\r\n[f]\r\nk=1\r\n", "[e]||[f]|k=1|"},
      {"control characters count as blanks", "\x01[s]\x02\r\n\x7f\x1fk\x03=\x04v\x05\r\n",
       "[s]|\x7f\x1fk=v|"},
      {"bracket text that is no header is an entry", "[s]\r\n[x\r\nx]\r\n[a=b]\r\nk=1\r\n",
       "[s]|[x|x]||[a=b]|k=1|"},
      {"repeated key is kept twice", "[s]\r\nk=1\r\nK=2\r\n", "[s]|k=1|K=2|"},
      {"nothing but comments", ";a\r\n;b\r\n", ""},
  };
  TempDir dir;
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto fromFile = openIniText(dir, "p.ini", c.input);
    EXPECT_EQ(joinLines(fromFile->getData()), c.textForm);

    auto fromLines = emptyDocument(dir);
    // The pieces still end in CR here; setData has to trim it like any other blank to reach the
    // same text form as the file.
    fromLines->setData(splitAtLf(c.input));
    // Each list element is one line: a bare CR inside one does not split it.
    bool bareCr = false;
    for (std::size_t i = 0; i < c.input.size(); ++i) {
      if (c.input[i] == '\r' && (i + 1 == c.input.size() || c.input[i + 1] != '\n')) {
        bareCr = true;
      }
    }
    // This leaves out just the row that mixes LF, CR and CR LF, whose first piece would be
    // "[s]\rk=1", one line instead of two.
    if (!bareCr) {
      EXPECT_EQ(joinLines(fromLines->getData()), c.textForm);
    }
  }
}

TEST(IniParsing, DuplicateKeyReadsFirstAndDeleteUncoversSecond) {
  TempDir dir;
  auto ini = openIniText(dir, "d.ini", "[s]\r\nk=1\r\nK=2\r\n");
  ini->setActiveSection("s");
  EXPECT_EQ(ini->readStringValue("k", "-"), "1");
  // Writing follows the same rule as reading and changes the first match; K=2 stays untouched.
  ini->writeStringValue("k", "9");
  EXPECT_EQ(joinLines(ini->getSectionValues()), "k=9|K=2");
  // The spelling matches the second entry exactly, yet k=9 goes: the first match without regard to
  // case is deleted, and only one entry per call.
  ini->deleteKey("K");
  EXPECT_EQ(joinLines(ini->getSectionValues()), "K=2");
  EXPECT_EQ(ini->readStringValue("k", "-"), "2");
}

TEST(IniParsing, RepeatedKeyReadsFirstWhateverTheOrderOfLookups) {
  // Lookups in file order take a shortcut; a repeated key must still give its first entry.
  TempDir dir;
  auto ini = openIniText(dir, "d.ini", "[s]\r\nk=1\r\nj=2\r\nK=3\r\nm=4\r\n");
  ini->setActiveSection("s");
  // The second "k" comes right after "j", where the next entry in the file is K=3. A shortcut that
  // merely tried the next entry would answer "3" there. The final "K" shows that an exact spelling
  // does not favour the later entry either.
  for (const char* key : {"k", "j", "k", "m", "j", "K"}) {
    SCOPED_TRACE(key);
    const std::string expected = key[0] == 'j' ? "2" : key[0] == 'm' ? "4" : "1";
    EXPECT_EQ(ini->readStringValue(key, "-"), expected);
  }
}

TEST(IniDocument, NamesAndKeysIgnoreAsciiCase) {
  TempDir dir;
  auto ini = openIniText(dir, "c.ini", "[Curve]\r\nLoad_1=5\r\n");
  ini->setActiveSection("cURVE");
  EXPECT_TRUE(ini->sectionExists());
  EXPECT_EQ(ini->readStringValue("LOAD_1", ""), "5");
  ini->writeStringValue("load_1", "6");
  ini->writeStringValue("LOAD_2", "7");
  // The first spelling of a key and a section stays.
  EXPECT_EQ(joinLines(ini->getData()), "[Curve]|Load_1=6|LOAD_2=7|");
  // Only ASCII letters fold: these are different keys.
  ini->writeStringValue("\xC3\xA4", "a");  // ä
  ini->writeStringValue("\xC3\x84", "b");  // Ä
  // If the two keys were folded together, the second write would have replaced the first value and
  // this would read "b".
  EXPECT_EQ(ini->readStringValue("\xC3\xA4", ""), "a");
  ini->setActiveSection("[");
  EXPECT_FALSE(ini->sectionExists());
}

TEST(IniDocument, WritesReplaceInPlaceAndAppendNewKeysAndSections) {
  TempDir dir;
  auto ini = openIniText(dir, "w.ini", "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");
  ini->setActiveSection("a");
  ini->writeStringValue("x", "10");   // replaced where it stands
  ini->writeStringValue("n", "new");  // appended to its section
  ini->writeStringValue("x", "11");   // still one entry, at the first place
  ini->setActiveSection("c");
  EXPECT_FALSE(ini->sectionExists());  // setting the active section creates nothing
  // The first write creates section c, at the end of the document. Booleans are stored as 1 and 0,
  // which keeps them readable as integers.
  ini->writeIntegerValue("i", -5);
  ini->writeBooleanValue("t", true);
  ini->writeBooleanValue("f", false);
  EXPECT_EQ(joinLines(ini->getData()), "[a]|x=11|y=2|n=new||[b]|z=3||[c]|i=-5|t=1|f=0|");
  EXPECT_EQ(joinLines(ini->getSectionNames()), "a|b|c");
  ini->setActiveSection("a");
  EXPECT_EQ(joinLines(ini->getSectionKeys()), "x|y|n");
  EXPECT_EQ(joinLines(ini->getSectionValues()), "x=11|y=2|n=new");
  // Listing an unknown section gives empty lists instead of an error, so callers need no
  // sectionExists check first.
  ini->setActiveSection("none");
  EXPECT_TRUE(ini->getSectionKeys().empty());
  EXPECT_TRUE(ini->getSectionValues().empty());
}

TEST(IniDocument, DeletedSectionComesBackAtTheEnd) {
  TempDir dir;
  auto ini = openIniText(dir, "s.ini", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[c]\r\n");
  ini->setActiveSection("A");
  ini->deleteSection();
  EXPECT_FALSE(ini->sectionExists());
  ini->deleteSection();  // absent: nothing happens
  // The active section is a name that outlives the deletion, so this write needs no new
  // setActiveSection call.
  ini->writeStringValue("x", "2");
  // The section is recreated under the name it was addressed with.
  EXPECT_EQ(joinLines(ini->getData()), "[b]|y=2||[c]||[A]|x=2|");
  // Deleting a key that is absent, or from a section that is absent, changes nothing and in
  // particular does not create the section.
  ini->deleteKey("nothing");
  ini->setActiveSection("nosection");
  ini->deleteKey("x");
  EXPECT_EQ(joinLines(ini->getData()), "[b]|y=2||[c]||[A]|x=2|");
}

TEST(IniDocument, EntriesWithoutValueExistButReadAsDefault) {
  TempDir dir;
  auto ini = openIniText(dir, "v.ini", "[s]\r\nflag\r\nempty=\r\n[e]\r\n");
  ini->setActiveSection("s");
  EXPECT_TRUE(ini->valueExists("flag"));
  EXPECT_TRUE(ini->valueExists("FLAG"));
  EXPECT_FALSE(ini->valueExists("other"));
  EXPECT_EQ(ini->readStringValue("flag", "dflt"), "dflt");
  EXPECT_EQ(ini->readIntegerValue("flag", 7), 7);
  // "empty=" does have a value, the empty string, so the string read returns it. The integer read
  // below finds no number in it and falls back to the default, as it does for the key-only "flag".
  EXPECT_EQ(ini->readStringValue("empty", "dflt"), "");
  EXPECT_EQ(ini->readIntegerValue("empty", 7), 7);
  ini->setActiveSection("e");
  EXPECT_TRUE(ini->sectionExists());
  EXPECT_TRUE(ini->getSectionKeys().empty());
  // Writing a value to a key-only entry turns it into a normal entry in place.
  ini->setActiveSection("s");
  ini->writeStringValue("flag", "on");
  EXPECT_EQ(joinLines(ini->getSectionValues()), "flag=on|empty=");
}

TEST(IniDocument, ReadIntegerValue) {
  struct Case {
    const char* stored;
    std::int32_t expected;  // kDefault when the text is no integer
  };
  // No row expects -77 as a parsed number, so a fallback cannot be mistaken for a successful read.
  constexpr std::int32_t kDefault = -77;
  // Decimal text must fit the signed range, so 2147483648 is one too many. Hexadecimal text must
  // fit 32 bits and is taken as a bit pattern: 0xFFFFFFFF gives -1, while 0x100000000 needs a 33rd
  // bit and falls back. A sign is accepted before decimal digits only.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-17", -17},
      {"+5", 5},
      {"007", 7},
      {" 42\t", 42},  // blanks around the number are ignored
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x7FFFFFFF", 2147483647},
      {"0xFFFFFFFF", -1},  // hexadecimal gives the 32-bit pattern
      {"2147483648", kDefault},
      {"-2147483649", kDefault},
      {"0x100000000", kDefault},
      {"12abc", kDefault},
      {"1 2", kDefault},
      {"1.5", kDefault},
      {"0x", kDefault},
      {"0x-1", kDefault},
      {"0x1G", kDefault},
      {"-0x10", kDefault},
      {"--1", kDefault},
      {"+-1", kDefault},
      {"", kDefault},
      {"abc", kDefault},
  };
  TempDir dir;
  auto ini = emptyDocument(dir);
  ini->setActiveSection("s");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored '") + c.stored + "'");
    ini->writeStringValue("k", c.stored);
    EXPECT_EQ(ini->readIntegerValue("k", kDefault), c.expected);
  }
  EXPECT_EQ(ini->readIntegerValue("absent", kDefault), kDefault);
}

TEST(IniDocument, ReadBooleanValueIsNonZeroIntegerOrDefault) {
  struct Case {
    const char* stored;  // nullptr: key absent
    bool defaultValue;
    bool expected;
  };
  // Text that is no integer appears with both defaults, as does the absent key, to show that the
  // result follows the default and not a fixed value.
  const Case cases[] = {
      {"2", false, true},  {"-1", false, true},   {"0", true, false},    {"0x0", true, false},
      {"yes", true, true}, {"yes", false, false}, {nullptr, true, true}, {nullptr, false, false},
  };
  TempDir dir;
  auto ini = emptyDocument(dir);
  ini->setActiveSection("s");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(absent)") + " default " +
                 (c.defaultValue ? "true" : "false"));
    // Removes what the previous row stored; otherwise a row with nullptr would read that value
    // instead of finding the key absent. In the first pass there is no key yet, which deleteKey
    // tolerates.
    ini->deleteKey("b");
    if (c.stored != nullptr) ini->writeStringValue("b", c.stored);
    EXPECT_EQ(ini->readBooleanValue("b", c.defaultValue), c.expected);
  }
}

// Number texts through the layer, under both decimal separators.
class IniNumbers : public ::testing::TestWithParam<char> {};

TEST_P(IniNumbers, WriteDoubleValueUsesTheNumberTextRule) {
  const char sep = GetParam();
  SeparatorGuard guard(sep);
  struct Case {
    double value;
    std::string text;  // '#' stands for the decimal separator
  };
  // The texts carry at most 15 significant digits, hence fifteen 3s for 1.0 / 3.0, and exponents
  // have neither a plus sign nor leading zeros.
  const Case cases[] = {
      {9.0, "9"},
      {0.5, "0#5"},
      {0.00001, "1E-5"},
      {-1234.5, "-1234#5"},
      {1.5e-7, "1#5E-7"},
      {2e15, "2E15"},
      {0.0, "0"},
      {1.0 / 3.0, "0#333333333333333"},
      {std::nan(""), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  TempDir dir;
  auto ini = emptyDocument(dir);
  ini->setActiveSection("s");
  for (const Case& c : cases) {
    std::string expected = c.text;
    // Turns "-1234#5" into "-1234.5" or "-1234,5", so one table serves both runs.
    for (char& ch : expected) {
      if (ch == '#') ch = sep;
    }
    SCOPED_TRACE(expected);
    ini->writeDoubleValue("d", c.value);
    // Reads the entry back as a string, because a numeric read would hide differences in the
    // stored text.
    EXPECT_EQ(ini->readStringValue("d", ""), expected);
  }
}

TEST_P(IniNumbers, ReadDoubleValueFallsBackToTheDefault) {
  SeparatorGuard guard(GetParam());
  struct Case {
    const char* stored;  // nullptr: key absent
    double expected;
  };
  // The default must be a number that its 15-digit text represents exactly, since it passes
  // through that text as well.
  constexpr double kDefault = 2.5;
  // Point and comma are both accepted whichever separator is set, so the first two rows hold in
  // both runs.
  const Case cases[] = {
      {"1.5", 1.5},
      {"1,5", 1.5},
      {" -3.25E2 ", -325.0},
      {"1.5E-7", 1.5e-7},
      {"nan", kDefault},
      {"NaN", kDefault},
      {"INF", kDefault},
      {"inf", kDefault},
      {"abc", kDefault},
      {"1.5x", kDefault},
      {"", kDefault},
      {nullptr, kDefault},
      // Only the words NAN and INF are replaced by the default.
      {"-INF", -std::numeric_limits<double>::infinity()},
  };
  TempDir dir;
  auto ini = emptyDocument(dir);
  ini->setActiveSection("s");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    ini->deleteKey("d");
    if (c.stored != nullptr) ini->writeStringValue("d", c.stored);
    EXPECT_DOUBLE_EQ(ini->readDoubleValue("d", kDefault), c.expected);
  }
  // The default itself passes through its number text: 15 significant digits.
  EXPECT_EQ(ini->readDoubleValue("absent", 0.1 + 0.2), 0.3);
  // A NaN default comes back as NaN, although a stored "nan" is replaced by the default. It needs
  // isnan because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(ini->readDoubleValue("absent", std::nan(""))));
}

TEST_P(IniNumbers, ValuesWrittenUnderOneSeparatorReadUnderTheOther) {
  const char writer = GetParam();
  const char reader = writer == '.' ? ',' : '.';
  // Each value has at most 15 significant digits, 123456789.123456 exactly that many, so writing
  // loses nothing and the comparison below can be strict.
  const double values[] = {0.5, -1234.5678, 1.5e-7, 123456789.123456, 6.02214076e23};
  TempDir dir;
  {
    // The inner block ends this guard, and the writing document with it, before the reader's guard
    // takes over.
    SeparatorGuard guard(writer);
    auto ini = createIniFile(dir.file("n.ini"));
    ini->setActiveSection("n");
    for (std::size_t i = 0; i < std::size(values); ++i) {
      ini->writeDoubleValue("v" + std::to_string(i), values[i]);
    }
    // The reader opens the file by name, so the values must reach the disk before the block ends.
    ini->write2Disk();
  }
  SeparatorGuard guard(reader);
  auto ini = createIniFile(dir.file("n.ini"));
  ini->setActiveSection("n");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    // The fallback -1.0 is not among the values, so a text that fails to parse under the other
    // separator shows up as a mismatch.
    EXPECT_DOUBLE_EQ(ini->readDoubleValue("v" + std::to_string(i), -1.0), values[i]);
  }
}

// The names are spelled out because GoogleTest does not accept '.' or ',' in the name of a
// parameterized test.
INSTANTIATE_TEST_SUITE_P(BothSeparators, IniNumbers, ::testing::Values('.', ','),
                         [](const auto& aInfo) {
                           return std::string(aInfo.param == '.' ? "Point" : "Comma");
                         });

TEST(IniDocument, ManyKeysStayConsistentThroughGrowthDeletesAndBulkAppends) {
  constexpr int kCount = 50000;
  TempDir dir;
  auto file = std::make_shared<TUVOIniDiskFile>();
  file->createFile(dir.file("many.ini"));
  file->setActiveSection("s");
  for (int i = 0; i < kCount; ++i) file->writeIntegerValue("key_" + std::to_string(i), i);
  // Bulk-appended keys are found like written ones, also through the case-insensitive lookup.
  for (int i = kCount; i < 2 * kCount; ++i) {
    file->appendNewValue("key_" + std::to_string(i), std::to_string(i));
  }
  // Overwrites every third key through the other spelling, in the written and the appended half
  // alike: key_3 becomes -3 and key_4 stays 4. The keys keep their lower-case spelling and their
  // places.
  for (int i = 0; i < 2 * kCount; i += 3) file->writeIntegerValue("KEY_" + std::to_string(i), -i);
  // Deletes key_1, key_1001 and so on up to key_99001, which is 100 keys, so 99900 of the 100000
  // remain.
  for (int i = 1; i < 2 * kCount; i += 1000) file->deleteKey("key_" + std::to_string(i));
  const auto keys = file->getSectionKeys();
  ASSERT_EQ(keys.size(), 2u * kCount - 100);
  std::size_t pos = 0;
  for (int i = 0; i < 2 * kCount; ++i) {
    const std::string key = "key_" + std::to_string(i);
    if (i % 1000 == 1) {
      EXPECT_FALSE(file->valueExists(key)) << key;
      continue;
    }
    // pos moves only for keys that still exist, so it stays in step with the list while i also
    // counts the deleted ones.
    ASSERT_EQ(keys[pos++], key);  // order of first writes kept
    // The fallback 1 would be right only for key_1, which is deleted, so a failed lookup cannot
    // pass as a hit.
    ASSERT_EQ(file->readIntegerValue(key, 1), i % 3 == 0 ? -i : i) << key;
  }
}

TEST(IniDocument, BulkAppendOfARepeatedKeyBehavesLikeARepeatedFileLine) {
  TempDir dir;
  TUVOIniDiskFile file;
  file.createFile(dir.file("r.ini"));
  file.setActiveSection("s");
  file.appendNewValue("k", "1");
  // appendNewValue does not look for an existing key. writeStringValue would have replaced the
  // first entry here and left a single k=2.
  file.appendNewValue("K", "2");
  EXPECT_EQ(file.readStringValue("k", ""), "1");
  EXPECT_EQ(joinLines(file.getData()), "[s]|k=1|K=2|");
}

TEST(IniDocument, LargeSectionReadFromFileCanBeReplaced) {
  // A file section large enough that deleting it frees the file's text buffer.
  TempDir dir;
  std::string text = "[head]\r\na=1\r\n[big]\r\n";
  const std::string filler(60, 'y');
  // With about 70 bytes per line this section comes to nearly 28 million bytes, against a few
  // dozen for the two sections around it.
  for (int i = 0; i < 400000; ++i) text += "k" + std::to_string(i) + "=" + filler + "\r\n";
  text += "[tail]\r\nz = 26\r\n";
  auto ini = openIniText(dir, "big.ini", text);
  ini->setActiveSection("big");
  EXPECT_EQ(ini->readStringValue("k399999", ""), filler);
  ini->deleteSection();
  ini->writeStringValue("k0", "x");
  // The entries of head and tail came from the same file text as the deleted section, so they must
  // still read correctly once that text is gone. The blanks in "z = 26" show that the trimmed form
  // survives too.
  EXPECT_EQ(joinLines(ini->getData()), "[head]|a=1||[tail]|z=26||[big]|k0=x|");
}

TEST(IniDocument, LargeDeletedSectionIsReclaimedWithoutLosingOtherEntries) {
  // Enough text in one section that deleting it makes the document compact its storage.
  TempDir dir;
  auto ini = createIniFile(dir.file("big.ini"));
  ini->setActiveSection("keep");
  ini->writeStringValue("first", "one");
  ini->setActiveSection("big");
  const std::string filler(60, 'x');
  for (int i = 0; i < 400000; ++i) ini->writeStringValue("k" + std::to_string(i), filler);
  // Back to the small section after the bulk, so that it holds entries written both before and
  // after the large one, plus a replaced value. All of them have to survive the compaction.
  ini->setActiveSection("keep");
  ini->writeStringValue("second", "two");
  ini->writeStringValue("first", "uno");
  ini->setActiveSection("big");
  ini->deleteSection();
  ini->writeStringValue("k1", "back");
  EXPECT_EQ(joinLines(ini->getData()), "[keep]|first=uno|second=two||[big]|k1=back|");
}

TEST(IniDocument, SetDataReplacesTheDocumentButKeepsTheFileName) {
  TempDir dir;
  auto ini = openIniText(dir, "keep.ini", "[old]\r\nk=1\r\n");
  ini->setData({"[new]", "a = 1", "b"});
  EXPECT_EQ(joinLines(ini->getData()), "[new]|a=1|b|");
  EXPECT_EQ(ini->getFileName(), dir.file("keep.ini"));
  // An empty list leaves no sections at all, so the text form has no lines, not even an empty one.
  ini->setData({});
  EXPECT_TRUE(ini->getData().empty());
}

TEST(IniDocument, ReleasedDocumentRefusesEverythingButCreateFile) {
  TempDir dir;
  auto ini = openIniText(dir, "f.ini", "[s]\r\nk=1\r\n");
  ini->setActiveSection("s");
  ini->writeStringValue("k", "2");
  // Drops the changed value "2" together with the document; only write2Disk would have stored it.
  ini->freeFile();
  EXPECT_THROW(ini->readStringValue("k", ""), KvtError);
  EXPECT_THROW(ini->writeStringValue("k", "3"), KvtError);
  EXPECT_THROW(ini->write2Disk(), KvtError);
  EXPECT_THROW(ini->getData(), KvtError);
  // freeFile wrote nothing.
  EXPECT_EQ(test::readFile(dir.file("f.ini")), "[s]\r\nk=1\r\n");
  ini->createFile(dir.file("f.ini"));
  // The file is loaded afresh and gives the old "1". The section is not set again, so the active
  // name "s" has outlasted both freeFile and createFile.
  EXPECT_EQ(ini->readStringValue("k", ""), "1");
}

TEST(IniDocument, InterceptorIsAcceptedAndIgnored) {
  class TCountingInterceptor : public IProjectDataInterceptor {};
  TempDir dir;
  auto ini = emptyDocument(dir);
  auto hook = std::make_shared<TCountingInterceptor>();
  ini->setDataInterceptor(hook);
  // A null pointer is a valid argument that takes the interceptor away again; the document must
  // still accept writes afterwards.
  ini->setDataInterceptor(nullptr);
  ini->setActiveSection("s");
  ini->writeStringValue("k", "v");
  EXPECT_EQ(joinLines(ini->getData()), "[s]|k=v|");
}

}  // namespace
}  // namespace kvt
