// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "model/dataContainer.h"
#include "model/numberText.h"

namespace kvt {

namespace {

// Describes a unit of measurement by its symbol, names, type index and scale step, plus an active
// scale exponent that starts at the base scale. The active scale is the only state that changes,
// through shiftScale, and it selects the prefix shown before the symbol. The unit holds no values,
// so whoever shifts the scale must convert the values that go with it. Factory functions fix the
// symbol, base scale, step and type index for force, length and duration.
class TDataContainerUnit final : public IDataContainerUnit {
 public:
  TDataContainerUnit(std::string aUnit, std::string aShortName, std::string aLongName, int aBase,
                     int aChange, int aTypeIdx, bool aIsGroup)
      : fShortName(std::move(aShortName)),
        fLongName(std::move(aLongName)),
        fUnit(std::move(aUnit)),
        fActScale(aBase),
        fBaseScale(aBase),
        fScaleChange(aChange),
        fTypeIdx(aTypeIdx),
        fIsGroup(aIsGroup) {}

  int getScale() const override { return fActScale; }
  int getScaleStep() const override { return fScaleChange; }

  std::string getScaledUnitText() const override {
    if (!fUnit.empty() || fActScale == 0) {
      // The prefix for exponent 0 is a space, which is why the text is trimmed.
      std::string text = getUnitPrefix(fActScale) + fUnit;
      return std::string(trimText(text));
    }
    // Without a symbol there is nothing to put a prefix on, so scale 3 reads 10^3.
    return "10^" + std::to_string(fActScale);
  }

  void shiftScale(int aDelta) override {
    // Guards the division below. With a step of 3 the delta is applied unchanged.
    if (fScaleChange == 0) return;
    double delta = 3.0 * aDelta / fScaleChange;
    fActScale += static_cast<int>(std::nearbyint(delta));  // halves to even
  }

  bool isCompatible(const IDataContainerUnit& aOther) const override {
    // Index 7 matches only when the other unit has it; a 7 in this unit gets no such treatment, so
    // the answer can depend on which side asks.
    if (aOther.getTypeIdx() == 7) return true;
    if (!aOther.isGroup()) return aOther.getTypeIdx() == fTypeIdx;
    // For a group unit, a type in this list must be the same on both sides: 4 against 8 fails at
    // index 4, 4 against 4 passes.
    for (int idx : {1, 4, 2, 3, 0}) {
      if ((aOther.getTypeIdx() == idx) != (fTypeIdx == idx)) return false;
    }
    return true;
  }

  std::string getShortName() const override { return fShortName; }
  std::string getLongName() const override { return fLongName; }
  bool isGroup() const override { return fIsGroup; }
  int getTypeIdx() const override { return fTypeIdx; }

  // The active scale is not passed on. The copy starts at the base scale, so values taken along
  // must be converted to it.
  IDataContainerUnitPtr copy() const override {
    return std::make_shared<TDataContainerUnit>(fUnit, fShortName, fLongName, fBaseScale,
                                                fScaleChange, fTypeIdx, fIsGroup);
  }

  int getBaseScale() const override { return fBaseScale; }
  std::string getUnitSymbol() const override { return fUnit; }

 private:
  std::string fShortName;
  std::string fLongName;
  std::string fUnit;
  int fActScale;
  int fBaseScale;
  int fScaleChange;
  int fTypeIdx;
  bool fIsGroup;
};

}  // namespace

// Only multiples of 3 from -24 to 24 have a prefix; other exponents give a question mark. Just the
// low 8 bits count, so 250 is read as -6.
std::string getUnitPrefix(int aExponent) {
  // The exponent is taken as a signed 8-bit number.
  auto e = static_cast<std::int8_t>(static_cast<std::uint8_t>(aExponent & 0xFF));
  switch (e) {
    case -24:
      return "y";
    case -21:
      return "z";
    case -18:
      return "a";
    case -15:
      return "f";
    case -12:
      return "p";
    case -9:
      return "n";
    case -6:
      return "\u00B5";
    case -3:
      return "m";
    case 0:
      return " ";
    case 3:
      return "k";
    case 6:
      return "M";
    case 9:
      return "G";
    case 12:
      return "T";
    case 15:
      return "P";
    case 18:
      return "E";
    case 21:
      return "Z";
    case 24:
      return "Y";
    default:
      return "?";
  }
}

IDataContainerUnitPtr createDataContainerUnit(const std::string& aUnit,
                                              const std::string& aShortName,
                                              const std::string& aLongName, int aBase, int aChange,
                                              int aTypeIdx, bool aIsGroup) {
  return std::make_shared<TDataContainerUnit>(aUnit, aShortName, aLongName, aBase, aChange,
                                              aTypeIdx, aIsGroup);
}

IDataContainerUnitPtr createForceUnit(const std::string& aShortName, const std::string& aLongName) {
  return createDataContainerUnit("N", aShortName, aLongName, 0, 3, 8, true);
}

IDataContainerUnitPtr createLengthUnit(const std::string& aShortName,
                                       const std::string& aLongName) {
  // Base scale -6 makes a new length unit start in µm.
  return createDataContainerUnit("m", aShortName, aLongName, -6, 3, 4, true);
}

IDataContainerUnitPtr createDurationUnit(const std::string& aShortName,
                                         const std::string& aLongName) {
  return createDataContainerUnit("s", aShortName, aLongName, 0, 3, 9, true);
}

IDataContainerUnitPtr createLoadUnit() { return createForceUnit("load", "indentation load"); }
IDataContainerUnitPtr createDepthUnit() { return createLengthUnit("depth", "indentation depth"); }
IDataContainerUnitPtr createTimeUnit() { return createDurationUnit("time", "indentation time"); }

}  // namespace kvt
