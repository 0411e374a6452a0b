// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of a large indentation export: column text in, QVOP curve file out, and the QVOP
// file read back through the INI layer.
//
// Usage: bench_conversion [points] [work folder] [steps]
//
// steps: comma-separated names of the steps to run (default: all).
//
// Generates a deterministic column text file (default 1,000,000 points, four tab-separated
// columns, about 45 MB), then measures each step in a child process of its own, so every
// step reports its own peak memory (maximum resident set size of that child):
//
//   csv-load    TCurveLoaderCSV::loadFile on the text file
//   qvop-write  TCurveQVOP::save of a curve with that many points (3 keys per point) to a
//               new file, curve built in memory from the same generator
//   qvop-update the same save over the existing QVOP file (read, replace sections, write)
//   qvop-read   createIniFile on the QVOP file and readDoubleValue of every point key
//   pipeline    load the text file, build the curve, save the QVOP file, read it back
//
// Each step runs several times; the table shows the fastest wall-clock time and the largest
// peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "curvefiles/curveFileFormat.h"
#include "curvefiles/iniFileCreator.h"
#include "curvefiles/qvopCurve.h"
#include "model/dataContainer.h"
#include "model/elasticData.h"
#include "model/measurementCurve.h"
#include "model/numberText.h"
#include "readers/csvCurveLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

// One point of a synthetic load-hold-unload indentation: depth in nm, load in mN, time in s,
// and a contact stiffness in N/m as a fourth column the conversion does not use.
struct TPoint {
  double depth;
  double load;
  double time;
  double stiffness;
};

// Deterministic: a fixed linear congruential generator adds measurement noise.
class TIndentationGenerator {
 public:
  explicit TIndentationGenerator(std::size_t aPoints) : fPoints(aPoints) {}

  TPoint point(std::size_t aIndex) {
    const double phase = static_cast<double>(aIndex) / static_cast<double>(fPoints);
    double load;
    if (phase < 0.45) {
      load = 500.0 * (phase / 0.45) * (phase / 0.45);
    } else if (phase < 0.55) {
      load = 500.0;
    } else {
      load = 500.0 * (1.0 - (phase - 0.55) / 0.45);
    }
    const double depth = 1800.0 * std::sqrt(load / 500.0) + (phase > 0.45 ? 40.0 * phase : 0.0);
    return {depth + noise(0.05), load + noise(0.002), 0.01 * static_cast<double>(aIndex),
            250000.0 + 1000.0 * phase + noise(5.0)};
  }

 private:
  double noise(double aAmplitude) {
    fState = fState * 6364136223846793005ULL + 1442695040888963407ULL;
    return aAmplitude * (static_cast<double>(fState >> 11) / 9007199254740992.0 - 0.5);
  }

  std::size_t fPoints;
  std::uint64_t fState = 0x2545F4914F6CDD1DULL;
};

void appendFixed(std::string& aOut, double aValue, int aDecimals) {
  char buffer[48];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, aDecimals)
          .ptr;
  aOut.append(buffer, end);
}

void writeTextExport(const std::string& aFileName, std::size_t aPoints) {
  std::string text = "Indentation export\nDepth (nm)\tLoad (mN)\tTime (s)\tStiffness (N/m)\n";
  text.reserve(aPoints * 46);
  TIndentationGenerator generator(aPoints);
  for (std::size_t i = 0; i < aPoints; ++i) {
    const TPoint p = generator.point(i);
    appendFixed(text, p.depth, 6);
    text += '\t';
    appendFixed(text, p.load, 7);
    text += '\t';
    appendFixed(text, p.time, 3);
    text += '\t';
    appendFixed(text, p.stiffness, 5);
    text += '\n';
  }
  std::ofstream(aFileName, std::ios::binary) << text;
}

kvt::IDataContainerPtr channel(kvt::IDataContainerPtr aChannel, int aShift,
                               const std::vector<double>& aValues) {
  aChannel->getUnit()->shiftScale(aShift);
  aChannel->reserve(static_cast<int>(aValues.size()));
  for (double v : aValues) aChannel->addValue(v);
  aChannel->optimizeScale();
  return aChannel;
}

// Columns 0, 1, 2 are depth in nm, load in mN and time in s.
kvt::ICurveIndentationPtr curveFromColumns(const kvt::TColumns& aColumns) {
  auto curve = kvt::createIndentationCurve();
  curve->setDepth(channel(kvt::createDepthContainer(), -3, aColumns[0]));
  curve->setLoad(channel(kvt::createLoadContainer(), -3, aColumns[1]));
  curve->setTime(channel(kvt::createTimeContainer(), 0, aColumns[2]));
  return curve;
}

// The value as it comes back from the text export: rounded to aDecimals decimals.
double asWritten(double aValue, int aDecimals) {
  char buffer[48];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, aValue, std::chars_format::fixed, aDecimals)
          .ptr;
  double value = 0.0;
  std::from_chars(buffer, end, value);
  return value;
}

// The curve the text export converts to, built without reading the text.
kvt::ICurveIndentationPtr generatedCurve(std::size_t aPoints) {
  kvt::TColumns columns(3);
  for (auto& c : columns) c.reserve(aPoints);
  TIndentationGenerator generator(aPoints);
  for (std::size_t i = 0; i < aPoints; ++i) {
    const TPoint p = generator.point(i);
    columns[0].push_back(asWritten(p.depth, 6));
    columns[1].push_back(asWritten(p.load, 7));
    columns[2].push_back(asWritten(p.time, 3));
  }
  return curveFromColumns(columns);
}

