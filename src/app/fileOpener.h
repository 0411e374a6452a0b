// SPDX-License-Identifier: GPL-3.0-or-later
// Opens one file or link with its associated program; settings chain.
//
//   TFileOpener("release.md").open(false);
#pragma once

#include <string>

namespace kvt {

class TFileOpener {
 public:
  explicit TFileOpener(std::string aFileName);

  TFileOpener& setParameters(std::string aParams);
  TFileOpener& setDirectory(std::string aDir);

  // With aCheckIfFileExists and no such file (relative to the directory): posts flow error 193
  // with the file name and opens nothing. Otherwise hands the file to openUrlOrFile.
  void open(bool aCheckIfFileExists);

 private:
  std::string fFilename;
  // Parameters for the opened program: the desktop services take none, so they are kept only
  // for callers that set them.
  std::string fParams;
  std::string fDir;
};

}  // namespace kvt
