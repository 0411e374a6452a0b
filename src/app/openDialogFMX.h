// SPDX-License-Identifier: GPL-3.0-or-later
// The file-open dialog of the desktop program: a QFileDialog behind IDelphiOpenDialog.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "modes/openDialogInterface.h"

namespace kvt {

// "text file|*.txt|all files|*.*" -> {"text file (*.txt)", "all files (*)"}: one Qt name
// filter per description and pattern pair. "*.*" becomes "*" so that files without an
// extension are listed too. A trailing description without pattern is dropped.
QStringList convertFilterToQt(const std::string& aFilter);

class TOpenDialogFMX : public IDelphiOpenDialog {
 public:
  // aParent owns nothing of the dialog; it only makes the dialog modal over the window.
  explicit TOpenDialogFMX(QWidget* aParent);

  // Shows a modal QFileDialog for one existing file, with the filters (first one selected),
  // the default suffix and the title set before, starting in the folder of the last choice.
  bool selectFiles() override;
  std::vector<std::string> getSelectedFileNames() override;
  void setFilterAndDefaultExtension(const std::string& aFilter,
                                    const std::string& aDefaultExt) override;
  void setTitle(const std::string& aTitle) override;
  void allowMultiSelection(bool aValue) override;

  // The folder the dialog starts in (the folder of the last choice once there was one).
  void setDirectory(const QString& aFolder) { fDirectory = aFolder; }
  const QString& directory() const { return fDirectory; }

  const QStringList& nameFilters() const { return fNameFilters; }
  // The default extension without its dot, as QFileDialog takes it ("txt").
  const QString& defaultSuffix() const { return fDefaultSuffix; }

 private:
  QPointer<QWidget> fParent;
  QStringList fNameFilters;
  QString fDefaultSuffix;
  QString fTitle;
  QString fDirectory;
  std::vector<std::string> fSelected;
};

}  // namespace kvt
