// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/qvskqCurve.h"

#include <array>

#include "curvefiles/curveFileFormat.h"
#include "curvefiles/pointKeyWriter.h"
#include "model/exceptions.h"

namespace kvt {

// Only the pointer is taken over, so changes made to the curve between this call and the write
// still reach the file.
void TCurveQVSKQ::setData(ICurveScratchPtr aCurve) { fCurve = std::move(aCurve); }

void TCurveQVSKQ::setFileName(const std::string& aFileName) { fFileName = aFileName; }

void TCurveQVSKQ::setIndenterData(INyAndEmodDataPtr aData) { fIndenterData = std::move(aData); }

// Splitting the work here means a failure while the bytes are prepared throws before commit is
// called.
void TCurveQVSKQ::save() { saveUncommitted()->commit(); }

// Both inputs are checked before the file is opened. The two sections are then added in writing
// order, "indenter" first and "scratch" after it.
std::unique_ptr<TAtomicFileWriter> TCurveQVSKQ::saveUncommitted() const {
  if (!fCurve) throw KvtError("cannot write '" + fFileName + "': no curve");
  if (!fIndenterData) throw KvtError("cannot write '" + fFileName + "': no indenter data");

  // The sections this writer replaces are passed over unread.
  TUVOIniDiskFile ini;
  ini.createFileReplacing(fFileName, {qvskq::kSectionIndenter, qvskq::kSectionScratch});
  ini.setActiveSection(qvskq::kSectionIndenter);
  ini.deleteSection();
  ini.writeDoubleValue(qvskq::kIndenterNy, fIndenterData->getNy());
  ini.writeDoubleValue(qvskq::kIndenterEValue, fIndenterData->getEmodInGPa());
  // The modulus above is given in GPa, so its exponent is a constant here and not taken from a
  // unit.
  ini.writeIntegerValue(qvskq::kIndenterEFactor, qvskq::kGigaExponent);
  writeScratchCurve(ini, *fCurve);
  // The text has already been handed to the returned writer, so the local document may end with
  // this call.
  return ini.writeUncommitted();
}

void writeScratchCurve(IUVOIniFile& aIni, const ICurveScratch& aCurve) {
  struct TChannel {
    IDataContainerPtr channel;
    std::string_view factorKey;
    std::string_view prefix;
  };
  // In file order: the factor keys and the keys of one point follow this order.
  const std::array<TChannel, 5> channels = {{
      {aCurve.getNormalLoad(), qvskq::kNormalForceFactor, qvskq::kNormalForcePrefix},
      {aCurve.getLateralLoad(), qvskq::kLateralForceFactor, qvskq::kLateralForcePrefix},
      {aCurve.getPenetrationDepth(), qvskq::kPenetrationDepthFactor,
       qvskq::kPenetrationDepthPrefix},
      {aCurve.getPath(), qvskq::kPathFactor, qvskq::kPathPrefix},
      {aCurve.getPostScan(), qvskq::kPostScanFactor, qvskq::kPostScanPrefix},
  }};
  // The normal force channel alone sets the number of points.
  const int count = channels[0].channel->getCount();
  // This must run before deleteSection, so a short channel leaves the section untouched, and the
  // point loop can index without checks. A longer channel passes; its values from count on are not
  // written.
  for (const TChannel& c : channels) {
    if (c.channel->getCount() < count) {
      throw KvtError("the scratch curve has " + std::to_string(count) +
                     " normal force values but only " + std::to_string(c.channel->getCount()) +
                     " values in its " + std::string(c.prefix.substr(0, c.prefix.size() - 7)) +
                     " channel");
    }
  }

  aIni.setActiveSection(qvskq::kSectionScratch);
  aIni.deleteSection();
  aIni.writeIntegerValue(qvskq::kPointCount, count);
  for (const TChannel& c : channels) {
    aIni.writeIntegerValue(c.factorKey, c.channel->getUnit()->getScale());
  }

  // The value vectors are looked up once, not once for each number.
  std::array<const std::vector<double>*, 5> values{};
  for (std::size_t c = 0; c < channels.size(); ++c) values[c] = &channels[c].channel->values();
  TPointKeyWriter keys(aIni);
  keys.expect(channels.size() * static_cast<std::size_t>(count));
  // Keys go out point by point: all five channels of index 0, then of index 1. With 1000 points,
  // expect announces 5000 keys. The deleted section and the running index keep them distinct, as
  // writeNewDouble requires.
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
      keys.writeNewDouble(channels[c].prefix, i, (*values[c])[i]);
    }
  }
}

}  // namespace kvt
