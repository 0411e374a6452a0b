// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "model/dataContainer.h"
#include "model/numberText.h"

namespace kvt {

namespace {

// Keeps a series of doubles together with a unit whose scale exponent says which power of ten they
// are counted in, and turns both into display text. A rescale multiplies the values and shifts the
// unit by the opposite exponent, so the physical quantity stays the same. Average and deviation
// are cached by calculateStatistics in the scale of that moment, so it has to run again after
// edits or rescaling. The change flag records rescaling, not edits to the values.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x with 2 decimals after rounding to 4 significant digits; more than 4 integer digits switch
// to scientific notation.
std::string fixedText(double aValue) {
  char sep = decimalSeparator();
  if (!std::isfinite(aValue)) return formatDouble(aValue);
  std::array<char, 64> buf{};
  // Round to 4 significant digits first.
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), aValue, std::chars_format::scientific, 3);
  // The rounded number, not the input, picks the notation: 9999.6 becomes 1.000e+04 here and ends
  // up scientific, while 123.46 becomes 123.5 and is written with two decimals as 123.50.
  double rounded = 0.0;
  std::from_chars(buf.data(), r.ptr, rounded);
  if (std::fabs(rounded) >= 10000.0) {
    std::string text(buf.data(), r.ptr);
    std::replace(text.begin(), text.end(), '.', sep);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
  }
  r = std::to_chars(buf.data(), buf.data() + buf.size(), rounded, std::chars_format::fixed, 2);
  std::string text(buf.data(), r.ptr);
  std::replace(text.begin(), text.end(), '.', sep);
  return text;
}

class TQVDataContainer final : public IDataContainer {
 public:
  explicit TQVDataContainer(IDataContainerUnitPtr aUnit) : fUnit(std::move(aUnit)) {}

  void calculateStatistics() override {
    fAverage = 0.0;
    fDeviation = 0.0;
    if (fData.empty()) return;
    double sum = 0.0;
    for (double v : fData) sum += v;
    fAverage = sum / static_cast<double>(fData.size());
    double squares = 0.0;
    for (double v : fData) squares += (v - fAverage) * (v - fAverage);
    // Divides by n, not n - 1: the values 1 and 3 have average 2 and deviation 1.
    fDeviation = std::sqrt(squares / static_cast<double>(fData.size()));
  }

  std::string getMinimumText() const override { return valueText(getMinimum()); }
  std::string getMaximumText() const override { return valueText(getMaximum()); }
  std::string getAverageText() const override { return valueText(fAverage); }
  std::string getDeviationText() const override { return valueText(fDeviation); }

  // The index is not checked; it must lie between 0 and getCount() - 1.
  void deleteValue(int aIndex) override { fData.erase(fData.begin() + aIndex); }
  void addValue(double aValue) override { fData.push_back(aValue); }
  void multiplyValue(int aIndex, double aFactor) override {
    fData[static_cast<size_t>(aIndex)] *= aFactor;
  }
  double getValue(int aIndex) const override { return fData[static_cast<size_t>(aIndex)]; }
  std::string getScaledUnitText() const override { return fUnit->getScaledUnitText(); }

  // Picks a scale from the smallest and largest value together. With step 3, 0.002 and 0.5 become
  // 2 and 500 and the unit moves by -3; 2000 and 5000 become 2 and 5 and it moves by +3. If either
  // extreme is zero, nothing is scaled down.
  void optimizeScale() override {
    if (fData.empty()) return;
    const int s = fUnit->getScaleStep();
    // With a step of 0, p would be 1 and k would not advance, so the first loop could run forever.
    if (s <= 0) return;
    const double p = std::pow(10.0, s);
    auto [loIt, hiIt] = std::minmax_element(fData.begin(), fData.end());
    double lo = *loIt;
    double hi = *hiIt;
    int k = 0;
    // Bounded loops: NaN compares false and ends them; infinities never enter the first and
    // would never leave the second, so they are excluded there.
    while (std::fabs(hi) < 1 && std::fabs(lo) < 1 && !(hi == 0 && lo == 0) && k < 400) {
      hi *= p;
      lo *= p;
      k += s;
    }
    while (std::fabs(hi) > p && std::fabs(lo) > p && std::isfinite(hi) && std::isfinite(lo) &&
           k > -400) {
      hi /= p;
      lo /= p;
      k -= s;
    }
    if (k != 0) {
      // Each original value is scaled once by the whole exponent, so the rounding errors of the
      // trial loops do not reach the data.
      for (double& v : fData) v = scaleByPowerOfTen(v, k);
      fUnit->shiftScale(-k);
      fChanged = true;
    }
  }

  void setScale(int aExponent) override {
    const int current = fUnit->getScale();
    if (aExponent == current) return;
    fChanged = true;
    // Going from scale -6 to -9 multiplies by 10^3, so 0.5 becomes 500. The old scale was read
    // beforehand because shiftScale changes it.
    for (double& v : fData) v = scaleByPowerOfTen(v, current - aExponent);
    fUnit->shiftScale(aExponent - current);
  }

