// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/versionNumberUtil.h"

#include "app/kvtBuildConfig.h"

namespace kvt {

// Turns the version constants of the build configuration into the caption text; the build number
// is carried in the struct but left out of the text.
TFileVersionNumbers readProgramVersion() {
  return {build::kVersionMajor, build::kVersionMinor, build::kVersionPatch, build::kVersionBuild};
}

std::string formatVersionText(const TFileVersionNumbers& aVersion) {
  return " v " + std::to_string(aVersion.major) + "." + std::to_string(aVersion.minor) + "." +
         std::to_string(aVersion.patch);
}

std::string getVersionText() { return formatVersionText(readProgramVersion()); }

}  // namespace kvt
