// SPDX-License-Identifier: GPL-3.0-or-later
// From a file's layout to the panel: the mode and the settings the inspection determines, as
// --auto, the preview and `inspect` use them. Keys, names and unit lists come from the panel's
// vocabulary (model/panelVocabulary.h), the modes from modes/modeTable.h.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inspect/fileInspection.h"

namespace kvt {

// One column control of the panel set to a column and a unit.
struct TColumnAssignment {
  const TChannelRow* row = nullptr;
  int column = kColumnNone;  // from 1; kColumnNone: "none"
  int unitIndex = -1;        // item of the row's unit list; -1 keeps the panel's unit
};

// What a layout, or a choice in the preview, sets on the panel: the one form in which --auto
// and the preview hand their findings to the panel values.
struct TPanelAssignment {
  int modeIndex = -1;  // index into createModes(); -1 keeps the panel's mode
  std::vector<TColumnAssignment> columns;
  std::optional<bool> effectiveModulus;  // the result rows a series' summary columns choose
  std::optional<TContactInput> contact;
  bool eachSheet = false;  // a single-sheet workbook mode converts each measurement sheet
  bool eachCurve = false;  // each curve the inspection finds in a text file into a file of its own
};

// Applies the assignment over aValues: the measurement type and mode buttons, the columns and
// units, the result rows and the sheet choice. Material constants and typed results stay.
// Returns false with aError naming the key and its range (aValues unchanged) when a column or
// unit lies outside the panel's range.
bool applyAssignment(const TPanelAssignment& aAssignment, TPanelValues& aValues,
                     std::string& aError);
// The assignment in settings-file form, in panel order: mode flags, then each column and its
// unit index.
std::vector<std::pair<std::string, std::string>> settingsOf(const TPanelAssignment& aAssignment);
// The result rows of the assignment as the command line's --modulus and --contact name them
// ("effective"/"reduced", "hardness"/"area"/"radius"); "" when it chooses none.
std::string modulusChoiceOf(const TPanelAssignment& aAssignment);
std::string contactChoiceOf(const TPanelAssignment& aAssignment);

// What a layout determines for the panel.
struct TSuggestion {
  int modeIndex = -1;    // index into createModes() (src/modes); -1 unknown
  std::string modeName;  // the command line's --mode name; "" unknown
  // What the layout sets on the panel (settingsOf gives its settings-file form, as reports
  // show it); material constants and typed results are never in it.
  TPanelAssignment assignment;
  // The curve this suggestion's columns come from (index into TFileLayout::curves), -1 none.
  int curve = -1;
  bool resultsFromFile = false;  // the file holds modulus and hardness (summary or result lines)
  std::vector<std::string> warnings;  // doubts, e.g. a channel the file lacks
  // The warnings (and the note of a missing time column) about an optional channel or a
  // position column the file lacks, each with the settings key it is about
  // ("lateral_load_column", "x_pos_column", "time_column").
  std::vector<std::pair<std::string, std::string>> absentColumns;
  // Information rather than doubts about the data: that the typed results stand in for results
  // the file does not hold, that each measurement sheet is a curve.
  std::vector<std::string> notes;
  // The conversion takes the typed results for every curve (the file states none, or a series'
  // summary lacks the columns); scratch modes take no results.
  bool typedResultsUsed = false;
  // Why the file cannot be read at all ("not a readable workbook: ..."), also the one entry of
  // missing; empty when it can.
  std::string unreadable;
  // What a conversion needs but the file does not show ("load column", "time unit"); empty
  // when the settings are complete for the mode.
  std::vector<std::string> missing;
  // What the file is and measures, and the columns of the table the suggestion's curve lies in
  // (the file's first table when it has no curve): the candidates a refusal names, and the
  // units the file states for a column the user chooses.
  TInspectedKind kind = TInspectedKind::unknown;
  TMeasurementKind measurement = TMeasurementKind::unknown;
  std::vector<TColumnInfo> columns;
};

TSuggestion suggestSettings(const TFileLayout& aLayout);

// The channel of a layout's curve that a panel row takes.
const TChannel& channelOf(const TCurveChannels& aChannels, const TChannelRow& aRow);

// True when the layout has curves and each states a modulus and a hardness, contact area or
// contact radius of its own (result lines), so that no curve takes the typed results.
bool everyCurveStatesResults(const TFileLayout& aLayout);

}  // namespace kvt
