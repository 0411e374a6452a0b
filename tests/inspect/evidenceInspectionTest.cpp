// SPDX-License-Identifier: GPL-3.0-or-later
// Channels chosen from weighed evidence (title words, symbols, units, the data's shape), the
// runner-up named and the measurement decided from the whole file; the layouts of exports from
// instruments never seen: comment headers, fixed-width titles, units lines, counters, padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/inspectCommand.h"
#include "inspect/fileInspection.h"
#include "inspect/tableBuilder.h"
#include "modes/layoutSettings.h"
#include "modes/multiCurveConversion.h"
#include "testSupport.h"

namespace kvt {
namespace {

// One indentation: the load rises to aMaxLoad, is held and falls back; the depth follows it.
struct Row {
  double time, load, depth;
};
std::vector<Row> indentation(int aPoints, double aMaxLoad, double aMaxDepth, double aTime0 = 0) {
  std::vector<Row> rows;
  const int loading = aPoints * 2 / 5, hold = aPoints / 5;
  for (int i = 0; i < aPoints; ++i) {
    double f = 1, depth = aMaxDepth;
    if (i < loading) {
      f = static_cast<double>(i) / loading;
      depth = aMaxDepth * f;
    } else if (i >= loading + hold) {
      const double k = static_cast<double>(i - loading - hold) / (aPoints - loading - hold - 1);
      f = 1 - k;
      depth = aMaxDepth * (1 - 0.4 * k);
    }
    rows.push_back({aTime0 + 0.5 * i, aMaxLoad * f, depth});
  }
  return rows;
}

// The rows as text: each line from aFormat's columns (t, l, d) joined by aSeparator.
std::string table(const std::vector<Row>& aRows, const std::string& aColumns, char aSeparator,
                  const std::string& aFirst = "") {
  std::ostringstream o;
  for (const Row& r : aRows) {
    o << aFirst;
    for (size_t k = 0; k < aColumns.size(); ++k) {
      if (k > 0 || !aFirst.empty()) o << aSeparator;
      o << (aColumns[k] == 't' ? r.time : aColumns[k] == 'l' ? r.load : r.depth);
    }
    o << '\n';
  }
  return o.str();
}

const TTableInfo& tableOf(const TFileLayout& aLayout, const TCurveInfo& aCurve) {
  return aLayout.tables.at(static_cast<size_t>(aCurve.table));
}

// Where two columns fit one channel, a stated rule prefers the value on the sample and names the
// other as the runner-up, in the suggestion's warnings and in inspect's report and JSON.
TEST(EvidenceInspection, SampleLoadOverActuatorLoadWithTheRunnerUpNamed) {
  const std::string text =
      "Time (s)\tIndent Act. Load (mN)\tIndent Load (mN)\tRaw Displacement (nm)\t"
      "Displacement Into Surface (nm)\n" +
      [] {
        std::ostringstream o;
        for (const Row& r : indentation(40, 5, 300)) {
          o << r.time << '\t' << r.load * 1.3 + 0.2 << '\t' << r.load << '\t' << r.depth + 7 << '\t'
            << r.depth << '\n';
        }
        return o.str();
      }();
  const TFileLayout l = inspectBytes(text, "act.txt");
  ASSERT_EQ(l.curves.size(), 1u);
  const TCurveChannels& ch = l.curves[0].channels;
  EXPECT_EQ(ch.load.column, 3);
  EXPECT_EQ(ch.load.runnerUp, 2);
  EXPECT_TRUE(ch.load.contested);
  EXPECT_EQ(ch.depth.column, 5);
  EXPECT_EQ(ch.depth.runnerUp, 4);
  const TSuggestion s = suggestSettings(l);
  EXPECT_TRUE(s.missing.empty());
  int named = 0;
  for (const std::string& w : s.warnings) {
    if (w.find("--set load_column=2") != std::string::npos ||
        w.find("--set depth_column=4") != std::string::npos) {
      ++named;
    }
  }
  EXPECT_EQ(named, 2) << ::testing::PrintToString(s.warnings);
  const std::string report = inspectionReport(l, s);
  EXPECT_NE(report.find("runner-up column 2 \"Indent Act. Load (mN)\""), std::string::npos)
      << report;
  const nlohmann::json j = nlohmann::json::parse(inspectionJson(l, s));
  EXPECT_EQ(j["curves"][0]["channels"]["load"]["column"], 3);
  EXPECT_EQ(j["curves"][0]["channels"]["load"]["runner_up"]["column"], 2);
  EXPECT_FALSE(j["curves"][0]["channels"]["load"]["evidence"].get<std::string>().empty());
}

struct ChoiceCase {
  const char* name;
  std::string titles;  // tab-separated, units in the titles or in the units row
  std::string units;   // a units row below the titles; "" none
  // One character per column: t time, l load, d depth, L a load beside it (raw, set, an
  // oscillation's), D a depth beside it (raw, uncorrected, a contact depth), s a stiffness,
  // n a segment number, x a path rising along the scratch, f a friction force, m a ratio, h the
  // time of a hold.
  std::string columns;
  TMeasurementKind kind;
  int load, depth, time, path;  // 0: the channel is left open
};

std::string choiceTable(const ChoiceCase& aCase) {
  std::ostringstream o;
  o << aCase.titles << '\n';
  if (!aCase.units.empty()) o << aCase.units << '\n';
  const std::vector<Row> rows = indentation(50, 8, 600);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const double k = static_cast<double>(i);
    for (size_t c = 0; c < aCase.columns.size(); ++c) {
      if (c > 0) o << '\t';
      switch (aCase.columns[c]) {
        case 't':
          o << r.time;
          break;
        case 'l':
          o << r.load;
          break;
        case 'd':
          o << r.depth;
          break;
        case 'L':
          o << r.load * 0.04 + 0.3 + 0.001 * k;
          break;
        case 'D':
          o << r.depth * 0.75 + 0.1 * k;
          break;
        case 's':
          o << 1000 + 50 * r.load;
          break;
        case 'n':
          o << (i < 20 ? 1 : i < 30 ? 2 : 3);
          break;
        case 'x':
          o << 0.05 * k;
          break;
        case 'h':
          o << std::max(0.0, r.time - 10);
          break;
        case 'f':
          o << 0.3 * r.load + 0.01 * k;
          break;
        default:
          o << 0.3 + 0.01 * static_cast<double>(i % 7);
          break;
      }
    }
    o << '\n';
  }
  return o.str();
}

// Among several columns of one quantity the measured value on the sample is taken: an
// oscillation's amplitude, a set value, a contact depth or a depth before its drift was taken
// off lose to it, in the words of the languages known; where the units stand after a slash, in
// braces or in a row of their own the choice is the same.
TEST(EvidenceInspection, OneColumnAmongSeveralOfAQuantity) {
  const ChoiceCase cases[] = {
      {"harmonic values beside the quasi-static ones",
       "Time (s)\tLoad (mN)\tDisplacement (nm)\tHarmonic Load (mN)\t"
       "Harmonic Displacement (nm)\tStiffness (N/m)",
       "", "tldLDs", TMeasurementKind::indentation, 2, 3, 1, 0},
      {"dynamic load beside the load", "Time/s\tDynamic Load/mN\tLoad/mN\tDepth/nm", "", "tLld",
       TMeasurementKind::indentation, 3, 4, 1, 0},
      {"a contact depth beside the depth", "t {s}\tF {mN}\tDepth {nm}\tContact Depth {nm}", "",
       "tldD", TMeasurementKind::indentation, 2, 3, 1, 0},
      {"the depth with its drift taken off",
       "Time (s)\tLoad (mN)\tDepth (nm)\tDepth Drift Corrected (nm)", "", "tlDd",
       TMeasurementKind::indentation, 2, 4, 1, 0},
      {"German set and actual value", "Zeit [s]\tKraft Soll [mN]\tKraft Ist [mN]\tTiefe [nm]", "",
       "tLld", TMeasurementKind::indentation, 3, 4, 1, 0},
      {"French set value", "Temps (s)\tCharge consigne (mN)\tCharge (mN)\tProfondeur (nm)", "",
       "tLld", TMeasurementKind::indentation, 3, 4, 1, 0},
      {"continuous stiffness columns with a units row",
       "Segment\tRaw Load\tLoad On Sample\tTime On Sample\tRaw Displacement\t"
       "Displacement Into Surface\tHarmonic Contact Stiffness\tHardness\tModulus",
       "\tmN\tmN\ts\tnm\tnm\tN/m\tGPa\tGPa", "nLltDdsmm", TMeasurementKind::indentation, 3, 6, 4,
       0},
      {"a scratch's position as its path",
       "Time (s)\tPosition (mm)\tNormal Force (mN)\tFriction Force (mN)\tFriction Coefficient", "",
       "txlfm", TMeasurementKind::scratch, 3, 0, 1, 2},
      {"a scratch's x position as its path",
       "Time (s)\tX Position (um)\tFn (mN)\tFriction (mN)\tCOF", "", "txlfm",
       TMeasurementKind::scratch, 3, 0, 1, 2},
      {"a load cell beside the load", "Time (s)\tLoad Cell (mN)\tLoad (mN)\tDepth (nm)", "", "tLld",
       TMeasurementKind::indentation, 3, 4, 1, 0},
      {"a hold's time before the test's time", "Hold Time (s)\tTime (s)\tLoad (mN)\tDepth (nm)", "",
       "htld", TMeasurementKind::indentation, 3, 4, 2, 0},
      {"a scratch's lateral displacement as its path",
       "Time (s)\tNormal Force (uN)\tLateral Force (uN)\tNormal Displacement (nm)\t"
       "Lateral Displacement (um)",
       "", "tlfdx", TMeasurementKind::scratch, 2, 0, 1, 5},
      // Nothing tells a displacement from a depth: the user chooses.
      {"displacement and depth", "Time (s)\tLoad (mN)\tDisplacement (nm)\tDepth (nm)", "", "tlDd",
       TMeasurementKind::indentation, 2, 0, 1, 0},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspectBytes(choiceTable(c), "choice.txt");
    EXPECT_EQ(l.measurement, c.kind);
    ASSERT_EQ(l.curves.size(), 1u);
    const TCurveChannels& ch = l.curves[0].channels;
    EXPECT_EQ(ch.load.column, c.load);
    if (c.kind == TMeasurementKind::indentation) {
      EXPECT_EQ(ch.depth.column, c.depth);
    }
    EXPECT_EQ(ch.time.column, c.time);
    EXPECT_EQ(ch.path.column, c.path);
    const TSuggestion s = suggestSettings(l);
    EXPECT_EQ(s.missing.empty(), c.load > 0 && (c.depth > 0 || c.path > 0))
        << ::testing::PrintToString(s.missing);
  }
}

// Where the evidence does not tell two columns apart, the channel is unknown and the user asked;
// a constant column is no channel.
TEST(EvidenceInspection, ColumnsAlikeLeaveTheChannelUnknown) {
  const TFileLayout alike = inspectBytes("Time (s)\tLoad A (mN)\tLoad B (mN)\tDepth (nm)\n" +
                                             table(indentation(30, 4, 200), "tlld", '\t'),
                                         "alike.txt");
  ASSERT_EQ(alike.curves.size(), 1u);
  EXPECT_EQ(alike.curves[0].channels.load.column, 0);
  const TSuggestion s = suggestSettings(alike);
  ASSERT_EQ(s.missing.size(), 1u);
  EXPECT_NE(s.missing[0].find("columns 2 and 3"), std::string::npos) << s.missing[0];

  // Two times alike: the first, with the other named in a warning.
  const TFileLayout times = inspectBytes("Time (s)\tTest Time (s)\tLoad (mN)\tDepth (nm)\n" +
                                             table(indentation(30, 4, 200), "ttld", '\t'),
                                         "times.txt");
  ASSERT_EQ(times.curves.size(), 1u);
  EXPECT_EQ(times.curves[0].channels.time.column, 1);
  EXPECT_EQ(times.curves[0].channels.time.runnerUp, 2);
  const TSuggestion ts = suggestSettings(times);
  EXPECT_TRUE(ts.missing.empty());
  ASSERT_EQ(ts.warnings.size(), 1u);
  EXPECT_NE(ts.warnings[0].find("--set time_column=2"), std::string::npos) << ts.warnings[0];

  const TFileLayout constant =
      inspectBytes("Time (s)\tLoad (mN)\tDepth (nm)\n1\t5\t10\n2\t5\t20\n3\t5\t30\n", "c.txt");
  EXPECT_EQ(constant.measurement, TMeasurementKind::unknown);
}

// Columns that tie by their titles and units (no word names them) are told apart by what their
// data do: the force that rises steadily is the load, not the flat or noisy one; the length that
// rises with the load is the depth, not a gap that falls or an absolute position that barely
// moves. Columns that behave alike stay undecided.
TEST(EvidenceInspection, BehaviourBreaksTiesOfOneDimension) {
  using TColumn = std::function<double(const Row&, int)>;
  const TColumn time = [](const Row& r, int) { return r.time; };
  const TColumn load = [](const Row& r, int) { return r.load; };
  const TColumn depth = [](const Row& r, int) { return r.depth; };
  const TColumn noise = [](const Row&, int i) { return 0.02 + 0.01 * ((i * 7919) % 13 - 6) / 6; };
  const TColumn gap = [](const Row& r, int) { return 5000 - 2 * r.depth; };
  const TColumn stage = [](const Row& r, int) { return 120000 + r.depth; };
  const TColumn crosshead = [](const Row& r, int) { return 3 * r.depth + 1; };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, TColumn>> columns;
    int load, depth;       // expected columns; 0 undecided
    const char* evidence;  // part of the decided channel's evidence
  };
  const Case cases[] = {
      {"signal and noise force",
       {{"c1 (s)", time}, {"c2 (mN)", noise}, {"c3 (mN)", load}, {"c4 (nm)", depth}},
       3,
       4,
       "column 2 is flat or only noise"},
      {"depth and gap",
       {{"c1 (s)", time}, {"c2 (mN)", load}, {"c3 (nm)", gap}, {"c4 (nm)", depth}},
       2,
       4,
       "column 3 falls as the load rises (a gap)"},
      {"absolute stage position and displacement",
       {{"c1 (s)", time}, {"c2 (mN)", load}, {"c3 (nm)", stage}, {"c4 (nm)", depth}},
       2,
       4,
       "column 3 barely moves against its level (an absolute position)"},
      {"two lengths rising with the load",
       {{"c1 (s)", time}, {"c2 (mN)", load}, {"c3 (nm)", crosshead}, {"c4 (nm)", depth}},
       2,
       0,
       "columns 3 and 4 fit alike"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (size_t k = 0; k < c.columns.size(); ++k) text += (k ? "\t" : "") + c.columns[k].first;
    text += "\n";
    const std::vector<Row> rows = indentation(60, 4, 200);
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t k = 0; k < c.columns.size(); ++k) {
        text += (k ? "\t" : "") + std::to_string(c.columns[k].second(rows[i], static_cast<int>(i)));
      }
      text += "\n";
    }
    const TFileLayout layout = inspectBytes(text, "tie.txt");
    ASSERT_EQ(layout.curves.size(), 1u);
    const TCurveChannels& ch = layout.curves[0].channels;
    EXPECT_EQ(ch.load.column, c.load) << ch.load.evidence;
    EXPECT_EQ(ch.depth.column, c.depth) << ch.depth.evidence;
    const TChannel& decided = c.load == 3 ? ch.load : ch.depth;
    EXPECT_NE(decided.evidence.find(c.evidence), std::string::npos) << decided.evidence;
    if (c.depth != 0 && c.load != 0) {
      // The runner-up is named, so that the user can take it.
      const TSuggestion s = suggestSettings(layout);
      EXPECT_TRUE(s.missing.empty());
      const std::string key = c.load == 3 ? "--set load_column=2" : "--set depth_column=3";
      EXPECT_TRUE(std::any_of(s.warnings.begin(), s.warnings.end(), [&](const std::string& w) {
        return w.find(key) != std::string::npos;
      }));
    }
  }
}

