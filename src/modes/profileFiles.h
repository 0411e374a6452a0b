// SPDX-License-Identifier: GPL-3.0-or-later
// Named panel profiles on disk, without a user interface: where the user's and the shipped
// profiles lie, which there are, and loading one over panel values. A profile is a file
// "NAME.ini" in the settings file's format (section "settings", and "description" in section
// "profile").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modes/panelValues.h"

namespace kvt {

struct TProfileFile {
  std::string name;  // the file name without ".ini"
  std::string path;
  bool shipped = false;
  std::string description;  // may be empty
};

// "profiles" in the user's configuration folder: $XDG_CONFIG_HOME/Kurvato/profiles, else
// $HOME/.config/Kurvato/profiles; "" when neither variable is set.
std::string userProfileFolder();

// Where shipped profiles are looked for, first match of a name wins: data/profiles of the
// working folder, ../share/kurvato/profiles beside the program, profiles in the program's
// folder. aProgramFolder empty: the folder of the running program.
std::vector<std::string> shippedProfileFolders(std::string aProgramFolder = std::string());

// The profiles of aUserFolder by name, then those of aShippedFolders by name (a shipped name
// once, from the first folder holding it). Unreadable folders give none.
std::vector<TProfileFile> listProfiles(const std::string& aUserFolder,
                                       const std::vector<std::string>& aShippedFolders);

// The profile aName among aProfiles: the user's before a shipped one of the same name.
std::optional<TProfileFile> findProfile(const std::vector<TProfileFile>& aProfiles,
                                        const std::string& aName);

// Loads the keys that the profile's section "settings" holds over aValues, as the settings
// file loads them; aKeys (when given) receives those keys in lower case. Returns one message
// per unknown key or bad value. Throws FileError when the file cannot be read or holds binary
// data.
std::vector<std::string> loadProfileOver(const std::string& aPath, TPanelValues& aValues,
                                         std::vector<std::string>* aKeys = nullptr);

}  // namespace kvt
