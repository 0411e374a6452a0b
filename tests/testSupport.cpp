// SPDX-License-Identifier: GPL-3.0-or-later
#include "testSupport.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kvt::test {

// Gives tests scratch folders, whole-file byte access, fixture paths, curve value lookup and
// environment changes. A TempDir claims its folder when constructed and deletes it when destroyed,
// so paths from file() are useful only while the object lives.
TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto name = "kvt-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd() % 100000);
    fPath = base / name;
    // False means the name is already taken, so the loop tries the next counter value; other
    // failures throw.
    if (std::filesystem::create_directory(fPath)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write permission in case a test removed it, then clean up.
  for (auto it = std::filesystem::recursive_directory_iterator(fPath, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Must come before the iterator moves on, since that step opens the folder just unlocked.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(fPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(fPath, ec);
}

std::string TempDir::file(const std::string& aName) const { return (fPath / aName).string(); }

std::string readFile(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + aPath.string());
  std::ostringstream out;
  // An empty file sets failbit on out, yet str() still returns an empty string.
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& aPath, const std::string& aBytes) {
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + aPath.string());
  out << aBytes;
}

std::string dataFile(const std::string& aName) { return std::string(KVT_TEST_DATA) + "/" + aName; }

std::string realDataFile(const std::string& aName) {
  return std::string(KVT_REALDATA) + "/" + aName;
}

double curveFileValue(const std::string& aText, const std::string& aKey) {
  // The newline keeps longer keys from matching: "b" in "\nab=1\nb=2" gives 2.
  const std::string at = "\n" + aKey + "=";
  const size_t pos = aText.find(at);
  if (pos == std::string::npos) return std::nan("");
  // stod stops where the number ends, so later lines are ignored; a value that doesn't start with
  // a number throws.
  return std::stod(aText.substr(pos + at.size()));
}

void setEnvironment(const char* aName, const char* aValue) {
#ifdef _WIN32
  ::_putenv_s(aName, aValue);
#else
  // setenv would leave an empty variable defined, while _putenv_s removes it.
  if (*aValue == '\0') {
    ::unsetenv(aName);
  } else {
    ::setenv(aName, aValue, 1);
  }
#endif
}

}  // namespace kvt::test
