// SPDX-License-Identifier: GPL-3.0-or-later
// Files that hold several curves (blocks with their own header, runs separated by empty lines,
// measurement sheets without a summary, side-by-side column groups) or whose curve is one
// table among others: the single-file modes convert each curve on its own, with the panel's
// columns and units, into a file named after the input and the curve.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "curvefiles/qvopCurve.h"
#include "inspect/fileInspection.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/curveExtraction.h"
#include "readers/textTable.h"

namespace kvt {

// One curve of a file: where its data lie and what its curve file is called.
struct TCurveBlock {
  // Appended to the input's name (with a blank) for the curve file: "Curve 3", or the sheet's
  // name; "" when the file's one curve keeps the input's name.
  std::string name;
  std::string sheet;                 // workbook: the sheet that holds the curve
  long firstLine = 0, lastLine = 0;  // data lines or rows, counted from 1, inclusive
  // A text file read whole as one table, as a plain conversion reads it (the lines above are 0).
  bool wholeFile = false;
  // The header lines inside the data are no points even where they hold a number, as the
  // inspection that found the curves read them (each curve on its own).
  bool headerLinesAreText = false;
  int columnOffset = 0;  // added to the panel's columns (side-by-side curves after the first)
  // The results the curve's own lines state (modulus, hardness, ...), in the file's units.
  std::vector<TCurveInfo::TStatedResult> results;
  // The x and y position the curve's header states (TCurveInfo::position); empty when none.
  std::vector<TCurveInfo::TStatedResult> position;
  // Some curve of the file states a result: a curve that lacks one is named in a note where
  // the typed result stands in.
  bool fileStatesResults = false;
};

// The curves to convert one by one. Empty when the file is converted as one curve as it always
// was: a single curve that fills its table and states no result, or no curve recognised.
// With aEachNamed, every curve is a block named after its curve (a sheet's name), one too.
std::vector<TCurveBlock> curveBlocksOf(const TFileLayout& aLayout, bool aEachNamed = false);

// The curves a conversion writes: curveBlocksOf, except for a text file that is not converted
// curve by curve (aEachCurve false). That one is read whole as one table, from its first data
// line to its last: nothing is cut off or split off by the inspection's view of it. It is one
// wholeFile block when the file's one curve states results (which it then takes), else none.
// Converted curve by curve, a text file of one curve that fills its table is one wholeFile
// block that reads the lines as the inspection did.
std::vector<TCurveBlock> conversionBlocksOf(const TFileLayout& aLayout, bool aEachSheet,
                                            bool aEachCurve);

// The curves of a workbook that a single-sheet mode converts, as a layout of their own.
//  - Plainly (aEachSheet false): the first sheet's curves only; the other sheets are never
//    read. Several curves of the first sheet are named "Curve n" as in a workbook of one sheet.
//  - Each sheet (--each-sheet, --auto or the preview's choice for measurement sheets without
//    a summary): the curves of every sheet whose curve has the columns of the first
//    measurement sheet's curve; with aByTitles (each sheet read by its own titles) the curves
//    of every sheet.
// aNote receives one note naming the sheets that hold data but are not converted ("" when
// none). A text layout is returned unchanged.
TFileLayout sheetsToConvert(const TFileLayout& aLayout, bool aEachSheet, std::string& aNote,
                            bool aByTitles = false);
// The file's layout for a conversion; nothing when the inspection fails (the conversion itself
// then reports what is wrong with the file). A text file that is one plain table (after its
// header, every line starts like a number) is inspected by its first 256 KiB only, unless those
// already show several curves: the layout then tells the units and that the file holds one
// curve, and its last lines are those of the prefix.
// With aWholeTable (a plain conversion, which reads a text file as one table whatever the
// inspection finds), a plain table is inspected by its header and its first 16 KiB of data.
std::optional<TFileLayout> inspectForConversion(const std::string& aFileName, bool aWorkbook,
                                                bool aWholeTable = false);
// The same inspection, throwing what inspectFile throws (FileError, FormatError). aBook, when
// given, receives the cells of a workbook inspected (null otherwise), for the conversion to
// read instead of the file.
TFileLayout inspectBeforeConversion(const std::string& aFileName, bool aWorkbook,
                                    std::shared_ptr<const excel::WorkbookData>* aBook = nullptr,
                                    bool aWholeTable = false);
// True when the file starts as a workbook (.xlsx or .xls) does, whatever its name.
bool isWorkbookFile(const std::string& aFileName);

// One warning per chosen channel whose column title names another quantity ("'f.txt': column
// 2, chosen as the load, is titled \"Depth (nm)\", which names the depth"), or else whose
// title or units row states a unit of the panel's lists other than the one chosen ("'f.txt':
// column 1 is titled \"Time (s)\", in s, but the chosen unit is ms"). A title the inspection
// does not recognise gives none. Columns count as in the first curve of the layout.
std::vector<std::string> unitContradictions(const TFileLayout& aLayout,
                                            const IConversionInputAccess& aInput, bool aScratch);

// One warning per chosen result or position column of a series' summary sheet whose title
// names another quantity ("'s.xlsx', sheet \"Results\": column 5, chosen as the x position,
// is titled \"Drift Correction\", which names the drift"). The title is the first text in
// rows [aFirstRow, aEndRow) (counted from 0) of the column, a units row below it may state its
// unit; a title the inspection does not recognise gives none. aSheet names the sheet in the
// text ("sheet \"Results\"", "the first sheet").
std::vector<std::string> summaryTitleContradictions(const IExcelSheet& aSummary, int aFirstRow,
                                                    int aEndRow,
                                                    const IConversionInputAccess& aInput,
                                                    const std::string& aFileName,
                                                    const std::string& aSheet);

// Replaces the typed modulus and contact result of aWriter (set from the panel before, with its
// curve) by those the block states, each converted exactly into GPa, µm² or µm (a power of ten,
// one rounding). The moduli in the panel's terms:
//  - "E", "EIT", "Modulus": the sample's Young's modulus, the panel's effective modulus;
//  - "Er", "Reduced Modulus": the reduced modulus (indenter and sample together);
//  - "EIT/(1-vs^2)": the sample's plane-strain modulus E / (1 - νs²), which holds no indenter
//    term. It is stored as the effective modulus E = stated x (1 - νs²) with the panel's sample
//    Poisson's ratio νs, from which the curve file's reader gets the stated value back.
// Preferred where a block states several: effective, plane-strain, reduced; hardness, contact
// area, contact radius. A result the block does not state (or states as 0 or less) keeps the
// typed one; where other curves of the file state theirs, a note names the curve. A position
// the block states with its unit replaces the typed one; one stated without a unit leaves the
// typed one, and true is returned so that the caller can name it.
bool applyStatedResults(TCurveQVOP& aWriter, const TCurveBlock& aBlock,
                        const IConversionInputAccess& aInput, const std::string& aFileName);

// The lines of a text file, decoded once, handed out block by block as columns.
class TTextBlockReader {
 public:
  // Throws FileError when the file cannot be read.
  explicit TTextBlockReader(std::string aFileName);
  // The table of the block's lines (readTextTable); RangeError or FormatError naming the file
  // and the block when they hold no table.
  TTextTable table(const TCurveBlock& aBlock) const;

