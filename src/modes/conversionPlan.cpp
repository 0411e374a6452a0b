// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/conversionPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "model/numberText.h"
#include "modes/conversionModeInterface.h"
#include "modes/fileNameUtil.h"
#include "modes/modeTable.h"
#include "modes/multiCurveConversion.h"

namespace kvt {

namespace {

// Predicts, before a conversion runs, which curve files a previewed file would yield, which
// results and positions each would carry and where those come from, and warns when chosen columns
// disagree with their titles. previewForConversion reads the file; planConversion then picks one
// of three planners by mode, and that planner fills a TConversionPlan with files, problems and
// notes. The planners also record whether a file falls back on typed results, and planConversion
// turns a fallback on a typed zero into a problem. columnContradictions is independent of the plan
// and needs only a preview and the column choice. The mode objects come from one list, built on
// first use and kept for the program's life, so the returned pointers stay valid; an index outside
// it gives nullptr.
const IConversionMode* modeOf(int aIndex) {
  static const std::vector<IConversionModePtr> modes = createModes();
  if (aIndex < 0 || aIndex >= static_cast<int>(modes.size())) return nullptr;
  return modes[static_cast<std::size_t>(aIndex)].get();
}

// Unit indexes come from the panel and can lie outside the list, for instance when negative; those
// show as "?" instead of reading past the items.
std::string itemOf(const std::vector<std::string>& aItems, int aIndex) {
  if (aIndex < 0 || static_cast<std::size_t>(aIndex) >= aItems.size()) return "?";
  return aItems[static_cast<std::size_t>(aIndex)];
}

std::string number(double aValue) { return formatDouble(aValue, '.'); }

std::string quoted(const std::string& aText) { return "\"" + aText + "\""; }

// The typed modulus and contact result of the panel, as the curve files take them.
TPlannedValue typedModulus(const TPanelValues& v) {
  // The same switch selects the modulus column in planSeries and the value tested in
  // typedModulusIsZero, so a change here has to be made in all three.
  if (v.effectiveModulusInput)
    return {"effective modulus", TValueSource::typed,
            number(v.effEmod) + " " + itemOf(modulusUnitItems(), v.effEmodUnit), "typed"};
  return {"reduced modulus", TValueSource::typed,
          number(v.redEmod) + " " + itemOf(modulusUnitItems(), v.redEmodUnit), "typed"};
}

TPlannedValue typedContact(const TPanelValues& v) {
  switch (v.contactInput) {
    case TContactInput::hardness:
      return {"hardness", TValueSource::typed,
              number(v.hardness) + " " + itemOf(modulusUnitItems(), v.hardnessUnit), "typed"};
    case TContactInput::area:
      return {"contact area", TValueSource::typed,
              number(v.contactArea) + " " + itemOf(areaUnitItems(), v.contactAreaUnit), "typed"};
    // Radius leaves the switch and shares the final return, so a value outside the enum is also
    // treated as a contact radius. typedContactIsZero falls through in the same way.
    case TContactInput::radius:
      break;
  }
  return {"contact radius", TValueSource::typed,
          number(v.contactRadius) + " " + itemOf(lengthUnitItems(), v.contactRadiusUnit), "typed"};
}

bool typedModulusIsZero(const TPanelValues& v) {
  return (v.effectiveModulusInput ? v.effEmod : v.redEmod) == 0;
}

bool typedContactIsZero(const TPanelValues& v) {
  switch (v.contactInput) {
    case TContactInput::hardness:
      return v.hardness == 0;
    case TContactInput::area:
      return v.contactArea == 0;
    case TContactInput::radius:
      break;
  }
  return v.contactRadius == 0;
}

void typedPositions(const TPanelValues& v, std::vector<TPlannedValue>& aOut) {
  aOut.push_back({"x position", TValueSource::typed,
                  number(v.xPos) + " " + itemOf(lengthUnitItems(), v.xPosUnit), "typed"});
  aOut.push_back({"y position", TValueSource::typed,
                  number(v.yPos) + " " + itemOf(lengthUnitItems(), v.yPosUnit), "typed"});
}

// A curve's stated results in the order the conversion prefers them, in GPa, µm² or µm.
struct TStated {
  const char* what;
  TQuantity quantity;
  double scale;  // base unit (Pa, m², m) to the shown unit
  const char* unit;
};

// The order is the preference: statedResult searches the whole block for one kind before it tries
// the next. A file stating a reduced modulus first and an effective modulus later therefore yields
// the effective one.
const TStated kStatedModuli[] = {
    {"effective modulus", TQuantity::effectiveModulus, 1e-9, "GPa"},
    {"effective modulus", TQuantity::planeStrainModulus, 1e-9, "GPa"},
    {"reduced modulus", TQuantity::reducedModulus, 1e-9, "GPa"},
};
// The scale starts from the SI base unit, so an area of 2e-12 m² times 1e12 is shown as 2 µm².
const TStated kStatedContacts[] = {
    {"hardness", TQuantity::hardness, 1e-9, "GPa"},
    {"contact area", TQuantity::contactArea, 1e12, "µm²"},
    {"contact radius", TQuantity::contactRadius, 1e6, "µm"},
};

// The stated result of the first kind in aKinds the block states (with a value above 0).
template <std::size_t N>
std::optional<TPlannedValue> statedResult(const TCurveBlock& aBlock, const TStated (&aKinds)[N],
                                          double aSampleNy) {
  // Kinds form the outer loop so that their order decides, not the order of results in the file.
  // Within one kind the first usable result wins.
  for (const TStated& kind : aKinds) {
    for (const TCurveInfo::TStatedResult& r : aBlock.results) {
      // Written as a negated comparison so that NaN is passed over along with zero and negative
      // values.
      if (r.quantity != kind.quantity || !(r.value > 0)) continue;
      // Goes through the base unit: 100 GPa becomes 1e11 Pa with toBase 1e9, then 100 again with
      // the scale 1e-9.
      double value = r.value * r.unit.toBase * kind.scale;
      std::string from = "stated in the file";
      if (kind.quantity == TQuantity::planeStrainModulus) {
        // Multiplying by 1-ν² undoes the division in the stated E/(1-ν²). With 100 GPa stated and
        // a sample ratio of 0.3, the plan shows 100 × 0.91 = 91 GPa; with a ratio of 0 the value
        // stays as stated.
        value *= 1 - aSampleNy * aSampleNy;
        from = "stated in the file as E/(1-ν²) " + number(r.value) + " " + r.unit.name;
      }
      return TPlannedValue{kind.what, TValueSource::stated, number(value) + " " + kind.unit, from};
    }
  }
  return std::nullopt;
}

// The section of the preview that shows the summary sheet, nullptr when none.
const TPreviewSection* summarySection(const TFilePreview& aPreview) {
  for (const TPreviewSection& s : aPreview.sections)
    if (s.role == TPreviewRole::summary) return &s;
  return nullptr;
}

// A summary row that names a measurement by its number in the key column.
struct TSummaryRow {
  // Points into the rows of the section passed to summaryRows, so the preview must outlive the
  // list.
  const TPreviewRow* row;
  std::int64_t number;
};

// Works in two passes: the first finds the key column as the leftmost column filled in any shown
// row, the second keeps the data rows whose key cell holds a number. aKeyColumn is returned
// counting from 0, unlike the column numbers cellOf takes, and is -1 when every cell is empty.
std::vector<TSummaryRow> summaryRows(const TFilePreview& aPreview, const TPreviewSection& aSection,
                                     int& aKeyColumn) {
  std::vector<TSummaryRow> rows;
  const TTableInfo* table = aSection.table >= 0
                                ? &aPreview.layout.tables[static_cast<std::size_t>(aSection.table)]
                                : nullptr;
  aKeyColumn = -1;
  for (const TPreviewRow& r : aSection.rows) {
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      if (r.cells[c].empty()) continue;
      // Rows may start at different columns, so the minimum over all of them is kept. If one row
      // begins in the third cell and another in the second, the key column is index 1. Header rows
      // count here too.
      if (aKeyColumn < 0 || static_cast<int>(c) < aKeyColumn) aKeyColumn = static_cast<int>(c);
      break;
    }
  }
  if (aKeyColumn < 0) return rows;
  for (const TPreviewRow& r : aSection.rows) {
    // Titles and lines above the data could hold numbers as well; without this check they would be
    // taken for measurements.
    if (r.header || (table != nullptr && r.line < table->firstDataLine)) continue;
    if (static_cast<std::size_t>(aKeyColumn) >= r.cells.size()) continue;
    double value = 0;
    if (!tryStringToDouble(trimText(r.cells[static_cast<std::size_t>(aKeyColumn)]), value))
      continue;
    // A cell read as a floating-point value is rounded to the nearest whole test number, so 2.9999
    // matches test 3. Whatever rounds to 0 is dropped as naming no measurement.
    const auto n = static_cast<std::int64_t>(std::llround(value));
    if (n != 0) rows.push_back({&r, n});
  }
  return rows;
}

// Takes a column number counting from 1, as the panel's column choices do, hence the subtraction
// below. A number below 1 or past the end of a short row gives an empty text.
std::string cellOf(const TPreviewRow& aRow, int aColumn) {
  if (aColumn < 1 || static_cast<std::size_t>(aColumn) > aRow.cells.size()) return {};
  return std::string(trimText(aRow.cells[static_cast<std::size_t>(aColumn) - 1]));
}

// A value read from a summary column of the row, or the typed one when the column is none.
TPlannedValue summaryValue(const char* aWhat, int aColumn, const std::string& aUnit,
                           const TPreviewRow& aRow, const std::string& aSheet,
                           const TPlannedValue& aTyped) {
  // Only the absence of a column brings in the fallback. A chosen column with a blank cell is
  // reported as "empty cell" and does not take the typed value.
  if (aColumn == kColumnNone) return aTyped;
  const std::string cell = cellOf(aRow, aColumn);
  return {aWhat, TValueSource::column,
          cell.empty() ? std::string("empty cell") : cell + " " + aUnit,
          "column " + std::to_string(aColumn) + " of " + quoted(aSheet)};
}

// Matches each summary row with a measurement sheet by test number and plans one file per match,
// in the order of the summary. Only the previewed rows are considered, which is why moreFiles is
// worked out at the end.
void planSeries(const TPreviewedFile& aFile, const IConversionMode& aMode,
                const TPanelValues& aValues, TConversionPlan& aPlan) {
  const TFilePreview& p = aFile.preview;
  const TFileLayout& layout = p.layout;
  const TPreviewSection* summary = summarySection(p);
  if (!layout.series || summary == nullptr) {
    aPlan.problems.push_back("the workbook has no summary sheet listing the measurements");
    return;
  }
  const std::string base = changeFileExt(extractFileName(p.path), "");
  const bool scratch = !aMode.isIndentationMode();
  int key = -1;
  const std::vector<TSummaryRow> rows = summaryRows(p, *summary, key);
  const TPlannedValue modulusTyped = typedModulus(aValues);
  const TPlannedValue contactTyped = typedContact(aValues);
  // Column and unit must follow the same input choice as typedModulus and typedContact, since
  // summaryValue pairs them with the name and fallback those two return.
  const int modulusColumn =
      aValues.effectiveModulusInput ? aValues.effEmodColumn : aValues.redEmodColumn;
  const int contactColumn = aValues.contactInput == TContactInput::hardness ? aValues.hardnessColumn
                            : aValues.contactInput == TContactInput::area
                                ? aValues.contactAreaColumn
                                : aValues.contactRadiusColumn;
  const std::string modulusUnit =
      itemOf(modulusUnitItems(),
             aValues.effectiveModulusInput ? aValues.effEmodUnit : aValues.redEmodUnit);
  const std::string contactUnit = aValues.contactInput == TContactInput::hardness
                                      ? itemOf(modulusUnitItems(), aValues.hardnessUnit)
                                  : aValues.contactInput == TContactInput::area
                                      ? itemOf(areaUnitItems(), aValues.contactAreaUnit)
                                      : itemOf(lengthUnitItems(), aValues.contactRadiusUnit);
  const std::string& sheet = summary->sheet;
  for (const TSummaryRow& r : rows) {
    const TMeasurementSheet* found = nullptr;
    for (const TMeasurementSheet& m : layout.series->measurements)
      if (m.testNumber == r.number) {
        found = &m;
        break;
      }
    if (found == nullptr) {
      // Missing sheets are collected whether or not they may be skipped; the choice only decides
      // below whether they become a problem.
      aPlan.missingMeasurements.push_back("Test " + std::to_string(r.number));
      continue;
    }
    TPlannedFile file;
    // For a workbook named batch.xlsx, test 3 gives "batch Test 3.qvop" in an indentation mode,
    // while a scratch mode puts the sheet's own name after the base.
    file.name = scratch ? base + " " + found->sheet + ".qvskq"
                        : base + " Test " + std::to_string(r.number) + ".qvop";
    if (aMode.usesResultColumns()) {
      file.values.push_back(summaryValue(modulusTyped.what.c_str(), modulusColumn, modulusUnit,
                                         *r.row, sheet, modulusTyped));
      file.values.push_back(summaryValue(contactTyped.what.c_str(), contactColumn, contactUnit,
                                         *r.row, sheet, contactTyped));
      // Set only once a row has found its sheet, so planConversion does not ask for a typed result
      // that no planned file would take.
      aPlan.typedModulus = aPlan.typedModulus || modulusColumn == kColumnNone;
      aPlan.typedContact = aPlan.typedContact || contactColumn == kColumnNone;
    }
    if (aMode.usesPositionColumns()) {
      // Positions have no typed fallback in a series, so a missing column is shown as 0 with the
      // source none.
      const TPlannedValue none{"", TValueSource::none, "0", "no column"};
      TPlannedValue x = none, y = none;
      x.what = "x position";
      y.what = "y position";
      file.values.push_back(summaryValue("x position", aValues.xPosColumn,
                                         itemOf(lengthUnitItems(), aValues.xPosUnit), *r.row, sheet,
                                         x));
      file.values.push_back(summaryValue("y position", aValues.yPosColumn,
                                         itemOf(lengthUnitItems(), aValues.yPosUnit), *r.row, sheet,
                                         y));
    }
    aPlan.files.push_back(std::move(file));
  }
  const TTableInfo* table =
      summary->table >= 0 ? &layout.tables[static_cast<std::size_t>(summary->table)] : nullptr;
  aPlan.moreFiles =
      table != nullptr && !summary->rows.empty() && table->lastDataLine > summary->rows.back().line;
  if (!aPlan.missingMeasurements.empty() && !aValues.skipMissingMeasurements) {
    std::string list;
    // Names at most five sheets to keep the message short; with seven missing, five are listed and
    // followed by ", ...".
    for (std::size_t i = 0; i < aPlan.missingMeasurements.size() && i < 5; ++i)
      list += (i == 0 ? "" : ", ") + aPlan.missingMeasurements[i];
    if (aPlan.missingMeasurements.size() > 5) list += ", ...";
    aPlan.problems.push_back("the summary lists measurements without a sheet (" + list +
                             "): choose \"Skip missing measurements\" to convert the others");
  }
  // When the table continues past the preview, later rows may still name a sheet, so an empty list
  // is not yet a problem.
  if (aPlan.files.empty() && !aPlan.moreFiles)
    aPlan.problems.push_back("no row of the summary names a measurement sheet");
}

// A summary whose rows name one text file each.
void planSeriesWithTextFiles(const TPreviewedFile& aFile, const TPanelValues& aValues,
                             TConversionPlan& aPlan) {
  const TFilePreview& p = aFile.preview;
  const TPreviewSection* first = p.sections.empty() ? nullptr : &p.sections.front();
  // Without a series layout the column is 0, which the next check treats as no file name column.
  // The plan then gets a general note instead of a list of files.
  const int column = p.layout.series ? p.layout.series->fileNameColumn : 0;
  if (first == nullptr || column <= 0) {
    aPlan.notes.push_back("one curve file per text file the first sheet names");
    return;
  }
  const TTableInfo* table =
      first->table >= 0 ? &p.layout.tables[static_cast<std::size_t>(first->table)] : nullptr;
  for (const TPreviewRow& r : first->rows) {
    if (r.header || (table != nullptr && r.line < table->firstDataLine)) continue;
    const std::string name = cellOf(r, column);
    if (name.empty()) continue;
    TPlannedFile file;
    // Only the file name part is kept, so an entry with a folder such as data/a1.txt is planned as
    // a1.qvop.
    file.name = changeFileExt(extractFileName(name), ".qvop");
    file.values.push_back(typedModulus(aValues));
    file.values.push_back(typedContact(aValues));
    aPlan.files.push_back(std::move(file));
  }
  aPlan.moreFiles = first->truncated;
}

void planSingle(const TPreviewedFile& aFile, const IConversionMode& aMode,
                const TPanelValues& aValues, TConversionPlan& aPlan) {
  const TFilePreview& p = aFile.preview;
  const std::string ext = aMode.isIndentationMode() ? ".qvop" : ".qvskq";
  const bool workbook = p.layout.kind == TInspectedKind::workbook;
  const bool readsBlocks = aPlan.modeIndex != kModeIndentQvf;
  std::vector<TCurveBlock> blocks;
  if (readsBlocks) {
    TFileLayout layout = aFile.conversionLayout ? *aFile.conversionLayout : p.layout;
    if (workbook) {
      std::string note;
      layout = sheetsToConvert(layout, aValues.eachSheet, note);
      if (!note.empty()) aPlan.notes.push_back(note);
    }
    blocks = conversionBlocksOf(layout, aValues.eachSheet, aValues.eachCurve);
  }
  if (blocks.empty()) blocks.emplace_back();  // the file as one curve, under its own name
  const std::string name = extractFileName(p.path);
  for (const TCurveBlock& b : blocks) {
    TPlannedFile file;
    file.name = b.name.empty() ? changeFileExt(name, ext) : curveFileNameOf(name, b, ext);
    if (aMode.usesResultInputs()) {
      const std::optional<TPlannedValue> modulus = statedResult(b, kStatedModuli, aValues.sampleNy);
      const std::optional<TPlannedValue> contact =
          statedResult(b, kStatedContacts, aValues.sampleNy);
      file.values.push_back(modulus ? *modulus : typedModulus(aValues));
      file.values.push_back(contact ? *contact : typedContact(aValues));
      aPlan.typedModulus = aPlan.typedModulus || !modulus;
      aPlan.typedContact = aPlan.typedContact || !contact;
    }
    if (aMode.usesPositionInputs()) {
      typedPositions(aValues, file.values);
      aPlan.typedPosition = true;
    }
    aPlan.files.push_back(std::move(file));
  }
}

}  // namespace