struct KindCase {
  const char* name;
  std::string header;  // lines above the titles
  std::string titles;  // tab-separated
  bool fallsBack;      // the force rises and falls back (else a ramp)
  TMeasurementKind kind;
};

// The measurement is decided from the whole file: indentation words above the table make "Fn"
// and "Pd" an indentation's load and depth; without them, a normal force without path or lateral
// force is one only where it rises and falls back; names no list holds count by their units when
// the data's shape fits.
TEST(EvidenceInspection, MeasurementFromTheWholeFile) {
  const KindCase cases[] = {
      {"Fn Pd under Indentation", "Indentation\n", "Fn [uN]\tPd [nm]\tTime [s]", false,
       TMeasurementKind::indentation},
      {"Fn Pd falling back", "", "Fn [uN]\tPd [nm]\tTime [s]", true, TMeasurementKind::indentation},
      {"Fn Pd ramp", "", "Fn [uN]\tPd [nm]\tTime [s]", false, TMeasurementKind::unknown},
      {"Fn Pd under Scratch", "Scratch test\n", "Fn [uN]\tPd [nm]\tTime [s]", true,
       TMeasurementKind::unknown},
      {"units alone", "", "Kanal A (nN)\tKanal B (\xC2\xB5m)\tKanal C (s)", true,
       TMeasurementKind::indentation},
      {"units alone, ramp", "", "Kanal A (nN)\tKanal B (\xC2\xB5m)\tKanal C (s)", false,
       TMeasurementKind::unknown},
      {"German words", "", "Kraft (nN)\tTiefe (\xC2\xB5m)\tZeit (s)", false,
       TMeasurementKind::indentation},
      {"Chinese words", "",
       "\xE8\xBD\xBD\xE8\x8D\xB7 (mN)\t\xE6\xB7\xB1\xE5\xBA\xA6 (nm)\t"
       "\xE6\x97\xB6\xE9\x97\xB4 (s)",
       false, TMeasurementKind::indentation},
      {"X Y pairs with units", "", "Y (mN)\tX (nm)\tTime (s)", true, TMeasurementKind::indentation},
      {"X Y pairs without units", "", "Y\tX\tTime", true, TMeasurementKind::unknown},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows = indentation(40, 8, 500);
    if (!c.fallsBack) {
      for (size_t i = 0; i < rows.size(); ++i) rows[i].load = 0.2 * static_cast<double>(i + 1);
    }
    const TFileLayout l =
        inspectBytes(c.header + c.titles + "\n" + table(rows, "ldt", '\t'), "kind.txt");
    EXPECT_EQ(l.measurement, c.kind);
    if (c.kind == TMeasurementKind::indentation) {
      ASSERT_EQ(l.curves.size(), 1u);
      EXPECT_EQ(l.curves[0].channels.load.column, 1);
      EXPECT_EQ(l.curves[0].channels.depth.column, 2);
      EXPECT_EQ(l.curves[0].channels.time.column, 3);
      EXPECT_TRUE(suggestSettings(l).missing.empty());
    }
  }
}

