// SPDX-License-Identifier: GPL-3.0-or-later
// Column titles and unit texts as instrument exports write them.
#include <gtest/gtest.h>

#include "inspect/titleRecognition.h"

namespace kvt {
namespace {

// Checks how a column title becomes a quantity and a unit, and how a unit text becomes a
// dimension, a scale and an index into the panel's units. A title goes through splitTitle, and the
// resulting name and unit go together into quantityOfName or titleEvidence, since the unit can
// overrule or stand in for the name. Unit texts go straight into parseUnit. The expectations sit
// in tables of plain structs, so a new spelling needs a row and no new code. The tests share no
// state and can run in any order.
struct TitleCase {
  // UTF-8 bytes written as hex escapes. A literal is split where the next letter is a hex digit,
  // as in "M\xC3\xB3" followed by "dulo": joined, the compiler would take \xB3d as one escape.
  const char* title;
  // other and unknown differ: other is a known name whose unit has the wrong dimension, as in
  // "Depth (V)", while unknown is a name that gives no quantity even beside a usable unit, as in
  // "Piezo (nm)".
  TQuantity quantity;
  // The spelling expected back, which need not be the one in the title: "HIT [N/mm²]" expects
  // "MPa", because 1 N / (1e-3 m)² is 1e6 Pa.
  const char* unit;  // canonical unit name, "" none
  // Position counted from 0 among the panel's units of the same dimension, so a number means
  // nothing without the dimension: 2 is mN for a load, µm for a depth and MPa for a hardness. It
  // is -1 without a unit and also for a unit that is recognised but has no panel entry, such as
  // min or V.
  int panelIndex;
};

// Adds nothing to the gtest base; TEST_P and INSTANTIATE_TEST_SUITE_P need a class of this name to
// connect the body with the table. Each row runs as a test of its own, so one failing title does
// not hide the others.
class TitleRecognition : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleRecognition, QuantityAndUnit) {
  const TitleCase& c = GetParam();
  // The split comes first because quantityOfName needs both halves: "Depth [nm]" is a depth and
  // "Depth (V)" is other, though the name is the same.
  const TTitleParts parts = splitTitle(c.title);
  // The streamed part is evaluated on failure only and adds the name of the quantity found to the
  // message.
  EXPECT_EQ(quantityOfName(parts.name, parts.unit), c.quantity)
      << "got " << quantityName(quantityOfName(parts.name, parts.unit));
  EXPECT_EQ(parts.unit.name, c.unit);
  EXPECT_EQ(parts.unit.panelIndex, c.panelIndex);
}

// Micro as UTF-8, as Greek mu, as "u" and double-encoded; units in (), [], {}, after "_" or "/".
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleRecognition,
    ::testing::Values(
        TitleCase{"Load (mN)", TQuantity::load, "mN", 2},
        TitleCase{"Load (\xC2\xB5N)", TQuantity::load, "\xC2\xB5N", 3},
        TitleCase{"Load (\xCE\xBCN)", TQuantity::load, "\xC2\xB5N", 3},
        TitleCase{"Load (uN)", TQuantity::load, "\xC2\xB5N", 3},
        TitleCase{"Load (\xC3\x82\xC2\xB5N)", TQuantity::load, "\xC2\xB5N", 3},
        TitleCase{"Load (kN)", TQuantity::load, "kN", 0},
        TitleCase{"Force (nN)", TQuantity::load, "nN", 4},
        TitleCase{"Force_\xC2\xB5N", TQuantity::load, "\xC2\xB5N", 3},
        TitleCase{"Load On Sample", TQuantity::load, "", -1},
        TitleCase{"F", TQuantity::load, "", -1}, TitleCase{"Depth [nm]", TQuantity::depth, "nm", 3},
        TitleCase{"Depth (m)", TQuantity::depth, "m", 0},
        TitleCase{"Depth (mm)", TQuantity::depth, "mm", 1},
        TitleCase{"h [\xC2\xB5m]", TQuantity::depth, "\xC2\xB5m", 2},
        TitleCase{"h [um]", TQuantity::depth, "\xC2\xB5m", 2},
        TitleCase{"Indent Disp. (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Displacement Into Surface", TQuantity::depth, "", -1},
        TitleCase{"Indentation (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Disp_nm", TQuantity::depth, "nm", 3},
        TitleCase{"Time (s)", TQuantity::time, "s", 0},
        TitleCase{"Time_s", TQuantity::time, "s", 0},
        TitleCase{"Time (sec)", TQuantity::time, "s", 0},
        TitleCase{"Sampling time [sec.]", TQuantity::time, "s", 0},
        TitleCase{"Time (ms)", TQuantity::time, "ms", 1},
        TitleCase{"Time (\xC2\xB5s)", TQuantity::time, "\xC2\xB5s", 2},
        TitleCase{"Time (min)", TQuantity::time, "min", -1},
        TitleCase{"Time On Sample", TQuantity::time, "", -1},
        TitleCase{"t", TQuantity::time, "", -1},
        TitleCase{"Fn (N)", TQuantity::normalForce, "N", 1},
        TitleCase{"Measured Fn (N)", TQuantity::normalForce, "N", 1},
        TitleCase{"Normal (mN)", TQuantity::normalForce, "mN", 2},
        TitleCase{"Ft (N)", TQuantity::lateralForce, "N", 1},
        TitleCase{"Lateral Force [mN]", TQuantity::lateralForce, "mN", 2},
        TitleCase{"X (mm)", TQuantity::path, "mm", 1},
        TitleCase{"Post scan (nm)", TQuantity::postScan, "nm", 3},
        TitleCase{"Penetration Depth (\xC2\xB5m)", TQuantity::penetrationDepth, "\xC2\xB5m", 2},
        // A unit of another dimension than the name's: not that channel.
        TitleCase{"Depth (V)", TQuantity::other, "V", -1},
        TitleCase{"Load (V)", TQuantity::other, "V", -1},
        TitleCase{"Lateral(mm)", TQuantity::other, "mm", 1},
        // Results and positions of a summary sheet.
        TitleCase{"Avg Modulus [100-200 nm]", TQuantity::effectiveModulus, "", -1},
        TitleCase{"E Average Over Defined Range", TQuantity::effectiveModulus, "", -1},
        TitleCase{"Modulus (GPa)", TQuantity::effectiveModulus, "GPa", 1},
        TitleCase{"Er [GPa]", TQuantity::reducedModulus, "GPa", 1},
        TitleCase{"Reduced Modulus (MPa)", TQuantity::reducedModulus, "MPa", 2},
        TitleCase{"H Average Over Defined Range", TQuantity::hardness, "", -1},
        TitleCase{"HIT [N/mm\xC2\xB2]", TQuantity::hardness, "MPa", 2},
        TitleCase{"H (GPa)", TQuantity::hardness, "GPa", 1},
        // Summaries in other languages.
        TitleCase{"H\xC3\xA4rte (GPa)", TQuantity::hardness, "GPa", 1},
        TitleCase{"Duret\xC3\xA9 [MPa]", TQuantity::hardness, "MPa", 2},
        TitleCase{"Dureza (GPa)", TQuantity::hardness, "GPa", 1},
        TitleCase{"E-Modul (GPa)", TQuantity::effectiveModulus, "GPa", 1},
        TitleCase{"Module (GPa)", TQuantity::effectiveModulus, "GPa", 1},
        TitleCase{"M\xC3\xB3"
                  "dulo (GPa)",
                  TQuantity::effectiveModulus, "GPa", 1},
        TitleCase{"Contact Area (nm^2)", TQuantity::contactArea, "nm\xC2\xB2", 3},
        TitleCase{"Contact Area [\xC3\x82\xC2\xB5m\xC3\x82\xC2\xB2]", TQuantity::contactArea,
                  "\xC2\xB5m\xC2\xB2", 2},
        TitleCase{"Contact Radius (\xC2\xB5m)", TQuantity::contactRadius, "\xC2\xB5m", 2},
        // E / (1 - ν²) holds no indenter term and is not E itself.
        TitleCase{"EIT/(1-vs^2) [GPa]", TQuantity::planeStrainModulus, "GPa", 1},
        TitleCase{"E/(1 - \xCE\xBD\xC2\xB2) (GPa)", TQuantity::planeStrainModulus, "GPa", 1},
        TitleCase{"EIT [GPa]", TQuantity::effectiveModulus, "GPa", 1},
        // Martens, Vickers and universal hardness are no contact hardness F / Ac.
        TitleCase{"HM [N/mm\xC2\xB2]", TQuantity::unknown, "MPa", 2},
        TitleCase{"HV", TQuantity::unknown, "", -1},
        TitleCase{"HUpl [N/mm\xC2\xB2]", TQuantity::unknown, "MPa", 2},
        TitleCase{"Martens Hardness (GPa)", TQuantity::unknown, "GPa", 1},
        // Named so that choosing them as a channel or position is flagged.
        TitleCase{"Temperature", TQuantity::temperature, "", -1},
        TitleCase{"Temp (C)", TQuantity::temperature, "C", -1},
        TitleCase{"Drift Correction", TQuantity::drift, "", -1},
        TitleCase{"Drift Rate (nm/s)", TQuantity::drift, "nm/s", -1},
        TitleCase{"X_Position", TQuantity::xPosition, "", -1},
        TitleCase{"Y Test Position", TQuantity::yPosition, "", -1},
        // Nothing the panel reads.
        TitleCase{"Segment", TQuantity::unknown, "", -1},
        TitleCase{"Harmonic Contact Stiffness", TQuantity::unknown, "", -1},
        TitleCase{"Piezo (nm)", TQuantity::unknown, "nm", 3},
        TitleCase{"LoadCell_nm", TQuantity::unknown, "nm", 3},
        TitleCase{"", TQuantity::unknown, "", -1},
        // Channel names in other languages and the symbols of instrument software.
        TitleCase{"Kraft (nN)", TQuantity::load, "nN", 4},
        TitleCase{"Eindringtiefe [\xC2\xB5m]", TQuantity::depth, "\xC2\xB5m", 2},
        TitleCase{"Zeit (s)", TQuantity::time, "s", 0},
        TitleCase{"Normalkraft (N)", TQuantity::normalForce, "N", 1},
        TitleCase{"Tangentialkraft (N)", TQuantity::lateralForce, "N", 1},
        TitleCase{"Ritzweg (mm)", TQuantity::path, "mm", 1},
        TitleCase{"Charge (mN)", TQuantity::load, "mN", 2},
        TitleCase{"Force normale (N)", TQuantity::normalForce, "N", 1},
        TitleCase{"Profondeur (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Temps (s)", TQuantity::time, "s", 0},
        TitleCase{"Carga (mN)", TQuantity::load, "mN", 2},
        TitleCase{"Profundidad (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Tiempo (s)", TQuantity::time, "s", 0},
        TitleCase{"Carico (mN)", TQuantity::load, "mN", 2},
        TitleCase{"Profondit\xC3\xA0 (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"For\xC3\xA7"
                  "a (mN)",
                  TQuantity::load, "mN", 2},
        TitleCase{"Profundidade (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Tempo (s)", TQuantity::time, "s", 0},
        TitleCase{"\xE8\xBD\xBD\xE8\x8D\xB7 (mN)", TQuantity::load, "mN", 2},       // 载荷
        TitleCase{"\xE5\x8A\x9B (mN)", TQuantity::load, "mN", 2},                   // 力
        TitleCase{"\xE5\x8E\x8B\xE5\x8A\x9B (MPa)", TQuantity::unknown, "MPa", 2},  // 压力
        TitleCase{"\xE5\x8E\x8B\xE5\x85\xA5\xE6\xB7\xB1\xE5\xBA\xA6 (nm)", TQuantity::depth, "nm",
                  3},                                                           // 压入深度
        TitleCase{"\xE6\x97\xB6\xE9\x97\xB4 (s)", TQuantity::time, "s", 0},     // 时间
        TitleCase{"\xE8\x8D\xB7\xE9\x87\x8D (mN)", TQuantity::load, "mN", 2},   // 荷重
        TitleCase{"\xE5\xA4\x89\xE4\xBD\x8D (nm)", TQuantity::depth, "nm", 3},  // 変位
        TitleCase{"\xE6\x99\x82\xE9\x96\x93 (s)", TQuantity::time, "s", 0},     // 時間
        TitleCase{"Fz (N)", TQuantity::normalForce, "N", 1},
        TitleCase{"Pd (\xC2\xB5m)", TQuantity::penetrationDepth, "\xC2\xB5m", 2},
        TitleCase{"Rd (\xC2\xB5m)", TQuantity::postScan, "\xC2\xB5m", 2},
        TitleCase{"d (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"P (mN)", TQuantity::load, "mN", 2},
        // Units after a slash, in braces, as words; a title quoted whole.
        TitleCase{"Load/mN", TQuantity::load, "mN", 2}, TitleCase{"t/s", TQuantity::time, "s", 0},
        TitleCase{"Normal Force / N", TQuantity::normalForce, "N", 1},
        TitleCase{"Stiffness/N/m", TQuantity::unknown, "", -1},
        TitleCase{"Stiffness S/m", TQuantity::unknown, "", -1},
        TitleCase{"Kanal A/mN", TQuantity::unknown, "", -1},
        TitleCase{"EIT/(1-vs^2)", TQuantity::planeStrainModulus, "", -1},
        TitleCase{"Load/Unload", TQuantity::load, "", -1},
        TitleCase{"F {mN}", TQuantity::load, "mN", 2},
        TitleCase{"h {\xC2\xB5m}", TQuantity::depth, "\xC2\xB5m", 2},
        TitleCase{"\"Load (mN)\"", TQuantity::load, "mN", 2},
        TitleCase{"Depth (microns)", TQuantity::depth, "\xC2\xB5m", 2},
        // A depth from which the drift was taken is a depth; the scratch's position its path.
        TitleCase{"Depth Drift Corrected (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Drift Compensated Displacement (nm)", TQuantity::depth, "nm", 3},
        TitleCase{"Position (mm)", TQuantity::path, "mm", 1},
        TitleCase{"Lateral Displacement (\xC2\xB5m)", TQuantity::path, "\xC2\xB5m", 2}));

// A title with the quantity titleEvidence should report and how strongly. Unlike quantityOfName,
// titleEvidence falls back on the unit when the name says nothing: "Foo (µm)" is a depth here,
// whereas "Piezo (nm)" is unknown in the table above.
struct EvidenceCase {
  const char* title;
  TQuantity quantity;
  // 3 for a word such as "Tiefe", 2 for a symbol such as "Fn" or "h", 1 when only the unit's
  // dimension speaks, 0 when there is no usable evidence.
  int weight;
};

// How strongly a title says its quantity: a word over a symbol over a unit alone.
TEST(TitleEvidence, WordSymbolOrUnitAlone) {
  // The rows with weight 1 fix what a bare unit stands for: a length is taken as depth, a force as
  // load and a time as time. Volts match none of these, so "Foo (V)" stays at 0.
  const EvidenceCase cases[] = {
      {"Tiefe (nm)", TQuantity::depth, 3},  {"Fn (mN)", TQuantity::normalForce, 2},
      {"h", TQuantity::depth, 2},           {"Foo (\xC2\xB5m)", TQuantity::depth, 1},
      {"Kanal 3 (nN)", TQuantity::load, 1}, {"Channel (ms)", TQuantity::time, 1},
      {"Foo (V)", TQuantity::unknown, 0},   {"Foo", TQuantity::unknown, 0},
      {"Load (V)", TQuantity::other, 0},
  };
  for (const EvidenceCase& c : cases) {
    // One test body runs through the whole table, so the trace is what ties a failure to its
    // title.
    SCOPED_TRACE(c.title);
    const TTitleParts parts = splitTitle(c.title);
    const TTitleEvidence e = titleEvidence(parts.name, parts.unit);
    EXPECT_EQ(e.quantity, c.quantity);
    EXPECT_EQ(e.weight, c.weight);
    // A reason has to be present exactly when there is evidence: "h" with weight 2 needs one, and
    // "Load (V)" with weight 0 must have none although its quantity is other.
    EXPECT_EQ(e.reason.empty(), c.weight == 0);
  }
}

// A unit text without a column name around it. Texts that are no unit have rows too, so that
// refusing them is tested as well.
struct UnitCase {
  const char* text;
  // none means the text is no unit, as for "Index" or "100-200 nm"; other means a unit outside the
  // named dimensions, as for "N/m" or "%".
  TDimension dimension;
  // Power of ten that leads to the base unit N, m, s, Pa or m². For areas the prefix counts twice:
  // nm is -9, nm² is -18. For "min" it is 0, since 60 is no power of ten; that factor is checked
  // through toBase below.
  int exponent;
  int panelIndex;
};

class UnitRecognition : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitRecognition, DimensionScaleAndPanelItem) {
  const UnitCase& c = GetParam();
  const TUnit u = parseUnit(c.text);
  EXPECT_EQ(u.dimension, c.dimension);
  // The exponent has no meaning for none and other, so the 0 in those rows is a filler and is not
  // compared.
  if (c.dimension != TDimension::none && c.dimension != TDimension::other) {
    EXPECT_EQ(u.exponent, c.exponent);
  }
  EXPECT_EQ(u.panelIndex, c.panelIndex);
  // The panel item of the recognised unit carries the same name.
  if (u.panelIndex >= 0) {
    // Goes back from the index to the name. "mm2" gives area with index 1, and entry 1 of the area
    // list must then be named just as u.name is. Reordering a list on one side only fails here.
    EXPECT_EQ(panelUnitName(u.dimension, u.panelIndex), u.name);
  }
}

