// SPDX-License-Identifier: GPL-3.0-or-later
#include "readers/qvfCurveLoader.h"

#include <cerrno>
#include <filesystem>

#include "curvefiles/iniFileCreator.h"
#include "model/exceptions.h"

namespace kvt {

namespace {

// Points beyond the values present that a file may still claim (they read as zeros).
constexpr std::int64_t kMissingPointAllowance = 100000;
// Longest stored text quoted in a message.
constexpr std::size_t kQuotedTextLimit = 40;

// The limit counts bytes: a text of 41 bytes keeps its first 40, and the dots stand before the
// closing quote.
std::string quoted(std::string_view aText) {
  if (aText.size() <= kQuotedTextLimit) return "'" + std::string(aText) + "'";
  return "'" + std::string(aText.substr(0, kQuotedTextLimit)) + "...'";
}

// The casts to unsigned char matter where char is signed: bytes from 0x80 up, as in UTF-8 letters,
// would otherwise compare as negative and be trimmed like blanks.
std::string_view trimmed(std::string_view aText) {
  while (!aText.empty() && static_cast<unsigned char>(aText.front()) <= 32) aText.remove_prefix(1);
  while (!aText.empty() && static_cast<unsigned char>(aText.back()) <= 32) aText.remove_suffix(1);
  return aText;
}

// True for a decimal integer text, however long ("-99999999999").
bool isDecimalInteger(std::string_view aText) {
  // At most one sign is dropped, so "-" alone leaves nothing and is no integer.
  if (!aText.empty() && (aText.front() == '-' || aText.front() == '+')) aText.remove_prefix(1);
  if (aText.empty()) return false;
  for (char c : aText) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "count" of the active section "setting": a whole number other than 0.
int readCount(const IUVOIniFile& aIni, const std::string& aFileName) {
  // Looks only at the active section, so loadCurve must select "setting" before the call.
  if (!aIni.sectionExists()) {
    throw FormatError("'" + aFileName + "': no curve points: the file has no section [setting]");
  }
  if (!aIni.valueExists("count")) {
    throw FormatError("'" + aFileName +
                      "': no curve points: [setting] has no \"count\" (the number of points)");
  }
  const std::string text = aIni.readStringValue("count", "");
  std::int32_t count = 0;
  if (!parseIniInteger(text, count)) {
    throw FormatError("'" + aFileName + "': \"count\" in [setting] is " + quoted(trimmed(text)) +
                      ", not a whole number of points");
  }
  // A negative count passes; the loop in readChannel then never runs.
  if (count == 0) {
    throw FormatError("'" + aFileName + "': no curve points: \"count\" in [setting] is 0");
  }
  return count;
}

// A scale factor of the active section "setting"; absent or unreadable: 0.
int readFactor(const IUVOIniFile& aIni, const std::string& aFileName, const char* aKey) {
  const std::string text = aIni.readStringValue(aKey, "");
  std::int32_t factor = 0;
  const bool readable = parseIniInteger(text, factor);
  // An integer too long for 32 bits, such as "-99999999999", must not fall back to 0 like other
  // unreadable text: it goes on to the range error below, which quotes it.
  if (!readable && !isDecimalInteger(trimmed(text))) return 0;
  if (!readable || factor < TIndentCurveLoaderQVF::kLowestFactor ||
      factor > TIndentCurveLoaderQVF::kHighestFactor) {
    throw FormatError("'" + aFileName + "': \"" + aKey + "\" in [setting] is " +
                      quoted(trimmed(text)) + ", outside the decimal shifts " +
                      std::to_string(TIndentCurveLoaderQVF::kLowestFactor) + " to " +
                      std::to_string(TIndentCurveLoaderQVF::kHighestFactor) +
                      " that a double can carry");
  }
  return factor;
}

IDataContainerPtr readChannel(IUVOIniFile& aIni, int aCount, int aFactor, const std::string& aKey,
                              IDataContainerUnitPtr aUnit) {
  auto channel = createDataContainer(std::move(aUnit));
  // The factor goes into the unit's scale; the values below are added as they are read.
  channel->getUnit()->shiftScale(aFactor);
  channel->reserve(aCount);
  std::string key = aKey + "_";
  const size_t prefix = key.size();
  for (int i = 0; i < aCount; ++i) {
    // Cuts the key back to "load_" before the next index; without this, "load_0" would be followed
    // by "load_01" instead of "load_1".
    key.resize(prefix);
    key += std::to_string(i);
    // A missing key still adds a value, so load, depth and time keep the same length and one index
    // means the same point in all three.
    channel->addValue(aIni.readDoubleValue(key, 0.0));
  }
  channel->optimizeScale();
  return channel;
}

}  // namespace

ICurveIndentationPtr TIndentCurveLoaderQVF::loadCurve(const std::string& aFileName) {
  std::error_code error;
  // The error_code overload reports a failed check instead of throwing. Plain absence leaves the
  // code at 0, hence ENOENT.
  if (!std::filesystem::exists(aFileName, error)) {
    throw FileError(describeFileError("cannot open", aFileName, error ? error.value() : ENOENT));
  }
  auto curve = createIndentationCurve();
  IUVOIniFilePtr ini = createIniFile(aFileName);
  ini->setActiveSection("setting");
  const int count = readCount(*ini, aFileName);
  const int loadFactor = readFactor(*ini, aFileName, "loadfactor");
  const int depthFactor = readFactor(*ini, aFileName, "depthfactor");
  const int timeFactor = readFactor(*ini, aFileName, "timefactor");
  // Count and factors have to be read before this switch, the channel values after it, since every
  // read goes to the active section.
  ini->setActiveSection("data");
  // The keys are listed only for large counts, before any channel reserves memory. With 150000
  // keys, a count of 250000 still passes and 250001 is refused. The 64-bit sum cannot overflow.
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
