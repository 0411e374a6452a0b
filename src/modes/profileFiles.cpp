// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/profileFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "curvefiles/iniFileCreator.h"
#include "model/exceptions.h"
#include "modes/panelSettings.h"
#include "modes/settingsFileCheck.h"
#include "platform/osFiles.h"

namespace kvt {

namespace fs = std::filesystem;

namespace {

// Finds panel profiles on disk and lays one over the panel's values. Each folder is scanned into
// entries sorted by name; the user's go into the list first and the shipped ones after them, and
// the lookup by name takes the first match, so this order is what lets a user's profile hide a
// shipped one. Loading works on a copy of the values that is handed over only at the end, so an
// exception leaves the caller's values as they were.
constexpr const char* kSuffix = ".ini";
constexpr std::size_t kMaxNameLength = 64;

// A name the window would list: no path separator, control character or one of : * ? " < >
// |, no leading or trailing dot, at most 64 characters.
bool listableName(const std::string& aName) {
  // The length is counted in bytes: a letter that UTF-8 writes in two bytes takes two of the 64.
  if (aName.empty() || aName.size() > kMaxNameLength) return false;
  if (aName.front() == '.' || aName.back() == '.' || aName.back() == ' ') return false;
  return std::none_of(aName.begin(), aName.end(), [](char c) {
    // Where char is signed, the bytes of non-ASCII letters are negative and would count as below
    // 0x20; the cast keeps names with such letters listable.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string::npos;
  });
}

// A failure while reading costs only the description: the exception ends here and the profile
// stays in the list.
std::string descriptionOf(const std::string& aPath) {
  try {
    IUVOIniFilePtr ini = createIniFile(aPath);
    ini->setActiveSection("profile");
    std::string text = ini->readStringValue("description", "");
    ini->freeFile();
    return text;
  } catch (const std::exception&) {
    return std::string();
  }
}

std::vector<TProfileFile> profilesIn(const std::string& aFolder, bool aShipped) {
  std::vector<TProfileFile> result;
  std::error_code ec;
  if (aFolder.empty() || !fs::is_directory(aFolder, ec)) return result;
  // A failed step ends the scan with the entries found so far. An error from is_regular_file does
  // not, as the increment sets ec anew before the condition tests it.
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // The comparison is case-sensitive, so "A.INI" is passed over.
    if (path.extension() != kSuffix || !it->is_regular_file(ec)) continue;
    const std::string name = path.stem().string();
    if (!listableName(name)) continue;
    result.push_back({name, path.string(), aShipped, descriptionOf(path.string())});
  }
  std::sort(result.begin(), result.end(),
            [](const TProfileFile& a, const TProfileFile& b) { return a.name < b.name; });
  return result;
}

std::string programFolder() { return os::programFolder(); }

}  // namespace

std::string userProfileFolder() {
  const std::string config = os::userConfigFolder();
  if (config.empty()) return std::string();
  return (fs::path(config) / "Kurvato" / "profiles").string();
}

std::vector<std::string> shippedProfileFolders(std::string aProgramFolder) {
  if (aProgramFolder.empty()) aProgramFolder = programFolder();
  std::vector<std::string> folders{(fs::path("data") / "profiles").string()};
  if (!aProgramFolder.empty()) {
    const fs::path program(aProgramFolder);
    // The ".." is folded in the text alone, without asking the disk: "/opt/k/bin" gives
    // "/opt/k/share/kurvato/profiles".
    folders.push_back(
        (program / ".." / "share" / "kurvato" / "profiles").lexically_normal().string());
    folders.push_back((program / "profiles").string());
  }
  return folders;
}

std::vector<TProfileFile> listProfiles(const std::string& aUserFolder,
                                       const std::vector<std::string>& aShippedFolders) {
  std::vector<TProfileFile> result = profilesIn(aUserFolder, false);
  std::vector<TProfileFile> shipped;
  for (const std::string& folder : aShippedFolders) {
    for (TProfileFile& p : profilesIn(folder, true)) {
      const bool known = std::any_of(shipped.begin(), shipped.end(),
                                     [&](const TProfileFile& q) { return q.name == p.name; });
      if (!known) shipped.push_back(std::move(p));
    }
  }
  // Each folder's entries came sorted, but their concatenation need not be: {a, c} followed by {b}
  // has to be sorted again.
  std::sort(shipped.begin(), shipped.end(),
            [](const TProfileFile& a, const TProfileFile& b) { return a.name < b.name; });
  for (TProfileFile& p : shipped) result.push_back(std::move(p));
  return result;
}

std::optional<TProfileFile> findProfile(const std::vector<TProfileFile>& aProfiles,
                                        const std::string& aName) {
  for (const TProfileFile& p : aProfiles) {
    if (p.name == aName) return p;
  }
  return std::nullopt;
}

std::vector<std::string> loadProfileOver(const std::string& aPath, TPanelValues& aValues,
                                         std::vector<std::string>* aKeys) {
  const std::string problem = describeSettingsFileProblem(aPath);
  if (!problem.empty()) throw FileError(problem);
  std::error_code ec;
  // The check above passes a missing file, since settings may be absent at a first start; a
  // profile that was asked for may not.
  if (!fs::is_regular_file(aPath, ec)) {
    throw FileError("the profile file '" + aPath + "' does not exist.");
  }
  IUVOIniFilePtr ini = createIniFile(aPath);
  TPanelValues values = aValues;
  std::vector<std::string> problems = overlayPanelSettings(values, *ini);
  if (aKeys != nullptr) {
    ini->setActiveSection(kSettingsSection);
    aKeys->clear();
    for (std::string key : ini->getSectionKeys()) {
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      aKeys->push_back(std::move(key));
    }
  }
  ini->freeFile();
  aValues = values;
  return problems;
}

}  // namespace kvt
