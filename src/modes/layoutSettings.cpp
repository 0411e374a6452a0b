// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/layoutSettings.h"

#include <algorithm>

#include "inspect/titleRecognition.h"
#include "model/asciiCase.h"
#include "modes/modeTable.h"

namespace kvt {

namespace {

// Turns the layout that the inspection found in a file into a proposal for the panel, and writes
// such a proposal into panel values or settings text. suggestSettings lets fillSuggestion choose
// the mode first and then fill the assignment through the small helpers, which also collect what
// is missing, warnings and notes in the same TSuggestion. applyAssignment puts the assignment over
// the panel's values, while settingsOf, modulusChoiceOf and contactChoiceOf express it as text.
// Throughout, a channel with column 0 was not found, and a unit index below 0 means that no unit
// was chosen.
constexpr int kIndentText = kModeIndentText, kIndentQvf = kModeIndentQvf,
              kIndentSeriesExcel = kModeIndentSeriesExcel,
              kIndentSeriesExcelText = kModeIndentSeriesExcelText, kIndentExcel = kModeIndentExcel,
              kScratchText = kModeScratchText, kScratchExcel = kModeScratchExcel,
              kScratchSeriesExcel = kModeScratchSeriesExcel;

// The index is held in the suggestion and again in its assignment, and the two must stay equal:
// applyAssignment and settingsOf look only at the assignment's.
void setMode(TSuggestion& aSuggestion, int aMode) {
  aSuggestion.modeIndex = aMode;
  aSuggestion.modeName = modeInfo(aMode).cliName;
  aSuggestion.assignment.modeIndex = aMode;
}

// The entry starts with unit -1, which leaves the panel's unit alone until addUnit fills it in. A
// column above kColumnMax is still entered, with a warning; applyAssignment then refuses the whole
// assignment.
void addColumn(TSuggestion& aSuggestion, const std::string& aKey, int aColumn,
               const std::string& aWhat) {
  aSuggestion.assignment.columns.push_back({channelRow(aKey), aColumn, -1});
  if (aColumn > kColumnMax) {
    aSuggestion.warnings.push_back("the " + aWhat + " is column " + std::to_string(aColumn) +
                                   ", beyond the panel's columns 1 to " +
                                   std::to_string(kColumnMax));
  }
}

// Call this after addColumn for the same channel: it fills in the unit of entries already in the
// list and adds none itself. The match is by row pointer, so the unit key and the column key must
// lead channelRow to the same row.
void addUnit(TSuggestion& aSuggestion, const std::string& aKey, const TUnit& aUnit,
             const std::string& aWhat) {
  if (aUnit.panelIndex >= 0) {
    const TChannelRow* row = channelRow(aKey);
    for (TColumnAssignment& a : aSuggestion.assignment.columns) {
      if (a.row == row) a.unitIndex = aUnit.panelIndex;
    }
  } else if (aUnit.dimension == TDimension::none) {
    // No unit was recognized at all, so there is no name to show; the branch below has one that
    // the panel cannot select.
    aSuggestion.missing.push_back(aWhat + " unit");
  } else {
    aSuggestion.missing.push_back(aWhat + " unit (" + aUnit.name + " is not in the panel's list)");
  }
}

// A column chosen over another whose title names the channel too: the user is told which
// was taken and which was not.
void contestedChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const std::string& aKey,
                      const std::string& aWhat) {
  // Speaks up only when a column was taken and a rival is known. A contested channel without a
  // column is reported through undecided instead.
  if (aChannel.column == 0 || !aChannel.contested || aChannel.runnerUp == 0) return;
  aSuggestion.warnings.push_back(
      "the " + aWhat + " is column " + std::to_string(aChannel.column) + " (" + aChannel.evidence +
      "); column " + std::to_string(aChannel.runnerUp) + " \"" + aChannel.runnerUpTitle +
      "\" fits too (" + aChannel.runnerUpReason + "): --set " + aKey + "=" +
      std::to_string(aChannel.runnerUp) + " takes it");
}

// A channel no column of which is sure: two fit alike.
std::string undecided(const TChannel& aChannel) {
  return aChannel.contested ? " (" + aChannel.evidence + ")" : std::string();
}

// A channel that the mode needs: its column and unit, or what is missing.
void requiredChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const TChannelRow& aRow,
                     const std::string& aWhat) {
  // Returning here keeps the unit of a column that was not found from being listed as missing too.
  if (aChannel.column == 0) {
    aSuggestion.missing.push_back(aWhat + " column" + undecided(aChannel));
    return;
  }
  contestedChannel(aSuggestion, aChannel, aRow.columnKey, aWhat);
  addColumn(aSuggestion, aRow.columnKey, aChannel.column, aWhat + " column");
  addUnit(aSuggestion, aRow.unitKey, aChannel.unit, aWhat);
}

