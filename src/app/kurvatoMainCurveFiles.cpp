// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Open curve files": QVOP and QVSKQ files read back and shown on the chart.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <exception>

#include "app/appState.h"
#include "app/kurvatoMain.h"
#include "curvefiles/curveFileReader.h"

namespace kvt {

// A chooser given in fServices takes the place of the file dialog, and the rest of the path is the
// same for both. An empty list, as after a cancelled dialog, changes nothing.
void TForm1::MenuItemOpenCurvesClick() {
  std::vector<std::string> files;
  if (fServices.chooseCurveFiles) {
    files = fServices.chooseCurveFiles();
  } else {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open curve files"), fState->lastFolder(),
        QStringLiteral("Curve files (*.qvop *.qvskq);;Indentation curve files (*.qvop);;"
                       "Scratch curve files (*.qvskq);;All files (*)"));
    for (const QString& file : chosen) files.push_back(file.toStdString());
  }
  if (files.empty()) return;
  // Remembered from the first file before anything is read, so the folder is kept even if no file
  // can be read.
  fState->setLastFolder(QFileInfo(QString::fromStdString(files.front())).absolutePath());
  openCurveFiles(files);
}

// Returns the number of curves handed to the chart. The first readable file decides the kind: for
// an indentation, a scratch and another indentation file, the first and third are shown, the
// second is listed as left out, and the result is 2.
int TForm1::openCurveFiles(const std::vector<std::string>& aFiles) {
  std::vector<ICurveIndentationPtr> indentation;
  std::vector<ICurveScratchPtr> scratch;
  std::vector<std::string> indentationNames;
  std::vector<std::string> scratchNames;
  std::vector<std::string> otherKind;
  std::string problems;
  TCurveFileKind shownKind = TCurveFileKind::None;
  for (const std::string& file : aFiles) {
    const std::string name = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
    try {
      const TCurveFileContent content = readCurveFile(file);
      // Set only after readCurveFile has returned, so a file that throws does not decide the kind.
      if (shownKind == TCurveFileKind::None) shownKind = content.kind;
      if (content.kind != shownKind) {
        otherKind.push_back(name);
      } else if (content.kind == TCurveFileKind::Indentation) {
        // Curves and names are added in pairs, as setCurves takes them as two lists in the same
        // order.
        indentation.push_back(content.indentation);
        indentationNames.push_back(name);
      } else {
        scratch.push_back(content.scratch);
        scratchNames.push_back(name);
      }
    } catch (const std::exception& e) {
      // The reason is collected and the loop goes on, so one bad file does not keep the others
      // from the chart.
      problems += std::string("\n") + e.what();
    }
  }
  // Only one drawer holds curves at a time, so the other is cleared first. If no file could be
  // read, neither branch runs and the chart stays as it was.
  if (shownKind == TCurveFileKind::Indentation) {
    fScratchDataDrawer->clear();
    fIndentDataDrawer->setCurves(indentation, indentationNames);
  } else if (shownKind == TCurveFileKind::Scratch) {
    fIndentDataDrawer->clear();
    fScratchDataDrawer->setCurves(scratch, scratchNames);
  }
  if (!otherKind.empty()) {
    problems += std::string("\nNot shown beside ") +
                (shownKind == TCurveFileKind::Indentation ? "indentation" : "scratch") +
                " curves (open them on their own):";
    for (const std::string& name : otherKind) problems += "\n  " + name;
  }
  // Reported once for the whole list, after the chart has its curves.
  if (!problems.empty()) showFailure("Not every file could be shown as a curve file." + problems);
  return static_cast<int>(indentation.size() + scratch.size());
}

}  // namespace kvt
