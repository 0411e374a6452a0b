// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/sheetDataUtil.h"

#include <cmath>

#include "model/exceptions.h"
#include "model/numberText.h"
#include "modes/fileNameUtil.h"
#include "modes/panelValues.h"
#include "readers/curveExtraction.h"

namespace kvt {

// Reads positions, contact data and moduli from rows of a summary sheet and hands them to the
// curve writer, and finds the sheet and text file name of a measurement. Row and column arguments
// count from 0, while the columns of the panel input count from 1 with kColumnNone for "not in the
// sheet". Contact and modulus values then come from the panel, and a position becomes 0. An
// unusable position cell is noted in TPositionGaps and written as 0, but an unusable contact or
// modulus cell throws.
double readSheetNumber(const IExcelSheet& aSheet, int aColumn, int aRow) {
  return stringToDoubleDef(aSheet.getCellAsString(aColumn, aRow), 0.0);
}

double readSheetResult(const IExcelSheet& aSheet, int aColumn, int aRow, const std::string& aWhat) {
  const std::string text = aSheet.getCellAsString(aColumn, aRow);
  // A substituted 0 would pass for a measured result, so the cell is checked before it is
  // converted. The message counts from 1: aRow 4 and aColumn 0 are reported as row 5, column 1.
  if (!isNumberCell(text)) {
    throw KvtError("row " + std::to_string(aRow + 1) + ", column " + std::to_string(aColumn + 1) +
                   " of the summary sheet (" + aWhat + ") " +
                   (trimText(text).empty()     ? std::string("is empty")
                    : isNumberOutOfRange(text) ? "holds \"" + text + "\", a number out of range"
                                               : "holds \"" + text + "\", no number"));
  }
  return stringToDoubleDef(text, 0.0);
}

std::int64_t roundKeyNumber(double aValue) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  // Converting NaN, an infinity or a value beyond the 64-bit range to an integer is undefined, so
  // such values become 0 first. Within the limit, 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(aValue) || std::fabs(aValue) >= kLimit) return 0;
  return static_cast<std::int64_t>(std::nearbyint(aValue));  // default mode: halves to even
}

// Gaps are merged by column and kind, so a column can have one entry for missing numbers and
// another for numbers out of range. Row and description are kept from the first call of an entry,
// so rows must be added in ascending order for the "first row" of the warning to hold.
void TPositionGaps::add(int aColumn, int aRow, const std::string& aWhat, bool aOutOfRange) {
  for (TGap& gap : fGaps) {
    if (gap.column == aColumn && gap.outOfRange == aOutOfRange) {
      ++gap.count;
      return;
    }
  }
  fGaps.push_back({aColumn, aRow, 1, aWhat, aOutOfRange});
}

// One text per entry, in the order the entries arose. Three missing numbers in column index 4,
// first at row index 6, read "3 rows ... have no number in column 5" and "the first row 7".
std::vector<std::string> TPositionGaps::warnings(const std::string& aFileName) const {
  std::vector<std::string> texts;
  for (const TGap& gap : fGaps) {
    texts.push_back(
        "'" + aFileName + "': " + std::to_string(gap.count) + (gap.count == 1 ? " row" : " rows") +
        " of the summary sheet " +
        (gap.outOfRange
             ? (gap.count == 1 ? "holds a number out of range" : "hold a number out of range")
             : (gap.count == 1 ? "has no number" : "have no number")) +
        " in column " + std::to_string(gap.column + 1) + " (" + gap.what + "), the first row " +
        std::to_string(gap.firstRow + 1) + "; 0 is written there");
  }
  return texts;
}

void setPositionFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                          const IConversionInputAccess& aInput, int aRow, TPositionGaps& aGaps) {
  auto position = [&](int aColumn, const char* aWhat) {
    // This test has to come before the subtraction below, since kColumnNone is no column of the
    // sheet. A position without a column is not a gap and gives no warning.
    if (aColumn == kColumnNone) return 0.0;
    const std::string text = aSheet.getCellAsString(aColumn - 1, aRow);
    if (isNumberCell(text)) return stringToDoubleDef(text, 0.0);
    aGaps.add(aColumn - 1, aRow, aWhat, isNumberOutOfRange(text));
    return 0.0;
  };
  const double x = position(aInput.getXPosColumn(), "x position");
  const double y = position(aInput.getYPosColumn(), "y position");
  aWriter.setPosition(x, y);
}

