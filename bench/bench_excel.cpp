// SPDX-License-Identifier: GPL-3.0-or-later
// Workbook reading: open a workbook and read every cell as text.
//
// The workbooks are written once per run into a temporary folder by the small writers below
// (SpreadsheetML through libzip, BIFF8 through the tests' record writer), so the benchmark needs
// nothing but the build. Sizes:
//   xlsx_50x5000   50 sheets of 5,000 rows x 5 numeric columns
//   xlsx_100000    one sheet of 100,000 rows x 5 numeric columns
//   xls_50x5000    as above, .xls
//   xls_2x50000    100,000 rows x 5 columns as two sheets of 50,000 (a BIFF8 sheet has at most
//                  65,536 rows)
// The counter peak_rss_MB is the process's peak resident size; run one benchmark per process
// (--benchmark_filter) to read it for that workbook alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "../tests/readers/excel/xlsWriter.h"
#include "readers/excel/excelAccess.h"

namespace {

namespace fs = std::filesystem;

std::string columnName(int aCol) {
  std::string s;
  for (int c = aCol + 1; c > 0; c = (c - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

double cellValue(std::mt19937_64& aRandom, int aRow, int aCol) {
  // Measurement-like numbers: increasing with the row, with full-precision noise.
  return aRow * 0.01 * (aCol + 1) + std::uniform_real_distribution<double>(0, 1)(aRandom);
}

void writeXlsx(const fs::path& aFile, int aSheets, int aRows, int aCols) {
  const std::string ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<std::pair<std::string, std::string>> parts;
  parts.push_back({"_rels/.rels",
                   "<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                       rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  std::string book = "<?xml version=\"1.0\"?><workbook " + ns + "><sheets>";
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::mt19937_64 random(42);
  char number[32];
  for (int s = 1; s <= aSheets; ++s) {
    const std::string id = std::to_string(s);
    book += "<sheet name=\"Test " + id + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    rels += "<Relationship Id=\"rId" + id + "\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet" + id + ".xml\"/>";
    std::string sheet = "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>";
    for (int r = 0; r < aRows; ++r) {
      const std::string row = std::to_string(r + 1);
      sheet += "<row r=\"" + row + "\">";
      for (int c = 0; c < aCols; ++c) {
        std::snprintf(number, sizeof number, "%.17g", cellValue(random, r, c));
        sheet += "<c r=\"" + columnName(c) + row + "\"><v>" + number + "</v></c>";
      }
      sheet += "</row>";
    }
    parts.push_back({"xl/worksheets/sheet" + id + ".xml", sheet + "</sheetData></worksheet>"});
  }
  // Other readers find the parts through the content types.
  std::string types =
      "<?xml version=\"1.0\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
      ">";
  for (int s = 1; s <= aSheets; ++s) {
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(s) +
             ".xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  parts.push_back({"[Content_Types].xml", types + "</Types>"});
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

void writeXls(const fs::path& aFile, int aSheets, int aRows, int aCols) {
  namespace x = kvt::test::xls;
  std::mt19937_64 random(42);
  std::vector<x::Sheet> sheets;
  for (int s = 1; s <= aSheets; ++s) {
    std::string cells;
    for (int r = 0; r < aRows; ++r) {
      for (int c = 0; c < aCols; ++c) {
        cells += x::number(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c),
                           cellValue(random, r, c));
      }
    }
    sheets.push_back({"Test " + std::to_string(s), std::move(cells)});
  }
  std::ofstream out(aFile, std::ios::binary);
  out << x::workbook(sheets);
}

class Workbooks {
 public:
  // KVT_BENCH_EXCEL_DIR keeps the workbooks in that folder (to compare with other readers).
  Workbooks() {
    if (const char* dir = std::getenv("KVT_BENCH_EXCEL_DIR")) {
      fDir = dir;
      fKeep = true;
    } else {
      fDir = fs::temp_directory_path() / ("kvt-bench-excel-" + std::to_string(::getpid()));
    }
    fs::create_directories(fDir);
  }
  ~Workbooks() {
    std::error_code ec;
    if (!fKeep) fs::remove_all(fDir, ec);
  }
  // Writes the workbook on first use, in a child process so that the writer's memory does not
  // count in the reader's peak resident size.
  std::string get(const std::string& aName) {
    const fs::path file = fDir / aName;
    if (fs::exists(file)) return file.string();
    const pid_t child = ::fork();
    if (child == 0) {
      if (aName == "50x5000.xlsx") writeXlsx(file, 50, 5000, 5);
      if (aName == "100000.xlsx") writeXlsx(file, 1, 100000, 5);
      if (aName == "50x5000.xls") writeXls(file, 50, 5000, 5);
      if (aName == "2x50000.xls") writeXls(file, 2, 50000, 5);
      std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !fs::exists(file)) {
      throw std::runtime_error("cannot write " + file.string());
    }
    return file.string();
  }

 private:
  fs::path fDir;
  bool fKeep = false;
};

Workbooks& workbooks() {
  static Workbooks instance;
  return instance;
}

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void openAndReadAll(benchmark::State& aState, const std::string& aName) {
  const std::string file = workbooks().get(aName);
  std::size_t cells = 0;
  for (auto _ : aState) {
    auto book = kvt::createExcelAccess();
    book->openFile(file);
    std::size_t bytes = 0;
    cells = 0;
    for (int i = 1; i <= book->getSheetCount(); ++i) {
      auto sheet = book->getSheetByName(book->getSheetName(i));
      for (int r = sheet->getFirstRowIndex(); r <= sheet->getLastRowIndex(); ++r) {
        for (int c = sheet->getFirstColumnIndex(); c <= sheet->getLastColumnIndex(); ++c) {
          bytes += sheet->getCellAsString(c, r).size();
          ++cells;
        }
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  aState.counters["cells"] = static_cast<double>(cells);
  aState.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
  aState.counters["peak_rss_MB"] = peakRssMb();
}

void BM_xlsx_50x5000(benchmark::State& s) { openAndReadAll(s, "50x5000.xlsx"); }
void BM_xlsx_100000(benchmark::State& s) { openAndReadAll(s, "100000.xlsx"); }
void BM_xls_50x5000(benchmark::State& s) { openAndReadAll(s, "50x5000.xls"); }
void BM_xls_2x50000(benchmark::State& s) { openAndReadAll(s, "2x50000.xls"); }

BENCHMARK(BM_xlsx_50x5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_xlsx_100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_xls_50x5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_xls_2x50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
