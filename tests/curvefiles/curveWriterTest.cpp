// SPDX-License-Identifier: GPL-3.0-or-later
// What the indentation and the scratch curve file writers share: the golden file under either
// decimal separator, updating an existing file in place, and write errors that leave nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "curveWriterFixtures.h"
#include "iniTestSupport.h"
#include "model/exceptions.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;
using test::dataFile;
using test::readFile;
using test::SeparatorGuard;
using test::TempDir;
using test::withCommas;
using test::writeFile;

struct QvopFormat {
  static constexpr const char* kGolden = "curvefiles/indentation12.qvop";
  static constexpr const char* kName = "m.qvop";
  static TCurveQVOP goldenWriter(const std::string& aFile) { return test::goldenQvopWriter(aFile); }
  // An existing file with foreign sections around the writer's own (and the "positions"
  // section, which the writer drops), and what is left of it before the writer's sections.
  static constexpr const char* kExisting =
      "[header]\r\nfoo=bar\r\nFlag\r\n[curve]\r\npoint_count=99\r\nload_0=7\r\n"
      "[positions]\r\npos_0=1\r\n[indenter]\r\nold=1\r\n[tail]\r\nz=9\r\n";
  static constexpr const char* kKept = "[header]\r\nfoo=bar\r\nFlag\r\n\r\n[tail]\r\nz=9\r\n\r\n";
};

struct QvskqFormat {
  static constexpr const char* kGolden = "curvefiles/scratch3.qvskq";
  static constexpr const char* kName = "s.qvskq";
  static TCurveQVSKQ goldenWriter(const std::string& aFile) {
    return test::goldenQvskqWriter(aFile);
  }
  static constexpr const char* kExisting =
      "[scratch]\r\nscratch_point_count=1\r\n[notes]\r\ntext=keep me\r\n"
      "[indenter]\r\nindenter_ny=0.2\r\n[more]\r\n";
  static constexpr const char* kKept = "[notes]\r\ntext=keep me\r\n\r\n[more]\r\n\r\n";
};

template <typename Format>
class CurveFileWriter : public ::testing::Test {};

using Formats = ::testing::Types<QvopFormat, QvskqFormat>;
TYPED_TEST_SUITE(CurveFileWriter, Formats);

TYPED_TEST(CurveFileWriter, NewFileMatchesTheGoldenFileUnderBothSeparators) {
  const std::string golden = readFile(dataFile(TypeParam::kGolden));
  for (char sep : {'.', ','}) {
    SCOPED_TRACE(std::string("separator ") + sep);
    SeparatorGuard guard(sep);
    TempDir dir;
    auto writer = TypeParam::goldenWriter(dir.file(TypeParam::kName));
    writer.save();
    EXPECT_EQ(readFile(dir.file(TypeParam::kName)), sep == '.' ? golden : withCommas(golden));
    // Saving again rewrites the same sections into the same bytes.
    writer.save();
    EXPECT_EQ(readFile(dir.file(TypeParam::kName)), sep == '.' ? golden : withCommas(golden));
  }
}

// Foreign sections keep their entries and order; the writer's own sections stand at the end
// exactly as in a new file.
TYPED_TEST(CurveFileWriter, UpdatesAnExistingFileInPlace) {
  SeparatorGuard guard('.');
  TempDir dir;
  writeFile(dir.file(TypeParam::kName), TypeParam::kExisting);
  TypeParam::goldenWriter(dir.file(TypeParam::kName)).save();
  EXPECT_EQ(readFile(dir.file(TypeParam::kName)),
            std::string(TypeParam::kKept) + readFile(dataFile(TypeParam::kGolden)));
}

TYPED_TEST(CurveFileWriter, WriteErrorsRaiseFileErrorAndLeaveNothingBehind) {
  TempDir dir;
  const std::string missingFolder = dir.file(std::string("missing/folder/") + TypeParam::kName);
  const std::string taken = dir.file(TypeParam::kName);
  fs::create_directory(taken);  // a folder holds the name
  for (const std::string& target : {missingFolder, taken}) {
    SCOPED_TRACE(target);
    auto writer = TypeParam::goldenWriter(target);
    EXPECT_THROW(writer.save(), FileError);
    EXPECT_EQ(writer.getFileName(), target);
  }
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_TRUE(fs::is_empty(taken));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kvt
