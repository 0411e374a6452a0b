// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/curveFileReader.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include "curvefiles/curveFileFormat.h"
#include "curvefiles/iniFileCreator.h"
#include "model/dataContainer.h"
#include "model/exceptions.h"

namespace kvt {

namespace {

// Loads a stored curve: the file must exist, is opened as key-value text, and the first section
// found decides the kind, "curve" before "scratch". The point count is read first because
// readChannel then asks for exactly that many numbered keys per channel. Both helpers read from
// whichever section is active, so setActiveSection has to come before them. Content that fails a
// check here ends in throwNoCurve, which does not return.
[[noreturn]] void throwNoCurve(const std::string& aFileName, const std::string& aWhy) {
  throw KvtError("'" + aFileName + "' is not a curve file: " + aWhy);
}

// The default -1 makes an absent count look like a negative one, so a single test rejects both. A
// count of 0 is accepted and gives empty channels.
int pointCount(const IUVOIniFile& aIni, std::string_view aKey, const std::string& aFileName) {
  const int count = aIni.readIntegerValue(aKey, -1);
  if (count < 0) throwNoCurve(aFileName, "no valid \"" + std::string(aKey) + "\" entry");
  return count;
}

// One channel: the stored numbers of prefix_0 .. prefix_(count-1), over a unit at the
// exponent of aFactorKey (the channel's base exponent when the key is absent).
IDataContainerPtr readChannel(const IUVOIniFile& aIni, IDataContainerPtr aChannel,
                              std::string_view aFactorKey, std::string_view aPrefix, int aCount,
                              const std::string& aFileName) {
  // The scale is set before the first value goes in, so the stored numbers are added under the
  // exponent they were written with.
  aChannel->setScale(aIni.readIntegerValue(aFactorKey, aChannel->getUnit()->getScale()));
  // NaN serves as the default because 0 or -1 could be a real measurement.
  const double missing = std::numeric_limits<double>::quiet_NaN();
  std::string key(aPrefix);
  for (int i = 0; i < aCount; ++i) {
    // One string is reused for all keys: cutting it back to the prefix turns "load_9" into "load_"
    // before "10" is added. Without the cut the key would become "load_910".
    key.resize(aPrefix.size());
    key += std::to_string(i);
    const double value = aIni.readDoubleValue(key, missing);
    if (std::isnan(value)) throwNoCurve(aFileName, "\"" + key + "\" is missing or not a number");
    aChannel->addValue(value);
  }
  return aChannel;
}

}  // namespace

TCurveFileContent readCurveFile(const std::string& aFileName) {
  std::error_code ec;
  // With the error_code overload a failing check returns false instead of throwing, so it too is
  // reported as a missing file.
  if (!std::filesystem::exists(aFileName, ec)) {
    throw FileError("cannot open '" + aFileName + "': no such file");
  }
  const IUVOIniFilePtr ini = createIniFile(aFileName);
  TCurveFileContent content;

  ini->setActiveSection(qvop::kSectionCurve);
  // A file with both sections is read as an indentation curve, because this branch returns before
  // "scratch" is tried.
  if (ini->sectionExists()) {
    const int count = pointCount(*ini, qvop::kPointCount, aFileName);
    const ICurveIndentationPtr curve = createIndentationCurve();
    // The channels share one count, so they end up equally long; a gap in any of them rejects the
    // whole file.
    curve->setLoad(readChannel(*ini, createLoadContainer(), qvop::kLoadFactor, qvop::kLoadPrefix,
                               count, aFileName));
    curve->setDepth(readChannel(*ini, createDepthContainer(), qvop::kDepthFactor,
                                qvop::kDepthPrefix, count, aFileName));
    curve->setTime(readChannel(*ini, createTimeContainer(), qvop::kTimeFactor, qvop::kTimePrefix,
                               count, aFileName));
    content.kind = TCurveFileKind::Indentation;
    content.indentation = curve;
    return content;
  }

  ini->setActiveSection(qvskq::kSectionScratch);
  if (ini->sectionExists()) {
    const int count = pointCount(*ini, qvskq::kPointCount, aFileName);
    const ICurveScratchPtr curve = createScratchCurve();
    curve->setNormalLoad(readChannel(*ini, createLoadContainer(), qvskq::kNormalForceFactor,
                                     qvskq::kNormalForcePrefix, count, aFileName));
    curve->setLateralLoad(readChannel(*ini, createLoadContainer(), qvskq::kLateralForceFactor,
                                      qvskq::kLateralForcePrefix, count, aFileName));
    curve->setPenetrationDepth(readChannel(*ini, createDepthContainer(),
                                           qvskq::kPenetrationDepthFactor,
                                           qvskq::kPenetrationDepthPrefix, count, aFileName));
    // The path is a length like the depths, so it uses a depth container, but with a factor key of
    // its own.
    curve->setPath(readChannel(*ini, createDepthContainer(), qvskq::kPathFactor, qvskq::kPathPrefix,
                               count, aFileName));
    curve->setPostScan(readChannel(*ini, createDepthContainer(), qvskq::kPostScanFactor,
                                   qvskq::kPostScanPrefix, count, aFileName));
    content.kind = TCurveFileKind::Scratch;
    content.scratch = curve;
    return content;
  }
  // Reached only when both section tests failed. No return follows because throwNoCurve is marked
  // noreturn.
  throwNoCurve(aFileName, "it has neither a \"curve\" nor a \"scratch\" section");
}

}  // namespace kvt
