// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/inspectCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <new>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "cli/cliOptions.h"
#include "cli/settingsKeys.h"
#include "curvefiles/textFileAccess.h"
#include "inspect/titleRecognition.h"
#include "model/exceptions.h"
#include "model/numberText.h"
#include "modes/fileNameUtil.h"
#include "modes/panelSettings.h"
#include "modes/panelValues.h"

namespace kvt {

namespace {

using nlohmann::ordered_json;

// Columns listed per table in the readable report.
constexpr size_t kReportedColumns = 60;

// Whether aText is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& aText) {
  // i stands on the first byte of a sequence at the top of each pass. The lead byte sets how many
  // continuation bytes follow (extra) and gives the top bits of value.
  size_t i = 0;
  while (i < aText.size()) {
    const auto c = static_cast<unsigned char>(aText[i]);
    size_t extra = 0;
    std::uint32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms. From
      // 0xC2 on, a two-byte value is at least 0x02 << 6 = 0x80, so the range check after the loop
      // needs no case for extra == 1.
      extra = 1;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      value = c & 0x07;
    } else {
      // A continuation byte without a lead, 0xC0, 0xC1 or a byte above 0xF4 cannot start a
      // sequence.
      return false;
    }
    // The last byte of the sequence must lie inside the text, or the loop below would read past
    // it. A lone C3 at the end of a one-byte text gives 0 + 1 >= 1 and is refused.
    if (i + extra >= aText.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(aText[i + k]);
      // Each following byte must have the form 10xxxxxx; its lower six bits are appended to value.
      // C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      if ((d & 0xC0) != 0x80) return false;
      value = (value << 6) | (d & 0x3F);
    }
    // The lead byte alone does not exclude these cases, so the decoded value is tested: E0 80 80
    // decodes to 0, an overlong form, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to
    // 0x110000, past the last code point.
    if ((extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (extra == 3 && (value < 0x10000 || value > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// The word stands both in the readable report and in the JSON, so changing one here changes the
// JSON output too. A separator outside the four cases gives "unknown".
std::string separatorName(char aSeparator) {
  switch (aSeparator) {
    case '\t':
      return "tab";
    case ';':
      return "semicolon";
    case ',':
      return "comma";
    case ' ':
      return "blank";
    default:
      return "unknown";
  }
}

// As with separatorName, both outputs use this word; a mark other than point or comma gives
// "unknown".
std::string decimalName(char aMark) {
  if (aMark == '.') return "point";
  if (aMark == ',') return "comma";
  return "unknown";
}

std::string unitSourceName(TUnitSource aSource) {
  switch (aSource) {
    case TUnitSource::none:
      return "";
    case TUnitSource::title:
      return "title";
    case TUnitSource::unitsRow:
      return "units row";
    case TUnitSource::blockText:
      return "block text";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so a
  // compiler can warn when a new enumerator gets no case.
  return "";
}

// Both words must stay plurals that end in a single s: inspectionReport drops the last letter to
// get "row" or "line".
std::string lineWord(const TFileLayout& aLayout) {
  return aLayout.kind == TInspectedKind::workbook ? "rows" : "lines";
}

// A text of the file (a title, a sheet's name) on one line of the report.
std::string shown(const std::string& aText) { return controlsEscaped(aText, true); }

// Cuts a text to aMax display characters (UTF-8 aware enough for a report).
std::string clip(const std::string& aText, size_t aMax) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls on the
  // first byte of a character and never inside one. clip("abcd", 3) stops at i = 3 and gives
  // "abc..."; the dots come on top of aMax, and a text of exactly aMax characters stays whole.
  size_t chars = 0;
  for (size_t i = 0; i < aText.size(); ++i) {
    if ((static_cast<unsigned char>(aText[i]) & 0xC0) != 0x80) {
      if (chars == aMax) return aText.substr(0, i) + "...";
      ++chars;
    }
  }
  return aText;
}

// Counts UTF-8 characters by skipping continuation bytes, as clip does, so a two-byte letter takes
// one place. Padding by size() instead would shift the columns after every such letter. Wide and
// combining characters count as one each.
size_t displayWidth(const std::string& aText) {
  size_t n = 0;
  for (char c : aText) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string pad(const std::string& aText, size_t aWidth) {
  const size_t w = displayWidth(aText);
  // A text that fills or exceeds its column still gets one blank, so neighbouring columns never
  // run together. pad("load", 14) adds 10 blanks; a text of 14 or more adds one.
  return w >= aWidth ? aText + " " : aText + std::string(aWidth - w, ' ');
}

// Short form for the curve table, such as "5 (mN)". Columns count from 1, and 0 means that no
// column was found for the channel.
std::string channelText(const TChannel& aChannel) {
  if (aChannel.column == 0) return "-";
  std::string t = std::to_string(aChannel.column);
  if (!aChannel.unit.name.empty()) t += " (" + aChannel.unit.name + ")";
  return t;
}

// No unit at all becomes null. A unit of dimension "other" keeps its name and panel index but gets
// no exponent or factor, so a reader of the JSON must not expect these two keys in every unit
// object.
ordered_json unitJson(const TUnit& aUnit) {
  if (aUnit.dimension == TDimension::none) return nullptr;
  ordered_json j;
  j["name"] = aUnit.name;
  if (aUnit.dimension != TDimension::other) {
    j["exponent"] = aUnit.exponent;
    j["to_base"] = aUnit.toBase;
  }
  j["panel_index"] = aUnit.panelIndex;
  return j;
}

ordered_json channelJson(const TChannel& aChannel) {
  // Null only when there is neither a column nor a runner-up. A channel without a column but with
  // a runner-up still gives an object, with "column" null, so that its evidence and the other
  // candidate are not lost.
  if (aChannel.column == 0 && aChannel.runnerUp == 0) return nullptr;
  ordered_json j;
  j["column"] = aChannel.column == 0 ? ordered_json(nullptr) : ordered_json(aChannel.column);
  j["unit"] = unitJson(aChannel.unit);
  j["evidence"] = aChannel.evidence;
  if (aChannel.runnerUp != 0) {
    // A braced list whose elements are all pairs led by a string becomes a JSON object, not an
    // array of arrays. An element of another form added here would turn the whole value into an
    // array.
    j["runner_up"] = {{"column", aChannel.runnerUp},
                      {"title", aChannel.runnerUpTitle},
                      {"evidence", aChannel.runnerUpReason},
                      {"contested", aChannel.contested}};
  } else {
    j["runner_up"] = nullptr;
  }
  return j;
}

// "    load        column 5 "Indent Load": word "Indent Load", unit mN; runner-up column 4 ..."
void channelLines(std::ostream& aOut, const TTableInfo* aTable, const TCurveChannels& aChannels,
                  bool aScratch) {
  // A scratch measurement names its first two channels differently. The entries point into
  // aChannels, which outlives the loop.
  const std::pair<const char*, const TChannel*> all[] = {
      {aScratch ? "normal force" : "load", &aChannels.load},
      {aScratch ? "pen. depth" : "depth", &aChannels.depth},
      {"time", &aChannels.time},
      {"lateral force", &aChannels.lateralLoad},
      {"path", &aChannels.path},
      {"post scan", &aChannels.postScan}};
  for (const auto& [name, ch] : all) {
    // The same test as in channelJson: a channel with nothing to tell gets no line, while one that
    // has only a runner-up is listed as unknown together with that candidate.
    if (ch->column == 0 && ch->runnerUp == 0) continue;
    std::string line = "    " + pad(name, 14);
    if (ch->column == 0) {
      line += "unknown: " + ch->evidence;
    } else {
      std::string title;
      // ch->column counts from 1 and the vector from 0, hence the bound with <= and the - 1 below.
      // Without a table, or with a column beyond it, the line leaves out the title.
      if (aTable != nullptr && static_cast<size_t>(ch->column) <= aTable->columns.size()) {
        title = aTable->columns[static_cast<size_t>(ch->column) - 1].title;
      }
      line += "column " + std::to_string(ch->column) + (title.empty() ? "" : " \"" + title + "\"") +
              ": " + (ch->evidence.empty() ? "-" : ch->evidence);
    }
    if (ch->runnerUp != 0) {
      line += "; runner-up column " + std::to_string(ch->runnerUp) + " \"" + ch->runnerUpTitle +
              "\"" + (ch->runnerUpReason.empty() ? "" : " (" + ch->runnerUpReason + ")");
    }
    aOut << line << "\n";
  }
}

// Tables whose columns the report lists: the first curve's, the summary's and those of curves
// whose titles differ from the first curve's; every table when no curve is recognised.
std::vector<bool> detailedTables(const TFileLayout& aLayout) {
  // With no curves every flag starts true and the loop below does nothing; otherwise all start
  // false and only the chosen tables are switched on. The result has one flag per table, in the
  // order of aLayout.tables.
  std::vector<bool> detailed(aLayout.tables.size(), aLayout.curves.empty());
  // Indexes the tables without a check of its own, so it may be called only with table numbers
  // that have passed the range test in the loop below.
  auto titles = [&](int aTable) {
    std::vector<std::string> t;
    for (const TColumnInfo& c : aLayout.tables[static_cast<size_t>(aTable)].columns) {
      t.push_back(c.title);
    }
    return t;
  };
  const TCurveInfo* first = nullptr;
  for (const TCurveInfo& c : aLayout.curves) {
    // Curves without a valid table are skipped. This also means that "first" is the first curve
    // with a usable table, which need not be the first curve of the layout.
    if (c.table < 0 || static_cast<size_t>(c.table) >= aLayout.tables.size()) continue;
    if (first == nullptr) {
      first = &c;
      detailed[static_cast<size_t>(c.table)] = true;
    } else if (titles(c.table) != titles(first->table)) {
      detailed[static_cast<size_t>(c.table)] = true;
    }
  }
  if (aLayout.series && !aLayout.series->summarySheet.empty()) {
    for (size_t t = 0; t < aLayout.tables.size(); ++t) {
      // Only the first table on the summary sheet is chosen; the loop then ends.
      if (aLayout.tables[t].sheet == aLayout.series->summarySheet) {
        detailed[t] = true;
        break;
      }
    }
  }
  return detailed;
}

}  // namespace

// The text is gathered in a string stream and escaped as a whole on return. Both return paths must
// keep that step, since names and messages are written into the stream in several places without
// escaping of their own.
std::string inspectionReport(const TFileLayout& aLayout, const TSuggestion& aSuggestion) {
  std::ostringstream o;
  o << nameAsLine(aLayout.path) << "\n";
  // An input that was not inspected gets its name and the reason only; none of the suggestion is
  // shown.
  if (aLayout.kind == TInspectedKind::unknown) {
    o << "  not inspected: " << aLayout.problem << "\n";
    return controlsEscaped(o.str());
  }
  o << "  kind: " << kindName(aLayout.kind);
  if (aLayout.kind == TInspectedKind::text) {
    o << ", " << aLayout.encoding << ", separator " << separatorName(aLayout.separator)
      << ", decimal " << decimalName(aLayout.decimalMark) << ", line ends "
      << lineEndsName(aLayout.lineEnds) << ", " << aLayout.lineCount << " lines";
  } else if (aLayout.kind == TInspectedKind::workbook) {
    o << " (" << aLayout.format << "), " << aLayout.sheets.size() << " sheets";
  }
  o << "\n  measurement: " << measurementName(aLayout.measurement) << "\n";
  // Used for every table, for the curve header and, without its last letter, for the title and
  // unit lines.
  const std::string rows = lineWord(aLayout);
  const std::vector<bool> detailed = detailedTables(aLayout);
  for (size_t t = 0; t < aLayout.tables.size(); ++t) {
    const TTableInfo& table = aLayout.tables[t];
    o << "  table " << t + 1;
    if (!table.sheet.empty()) o << " on sheet '" << shown(table.sheet) << "'";
    o << ": data " << rows << " " << table.firstDataLine << ".." << table.lastDataLine << ", "
      << table.pointCount << " points";
    if (table.titleLine > 0)
      o << ", titles in " << rows.substr(0, rows.size() - 1) << " " << table.titleLine;
    if (table.unitLine > 0)
      o << ", units in " << rows.substr(0, rows.size() - 1) << " " << table.unitLine;
    o << "\n";
    bool any = false;
    for (const TColumnInfo& c : table.columns) any = any || !c.title.empty();
    // The other tables keep their one summary line, so a file with many equally titled curves does
    // not repeat the same column list for each.
    if (!detailed[t]) continue;
    if (!any) {
      o << "    " << table.columns.size() << " untitled columns\n";
      continue;
    }
    o << "    " << pad("col", 5) << pad("title", 34) << pad("quantity", 19) << pad("unit", 7)
      << "unit from\n";
    // The number of listed columns is capped so that a very wide table does not flood the report.
    // With 75 columns, 60 are listed and the line after the loop says "... 15 more columns".
    for (size_t i = 0; i < table.columns.size() && i < kReportedColumns; ++i) {
      const TColumnInfo& c = table.columns[i];
      // The title is escaped before it is cut, so the width counts what is really shown: an
      // escaped tab takes two characters, not one.
      o << "    " << pad(std::to_string(c.number), 5) << pad(clip(shown(c.title), 32), 34)
        << pad(std::string(quantityName(c.quantity)), 19)
        << pad(c.unit.name.empty() ? "-" : c.unit.name, 7) << unitSourceName(c.unitSource) << "\n";
    }
    if (table.columns.size() > kReportedColumns) {
      o << "    ... " << table.columns.size() - kReportedColumns << " more columns\n";
    }
  }
  if (aLayout.series) {
    const TSeriesInfo& s = *aLayout.series;
    o << "  summary sheet: "
      << (s.summarySheet.empty() ? "none" : "'" + shown(s.summarySheet) + "'");
    if (!s.summarySheet.empty()) {
      if (!s.listedTests.empty()) o << ", " << s.listedTests.size() << " tests listed";
      o << " in rows " << s.firstRow << ".." << s.lastRow;
      if (s.fileNameColumn > 0) o << ", file names in column " << s.fileNameColumn;
    }
    o << "\n";
    // A result column of 0 was not found and gets no line here; the JSON writes null for it
    // instead.
    auto result = [&](const char* aName, const TResultColumn& aColumn) {
      if (aColumn.column == 0) return;
      o << "    " << pad(aName, 19) << "column " << aColumn.column << " '" << shown(aColumn.title)
        << "'" << (aColumn.unit.name.empty() ? "" : " (" + aColumn.unit.name + ")") << "\n";
    };
    result("effective modulus", s.effectiveModulus);
    result("reduced modulus", s.reducedModulus);
    result("hardness", s.hardness);
    result("contact area", s.contactArea);
    result("contact radius", s.contactRadius);
    result("x position", s.xPosition);
    result("y position", s.yPosition);
    int withData = 0;
    for (const TMeasurementSheet& m : s.measurements) withData += m.hasData ? 1 : 0;
    o << "  measurement sheets: " << s.measurements.size() << " (" << withData << " with data)\n";
  }
  if (!aLayout.ledger.empty()) {
    o << "  lines:\n";
    for (const TLedgerRange& r : aLayout.ledger) {
      std::string what(lineRoleName(r.role));
      // r.curve counts from 0 and may be negative or out of range when no curve belongs to the
      // lines, so it is tested before it indexes the curves.
      if (r.role == TLineRole::data && r.curve >= 0 &&
          static_cast<size_t>(r.curve) < aLayout.curves.size()) {
        const std::string& name = aLayout.curves[static_cast<size_t>(r.curve)].name;
        what += " of " + (name.empty() ? std::string("the curve") : shown(name));
      }
      if (!r.reason.empty()) what += ": " + r.reason;
      o << "    " << pad(std::to_string(r.first) + ".." + std::to_string(r.last), 14) << what
        << "\n";
    }
  }
  o << "  curves: " << aLayout.curves.size() << " (" << separationName(aLayout.separation) << ")\n";
  if (!aLayout.curves.empty()) {
    // These widths must match those of the rows below. The scratch header has no pad for its last
    // two titles: "lateral" and four blanks make the 11 places that the lateral force column
    // takes.
    o << "    " << pad("curve", 18) << pad(rows, 14) << pad("columns", 9) << pad("points", 8)
      << pad(aLayout.measurement == TMeasurementKind::scratch ? "normal" : "load", 11)
      << pad(aLayout.measurement == TMeasurementKind::scratch ? "pen.depth" : "depth", 11)
      << (aLayout.measurement == TMeasurementKind::scratch ? "lateral    path" : "time") << "\n";
    for (const TCurveInfo& c : aLayout.curves) {
      o << "    " << pad(clip(c.name.empty() ? "-" : shown(c.name), 16), 18)
        << pad(std::to_string(c.firstLine) + ".." + std::to_string(c.lastLine), 14)
        << pad(std::to_string(c.firstColumn) + ".." + std::to_string(c.lastColumn), 9)
        << pad(std::to_string(c.pointCount), 8) << pad(channelText(c.channels.load), 11)
        << pad(channelText(c.channels.depth), 11);
      if (aLayout.measurement == TMeasurementKind::scratch) {
        o << pad(channelText(c.channels.lateralLoad), 11) << channelText(c.channels.path);
      } else {
        o << channelText(c.channels.time);
      }
      o << "\n";
    }
    {
      const TCurveInfo& first = aLayout.curves.front();
      // A null pointer is allowed here: channelLines then writes the column numbers without
      // titles.
      const TTableInfo* table =
          first.table >= 0 && static_cast<size_t>(first.table) < aLayout.tables.size()
              ? &aLayout.tables[static_cast<size_t>(first.table)]
              : nullptr;
      o << "  channels of " << (first.name.empty() ? "the curve" : first.name) << ":\n";
      // Only the first curve has its channels explained with their evidence; for the others the
      // table above gives columns and units.
      channelLines(o, table, first.channels, aLayout.measurement == TMeasurementKind::scratch);
    }
    for (const TCurveInfo& c : aLayout.curves) {
      // Only curves for which the file states results, such as a modulus or a hardness, get a
      // line.
      if (c.results.empty()) continue;
      std::string line = "    " + (c.name.empty() ? std::string("the curve") : c.name) + " states:";
      for (size_t i = 0; i < c.results.size(); ++i) {
        const auto& r = c.results[i];
        line += (i == 0 ? " " : ", ") + std::string(quantityName(r.quantity)) + " " +
                formatDouble(r.value, '.') + (r.unit.name.empty() ? "" : " " + r.unit.name);
      }
      o << line << "\n";
    }
  }
  o << "  suggested mode: " << (aSuggestion.modeName.empty() ? "unknown" : aSuggestion.modeName)
    << "\n";
  const auto settings = settingsOf(aSuggestion.assignment);
  if (!settings.empty()) {
    // Settings are wrapped between items, never inside one. At 79 characters an item of 19 still
    // fits (98); at 80 it starts a new line. That line begins with three blanks, and the item's
    // own leading blank makes the indent four.
    std::string line = "  suggested settings:";
    for (const auto& [key, value] : settings) {
      const std::string item = " " + key + "=" + value;
      if (line.size() + item.size() > 98) {
        o << line << "\n";
        line = "   ";
      }
      line += item;
    }
    o << line << "\n";
  }
  // An empty choice means that nothing is suggested, and the option is left out. It is written in
  // the form in which it can be typed on the command line.
  if (const std::string m = modulusChoiceOf(aSuggestion.assignment); !m.empty()) {
    o << "  --modulus " << m << "\n";
  }
  if (const std::string c = contactChoiceOf(aSuggestion.assignment); !c.empty()) {
    o << "  --contact " << c << "\n";
  }
  o << "  results: " << (aSuggestion.resultsFromFile ? "read from the file" : "typed") << "\n";
  for (const std::string& w : aSuggestion.warnings) o << "  warning: " << w << "\n";
  for (const std::string& n : aSuggestion.notes) o << "  note: " << n << "\n";
  for (const std::string& m : aSuggestion.missing) o << "  missing: " << m << "\n";
  for (const std::string& w : aLayout.warnings) o << "  warning: " << w << "\n";
  // These warnings are derived from the layout here and are not part of aLayout.warnings, so the
  // JSON, which copies only that list, does not hold them.
  for (const std::string& w : leftOutWarnings(aLayout)) o << "  warning: " << w << "\n";
  for (const std::string& n : aLayout.notes) o << "  note: " << n << "\n";
  // Texts of the file in the notes and warnings reach no terminal as control sequences either.
  return controlsEscaped(o.str());
}

std::string inspectionJson(const TFileLayout& aLayout, const TSuggestion& aSuggestion) {
  // ordered_json keeps the keys in the order of insertion, so the order of the statements below is
  // the order in the output.
  ordered_json j;
  j["schema"] = kInspectJsonSchema;
  j["path"] = aLayout.path;
  // A name that is not UTF-8 is shown with U+FFFD in "path" and given whole as its bytes.
  if (!isValidUtf8(aLayout.path)) {
    ordered_json bytes = ordered_json::array();
    // The cast keeps bytes from 0x80 on positive where char is signed: 0xE9 is written as 233, not
    // -23.
    for (const char c : aLayout.path) bytes.push_back(static_cast<unsigned char>(c));
    j["path_bytes"] = std::move(bytes);
  }
  j["kind"] = std::string(kindName(aLayout.kind));
  j["format"] = aLayout.format;
  if (!aLayout.problem.empty()) j["problem"] = aLayout.problem;
  if (aLayout.kind == TInspectedKind::text) {
    j["encoding"] = aLayout.encoding;
    j["separator"] = separatorName(aLayout.separator);
    j["decimal_mark"] = decimalName(aLayout.decimalMark);
    j["line_ends"] = std::string(lineEndsName(aLayout.lineEnds));
    j["line_count"] = aLayout.lineCount;
  }
  if (aLayout.kind == TInspectedKind::workbook) j["sheets"] = aLayout.sheets;
  j["measurement"] = std::string(measurementName(aLayout.measurement));
  // Lists start as array(), so that an empty one is written as []; a default value that nothing is
  // pushed to would be written as null.
  ordered_json tables = ordered_json::array();
  for (const TTableInfo& t : aLayout.tables) {
    ordered_json jt;
    if (!t.sheet.empty()) jt["sheet"] = t.sheet;
    // Unlike the report, the JSON gives every table in full, with all its columns and with line
    // numbers of 0 where a title or unit line is missing.
    jt["header_lines"] = t.headerLines;
    jt["title_line"] = t.titleLine;
    jt["unit_line"] = t.unitLine;
    jt["first_data_line"] = t.firstDataLine;
    jt["last_data_line"] = t.lastDataLine;
    jt["point_count"] = t.pointCount;
    ordered_json cols = ordered_json::array();
    for (const TColumnInfo& c : t.columns) {
      ordered_json jc;
      jc["column"] = c.number;
      jc["title"] = c.title;
      jc["quantity"] = std::string(quantityName(c.quantity));
      jc["unit_text"] = c.unitText;
      jc["unit"] = unitJson(c.unit);
      jc["unit_source"] = unitSourceName(c.unitSource);
      jc["evidence"] = c.evidence;
      jc["evidence_weight"] = c.evidenceWeight;
      // "constant" and "group" are written only when they apply; a missing key means a column that
      // is not constant or belongs to no group.
      if (c.constant) jc["constant"] = true;
      if (c.group > 0) jc["group"] = c.group;
      cols.push_back(std::move(jc));
    }
    jt["columns"] = std::move(cols);
    tables.push_back(std::move(jt));
  }
  j["tables"] = std::move(tables);
  j["separation"] = std::string(separationName(aLayout.separation));
  ordered_json curves = ordered_json::array();
  for (const TCurveInfo& c : aLayout.curves) {
    ordered_json jc;
    jc["name"] = c.name;
    // Tables are numbered from 1, as in the report; a curve with table -1 gets 0.
    jc["table"] = c.table + 1;
    if (!c.sheet.empty()) jc["sheet"] = c.sheet;
    jc["first_line"] = c.firstLine;
    jc["last_line"] = c.lastLine;
    jc["first_column"] = c.firstColumn;
    jc["last_column"] = c.lastColumn;
    jc["point_count"] = c.pointCount;
    ordered_json ch;
    ch["load"] = channelJson(c.channels.load);
    ch["depth"] = channelJson(c.channels.depth);
    ch["time"] = channelJson(c.channels.time);
    ch["lateral_load"] = channelJson(c.channels.lateralLoad);
    ch["post_scan"] = channelJson(c.channels.postScan);
    ch["path"] = channelJson(c.channels.path);
    jc["channels"] = std::move(ch);
    if (!c.resultLines.empty()) jc["result_lines"] = c.resultLines;
    if (!c.results.empty()) {
      ordered_json results = ordered_json::array();
      for (const auto& r : c.results) {
        ordered_json jr;
        jr["quantity"] = std::string(quantityName(r.quantity));
        jr["value"] = r.value;
        jr["unit"] = r.unit.name;
        results.push_back(std::move(jr));
      }
      jc["results"] = std::move(results);
    }
    curves.push_back(std::move(jc));
  }
  j["curves"] = std::move(curves);
  if (!aLayout.ledger.empty()) {
    ordered_json lines = ordered_json::array();
    for (const TLedgerRange& r : aLayout.ledger) {
      ordered_json jr;
      jr["first_line"] = r.first;
      jr["last_line"] = r.last;
      jr["role"] = std::string(lineRoleName(r.role));
      // Only data lines carry a curve. Its number counts from 1 here, and -1 for no curve becomes
      // 0.
      if (r.role == TLineRole::data) jr["curve"] = r.curve + 1;
      if (!r.reason.empty()) jr["reason"] = r.reason;
      lines.push_back(std::move(jr));
    }
    j["lines"] = std::move(lines);
  }
  if (aLayout.series) {
    const TSeriesInfo& s = *aLayout.series;
    ordered_json js;
    js["summary_sheet"] = s.summarySheet;
    js["title_row"] = s.titleRow;
    js["unit_row"] = s.unitRow;
    js["first_row"] = s.firstRow;
    js["last_row"] = s.lastRow;
    js["listed_tests"] = s.listedTests;
    ordered_json ms = ordered_json::array();
    for (const TMeasurementSheet& m : s.measurements) {
      ms.push_back({{"sheet", m.sheet}, {"test", m.testNumber}, {"has_data", m.hasData}});
    }
    js["measurement_sheets"] = std::move(ms);
    auto result = [&](const char* aKey, const TResultColumn& aColumn) {
      // The key is always present, null when the column was not found, so a reader can tell a
      // missing result from a misspelt key.
      if (aColumn.column == 0) {
        js[aKey] = nullptr;
        return;
      }
      js[aKey] = {
          {"column", aColumn.column}, {"title", aColumn.title}, {"unit", unitJson(aColumn.unit)}};
    };
    result("effective_modulus", s.effectiveModulus);
    result("reduced_modulus", s.reducedModulus);
    result("hardness", s.hardness);
    result("contact_area", s.contactArea);
    result("contact_radius", s.contactRadius);
    result("x_position", s.xPosition);
    result("y_position", s.yPosition);
    j["series"] = std::move(js);
  }
  // "notes" is always written, even when empty, while "warnings" appears only when there are some.
  // In the suggestion below, both lists are always present.
  j["notes"] = aLayout.notes;
  if (!aLayout.warnings.empty()) j["warnings"] = aLayout.warnings;
  ordered_json sj;
  sj["mode"] =
      aSuggestion.modeName.empty() ? ordered_json(nullptr) : ordered_json(aSuggestion.modeName);
  // object() makes a suggestion without settings give {} and not null.
  ordered_json settings = ordered_json::object();
  for (const auto& [key, value] : settingsOf(aSuggestion.assignment)) {
    double number = 0;
    if (tryStringToDouble(value, number)) {
      // Whole numbers are written as integers, so "3" becomes 3 and not 3.0, while "0.07" stays a
      // fraction. Below 1e15 a double holds every whole number exactly and the cast to 64 bits
      // cannot overflow. Values that are no numbers stay strings.
      settings[key] = number == std::floor(number) && std::fabs(number) < 1e15
                          ? ordered_json(static_cast<std::int64_t>(number))
                          : ordered_json(number);
    } else {
      settings[key] = value;
    }
  }
  sj["settings"] = std::move(settings);
  if (const std::string m = modulusChoiceOf(aSuggestion.assignment); !m.empty()) sj["modulus"] = m;
  if (const std::string c = contactChoiceOf(aSuggestion.assignment); !c.empty()) sj["contact"] = c;
  sj["results_from_file"] = aSuggestion.resultsFromFile;
  sj["warnings"] = aSuggestion.warnings;
  sj["notes"] = aSuggestion.notes;
  sj["missing"] = aSuggestion.missing;
  j["suggestion"] = std::move(sj);
  // With the replace handler, bytes that are not UTF-8 in names and titles come out as U+FFFD; the
  // default handler would throw on them and the file would get no output. The third argument
  // leaves other letters unescaped.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns nullptr for a key that is no unit key; translateUnitSetting and listKeysText tell unit
// keys from other settings by this. Case does not matter, because the key is compared in lower
// case.
const std::vector<std::string>* unitItemsOfKey(const std::string& aKey) {
  std::string key = aKey;
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The unit of a column control, from the panel's vocabulary; the indenter's modulus is a
  // typed value of no column.
  if (const TChannelRow* row = channelRow(key); row != nullptr && key == row->unitKey) {
    // The test against unitKey lets through only the unit setting of a column control, not another
    // key that leads to the same row.
    return &unitItemsOf(row->dimension);
  }
  if (key == "ind_emod_unit") return &modulusUnitItems();
  return nullptr;
}

// Turns a unit name in aValue into its item number. True means that aValue can go on to the
// settings, changed or as it was; false means that it names no unit of this key, and then aError
// is set and aValue is untouched.
bool translateUnitSetting(const std::string& aKey, std::string& aValue, std::string& aError) {
  const std::vector<std::string>* items = unitItemsOfKey(aKey);
  if (items == nullptr) return true;
  // text is a view into aValue without its outer blanks. It must not be used once aValue is
  // assigned, which is why each assignment below is followed at once by a return.
  const std::string_view text = [&] {
    std::string_view t(aValue);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  }();
  // Anything that begins with a digit or a sign passes unchanged, blanks included, and is not
  // compared with the names.
  if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) ||
                        text.front() == '-' || text.front() == '+')) {
    return true;  // an item number, checked by the settings
  }
  // The panel's own names are tried first and must match exactly, case included, since case can
  // tell units apart (mN and MN). The position in the list is the item number.
  for (size_t i = 0; i < items->size(); ++i) {
    if ((*items)[i] == text) {
      aValue = std::to_string(i);
      return true;
    }
  }
  // Other spellings of the same unit ("um", "Âµm", "nm^2").
  const TUnit unit = parseUnit(text);
  // The index alone does not prove a match, as a unit of another dimension may have the same one.
  // Comparing the names as well refuses a length unit given for a load key.
  if (unit.panelIndex >= 0 && static_cast<size_t>(unit.panelIndex) < items->size() &&
      panelUnitName(unit.dimension, unit.panelIndex) == (*items)[unit.panelIndex]) {
    aValue = std::to_string(unit.panelIndex);
    return true;
  }
  // The message lists the accepted names, so the user can correct the value without looking up the
  // key.
  std::string names;
  for (size_t i = 0; i < items->size(); ++i) names += (i ? ", " : "") + (*items)[i];
  aError = "\"" + std::string(text) + "\" is no unit of " + aKey + " (" + names + ")";
  return false;
}

// The value column shows aValues as they stand after the command line and the settings files were
// applied, so the text answers what a conversion with the same options would use.
std::string listKeysText(const TPanelValues& aValues) {
  std::ostringstream o;
  o << "Settings keys, for --set KEY=VALUE and the section [settings] of kvt.ini, profiles and\n"
       "--settings files. value: what this command line gives (the settings file, --profile,\n"
       "--set; else the defaults). Material constants and typed results are never detected:\n"
       "give them.\n\n";
  // The widths 27, 11 and 18 are repeated for each row below and must be changed together.
  o << pad("key", 27) << pad("value", 11) << pad("range", 18) << "description\n";
  for (const TSettingInfo& info : panelSettingTable()) {
    const double value = panelSettingValue(aValues, info.key);
    std::string valueText = formatDouble(value, '.');
    std::string description = settingDescription(info.key);
    const std::vector<std::string>* items = unitItemsOfKey(info.key);
    if (items != nullptr) {
      const auto index = static_cast<size_t>(value);
      // The unit's name is added only when the value lies inside the list, so an item number
      // beyond it is shown as a bare number.
      if (index < items->size()) valueText += " (" + (*items)[index] + ")";
      description += ":";
      for (size_t i = 0; i < items->size(); ++i) {
        description += " " + std::to_string(i) + "=" + (*items)[i];
      }
    }
    // For a unit key the range is that of its item numbers, written out in full; the names behind
    // the numbers follow in the description.
    const std::string range = items != nullptr ? formatDouble(info.minimum, '.') + " to " +
                                                     formatDouble(info.maximum, '.')
                                               : settingRangeShort(info);
    std::string line = pad(info.key, 27) + pad(valueText, 11) + pad(range, 18) + description;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    o << line << "\n";
  }
  o << "\nUnit keys take the item number or the unit name: --set load_column_unit=mN\n";
  return o.str();
}

std::string inspectHelpText() {
  std::string options;
  for (const TOptionDoc& doc : inspectOptionDocs()) {
    std::string synopsis = "  " + doc.synopsis;
    // The description starts at column 20, or two blanks after a longer synopsis. With the indent,
    // a synopsis of 6 characters has 8 and is filled to 20; one of 20 has 22 and grows to 24.
    synopsis.resize(std::max<size_t>(synopsis.size() + 2, 20), ' ');
    options += synopsis + doc.description + "\n";
  }
  // The exit statuses in this text are those that inspectFiles and runInspectCommand return, so
  // the two must change together.
  return "Usage: kurvato-cli inspect [--json] FILE...\n"
         "Shows what each file holds (encoding, separator, tables, columns with their quantity\n"
         "and unit, curves, summary sheet) and the panel settings it suggests. Columns are\n"
         "numbered from 1 as the panel counts them. Material constants and typed results are\n"
         "never suggested: they are given with --set when converting.\n"
         "Options:\n" +
         options +
         "Exit status: 0 every file recognised, 1 a file unreadable or a setting missing,\n"
         "2 usage error.\n";
}

// Each file is handled by itself: a failure is reported, noted in the status and does not stop the
// files after it. The status only ever goes from 0 to 1, so one failed file decides the result of
// the whole call.
int inspectFiles(const std::vector<std::string>& aFiles, bool aJson, std::ostream& aOut,
                 std::ostream& aErr) {
  int status = 0;
  // The brackets are written even for a single file, so the output is always an array with one
  // element per file.
  if (aJson) aOut << "[\n";
  for (size_t i = 0; i < aFiles.size(); ++i) {
    TFileLayout layout;
    std::string problem;
    try {
      // Only a regular file is read, and opening it never waits (a FIFO would).
      const int fd = openRegularFile(aFiles[i]);
      // The descriptor served only for the check above; inspectFile is given the path. It is
      // closed first so that a long list of files does not use up descriptors.
      closeOpenedFile(fd);
      layout = inspectFile(aFiles[i]);
    } catch (const std::bad_alloc&) {
      // This handler must stand before the one for std::exception, from which bad_alloc derives.
      // The message is built from ENOMEM because the exception's own text would not name the file.
      problem = describeFileError("cannot inspect", aFiles[i], ENOMEM);
    } catch (const std::exception& e) {
      problem = e.what();
    } catch (...) {
      problem = describeFileError("cannot inspect", aFiles[i], 0) + ": unknown failure";
    }
    if (!problem.empty()) {
      aErr << "kurvato-cli: " << problem << "\n";
      status = 1;
      // A failed file still gets an entry in the output, holding its path and the problem. The
      // message has gone to aErr as well, so it is seen even when aOut is piped into another
      // program.
      layout = TFileLayout();
      layout.path = aFiles[i];
      layout.problem = problem;
    }
    const TSuggestion suggestion = suggestSettings(layout);
    // An inspection that succeeded can still count as failed: the kind may be unknown, or the
    // suggestion may lack a setting that the user has to give.
    if (layout.kind == TInspectedKind::unknown || !suggestion.missing.empty()) status = 1;
    if (aJson) {
      // JSON allows no comma after the last element, so the comma depends on whether another file
      // follows. The output grows file by file and is complete only after the closing bracket.
      aOut << inspectionJson(layout, suggestion) << (i + 1 < aFiles.size() ? ",\n" : "\n");
    } else {
      // A blank line separates the reports, with none before the first.
      aOut << (i > 0 ? "\n" : "") << inspectionReport(layout, suggestion);
    }
  }
  if (aJson) aOut << "]\n";
  return status;
}

int runInspectCommand(const std::vector<std::string>& aArgs, std::ostream& aOut,
                      std::ostream& aErr) {
  // parseCommandLine expects the command as the first argument, while aArgs holds only what
  // follows it, so the word is put in front.
  std::vector<std::string> args{"inspect"};
  args.insert(args.end(), aArgs.begin(), aArgs.end());
  TCliOptions options;
  std::string error;
  if (!parseCommandLine(args, options, error)) {
    aErr << "kurvato-cli " << error << "\nTry 'kurvato-cli inspect --help' for more information.\n";
    // 2 is the status for a usage error, as kCliExitUsage and the help text have it; nothing has
    // been inspected at this point.
    return 2;
  }
  if (options.action == TCliAction::help) {
    aOut << inspectHelpText();
    return 0;
  }
  return inspectFiles(options.inputs, options.json, aOut, aErr);
}

}  // namespace kvt
