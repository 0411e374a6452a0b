// SPDX-License-Identifier: GPL-3.0-or-later
// The panel settings a layout determines, and the names used in reports.
#include <algorithm>
#include <array>

#include "inspect/fileInspection.h"
#include "inspect/titleRecognition.h"

namespace kvt {

namespace {

// Indices and names of the conversion modes, in the order of the mode list of the window.
constexpr int kIndentText = 0, kIndentQvf = 1, kIndentSeriesExcel = 2, kIndentSeriesExcelText = 3,
              kIndentExcel = 4, kScratchText = 5, kScratchExcel = 6, kScratchSeriesExcel = 7;
// Entry n belongs to the mode constant of value n above, and kModeFlags keeps the same order:
// setMode reads both arrays with one index and no range check. A new mode needs its constant and
// an entry in both arrays at the same place.
constexpr std::array<const char*, 8> kModeNames = {
    "indent-text",  "indent-qvf",   "indent-series-excel", "indent-series-excel-text",
    "indent-excel", "scratch-text", "scratch-excel",       "scratch-series-excel"};
// The settings key that switches each mode on: mode 4 (kIndentExcel) gives
// "mode_ind_single_excel".
constexpr std::array<const char*, 8> kModeFlags = {
    "mode_ind_single_text",       "mode_ind_single_qvf",   "mode_ind_series_excel",
    "mode_ind_series_excel_text", "mode_ind_single_excel", "mode_scr_single_text",
    "mode_scr_single_excel",      "mode_scr_series_excel"};
// A larger column is still written to the settings; addColumn adds a warning to it.
constexpr int kPanelColumnMax = 20;

// Sets the mode's index and name and adds two settings of value "1": the kind of measurement and
// the flag of the mode.
void setMode(TSuggestion& aSuggestion, int aMode) {
  aSuggestion.modeIndex = aMode;
  aSuggestion.modeName = kModeNames[static_cast<size_t>(aMode)];
  // The scratch modes are the last constants (5 to 7), so one comparison tells them apart. An
  // indentation mode numbered 5 or more would be written as a scratch.
  const bool scratch = aMode >= kScratchText;
  aSuggestion.settings.emplace_back(scratch ? "measurement_scratch" : "measurement_indentation",
                                    "1");
  aSuggestion.settings.emplace_back(kModeFlags[static_cast<size_t>(aMode)], "1");
}

// Writes the column's setting in any case. Column 23, for example, gives the setting "23" and a
// warning that the panel ends at 20. Callers test for column 0 (none) first, as 0 would be written
// like a real column.
void addColumn(TSuggestion& aSuggestion, const std::string& aKey, int aColumn,
               const std::string& aWhat) {
  aSuggestion.settings.emplace_back(aKey, std::to_string(aColumn));
  if (aColumn > kPanelColumnMax) {
    aSuggestion.warnings.push_back("the " + aWhat + " is column " + std::to_string(aColumn) +
                                   ", beyond the panel's columns 1 to " +
                                   std::to_string(kPanelColumnMax));
  }
}

// Ends in one of three ways: the unit's index in the panel's list as a setting, or an entry in
// missing for a unit that was not found, or one for a unit that was found but has no place in the
// list. The column's setting, written before by the caller, stays in each case.
void addUnit(TSuggestion& aSuggestion, const std::string& aKey, const TUnit& aUnit,
             const std::string& aWhat) {
  if (aUnit.panelIndex >= 0) {
    aSuggestion.settings.emplace_back(aKey, std::to_string(aUnit.panelIndex));
  } else if (aUnit.dimension == TDimension::none) {
    // No unit was recognised, so there is no name to tell the user; the branch below can name the
    // one it found.
    aSuggestion.missing.push_back(aWhat + " unit");
  } else {
    aSuggestion.missing.push_back(aWhat + " unit (" + aUnit.name + " is not in the panel's list)");
  }
}

// A column chosen over another whose title names the channel too: the user is told which
// was taken and which was not.
void contestedChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const std::string& aKey,
                      const std::string& aWhat) {
  // A contest that ended without a chosen column is worded by undecided() instead, and without a
  // runner-up there is no other column to offer.
  if (aChannel.column == 0 || !aChannel.contested || aChannel.runnerUp == 0) return;
  // The text ends with the setting that reverses the choice: with load_column taken from column 2
  // and column 4 as runner-up it closes with "--set load_column=4 takes it".
  aSuggestion.warnings.push_back(
      "the " + aWhat + " is column " + std::to_string(aChannel.column) + " (" + aChannel.evidence +
      "); column " + std::to_string(aChannel.runnerUp) + " \"" + aChannel.runnerUpTitle +
      "\" fits too (" + aChannel.runnerUpReason + "): --set " + aKey + "=" +
      std::to_string(aChannel.runnerUp) + " takes it");
}

// A channel no column of which is sure: two fit alike.
std::string undecided(const TChannel& aChannel) {
  // Starts with a blank so that callers can append it to their text as it is; it is empty when
  // there was no contest.
  return aChannel.contested ? " (" + aChannel.evidence + ")" : std::string();
}

// A channel that the mode needs: its column and unit, or what is missing.
void requiredChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const std::string& aKey,
                     const std::string& aWhat) {
  // Column 0 stands for no column chosen. Neither the column nor its unit is then written, and the
  // entry in missing carries the reason when two columns fitted alike.
  if (aChannel.column == 0) {
    aSuggestion.missing.push_back(aWhat + " column" + undecided(aChannel));
    return;
  }
  contestedChannel(aSuggestion, aChannel, aKey, aWhat);
  addColumn(aSuggestion, aKey, aChannel.column, aWhat + " column");
  // The unit's key is the column's key with "_unit" added, as in "load_column_unit"; suggestSeries
  // spells out its unit keys instead.
  addUnit(aSuggestion, aKey + "_unit", aChannel.unit, aWhat);
}

