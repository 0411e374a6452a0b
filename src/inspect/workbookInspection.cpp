// SPDX-License-Identifier: GPL-3.0-or-later
// Layout of a workbook: each sheet's tables, the summary sheet and the measurement sheets.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "inspect/inspectionParts.h"
#include "inspect/titleRecognition.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "readers/excel/workbookData.h"

namespace kvt {

namespace {

// Reads an Excel workbook and fills a TFileLayout with its tables, curves and, where there is one,
// its series. inspectWorkbookBytes passes each sheet through sheetTables and assembleCurves and
// keeps the result per sheet, then lets sheet names and column quantities decide how the sheets
// belong together. The cases are tried in a fixed order: summary with test sheets, one sheet with
// curves, several such sheets, a summary naming text files, and last the first curves found. An
// earlier case returns, so each later one relies on the earlier ones having failed. Rows and
// columns are 0-based in the cells but 1-based in the layout.
std::string lowerTrimmed(std::string_view aText) {
  while (!aText.empty() && aText.front() == ' ') aText.remove_prefix(1);
  while (!aText.empty() && aText.back() == ' ') aText.remove_suffix(1);
  std::string s(aText);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values that
  // bytes above 127 have where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The test number of a measurement sheet's name: "Test 004", "test7", "Test 004 Tagged"; 0 when
// the name is none.
int testNumberOfSheet(const std::string& aName) {
  const std::string low = lowerTrimmed(aName);
  if (low.rfind("test", 0) != 0) return 0;
  size_t i = 4;
  while (i < low.size() && (low[i] == ' ' || low[i] == '_' || low[i] == '-')) ++i;
  // At most 9 digits are taken, so std::stoi below cannot overflow an int.
  size_t j = i;
  while (j < low.size() && std::isdigit(static_cast<unsigned char>(low[j])) && j - i < 9) ++j;
  if (j == i) return 0;
  // The number must end at a word boundary: "Test 4a" is refused, and so is a run of ten digits,
  // whose tenth is still alphanumeric here.
  if (j < low.size() && std::isalnum(static_cast<unsigned char>(low[j]))) return 0;
  // Leading zeros vanish: for "Test 004" i is 5 and j is 8, so "004" gives 4. "Test 000" gives 0
  // and thus counts as no test sheet.
  const int n = std::stoi(low.substr(i, j - i));
  return n;
}

// Rows inside a sheet's table that interrupt its data without starting another table: runs of
// rows without a number between two data rows (a text row, a row of placeholders, the titles
// again), unless a row of the run holds two or more texts that are neither the titles nor
// units (another table's titles). They are read as empty rows, so the data decide whether the
// curve goes on; the conversion reads them as no points. The rows, from 0.
std::vector<std::uint32_t> interruptingRows(const excel::WorkbookData& aBook,
                                            const excel::SheetData& aSheet) {
  std::vector<std::uint32_t> marked, run;
  std::vector<std::string> titles, texts;
  bool haveData = false, otherTitles = false;
  size_t i = 0;
  while (i < aSheet.cells.size()) {
    const std::uint32_t row = aSheet.cells[i].row;
    size_t j = i;
    int numbers = 0, placeholders = 0;
    texts.clear();
    for (; j < aSheet.cells.size() && aSheet.cells[j].row == row; ++j) {
      const excel::Cell& cell = aSheet.cells[j];
      if (cell.kind == excel::CellKind::Number) {
        ++numbers;
        continue;
      }
      std::string text = aBook.cellText(cell);
      double value = 0;
      char mark = '\0';
      if (cell.kind == excel::CellKind::Text && parseNumberField(text, true, value, mark)) {
        ++numbers;
      } else if (!trimText(text).empty()) {
        if (isPlaceholderText(text)) {
          ++placeholders;
        } else {
          texts.push_back(std::string(trimText(text)));
        }
      }
    }
    i = j;
    if (numbers == 0 && texts.empty() && placeholders == 0) continue;
    // Placeholders beside a number are missing values of a data row.
    const bool data = numbers >= 1 && texts.empty();
    if (!data && numbers >= 2 && texts.size() + placeholders <= 1) {
      // A row of values with one marker text is data to the table builder too.
      run.clear();
      otherTitles = false;
      haveData = true;
      continue;
    }
    if (data) {
      if (haveData && !otherTitles) marked.insert(marked.end(), run.begin(), run.end());
      run.clear();
      otherTitles = false;
      haveData = true;
      continue;
    }
    const bool units = std::all_of(texts.begin(), texts.end(), [](const std::string& t) {
      return isUnitText(t) || (t.size() >= 2 && (t.front() == '(' || t.front() == '[') &&
                               isUnitText(std::string_view(t).substr(1, t.size() - 2)));
    });
    if (!haveData) {
      if (numbers == 0 && texts.size() >= 2 && !units) titles = texts;
      continue;
    }
    run.push_back(row);
    if (numbers > 0 || (texts.size() >= 2 && texts != titles && !units)) {
      // Another table's titles (or a row of values beside texts): the rows below are its own.
      otherTitles = true;
      if (numbers == 0 && texts.size() >= 2) titles = texts;
    }
  }
  return marked;
}

std::vector<TBuiltTable> sheetTables(const excel::WorkbookData& aBook,
                                     const excel::SheetData& aSheet, TFileLayout& aLayout) {
  TTableBuilder builder(aSheet.name, true);
  const std::vector<std::uint32_t> interrupting = interruptingRows(aBook, aSheet);
  size_t nextInterrupting = 0;
  std::vector<std::string> texts;
  std::vector<TField> fields;
  std::string raw;
  size_t i = 0;
  long previousRow = -1;
  while (i < aSheet.cells.size()) {
    const std::uint32_t row = aSheet.cells[i].row;
    if (previousRow >= 0 && static_cast<long>(row) > previousRow + 1) {
      builder.addEmpty(previousRow + 2);
    }
    size_t j = i;
    bool numbersOnly = true;
    for (; j < aSheet.cells.size() && aSheet.cells[j].row == row; ++j) {
      numbersOnly = numbersOnly && aSheet.cells[j].kind == excel::CellKind::Number;
    }
    while (nextInterrupting < interrupting.size() && interrupting[nextInterrupting] < row) {
      ++nextInterrupting;
    }
    if (nextInterrupting < interrupting.size() && interrupting[nextInterrupting] == row) {
      builder.addEmpty(static_cast<long>(row) + 1);
      previousRow = row;
      i = j;
      continue;
    }
    // A row of numbers only is a data row; in an open table their texts are not used, so the
    // numbers are not formatted.
    const bool withTexts = !(numbersOnly && builder.tableOpen());
    texts.clear();
    if (withTexts) {
      texts.reserve(j - i);
      for (size_t k = i; k < j; ++k) texts.push_back(aBook.cellText(aSheet.cells[k]));
    }
    fields.clear();
    raw.clear();
    for (size_t k = i; k < j; ++k) {
      const excel::Cell& cell = aSheet.cells[k];
      TField f;
      f.column = cell.col + 1;
      f.text = withTexts ? std::string_view(texts[k - i]) : std::string_view("0");
      if (cell.kind == excel::CellKind::Number) {
        f.isNumber = true;
        f.value = cell.number;
      } else if (cell.kind == excel::CellKind::Text) {
        char mark = '\0';
        f.isNumber = parseNumberField(f.text, true, f.value, mark);
      }
      fields.push_back(f);
      if (withTexts && raw.size() < TTableBuilder::kMaxLineText) {
        if (!raw.empty()) raw += '\t';
        raw += texts[k - i];
      }
    }
    // A row of values whose other cells are placeholders is a data row with values missing.
    if (std::any_of(fields.begin(), fields.end(), [](const TField& f) { return f.isNumber; }) &&
        std::all_of(fields.begin(), fields.end(), [](const TField& f) {
          return f.isNumber || f.text.empty() || isPlaceholderText(f.text);
        })) {
      for (TField& f : fields) {
        if (!f.isNumber) f.text = std::string_view();
      }
    }
    builder.addRow(static_cast<long>(row) + 1, fields, raw);
    previousRow = row;
    i = j;
  }
  if (!interrupting.empty()) {
    const bool one = interrupting.size() == 1;
    aLayout.warnings.push_back("sheet \"" + aSheet.name + "\": " +
                               (one ? "row " + std::to_string(interrupting.front() + 1)
                                    : std::to_string(interrupting.size()) + " rows from row " +
                                          std::to_string(interrupting.front() + 1)) +
                               " inside the data " + (one ? "holds" : "hold") + " no number and " +
                               (one ? "is no point" : "are no points"));
  }
  std::vector<TBuiltTable> tables = builder.finish();
  for (const TBuiltTable& t : tables) {
    aLayout.warnings.insert(aLayout.warnings.end(), t.warnings.begin(), t.warnings.end());
  }
  if (builder.truncated() && !aLayout.truncated) {
    aLayout.truncated = true;
    aLayout.limitNote = "sheet \"" + aSheet.name + "\" holds " + builder.boundsText();
    aLayout.notes.push_back(aLayout.limitNote + ": only the first ones are listed");
  }
  return tables;
}

// Takes the first column of the quantity, from left to right as listed. Without a match the result
// stays default-constructed, and the callers read column 0 as "not found".
TResultColumn resultColumn(const TTableInfo& aTable, TQuantity aQuantity) {
  TResultColumn r;
  for (const TColumnInfo& c : aTable.columns) {
    if (c.quantity == aQuantity) {
      r.column = c.number;
      r.title = c.title;
      r.unit = c.unit;
      break;
    }
  }
  return r;
}

// Copies the result columns of a summary table into aSeries and then walks its data rows for test
// numbers. The cells are read from aSheet again, so aTable must be a table of that same sheet.
void readSummary(const excel::WorkbookData& aBook, const excel::SheetData& aSheet,
                 const TTableInfo& aTable, TSeriesInfo& aSeries) {
  aSeries.titleRow = aTable.titleLine;
  aSeries.unitRow = aTable.unitLine;
  aSeries.effectiveModulus = resultColumn(aTable, TQuantity::effectiveModulus);
  aSeries.reducedModulus = resultColumn(aTable, TQuantity::reducedModulus);
  aSeries.hardness = resultColumn(aTable, TQuantity::hardness);
  aSeries.contactArea = resultColumn(aTable, TQuantity::contactArea);
  aSeries.contactRadius = resultColumn(aTable, TQuantity::contactRadius);
  aSeries.xPosition = resultColumn(aTable, TQuantity::xPosition);
  aSeries.yPosition = resultColumn(aTable, TQuantity::yPosition);
  // In a summary a bare "X" or "Y" title is a position.
  for (const TColumnInfo& c : aTable.columns) {
    // splitTitle drops the unit first, so "X [µm]" is compared as "x".
    const std::string low = lowerTrimmed(splitTitle(c.title).name);
    TResultColumn& target = low == "x" ? aSeries.xPosition : aSeries.yPosition;
    // The target is the y position for every title but "x", so the name has to be tested again
    // here. A position already found is kept, and a unit other than a length rules the column out.
    if ((low == "x" || low == "y") && target.column == 0 &&
        (c.unit.dimension == TDimension::none || c.unit.dimension == TDimension::length)) {
      target.column = c.number;
      target.title = c.title;
      target.unit = c.unit;
    }
  }
  // Listed tests: the rows below the titles whose first cell is a whole number, up to the
  // first row whose first cell is text ("Mean").
  const int firstColumn = aSheet.firstCol;
  // A firstDataLine of 0 ends the loop at once, which also keeps row - 1 from wrapping around
  // below.
  for (long row = aTable.firstDataLine; row >= 1 && row <= aTable.lastDataLine; ++row) {
    const excel::Cell* cell =
        aSheet.find(static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(firstColumn));
    // A missing first cell is passed over and does not end the list.
    if (cell == nullptr) continue;
    double v = 0;
    bool number = false;
    if (cell->kind == excel::CellKind::Number) {
      v = cell->number;
      number = true;
    } else if (cell->kind == excel::CellKind::Text) {
      char mark = '\0';
      number = parseNumberField(aBook.cellText(*cell), false, v, mark);
    }
    if (!number) break;
    // Fractions, negative values and NaN end the list; the upper bound keeps the cast to int below
    // in range.
    if (v != std::floor(v) || v < 0 || v > 1e9) break;
    // First cells 1, 2, none, 3, "Mean" in rows 3 to 7 give firstRow 3, lastRow 6 and the tests 1,
    // 2, 3, so the range may enclose blank rows.
    if (aSeries.firstRow == 0) aSeries.firstRow = row;
    aSeries.lastRow = row;
    aSeries.listedTests.push_back(static_cast<int>(v));
  }
}

// The rows of a summary whose first cell names one of aSheets (a specimen's sheet by its own
// name), each sheet once.
void readNamedSheets(const excel::WorkbookData& aBook, const excel::SheetData& aSheet,
                     const TTableInfo& aTable, const std::vector<std::string>& aSheets,
                     TSeriesInfo& aSeries) {
  aSeries.namedSheets.clear();
  for (long row = aTable.firstDataLine; row >= 1 && row <= aTable.lastDataLine; ++row) {
    const excel::Cell* cell = aSheet.find(static_cast<std::uint32_t>(row - 1),
                                          static_cast<std::uint32_t>(aSheet.firstCol));
    if (cell == nullptr || cell->kind != excel::CellKind::Text) continue;
    const std::string text = lowerTrimmed(aBook.cellText(*cell));
    for (const std::string& sheet : aSheets) {
      const bool taken = std::any_of(aSeries.namedSheets.begin(), aSeries.namedSheets.end(),
                                     [&](const auto& aNamed) { return aNamed.second == sheet; });
      if (!taken && !text.empty() && lowerTrimmed(sheet) == text) {
        aSeries.namedSheets.emplace_back(row, sheet);
        break;
      }
    }
  }
}

// The words of a name in lower case (letters and digits; bytes of UTF-8 letters kept).
std::vector<std::string> nameWords(const std::string& aName) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : aName) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c >= 0x80) {
      word += static_cast<char>(std::tolower(c));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// A sheet that aggregates measurements rather than holding one: a mean, average, median,
// standard deviation or statistics, in the languages of the channel titles.
bool isAggregateSheetName(const std::string& aName) {
  static const char* const kWords[] = {"mean",
                                       "average",
                                       "avg",
                                       "median",
                                       "statistics",
                                       "stats",
                                       "stdev",
                                       "std",
                                       "deviation",
                                       "mittelwert",
                                       "mittel",
                                       "durchschnitt",
                                       "statistik",
                                       "standardabweichung",
                                       "moyenne",
                                       "m\xC3\xA9"
                                       "diane",
                                       "mediane",
                                       "statistiques",
                                       "\xC3\xA9"
                                       "cart",
                                       "ecart",
                                       "promedio",
                                       "media",
                                       "mediana",
                                       "estad\xC3\xADstica",
                                       "estadistica",
                                       "estad\xC3\xADsticas",
                                       "desviaci\xC3\xB3n",
                                       "statistiche"};
  for (const std::string& word : nameWords(aName)) {
    for (const char* known : kWords) {
      if (word == known) return true;
    }
  }
  return false;
}

}  // namespace

bool isSummarySheetName(const std::string& aName) {
  const std::string low = lowerTrimmed(aName);
  // The first word decides: "Results", "Results Table", "Summary of tests"; in the languages of
  // the channel titles too.
  const std::string first = low.substr(0, low.find(' '));
  // Entries have to be single lower-case words, as each is compared whole with the lowered first
  // word.
  static const char* const kNames[] = {"results",
                                       "result",
                                       "summary",
                                       "ergebnisse",
                                       "ergebnis",
                                       "auswertung",
                                       "resultate",
                                       "zusammenfassung",
                                       "r\xC3\xA9sultats",
                                       "resultats",
                                       "r\xC3\xA9sultat",
                                       "resultat",
                                       "r\xC3\xA9sum\xC3\xA9",
                                       "resultados",
                                       "risultati"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* aKnown) { return first == aKnown; });
}

