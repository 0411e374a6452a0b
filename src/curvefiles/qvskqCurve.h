// SPDX-License-Identifier: GPL-3.0-or-later
// The scratch curve file (QVSKQ): one converted scratch measurement with its five channels
// and the indenter's elastic data. Layout: curveFileFormat.md.
#pragma once

#include <string>

#include "curvefiles/rawIniFile.h"
#include "model/elasticData.h"
#include "model/measurementCurve.h"

namespace kvt {

// Holds what goes into one QVSKQ file until save writes it. The curve and the indenter data
// are shared with the caller, not copied.
class TCurveQVSKQ {
 public:
  TCurveQVSKQ() = default;

  void setData(ICurveScratchPtr aCurve);
  void setFileName(const std::string& aFileName);
  void setIndenterData(INyAndEmodDataPtr aData);
  // Writes the file: an existing file keeps its other sections, "indenter" and "scratch" are
  // written anew at its end, in this order. Throws KvtError (writing nothing) when the curve,
  // one of its channels or the indenter data is missing or the channels differ in length;
  // FileError when the file cannot be read or written.
  void save();
  // save up to the last step, as TCurveQVOP::saveUncommitted.
  std::unique_ptr<TAtomicFileWriter> saveUncommitted() const;

  ICurveScratchPtr getCurveData() const { return fCurve; }
  std::string getFileName() const { return fFileName; }

 private:
  ICurveScratchPtr fCurve;
  INyAndEmodDataPtr fIndenterData;
  std::string fFileName;
};

// Replaces the "scratch" section of an open INI object by the curve's points: point count,
// the five decimal exponents, then normal force, lateral force, penetration depth, path and
// post scan of each point in channel scale. Throws KvtError, before changing anything, when a
// channel is missing or holds fewer values than the normal force channel.
void writeScratchCurve(IUVOIniFile& aIni, const ICurveScratch& aCurve);

}  // namespace kvt
