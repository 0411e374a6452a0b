// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a document or a link with the program the desktop associates with it.
#pragma once

#include <functional>
#include <string>

namespace kvt {

// Opens aFileOrLink: a link with a scheme ("mailto:...", "https://...") as it stands, anything
// else as a file relative to aDir (the current folder when aDir is empty). The result of the
// desktop service is not examined: a missing file or mail program is not reported.
// Returns whether the desktop (or the replaced opener) took it; callers that want to tell the
// user about a link nobody can open check it.
bool openUrlOrFile(const std::string& aFileOrLink, const std::string& aDir = std::string());

// What openUrlOrFile hands to the desktop: the link text, or the file's absolute path.
// Returns whether it could be opened.
using TUrlOpener = std::function<bool(const std::string& aTarget, bool aIsLink)>;

// Replaces the desktop service (tests record instead of launching programs). Returns the
// previous opener; an empty function restores the desktop service.
TUrlOpener setUrlOpener(TUrlOpener aOpener);

}  // namespace kvt
