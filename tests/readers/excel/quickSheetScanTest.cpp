// SPDX-License-Identifier: GPL-3.0-or-later
// Worksheet parts read by the quick scanner of plain XML: the same cells, or the same error, as
// the full XML parser gives, whatever the shape of the part; the plain shapes of real writers
// stay on the quick path, everything else falls back to the full parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "readers/excel/plainXml.h"
#include "readers/excel/workbookData.h"
#include "support/sheetPackage.h"
#include "testSupport.h"

namespace kvt {
namespace {

using excel::XlsxSheetParsing;

const std::string& kMainNs = test::kSpreadsheetNs;

// A stored part is packed without compression, a deflated one with it; the long-part test runs
// both because the reader takes them in differently. With the default shared strings, index 0
// reads "Load [mN]", 1 "Depth" and 2 "µm", which is what the expected cells below rely on.
std::string workbookWithSheet(const std::string& aSheetXml, bool aStored = false,
                              const std::string& aSharedStrings = test::kSheetPackageStrings) {
  return test::sheetPackage(aSheetXml, aStored, aSharedStrings);
}

// One string carries either outcome: a line "row|col|text" for each cell, counted from zero so
// that A1 is "0|0|...", or "error: " and the message. Comparing two results therefore compares
// faults as well as cells.
std::string cellsOf(const std::string& aBytes, XlsxSheetParsing aParsing,
                    const excel::SheetRowLimit& aLimit = {}) {
  return test::xlsxCells(aBytes, aParsing, aLimit);
}

// Equal cell lists; else the first line that differs (the lists can be long).
::testing::AssertionResult sameCells(const std::string& aQuick, const std::string& aFull) {
  if (aQuick == aFull) return ::testing::AssertionSuccess();
  // Ends at the first byte that differs. The size checks stop it at the end of the shorter text
  // when one list is the beginning of the other.
  std::size_t at = 0;
  while (at < aQuick.size() && at < aFull.size() && aQuick[at] == aFull[at]) ++at;
  const std::size_t line =
      aFull.rfind('\n', at) == std::string::npos ? 0 : aFull.rfind('\n', at) + 1;
  return ::testing::AssertionFailure() << "quick: \"" << aQuick.substr(line, 80) << "\"\nfull:  \""
                                       << aFull.substr(line, 80) << "\"";
}

// Recognises the message that QuickOnly gives for a part the quick scanner hands over. Quick turns
// to the full parser at that point instead, so the message tells which path a part took.
bool beyondQuickScanner(const std::string& aCells) {
  return aCells.find("beyond the quick scanner") != std::string::npos;
}

// Both arguments go in as they are, without escaping, so a case can pass broken markup on purpose.
// aRootAttributes follows the closing quote of xmlns directly and has to start with a blank of its
// own.
std::string sheet(const std::string& aRows, const std::string& aRootAttributes = "") {
  return "<worksheet xmlns=\"" + kMainNs + "\"" + aRootAttributes + "><sheetData>" + aRows +
         "</sheetData></worksheet>";
}

// The expected text is looked for in the full parser's result; the quick result is then compared
// with that whole result. A short fragment is thus enough to prove that the full parser read the
// case as meant.
struct Shape {
  const char* name;
  std::string xml;
  // Part of the cells or of the error both parsers must give.
  std::string expected;
};

// Shapes that real writers produce: read by the quick scanner alone, as the full parser reads them.
TEST(QuickSheetScan, PlainShapesStayOnTheQuickPath) {
  // The prefix x14ac has to be declared here because the row of the second shape carries
  // x14ac:dyDescent. Undeclared, it would be the unbound prefix that the fallback test expects to
  // fail.
  const std::string excelRoot = " xmlns:r=\"" + test::kRelationshipNs +
                                "\" xmlns:mc=\"http://schemas.openxmlformats.org/"
                                "markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
                                "xmlns:x14ac=\"http://schemas.microsoft.com/office/"
                                "spreadsheetml/2009/9/ac\"";
  // Cells without a reference are placed by counting. In the first such row the empty <c/> gives
  // no line but still takes column 1, so the 3 lands in column 2; in the next row an empty and a
  // blank value take columns 0 and 1, and TRUE follows at "1|2". In the bad number case the markup
  // breaks off at "<oops", yet the number's error is expected, since row 1 is handled before the
  // damage is reached.
  const std::vector<Shape> shapes = {
      {"minimal", sheet("<row r=\"1\"><c r=\"A1\" t=\"n\"><v>0.5</v></c></row>"), "0|0|0.5\n"},
      {"declaration, prefixed attributes, shared strings",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" +
           sheet("<row r=\"2\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c r=\"A2\" s=\"1\" "
                 "t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>2</v></c></row>",
                 excelRoot),
       "1|0|Load [mN]\n1|1|µm\n"},
      {"byte order mark, single quotes, blanks around '='",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" +
           sheet("<row r = '1'><c r='B1' t = 'n' ><v>-0.125</v></c></row>"),
       "0|1|-0.125\n"},
      {"pretty printed with CRLF and tabs",
       sheet("\r\n\t<row r=\"1\">\r\n\t\t<c r=\"A1\">\r\n\t\t\t<v>\r\n 7 \r\n</v>\r\n\t\t</c>"
             "\r\n\t</row>\r\n"),
       "0|0|7\n"},
      {"inline strings with entities, line ends, brackets and UTF-8",
       sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a&lt;b&amp;"
             "c&gt;&quot;&apos; </t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>x\r\ny\rz</t>"
             "</is></c><c r=\"C1\" t=\"inlineStr\"><is><t>[µm] Ω 𝜎 ]] &gt;</t></is></c></row>"),
       "0|0| a<b&c>\"' \n0|1|x\ny\nz\n0|2|[µm] Ω 𝜎 ]] >\n"},
      {"cells and rows without references, empty values, self-closing cells",
       sheet("<row><c><v>1</v></c><c/><c><v>3</v></c></row><row><c><v></v></c><c><v> </v></c>"
             "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>s</v></c>"
             "</row>"),
       "0|0|1\n0|2|3\n1|2|TRUE\n1|3|#N/A\n1|4|s\n"},
      {"character references",
       sheet("<row><c t=\"inlineStr\"><is><t>&#181;m &#x3A9;&#119070;&#0065;&#9;</t></is></c>"
             "</row>"),
       "0|0|µm Ω𝄞A\t\n"},
      {"phonetic runs are left out",
       sheet("<row><c t=\"inlineStr\"><is><r><t>a</t></r><rPh>"
             "<t>x</t></rPh><r><t>b</t></r></is></c></row>"),
       "0|0|ab\n"},
      {"handler error: a bad number",
       sheet("<row r=\"1\"><c r=\"A1\"><v>1.2.3</v></c></row><row r=\"2\"><oops"),
       "invalid number '1.2.3'"},
      {"handler error: a bad reference", sheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"),
       "invalid cell reference '1A'"},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string bytes = workbookWithSheet(shape.xml);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    EXPECT_NE(full.find(shape.expected), std::string::npos) << full;
    // QuickOnly has no fallback, so a plain shape that slips off the quick path shows up here as
    // the "beyond the quick scanner" message instead of cells. The Quick comparison that follows
    // would hide that, because its fallback gives the right cells anyway.
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::QuickOnly), full));
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::Quick), full));
  }
}