// A warning about a column the file lacks, and the key it is about.
void absentColumn(TSuggestion& aSuggestion, const std::string& aKey, const std::string& aWarning) {
  // The same text goes to both lists, so an entry of absentColumns can be matched with its
  // warning.
  aSuggestion.warnings.push_back(aWarning);
  aSuggestion.absentColumns.emplace_back(aKey, aWarning);
}

// A channel the curve may lack: its column and unit, or a warning.
void optionalChannel(TSuggestion& aSuggestion, const TChannel& aChannel, const std::string& aKey,
                     const std::string& aWhat) {
  // Unlike in requiredChannel, a channel without a column goes to the warnings and not to missing.
  // The wording keeps two cases apart: the file has no such column, or it has several and none was
  // chosen.
  if (aChannel.column == 0) {
    absentColumn(aSuggestion, aKey,
                 !aChannel.contested ? "the file has no " + aWhat + " column"
                                     : "no " + aWhat + " column is chosen" + undecided(aChannel));
    return;
  }
  contestedChannel(aSuggestion, aChannel, aKey, aWhat);
  addColumn(aSuggestion, aKey, aChannel.column, aWhat + " column");
  // The column alone is optional: once there is one, a unit that is unknown or not in the panel's
  // list goes to missing, as for a required channel.
  addUnit(aSuggestion, aKey + "_unit", aChannel.unit, aWhat);
}