// A warning about a column the file lacks, and the key it is about.
void absentColumn(TSuggestion& aSuggestion, const std::string& aKey, const std::string& aWarning) {
  aSuggestion.warnings.push_back(aWarning);
  // The same text is kept with its column key, so that a warning can be matched to the column it
  // is about without parsing it.
  aSuggestion.absentColumns.emplace_back(aKey, aWarning);
}

// A channel the curve may lack: its column and unit, or a warning.
void optionalChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const TChannelRow& aRow,
                     const std::string& aWhat) {
  // An absent optional channel gets no entry, so applyAssignment leaves the panel's own column for
  // it as it was. One that is found goes through addUnit, so an unknown unit still counts as
  // missing, even though the channel itself is optional.
  if (aChannel.column == 0) {
    absentColumn(aSuggestion, aRow.columnKey,
                 !aChannel.contested ? "the file has no " + aWhat + " column"
                                     : "no " + aWhat + " column is chosen" + undecided(aChannel));
    return;
  }
  contestedChannel(aSuggestion, aChannel, aRow.columnKey, aWhat);
  addColumn(aSuggestion, aRow.columnKey, aChannel.column, aWhat + " column");
  addUnit(aSuggestion, aRow.unitKey, aChannel.unit, aWhat);
}

// Takes at most one modulus and one contact quantity, by fixed precedence: effective before
// reduced modulus, and hardness before contact area before contact radius. A summary with both
// hardness and area columns thus yields the hardness only.
void suggestSeries(const TSeriesInfo& aSeries, TSuggestion& aSuggestion) {
  // Stays null when neither modulus has a column, which the tests below use as the sign that none
  // was found.
  const TResultColumn* modulus = nullptr;
  if (aSeries.effectiveModulus.column > 0) {
    modulus = &aSeries.effectiveModulus;
    aSuggestion.assignment.effectiveModulus = true;
    addColumn(aSuggestion, "eff_emod_column", modulus->column, "modulus column");
    addUnit(aSuggestion, "eff_emod_unit", modulus->unit, "modulus");
  } else if (aSeries.reducedModulus.column > 0) {
    modulus = &aSeries.reducedModulus;
    aSuggestion.assignment.effectiveModulus = false;
    addColumn(aSuggestion, "red_emod_column", modulus->column, "modulus column");
    addUnit(aSuggestion, "red_emod_unit", modulus->unit, "modulus");
  }
  // Starts as true and is cleared only in the last branch, when none of the three contact
  // quantities has a column.
  bool contact = true;
  if (aSeries.hardness.column > 0) {
    aSuggestion.assignment.contact = TContactInput::hardness;
    addColumn(aSuggestion, "hardness_column", aSeries.hardness.column, "hardness column");
    addUnit(aSuggestion, "hardness_unit", aSeries.hardness.unit, "hardness");
  } else if (aSeries.contactArea.column > 0) {
    aSuggestion.assignment.contact = TContactInput::area;
    addColumn(aSuggestion, "cont_area_column", aSeries.contactArea.column, "contact area column");
    addUnit(aSuggestion, "cont_area_unit", aSeries.contactArea.unit, "contact area");
  } else if (aSeries.contactRadius.column > 0) {
    aSuggestion.assignment.contact = TContactInput::radius;
    addColumn(aSuggestion, "cont_radius_column", aSeries.contactRadius.column,
              "contact radius column");
    addUnit(aSuggestion, "cont_radius_unit", aSeries.contactRadius.unit, "contact radius");
  } else {
    contact = false;
  }
  // One half is not enough: with a modulus in column 5 and no contact quantity this is false and
  // the typed results are used, though the modulus column stays in the assignment.
  aSuggestion.resultsFromFile = modulus != nullptr && contact;
  // Without a summary sheet the typed results are used even if both columns were found.
  aSuggestion.typedResultsUsed = aSeries.summarySheet.empty() || !aSuggestion.resultsFromFile;
  if (aSeries.summarySheet.empty()) {
    aSuggestion.notes.push_back("no summary sheet: the typed results are used");
  } else if (!aSuggestion.resultsFromFile) {
    // When both are absent the note names the modulus only.
    aSuggestion.notes.push_back("the summary sheet '" + aSeries.summarySheet + "' has no " +
                                (modulus == nullptr ? "modulus" : "hardness or contact") +
                                " column: the typed results are used");
  }
  if (aSeries.xPosition.column > 0) {
    addColumn(aSuggestion, "x_pos_column", aSeries.xPosition.column, "x position column");
    addUnit(aSuggestion, "x_pos_unit", aSeries.xPosition.unit, "x position");
  } else {
    // No entry is made for an absent position, so its column in the panel stays as it is when the
    // assignment is applied.
    absentColumn(aSuggestion, "x_pos_column", "the summary sheet has no x position column");
  }
  if (aSeries.yPosition.column > 0) {
    addColumn(aSuggestion, "y_pos_column", aSeries.yPosition.column, "y position column");
    addUnit(aSuggestion, "y_pos_unit", aSeries.yPosition.unit, "y position");
  } else {
    absentColumn(aSuggestion, "y_pos_column", "the summary sheet has no y position column");
  }
  std::vector<int> present;
  // A sheet without data does not count as present, so its test is reported below like one that
  // has no sheet.
  for (const TMeasurementSheet& m : aSeries.measurements) {
    if (m.hasData) present.push_back(m.testNumber);
  }
  size_t missingSheets = 0;
  // Counts the listed tests that have no sheet with data. With 1, 2, 3 listed and data for 1 and
  // 3, the warning says "1 of the 3 tests". A number listed twice counts twice, in both figures.
  for (int n : aSeries.listedTests) {
    bool found = false;
    for (int p : present) found = found || p == n;
    if (!found) ++missingSheets;
  }
  if (missingSheets > 0) {
    aSuggestion.warnings.push_back(std::to_string(missingSheets) + " of the " +
                                   std::to_string(aSeries.listedTests.size()) +
                                   " tests the summary lists have no measurement sheet with data");
  }
}

