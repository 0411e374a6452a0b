// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/openDialogFMX.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kvt {

// Splits the filter at each bar and reads the parts in pairs, description then pattern:
// "Data|*.txt;*.dat" gives the one entry "Data (*.txt *.dat)". A last part without a partner is
// dropped, so an empty filter gives an empty list.
QStringList convertFilterToQt(const std::string& aFilter) {
  const QStringList parts = QString::fromStdString(aFilter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1].trimmed();
    // Qt matches "*.*" literally, which would hide names without a dot; only a pattern that is
    // exactly this is widened.
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i].trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
  }
  return filters;
}

TOpenDialogFMX::TOpenDialogFMX(QWidget* aParent) : fParent(aParent) {}

bool TOpenDialogFMX::selectFiles() {
  QFileDialog dialog(fParent, fTitle, fDirectory);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // first() needs a non-empty list.
  if (!fNameFilters.isEmpty()) {
    dialog.setNameFilters(fNameFilters);
    dialog.selectNameFilter(fNameFilters.first());
  }
  dialog.setDefaultSuffix(fDefaultSuffix);
  // Leaving here on cancel keeps the previous selection and directory.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fSelected.clear();
  for (const QString& name : dialog.selectedFiles()) fSelected.push_back(name.toStdString());
  // The next call starts in the folder of this choice.
  fDirectory = QFileInfo(dialog.selectedFiles().first()).absolutePath();
  return true;
}

std::vector<std::string> TOpenDialogFMX::getSelectedFileNames() { return fSelected; }

void TOpenDialogFMX::setFilterAndDefaultExtension(const std::string& aFilter,
                                                  const std::string& aDefaultExt) {
  fNameFilters = convertFilterToQt(aFilter);
  fDefaultSuffix = QString::fromStdString(aDefaultExt);
  // ".txt" and "txt" both end as "txt".
  if (fDefaultSuffix.startsWith(QLatin1Char('.'))) fDefaultSuffix.remove(0, 1);
}

void TOpenDialogFMX::setTitle(const std::string& aTitle) {
  fTitle = QString::fromStdString(aTitle);
}

// The argument has no effect: selectFiles fixes the mode to ExistingFile, which takes one file.
void TOpenDialogFMX::allowMultiSelection(bool /*aValue*/) {}

}  // namespace kvt
