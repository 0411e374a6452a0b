// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the preview of an input file: its layout and the rows shown (previewFile), and the
// same with the preview dialog built and shown on the offscreen platform; for comparison the
// inspection of the whole file (inspectFile), which the preview avoids.
//
// Usage: bench_preview [google benchmark options]
// The input files come from the folder KVT_BENCH_PREVIEW_DIR (default: the current folder):
//   text_1m.txt              1,000,000-point column text (../shared/bench/gen_text.py 1000000)
//   series_50x5000.xlsx/.xls 50 measurement sheets of 5,000 rows and a summary sheet
//                            (bench/series_python.py make FILE 50 5000)
// A missing file skips its benchmarks with a message.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/previewDialog.h"
#include "inspect/fileInspection.h"
#include "modes/filePreview.h"

namespace {

std::string inputFile(const char* aName) {
  const char* dir = std::getenv("KVT_BENCH_PREVIEW_DIR");
  return (std::filesystem::path(dir != nullptr ? dir : ".") / aName).string();
}

// Layout and rows, no Qt.
void BM_PreviewFile(benchmark::State& aState, const char* aName) {
  const std::string path = inputFile(aName);
  if (!std::filesystem::exists(path)) {
    aState.SkipWithError(("missing input " + path).c_str());
    return;
  }
  for (auto _ : aState) {
    const kvt::TFilePreview preview = kvt::previewFile(path);
    if (!preview.error.empty() || preview.sections.empty()) {
      aState.SkipWithError(("no preview: " + preview.error).c_str());
      return;
    }
    benchmark::DoNotOptimize(preview.sections.data());
  }
}

// The whole file inspected, as `kurvato-cli inspect` does.
void BM_InspectWhole(benchmark::State& aState, const char* aName) {
  const std::string path = inputFile(aName);
  if (!std::filesystem::exists(path)) {
    aState.SkipWithError(("missing input " + path).c_str());
    return;
  }
  for (auto _ : aState) {
    const kvt::TFileLayout layout = kvt::inspectFile(path);
    benchmark::DoNotOptimize(layout.tables.data());
  }
}

// The dialog opened on the file and shown, until the file is read (in the background) and its
// preview is shown and painted. No round leaves a reading running.
void BM_PreviewDialog(benchmark::State& aState, const char* aName) {
  const std::string path = inputFile(aName);
  if (!std::filesystem::exists(path)) {
    aState.SkipWithError(("missing input " + path).c_str());
    return;
  }
  for (auto _ : aState) {
    kvt::TPreviewDialog dialog({path}, kvt::TPanelValues());
    dialog.show();
    // The reading thread hands its result over through the event loop.
    while (dialog.reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
    if (dialog.shownPreview().sections.empty()) {
      aState.SkipWithError(("no preview shown: " + dialog.shownPreview().error).c_str());
      break;
    }
    benchmark::DoNotOptimize(dialog.choice().modeIndex);
    // The reading task may still be returning from handing its result over.
    QThreadPool::globalInstance()->waitForDone();
  }
}

BENCHMARK_CAPTURE(BM_PreviewFile, text_1m, "text_1m.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewFile, xlsx_50x5000, "series_50x5000.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewFile, xls_50x5000, "series_50x5000.xls")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InspectWhole, text_1m, "text_1m.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InspectWhole, xlsx_50x5000, "series_50x5000.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InspectWhole, xls_50x5000, "series_50x5000.xls")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewDialog, text_1m, "text_1m.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewDialog, xlsx_50x5000, "series_50x5000.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PreviewDialog, xls_50x5000, "series_50x5000.xls")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