 private:
  std::string fFileName;
  TTextLines fLines;
};

// The panel's channels moved by the block's column offset, then the columns-to-curve step.
// "none" stays "none"; a channel the curve needs must not be "none" (RangeError).
ICurveIndentationPtr indentationCurveFromBlock(const TColumns& aColumns,
                                               const IConversionInputAccess& aInput,
                                               const TCurveBlock& aBlock,
                                               const std::string& aSourceName);
ICurveScratchPtr scratchCurveFromBlock(const TColumns& aColumns,
                                       const IConversionInputAccess& aInput,
                                       const TCurveBlock& aBlock, const std::string& aSourceName);

// The rows of a block of a sheet as columns for the panel's indentation or scratch channels.
TColumns readSheetBlock(const IExcelSheet& aSheet, const IConversionInputAccess& aInput,
                        const TCurveBlock& aBlock, bool aScratch);

// The file's name as the messages about a block name it: "f.txt (Curve 2)".
std::string blockSourceNameOf(const std::string& aSourceName, const TCurveBlock& aBlock);

// "<input without extension> <block name><aExtension>", or the input with aExtension when the
// block has no name.
std::string curveFileNameOf(const std::string& aInput, const TCurveBlock& aBlock,
                            const std::string& aExtension);

}  // namespace kvt
