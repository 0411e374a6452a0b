// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/inputChecks.h"

#include <vector>

#include "errors/errorTypes.h"
#include "errors/errorUtil.h"

namespace kvt {

namespace {

// Compares each pair once, as j starts after i, so a list of no or one column has no duplicate;
// {4, 2, 4} returns true at i = 0, j = 2.
bool anyTwoEqual(const std::vector<int>& aColumns) {
  for (size_t i = 0; i < aColumns.size(); ++i) {
    for (size_t j = i + 1; j < aColumns.size(); ++j) {
      if (aColumns[i] == aColumns[j]) return true;
    }
  }
  return false;
}

// Duplicates among the columns that are chosen: "none" (column 0) may repeat.
bool hasChosenDuplicates(std::initializer_list<int> aColumns) {
  // Dropping the zeros first lets several optional columns stay unset together: {3, 0, 0} becomes
  // {3} and passes, while {3, 0, 3} becomes {3, 3} and counts as a duplicate.
  std::vector<int> chosen;
  for (int c : aColumns) {
    if (c != kColumnNone) chosen.push_back(c);
  }
  return anyTwoEqual(chosen);
}

}  // namespace

// Column 0 counts like any other number here, so {3, 0, 0} has a duplicate, unlike in
// hasChosenDuplicates.
bool hasDuplicates(std::initializer_list<int> aColumns) { return anyTwoEqual(aColumns); }

namespace {

// The flag is only ever lowered, so a later check that passes cannot hide an earlier failure;
// checkInputs starts it as true.
void fail(int aNumber, bool& aOk) {
  postInputError(aNumber);
  aOk = false;
}

void checkDataColumns(const IConversionMode& aMode, const TPanelValues& v, bool& aOk) {
  if (aMode.isIndentationMode()) {
    if (hasChosenDuplicates({v.loadColumn, v.depthColumn, v.timeColumn})) {
      fail(kErrIndentationColumnsNotUnique, aOk);
    }
  } else if (hasChosenDuplicates({v.loadColumn, v.depthColumn, v.postScanColumn})) {
    fail(kErrScratchColumnsNotUnique, aOk);
  }
}

// Looks only at the fields the panel's choices select, so a zero in an unused field posts nothing;
// one call posts at most one modulus error and one contact error.
void checkResultInputs(const TPanelValues& v, bool& aOk) {
  if (v.effectiveModulusInput && v.effEmod == 0) fail(kErrEffectiveModulusZero, aOk);
  if (!v.effectiveModulusInput && v.redEmod == 0) fail(kErrReducedModulusZero, aOk);
  if (v.contactInput == TContactInput::hardness && v.hardness == 0) fail(kErrHardnessZero, aOk);
  if (v.contactInput == TContactInput::area && v.contactArea == 0) fail(kErrContactAreaZero, aOk);
  if (v.contactInput == TContactInput::radius && v.contactRadius == 0) {
    fail(kErrContactRadiusZero, aOk);
  }
}

void checkResultColumns(const TPanelValues& v, bool& aOk) {
  const int modulus = v.effectiveModulusInput ? v.effEmodColumn : v.redEmodColumn;
  // The radius column is the starting value and stays unless hardness or area is the chosen
  // contact input.
  int contact = v.contactRadiusColumn;
  if (v.contactInput == TContactInput::hardness) contact = v.hardnessColumn;
  if (v.contactInput == TContactInput::area) contact = v.contactAreaColumn;
  if (hasChosenDuplicates({modulus, contact})) fail(kErrResultColumnsNotUnique, aOk);
}

// The tests are independent, so three zeros post three errors in one run.
void checkExperimentalSettings(const TPanelValues& v, bool& aOk) {
  if (v.indenterEmod == 0) fail(kErrIndenterModulusZero, aOk);
  if (v.indenterNy == 0) fail(kErrIndenterPoissonZero, aOk);
  if (v.sampleNy == 0) fail(kErrSamplePoissonZero, aOk);
}

void checkPositionColumns(const TPanelValues& v, bool& aOk) {
  if (hasChosenDuplicates({v.xPosColumn, v.yPosColumn})) fail(kErrPositionColumnsNotUnique, aOk);
}

}  // namespace

bool checkInputs(const IConversionMode& aMode, const TPanelValues& aValues,
                 bool aTypedResultsNeeded) {
  bool ok = true;
  if (aMode.showDataSettings()) checkDataColumns(aMode, aValues, ok);
  if (aMode.usesResultInputs() && aTypedResultsNeeded) checkResultInputs(aValues, ok);
  if (aMode.usesResultColumns()) checkResultColumns(aValues, ok);
  if (aMode.showExperimentalSettings()) checkExperimentalSettings(aValues, ok);
  if (aMode.usesPositionColumns()) checkPositionColumns(aValues, ok);
  return ok;
}

}  // namespace kvt