struct LayoutCase {
  const char* name;
  std::string text;
  size_t curves;
  int load, depth, time;  // columns of the first curve
  std::vector<long> points;
};

std::string commented() {
  return "// ==========================\n// 2024-11-04, 16:59:17\n// Indentation\n"
         "// Index [#]\tTime [s]\tForce A [uN]\tDisplacement [um]\n"
         "// ==========================\n" +
         table(indentation(30, 50, 0.4), "tld", '\t', "1");
}

std::string fixedWidth() {
  std::ostringstream o;
  o << "    Time [s]      Load [mN]    Depth [nm]\n";
  for (const Row& r : indentation(25, 3, 150)) {
    char line[80];
    std::snprintf(line, sizeof line, "%12.3f %14.5f %13.4f\n", r.time, r.load, r.depth);
    o << line;
  }
  return o.str();
}

std::string stacked(const std::string& aCounterTitle) {
  std::string text = aCounterTitle + "\tTime (s)\tLoad (mN)\tDepth (nm)\n";
  double t0 = 0;
  for (int k = 1; k <= 3; ++k) {
    const auto rows = indentation(20 + 5 * k, k, 100.0 * k, t0);
    text += table(rows, "tld", '\t', std::to_string(k));
    t0 = rows.back().time + 1;  // the time runs on
  }
  return text;
}

