// SPDX-License-Identifier: GPL-3.0-or-later
// Curves of a table: channels, splitting at empty rows, side-by-side column groups.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "inspect/inspectionParts.h"
#include "inspect/titleRecognition.h"

namespace kvt {

namespace {

TChannel channelOf(const TTableInfo& aTable, int aColumn) {
  TChannel ch;
  ch.column = aColumn;
  if (aColumn >= 1 && static_cast<size_t>(aColumn) <= aTable.columns.size()) {
    ch.unit = aTable.columns[static_cast<size_t>(aColumn) - 1].unit;
  }
  return ch;
}

// "Load 3" -> ("load", 3), "X_Depth_2" -> ("x_depth", 2); number 0 when the title ends in none.
std::pair<std::string, int> numberedName(const std::string& aTitle) {
  const std::string name = splitTitle(aTitle).name;
  size_t end = name.size();
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  if (start == end || start == 0 || end - start > 6) return {name, 0};
  const char before = name[start - 1];
  if (before != ' ' && before != '_' && before != '-') return {name, 0};
  std::string base = name.substr(0, start - 1);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {base, std::stoi(name.substr(start, end - start))};
}

std::vector<std::string> lowerWords(const std::string& aText) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : aText) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c >= 0x80) {
      cur += static_cast<char>(std::tolower(c));
    } else if (!cur.empty()) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The stated rule that prefers one of two columns fitting a channel: the load on the sample
// over the load of an actuator, spring or load cell or a raw signal; the displacement into the
// surface over a raw, piezo or drive displacement; a measured value over a commanded one; the
// quasi-static value over an oscillation's (harmonic, amplitude, phase) and over a depth derived
// from it (contact, plastic, elastic depth); the test's time over a hold's or segment's. Words
// of the languages known ("Soll", "Ist",
// "consigne", "brut").
// Returns +1 for the words of a sample value, -1 for those of an instrument's part, 0 neither.
int preference(const std::string& aTitle, std::string& aWhy) {
  static const char* const kDemoted[] = {
      "act",        "actuator",  "raw",       "spring",   "piezo",    "motor",       "cantilever",
      "drive",      "command",   "commanded", "set",      "setpoint", "target",      "nominal",
      "programmed", "requested", "desired",   "frame",    "loadcell", "uncorrected", "stage",
      "coil",       "voltage",   "signal",    "sensor",   "aux",      "auxiliary",   "roh",
      "soll",       "sollwert",  "vorgabe",   "consigne", "brut",     "brute",       "consigna",
      "bruto",      "grezzo",    "cell"};
  static const char* const kDerived[] = {"harmonic", "dynamic",     "amplitude",
                                         "phase",    "oscillation", "rms",
                                         "contact",  "plastic",     "elastic"};
  // A time of one part of the measurement (a hold, a segment, a step) beside the test's time.
  static const char* const kPart[] = {"hold", "dwell", "segment", "step", "cycle"};
  // The spread of averaged values beside their mean: a standard deviation or error is no value.
  static const char* const kSpread[] = {"std",
                                        "stdev",
                                        "sd",
                                        "deviation",
                                        "stddev",
                                        "sem",
                                        "error",
                                        "err",
                                        "uncertainty",
                                        "sigma",
                                        "spread",
                                        "abweichung",
                                        "standardabweichung",
                                        "streuung",
                                        "fehler",
                                        "\xC3\xA9"
                                        "cart",
                                        "ecart",
                                        "desviaci\xC3\xB3n",
                                        "desviacion"};
  static const char* const kPromoted[] = {"sample",
                                          "surface",
                                          "measured",
                                          "corrected",
                                          "indent",
                                          "indentation",
                                          "actual",
                                          "specimen",
                                          "true",
                                          "net",
                                          "ist",
                                          "istwert",
                                          "mesur\xC3\xA9",
                                          "mesur\xC3\xA9"
                                          "e",
                                          "medido",
                                          "medida"};
  const std::vector<std::string> w = lowerWords(splitTitle(aTitle).name);
  for (const std::string& word : w) {
    for (const char* d : kDemoted) {
      if (word == d) {
        aWhy = "\"" + word + "\" names an instrument's part, a set value or a raw signal";
        return -1;
      }
    }
    for (const char* d : kPart) {
      if (word == d) {
        aWhy = "\"" + word + "\" names one part of the measurement";
        return -1;
      }
    }
    for (const char* d : kSpread) {
      if (word == d) {
        aWhy = "\"" + word + "\" names the spread of averaged values, not a value";
        return -1;
      }
    }
    for (const char* d : kDerived) {
      if (word == d) {
        aWhy = "\"" + word + "\" names an oscillation's value or one derived from the curve";
        return -1;
      }
    }
  }
  for (const std::string& word : w) {
    for (const char* p : kPromoted) {
      if (word == p) {
        aWhy = "\"" + word + "\" names the value on the sample";
        return 1;
      }
    }
  }
  return 0;
}

enum class TRole { load, depth, time, lateral, postScan, path };