// Everything else falls back to the full parser, which reads it or reports its fault.
TEST(QuickSheetScan, OtherShapesFallBackToTheFullParser) {
  // The unbound prefix case cuts off the first 11 characters, exactly the tag <row r="1">, and
  // puts its own start tag there. Changing this opening tag means changing that number too.
  const std::string row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  // The first cases are sound XML that must still read. &#115; is the letter s, so the value 1
  // there is a shared string index and gives "Depth". XML turns a tab inside an attribute into a
  // blank, and "B1" followed by a blank still means column 1. The byte B5 is µ in ISO-8859-1 and
  // comes out as UTF-8. The later cases are faults, whose message has to be the full parser's own.
  const std::vector<Shape> shapes = {
      {"comment", sheet("<!-- made by hand -->" + row), "0|0|1\n"},
      {"CDATA", sheet("<row><c t=\"inlineStr\"><is><t><![CDATA[<x>]]></t></is></c></row>"),
       "0|0|<x>\n"},
      {"reference in an attribute", sheet("<row><c t=\"&#115;\"><v>1</v></c></row>"),
       "0|0|Depth\n"},
      {"tab in an attribute", sheet("<row><c r=\"B1\t\"><v>2</v></c></row>"), "0|1|2\n"},
      {"processing instruction", sheet("<?pi x?>" + row), "0|0|1\n"},
      {"prefixed elements",
       "<x:worksheet xmlns:x=\"" + kMainNs +
           "\"><x:sheetData><x:row><x:c><x:v>4</x:v></x:c></x:row></x:sheetData></x:worksheet>",
       "0|0|4\n"},
      {"declaration below the root",
       "<worksheet xmlns=\"" + kMainNs +
           "\"><sheetData xmlns:q=\"urn:q\"><row q:a=\"1\"><c>"
           "<v>5</v></c></row></sheetData></worksheet>",
       "0|0|5\n"},
      {"another encoding",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
           sheet("<row><c t=\"inlineStr\"><is><t>\xB5m</t></is></c></row>"),
       "0|0|µm\n"},
      {"namespace holding the full parser's separator",
       "<worksheet xmlns=\"urn:a|b\"><sheetData><row><c><v>1</v></c></row></sheetData>"
       "</worksheet>",
       "XML error"},
      {"mismatched tags", sheet("<row><c><v>1</v></row>"), "XML error in xl/worksheets/sheet1.xml"},
      {"unbound prefix", sheet("<row q:a=\"1\">" + row.substr(11)), "XML error"},
      {"duplicate attribute", sheet("<row><c r=\"A1\" r=\"B1\"><v>1</v></c></row>"), "XML error"},
      {"attributes run together", sheet("<row><c r=\"A1\"t=\"n\"><v>1</v></c></row>"), "XML error"},
      {"text after the root", sheet(row) + "x", "XML error"},
      {"second root", sheet(row) + "<worksheet/>", "XML error"},
      {"truncated", sheet(row).substr(0, 60), "XML error"},
      {"invalid UTF-8", sheet("<row><c t=\"inlineStr\"><is><t>\xFF</t></is></c></row>"),
       "XML error"},
      {"control character", sheet("<row><c t=\"inlineStr\"><is><t>\x01</t></is></c></row>"),
       "XML error"},
      {"CDATA end in text", sheet("<row><c t=\"inlineStr\"><is><t>]]></t></is></c></row>"),
       "XML error"},
      {"declaration after white space", " <?xml version=\"1.0\"?>" + sheet(row), "XML error"},
      {"document type", "<!DOCTYPE worksheet []>" + sheet(row), "document type declaration"},
      {"empty part", "", "XML error"},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string bytes = workbookWithSheet(shape.xml);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    EXPECT_NE(full.find(shape.expected), std::string::npos) << full;
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::Quick), full));
    // Equal results alone would not show that the fallback happened. This fails if the scanner
    // starts to accept one of these shapes itself, even with the right cells, and the shape then
    // belongs in the plain list.
    EXPECT_TRUE(beyondQuickScanner(cellsOf(bytes, XlsxSheetParsing::QuickOnly)));
  }
}