// Settings for the results of a series: at most one modulus column and one contact column, then
// the positions. It also decides whether the results come from the file or are typed, and compares
// the tests the summary lists with the sheets that hold data.
void suggestSeries(const TSeriesInfo& aSeries, TSuggestion& aSuggestion) {
  // Stays null when neither modulus has a column; the choice of results and the wording of the
  // note below depend on that.
  const TResultColumn* modulus = nullptr;
  // The effective modulus wins when both columns exist; the reduced one is then not written at
  // all.
  if (aSeries.effectiveModulus.column > 0) {
    modulus = &aSeries.effectiveModulus;
    aSuggestion.modulusChoice = "effective";
    addColumn(aSuggestion, "eff_emod_column", modulus->column, "modulus column");
    addUnit(aSuggestion, "eff_emod_unit", modulus->unit, "modulus");
  } else if (aSeries.reducedModulus.column > 0) {
    modulus = &aSeries.reducedModulus;
    aSuggestion.modulusChoice = "reduced";
    addColumn(aSuggestion, "red_emod_column", modulus->column, "modulus column");
    addUnit(aSuggestion, "red_emod_unit", modulus->unit, "modulus");
  }
  bool contact = true;
  // The first of hardness, contact area and contact radius that has a column is taken, and the
  // others are left out even when they have one too.
  if (aSeries.hardness.column > 0) {
    aSuggestion.contactChoice = "hardness";
    addColumn(aSuggestion, "hardness_column", aSeries.hardness.column, "hardness column");
    addUnit(aSuggestion, "hardness_unit", aSeries.hardness.unit, "hardness");
  } else if (aSeries.contactArea.column > 0) {
    aSuggestion.contactChoice = "area";
    addColumn(aSuggestion, "cont_area_column", aSeries.contactArea.column, "contact area column");
    addUnit(aSuggestion, "cont_area_unit", aSeries.contactArea.unit, "contact area");
  } else if (aSeries.contactRadius.column > 0) {
    aSuggestion.contactChoice = "radius";
    addColumn(aSuggestion, "cont_radius_column", aSeries.contactRadius.column,
              "contact radius column");
    addUnit(aSuggestion, "cont_radius_unit", aSeries.contactRadius.unit, "contact radius");
  } else {
    contact = false;
  }
  // Both a modulus and a contact column are needed. With a modulus alone its column stays among
  // the settings, yet the typed results are used.
  aSuggestion.resultsFromFile = modulus != nullptr && contact;
  // Without a summary sheet the typed results are used whatever columns were found; with one, they
  // step in when the modulus or the contact column is lacking.
  aSuggestion.typedResultsUsed = aSeries.summarySheet.empty() || !aSuggestion.resultsFromFile;
  if (aSeries.summarySheet.empty()) {
    aSuggestion.notes.push_back("no summary sheet: the typed results are used");
  } else if (!aSuggestion.resultsFromFile) {
    aSuggestion.notes.push_back("the summary sheet '" + aSeries.summarySheet + "' has no " +
                                (modulus == nullptr ? "modulus" : "hardness or contact") +
                                " column: the typed results are used");
  }
  // Positions are not needed for a result: a lacking one gives a warning and an entry in
  // absentColumns, and leaves missing as it is.
  if (aSeries.xPosition.column > 0) {
    addColumn(aSuggestion, "x_pos_column", aSeries.xPosition.column, "x position column");
    addUnit(aSuggestion, "x_pos_unit", aSeries.xPosition.unit, "x position");
  } else {
    absentColumn(aSuggestion, "x_pos_column", "the summary sheet has no x position column");
  }
  if (aSeries.yPosition.column > 0) {
    addColumn(aSuggestion, "y_pos_column", aSeries.yPosition.column, "y position column");
    addUnit(aSuggestion, "y_pos_unit", aSeries.yPosition.unit, "y position");
  } else {
    absentColumn(aSuggestion, "y_pos_column", "the summary sheet has no y position column");
  }
  // Sheets without data are left out here, so a listed test whose sheet is empty counts as not
  // measured.
  std::vector<int> present;
  for (const TMeasurementSheet& m : aSeries.measurements) {
    if (m.hasData) present.push_back(m.testNumber);
  }
  size_t missingSheets = 0;
  // Each listed number is looked up among the sheets with data. With tests 1, 2 and 3 listed and
  // data for 1 and 3, the warning says "1 of the 3 tests". A number listed twice is counted twice.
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

// Looks for one quantity of each group among the curve's own results: two moduli without a
// hardness, contact area or contact radius are not enough. The plane-strain modulus counts as a
// modulus here.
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

// The test for emptiness is needed because all_of is true for an empty range: a layout without
// curves would otherwise count as stating its results.
bool everyCurveStatesResults(const TFileLayout& aLayout) {
  return !aLayout.curves.empty() &&
         std::all_of(aLayout.curves.begin(), aLayout.curves.end(), statesModulusAndContact);
}

// Deals with the special layouts first and returns early from each: QVF, unreadable, and a series
// whose curves lie in text files. What remains takes its mode from the kind of file and
// measurement, and its columns from the first curve. A reader of the suggestion must expect no
// mode when the file is unreadable or no curve was recognised; missing then says why.
TSuggestion suggestSettings(const TFileLayout& aLayout) {
  TSuggestion s;
  if (aLayout.kind == TInspectedKind::qvf) {
    setMode(s, kIndentQvf);
    s.typedResultsUsed = true;
    s.notes.push_back("a QVF file holds no results: the typed results are used");
    return s;
  }
  if (aLayout.kind == TInspectedKind::unknown) {
    s.missing.push_back(aLayout.problem.empty() ? "a readable file" : aLayout.problem);
    return s;
  }
  // Has to stand before the test for curves below: the curves of such a series lie in other files,
  // and a workbook without curves of its own would be reported as lacking column titles.
  if (aLayout.series.has_value() && aLayout.series->fileNameColumn > 0) {
    setMode(s, kIndentSeriesExcelText);
    suggestSeries(*aLayout.series, s);
    s.warnings.push_back(
        "the data columns and units are those of the measurement text files: inspect one");
    return s;
  }
  // Returning here for an empty list of curves is what allows the call of curves.front() further
  // down.
  if (aLayout.measurement == TMeasurementKind::unknown || aLayout.curves.empty()) {
    s.missing.push_back(
        "a column title that names the load and depth (or the forces of a "
        "scratch)");
    return s;
  }
  const bool scratch = aLayout.measurement == TMeasurementKind::scratch;
  const bool workbook = aLayout.kind == TInspectedKind::workbook;
  // A series without a summary sheet is treated as a plain workbook: it gets the single-file mode,
  // and suggestSeries is not called for it.
  const bool series = aLayout.series.has_value() && !aLayout.series->summarySheet.empty();
  int mode = scratch ? kScratchText : kIndentText;
  if (workbook) {
    if (series) {
      mode = scratch ? kScratchSeriesExcel : kIndentSeriesExcel;
    } else {
      mode = scratch ? kScratchExcel : kIndentExcel;
    }
  }
  setMode(s, mode);
  s.curve = 0;
  // The column settings describe one curve, the first; the loop further down warns when another
  // curve has its columns elsewhere.
  const TCurveChannels& ch = aLayout.curves.front().channels;
  // The choice between required and optional decides where a gap is reported: a scratch cannot do
  // without normal force and path, an indentation without load and depth.
  if (scratch) {
    requiredChannel(s, ch.load, "load_column", "normal force");
    optionalChannel(s, ch.lateralLoad, "lateral_load_column", "lateral force");
    optionalChannel(s, ch.depth, "depth_column", "penetration depth");
    requiredChannel(s, ch.path, "path_column", "path");
    optionalChannel(s, ch.postScan, "post_scan_column", "post scan");
  } else {
    requiredChannel(s, ch.load, "load_column", "load");
    requiredChannel(s, ch.depth, "depth_column", "depth");
    // Column 0 has two meanings for the time, and the contested one must be tested first: several
    // columns that fit alike are a question to the user, while no column at all is accepted and
    // written as 0.
    if (ch.time.column == 0 && ch.time.contested) {
      s.missing.push_back("time column" + undecided(ch.time));
    } else if (ch.time.column == 0) {
      // Many exports hold depth and load only: the time is written as zeros.
      const std::string note = "the file has no time column: the time is written as zeros";
      // The 0 is written out as a setting. The key also goes to absentColumns, here with a note
      // and not a warning.
      s.settings.emplace_back("time_column", "0");
      s.notes.push_back(note);
      s.absentColumns.emplace_back("time_column", note);
    } else {
      requiredChannel(s, ch.time, "time_column", "time");
    }
  }
  // Curves whose columns differ from the first one's.
  for (const TCurveInfo& c : aLayout.curves) {
    const bool differs = c.channels.load.column != ch.load.column ||
                         c.channels.depth.column != ch.depth.column ||
                         c.channels.time.column != ch.time.column;
    // Curves in side-by-side column groups have different columns by their nature, so a difference
    // there is no reason to warn.
    if (differs && aLayout.separation != TCurveSeparation::columnGroups) {
      s.warnings.push_back("the columns of '" + c.name + "' differ from the first curve's");
      break;
    }
  }
  // A summary sheet takes precedence: the results stated by the single curves are not looked at
  // when there is one.
  if (series) {
    suggestSeries(*aLayout.series, s);
  } else {
    // Result lines are read per curve; a curve that states none takes the typed results
    // (the conversion names each such curve when others state theirs).
    for (const TCurveInfo& c : aLayout.curves) {
      // One curve that states both a modulus and a contact quantity is enough here, while
      // everyCurveStatesResults asks it of all curves. With one such curve out of three, the
      // results come from the file and no note about typed results is added.
      s.resultsFromFile = s.resultsFromFile || statesModulusAndContact(c);
    }
    // Scratch curve files hold no results.
    if (!s.resultsFromFile && !scratch) {
      s.typedResultsUsed = true;
      s.notes.push_back("the file holds no modulus and hardness: the typed results are used");
    }
    // Reached without a summary sheet only. A workbook with a single curve, or with curves
    // separated in another way, does not set eachSheet.
    if (workbook && aLayout.separation == TCurveSeparation::sheets && aLayout.curves.size() > 1) {
      s.eachSheet = true;
      s.notes.push_back("measurement sheets without a summary sheet: each sheet is a curve");
    }
  }
  return s;
}

// The switches of the name functions have no default label, so a compiler can warn when a new
// enumerator has no name. The views point to string literals and stay valid for the whole run.
std::string_view quantityName(TQuantity aQuantity) {
  switch (aQuantity) {
    case TQuantity::unknown:
      return "unknown";
    case TQuantity::load:
      return "load";
    case TQuantity::normalForce:
      return "normal force";
    case TQuantity::lateralForce:
      return "lateral force";
    case TQuantity::depth:
      return "depth";
    case TQuantity::penetrationDepth:
      return "penetration depth";
    case TQuantity::postScan:
      return "post scan";
    case TQuantity::path:
      return "path";
    case TQuantity::time:
      return "time";
    case TQuantity::effectiveModulus:
      return "effective modulus";
    case TQuantity::reducedModulus:
      return "reduced modulus";
    case TQuantity::planeStrainModulus:
      return "plane-strain modulus";
    case TQuantity::hardness:
      return "hardness";
    case TQuantity::contactArea:
      return "contact area";
    case TQuantity::contactRadius:
      return "contact radius";
    case TQuantity::xPosition:
      return "x position";
    case TQuantity::yPosition:
      return "y position";
    case TQuantity::temperature:
      return "temperature";
    case TQuantity::drift:
      return "drift";
    case TQuantity::other:
      return "other";
  }
  // Reached for a value that is none of the enumerators, such as a number cast to the type.
  return "unknown";
}

std::string_view lineEndsName(TLineEnds aLineEnds) {
  switch (aLineEnds) {
    case TLineEnds::none:
      return "none";
    case TLineEnds::lf:
      return "LF";
    case TLineEnds::crlf:
      return "CR LF";
    case TLineEnds::cr:
      return "CR";
    case TLineEnds::mixed:
      return "mixed";
  }
  // Falls back to the name of TLineEnds::none, as this type has no unknown value.
  return "none";
}

std::string_view separationName(TCurveSeparation aSeparation) {
  switch (aSeparation) {
    case TCurveSeparation::none:
      return "none";
    case TCurveSeparation::single:
      return "single curve";
    case TCurveSeparation::blocks:
      return "blocks with own header";
    case TCurveSeparation::emptyLines:
      return "empty lines, time restarting";
    case TCurveSeparation::tables:
      return "one of several tables";
    case TCurveSeparation::columnGroups:
      return "column groups side by side";
    case TCurveSeparation::sheets:
      return "one sheet per curve";
    case TCurveSeparation::counter:
      return "stacked, told apart by a counter column";
    case TCurveSeparation::restarts:
      return "stacked, the time starting again";
  }
  // Same fallback as for the line ends: a value outside the enumerators reads as no separation.
  return "none";
}

std::string_view kindName(TInspectedKind aKind) {
  switch (aKind) {
    case TInspectedKind::unknown:
      return "unknown";
    case TInspectedKind::text:
      return "text";
    case TInspectedKind::workbook:
      return "workbook";
    case TInspectedKind::qvf:
      return "QVF";
  }
  // Here the fallback is the name of an enumerator too, so a caller cannot tell a stray value from
  // TInspectedKind::unknown.
  return "unknown";
}

std::string_view measurementName(TMeasurementKind aKind) {
  switch (aKind) {
    case TMeasurementKind::unknown:
      return "unknown";
    case TMeasurementKind::indentation:
      return "indentation";
    case TMeasurementKind::scratch:
      return "scratch";
  }
  return "unknown";
}

}  // namespace kvt