// The quantities a role takes, best first: the tier is the index.
std::vector<TQuantity> roleQuantities(TRole aRole, TMeasurementKind aKind) {
  const bool scratch = aKind == TMeasurementKind::scratch;
  switch (aRole) {
    case TRole::load:
      return scratch ? std::vector<TQuantity>{TQuantity::normalForce, TQuantity::load}
                     : std::vector<TQuantity>{TQuantity::load, TQuantity::normalForce};
    case TRole::depth:
      return scratch ? std::vector<TQuantity>{TQuantity::penetrationDepth, TQuantity::depth}
                     : std::vector<TQuantity>{TQuantity::depth, TQuantity::penetrationDepth};
    case TRole::time:
      return {TQuantity::time};
    case TRole::lateral:
      return {TQuantity::lateralForce};
    case TRole::postScan:
      return {TQuantity::postScan};
    case TRole::path:
      // A scratch runs along x: its x position is its path where no column names one.
      return scratch ? std::vector<TQuantity>{TQuantity::path, TQuantity::xPosition}
                     : std::vector<TQuantity>{TQuantity::path};
  }
  return {};
}

// The weights of a candidate's score, strongest first: the title's evidence (a word over a
// symbol over a unit alone) outweighs the quantity's tier (a load over a normal force for an
// indentation), which outweighs the preference rule (a sample's value over an instrument's
// part); a constant column drops below every other.
constexpr int kEvidenceWeight = 100;
constexpr int kTierWeight = 10;
constexpr int kPreferenceWeight = 5;
constexpr int kConstantPenalty = 1000;

struct TCandidate {
  int column = 0;
  int weight = 0;
  int score = 0;
  std::string why;
};

// ---- what the data do: evidence that breaks a tie of titles and units ----

// Rows of the table's sample, their values by column - 1 (NaN where none).
using TSample = std::vector<std::vector<double>>;

// Behaviour thresholds. A depth follows the load over the loading part (correlation of at
// least kFollows); a gap falls as the load rises (kFollows below zero); an absolute position
// moves less than kAbsoluteRange of its level; a load rises at least kLoadRise of its size
// from the first value to its largest.
constexpr double kFollows = 0.5;
constexpr double kAbsoluteRange = 0.02;
constexpr double kLoadRise = 0.2;
// A signal travels its range a few times (up and down, a hold, a few cycles); noise travels it
// at nearly every sampled row. A column whose travel exceeds kSignalTravel times its range is
// noise.
constexpr double kSignalTravel = 8;
constexpr size_t kMinimumPairs = 4;

double sampleValue(const TSample& aSample, size_t aRow, int aColumn) {
  const std::vector<double>& row = aSample[aRow];
  return aColumn >= 1 && static_cast<size_t>(aColumn) <= row.size()
             ? row[static_cast<size_t>(aColumn) - 1]
             : std::nan("");
}

// The sample row of a column's largest value (the end of a load's loading part).
size_t rowOfMaximum(const TSample& aSample, int aColumn) {
  size_t best = 0;
  double max = -HUGE_VAL;
  for (size_t r = 0; r < aSample.size(); ++r) {
    const double v = sampleValue(aSample, r, aColumn);
    if (!std::isnan(v) && v > max) {
      max = v;
      best = r;
    }
  }
  return best;
}

// Pearson's correlation of two columns over the sample rows [0, aLastRow]; NaN when too few
// pairs or either is constant there.
double correlation(const TSample& aSample, int aA, int aB, size_t aLastRow) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  size_t n = 0;
  for (size_t r = 0; r <= aLastRow && r < aSample.size(); ++r) {
    const double a = sampleValue(aSample, r, aA), b = sampleValue(aSample, r, aB);
    if (std::isnan(a) || std::isnan(b)) continue;
    sa += a;
    sb += b;
    saa += a * a;
    sbb += b * b;
    sab += a * b;
    ++n;
  }
  if (n < kMinimumPairs) return std::nan("");
  const double cov = sab - sa * sb / static_cast<double>(n);
  const double va = saa - sa * sa / static_cast<double>(n);
  const double vb = sbb - sb * sb / static_cast<double>(n);
  if (va <= 0 || vb <= 0) return std::nan("");
  return cov / std::sqrt(va * vb);
}

// The range of a column against its level (its largest magnitude); NaN without values.
double relativeRange(const TSample& aSample, int aColumn) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (size_t r = 0; r < aSample.size(); ++r) {
    const double v = sampleValue(aSample, r, aColumn);
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > hi) return std::nan("");
  const double level = std::max(std::fabs(lo), std::fabs(hi));
  return level > 0 ? (hi - lo) / level : 0;
}

// What a candidate does, in words, and whether it behaves as the role's channel.
struct TBehaviour {
  bool fits = false;
  std::string what;  // "rises with the load", "falls as the load rises", ...
};