// Reads a workbook a second time, for the conversion, only when the preview succeeded and found no
// summary sheet. A failure of that second reading leaves conversionLayout empty, and planSingle
// falls back on the preview's layout.
TPreviewedFile previewForConversion(const std::string& aPath) {
  TPreviewedFile result;
  result.preview = previewFile(aPath);
  const TFileLayout& layout = result.preview.layout;
  if (result.preview.error.empty() && layout.kind == TInspectedKind::workbook &&
      (!layout.series || layout.series->summarySheet.empty())) {
    try {
      result.conversionLayout = inspectForConversion(aPath, true);
    } catch (const std::exception&) {
      // The conversion reports what is wrong with the file.
    }
  }
  return result;
}

// An unreadable file or an invalid mode ends the plan with a single problem. Otherwise problems
// accumulate, so the user sees all missing inputs at once; notes only inform.
TConversionPlan planConversion(const TPreviewedFile& aFile, const TPanelValues& aValues) {
  TConversionPlan plan;
  plan.modeIndex = checkedModeIndex(aValues);
  const IConversionMode* mode = modeOf(plan.modeIndex);
  if (!aFile.preview.error.empty()) {
    plan.problems.push_back(aFile.preview.error);
    return plan;
  }
  if (mode == nullptr) {
    plan.problems.push_back("no conversion mode is chosen");
    return plan;
  }
  // Looked up only after the check for a missing mode, so the index is known to be within the list
  // of modes.
  const TModeInfo& info = modeInfo(plan.modeIndex);
  // Has to be tested before the group, because this mode's rows name text files and planSeries
  // would look for measurement sheets instead.
  if (plan.modeIndex == kModeIndentSeriesExcelText)
    planSeriesWithTextFiles(aFile, aValues, plan);
  else if (info.group == TModeGroup::series)
    planSeries(aFile, *mode, aValues, plan);
  else
    planSingle(aFile, *mode, aValues, plan);

  const std::size_t count = plan.files.size();
  const std::string files = count == 1 ? "the curve file" : std::to_string(count) + " curve files";
  // Zero stands for "not typed". It matters only when some planned file uses the typed value, so a
  // file that states its modulus passes with an empty field.
  if (plan.typedModulus && typedModulusIsZero(aValues))
    plan.problems.push_back("type the " + typedModulus(aValues).what + ": " + files +
                            " take the typed value");
  if (plan.typedContact && typedContactIsZero(aValues))
    plan.problems.push_back("type the " + typedContact(aValues).what + ": " + files +
                            " take the typed value");
  if (info.group == TModeGroup::series && (plan.typedModulus || plan.typedContact))
    plan.notes.push_back(
        "the summary has no column for some results: the typed results go into "
        "every curve file");
  plan.materialConstants = mode->showExperimentalSettings();
  if (plan.materialConstants) {
    if (aValues.indenterEmod == 0) plan.problems.push_back("type the indenter's modulus");
    if (aValues.indenterNy == 0) plan.problems.push_back("type the indenter's Poisson's ratio");
    if (aValues.sampleNy == 0) plan.problems.push_back("type the sample's Poisson's ratio");
  }
  return plan;
}

