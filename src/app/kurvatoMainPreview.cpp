// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Open..." and dropped files: the preview dialog, and its Convert through the
// panel and the chosen mode.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

#include "app/appState.h"
#include "app/kurvatoMain.h"
#include "app/previewDialog.h"
#include "modes/filePreview.h"

namespace kvt {

namespace {

std::vector<std::string> localFiles(const QMimeData* aData) {
  std::vector<std::string> files;
  if (aData == nullptr || !aData->hasUrls()) return files;
  for (const QUrl& url : aData->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isFile()) files.push_back(path.toStdString());
  }
  return files;
}

}  // namespace

void TForm1::MenuItemOpenClick() {
  std::vector<std::string> files;
  if (fServices.chooseFilesToPreview) {
    files = fServices.chooseFilesToPreview();
  } else {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open measurement files"), fState ? fState->lastFolder() : QString(),
        QStringLiteral("Measurement files (*.txt *.csv *.dat *.tsv *.xlsx *.xls *.qvf);;"
                       "Excel workbooks (*.xlsx *.xls);;Text files (*.txt *.csv *.dat *.tsv);;"
                       "QVF files (*.qvf);;All files (*)"));
    for (const QString& file : chosen) files.push_back(file.toStdString());
  }
  if (files.empty()) return;
  if (fState)
    fState->setLastFolder(QFileInfo(QString::fromStdString(files.front())).absolutePath());
  openFilesWithPreview(files);
}

void TForm1::openFilesWithPreview(const std::vector<std::string>& aFiles) {
  if (aFiles.empty()) return;
  FormActivate();  // the panel's values must be loaded before the preview reads them
  if (fPreviewDialog != nullptr) fPreviewDialog->close();
  auto* dialog = new TPreviewDialog(aFiles, panelValues(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  fPreviewDialog = dialog;
  connect(dialog, &QObject::destroyed, this, [this, dialog] {
    if (fPreviewDialog == dialog) fPreviewDialog = nullptr;
  });
  connect(dialog, &QDialog::accepted, this,
          [this, dialog] { convertWithChoice(dialog->choice(), dialog->files()); });
  dialog->show();
  dialog->raise();
}

bool TForm1::convertWithChoice(const TPreviewChoice& aChoice,
                               const std::vector<std::string>& aFiles) {
  TPanelValues values = panelValues();
  std::string error;
  if (!applyChoice(aChoice, values, error)) {
    showFailure("The choice of the preview does not fit the panel.\n" + error);
    return false;
  }
  setPanelValues(values);
  showMeasurementType(measIndRB->isChecked());
  if (measIndRB->isChecked())
    measIndRBClick();
  else
    measScrRBClick();
  // Each file is converted as if it alone had been picked for "load data"; the input checks
  // stop the run at the first file.
  std::size_t written = 0;
  fEachSheetChosen = values.eachSheet;
  for (const std::string& file : aFiles) {
    convertFile(file);
    if (!markedFields().empty()) break;
    written += fActiveMode->getCurveFileNames().size();
  }
  fEachSheetChosen = false;
  if (aFiles.size() > 1 && written > 0) {
    fStatusLabel->setText(QStringLiteral("%1 curve files written to %2 (from %3 files)")
                              .arg(written)
                              .arg(fLastOutputFolder)
                              .arg(aFiles.size()));
  }
  return written > 0;
}

void TForm1::dragEnterEvent(QDragEnterEvent* aEvent) {
  if (!localFiles(aEvent->mimeData()).empty())
    aEvent->acceptProposedAction();
  else
    QMainWindow::dragEnterEvent(aEvent);
}

void TForm1::dropEvent(QDropEvent* aEvent) {
  const std::vector<std::string> files = localFiles(aEvent->mimeData());
  if (files.empty()) {
    QMainWindow::dropEvent(aEvent);
    return;
  }
  aEvent->acceptProposedAction();
  openFilesWithPreview(files);
}

}  // namespace kvt