// A force column carries the test's signal when it rises from its first value to a largest
// one inside the column by a good part of its size, steadily (it follows the row order up to
// there), and does not only scatter around one level.
TBehaviour loadBehaviour(const TSample& aSample, const TColumnInfo& aColumn) {
  TBehaviour b;
  const size_t top = rowOfMaximum(aSample, aColumn.number);
  double first = std::nan(""), lo = HUGE_VAL, hi = -HUGE_VAL, steady = 0;
  size_t n = 0;
  double sr = 0, sv = 0, srr = 0, svv = 0, srv = 0;
  for (size_t r = 0; r < aSample.size(); ++r) {
    const double v = sampleValue(aSample, r, aColumn.number);
    if (std::isnan(v)) continue;
    if (std::isnan(first)) first = v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (r > top) continue;
    const double x = static_cast<double>(r);
    sr += x;
    sv += v;
    srr += x * x;
    svv += v * v;
    srv += x * v;
    ++n;
  }
  if (n >= kMinimumPairs) {
    const double dn = static_cast<double>(n);
    const double vr = srr - sr * sr / dn, vv = svv - sv * sv / dn;
    if (vr > 0 && vv > 0) steady = (srv - sr * sv / dn) / std::sqrt(vr * vv);
  }
  const double size = std::max(std::fabs(lo), std::fabs(hi));
  const bool rises = !std::isnan(first) && size > 0 && hi - first >= kLoadRise * size;
  // The travel: the sum of the steps between sampled rows.
  double travel = 0, last = std::nan("");
  for (size_t r = 0; r < aSample.size(); ++r) {
    const double v = sampleValue(aSample, r, aColumn.number);
    if (std::isnan(v)) continue;
    if (!std::isnan(last)) travel += std::fabs(v - last);
    last = v;
  }
  const bool noisy = !(hi > lo) || travel > kSignalTravel * (hi - lo);
  b.fits = rises && steady >= kFollows && !noisy;
  b.what = b.fits ? "rises steadily to its largest value" : "is flat or only noise";
  return b;
}

// A length column is the depth when it rises with the load over the loading part, and is no
// absolute position (a large offset it barely moves from).
TBehaviour depthBehaviour(const TSample& aSample, const TColumnInfo& aColumn, int aLoadColumn) {
  TBehaviour b;
  const double r =
      correlation(aSample, aColumn.number, aLoadColumn, rowOfMaximum(aSample, aLoadColumn));
  const double range = relativeRange(aSample, aColumn.number);
  if (!std::isnan(range) && range < kAbsoluteRange) {
    b.what = "barely moves against its level (an absolute position)";
  } else if (std::isnan(r)) {
    b.what = "does not follow the load";
  } else if (r >= kFollows) {
    b.fits = true;
    b.what = "rises with the load";
  } else if (r <= -kFollows) {
    b.what = "falls as the load rises (a gap)";
  } else {
    b.what = "does not follow the load";
  }
  return b;
}

// Candidates of a load or depth whose titles and units tie (the best score shared): the one
// whose data behave as the channel wins when it is the only one, with what each does as the
// reason ("column 3 rises with the load; column 4 falls as the load rises (a gap)") and the
// first other one as the runner-up, contested so that the user is told.
bool tieBrokenByBehaviour(const TTableInfo& aTable, const std::vector<TCandidate>& aCandidates,
                          TRole aRole, const TSample* aSample, int aLoadColumn,
                          TChannel& aChannel) {
  if (aSample == nullptr || aSample->size() < kMinimumPairs) return false;
  if (aRole != TRole::load && (aRole != TRole::depth || aLoadColumn < 1)) return false;
  const int top = aCandidates.front().score;
  std::vector<std::pair<const TCandidate*, TBehaviour>> tied;
  for (const TCandidate& c : aCandidates) {
    if (c.score != top) break;
    const TColumnInfo& info = aTable.columns[static_cast<size_t>(c.column) - 1];
    tied.emplace_back(&c, aRole == TRole::load ? loadBehaviour(*aSample, info)
                                               : depthBehaviour(*aSample, info, aLoadColumn));
  }
  const auto fitting =
      std::count_if(tied.begin(), tied.end(), [](const auto& t) { return t.second.fits; });
  if (fitting != 1) return false;
  const auto winner =
      std::find_if(tied.begin(), tied.end(), [](const auto& t) { return t.second.fits; });
  const auto other = winner == tied.begin() ? tied.begin() + 1 : tied.begin();
  std::string reason;
  for (const auto& [candidate, behaviour] : tied) {
    reason += (reason.empty() ? "" : "; ") + std::string("column ") +
              std::to_string(candidate->column) + " " + behaviour.what;
  }
  aChannel = channelOf(aTable, winner->first->column);
  aChannel.evidence = winner->first->why + "; " + reason;
  aChannel.runnerUp = other->first->column;
  aChannel.runnerUpTitle = aTable.columns[static_cast<size_t>(other->first->column) - 1].title;
  aChannel.runnerUpReason = other->first->why + "; it " + other->second.what;
  aChannel.contested = true;
  return true;
}