  void transferScaleTo(IDataContainer& aTarget) const override {
    aTarget.setScale(fUnit->getScale());
  }
  void resetScale() override { setScale(fUnit->getBaseScale()); }
  int getCount() const override { return static_cast<int>(fData.size()); }
  bool isCompatible(const IDataContainerUnit& aOther) const override {
    return fUnit->isCompatible(aOther);
  }
  std::string getShortName() const override { return fUnit->getShortName(); }
  std::string getLongName() const override { return fUnit->getLongName(); }
  // The live unit is shared, not copied: shifting its scale through this pointer changes what the
  // values mean without converting them.
  IDataContainerUnitPtr getUnit() const override { return fUnit; }

  std::string getCaption() const override {
    std::string unitText = getScaledUnitText();
    if (unitText.empty()) return getLongName();
    return getLongName() + " (" + unitText + ")";
  }

  void clear() override {
    fData.clear();
    // Runs after the data is emptied, so no values need converting; the change flag is still set
    // if the scale was not the base scale.
    resetScale();
  }

  IDataContainerPtr copy() const override {
    auto result = std::make_shared<TQVDataContainer>(fUnit->copy());
    // The copied unit starts at its base scale, so the values are converted to that first: 500 at
    // scale -9 with base -6 becomes 0.5. optimizeScale may then choose another scale for the copy.
    const int shift = fUnit->getScale() - fUnit->getBaseScale();
    result->fData.reserve(fData.size());
    for (double v : fData) result->fData.push_back(scaleByPowerOfTen(v, shift));
    result->optimizeScale();
    return result;
  }

  IDataContainerPtr createEmpty() const override {
    return std::make_shared<TQVDataContainer>(fUnit->copy());
  }

  void resetChanged() override { fChanged = false; }
  bool isChanged() const override { return fChanged; }

  double getMaximum() const override {
    if (fData.empty()) return 0.0;
    double m = fData[0];
    for (double v : fData) {
      if (v > m) m = v;
    }
    return m;
  }

  double getMinimum() const override {
    double m = getMaximum();
    for (double v : fData) {
      if (v < m) m = v;
    }
    return m;
  }

  double getAverage() const override { return fAverage; }
  double getDeviation() const override { return fDeviation; }

  void transformValues(const std::function<double(double)>& aFunc) override {
    for (double& v : fData) v = aFunc(v);
  }

  void sortAscending() override {
    // Same order as repeated neighbour swaps of strictly greater pairs: a stable ascending sort.
    std::stable_sort(fData.begin(), fData.end(), [](double a, double b) { return a < b; });
  }

  void reserve(int aCount) override {
    if (aCount > 0) fData.reserve(static_cast<size_t>(aCount));
  }
  const std::vector<double>& values() const override { return fData; }

  void deleteValues(int aIndex, int aCount) override {
    if (aCount <= 0) return;
    fData.erase(fData.begin() + aIndex, fData.begin() + aIndex + aCount);
  }

  void appendValues(std::vector<double>&& aValues) override {
    if (fData.empty()) {
      fData = std::move(aValues);
    } else {
      fData.insert(fData.end(), aValues.begin(), aValues.end());
    }
  }

  void keepValues(const std::vector<bool>& aKeep) override {
    size_t out = 0;
    for (size_t i = 0; i < fData.size(); ++i) {
      // aKeep needs an entry for each value. out never passes i, so kept values move down without
      // overwriting unread ones.
      if (aKeep[i]) fData[out++] = fData[i];
    }
    fData.resize(out);
  }

 private:
  // Scales one value for display and leaves data and unit alone. With step 3, 0.25 m at scale -6
  // becomes 250 with c = 3, so the prefix is the one for -9 and the text shows 250.00 nm.
  std::string valueText(double aValue) const {
    const int s = fUnit->getScaleStep();
    const double p = std::pow(10.0, s);
    double x = aValue;
    int c = 0;
    while (std::fabs(x) < 1 && x != 0 && c < 400) {
      x *= p;
      c += 3;
    }
    while (std::fabs(x) > p && std::isfinite(x) && c > -400) {
      x /= p;
      c -= 3;
    }
    return fixedText(x) + " " + getUnitPrefix(fUnit->getScale() - c) + fUnit->getUnitSymbol();
  }

  std::vector<double> fData;
  IDataContainerUnitPtr fUnit;
  bool fChanged = false;
  double fAverage = 0.0;
  double fDeviation = 0.0;
};

}  // namespace

// Powers of ten up to 10^22 are exact in a double, so using the table costs a single rounding.
// Negative exponents divide by the exact power because 10^-n is not exact: 500 with -3 gives 0.5.
// Exponents beyond the table go through std::pow.
double scaleByPowerOfTen(double aValue, int aExponent) {
  if (aExponent == 0) return aValue;
  if (aExponent > 0 && aExponent < static_cast<int>(kPowersOfTen.size())) {
    return aValue * kPowersOfTen[static_cast<size_t>(aExponent)];
  }
  if (aExponent < 0 && -aExponent < static_cast<int>(kPowersOfTen.size())) {
    return aValue / kPowersOfTen[static_cast<size_t>(-aExponent)];
  }
  return aValue * std::pow(10.0, aExponent);
}

IDataContainerPtr createDataContainer(IDataContainerUnitPtr aUnit) {
  return std::make_shared<TQVDataContainer>(std::move(aUnit));
}

IDataContainerPtr createLoadContainer() { return createDataContainer(createLoadUnit()); }
IDataContainerPtr createDepthContainer() { return createDataContainer(createDepthUnit()); }
IDataContainerPtr createTimeContainer() { return createDataContainer(createTimeUnit()); }

}  // namespace kvt