// One measurement whose time starts again with each segment (loading, hold, unloading).
std::string segmentTime() {
  std::vector<Row> rows = indentation(40, 3, 200);
  const int starts[] = {0, 16, 24};
  for (int s = 0; s < 3; ++s) {
    const int end = s + 1 < 3 ? starts[s + 1] : 40;
    for (int i = starts[s]; i < end; ++i) rows[static_cast<size_t>(i)].time = 0.5 * (i - starts[s]);
  }
  return "Segment Time (s)\tLoad (mN)\tDepth (nm)\n" + table(rows, "tld", '\t');
}

// The time as clock text ("0:01:05") before the load and depth.
std::string clockTime() {
  std::ostringstream o;
  o << "Time\tLoad (mN)\tDepth (nm)\n";
  int second = 0;
  for (const Row& r : indentation(30, 2, 120)) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d", second / 3600, second / 60 % 60,
                  second % 60);
    o << clock << '\t' << r.load << '\t' << r.depth << '\n';
    second += 7;
  }
  return o.str();
}

std::string padded(const std::string& aTitles = "Depth (nm)\tLoad (mN)\tDepth (nm)\tLoad (mN)") {
  const auto a = indentation(30, 4, 250), b = indentation(18, 2, 120);
  std::ostringstream o;
  o << aTitles << "\n";
  for (size_t i = 0; i < a.size(); ++i) {
    const Row& r = b[std::min(i, b.size() - 1)];
    o << a[i].depth << '\t' << a[i].load << '\t' << r.depth << '\t' << r.load << '\n';
  }
  return o.str();
}

