// An open dialog that needs no user: every selectFiles "picks" the one file it was given. For
// converting a known file through a mode (command line, screenshots, benchmarks).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "modes/openDialogInterface.h"

namespace kvt {

class TFixedFileDialog : public IDelphiOpenDialog {
 public:
  explicit TFixedFileDialog(std::string aFileName) : fFileName(std::move(aFileName)) {}
  // Confirms the file; an empty name counts as a cancelled dialog.
  bool selectFiles() override { return !fFileName.empty(); }
  std::vector<std::string> getSelectedFileNames() override { return {fFileName}; }
  void setFilterAndDefaultExtension(const std::string&, const std::string&) override {}
  void setTitle(const std::string&) override {}
  void allowMultiSelection(bool) override {}

 private:
  std::string fFileName;
};

}  // namespace kvt