// The two may stand in any order among the curve's results, and a plane strain modulus counts as a
// modulus here as well.
bool statesModulusAndContact(const TCurveInfo& aCurve) {
  bool modulus = false, contact = false;
  for (const auto& r : aCurve.results) {
    modulus = modulus || r.quantity == TQuantity::effectiveModulus ||
              r.quantity == TQuantity::reducedModulus ||
              r.quantity == TQuantity::planeStrainModulus;
    contact = contact || r.quantity == TQuantity::hardness ||
              r.quantity == TQuantity::contactArea || r.quantity == TQuantity::contactRadius;
  }
  return modulus && contact;
}

}  // namespace

// std::all_of is true for an empty range, so a layout without curves has to be ruled out first.
bool everyCurveStatesResults(const TFileLayout& aLayout) {
  return !aLayout.curves.empty() &&
         std::all_of(aLayout.curves.begin(), aLayout.curves.end(), statesModulusAndContact);
}

namespace {

// Declared ahead because suggestSettings calls it before its definition. Both unnamed namespace
// blocks are the same namespace within this source file, so this is the function defined further
// down.
void fillSuggestion(const TFileLayout& aLayout, TSuggestion& s);

}  // namespace

// An id not tested here ends at the load. A new channel row therefore needs its own line, or it
// would silently be given the load's column and unit. The reference returned points into aChannels
// and must not outlive it.
const TChannel& channelOf(const TCurveChannels& aChannels, const TChannelRow& aRow) {
  const std::string_view id = aRow.id;
  if (id == "depth") return aChannels.depth;
  if (id == "time") return aChannels.time;
  if (id == "lateral_load") return aChannels.lateralLoad;
  if (id == "post_scan") return aChannels.postScan;
  if (id == "path") return aChannels.path;
  return aChannels.load;
}

TSuggestion suggestSettings(const TFileLayout& aLayout) {
  TSuggestion s;
  // This returns early for several kinds of file. What applies to all of them, such as eachCurve
  // and the columns to show, is therefore set after the call.
  fillSuggestion(aLayout, s);
  // What the inspection finds is what is converted: each curve of a text file on its own.
  s.assignment.eachCurve = true;
  for (const std::string& sheet : aLayout.aggregateSheets) {
    s.notes.push_back("sheet '" + sheet +
                      "' holds a mean, average or statistics, no measurement: not converted");
  }
  s.kind = aLayout.kind;
  s.measurement = aLayout.measurement;
  // The columns to show come from the table of the suggested curve; without curves from the first
  // table, and without tables from none.
  int table = aLayout.tables.empty() ? -1 : 0;
  if (!aLayout.curves.empty()) {
    // The maximum keeps a negative curve index from being turned into a huge unsigned one.
    table = aLayout.curves[static_cast<size_t>(std::max(s.curve, 0))].table;
  }
  if (table >= 0 && static_cast<size_t>(table) < aLayout.tables.size()) {
    s.columns = aLayout.tables[static_cast<size_t>(table)].columns;
  }
  return s;
}