void inspectWorkbookBytes(std::string_view aBytes, TFileLayout& aLayout,
                          const std::function<std::uint32_t(std::string_view)>& aLimit,
                          std::shared_ptr<const excel::WorkbookData>* aBook) {
  aLayout.kind = TInspectedKind::workbook;
  aLayout.format = excel::detectFormat(aBytes) == excel::WorkbookFormat::Xls ? "xls" : "xlsx";
  std::shared_ptr<excel::WorkbookData> book;
  try {
    book = excel::readWorkbook(aBytes, aLimit);
  } catch (const KvtError& e) {
    aLayout.kind = TInspectedKind::unknown;
    aLayout.problem = std::string("not a readable workbook: ") + e.what();
    return;
  }
  if (aBook != nullptr) *aBook = book;
  aLayout.warnings.insert(aLayout.warnings.end(), book->renamedSheets.begin(),
                          book->renamedSheets.end());
  struct TSheetCurves {
    std::vector<TCurveInfo> curves;
    TCurveSeparation separation = TCurveSeparation::none;
    TMeasurementKind kind = TMeasurementKind::unknown;
    int firstTable = -1, tableCount = 0;
  };
  std::vector<TSheetCurves> perSheet;
  for (const excel::SheetData& sheet : book->sheets) {
    aLayout.sheets.push_back(sheet.name);
    std::vector<TBuiltTable> tables = sheetTables(*book, sheet, aLayout);
    TSheetCurves sc;
    sc.firstTable = static_cast<int>(aLayout.tables.size());
    sc.tableCount = static_cast<int>(tables.size());
    TFileLayout scratch;
    assembleCurves(tables, sc.firstTable, scratch, sc.separation, sc.kind);
    sc.curves = std::move(scratch.curves);
    for (TCurveInfo& c : sc.curves) c.sheet = sheet.name;
    for (TBuiltTable& t : tables) aLayout.tables.push_back(std::move(t.info));
    perSheet.push_back(std::move(sc));
  }

  // One decision per workbook: a sheet whose data alone do not show the measurement (its load
  // holds or relaxes rather than falls back) but whose titles and units are those of a sheet
  // that does is read as that sheet is, its curve over its own rows.
  const auto signature = [&](const TSheetCurves& aSheet) {
    std::vector<std::pair<std::string, std::string>> titles;
    if (aSheet.tableCount == 0) return titles;
    for (const TColumnInfo& c : aLayout.tables[static_cast<size_t>(aSheet.firstTable)].columns) {
      titles.emplace_back(c.title, c.unit.name);
    }
    return titles;
  };
  for (size_t i = 0; i < perSheet.size(); ++i) {
    TSheetCurves& undecided = perSheet[i];
    if (undecided.kind != TMeasurementKind::unknown || undecided.tableCount == 0) continue;
    const TTableInfo& table = aLayout.tables[static_cast<size_t>(undecided.firstTable)];
    if (table.pointCount < 2 || table.titleLine == 0) continue;
    for (size_t j = 0; j < perSheet.size(); ++j) {
      const TSheetCurves& decided = perSheet[j];
      if (j == i || decided.kind == TMeasurementKind::unknown || decided.curves.size() != 1 ||
          decided.separation != TCurveSeparation::single ||
          signature(decided) != signature(undecided)) {
        continue;
      }
      TCurveInfo curve = decided.curves.front();
      curve.table = undecided.firstTable;
      curve.sheet = book->sheets[i].name;
      curve.firstLine = table.firstDataLine;
      curve.lastLine = table.lastDataLine;
      curve.pointCount = table.pointCount;
      curve.results.clear();
      curve.resultLines.clear();
      undecided.curves = {curve};
      undecided.kind = decided.kind;
      undecided.separation = TCurveSeparation::single;
      aLayout.notes.push_back("sheet '" + book->sheets[i].name + "' is read as sheet '" +
                              book->sheets[j].name +
                              "' of the same titles and units: its data alone do not show the "
                              "measurement");
      break;
    }
  }

  // Sheets of a mean, average or statistics beside measurement sheets are no measurement.
  std::vector<std::string> aggregates;
  const auto holdsCurve = [](const TSheetCurves& aSheet) {
    return !aSheet.curves.empty() && aSheet.kind != TMeasurementKind::unknown;
  };
  bool measurementBeside = false;
  for (size_t i = 0; i < perSheet.size(); ++i) {
    measurementBeside = measurementBeside ||
                        (holdsCurve(perSheet[i]) && !isAggregateSheetName(book->sheets[i].name));
  }
  for (size_t i = 0; i < perSheet.size() && measurementBeside; ++i) {
    if (!holdsCurve(perSheet[i]) || !isAggregateSheetName(book->sheets[i].name)) continue;
    perSheet[i].curves.clear();
    perSheet[i].kind = TMeasurementKind::unknown;
    aggregates.push_back("'" + book->sheets[i].name + "'");
    aLayout.aggregateSheets.push_back(book->sheets[i].name);
  }
  if (!aggregates.empty()) {
    std::string names;
    for (size_t i = 0; i < aggregates.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == aggregates.size() ? " and " : ", ") + aggregates[i];
    }
    aLayout.notes.push_back((aggregates.size() == 1 ? "sheet " : "sheets ") + names +
                            (aggregates.size() == 1 ? " holds" : " hold") +
                            " a mean, average or statistics of the measurements, no measurement: "
                            "left out");
  }

  // A series: a summary sheet and measurement sheets "Test n". The summary is named as one
  // ("Results", "Ergebnisse"), else it is the one sheet without a curve whose table lists a
  // modulus or a hardness ("Analysis", "Sheet1").
  int summary = -1;
  for (size_t i = 0; i < book->sheets.size(); ++i) {
    if (isSummarySheetName(book->sheets[i].name)) {
      summary = static_cast<int>(i);
      break;
    }
  }
  if (summary < 0) {
    std::vector<int> listing;
    for (size_t i = 0; i < book->sheets.size(); ++i) {
      const TSheetCurves& s = perSheet[i];
      if ((!s.curves.empty() && s.kind != TMeasurementKind::unknown) || s.tableCount == 0) continue;
      const TTableInfo& t = aLayout.tables[static_cast<size_t>(s.firstTable)];
      const bool results = std::any_of(t.columns.begin(), t.columns.end(), [](const auto& c) {
        return c.quantity == TQuantity::effectiveModulus ||
               c.quantity == TQuantity::reducedModulus || c.quantity == TQuantity::hardness;
      });
      if (results && t.lastDataLine >= t.firstDataLine && t.firstDataLine > 0) {
        listing.push_back(static_cast<int>(i));
      }
    }
    if (listing.size() == 1) summary = listing.front();
  }
  TSeriesInfo series;
  bool anyMeasurement = false;
  for (size_t i = 0; i < book->sheets.size(); ++i) {
    const int number = testNumberOfSheet(book->sheets[i].name);
    if (number == 0 || static_cast<int>(i) == summary) continue;
    anyMeasurement = true;
    TMeasurementSheet m;
    m.sheet = book->sheets[i].name;
    m.testNumber = number;
    m.table = perSheet[i].tableCount > 0 ? perSheet[i].firstTable : -1;
    m.hasData = !perSheet[i].curves.empty();
    series.measurements.push_back(m);
    if (!m.hasData) aLayout.notes.push_back("measurement sheet '" + m.sheet + "' holds no curve");
  }

  std::vector<int> withCurves;
  for (size_t i = 0; i < perSheet.size(); ++i) {
    if (!perSheet[i].curves.empty() && perSheet[i].kind != TMeasurementKind::unknown) {
      withCurves.push_back(static_cast<int>(i));
    }
  }
  if (summary >= 0 && anyMeasurement) {
    series.summarySheet = book->sheets[summary].name;
    const TSheetCurves& s = perSheet[summary];
    if (s.tableCount > 0) {
      readSummary(*book, book->sheets[summary], aLayout.tables[s.firstTable], series);
      // Rows naming the measurement sheets in words ("Test 1" as text) name them by name.
      std::vector<std::string> measured;
      for (const TMeasurementSheet& m : series.measurements) {
        if (m.hasData) measured.push_back(m.sheet);
      }
      readNamedSheets(*book, book->sheets[summary], aLayout.tables[s.firstTable], measured, series);
    }
    for (size_t i = 0; i < book->sheets.size(); ++i) {
      if (testNumberOfSheet(book->sheets[i].name) == 0 || static_cast<int>(i) == summary) continue;
      if (perSheet[i].curves.empty()) continue;
      TCurveInfo c = perSheet[i].curves.front();
      c.name = book->sheets[i].name;
      if (aLayout.measurement == TMeasurementKind::unknown) aLayout.measurement = perSheet[i].kind;
      aLayout.curves.push_back(std::move(c));
    }
    aLayout.separation = aLayout.curves.empty() ? TCurveSeparation::none : TCurveSeparation::sheets;
    aLayout.series = std::move(series);
    return;
  }
  if (withCurves.size() == 1) {
    TSheetCurves& s = perSheet[withCurves[0]];
    aLayout.curves = std::move(s.curves);
    aLayout.separation = s.separation;
    aLayout.measurement = s.kind;
    nameCurves(aLayout.curves);
    if (withCurves[0] != 0) {
      aLayout.notes.push_back("the curve is not on the first sheet but on '" +
                              book->sheets[withCurves[0]].name + "'");
    }
    return;
  }
  if (withCurves.size() > 1) {
    // Measurement sheets without a summary: each sheet's curve, named after the sheet.
    for (int i : withCurves) {
      TSheetCurves& s = perSheet[i];
      if (aLayout.measurement == TMeasurementKind::unknown) aLayout.measurement = s.kind;
      for (size_t k = 0; k < s.curves.size(); ++k) {
        TCurveInfo c = s.curves[k];
        c.name = s.curves.size() > 1 ? book->sheets[i].name + " Curve " + std::to_string(k + 1)
                                     : book->sheets[i].name;
        aLayout.curves.push_back(std::move(c));
      }
    }
    aLayout.separation = TCurveSeparation::sheets;
    // The results of sheets named otherwise than "Test n" ("Messung 1", "Indent 2") are
    // listed as a series' summary too, so that the suggestion can tell what it leaves unread.
    if (summary >= 0 &&
        std::find(withCurves.begin(), withCurves.end(), summary) == withCurves.end()) {
      series.summarySheet = book->sheets[summary].name;
      const TSheetCurves& s = perSheet[summary];
      if (s.tableCount > 0) {
        readSummary(*book, book->sheets[summary], aLayout.tables[s.firstTable], series);
        std::vector<std::string> curveSheets;
        for (int i : withCurves) curveSheets.push_back(book->sheets[i].name);
        readNamedSheets(*book, book->sheets[summary], aLayout.tables[s.firstTable], curveSheets,
                        series);
      }
      aLayout.series = std::move(series);
    } else if (anyMeasurement) {
      aLayout.series = std::move(series);
    }
    return;
  }
  // A summary on the first sheet with one text file per row: results and a names column.
  if (!aLayout.tables.empty() && perSheet[0].tableCount > 0) {
    const TTableInfo& first = aLayout.tables[perSheet[0].firstTable];
    TSeriesInfo text;
    readSummary(*book, book->sheets[0], first, text);
    const bool results = text.effectiveModulus.column > 0 || text.reducedModulus.column > 0 ||
                         text.hardness.column > 0;
    int names = 0;
    for (const TColumnInfo& c : first.columns) {
      const std::string low = lowerTrimmed(c.title);
      if (low == "name" || low == "file" || low == "file name" || low == "filename" ||
          low == "measurement") {
        names = c.number;
        break;
      }
    }
    if (results && names > 0) {
      text.summarySheet = book->sheets[0].name;
      text.fileNameColumn = names;
      text.listedTests.clear();
      text.firstRow = first.firstDataLine;
      text.lastRow = first.lastDataLine;
      aLayout.series = std::move(text);
      aLayout.measurement = TMeasurementKind::indentation;
      aLayout.notes.push_back("the summary names one text file per measurement");
      return;
    }
  }
  // No recognised curve: an untitled single sheet still gives one curve of unknown columns.
  for (TSheetCurves& s : perSheet) {
    if (!s.curves.empty()) {
      aLayout.curves = std::move(s.curves);
      aLayout.separation = s.separation;
      break;
    }
  }
  if (aLayout.curves.empty()) aLayout.notes.push_back("no sheet holds a curve");
}

}  // namespace kvt