void saveQvop(const kvt::ICurveIndentationPtr& aCurve, const std::string& aFileName) {
  kvt::TCurveQVOP writer;
  writer.setFileName(aFileName);
  writer.setData(aCurve);
  auto contact = kvt::createContactData();
  contact->setMaximumLoadInNewton(aCurve->getMaxLoadInNewton());
  contact->setHardnessInGigaPascal(8.5);
  writer.setContactData(contact);
  auto elastic = kvt::createEffectiveAndReducedEmodData();
  elastic->setIndenterData(kvt::createNyEmodData(1141.0, 0.07));
  elastic->setEffectiveData(kvt::createNyEmodData(210.0, 0.3));
  writer.setEmodData(elastic);
  writer.setPosition(125.0, -40.5);
  writer.save();
}

// Reads every point key back, as a reader of QVOP files would. Returns a checksum.
double readQvop(const std::string& aFileName) {
  auto ini = kvt::createIniFile(aFileName);
  ini->setActiveSection(kvt::qvop::kSectionCurve);
  const int count = ini->readIntegerValue(kvt::qvop::kPointCount, 0);
  double sum = 0.0;
  std::string key;
  for (int i = 0; i < count; ++i) {
    const std::string index = std::to_string(i);
    for (std::string_view prefix :
         {kvt::qvop::kLoadPrefix, kvt::qvop::kDepthPrefix, kvt::qvop::kTimePrefix}) {
      key.assign(prefix).append(index);
      sum += ini->readDoubleValue(key, 0.0);
    }
  }
  ini->freeFile();
  return sum;
}

struct TMeasurement {
  double seconds;     // wall clock
  double cpuSeconds;  // user + system time of the process
  long peakKiB;
};

double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Runs aSetup and then the timed aStep in a child process; the child reports the time of
// aStep through a pipe, the parent takes the child's peak memory from wait4.
TMeasurement measure(const std::function<void()>& aSetup, const std::function<void()>& aStep) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  const pid_t child = ::fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    ::close(fds[0]);
    double times[2] = {-1.0, -1.0};
    try {
      aSetup();
      const auto start = Clock::now();
      const double cpuStart = processCpuSeconds();
      aStep();
      times[1] = processCpuSeconds() - cpuStart;
      times[0] = std::chrono::duration<double>(Clock::now() - start).count();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error: %s\n", e.what());
    }
    if (::write(fds[1], times, sizeof times) != sizeof times) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  double times[2] = {-1.0, -1.0};
  if (::read(fds[0], times, sizeof times) != sizeof times) times[0] = -1.0;
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return {times[0], times[1], usage.ru_maxrss};
}

std::string gSteps;  // empty: all

bool wanted(const char* aName) {
  return gSteps.empty() ||
         ("," + gSteps + ",").find("," + std::string(aName) + ",") != std::string::npos;
}

void report(const char* aName, const std::function<void()>& aSetup,
            const std::function<void()>& aStep, int aRuns) {
  if (!wanted(aName)) return;
  double best = 1e300;
  double bestCpu = 1e300;
  long peak = 0;
  for (int r = 0; r < aRuns; ++r) {
    const TMeasurement m = measure(aSetup, aStep);
    if (m.seconds < 0) {
      std::printf("%-11s failed\n", aName);
      return;
    }
    best = std::min(best, m.seconds);
    bestCpu = std::min(bestCpu, m.cpuSeconds);
    peak = std::max(peak, m.peakKiB);
  }
  std::printf("%-11s %9.3f s %9.3f s %9.1f MB\n", aName, best, bestCpu,
              static_cast<double>(peak) / 1024.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t points = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  const std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2])
                                                : std::filesystem::temp_directory_path() /
                                                      ("kvt-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string textFile = (folder / "export.txt").string();
  const std::string qvopFile = (folder / "export.qvop").string();
  if (argc > 3) gSteps = argv[3];
  kvt::setDecimalSeparator('.');

  if (!std::filesystem::exists(textFile)) writeTextExport(textFile, points);
  std::printf("%zu points, text export %.1f MB\n", points,
              static_cast<double>(std::filesystem::file_size(textFile)) / 1e6);
  std::printf("%-11s %11s %11s %12s\n", "step", "wall", "cpu", "peak memory");
  constexpr int kRuns = 3;

  report(
      "csv-load", [] {}, [&] { kvt::TCurveLoaderCSV::loadFile(textFile); }, kRuns);

  kvt::ICurveIndentationPtr curve;
  report(
      "qvop-write",
      [&] {
        std::filesystem::remove(qvopFile);
        curve = generatedCurve(points);
      },
      [&] { saveQvop(curve, qvopFile); }, kRuns);
  if (!std::filesystem::exists(qvopFile)) {
    saveQvop(generatedCurve(points), qvopFile);
  }
  report(
      "qvop-update", [&] { curve = generatedCurve(points); }, [&] { saveQvop(curve, qvopFile); },
      kRuns);
  if (std::filesystem::exists(qvopFile)) {
    std::printf("%-11s %9.1f MB\n", "qvop-file",
                static_cast<double>(std::filesystem::file_size(qvopFile)) / 1e6);
  }

  report(
      "qvop-read", [] {}, [&] { readQvop(qvopFile); }, kRuns);

  report(
      "pipeline", [&] { std::filesystem::remove(qvopFile); },
      [&] {
        auto loaded = curveFromColumns(kvt::TCurveLoaderCSV::loadFile(textFile));
        saveQvop(loaded, qvopFile);
        loaded.reset();
        readQvop(qvopFile);
      },
      kRuns);

  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
