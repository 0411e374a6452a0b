// SPDX-License-Identifier: GPL-3.0-or-later
// What Convert will write for a previewed file and the panel values its choice gives: the
// curve files by name and, per file, the modulus, contact result and position that go into it
// and where each comes from (typed, a summary column, the curve's own result lines); what
// stops the conversion (a typed result or a material constant that is 0, measurements the
// summary lists without a sheet); and the chosen columns whose titles say otherwise.
//
// The plan is worked out from the preview's layout without reading the data, so that it can
// be shown (and kept up to date) while the user chooses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"
#include "modes/filePreview.h"
#include "modes/panelValues.h"

namespace kvt {

// A previewed file: the preview, and for a workbook that a single-sheet mode may convert, the
// layout the conversion itself will go by (all rows, not the head the preview shows).
struct TPreviewedFile {
  TFilePreview preview;
  std::optional<TFileLayout> conversionLayout;
};

// Reads the preview and, for a workbook without summary sheet, the conversion's layout. Never
// throws (see previewFile). May run on any thread.
TPreviewedFile previewForConversion(const std::string& aPath);

// One file of a Convert: the file and the panel values it is converted with.
struct TPreviewConversion {
  std::string file;
  TPanelValues values;
  // Some curve file takes the typed results (false: every curve states its own, so the typed
  // ones are not checked).
  bool typedResultsNeeded = true;
};

enum class TValueSource { typed, column, stated, none };

struct TPlannedValue {
  std::string what;  // "effective modulus", "hardness", "x position", ...
  TValueSource source = TValueSource::typed;
  std::string value;  // "200 GPa"; "" when the value is not known before reading
  std::string from;   // "typed", "column 5 of \"Results\"", "stated in the file", "no column"
};

struct TPlannedFile {
  std::string name;  // the curve file's name without folder
  std::vector<TPlannedValue> values;
};

struct TConversionPlan {
  int modeIndex = -1;
  std::vector<TPlannedFile> files;
  // Further curve files of the same kind, listed by number only (a summary longer than the
  // rows the preview reads).
  bool moreFiles = false;
  // Typed values the files take (at least one file): the modulus, the contact result, the
  // position.
  bool typedModulus = false, typedContact = false, typedPosition = false;
  // The mode writes the indenter's modulus and the Poisson's ratios into every file.
  bool materialConstants = false;
  // Measurements the summary lists without a sheet ("Test 5"); skipped when
  // TPanelValues::skipMissingMeasurements, else the conversion fails at the first.
  std::vector<std::string> missingMeasurements;
  // Why Convert cannot go ahead as chosen; empty when it can.
  std::vector<std::string> problems;
  // Information: sheets that are not converted, a series' typed results.
  std::vector<std::string> notes;
};

// The plan of aFile for aValues (the panel values with the preview's choice applied).
TConversionPlan planConversion(const TPreviewedFile& aFile, const TPanelValues& aValues);

// The panel values a file of a mode starts with in the preview: the panel's, but a series
// mode, whose panel shows column boxes in place of the typed results, starts with the typed
// results at 0, so that results typed for an earlier file are never written unseen.
TPanelValues startingValues(const TPanelValues& aPanel, int aModeIndex);

// A chosen column whose title contradicts the choice: a title that names another quantity,
// a unit of another dimension, or another unit of the same dimension (the factor the values
// would be off by in the text).
struct TColumnContradiction {
  TPreviewRole role = TPreviewRole::curve;
  int column = 0;  // from 1
  std::string text;
  // The title names another quantity or another dimension (a time column as the load, a
  // column in V as the depth), not only another unit of the chosen quantity's dimension.
  bool otherQuantity = false;
};

std::vector<TColumnContradiction> columnContradictions(const TFilePreview& aPreview,
                                                       const TPreviewChoice& aChoice);

}  // namespace kvt
