// SPDX-License-Identifier: GPL-3.0-or-later
// A .xlsx package around one worksheet part that a test or fuzz target writes itself, and the
// cells a reading of it gives: for comparing the ways the worksheet parts can be parsed.
#pragma once

#include <string>

#include "model/exceptions.h"
#include "readers/excel/workbookData.h"
#include "support/zipPackage.h"

namespace kvt::test {

inline const std::string kSpreadsheetNs =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelationshipNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The shared strings of sheetPackage unless a test gives others: "Load [mN]", "Depth", "µm".
inline const std::string kSheetPackageStrings = "<sst xmlns=\"" + kSpreadsheetNs +
                                                "\"><si><t>Load [mN]</t></si><si><t>Depth</t>"
                                                "</si><si><t>µm</t></si></sst>";

// A package whose one worksheet "S" holds aSheetXml; with aStored the parts are not compressed.
inline std::string sheetPackage(const std::string& aSheetXml, bool aStored = false,
                                const std::string& aSharedStrings = kSheetPackageStrings) {
  const std::string book = "<workbook xmlns=\"" + kSpreadsheetNs + "\" xmlns:r=\"" +
                           kRelationshipNs +
                           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "</sheets></workbook>";
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRelationshipNs +
      "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
      kRelationshipNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  return zipBytes({{"xl/workbook.xml", book},
                   {"xl/_rels/workbook.xml.rels", rels},
                   {"xl/sharedStrings.xml", aSharedStrings},
                   {"xl/worksheets/sheet1.xml", aSheetXml}},
                  aStored);
}

// Every cell of a .xlsx workbook ("row|col|text" lines), or "error: " and the message.
inline std::string xlsxCells(const std::string& aBytes, excel::XlsxSheetParsing aParsing,
                             const excel::SheetRowLimit& aLimit = {}) {
  try {
    const auto book = excel::readXlsx(aBytes, aLimit, aParsing);
    std::string out;
    for (const auto& sheet : book->sheets) {
      for (const auto& cell : sheet.cells) {
        out += std::to_string(cell.row) + "|" + std::to_string(cell.col) + "|" +
               book->cellText(cell) + "\n";
      }
    }
    return out;
  } catch (const KvtError& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace kvt::test