TEST(EvidenceInspection, LayoutsByTheirGeneralShape) {
  const LayoutCase cases[] = {
      {"titles in a comment header above a rule line", commented(), 1, 3, 4, 2, {30}},
      // Titles holding blanks above fixed-width columns; the data indented by blanks starts
      // with an empty column, as the conversion counts it.
      {"fixed-width titles with blanks", fixedWidth(), 1, 3, 4, 2, {25}},
      {"units line below the titles",
       "Time;Load;Depth\n[s];[mN];[nm]\n" + table(indentation(20, 1, 90), "tld", ';'),
       1,
       2,
       3,
       1,
       {20}},
      {"measurements told apart by a counter", stacked("Test No"), 3, 3, 4, 2, {25, 30, 35}},
      {"a segment column splits no measurement", stacked("Segment"), 1, 3, 4, 2, {90}},
      {"a time of each segment splits no measurement", segmentTime(), 1, 2, 3, 1, {40}},
      {"measurements stacked, the time starting again",
       "Time (s)\tLoad (mN)\tDepth (nm)\n" + table(indentation(20, 1, 50), "tld", '\t') +
           table(indentation(26, 2, 80), "tld", '\t'),
       2,
       2,
       3,
       1,
       {20, 26}},
      {"pairs without time, padded by the last row", padded(), 2, 2, 1, 0, {30, 18}},
      // A column of clock texts is no channel; the rows stay data.
      {"the time as clock text", clockTime(), 1, 2, 3, 0, {30}},
      {"pairs named by specimen",
       padded("S1 Depth (nm)\tS1 Load (mN)\tS2 Depth (nm)\tS2 Load (mN)"),
       2,
       2,
       1,
       0,
       {30, 18}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileLayout l = inspectBytes(c.text, "layout.txt");
    EXPECT_EQ(l.measurement, TMeasurementKind::indentation);
    ASSERT_EQ(l.curves.size(), c.curves);
    const TCurveChannels& ch = l.curves[0].channels;
    EXPECT_EQ(ch.load.column, c.load);
    EXPECT_EQ(ch.depth.column, c.depth);
    EXPECT_EQ(ch.time.column, c.time);
    for (size_t k = 0; k < c.curves && k < c.points.size(); ++k) {
      EXPECT_EQ(l.curves[k].pointCount, c.points[k]) << "curve " << k + 1;
    }
    const TSuggestion s = suggestSettings(l);
    EXPECT_TRUE(s.missing.empty()) << ::testing::PrintToString(s.missing);
    EXPECT_EQ(tableOf(l, l.curves[0]).columns.at(static_cast<size_t>(c.load) - 1).quantity,
              TQuantity::load);
  }
}

// Clock texts in a data row: hours or minutes and two-digit parts, nothing else.
TEST(EvidenceInspection, ClockTexts) {
  const std::pair<const char*, bool> cases[] = {
      {"0:01", true},    {"1:02:03", true}, {"12:30:05.25", true}, {" 0:00:00 ", true},
      {"1:2", false},    {"1:02:", false},  {"1:02:03:04", false}, {"12:30 PM", false},
      {"1234", false},   {":30", false},    {"1:02.", false},      {"2024-11-04", false},
      {"1000:00", false}};
  for (const auto& [text, clock] : cases) {
    EXPECT_EQ(isClockText(text), clock) << text;
  }
}

// A long file whose head shows only the first measurement of a counter column is inspected
// whole before it is converted, so that the measurements further down are found.
TEST(EvidenceInspection, CounterBeyondTheHeadOfALongFile) {
  test::TempDir dir;
  std::string text = "Indent No\tTime (s)\tLoad (mN)\tDepth (nm)\n";
  double t0 = 0;
  for (int k = 1; k <= 3; ++k) {
    const auto rows = indentation(6000, k, 300.0 * k, t0);
    text += table(rows, "tld", '\t', std::to_string(k));
    t0 = rows.back().time + 1;
  }
  ASSERT_GT(text.size(), 300000u);
  const auto path = dir.path() / "long.txt";
  test::writeFile(path, text);
  const TFileLayout l = inspectBeforeConversion(path.string(), false);
  EXPECT_EQ(l.separation, TCurveSeparation::counter);
  ASSERT_EQ(l.curves.size(), 3u);
  EXPECT_EQ(l.curves[2].lastLine, 18001);
}

// Results stated in the forms exports write, and whether every curve states its own.
TEST(EvidenceInspection, StatedResultLines) {
  const char* forms[] = {
      "HIT=\t42.484\tMPa\nEIT=\t120.5\tGPa\n", "HIT = 42.484 MPa\nEIT = 120.5 GPa\n",
      "HIT=42.484MPa\nEIT=120.5GPa\n",         "HIT [MPa] = 42.484\nEIT [GPa] = 120.5\n",
      "HIT\t42.484\tMPa\nEIT\t120.5\tGPa\n",   "HIT\t[MPa]\t42.484\nEIT\t[GPa]\t120.5\n"};
  const std::string data =
      "Time (s)\tLoad (mN)\tDepth (nm)\n" + table(indentation(20, 2, 100), "tld", '\t');
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    const TFileLayout one = inspectBytes(std::string("Indent 1\n") + form + data, "r.txt");
    ASSERT_EQ(one.curves.size(), 1u);
    const auto& results = one.curves[0].results;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].quantity, TQuantity::hardness);
    EXPECT_DOUBLE_EQ(results[0].value, 42.484);
    EXPECT_EQ(results[0].unit.name, "MPa");
    EXPECT_EQ(results[1].quantity, TQuantity::effectiveModulus);
    EXPECT_TRUE(everyCurveStatesResults(one));
    // A second block that states nothing: the typed results are needed for it.
    const TFileLayout two =
        inspectBytes(std::string("Indent 1\n") + form + data + "\nIndent 2\n" + data, "r2.txt");
    ASSERT_EQ(two.curves.size(), 2u);
    EXPECT_FALSE(everyCurveStatesResults(two));
  }
  // A stated count or a date is no result.
  const TFileLayout none =
      inspectBytes("Number of Points = 20\nDate = 2024-11-04\n" + data, "n.txt");
  ASSERT_EQ(none.curves.size(), 1u);
  EXPECT_TRUE(none.curves[0].results.empty());
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// Known by their units alone, a force that rises steadily and then holds, with a length that
// rises with it, is an indentation whose load holds (a creep test); a force and a length that
// ramp to the last row are none.
TEST(EvidenceInspection, HoldingLoadByUnitsAloneIsAnIndentation) {
  struct Case {
    const char* name;
    int rampRows;  // rows of the rise; the load holds after it
    TMeasurementKind kind;
  } cases[] = {
      {"rise and hold", 20, TMeasurementKind::indentation},
      {"ramp to the end", 60, TMeasurementKind::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "Kanal C (s)\tKanal A (mN)\tKanal B (nm)\n";
    for (int i = 0; i < 60; ++i) {
      const bool rising = i < c.rampRows;
      const double load = rising ? 0.2 * i : 0.2 * c.rampRows;
      const double depth = rising ? 10.0 * i : 10.0 * c.rampRows + 0.8 * (i - c.rampRows);
      text += std::to_string(0.5 * i) + "\t" + std::to_string(load) + "\t" + std::to_string(depth) +
              "\n";
    }
    const TFileLayout layout = inspectBytes(text, "creep.txt");
    EXPECT_EQ(layout.measurement, c.kind);
    if (c.kind == TMeasurementKind::indentation) {
      ASSERT_EQ(layout.curves.size(), 1u);
      EXPECT_EQ(layout.curves[0].channels.load.column, 2);
      EXPECT_EQ(layout.curves[0].channels.depth.column, 3);
    }
  }
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// An averaged curve beside its standard deviations: the mean columns are the channels, each
// spread named as the runner-up with why it lost.
TEST(EvidenceInspection, AveragedCurveBesideItsSpread) {
  const char* const spreads[] = {"SD", "Std", "Stdev", "Standardabweichung", "Error"};
  for (const char* spread : spreads) {
    SCOPED_TRACE(spread);
    const std::string titles = std::string("Time (s)\tLoad ") + spread + " (mN)\tMean Load (mN)\t" +
                               "Mean Depth (nm)\tDepth " + spread + " (nm)\n";
    std::string text = titles;
    for (const Row& r : indentation(30, 4, 200)) {
      text += std::to_string(r.time) + "\t" + std::to_string(0.01 * r.load + 0.001) + "\t" +
              std::to_string(r.load) + "\t" + std::to_string(r.depth) + "\t" +
              std::to_string(0.02 * r.depth + 0.1) + "\n";
    }
    const TFileLayout layout = inspectBytes(text, "avg.txt");
    ASSERT_EQ(layout.curves.size(), 1u);
    const TCurveChannels& ch = layout.curves[0].channels;
    EXPECT_EQ(ch.load.column, 3);
    EXPECT_EQ(ch.load.runnerUp, 2);
    EXPECT_NE(ch.load.runnerUpReason.find("spread of averaged values"), std::string::npos)
        << ch.load.runnerUpReason;
    EXPECT_EQ(ch.depth.column, 4);
    EXPECT_EQ(ch.depth.runnerUp, 5);
  }
}

}  // namespace
}  // namespace kvt