// The column of a role among aFirst..aLast, weighed: the title's evidence (a word or symbol
// over a unit alone), the quantity's tier, the preference rule, and the data's shape (a
// constant column is no channel; a time never decreases but where a measurement restarts it).
// aExclude: columns taken by roles chosen before.
TChannel chooseColumn(const TTableInfo& aTable, int aFirst, int aLast, TRole aRole,
                      TMeasurementKind aKind, const std::vector<int>& aExclude,
                      const TSample* aSample, int aLoadColumn) {
  const std::vector<TQuantity> quantities = roleQuantities(aRole, aKind);
  std::vector<TCandidate> candidates;
  for (const TColumnInfo& c : aTable.columns) {
    if (c.number < aFirst || c.number > aLast) continue;
    if (std::find(aExclude.begin(), aExclude.end(), c.number) != aExclude.end()) continue;
    const auto tier = std::find(quantities.begin(), quantities.end(), c.quantity);
    if (tier == quantities.end() || c.evidenceWeight == 0) continue;
    // A time never decreases, but where a measurement restarts it.
    if (aRole == TRole::time && c.points > 0 && c.decreases * 10 > c.points) continue;
    TCandidate k;
    k.column = c.number;
    k.weight = c.evidenceWeight;
    std::string rule;
    const int pref = preference(c.title, rule);
    k.score = c.evidenceWeight * kEvidenceWeight -
              static_cast<int>(tier - quantities.begin()) * kTierWeight + pref * kPreferenceWeight;
    k.why = c.evidence;
    if (!rule.empty()) k.why += "; " + rule;
    if (c.constant) {
      // A constant column is no channel; it is named as a runner-up only.
      k.score -= kConstantPenalty;
      k.weight = 0;
      k.why += "; constant";
    }
    candidates.push_back(std::move(k));
  }
  TChannel ch;
  if (candidates.empty()) return ch;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.score > b.score; });
  const TCandidate& best = candidates.front();
  if (best.weight == 0) {
    ch.runnerUp = best.column;
    ch.runnerUpTitle = aTable.columns[static_cast<size_t>(best.column) - 1].title;
    ch.runnerUpReason = best.why;
    ch.evidence = "no column but a constant one";
    return ch;
  }
  ch = channelOf(aTable, best.column);
  ch.evidence = best.why;
  if (candidates.size() >= 2) {
    const TCandidate& second = candidates[1];
    ch.runnerUp = second.column;
    ch.runnerUpTitle = aTable.columns[static_cast<size_t>(second.column) - 1].title;
    ch.runnerUpReason = second.why;
    ch.contested = second.weight >= 2 && best.weight >= 2;
    if (second.score == best.score && aRole == TRole::time) {
      // Two times alike: the first in the file, the other named.
      ch.contested = true;
      ch.evidence += "; the first of two time columns";
    } else if (second.score == best.score &&
               tieBrokenByBehaviour(aTable, candidates, aRole, aSample, aLoadColumn, ch)) {
      return ch;
    } else if (second.score == best.score) {
      // Nothing tells the two apart: the channel is left for the user to choose.
      TChannel unknown;
      unknown.runnerUp = second.column;
      unknown.runnerUpTitle = ch.runnerUpTitle;
      unknown.evidence = "columns " + std::to_string(best.column) + " and " +
                         std::to_string(second.column) + " fit alike";
      unknown.contested = true;
      return unknown;
    }
  }
  return ch;
}

bool hasQuantity(const TTableInfo& aTable, int aFirst, int aLast, TQuantity aQuantity,
                 int aMinimumWeight) {
  for (const TColumnInfo& c : aTable.columns) {
    if (c.number >= aFirst && c.number <= aLast && c.quantity == aQuantity &&
        c.evidenceWeight >= aMinimumWeight && !c.constant) {
      return true;
    }
  }
  return false;
}

// A column that may count measurements: untitled, or titled as an index or number of a test
// ("Index", "Test No", "Indent #", "Nr."), never as a segment, phase or cycle of one.
bool counterTitle(const TTableInfo& aTable, int aColumn) {
  if (aColumn < 1 || static_cast<size_t>(aColumn) > aTable.columns.size()) return false;
  const TColumnInfo& c = aTable.columns[static_cast<size_t>(aColumn) - 1];
  if (c.quantity != TQuantity::unknown) return false;
  const std::vector<std::string> w = lowerWords(c.title);
  static const char* const kPart[] = {"segment", "phase",  "step", "cycle",  "zyklus", "stage",
                                      "stufe",   "marker", "flag", "status", "mode"};
  for (const std::string& word : w) {
    for (const char* p : kPart) {
      if (word.find(p) != std::string::npos) return false;
    }
  }
  return true;
}

}  // namespace

