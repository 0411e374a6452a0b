// Files that hold several curves (blocks with their own header, runs separated by empty lines,
// measurement sheets without a summary, side-by-side column groups) or whose curve is one
// table among others: the single-file modes convert each curve on its own, with the panel's
// columns and units, into a file named after the input and the curve.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"
#include "modes/conversionInputAccessInterface.h"
#include "readers/curveExtraction.h"

namespace kvt {

// One curve of a file: where its data lie and what its curve file is called.
struct TCurveBlock {
  // Appended to the input's name (with a blank) for the curve file: "Curve 3", or the sheet's
  // name; "" when the file's one curve keeps the input's name.
  std::string name;
  std::string sheet;                 // workbook: the sheet that holds the curve
  long firstLine = 0, lastLine = 0;  // data lines or rows, counted from 1, inclusive
  int columnOffset = 0;  // added to the panel's columns (side-by-side curves after the first)
};

// The curves to convert one by one. Empty when the file is converted as one curve as it always
// was: a single curve that fills its table, or no curve recognised at all.
std::vector<TCurveBlock> curveBlocksOf(const TFileLayout& aLayout);
// The file's layout for a conversion; nothing when the inspection fails (the conversion itself
// then reports what is wrong with the file). A text file that is one plain table (after its
// header, every line starts like a number) is inspected by its first 256 KiB only, unless those
// already show several curves: the layout then tells the units and that the file holds one
// curve, and its last lines are those of the prefix.
std::optional<TFileLayout> inspectForConversion(const std::string& aFileName, bool aWorkbook);

// One warning per chosen channel whose column title or units row states a unit of the panel's
// lists other than the one chosen ("'f.txt': column 1 is titled \"Time (s)\", in s, but the
// chosen unit is ms"). Columns count as in the first curve of the layout.
std::vector<std::string> unitContradictions(const TFileLayout& aLayout,
                                            const IConversionInputAccess& aInput, bool aScratch);

// The lines of a text file, decoded once, handed out block by block as columns.
class TTextBlockReader {
 public:
  // Throws FileError when the file cannot be read.
  explicit TTextBlockReader(std::string aFileName);
  // Columns of the block's lines (TCurveLoaderCSV::loadText rules); RangeError or FormatError
  // naming the file and the block when they hold no table.
  TColumns columns(const TCurveBlock& aBlock) const;

 private:
  std::string fFileName;
  std::string fText;                // UTF-8
  std::vector<size_t> fLineStarts;  // offset of every line; one more entry: the text's end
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

// "<input without extension> <block name><aExtension>", or the input with aExtension when the
// block has no name.
std::string curveFileNameOf(const std::string& aInput, const TCurveBlock& aBlock,
                            const std::string& aExtension);

}  // namespace kvt
