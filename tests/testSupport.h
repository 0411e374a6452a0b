// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

namespace kvt::test {

// A fresh, empty folder below the system's temporary folder; removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return fPath; }
  // Full path of a file inside the folder, as a string.
  std::string file(const std::string& aName) const;

 private:
  std::filesystem::path fPath;
};

// Whole file content as bytes; throws when the file cannot be read.
std::string readFile(const std::filesystem::path& aPath);
// Replaces the file by the given bytes.
void writeFile(const std::filesystem::path& aPath, const std::string& aBytes);

// Sets an environment variable of this process; an empty value removes it.
void setEnvironment(const char* aName, const char* aValue);

// Path of a fixture in tests/data/.
std::string dataFile(const std::string& aName);
// Path of a real instrument export in the shared realdata folder.
std::string realDataFile(const std::string& aName);

// The number after "aKey=" at a line start of a curve file's text; NaN when the key is missing.
double curveFileValue(const std::string& aText, const std::string& aKey);

}  // namespace kvt::test
