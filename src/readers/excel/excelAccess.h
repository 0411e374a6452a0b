// SPDX-License-Identifier: GPL-3.0-or-later
// Workbook access for the readers: a workbook (.xlsx or .xls) opened as a whole, its worksheets
// found by position or by name, and every cell read as text.
//
// Cells are addressed by 0-based column and row indices (column 0 is "A", row 0 is row 1).
// Cell texts:
//  - empty or missing cell: "";
//  - text: the text, UTF-8;
//  - number, and formula with a numeric cached result: formatDouble(value), so that
//    stringToDoubleDef gives the value back (formulas are never evaluated);
//  - formula with a text result: the text;
//  - boolean: "TRUE" or "FALSE"; error value: "#DIV/0!", "#N/A", "#VALUE!", "#REF!", "#NAME?",
//    "#NUM!" or "#NULL!".
//
// The used range of a sheet is computed from the cells that hold a value (formatting-only
// cells and empty texts do not count). A sheet without any such cell reports the empty range
// first index 0, last index -1 for rows and columns, so a loop from first to last reads nothing.
#pragma once

#include <any>
#include <memory>
#include <span>
#include <string>

namespace kvt {

namespace excel {
struct WorkbookData;
}

// One worksheet of an opened workbook. It keeps the workbook's content alive by itself.
class IExcelSheet {
 public:
  virtual ~IExcelSheet() = default;
  IExcelSheet(const IExcelSheet&) = delete;
  IExcelSheet& operator=(const IExcelSheet&) = delete;

  // Does nothing: the used range is known once the workbook is read.
  virtual void calcDimensions() = 0;
  virtual int getFirstRowIndex() const = 0;
  // Inclusive; below the first index for a sheet without cells.
  virtual int getLastRowIndex() const = 0;
  virtual int getFirstColumnIndex() const = 0;
  // Inclusive; below the first index for a sheet without cells.
  virtual int getLastColumnIndex() const = 0;
  // Text of the cell; "" for empty cells and for any index outside the sheet.
  virtual std::string getCellAsString(int aColIdx, int aRowIdx) const = 0;
  // The cells of column aColIdx in the rows aFirstRowIdx, aFirstRowIdx + 1, ... as numbers, one
  // per element of aValues: what stringToDoubleDef(getCellAsString(...), 0.0) gives for each.
  // A sheet may do this faster than cell by cell; this one does it cell by cell.
  virtual void readColumnNumbers(int aColIdx, int aFirstRowIdx, std::span<double> aValues) const;
  // Bulk access is not offered: an empty value.
  virtual std::any getCompleteSheet() = 0;
  // Does nothing.
  virtual void freeSheet() = 0;
  // False: callers read cell by cell.
  virtual bool useCompleteSheet() const = 0;

 protected:
  IExcelSheet() = default;
};

using IExcelSheetPtr = std::shared_ptr<IExcelSheet>;

// A workbook file read into memory.
class IAccessCurveExcel {
 public:
  virtual ~IAccessCurveExcel() = default;
  IAccessCurveExcel(const IAccessCurveExcel&) = delete;
  IAccessCurveExcel& operator=(const IAccessCurveExcel&) = delete;

  // The worksheet named aName; else the first whose name equals aName ignoring the case of
  // ASCII letters, in workbook order; nullptr when there is none. Never throws. (No two sheets
  // have one name: readWorkbook renames a repeated one.)
  virtual IExcelSheetPtr getSheetByName(const std::string& aName) = 0;
  // Reads the whole workbook; the format is recognised from the content. Returns true.
  // Throws FileError when the file cannot be read and FormatError when it is no readable
  // workbook (the message names the file). A failed call leaves no workbook open.
  virtual bool openFile(const std::string& aFileName) = 0;
  // Number of worksheets (chart sheets and macro sheets are not counted).
  virtual int getSheetCount() const = 0;
  // Name of worksheet aIdx, counted from 1 in workbook order; RangeError outside
  // 1 .. getSheetCount().
  virtual std::string getSheetName(int aIdx) const = 0;
  // Does nothing; the content is released with the object (and the sheets taken from it).
  virtual void close() = 0;

 protected:
  IAccessCurveExcel() = default;
};

using IAccessCurveExcelPtr = std::shared_ptr<IAccessCurveExcel>;

// A workbook access object with no workbook open yet.
IAccessCurveExcelPtr createExcelAccess();
// A workbook access object open on cells read before (readWorkbook's result, as an inspection
// keeps it), so that the file is not read again; openFile still reads a file anew.
IAccessCurveExcelPtr createExcelAccess(std::shared_ptr<const excel::WorkbookData> aBook);

}  // namespace kvt
