// SPDX-License-Identifier: GPL-3.0-or-later
// The file-open dialog as the conversion modes see it. The desktop program wraps its toolkit
// dialog; tests use a scripted dialog; the command-line tool answers with the file it was
// given.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kvt {

class IDelphiFileDialog {
 public:
  IDelphiFileDialog() = default;
  virtual ~IDelphiFileDialog() = default;
  IDelphiFileDialog(const IDelphiFileDialog&) = delete;
  IDelphiFileDialog& operator=(const IDelphiFileDialog&) = delete;

  // Shows the dialog modally. True when the user confirmed a file, false when cancelled.
  virtual bool selectFiles() = 0;
  // The files selected by the last confirmed selectFiles, with full paths (one entry with the
  // desktop dialog). Meaningful only after selectFiles returned true.
  virtual std::vector<std::string> getSelectedFileNames() = 0;
  // Sets the file type filter ("description|*.ext|description|*.ext...", see
  // dialogFilterBuilder.h) and the default extension (with its dot, e.g. ".txt"). The first
  // filter entry is preselected.
  virtual void setFilterAndDefaultExtension(const std::string& aFilter,
                                            const std::string& aDefaultExt) = 0;
  virtual void setTitle(const std::string& aTitle) = 0;
};

class IDelphiOpenDialog : public IDelphiFileDialog {
 public:
  // Accepted for compatibility and ignored: the dialog always selects one file.
  virtual void allowMultiSelection(bool aValue) = 0;
};

using IDelphiFileDialogPtr = std::shared_ptr<IDelphiFileDialog>;
using IDelphiOpenDialogPtr = std::shared_ptr<IDelphiOpenDialog>;

}  // namespace kvt