TMeasurementKind tableMeasurement(const TTableInfo& aTable, int aFirstColumn, int aLastColumn,
                                  TMeasurementKind aHint, const TSample* aSample) {
  auto has = [&](TQuantity q, int w) {
    return hasQuantity(aTable, aFirstColumn, aLastColumn, q, w);
  };
  const bool load = has(TQuantity::load, 2), normal = has(TQuantity::normalForce, 2);
  const bool depth = has(TQuantity::depth, 2), pen = has(TQuantity::penetrationDepth, 2);
  const bool lateral = has(TQuantity::lateralForce, 2), path = has(TQuantity::path, 2);
  const bool force = load || normal;
  if (aHint == TMeasurementKind::scratch && force && (path || lateral)) {
    return TMeasurementKind::scratch;
  }
  if (aHint == TMeasurementKind::indentation && force && (depth || pen)) {
    return TMeasurementKind::indentation;
  }
  if (lateral || (normal && path) || (path && load && !depth)) return TMeasurementKind::scratch;
  if (load && (depth || pen)) return TMeasurementKind::indentation;
  // A normal force and a depth without path or lateral force: an indentation where the load
  // rises to its maximum and falls back.
  const auto fallsBack = [&](TQuantity q, int w) {
    for (const TColumnInfo& c : aTable.columns) {
      if (c.number >= aFirstColumn && c.number <= aLastColumn && c.quantity == q &&
          c.evidenceWeight >= w && c.risesAndFallsBack) {
        return true;
      }
    }
    return false;
  };
  if (aHint != TMeasurementKind::scratch && normal && (depth || pen) &&
      fallsBack(TQuantity::normalForce, 2)) {
    return TMeasurementKind::indentation;
  }
  // A force and a length known by their units alone: an indentation when the force rises and
  // falls back and a length peaks with it (within a third of the rows: a hold between).
  if (aHint == TMeasurementKind::scratch) return TMeasurementKind::unknown;
  for (const TColumnInfo& f : aTable.columns) {
    if (f.number < aFirstColumn || f.number > aLastColumn || !f.risesAndFallsBack ||
        f.evidenceWeight < 1 ||
        (f.quantity != TQuantity::load && f.quantity != TQuantity::normalForce)) {
      continue;
    }
    for (const TColumnInfo& d : aTable.columns) {
      if (d.number < aFirstColumn || d.number > aLastColumn || d.constant || d.evidenceWeight < 1 ||
          (d.quantity != TQuantity::depth && d.quantity != TQuantity::penetrationDepth)) {
        continue;
      }
      if (std::labs(d.maximumRow - f.maximumRow) * 3 <= std::max(f.points, d.points)) {
        return TMeasurementKind::indentation;
      }
    }
  }
  // The force rises steadily and then holds or falls (its largest value before the last fifth
  // of the rows), a length rising with it: an indentation whose load holds or relaxes.
  if (aSample == nullptr) return TMeasurementKind::unknown;
  for (const TColumnInfo& f : aTable.columns) {
    if (f.number < aFirstColumn || f.number > aLastColumn || f.evidenceWeight < 1 || f.constant ||
        (f.quantity != TQuantity::load && f.quantity != TQuantity::normalForce) ||
        f.maximumRow * 5 > f.points * 4 || !loadBehaviour(*aSample, f).fits) {
      continue;
    }
    for (const TColumnInfo& d : aTable.columns) {
      if (d.number < aFirstColumn || d.number > aLastColumn || d.constant || d.evidenceWeight < 1 ||
          (d.quantity != TQuantity::depth && d.quantity != TQuantity::penetrationDepth)) {
        continue;
      }
      if (depthBehaviour(*aSample, d, f.number).fits) return TMeasurementKind::indentation;
    }
  }
  return TMeasurementKind::unknown;
}

TMeasurementKind measurementHint(const std::vector<std::string>& aLines) {
  // Parts of words (lower case) and whole words.
  static const char* const kIndentationParts[] = {
      "indentation",
      "indentaci",
      "indentazion",
      "indenta\xC3\xA7",
      "eindring",
      "eindruck",
      "oliver",
      "pharr",
      "h\xC3\xA4rtepr",
      "microhardness",
      "nanohardness",
      "\xE5\x8E\x8B\xE7\x97\x95",                           // 压痕
      "\xE6\x8A\xBC\xE8\xBE\xBC",                           // 押込
      "\xE3\x82\xA4\xE3\x83\xB3\xE3\x83\x87\xE3\x83\xB3"};  // インデン
  static const char* const kIndentationWords[] = {"hit", "eit", "er", "hmax", "o&p"};
  static const char* const kScratchParts[] = {
      "scratch",
      "ritztest",
      "ritzpr",
      "rayure",
      "rayado",
      "graffiatura",
      "riscamento",
      "\xE5\x88\x92\xE7\x97\x95",                                       // 划痕
      "\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xA9\xE3\x83\x83\xE3\x83\x81"};  // スクラッチ
  int indentation = 0, scratch = 0;
  for (const std::string& line : aLines) {
    std::string low(line);
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* p : kIndentationParts) indentation += low.find(p) != std::string::npos;
    for (const char* p : kScratchParts) scratch += low.find(p) != std::string::npos;
    // A stated result: the word first on its line, followed by a value.
    const std::vector<std::string> w = lowerWords(line);
    if (w.size() >= 2) {
      for (const char* k : kIndentationWords) indentation += w.front() == k;
    }
  }
  if (indentation > 0 && scratch == 0) return TMeasurementKind::indentation;
  if (scratch > 0 && indentation == 0) return TMeasurementKind::scratch;
  return TMeasurementKind::unknown;
}

TCurveChannels pickChannels(const TTableInfo& aTable, int aFirst, int aLast, TMeasurementKind aKind,
                            const TSample* aSample) {
  TCurveChannels ch;
  std::vector<int> taken;
  auto pick = [&](TRole aRole) {
    TChannel c = chooseColumn(aTable, aFirst, aLast, aRole, aKind, taken, aSample, ch.load.column);
    if (c.column > 0) taken.push_back(c.column);
    return c;
  };
  ch.load = pick(TRole::load);
  if (aKind == TMeasurementKind::scratch) {
    ch.path = pick(TRole::path);
    ch.lateralLoad = pick(TRole::lateral);
    ch.postScan = pick(TRole::postScan);
    ch.depth = pick(TRole::depth);
  } else {
    ch.depth = pick(TRole::depth);
  }
  ch.time = pick(TRole::time);
  return ch;
}

int possibleCounterColumn(const TBuiltTable& aTable, const TCurveChannels& aChannels) {
  for (size_t k = 0; k < aTable.counterRuns.size(); ++k) {
    const int column = static_cast<int>(k) + 1;
    if (!aTable.counterRuns[k].empty() && column != aChannels.load.column &&
        column != aChannels.depth.column && column != aChannels.time.column &&
        counterTitle(aTable.info, column)) {
      return column;
    }
  }
  return 0;
}