IContactDataPtr createContactDataFromSheet(const IExcelSheet& aSheet,
                                           const IConversionInputAccess& aInput, int aRow,
                                           double aMaxLoadInNewton) {
  // The column belongs to whichever quantity the panel has selected; columns set for the other two
  // are not looked at.
  const int column = aInput.isHardnessInput()      ? aInput.getHardnessColumn()
                     : aInput.isContactAreaInput() ? aInput.getContactAreaColumn()
                                                   : aInput.getContactRadiusColumn();
  // Without a column, the number typed into the panel applies to every row, converted from its
  // unit there.
  if (column == kColumnNone) return aInput.getContactData(aMaxLoadInNewton);
  IContactDataPtr contact = createContactData();
  contact->setMaximumLoadInNewton(aMaxLoadInNewton);
  // Sheet numbers are taken directly in the unit of the setter: a cell holding 9.5 means 9.5 GPa,
  // whatever unit is chosen beside the panel's own field.
  if (aInput.isHardnessInput()) {
    contact->setHardnessInGigaPascal(
        readSheetResult(aSheet, aInput.getHardnessColumn() - 1, aRow, "hardness"));
  }
  if (aInput.isContactAreaInput()) {
    contact->setAreaInSquareMicroMeter(
        readSheetResult(aSheet, aInput.getContactAreaColumn() - 1, aRow, "contact area"));
  }
  if (aInput.isContactRadiusInput()) {
    contact->setRadiusInMicroMeter(
        readSheetResult(aSheet, aInput.getContactRadiusColumn() - 1, aRow, "contact radius"));
  }
  return contact;
}

// Row and maximum load stand in the opposite order to createContactDataFromSheet. Int and double
// convert into each other silently, so a swapped pair would still compile.
void setContactDataFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                             const IConversionInputAccess& aInput, double aMaxLoadInNewton,
                             int aRow) {
  aWriter.setContactData(createContactDataFromSheet(aSheet, aInput, aRow, aMaxLoadInNewton));
}

IEffectiveAndReducedEmodDataPtr createEmodDataFromSheet(const IExcelSheet& aSheet,
                                                        const IConversionInputAccess& aInput,
                                                        int aRow) {
  const int column =
      aInput.isEffectiveModulusInput() ? aInput.getEffEmodColumn() : aInput.getRedEmodColumn();
  if (column == kColumnNone) return aInput.getEmodData();
  IEffectiveAndReducedEmodDataPtr data = createEffectiveAndReducedEmodData();
  // The sheet supplies just the modulus; indenter data and sample ny still come from the panel.
  data->setIndenterData(aInput.getIndenterData());
  const double ny = aInput.getSampleNy();
  if (aInput.isEffectiveModulusInput()) {
    data->setEffectiveData(createNyEmodData(
        readSheetResult(aSheet, aInput.getEffEmodColumn() - 1, aRow, "effective modulus"), ny));
  }
  if (aInput.isReducedModulusInput()) {
    data->setReducedData(createNyEmodData(
        readSheetResult(aSheet, aInput.getRedEmodColumn() - 1, aRow, "reduced modulus"), ny));
  }
  return data;
}

void setEmodDataFromSheet(TCurveQVOP& aWriter, const IExcelSheet& aSheet,
                          const IConversionInputAccess& aInput, int aRow) {
  aWriter.setEmodData(createEmodDataFromSheet(aSheet, aInput, aRow));
}

// Makes a file name from a cell text, one character at a time: "Test 1/2: a,b" becomes
// "Test_1_2-_ab.txt". Different texts can give the same name, as "1,2" and "12" do. aFolder is put
// in front unchanged, so it must end with a separator unless it is empty.
std::string buildMeasurementTextFileName(const std::string& aText, const std::string& aFolder) {
  std::string name;
  name.reserve(aText.size());
  for (char c : aText) {
    if (isControlCharacter(c)) {
      // A control character cannot name a file on every system, and a NUL would cut the
      // name short at the system call.
      name.push_back('_');
      continue;
    }
    switch (c) {
      case ' ':
      case '/':
      case '\\':  // a cell must not reach into another folder on any platform
        name.push_back('_');
        break;
      case ':':
        name.push_back('-');
        break;
      case ',':
        break;
      default:
        name.push_back(c);
    }
  }
  return aFolder + name + ".txt";
}

// Tries the plain number first, then up to five leading zeros: for 7 the names run from "Test 7"
// and "Test 07" to "Test 000007". The first sheet found wins. When none matches, the result is
// null and aFoundName keeps its old content.
IExcelSheetPtr findMeasurementSheet(IAccessCurveExcel& aWorkbook, std::int64_t aNumber,
                                    std::string& aFoundName) {
  std::string name = "Test " + std::to_string(aNumber);
  IExcelSheetPtr sheet = aWorkbook.getSheetByName(name);
  for (int attempt = 0; !sheet && attempt < 5; ++attempt) {
    // Position 5 is just behind "Test ", so each round adds one more zero to the name of the round
    // before.
    name.insert(5, "0");  // "Test " -> "Test 0"
    sheet = aWorkbook.getSheetByName(name);
  }
  if (sheet) aFoundName = name;
  return sheet;
}

}  // namespace kvt
