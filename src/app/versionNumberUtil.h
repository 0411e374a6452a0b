// SPDX-License-Identifier: GPL-3.0-or-later
// The program version that the window shows in its caption.
#pragma once

#include <string>

namespace kvt {

// The four numbers of a file version, most significant first.
struct TFileVersionNumbers {
  int major = 0;
  int minor = 0;
  int patch = 0;
  int build = 0;
};

// The version of the running program. There are no version resources in Linux executables, so
// this is the version the build was configured with (the CMake project version), the same
// number that goes into the Windows version resource.
TFileVersionNumbers readProgramVersion();

// " v " + major + "." + minor + "." + patch; the build number is not shown.
std::string formatVersionText(const TFileVersionNumbers& aVersion);

// formatVersionText of the running program: " v 1.4.0" for version 1.4.0.0.
std::string getVersionText();

}  // namespace kvt
