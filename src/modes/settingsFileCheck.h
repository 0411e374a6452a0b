// SPDX-License-Identifier: GPL-3.0-or-later
// Why a settings file cannot give the panel its values, so that neither the window nor the
// command line silently falls back to the defaults.
#pragma once

#include <string>

namespace kvt {

// Empty when aFileName does not exist (a first start) or holds settings text. Otherwise a
// message naming the file and the cause, ending in a full stop: the file cannot be read (a
// folder, no permission, a read error) or it holds binary data (a NUL or another control
// character than tab, line and page breaks, after decoding). Only the start of a large file
// is looked at.
std::string describeSettingsFileProblem(const std::string& aFileName);

}  // namespace kvt