// The shared strings take the same two paths.
TEST(QuickSheetScan, SharedStringsReadAsByTheFullParser) {
  // The cells refer to strings 0 and 1, so each readable table below has to define two. The sheet
  // itself is plain, which leaves the shared strings as the part that decides the path.
  const std::string cells = sheet("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>");
  const std::string sst = "<sst xmlns=\"" + kMainNs + "\">";
  // plain says whether the quick scanner must manage the table alone; if not, QuickOnly has to
  // report that it is beyond it.
  struct Case {
    const char* name;
    std::string xml;
    bool plain;
    std::string expected;
  };
  // In the first case the runs "a & " and "µ" join to "a & µ" and the phonetic "x" is dropped.
  // _x0041_ is the spreadsheet escape for the character with hexadecimal code 41, so it reads "A".
  const std::vector<Case> cases = {
      {"runs, phonetics, entities",
       sst + "<si><r><t xml:space=\"preserve\">a &amp; </t></r><rPh><t>x</t></rPh><r><t>&#181;"
             "</t></r></si><si><t>_x0041_</t></si></sst>",
       true, "0|0|a & µ\n0|1|A\n"},
      {"comment", sst + "<!-- c --><si><t>a</t></si><si><t>b</t></si></sst>", false,
       "0|0|a\n0|1|b\n"},
      {"CDATA", sst + "<si><t><![CDATA[<a>]]></t></si><si><t>b</t></si></sst>", false,
       "0|0|<a>\n0|1|b\n"},
      {"broken", sst + "<si><t>a</si></sst>", false, "XML error in xl/sharedStrings.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = workbookWithSheet(cells, false, c.xml);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    EXPECT_NE(full.find(c.expected), std::string::npos) << full;
    EXPECT_EQ(cellsOf(bytes, XlsxSheetParsing::Quick), full);
    const std::string quickOnly = cellsOf(bytes, XlsxSheetParsing::QuickOnly);
    if (c.plain) {
      EXPECT_EQ(quickOnly, full);
    } else {
      EXPECT_TRUE(beyondQuickScanner(quickOnly)) << quickOnly;
    }
  }
}

// A part of many rows with every feature of the plain shape, long enough to span several
// buffers of the scanner.
std::string longSheet() {
  std::string rows;
  for (int r = 1; r <= 12000; ++r) {
    const std::string n = std::to_string(r);
    // Two-byte and three-byte characters, an entity and a CRLF recur in each row, so that buffer
    // ends have many chances to fall inside one of them. The third cell runs through shared
    // strings 0 to 2 by r % 3.
    rows += "<row r=\"" + n + "\">\r\n<c r=\"A" + n + "\"><v>" + n + ".25</v></c><c r=\"B" + n +
            "\" t=\"inlineStr\"><is><t>µ&amp;" + n + "\r\n€</t></is></c><c r=\"C" + n +
            "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c></row>";
  }
  return sheet(rows);
}

// Deflated parts are inflated in one go and scanned in place, stored ones read in chunks.
TEST(QuickSheetScan, LongPartsAndRowLimitsReadAsByTheFullParser) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "deflated");
    const std::string bytes = workbookWithSheet(longSheet(), stored);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    // Makes sure that the reference itself reached the last row, number 12000 and so index 11999,
    // with its CRLF turned into one line feed. Otherwise two equally cut-off results would pass.
    ASSERT_NE(full.find("11999|1|µ&12000\n€\n"), std::string::npos);
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::QuickOnly), full));
    // A limit of 7 keeps the row indexes 0 to 6. The last row kept has r = 7, and 7 % 3 = 1 makes
    // its third cell "Depth", hence "6|2|Depth"; no line may start row 7.
    const auto limit = [](std::string_view) { return 7u; };
    const std::string head = cellsOf(bytes, XlsxSheetParsing::Full, limit);
    EXPECT_NE(head.find("6|2|Depth\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("7|0|"), std::string::npos) << head;
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::QuickOnly, limit), head));
  }
}

