#include "readers/qvfCurveLoader.h"

#include "curvefiles/iniFileCreator.h"
#include "model/exceptions.h"

namespace kvt {

namespace {

// Points beyond the values present that a file may still claim (they read as zeros).
constexpr std::int64_t kMissingPointAllowance = 100000;

IDataContainerPtr readChannel(IUVOIniFile& aIni, int aCount, int aFactor, const std::string& aKey,
                              IDataContainerUnitPtr aUnit) {
  auto channel = createDataContainer(std::move(aUnit));
  channel->getUnit()->shiftScale(aFactor);
  channel->reserve(aCount);
  std::string key = aKey + "_";
  const size_t prefix = key.size();
  for (int i = 0; i < aCount; ++i) {
    key.resize(prefix);
    key += std::to_string(i);
    channel->addValue(aIni.readDoubleValue(key, 0.0));
  }
  channel->optimizeScale();
  return channel;
}

}  // namespace

ICurveIndentationPtr TIndentCurveLoaderQVF::loadCurve(const std::string& aFileName) {
  auto curve = createIndentationCurve();
  IUVOIniFilePtr ini = createIniFile(aFileName);
  ini->setActiveSection("setting");
  const int count = ini->readIntegerValue("count", 0);
  if (count == 0) {
    ini->freeFile();
    return curve;
  }
  const int loadFactor = ini->readIntegerValue("loadfactor", 0);
  const int depthFactor = ini->readIntegerValue("depthfactor", 0);
  const int timeFactor = ini->readIntegerValue("timefactor", 0);
  ini->setActiveSection("data");
  if (count > kMissingPointAllowance) {
    const auto present = static_cast<std::int64_t>(ini->getSectionKeys().size());
    if (count > present + kMissingPointAllowance) {
      throw FormatError("'" + aFileName + "': \"count\" is " + std::to_string(count) +
                        ", but the \"data\" section holds only " + std::to_string(present) +
                        " values");
    }
  }
  curve->setLoad(readChannel(*ini, count, loadFactor, "load", createLoadUnit()));
  curve->setDepth(readChannel(*ini, count, depthFactor, "depth", createDepthUnit()));
  curve->setTime(readChannel(*ini, count, timeFactor, "time", createTimeUnit()));
  ini->freeFile();
  return curve;
}

}  // namespace kvt
