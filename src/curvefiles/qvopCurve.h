// SPDX-License-Identifier: GPL-3.0-or-later
// The indentation curve file (QVOP): one converted indentation measurement with its curve,
// position, elastic data and hardness. Layout: curveFileFormat.md.
#pragma once

#include <string>

#include "curvefiles/rawIniFile.h"
#include "model/elasticData.h"
#include "model/measurementCurve.h"

namespace kvt {

// Holds what goes into one QVOP file until save writes it. The curve and the data objects
// are shared with the caller, not copied.
class TCurveQVOP {
 public:
  TCurveQVOP() = default;

  void setData(ICurveIndentationPtr aCurve);
  void setContactData(IContactDataPtr aContact);
  void setEmodData(IEffectiveAndReducedEmodDataPtr aEmod);
  void setFileName(const std::string& aFileName);
  // The measurement position, x first. Both stay 0 until this is called.
  void setPosition(double aX, double aY);
  // Drops the points whose load, depth and time are all zero; with aWithZeroPoint also the
  // surface-detection part at the start. Throws KvtError when no curve is set.
  void cleanCurve(bool aWithZeroPoint);
  // Writes the file: an existing file keeps its other sections, "positions" is removed, and
  // "curve" and "indenter" are written anew at its end.
  //
  // The effective pair comes from the elastic data's effective member; when only the reduced
  // member is set, the effective modulus is derived from it and the indenter pair, with the
  // reduced pair's Poisson's ratio as the sample's.
  //
  // Throws KvtError (writing nothing) when the curve, a channel, the contact data, the
  // elastic data or its indenter pair is missing, when neither an effective nor a reduced
  // pair is set, or when the reduced modulus is too large for the indenter to give an
  // effective modulus; FileError when the file cannot be read or written.
  void save();
  // save up to the last step: the file's bytes are flushed to a temporary file beside it, and
  // the returned writer's commit puts it in place. Safe on any thread while nothing changes
  // this object or its curve; for several files at once, the bytes can be prepared in parallel
  // and committed in order. Throws as save does.
  std::unique_ptr<TAtomicFileWriter> saveUncommitted() const;

  ICurveIndentationPtr getCurveData() const { return fCurve; }
  std::string getFileName() const { return fFileName; }
  double getXPosition() const { return fXPos; }
  double getYPosition() const { return fYPos; }

 private:
  ICurveIndentationPtr fCurve;
  IContactDataPtr fContactData;
  IEffectiveAndReducedEmodDataPtr fEmodData;
  std::string fFileName;
  double fXPos = 0.0;
  double fYPos = 0.0;
};

// Replaces the "curve" section of an open INI object by the curve's points (and removes a
// "positions" section): point count, the three decimal exponents, then load, depth and time
// of each point in channel scale. Throws KvtError, before changing anything, when a channel
// is missing or the depth or time channel holds fewer values than the load channel.
void writeIndentationCurve(IUVOIniFile& aIni, const ICurveIndentation& aCurve);

}  // namespace kvt
