// SPDX-License-Identifier: GPL-3.0-or-later
// Inspection of workbooks of many sheets: the time should grow with the number of sheets, not
// with its square. Each workbook (.xlsx, and .xls through the tests' record writer) holds N
// empty sheets (a sheet without rows) and is written
// once per run into a temporary folder; the benchmark inspects it whole (inspectFile), as
// `kurvato-cli inspect` does. Google Benchmark fits the times of the sizes of one run to a
// complexity (BigO line): the yardstick is the smallest workbook of the same run.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../tests/readers/excel/xlsWriter.h"
#include "inspect/fileInspection.h"

namespace {

namespace fs = std::filesystem;

void writeEmptySheets(const fs::path& aFile, int aSheets) {
  const std::string ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string relsOpen =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::pair<std::string, std::string>> parts;
  parts.push_back({"_rels/.rels", relsOpen + "<Relationship Id=\"rId1\" Type=\"" + rel +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                      "</Relationships>"});
  std::string book = "<?xml version=\"1.0\"?><workbook " + ns + "><sheets>";
  std::string rels = relsOpen;
  for (int s = 1; s <= aSheets; ++s) {
    const std::string id = std::to_string(s);
    book += "<sheet name=\"Sheet" + id + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    rels += "<Relationship Id=\"rId" + id + "\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet" + id + ".xml\"/>";
    parts.push_back({"xl/worksheets/sheet" + id + ".xml",
                     "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData/></worksheet>"});
  }
  parts.push_back({"xl/workbook.xml", book + "</sheets></workbook>"});
  parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  int error = 0;
  zip_t* zip = zip_open(aFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("cannot create " + aFile.string());
  for (auto& [name, text] : parts) {
    zip_source_t* src = zip_source_buffer(zip, text.data(), text.size(), 0);
    if (!src || zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write " + aFile.string());
}

void writeEmptyXlsSheets(const fs::path& aFile, int aSheets) {
  std::vector<kvt::test::xls::Sheet> sheets;
  for (int s = 1; s <= aSheets; ++s) sheets.push_back({"Sheet" + std::to_string(s), "", 0});
  std::ofstream(aFile, std::ios::binary | std::ios::trunc) << kvt::test::xls::workbook(sheets);
}

// The workbooks of this run, written on first use and removed at the end.
class TWorkbooks {
 public:
  ~TWorkbooks() {
    std::error_code error;
    if (!fFolder.empty()) fs::remove_all(fFolder, error);
  }
  std::string get(int aSheets, bool aXls) {
    if (fFolder.empty()) {
      std::string pattern = (fs::temp_directory_path() / "kvt-bench-sheets.XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
      fFolder = pattern;
    }
    const std::string name = "empty" + std::to_string(aSheets) + (aXls ? ".xls" : ".xlsx");
    auto it = fFiles.find(name);
    if (it == fFiles.end()) {
      const fs::path file = fFolder / name;
      if (aXls) {
        writeEmptyXlsSheets(file, aSheets);
      } else {
        writeEmptySheets(file, aSheets);
      }
      it = fFiles.emplace(name, file.string()).first;
    }
    return it->second;
  }

 private:
  fs::path fFolder;
  std::map<std::string, std::string> fFiles;
};

TWorkbooks& workbooks() {
  static TWorkbooks books;
  return books;
}

void inspectEmptySheets(benchmark::State& aState, bool aXls) {
  const auto sheets = static_cast<int>(aState.range(0));
  const std::string file = workbooks().get(sheets, aXls);
  std::size_t listed = 0;
  for (auto _ : aState) {
    const kvt::TFileLayout layout = kvt::inspectFile(file);
    listed = layout.sheets.size();
    benchmark::DoNotOptimize(listed);
  }
  if (listed != static_cast<std::size_t>(sheets)) aState.SkipWithError("sheets missing");
  aState.SetComplexityN(sheets);
  aState.counters["sheets"] = static_cast<double>(listed);
}

void BM_inspect_empty_sheets(benchmark::State& aState) { inspectEmptySheets(aState, false); }
void BM_inspect_empty_xls_sheets(benchmark::State& aState) { inspectEmptySheets(aState, true); }

BENCHMARK(BM_inspect_empty_sheets)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_inspect_empty_xls_sheets)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