// For modes that read results from columns, the typed results are reset to 0. If a result then has
// no column, planConversion asks for it instead of accepting a number left over from earlier use
// of the panel. Other modes, and an invalid index, return the panel unchanged.
TPanelValues startingValues(const TPanelValues& aPanel, int aModeIndex) {
  TPanelValues v = aPanel;
  const IConversionMode* mode = modeOf(aModeIndex);
  if (mode != nullptr && mode->usesResultColumns()) {
    v.effEmod = v.redEmod = v.hardness = v.contactArea = v.contactRadius = 0;
  }
  return v;
}

// ---------------------------------------------------------------------------------------------
// Contradictions of the chosen columns with their titles

namespace {

const char* dimensionName(TDimension aDimension) {
  switch (aDimension) {
    case TDimension::force:
      return "force";
    case TDimension::length:
      return "length";
    case TDimension::time:
      return "time";
    case TDimension::pressure:
      return "pressure";
    case TDimension::area:
      return "area";
    default:
      return "quantity of the lists";
  }
}

// Whether a title naming aTitled fits a column chosen as aChosen.
bool fits(TQuantity aTitled, TQuantity aChosen) {
  if (aTitled == aChosen) return true;
  auto among = [](TQuantity q, std::initializer_list<TQuantity> set) {
    return std::find(set.begin(), set.end(), q) != set.end();
  };
  const auto forces = {TQuantity::load, TQuantity::normalForce};
  const auto depths = {TQuantity::depth, TQuantity::penetrationDepth, TQuantity::postScan};
  const auto moduli = {TQuantity::effectiveModulus, TQuantity::planeStrainModulus};
  return (among(aTitled, forces) && among(aChosen, forces)) ||
         (among(aTitled, depths) && among(aChosen, depths)) ||
         (among(aTitled, moduli) && among(aChosen, moduli));
}

std::string quantityText(TQuantity aQuantity) { return std::string(quantityName(aQuantity)); }

// Decimal exponent between neighbouring items of a unit list.
int stepOf(TDimension aDimension) { return aDimension == TDimension::area ? 6 : 3; }

const TTableInfo* tableOfRole(const TFileLayout& aLayout, TPreviewRole aRole) {
  if (aRole == TPreviewRole::summary) {
    if (!aLayout.series || aLayout.series->summarySheet.empty()) return nullptr;
    for (const TTableInfo& t : aLayout.tables)
      if (t.sheet == aLayout.series->summarySheet) return &t;
    return nullptr;
  }
  // The first curve's table stands for all curves, since one set of curve columns is chosen for
  // the whole file.
  if (aLayout.curves.empty()) return nullptr;
  const int table = aLayout.curves.front().table;
  if (table < 0 || static_cast<std::size_t>(table) >= aLayout.tables.size()) return nullptr;
  return &aLayout.tables[static_cast<std::size_t>(table)];
}

}  // namespace