namespace {

// The pieces of a table between the drops of aColumn; none unless each holds at least five rows.
std::vector<TRestartPiece> piecesBetweenDrops(const TTableInfo& aInfo,
                                              const TColumnShape& aColumn) {
  std::vector<TRestartPiece> pieces;
  long first = aInfo.firstDataLine, rowsBefore = 0;
  for (const TColumnShape::TDrop& d : aColumn.drops) {
    pieces.push_back({first, d.line - 1, d.rowsBefore - rowsBefore});
    first = d.line;
    rowsBefore = d.rowsBefore;
  }
  pieces.push_back({first, aInfo.lastDataLine, aInfo.pointCount - rowsBefore});
  const bool longEnough = std::all_of(pieces.begin(), pieces.end(),
                                      [](const TRestartPiece& p) { return p.points >= 5; });
  return longEnough ? pieces : std::vector<TRestartPiece>();
}

}  // namespace

std::vector<TRestartPiece> untitledRestarts(const TBuiltTable& aTable, int& aTimeColumn) {
  const TTableInfo& info = aTable.info;
  aTimeColumn = 0;
  if (aTable.segments.size() != 1) return {};
  const size_t tracked = std::min<size_t>(aTable.shapes.size(), kCounterTracked);
  for (size_t time = 0; time < tracked; ++time) {
    const TColumnShape& t = aTable.shapes[time];
    if (t.drops.empty() || t.drops.size() >= TColumnShape::kMaxDrops || t.increases == 0) continue;
    const double nearStart = t.minimum + (t.maximum - t.minimum) / 20;
    for (size_t other = 0; other < tracked; ++other) {
      const TColumnShape& f = aTable.shapes[other];
      if (other == time || !(f.maximum > f.minimum)) continue;
      const double low = f.minimum + (f.maximum - f.minimum) / 3;
      const auto lowAt = [&](const std::vector<double>& aRow) {
        return other < aRow.size() && !std::isnan(aRow[other]) && aRow[other] <= low;
      };
      const bool restarts =
          std::all_of(t.drops.begin(), t.drops.end(), [&](const TColumnShape::TDrop& d) {
            return d.value <= nearStart && lowAt(d.before) && lowAt(d.after);
          });
      if (!restarts) continue;
      std::vector<TRestartPiece> pieces = piecesBetweenDrops(info, t);
      if (!pieces.empty()) {
        aTimeColumn = static_cast<int>(time) + 1;
        return pieces;
      }
    }
  }
  return {};
}

