// "kurvato-cli inspect [--json] FILE...": the layout of each file and the settings it suggests,
// as a readable report (columns numbered as the panel counts them) or as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "inspect/fileInspection.h"

namespace kvt {

// Runs the command on the arguments after "inspect". Exit status: 0 every file was read and
// its settings are complete, 1 a file could not be read or a setting is missing (the other
// files are still reported), 2 usage error (unknown option, no FILE).
int runInspectCommand(const std::vector<std::string>& aArgs, std::ostream& aOut,
                      std::ostream& aErr);

// The report of one file as text, and as one JSON object (UTF-8, two-space indent).
std::string inspectionReport(const TFileLayout& aLayout, const TSuggestion& aSuggestion);
std::string inspectionJson(const TFileLayout& aLayout, const TSuggestion& aSuggestion);

std::string inspectHelpText();

}  // namespace kvt
