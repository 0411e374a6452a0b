// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs the reader fuzz targets saved, through the same exercises as the targets: no
// crash, no unexpected exception, every property holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "readerExercises.h"
#include "testSupport.h"

namespace kvt {
namespace {

using TExercise = std::function<std::string(std::string_view, const std::string&)>;

// The name serves twice: as the corpus subdirectory and as the suffix of the generated test, so it
// must be unique and hold only letters, digits and underscores.
struct TTarget {
  const char* name;
  TExercise exercise;
};

// An exercise that needs no scratch file.
TExercise inMemory(std::string (*aExercise)(std::string_view)) {
  return [aExercise](std::string_view aBytes, const std::string&) { return aExercise(aBytes); };
}

class SavedFuzzCorpus : public ::testing::TestWithParam<TTarget> {};

TEST_P(SavedFuzzCorpus, Replays) {
  const TTarget& target = GetParam();
  // Two parent steps climb from the data directory to its grandparent: /src/tests/data gives
  // /src/fuzz/corpus/fuzz_ini. A trailing slash in KVT_TEST_DATA would use up one step.
  const auto dir = std::filesystem::path(KVT_TEST_DATA).parent_path().parent_path() / "fuzz" /
                   "corpus" / target.name;
  // Stops here because the directory iterator below would throw on a missing directory.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  test::TempDir scratch;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::string failure;
    // An exercise returns the text of a broken property, or an empty string. After a throw the
    // text stays empty, so only this check reports it.
    EXPECT_NO_THROW(failure = target.exercise(test::readFile(entry.path()), scratch.file("input")));
    EXPECT_EQ(failure, "");
    ++replayed;
  }
  // Without this count an empty directory would pass with nothing replayed.
  EXPECT_GT(replayed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SavedFuzzCorpus,
    ::testing::Values(TTarget{"fuzz_text", inMemory(fuzz::exerciseTextTable)},
                      TTarget{"fuzz_ini", inMemory(fuzz::exerciseIniDocument)},
                      TTarget{"fuzz_qvf", fuzz::exerciseQvf},
                      TTarget{"fuzz_settings", fuzz::exerciseSettings},
                      TTarget{"fuzz_number", inMemory(fuzz::exerciseNumberText)},
                      TTarget{"fuzz_sheet_xml", inMemory(fuzz::exerciseSheetXml)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvt
