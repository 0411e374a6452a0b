// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file that cannot give the panel its values is reported instead of silently
// giving the defaults.
#include "modes/settingsFileCheck.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>

#include "model/exceptions.h"
#include "modes/panelSettings.h"
#include "testSupport.h"

namespace kvt {
namespace {

// Each case goes through both describeSettingsFileProblem and loadPanelSettings, so the two must
// agree: an empty description goes with a load that does not throw, any other with a FileError.
TEST(SettingsFileCheck, TextFilesPassBinaryFilesAreNamed) {
  // Bytes holding NULs are built with an explicit length, because a plain literal would end at the
  // first NUL. The UTF-16 case passes despite its NULs, thanks to its mark. In the ZIP case 0x03
  // is expected although 0x04 and NULs follow, so the first offending character is the one named.
  // The last case puts 0x01 after 5022 harmless bytes, so checking only the start of a file would
  // miss it.
  const struct {
    const char* name;
    std::string bytes;
    std::string problem;  // a part of the message; empty: no problem
  } cases[] = {
      {"settings", "[settings]\r\nind_emod=1141\r\n", ""},
      {"empty", "", ""},
      {"tabs and page breaks", "[settings]\n\tind_ny = 0.07\f\v\n", ""},
      {"Windows-1252", "; caf\xe9\n[settings]\nind_ny=0,07\n", ""},
      {"UTF-16 with mark", std::string("\xff\xfe[\0s\0]\0\r\0\n\0", 12), ""},
      {"NUL", std::string("[settings]\n\0\0\0", 14), "binary data (a character 0x00)"},
      {"ZIP", std::string("PK\x03\x04\x14\0\0\0", 8), "binary data (a character 0x03)"},
      {"escape", "[settings]\x1b[0m\n", "binary data (a character 0x1B)"},
      {"binary after a text start",
       "[settings]\nind_emod=1\n" + std::string(5000, 'x') + std::string("\x01", 1),
       "binary data (a character 0x01)"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file("kvt.ini");
    test::writeFile(file, c.bytes);
    const std::string problem = describeSettingsFileProblem(file);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
      EXPECT_NO_THROW(loadPanelSettings(file));
    } else {
      // The message has to quote the full path as well as the reason.
      EXPECT_NE(problem.find("'" + file + "'"), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_THROW(loadPanelSettings(file), FileError);
    }
  }
}

TEST(SettingsFileCheck, MissingFileIsAFirstStartAFolderIsUnreadable) {
  test::TempDir dir;
  // Nothing has been written to the new folder yet, so this path does not exist, and that counts
  // as no problem.
  EXPECT_EQ(describeSettingsFileProblem(dir.file("kvt.ini")), "");
  std::filesystem::create_directory(dir.file("folder.ini"));
  const std::string problem = describeSettingsFileProblem(dir.file("folder.ini"));
  EXPECT_NE(problem.find("cannot read settings file '" + dir.file("folder.ini") + "'"),
            std::string::npos)
      << problem;
#ifndef _WIN32
  if (::geteuid() != 0) {  // root reads every file whatever its permission bits
    // Written before chmod takes all permissions away; afterwards a non-root user could not open
    // it for writing.
    test::writeFile(dir.file("locked.ini"), "[settings]\n");
    ::chmod(dir.file("locked.ini").c_str(), 0);
    EXPECT_NE(describeSettingsFileProblem(dir.file("locked.ini")).find("cannot read"),
              std::string::npos);
  }
#endif
}

}  // namespace
}  // namespace kvt
