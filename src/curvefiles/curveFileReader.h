// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the two curve files back: the points of a QVOP or QVSKQ file as a curve, with the
// channels in the scale the file stores them in.
#pragma once

#include <string>

#include "model/measurementCurve.h"

namespace kvt {

// What a curve file holds, told by its sections: "curve" makes an indentation file,
// "scratch" a scratch file; anything else (also a file that does not exist or is no
// key-value text) is none.
enum class TCurveFileKind { None, Indentation, Scratch };

struct TCurveFileContent {
  TCurveFileKind kind = TCurveFileKind::None;
  ICurveIndentationPtr indentation;  // set for an indentation file
  ICurveScratchPtr scratch;          // set for a scratch file
};

// Reads the curve of aFileName. Throws FileError when the file is missing or cannot be read,
// KvtError naming the file when it is no curve file: neither section is present, the point
// count is missing or negative, or a point key of the counted points is missing or not a
// number.
TCurveFileContent readCurveFile(const std::string& aFileName);

}  // namespace kvt