// Case matters in symbols: "mN" is a force with exponent -3 while "MN" is none. Words are looser,
// as "Micrometer" with a capital is a length, but the bare prefix "micro" is not.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitRecognition,
    ::testing::Values(
        UnitCase{"kN", TDimension::force, 3, 0}, UnitCase{" N ", TDimension::force, 0, 1},
        UnitCase{"mN", TDimension::force, -3, 2},
        UnitCase{"\xB5N", TDimension::none, 0, -1},  // a lone byte is no UTF-8
        UnitCase{"nN", TDimension::force, -9, 4}, UnitCase{"m", TDimension::length, 0, 0},
        UnitCase{"\xC3\x82\xC2\xB5m", TDimension::length, -6, 2},
        UnitCase{"nm", TDimension::length, -9, 3}, UnitCase{"s", TDimension::time, 0, 0},
        UnitCase{"sec.", TDimension::time, 0, 0}, UnitCase{"ms", TDimension::time, -3, 1},
        UnitCase{"us", TDimension::time, -6, 2}, UnitCase{"min", TDimension::time, 0, -1},
        UnitCase{"TPa", TDimension::pressure, 12, 0}, UnitCase{"GPa", TDimension::pressure, 9, 1},
        UnitCase{"kPa", TDimension::pressure, 3, 3}, UnitCase{"Pa", TDimension::pressure, 0, 4},
        UnitCase{"N/mm\xC2\xB2", TDimension::pressure, 6, 2},
        UnitCase{"m\xC2\xB2", TDimension::area, 0, 0}, UnitCase{"mm2", TDimension::area, -6, 1},
        UnitCase{"nm\xC3\x82\xC2\xB2", TDimension::area, -18, 3},
        UnitCase{"N/m", TDimension::other, 0, -1}, UnitCase{"%", TDimension::other, 0, -1},
        UnitCase{"MN", TDimension::none, 0, -1}, UnitCase{"100-200 nm", TDimension::none, 0, -1},
        UnitCase{"Index", TDimension::none, 0, -1}, UnitCase{"", TDimension::none, 0, -1},
        UnitCase{"microns", TDimension::length, -6, 2},
        UnitCase{"Micrometer", TDimension::length, -6, 2},
        UnitCase{"nanometres", TDimension::length, -9, 3},
        UnitCase{"millimeter", TDimension::length, -3, 1},
        UnitCase{"micro", TDimension::none, 0, -1}));

// A plain TEST that only shares its name with the fixture: the table's tests run under the prefix
// Units/. It checks toBase, the factor to the base unit, which also covers scales that are no
// power of ten. For nm² the prefix is squared with the unit: (1e-9 m)² is 1e-18 m².
TEST(UnitRecognition, MinutesScaleToSeconds) {
  EXPECT_DOUBLE_EQ(parseUnit("min").toBase, 60.0);
  EXPECT_DOUBLE_EQ(parseUnit("mN").toBase, 1e-3);
  EXPECT_DOUBLE_EQ(parseUnit("nm\xC2\xB2").toBase, 1e-18);
}

}  // namespace
}  // namespace kvt
