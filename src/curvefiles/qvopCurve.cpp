// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvefiles/qvopCurve.h"

#include "curvefiles/curveFileFormat.h"
#include "curvefiles/pointKeyWriter.h"
#include "model/exceptions.h"
#include "model/numberText.h"

namespace kvt {

namespace {

// Writes an indentation curve, with its contact and elastic data, into an INI-style file. There
// are two routes: TCurveQVOP checks its data, has the curve section generated as text while the
// file is written, and returns or commits the resulting writer; writeIndentationCurve stores the
// same kind of point keys as entries of an INI object the caller owns. Both take the number of
// points from checkedPointCount. The curve, contact data and elastic data must be set before
// saving.
struct TEffectivePair {
  double ny;
  double emodInGPa;
};

// Never returns, so code after a failed check can use the pointer it tested without a further
// guard.
[[noreturn]] void throwMissing(const std::string& aFileName, const char* aWhat) {
  throw KvtError("cannot write '" + aFileName + "': " + aWhat);
}

// The pair that goes into "effective_ny" / "effective_e_value". The input panel sets either
// the effective or the reduced pair; in the second case the effective modulus is derived on
// a separate trio, so the caller's elastic data stay as they are.
TEffectivePair effectivePair(const IEffectiveAndReducedEmodData& aEmod,
                             const INyAndEmodData& aIndenter, const std::string& aFileName) {
  // An effective pair that is present wins, even when a reduced pair is there too.
  if (const INyAndEmodDataPtr eff = aEmod.getEffectiveData()) {
    return {eff->getNy(), eff->getEmodInGPa()};
  }
  const INyAndEmodDataPtr red = aEmod.getReducedData();
  if (!red)
    throwMissing(aFileName,
                 "the elastic data hold neither an effective nor a reduced "
                 "modulus");
  // Checked before any calculation, so a reduced modulus without a matching effective one ends in
  // an error naming the three numbers instead of reaching the file.
  if (!effectiveEmodDivisorPositive(red->getEmodInGPa(), aIndenter.getEmodInGPa(),
                                    aIndenter.getNy())) {
    throw KvtError("cannot write '" + aFileName + "': the reduced modulus of " +
                   formatDouble(red->getEmodInGPa()) +
                   " GPa is too large for an indenter with a modulus of " +
                   formatDouble(aIndenter.getEmodInGPa()) + " GPa and a Poisson's ratio of " +
                   formatDouble(aIndenter.getNy()) + "; no effective modulus matches it");
  }
  const IEffectiveAndReducedEmodDataPtr trio = createEffectiveAndReducedEmodData();
  // The modulus of 0.0 is only a starting value that calcEffectiveEmod is to replace; the
  // Poisson's ratio is taken over from the reduced pair.
  trio->setEffectiveData(createNyEmodData(0.0, red->getNy()));
  // Copies go into the trio, so it shares no data object with the caller.
  trio->setReducedData(red->copy());
  trio->setIndenterData(aIndenter.copy());
  trio->calcEffectiveEmod();
  return {red->getNy(), trio->getEffectiveData()->getEmodInGPa()};
}

// The number of points: the load channel's count. Throws KvtError when a channel is missing or
// the depth or time channel holds fewer values.
std::size_t checkedPointCount(const ICurveIndentation& aCurve) {
  const IDataContainerPtr load = aCurve.getLoad();
  const IDataContainerPtr depth = aCurve.getDepth();
  const IDataContainerPtr time = aCurve.getTime();
  if (!load || !depth || !time) throw KvtError("the indentation curve lacks a channel");
  const int count = load->getCount();
  // Only too few values are an error. With 100 load values, 120 depth values pass and the last 20
  // are ignored, while 99 throw. Readers can therefore index all three channels up to the count.
  if (depth->getCount() < count || time->getCount() < count) {
    throw KvtError("the indentation curve has " + std::to_string(count) + " load values but " +
                   std::to_string(depth->getCount()) + " depth and " +
                   std::to_string(time->getCount()) + " time values");
  }
  return static_cast<std::size_t>(count);
}

}  // namespace

void TCurveQVOP::setData(ICurveIndentationPtr aCurve) { fCurve = std::move(aCurve); }

void TCurveQVOP::setContactData(IContactDataPtr aContact) { fContactData = std::move(aContact); }

void TCurveQVOP::setEmodData(IEffectiveAndReducedEmodDataPtr aEmod) {
  fEmodData = std::move(aEmod);
}

void TCurveQVOP::setFileName(const std::string& aFileName) { fFileName = aFileName; }

void TCurveQVOP::setPosition(double aX, double aY) {
  fXPos = aX;
  fYPos = aY;
}

// Changes the curve that was set, not a copy. Zero points are removed in either case and before
// the surface part, which goes only when the flag is true.
void TCurveQVOP::cleanCurve(bool aWithZeroPoint) {
  if (!fCurve) throwMissing(fFileName, "no curve to clean");
  fCurve->removeZeroPoints();
  if (aWithZeroPoint) fCurve->removeSurfacePart();
}

// When saveUncommitted throws, commit is not reached.
void TCurveQVOP::save() { saveUncommitted()->commit(); }

// Leaves the commit to the caller, who receives the writer with the prepared file. The object's
// own data are only read.
std::unique_ptr<TAtomicFileWriter> TCurveQVOP::saveUncommitted() const {
  // Everything that can be missing is checked before the file is touched.
  if (!fCurve) throwMissing(fFileName, "no curve");
  if (!fContactData) throwMissing(fFileName, "no contact data");
  if (!fEmodData) throwMissing(fFileName, "no elastic data");
  const INyAndEmodDataPtr indenter = fEmodData->getIndenterData();
  if (!indenter) throwMissing(fFileName, "the elastic data hold no indenter data");
  // This may throw as well, so it belongs to the checks that come before the file is opened.
  const TEffectivePair effective = effectivePair(*fEmodData, *indenter, fFileName);
  const double hardness = fContactData->getHardnessInGigaPascal();

  const IDataContainerPtr load = fCurve->getLoad();
  const IDataContainerPtr depth = fCurve->getDepth();
  const IDataContainerPtr time = fCurve->getTime();
  // Also proves that the three channel pointers above are not null; they are dereferenced only
  // from here on.
  const std::size_t count = checkedPointCount(*fCurve);

  // The sections this writer replaces are passed over unread; the point lines are formatted
  // straight into the file when it is written.
  TUVOIniDiskFile ini;
  // The positions section is dropped and not written again, since its contents would belong to the
  // replaced curve. Sections not listed here are kept from an existing file.
  ini.createFileReplacing(fFileName,
                          {qvop::kSectionPositions, qvop::kSectionCurve, qvop::kSectionIndenter});
  // The columns hold plain pointers into the channels' value vectors; load, depth and time keep
  // the channels alive until the function ends.
  const std::vector<TPointColumn> columns = {{qvop::kLoadPrefix, &load->values()},
                                             {qvop::kDepthPrefix, &depth->values()},
                                             {qvop::kTimePrefix, &time->values()}};
  const char separator = decimalSeparator();
  ini.setActiveSection(qvop::kSectionCurve);
  // The generator captures locals by reference, so it must not run after this function returns. It
  // belongs to the section active at this moment, which is why the curve section is selected first
  // and the later switch to another section does not affect it.
  ini.setSectionGenerator([&](TIniTextOutput& aOut) {
    writeKeyLine(aOut, qvop::kPointCount, std::to_string(count));
    writeKeyLine(aOut, qvop::kLoadFactor, std::to_string(load->getUnit()->getScale()));
    writeKeyLine(aOut, qvop::kDepthFactor, std::to_string(depth->getUnit()->getScale()));
    writeKeyLine(aOut, qvop::kTimeFactor, std::to_string(time->getUnit()->getScale()));
    // With a count of 2 this gives six lines: load, depth and time for index 0, then the same for
    // index 1.
    writePointLines(aOut, columns, count, separator);
    writeKeyLine(aOut, qvop::kXPos, formatDouble(fXPos, separator));
    writeKeyLine(aOut, qvop::kYPos, formatDouble(fYPos, separator));
  });

  ini.setActiveSection(qvop::kSectionIndenter);
  ini.writeDoubleValue(qvop::kIndenterNy, indenter->getNy());
  ini.writeDoubleValue(qvop::kIndenterEValue, indenter->getEmodInGPa());
  ini.writeIntegerValue(qvop::kIndenterEFactor, qvop::kGigaExponent);
  ini.writeDoubleValue(qvop::kEffectiveNy, effective.ny);
  ini.writeDoubleValue(qvop::kEffectiveEValue, effective.emodInGPa);
  ini.writeIntegerValue(qvop::kEffectiveEFactor, qvop::kGigaExponent);
  ini.writeDoubleValue(qvop::kHardnessValue, hardness);
  ini.writeDoubleValue(qvop::kHardnessFactor, qvop::kGigaExponent);
  ini.writeIntegerValue(qvop::kRadiusAreaHardnessIndex, qvop::kHardnessIndex);

  return ini.writeUncommitted();
}

void writeIndentationCurve(IUVOIniFile& aIni, const ICurveIndentation& aCurve) {
  const IDataContainerPtr load = aCurve.getLoad();
  const IDataContainerPtr depth = aCurve.getDepth();
  const IDataContainerPtr time = aCurve.getTime();
  // Runs before the sections are deleted, so a curve with a missing or short channel throws while
  // aIni is still unchanged.
  const int count = static_cast<int>(checkedPointCount(aCurve));

  aIni.setActiveSection(qvop::kSectionPositions);
  aIni.deleteSection();
  aIni.setActiveSection(qvop::kSectionCurve);
  // Emptying the section is what makes every key below new, as TPointKeyWriter requires; a
  // leftover key would otherwise hide the appended one from reads.
  aIni.deleteSection();

  aIni.writeIntegerValue(qvop::kPointCount, count);
  aIni.writeIntegerValue(qvop::kLoadFactor, load->getUnit()->getScale());
  aIni.writeIntegerValue(qvop::kDepthFactor, depth->getUnit()->getScale());
  aIni.writeIntegerValue(qvop::kTimeFactor, time->getUnit()->getScale());

  const std::vector<double>& loads = load->values();
  const std::vector<double>& depths = depth->values();
  const std::vector<double>& times = time->values();
  TPointKeyWriter keys(aIni);
  // The three point keys of every point, and "x_pos" and "y_pos" that save appends.
  keys.expect(3 * static_cast<std::size_t>(count) + 2);
  // Indexes start at 0 and differ for each point, so no point key repeats under its prefix.
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    keys.writeNewDouble(qvop::kLoadPrefix, i, loads[i]);
    keys.writeNewDouble(qvop::kDepthPrefix, i, depths[i]);
    keys.writeNewDouble(qvop::kTimePrefix, i, times[i]);
  }
}

}  // namespace kvt