std::vector<TCurveInfo> curvesOfTable(const TBuiltTable& aTable, int aTableIndex,
                                      TMeasurementKind aKind, TCurveSeparation& aSeparation,
                                      std::vector<std::string>& aNotes) {
  const TTableInfo& info = aTable.info;
  const int width = static_cast<int>(info.columns.size());
  std::vector<TCurveInfo> curves;
  auto makeCurve = [&](long aFirstLine, long aLastLine, long aPoints, int aFirstCol, int aLastCol) {
    TCurveInfo c;
    c.table = aTableIndex;
    c.sheet = info.sheet;
    c.firstLine = aFirstLine;
    c.lastLine = aLastLine;
    c.pointCount = aPoints;
    c.firstColumn = aFirstCol;
    c.lastColumn = aLastCol;
    c.channels = pickChannels(info, aFirstCol, aLastCol, aKind, &aTable.sampleRows);
    return c;
  };

  // A group of side-by-side columns ends where its values last change: curves of different
  // lengths are padded to the longest by repeating their last row, which is no part of them.
  auto groupCurve = [&](int aFirstCol, int aLastCol) {
    long lastLine = 0, rows = 0;
    for (int col = aFirstCol; col <= aLastCol; ++col) {
      if (col < 1 || static_cast<size_t>(col) > aTable.shapes.size()) continue;
      const TColumnShape& s = aTable.shapes[static_cast<size_t>(col) - 1];
      if (s.points == 0) continue;
      lastLine = std::max(lastLine, s.lastChangeLine);
      rows = std::max(rows, s.rowsAtLastChange);
    }
    if (lastLine == 0 || lastLine >= info.lastDataLine || aTable.segments.size() > 1) {
      return makeCurve(info.firstDataLine, info.lastDataLine, info.pointCount, aFirstCol, aLastCol);
    }
    return makeCurve(info.firstDataLine, lastLine, rows, aFirstCol, aLastCol);
  };
  auto notePadding = [&] {
    bool padded = false;
    for (const TCurveInfo& c : curves) padded = padded || c.lastLine < info.lastDataLine;
    aNotes.push_back(padded ? "columns side by side; a curve ends where its values last change "
                              "(rows repeating its last one are padding)"
                            : "columns side by side: each group's point count is the table's "
                              "row count");
  };

  // Side-by-side groups of numbered columns ("Depth 1", "Load 1", "Depth 2", ...).
  std::map<int, std::vector<std::pair<std::string, int>>> groups;
  bool allNumbered = true;
  for (const TColumnInfo& c : info.columns) {
    if (c.title.empty()) continue;
    const auto [base, number] = numberedName(c.title);
    if (number == 0) {
      allNumbered = false;
      break;
    }
    groups[number].push_back({base, c.number});
  }
  if (allNumbered && groups.size() >= 2) {
    bool same = true;
    auto bases = [](const std::vector<std::pair<std::string, int>>& g) {
      std::vector<std::string> b;
      for (const auto& e : g) b.push_back(e.first);
      std::sort(b.begin(), b.end());
      return b;
    };
    const auto firstBases = bases(groups.begin()->second);
    for (const auto& [n, g] : groups) same = same && bases(g) == firstBases && g.size() >= 2;
    if (same) {
      for (const auto& [n, g] : groups) {
        int lo = width, hi = 1;
        for (const auto& e : g) {
          lo = std::min(lo, e.second);
          hi = std::max(hi, e.second);
        }
        if (tableMeasurement(info, lo, hi, aKind, &aTable.sampleRows) == TMeasurementKind::unknown)
          continue;
        TCurveInfo c = groupCurve(lo, hi);
        c.name = "Curve " + std::to_string(curves.size() + 1);
        curves.push_back(std::move(c));
      }
      if (curves.size() >= 2) {
        aSeparation = TCurveSeparation::columnGroups;
        notePadding();
        return curves;
      }
      curves.clear();
    }
  }

  // Groups of columns whose titles repeat without numbers ("Depth (nm)", "Load (mN)", "Depth
  // (nm)", "Load (mN)"), or whose channels do under names of their own ("S1 Depth (nm)", "S1
  // Load (mN)", "S2 Depth (nm)", ...): the shortest period whose every group holds a curve.
  std::vector<std::string> titles;
  for (const TColumnInfo& c : info.columns) {
    const bool channel = c.evidenceWeight > 0 && dimensionOf(c.quantity) != TDimension::none &&
                         dimensionOf(c.quantity) != TDimension::pressure &&
                         dimensionOf(c.quantity) != TDimension::area;
    titles.push_back(channel ? "\x01" + std::string(quantityName(c.quantity)) + " " + c.unit.name
                             : splitTitle(c.title).name);
  }
  while (!titles.empty() && titles.back().empty()) titles.pop_back();
  // Untitled columns in front (data indented by blanks) belong to no group.
  int skipped = 0;
  while (skipped < static_cast<int>(titles.size()) && titles[static_cast<size_t>(skipped)].empty())
    ++skipped;
  titles.erase(titles.begin(), titles.begin() + skipped);
  const int titled = static_cast<int>(titles.size());
  // Groups may be parted by untitled columns ("Time", "Load", "Depth", "", "Time", ...): the
  // last group then lacks its trailing blank ones.
  for (int period = 2; period <= (titled + 1) / 2; ++period) {
    const int groupCount = (titled + period - 1) / period;
    bool repeats = true;
    for (int i = period; i < groupCount * period && repeats; ++i) {
      repeats = i < titled ? titles[i] == titles[i % period] : titles[i % period].empty();
    }
    if (!repeats) continue;
    for (int lo = skipped + 1; lo <= skipped + titled; lo += period) {
      const int hi = std::min(lo + period - 1, skipped + titled);
      if (tableMeasurement(info, lo, hi, aKind, &aTable.sampleRows) == TMeasurementKind::unknown)
        break;
      TCurveInfo c = groupCurve(lo, hi);
      c.name = "Curve " + std::to_string(curves.size() + 1);
      curves.push_back(std::move(c));
    }
    if (static_cast<int>(curves.size()) == groupCount) {
      aSeparation = TCurveSeparation::columnGroups;
      notePadding();
      return curves;
    }
    curves.clear();
    break;
  }

  const TCurveChannels whole = pickChannels(info, 1, width, aKind, &aTable.sampleRows);
  // Measurements stacked in one table and told apart only by a counter column: whole numbers
  // that step up, each run long, and the load rising and falling back within every run.
  if (aKind == TMeasurementKind::indentation && whole.load.column >= 1 &&
      whole.load.column <= kCounterTracked) {
    const size_t load = static_cast<size_t>(whole.load.column - 1);
    for (size_t k = 0; k < aTable.counterRuns.size(); ++k) {
      const std::vector<TCounterRun>& runs = aTable.counterRuns[k];
      const int column = static_cast<int>(k) + 1;
      if (runs.size() < 2 || column == whole.load.column || column == whole.depth.column ||
          column == whole.time.column || !counterTitle(info, column)) {
        continue;
      }
      const bool measurements = std::all_of(runs.begin(), runs.end(), [&](const TCounterRun& r) {
        if (r.points < 5 || load >= r.maximum.size()) return false;
        const double first = r.first[load], last = r.last[load], top = r.maximum[load];
        return !std::isnan(top) && top > first && top - last >= (top - first) / 3;
      });
      if (!measurements) continue;
      for (const TCounterRun& r : runs) {
        curves.push_back(makeCurve(r.firstLine, r.lastLine, r.points, 1, width));
      }
      aSeparation = TCurveSeparation::counter;
      aNotes.push_back("column " + std::to_string(column) + " \"" + info.columns[k].title +
                       "\" counts the measurements: one curve each");
      return curves;
    }
  }

  // One curve per piece between the drops of aColumn, when every piece holds at least five rows;
  // the curves go to `curves`, with a note naming aWhat.
  auto splitAtDrops = [&](const TColumnShape& aColumn, const char* aWhat) {
    const std::vector<TRestartPiece> pieces = piecesBetweenDrops(info, aColumn);
    if (pieces.empty()) return false;
    curves.clear();
    for (const TRestartPiece& p : pieces) {
      curves.push_back(makeCurve(p.firstLine, p.lastLine, p.points, 1, width));
    }
    aSeparation = TCurveSeparation::restarts;
    aNotes.push_back(
        std::string("the ") + aWhat + " starts again " + std::to_string(aColumn.drops.size()) +
        (aColumn.drops.size() == 1 ? " time" : " times") + " within the data: one curve each");
    return true;
  };

  // Measurements stacked in one run of data, the time starting again for each: a new curve
  // where the time drops back to its smallest values (within a twentieth of its range) while
  // the load is low on both sides (a third of its largest value at most). A time of the
  // segments of one measurement restarts where the load is high.
  // Runs between empty rows whose time goes on are parts of one run here.
  const bool timeGoesOnAcrossRuns = [&] {
    if (whole.time.column < 1 || whole.time.column > 32) return false;
    const size_t k = static_cast<size_t>(whole.time.column - 1);
    for (size_t i = 1; i < aTable.segments.size(); ++i) {
      const TDataSegment& before = aTable.segments[i - 1];
      const TDataSegment& after = aTable.segments[i];
      if (k >= before.last.size() || k >= after.first.size() || std::isnan(before.last[k]) ||
          std::isnan(after.first[k]) || after.first[k] < before.last[k]) {
        return false;
      }
    }
    return true;
  }();
  if (timeGoesOnAcrossRuns && whole.time.column >= 1 && whole.load.column >= 1 &&
      whole.load.column <= kCounterTracked &&
      static_cast<size_t>(whole.time.column) <= aTable.shapes.size() &&
      static_cast<size_t>(whole.load.column) <= aTable.shapes.size()) {
    const TColumnShape& t = aTable.shapes[static_cast<size_t>(whole.time.column) - 1];
    const TColumnShape& f = aTable.shapes[static_cast<size_t>(whole.load.column) - 1];
    const size_t load = static_cast<size_t>(whole.load.column) - 1;
    const double nearStart = t.minimum + (t.maximum - t.minimum) / 20;
    const double low = f.minimum + (f.maximum - f.minimum) / 3;
    const auto lowLoad = [&](const std::vector<double>& aRow) {
      return load < aRow.size() && !std::isnan(aRow[load]) && aRow[load] <= low;
    };
    const bool restarts =
        !t.drops.empty() && t.drops.size() < TColumnShape::kMaxDrops &&
        std::all_of(t.drops.begin(), t.drops.end(), [&](const TColumnShape::TDrop& d) {
          return d.value <= nearStart && lowLoad(d.before) && lowLoad(d.after);
        });
    if (restarts && splitAtDrops(t, "time")) return curves;
  }

  // Scratches stacked in one run of data: the path drops back to its start (within a twentieth
  // of its range) where a scratch starts again, each piece at least five rows.
  if (aKind == TMeasurementKind::scratch && aTable.segments.size() == 1 && whole.path.column >= 1 &&
      whole.path.column <= kCounterTracked &&
      static_cast<size_t>(whole.path.column) <= aTable.shapes.size()) {
    const TColumnShape& p = aTable.shapes[static_cast<size_t>(whole.path.column) - 1];
    const double nearStart = p.minimum + (p.maximum - p.minimum) / 20;
    const bool restarts =
        !p.drops.empty() && p.drops.size() < TColumnShape::kMaxDrops && p.maximum > p.minimum &&
        std::all_of(p.drops.begin(), p.drops.end(),
                    [&](const TColumnShape::TDrop& d) { return d.value <= nearStart; });
    if (restarts && splitAtDrops(p, "path")) return curves;
  }

  // Runs of data between empty rows: a new curve where the time starts again below the last
  // time of the run before.
  const int time = whole.time.column;
  if (aTable.segments.size() > 1) {
    if (time == 0 || time > 32) {
      aNotes.push_back(
          "empty lines inside the data and no time column to tell load segments from curves: "
          "read as one curve");
    } else {
      const size_t k = static_cast<size_t>(time - 1);
      long start = aTable.segments.front().firstLine, points = 0;
      long end = start;
      double lastTime = std::nan("");
      for (const TDataSegment& s : aTable.segments) {
        const double firstTime = k < s.first.size() ? s.first[k] : std::nan("");
        if (points > 0 && !std::isnan(firstTime) && !std::isnan(lastTime) && firstTime < lastTime) {
          curves.push_back(makeCurve(start, end, points, 1, width));
          start = s.firstLine;
          points = 0;
        }
        points += s.points;
        end = s.lastLine;
        if (k < s.last.size() && !std::isnan(s.last[k])) lastTime = s.last[k];
      }
      curves.push_back(makeCurve(start, end, points, 1, width));
      if (curves.size() > 1) {
        aSeparation = TCurveSeparation::emptyLines;
        return curves;
      }
      curves.clear();
    }
  }
  curves.push_back(makeCurve(info.firstDataLine, info.lastDataLine, info.pointCount, 1, width));
  aSeparation = TCurveSeparation::single;
  return curves;
}

}  // namespace kvt