// Works on a copy and stores it only at the end, so a refused column or unit leaves aValues
// untouched even when earlier entries were fine. aError is written only on failure.
bool applyAssignment(const TPanelAssignment& aAssignment, TPanelValues& aValues,
                     std::string& aError) {
  TPanelValues v = aValues;
  if (aAssignment.modeIndex >= 0) {
    const TModeInfo& mode = modeInfo(aAssignment.modeIndex);
    for (const TMeasurementTypeInfo& type : measurementTypeTable()) {
      // Goes through the whole table, so that the type of the mode ends up checked and the other
      // types unchecked.
      v.*type.checked = type.type == mode.type;
    }
    for (const TModeInfo& other : modeTable()) {
      // Only modes of the same measurement type are switched; the choice made under another type
      // is kept.
      if (other.type == mode.type) v.*other.checked = other.index == mode.index;
    }
  }
  for (const TColumnAssignment& a : aAssignment.columns) {
    if (a.row == nullptr) continue;
    // The lower limit belongs to the row, so "no column" passes only for channels whose
    // lowestColumn admits it.
    if (a.column < a.row->lowestColumn || a.column > kColumnMax) {
      aError = "column " + std::to_string(a.column) + " for " + a.row->columnKey +
               " is outside the panel's columns " + std::to_string(a.row->lowestColumn) + " to " +
               std::to_string(kColumnMax);
      return false;
    }
    v.*(a.row->column) = a.column;
    // The column is already set at this point; a negative unit index keeps the panel's unit for
    // it.
    if (a.unitIndex < 0) continue;
    const int units = static_cast<int>(unitItemsOf(a.row->dimension).size());
    // Indices count from 0: a list of 4 units takes 0 to 3, and 4 is refused.
    if (a.unitIndex >= units) {
      aError = "unit " + std::to_string(a.unitIndex) + " for " + a.row->unitKey +
               " is outside the panel's list 0 to " + std::to_string(units - 1);
      return false;
    }
    v.*(a.row->unit) = a.unitIndex;
  }
  // Both result choices are optional values: unset, they leave the panel's choice alone. eachSheet
  // and eachCurve have no such state and always overwrite it.
  if (aAssignment.effectiveModulus) v.effectiveModulusInput = *aAssignment.effectiveModulus;
  if (aAssignment.contact) v.contactInput = *aAssignment.contact;
  v.eachSheet = aAssignment.eachSheet;
  v.eachCurve = aAssignment.eachCurve;
  aValues = v;
  return true;
}

// An empty string means the assignment makes no choice, which is different from "reduced".
std::string modulusChoiceOf(const TPanelAssignment& aAssignment) {
  if (!aAssignment.effectiveModulus) return std::string();
  return *aAssignment.effectiveModulus ? "effective" : "reduced";
}

std::string contactChoiceOf(const TPanelAssignment& aAssignment) {
  if (!aAssignment.contact) return std::string();
  switch (*aAssignment.contact) {
    case TContactInput::hardness:
      return "hardness";
    case TContactInput::area:
      return "area";
    case TContactInput::radius:
      return "radius";
  }
  return std::string();
}

// Lists only what the assignment sets: the chosen type and mode as "1", without a "0" for the
// others, then columns and units. Nothing is checked against the panel's ranges here. The modulus
// and contact choices and the sheet and curve switches are not among the pairs; modulusChoiceOf
// and contactChoiceOf give the first two as words.
std::vector<std::pair<std::string, std::string>> settingsOf(const TPanelAssignment& aAssignment) {
  std::vector<std::pair<std::string, std::string>> settings;
  if (aAssignment.modeIndex >= 0) {
    const TModeInfo& mode = modeInfo(aAssignment.modeIndex);
    for (const TMeasurementTypeInfo& type : measurementTypeTable()) {
      if (type.type == mode.type) settings.emplace_back(type.settingsKey, "1");
    }
    settings.emplace_back(mode.settingsKey, "1");
  }
  for (const TColumnAssignment& a : aAssignment.columns) {
    if (a.row == nullptr) continue;
    settings.emplace_back(a.row->columnKey, std::to_string(a.column));
    if (a.unitIndex >= 0) settings.emplace_back(a.row->unitKey, std::to_string(a.unitIndex));
  }
  return settings;
}