// Random damage to a part with every feature of the plain shape: the quick path (with its
// fallback) always gives what the full parser gives.
TEST(QuickSheetScan, DamagedPartsReadAsByTheFullParser) {
  const std::string base =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" +
      sheet(
          "<row r=\"1\" x:a='1'><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>2.5</v></c>"
          "</row>\r\n<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">a"
          "&lt;µ]b</t></is></c><c r=\"B2\" t=\"b\"><v>0</v></c><c/></row>",
          " xmlns:x=\"urn:x\"");
  // Mostly characters that mean something to XML, so that an edit is likely to change the
  // structure. The last three bytes are the two halves of a UTF-8 µ, which are invalid when they
  // stand alone, and FF, which does not occur in UTF-8.
  const std::string alphabet = "<>/&;'\"= \r\n:x#]![-?1\xC2\xB5\xFF";
  // The seed is fixed and the standard defines this engine's output, so each run damages the part
  // in the same way and a failing round can be repeated. Adding or removing a call of random()
  // changes all damage that comes after it.
  std::mt19937 random(2026);
  int quickReads = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string xml = base;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < edits; ++k) {
      // The size is taken anew for each edit because the edits before may have changed it. At most
      // three bytes can go from a base of several hundred, so the divisor cannot become zero.
      const std::size_t at = random() % xml.size();
      // Overwrites, erases or inserts one byte. An overwrite may happen to put back the same
      // character, so some rounds can leave the part as it was.
      switch (random() % 3) {
        case 0:
          xml[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          xml.erase(at, 1);
          break;
        default:
          xml.insert(at, 1, alphabet[random() % alphabet.size()]);
      }
    }
    const std::string bytes = workbookWithSheet(xml);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    // Stops at the first difference and prints the damaged XML, which is the input needed to
    // reproduce it.
    ASSERT_EQ(cellsOf(bytes, XlsxSheetParsing::Quick), full) << xml;
    const std::string quickOnly = cellsOf(bytes, XlsxSheetParsing::QuickOnly);
    // Without the fallback the scanner has two permitted answers: that the part is beyond it, or
    // exactly the full parser's result. Cells read from a part that the full parser rejects would
    // fail here.
    if (!beyondQuickScanner(quickOnly)) {
      ASSERT_EQ(quickOnly, full) << xml;
      ++quickReads;
    }
  }
  // Most damage leaves the part on the quick path, so both paths are exercised.
  EXPECT_GT(quickReads, 100);
}

