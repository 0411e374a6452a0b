// SPDX-License-Identifier: GPL-3.0-or-later
// An open dialog that needs no user: every selectFiles "picks" the files it was given. For
// converting a known file through a mode (command line, screenshots, benchmarks).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "modes/openDialogInterface.h"

namespace kvt {

class TFixedFileDialog : public IDelphiOpenDialog {
 public:
  explicit TFixedFileDialog(std::string aFileName) {
    if (!aFileName.empty()) fFileNames.push_back(std::move(aFileName));
  }
  // Several files "picked" at once (files chosen before the mode asks for them).
  explicit TFixedFileDialog(std::vector<std::string> aFileNames)
      : fFileNames(std::move(aFileNames)) {}
  // Confirms the files; no file (or an empty name) counts as a cancelled dialog.
  bool selectFiles() override { return !fFileNames.empty(); }
  std::vector<std::string> getSelectedFileNames() override { return fFileNames; }
  void setFilterAndDefaultExtension(const std::string&, const std::string&) override {}
  void setTitle(const std::string&) override {}
  void allowMultiSelection(bool) override {}

 private:
  std::vector<std::string> fFileNames;
};

}  // namespace kvt