namespace {

// The cases are tested from the most special to the general, each early one returning with what it
// has. Past the test for curves, the layout has a known measurement and at least one curve, which
// the code after it relies on.
void fillSuggestion(const TFileLayout& aLayout, TSuggestion& s) {
  if (aLayout.kind == TInspectedKind::qvf) {
    setMode(s, kIndentQvf);
    s.typedResultsUsed = true;
    s.notes.push_back("a QVF file holds no results: the typed results are used");
    return;
  }
  if (aLayout.kind == TInspectedKind::unknown) {
    s.unreadable = aLayout.problem.empty() ? "not a readable file" : aLayout.problem;
    s.missing.push_back(aLayout.problem.empty() ? "a readable file" : aLayout.problem);
    // No mode is set on this path, nor when no curve is recognized below.
    return;
  }
  // Must come before the test for curves: the curves are in the text files the summary names, so a
  // workbook without curves of its own would otherwise be reported as lacking load and depth
  // titles.
  if (aLayout.series.has_value() && aLayout.series->fileNameColumn > 0) {
    setMode(s, kIndentSeriesExcelText);
    suggestSeries(*aLayout.series, s);
    s.warnings.push_back(
        "the data columns and units are those of the measurement text files: inspect one");
    return;
  }
  if (aLayout.measurement == TMeasurementKind::unknown || aLayout.curves.empty()) {
    // A scratch's forces without a path: the path is what is missing.
    bool scratchForces = false, path = false;
    // The flags gather over all tables, so a path column in any of them rules out the message
    // about a missing path. A penetration depth counts as a sign of a scratch as well.
    for (const TTableInfo& table : aLayout.tables) {
      for (const TColumnInfo& c : table.columns) {
        scratchForces = scratchForces || c.quantity == TQuantity::normalForce ||
                        c.quantity == TQuantity::lateralForce ||
                        c.quantity == TQuantity::penetrationDepth;
        path = path || c.quantity == TQuantity::path;
      }
    }
    if (scratchForces && !path) {
      s.missing.push_back(
          "a path column: the file holds a scratch's forces, but no column title names the "
          "path (--mode scratch-text with --set path_column=N reads one)");
    } else {
      s.missing.push_back(
          "a column title that names the load and depth (or the forces of a "
          "scratch)");
    }
    return;
  }
  const bool scratch = aLayout.measurement == TMeasurementKind::scratch;
  const bool workbook = aLayout.kind == TInspectedKind::workbook;
  // The series modes read the summary from a sheet named "Results", whose rows list the tests
  // by number, and the curves from sheets "Test n"; a summary by another name, listing its
  // tests otherwise ("Test 1" as text) or beside sheets named otherwise is left unread, and
  // each sheet's curve is converted with the typed results.
  const bool summary = aLayout.series.has_value() && !aLayout.series->summarySheet.empty();
  // Upper and lower case do not matter, so a sheet named "RESULTS" qualifies too.
  const bool series = summary && equalIgnoringAsciiCase(aLayout.series->summarySheet, "Results") &&
                      !aLayout.series->measurements.empty() && !aLayout.series->listedTests.empty();
  // A summary whose rows name every sheet of a curve by its own name feeds the series as one
  // listing "Test n" does (an indentation's: a scratch series takes no results).
  bool named = summary && !series && !scratch && workbook &&
               aLayout.separation == TCurveSeparation::sheets &&
               aLayout.series->namedSheets.size() == aLayout.curves.size();
  // Equal counts do not prove a match, so each curve's sheet is also looked up among the named
  // ones. With three curves and three named sheets, one curve on a sheet the summary does not name
  // is enough to make this false.
  for (const TCurveInfo& c : aLayout.curves) {
    named =
        named && std::any_of(aLayout.series->namedSheets.begin(), aLayout.series->namedSheets.end(),
                             [&](const auto& aNamed) { return aNamed.second == c.sheet; });
  }
  // Not empty only when there is a summary that neither series form can use; further down it
  // decides between a plain note and a warning that its results are ignored.
  const std::string unreadSummary =
      summary && !series && !named ? aLayout.series->summarySheet : "";
  int mode = scratch ? kScratchText : kIndentText;
  if (workbook) {
    if (series || named) {
      mode = scratch ? kScratchSeriesExcel : kIndentSeriesExcel;
    } else {
      mode = scratch ? kScratchExcel : kIndentExcel;
    }
  }
  setMode(s, mode);
  s.curve = 0;
  const TCurveChannels& ch = aLayout.curves.front().channels;
  // Columns and units are taken from the first curve only; the loop after this one compares the
  // other curves with it.
  for (const TChannelRow* r : curveRows(scratch)) {
    const TChannelRow& row = *r;
    const std::string name = rowName(row, scratch);
    const TChannel& channel = channelOf(ch, row);
    if (scratch ? row.requiredInScratch : row.requiredInIndentation) {
      requiredChannel(s, channel, row, name);
    } else if (channel.column == 0 && !scratch && channel.contested) {
      // Two columns fit alike, so the user has to decide: writing zeros here would discard data
      // the file may hold.
      s.missing.push_back(name + " column" + undecided(channel));
    } else if (channel.column == 0 && !scratch) {
      // Many exports hold depth and load only: the time is written as zeros.
      const std::string note =
          "the file has no " + name + " column: the " + name + " is written as zeros";
      // An explicit "none" is entered, unlike in optionalChannel. Otherwise a column left in the
      // panel from an earlier file would still be read for this channel.
      s.assignment.columns.push_back({&row, kColumnNone, -1});
      s.notes.push_back(note);
      s.absentColumns.emplace_back(row.columnKey, note);
    } else {
      optionalChannel(s, channel, row, name);
    }
  }
  // Curves whose columns differ from the first one's. Sheets are read each by its own titles
  // (the conversion names each sheet read otherwise); curves within one table are not.
  const bool bySheet = workbook && aLayout.separation == TCurveSeparation::sheets;
  for (const TCurveInfo& c : aLayout.curves) {
    bool differs = false;
    for (const TChannelRow* row : curveRows(scratch)) {
      const TChannel& a = channelOf(c.channels, *row);
      const TChannel& b = channelOf(ch, *row);
      // Units are compared only between sheets: load in column 2 as mN on one sheet and as N on
      // the next counts as different there, while in a text file only the column numbers count.
      differs = differs || a.column != b.column || (bySheet && a.unit.name != b.unit.name);
    }
    if (differs && bySheet) {
      s.notes.push_back("the columns or units of sheet '" + c.name +
                        "' differ from the first sheet's: each sheet is read by its own titles");
      // One message is enough, so the first curve that differs ends the search.
      break;
    }
    // Curves laid out side by side in column groups have different columns by nature, so they
    // raise no warning.
    if (differs && aLayout.separation != TCurveSeparation::columnGroups) {
      s.warnings.push_back("the columns of '" + c.name + "' differ from the first curve's");
      break;
    }
  }
  if (series || named) {
    suggestSeries(*aLayout.series, s);
    if (named) {
      s.notes.push_back("the summary sheet '" + aLayout.series->summarySheet +
                        "' names its sheets: the results of each row go with the sheet it names");
    }
  } else {
    // Result lines are read per curve; a curve that states none takes the typed results
    // (the conversion names each such curve when others state theirs).
    for (const TCurveInfo& c : aLayout.curves) {
      // One curve that states both is enough to set this, and then no note about typed results is
      // added, even if other curves state none.
      s.resultsFromFile = s.resultsFromFile || statesModulusAndContact(c);
    }
    // Scratch curve files hold no results.
    if (!s.resultsFromFile && !scratch && unreadSummary.empty()) {
      s.typedResultsUsed = true;
      s.notes.push_back("the file holds no modulus and hardness: the typed results are used");
    } else if (!s.resultsFromFile && !scratch) {
      s.typedResultsUsed = true;
      s.warnings.push_back("the results in sheet '" + unreadSummary +
                           "' are not read (a series is read from a sheet named \"Results\" "
                           "listing the tests by number, and sheets \"Test n\"): the typed "
                           "results are used for every curve");
    }
    // A workbook with a single measurement sheet leaves eachSheet as it is, since there is nothing
    // to repeat over.
    if (workbook && aLayout.separation == TCurveSeparation::sheets && aLayout.curves.size() > 1) {
      s.assignment.eachSheet = true;
      s.notes.push_back(unreadSummary.empty()
                            ? "measurement sheets without a summary sheet: each sheet is a curve"
                            : "each measurement sheet is a curve");
    }
  }
}

}  // namespace

}  // namespace kvt