// The scanner sees the same elements and texts however its source cuts the part.
struct Recorder {
  // Tags and texts go into one string in the order they arrive, so a change of order shows as well
  // as a change of content.
  std::string events;
  void start(std::string_view aName, const excel::plainxml::Attributes& aAttrs) {
    // Of the attributes, r alone is recorded. A tag without it gives "-", which keeps it apart
    // from one with an empty r.
    events += "<" + std::string(aName) + " r=" + std::string(aAttrs.get("r").value_or("-")) + ">";
  }
  void end(std::string_view aName) { events += "</" + std::string(aName) + ">"; }
  // Adds the text without marking where the call began or ended. A text delivered as "a" and then
  // "&b" records the same as "a&b", so the scanner is free to split texts at its buffer ends.
  void text(const char* aText, int aLen) { events.append(aText, static_cast<std::size_t>(aLen)); }
};

// Hands out at most piece bytes per call and 0 once the data is used up. Reading moves the view
// forward, so each scan needs a new source, and the text behind the view has to outlive it.
struct PieceSource {
  std::string_view data;
  std::size_t piece;
  std::size_t read(char* aOut, std::size_t aMax) {
    const std::size_t n = std::min({aMax, piece, data.size()});
    std::copy_n(data.data(), n, aOut);
    data.remove_prefix(n);
    return n;
  }
};

TEST(QuickSheetScan, SourcesCutAnywhereGiveTheSameEvents) {
  // The parts put at risk what a cut can split: the byte order mark, the declaration, an entity, a
  // CRLF, characters of several bytes and "]]". The others have white space after the root, a
  // comment after it, and a character reference.
  const std::vector<std::string> parts = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
          sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b\r\nµ𝜎]]x\rq</t></is>"
                "</c><c r='B1'/></row>"),
      sheet("<row><c><v>1</v></c></row>") + "\r\n \t",
      sheet("<row><c><v>1</v></c>") + "<!-- unusual -->",
      sheet("<row><c><v>a &#65;</v></c></row>"),
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part);
    Recorder whole;
    // A piece longer than the part sets no limit of its own, so this scan serves as the uncut
    // reference for the event list and the outcome.
    PieceSource all{part, part.size() + 1};
    const auto outcome = excel::plainxml::scan(all, whole);
    // Pieces of one byte cut inside each entity and each character of several bytes; the other
    // sizes shift where the cuts fall.
    for (std::size_t piece : {1, 2, 3, 5, 64}) {
      Recorder cut;
      PieceSource source{part, piece};
      EXPECT_EQ(excel::plainxml::scan(source, cut), outcome) << piece;
      // The outcome has to agree for each cut, but the events count only for a part that was read
      // to its end. A scan that gives up may have reported more or less before that, depending on
      // the cuts.
      if (outcome == excel::plainxml::Outcome::Read) {
        EXPECT_EQ(cut.events, whole.events) << piece;
      }
    }
  }
}

// The real exports of the workbook families stay on the quick path.
TEST(QuickSheetScan, RealWorkbooksStayOnTheQuickPath) {
  // These three are required, while the files named below join the list only where they exist, so
  // the test also runs without them.
  std::vector<std::string> files = {test::dataFile("excel/basic.xlsx"),
                                    test::dataFile("excel/formulas.xlsx"),
                                    test::dataFile("excel/handmade.xlsx")};
  for (const char* name :
       {"kla-inview-xlsx/FusedSilica.xlsx", "micromaterials-xlsx/SESG6034-C2 data.xlsx",
        "scratch-xlsx/12N-40Cr.xlsx"}) {
    if (std::filesystem::exists(test::realDataFile(name)))
      files.push_back(test::realDataFile(name));
  }
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = test::readFile(file);
    const std::string full = cellsOf(bytes, XlsxSheetParsing::Full);
    // Rules out that both parsers fail with the same message, which the comparison below would
    // accept as equal.
    EXPECT_EQ(full.rfind("error: ", 0), std::string::npos) << full;
    EXPECT_TRUE(sameCells(cellsOf(bytes, XlsxSheetParsing::QuickOnly), full));
  }
}

}  // namespace
}  // namespace kvt
