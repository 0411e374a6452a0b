// File name rules of the platform: on POSIX "/" is the only folder delimiter; on Windows "\",
// "/" and the drive colon.
#pragma once

#include <string>

namespace kvt {

// Replaces the extension (from the last "." after the last delimiter) by aExtension, or
// appends aExtension when the name has none. An empty aExtension removes the extension.
std::string changeFileExt(const std::string& aFileName, const std::string& aExtension);
// The part after the last delimiter.
std::string extractFileName(const std::string& aFileName);
// The folder part including its trailing delimiter ("" for a bare name).
std::string extractFilePath(const std::string& aFileName);
// Whether a character is a folder delimiter on this platform.
bool isPathDelimiter(char aChar);

}  // namespace kvt
