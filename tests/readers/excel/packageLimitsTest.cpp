// SPDX-License-Identifier: GPL-3.0-or-later
// What a hostile .xlsx package can make the reader spend: a directory that understates a part's
// size does not get it past the workbook's limit, empty shared strings share one text, an
// element with absurdly many attributes is refused at once; and repeated sheet names are told
// apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "model/exceptions.h"
#include "readers/excel/workbookData.h"
#include "support/sheetPackage.h"

namespace kvt::test {
namespace {

std::uint32_t readU32(const std::string& aBytes, std::size_t aAt) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(aBytes[aAt + i]);
  return v;
}

void writeU32(std::string& aBytes, std::size_t aAt, std::uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aBytes[aAt + i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
}

// Sets the uncompressed size that the central directory and the local header give for the
// part aName to aSize; the data and its checksum stay.
void understateSize(std::string& aPackage, const std::string& aName, std::uint32_t aSize) {
  for (std::size_t p = aPackage.find("PK\x01\x02"); p != std::string::npos;
       p = aPackage.find("PK\x01\x02", p + 4)) {
    const std::uint32_t nameLength = readU32(aPackage, p + 28) & 0xFFFF;
    if (aPackage.compare(p + 46, nameLength, aName) != 0) continue;
    writeU32(aPackage, p + 24, aSize);
    const std::uint32_t local = readU32(aPackage, p + 42);
    ASSERT_EQ(aPackage.compare(local, 4, "PK\x03\x04"), 0);
    writeU32(aPackage, local + 22, aSize);
    return;
  }
  FAIL() << "no part " << aName;
}

std::string sheetOfRows(int aRows, const std::string& aFirstCellAttributes = "") {
  std::string xml = "<worksheet xmlns=\"" + kSpreadsheetNs + "\"><sheetData>";
  for (int r = 1; r <= aRows; ++r) {
    const std::string row = std::to_string(r);
    xml += "<row r=\"" + row + "\"><c r=\"A" + row + "\"" + (r == 1 ? aFirstCellAttributes : "") +
           "><v>" + row + "</v></c><c r=\"B" + row + "\"><v>" + std::to_string(r * 2) +
           "</v></c></row>";
  }
  return xml + "</sheetData></worksheet>";
}

TEST(XlsxPackageLimits, APartInflatingBeyondItsDeclaredSizeIsRefused) {
  for (bool understated : {false, true}) {
    SCOPED_TRACE(understated);
    std::string package = sheetPackage(sheetOfRows(4000));
    if (understated) understateSize(package, "xl/worksheets/sheet1.xml", 1000);
    for (auto parsing : {excel::XlsxSheetParsing::Quick, excel::XlsxSheetParsing::Full}) {
      const std::string cells = xlsxCells(package, parsing);
      if (understated) {
        EXPECT_EQ(cells,
                  "error: sheet 'S': xl/worksheets/sheet1.xml inflates to more than the 1000 "
                  "bytes the package's directory gives for it");
      } else {
        EXPECT_EQ(cells.rfind("3999|1|8000\n"), cells.size() - 12) << cells.substr(0, 80);
      }
    }
  }
}

// Rows of 40 cells, almost all "1", with one in a hundred or so another digit: it compresses
// about 200:1, within the ratio a package may have, so only the memory of the cells can stop it.
std::string sheetOfManyCells(int aRows) {
  std::string xml = "<worksheet xmlns=\"" + kSpreadsheetNs + "\"><sheetData>";
  xml.reserve(static_cast<std::size_t>(aRows) * 40 * 16 + 200);
  std::uint32_t state = 12345;
  for (int r = 0; r < aRows; ++r) {
    xml += "<row>";
    for (int c = 0; c < 40; ++c) {
      state = state * 1664525u + 1013904223u;
      const char digit = (state >> 24) < 3 ? static_cast<char>('0' + (state >> 8) % 10) : '1';
      xml += "<c><v>";
      xml += digit;
      xml += "</v></c>";
    }
    xml += "</row>";
  }
  return xml + "</sheetData></worksheet>";
}

TEST(XlsxPackageLimits, CellsBeyondWhatTheFileSizeExplainsAreRefused) {
  // 1.25 million cells fit; 5 million (80 MB of cells from a package of about 400 KB) do not.
  for (const int rows : {31250, 125000}) {
    SCOPED_TRACE(rows);
    const std::string package = sheetPackage(sheetOfManyCells(rows));
    try {
      const auto book = excel::readXlsx(package, {}, excel::XlsxSheetParsing::Quick);
      EXPECT_EQ(rows, 31250);
      EXPECT_EQ(book->sheets.at(0).cells.size(), 40u * 31250u);
    } catch (const FormatError& e) {
      EXPECT_EQ(rows, 125000);
      EXPECT_NE(std::string(e.what()).find("sheet 'S': its cells and texts take more than "),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(XlsxPackageLimits, EmptySharedStringsShareOneText) {
  std::string strings = "<sst xmlns=\"" + kSpreadsheetNs + "\"><si><t>Load</t></si>";
  for (int i = 0; i < 5000; ++i) strings += i % 2 == 0 ? "<si/>" : "<si><t></t></si>";
  strings += "<si><t>Depth</t></si></sst>";
  const std::string sheet = "<worksheet xmlns=\"" + kSpreadsheetNs +
                            "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"s\"><v>2500</v></c><c r=\"C1\" t=\"s\"><v>5001</v>"
                            "</c></row></sheetData></worksheet>";
  const std::string package = sheetPackage(sheet, false, strings);
  for (auto parsing : {excel::XlsxSheetParsing::Quick, excel::XlsxSheetParsing::Full}) {
    const auto book = excel::readXlsx(package, {}, parsing);
    EXPECT_EQ(book->strings.size(), 3u);
    EXPECT_EQ(xlsxCells(package, parsing), "0|0|Load\n0|2|Depth\n");  // an empty text is no cell
  }
}

TEST(XlsxPackageLimits, ElementsWithAbsurdlyManyAttributesAreRefused) {
  auto attributes = [](int aCount) {
    std::string text;
    for (int i = 0; i < aCount; ++i) text += " a" + std::to_string(i) + "=\"" + "1\"";
    return text;
  };
  const struct {
    const char* name;
    std::string attributes;
    std::string error;  // "" when the sheet reads
  } cases[] = {
      {"a few unknown ones", attributes(20), ""},
      {"one with an entity among many", attributes(100) + " e=\"&amp;\"", ""},
      {"hundreds", attributes(257),
       "error: sheet 'S': an element <c> with more than 256 attributes"},
      {"hundreds after an entity", " e=\"&amp;\"" + attributes(300),
       "error: sheet 'S': an element <c> with more than 256 attributes"},
      // A tag longer than the scanner's largest token goes to the full parser, which must not
      // get the many attributes either.
      {"hundreds after a megabyte of values",
       " long=\"" + std::string(1 << 20, 'x') + "\"" + attributes(300),
       "error: sheet 'S': an element <c> with more than 256 attributes"},
      {"equals signs inside a value", " f=\"" + std::string(400, '=') + "\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = sheetPackage(sheetOfRows(3, c.attributes));
    for (auto parsing : {excel::XlsxSheetParsing::Quick, excel::XlsxSheetParsing::Full}) {
      const std::string cells = xlsxCells(package, parsing);
      if (c.error.empty()) {
        EXPECT_EQ(cells, "0|0|1\n0|1|2\n1|0|2\n1|1|4\n2|0|3\n2|1|6\n");
      } else {
        EXPECT_EQ(cells, c.error);
      }
    }
  }
}

TEST(XlsxPackageLimits, RepeatedSheetNamesAreToldApart) {
  const std::string book = "<workbook xmlns=\"" + kSpreadsheetNs + "\" xmlns:r=\"" +
                           kRelationshipNs +
                           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "<sheet name=\"S\" sheetId=\"2\" r:id=\"rId2\"/>"
                           "<sheet name=\"S (2)\" sheetId=\"3\" r:id=\"rId3\"/>"
                           "<sheet name=\"S\" sheetId=\"4\" r:id=\"rId4\"/></sheets></workbook>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<ZipPart> parts;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRelationshipNs +
            "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts.push_back({"xl/worksheets/sheet" + n + ".xml", sheetOfRows(i)});
  }
  parts.push_back({"xl/workbook.xml", book});
  parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  const auto read = excel::readWorkbook(zipBytes(parts));
  ASSERT_EQ(read->sheets.size(), 4u);
  const char* names[] = {"S", "S (3)", "S (2)", "S (4)"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read->sheets[i].name, names[i]);
    EXPECT_EQ(read->sheets[i].cells.size(), 2 * (i + 1)) << names[i];  // each its own part
  }
  EXPECT_EQ(read->renamedSheets,
            (std::vector<std::string>{
                "a sheet named \"S\" follows another of that name; it is read as \"S (3)\"",
                "a sheet named \"S\" follows another of that name; it is read as \"S (4)\""}));
}

}  // namespace
}  // namespace kvt::test