std::vector<TColumnContradiction> columnContradictions(const TFilePreview& aPreview,
                                                       const TPreviewChoice& aChoice) {
  std::vector<TColumnContradiction> out;
  for (const TPreviewRole role : {TPreviewRole::curve, TPreviewRole::summary}) {
    const TTableInfo* table = tableOfRole(aPreview.layout, role);
    if (table == nullptr) continue;
    const std::vector<TColumnChoice>& chosen =
        role == TPreviewRole::summary ? aChoice.summaryColumns : aChoice.curveColumns;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const TColumnChoice& c = chosen[i];
      if (c.quantity == TQuantity::unknown) continue;
      const int col = static_cast<int>(i) + 1;
      const auto info = std::find_if(table->columns.begin(), table->columns.end(),
                                     [&](const TColumnInfo& a) { return a.number == col; });
      if (info == table->columns.end() || info->title.empty()) continue;
      const std::string head = "column " + std::to_string(col) + " (" + quoted(info->title) +
                               "), chosen as the " + quantityText(c.quantity) + ", ";
      const TDimension wanted = dimensionOf(c.quantity);
      const TUnit& unit = info->unit;
      const std::string unitName = !unit.name.empty() ? unit.name : info->unitText;
      if (info->quantity != TQuantity::unknown && info->quantity != TQuantity::other &&
          !fits(info->quantity, c.quantity)) {
        out.push_back({role, col, head + "is titled as the " + quantityText(info->quantity), true});
        continue;
      }
      if (unit.dimension != TDimension::none && unit.dimension != wanted) {
        out.push_back({role, col,
                       head + "is in " + unitName + ", which is no " + dimensionName(wanted),
                       true});
        continue;
      }
      if (unit.dimension == TDimension::none && info->quantity == TQuantity::other) {
        const std::string what = unitName.empty() ? std::string("a unit") : unitName;
        out.push_back(
            {role, col, head + "is in " + what + ", which is no " + dimensionName(wanted), true});
        continue;
      }
      if (unit.dimension != wanted || c.unitIndex < 0) continue;
      const std::vector<std::string>& items = unitItemsOf(c.quantity);
      if (unit.panelIndex < 0) {
        out.push_back({role, col,
                       head + "is in " + unitName + ", which the unit list lacks: its values are " +
                           "read as " + itemOf(items, c.unitIndex),
                       false});
        continue;
      }
      if (unit.panelIndex == c.unitIndex) continue;
      // Items go from the largest unit to the smallest: a title's unit after the chosen one
      // makes the values too large.
      const int exponent = stepOf(wanted) * (unit.panelIndex - c.unitIndex);
      const double factor = std::pow(10.0, std::abs(exponent));
      out.push_back({role, col,
                     head + "is titled in " + unit.name + " but read as " +
                         itemOf(items, c.unitIndex) + ": its values would be " + number(factor) +
                         (exponent > 0 ? " times too large" : " times too small"),
                     false});
    }
  }
  return out;
}

}  // namespace kvt
