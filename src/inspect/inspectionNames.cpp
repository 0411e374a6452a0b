// SPDX-License-Identifier: GPL-3.0-or-later
// The names reports use for what an inspection found.
#include "inspect/fileInspection.h"

namespace kvt {

// Turns the enum values of an inspection into short English text. Each function is a lone switch
// that keeps no state and calls none of the others, so they may be called in any order. The
// returned views point at string literals, which live as long as the program, so a caller may keep
// them without copying. No switch has a default: a value outside the listed cases drops to the
// return below it, so a new enumerator needs its own case to get its own text.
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
  // Reached only by a value no case lists; the caller can't tell it from TQuantity::unknown.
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
  // Same text as TLineEnds::none, so an unlisted value reads as a file without line ends.
  return "none";
}

// Some of these texts hold a comma, so a caller that joins them into a comma-separated list has to
// quote them.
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
      // Differs from emptyLines in that no empty row is named as the divider, only the time
      // starting again.
      return "stacked, the time starting again";
  }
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

std::string_view lineRoleName(TLineRole aRole) {
  switch (aRole) {
    case TLineRole::header:
      return "header";
    case TLineRole::data:
      return "data";
    case TLineRole::skipped:
      return "skipped";
    case TLineRole::leftOut:
      return "left out";
    case TLineRole::footer:
      return "footer";
  }
  // Unlike the "unknown" fallbacks above, this one is the name of a real role: an unlisted value
  // is reported as a header line.
  return "header";
}

}  // namespace kvt
