// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Open..." and dropped files: the preview dialog, and its Convert through the
// panel and the chosen mode.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/appState.h"
#include "app/conversionRunner.h"
#include "app/kurvatoMain.h"
#include "app/openDialogFMX.h"
#include "app/previewDialog.h"
#include "errors/errorUtil.h"
#include "errors/warnings.h"
#include "modes/conversionJob.h"
#include "modes/filePreview.h"
#include "modes/inputChecks.h"
#include "modes/previewSession.h"

namespace kvt {

namespace {

// Finds the input files that come from the Open dialog, a drop or the command line, and converts
// what the user accepts in the preview. Open and drops end in openFilesWithPreview, whose dialog
// hands its accepted list to requestConversions. That either calls runConversions at once or,
// while fRunner is busy, appends the list to fQueue, from which startQueuedConversions later takes
// it through a posted call. runConversions handles one file after the other and then fills the
// chart and the status line. The panel, the queue and the chart's curve lists are shared by these
// calls, so a second request waits for the first.
std::vector<std::string> localFiles(const QMimeData* aData) {
  std::vector<std::string> files;
  if (aData == nullptr || !aData->hasUrls()) return files;
  for (const QUrl& url : aData->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    // Folders and paths that do not exist are dropped here, so a mixed drop keeps just its files.
    // An empty result makes both drag handlers pass the event on to QMainWindow.
    if (QFileInfo(path).isFile()) files.push_back(path.toStdString());
  }
  return files;
}

// Gives the memory freed by a closed preview or an ended run back to the system: the C
// library keeps large freed blocks of many small allocations (cells, texts, points) otherwise.
void releaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace

// Starts at index 1 because argument 0 is the program. For example "kurvato -v a.txt -- -b.txt"
// gives the absolute paths of a.txt and -b.txt: the dash counts as an option mark only before the
// separator.
std::vector<std::string> inputFilesOfArguments(const QStringList& aArguments) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < aArguments.size(); ++i) {
    const QString& arg = aArguments[i];
    // Just the first "--" is a separator; a second one is taken as a file name.
    if (!optionsEnded && arg == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    if (arg.isEmpty() || (!optionsEnded && arg.startsWith(QLatin1Char('-')))) continue;
    // Made absolute against the current folder at the time of the call. Whether the file exists is
    // not checked here.
    files.push_back(QFileInfo(arg).absoluteFilePath().toStdString());
  }
  return files;
}

void TForm1::MenuItemOpenClick() {
  std::vector<std::string> files;
  // A service set by the creator of the window takes the place of the file dialog; what follows is
  // the same for both.
  if (fServices.chooseFilesToPreview) {
    files = fServices.chooseFilesToPreview();
  } else {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open measurement files"), fState ? fState->lastFolder() : QString(),
        QStringLiteral("Measurement files (*.txt *.csv *.dat *.tsv *.hld *.xlsx *.xls *.qvf);;"
                       "Excel workbooks (*.xlsx *.xls);;"
                       "Text files (*.txt *.csv *.dat *.tsv *.hld);;"
                       "QVF files (*.qvf);;All files (*)"));
    for (const QString& file : chosen) files.push_back(file.toStdString());
  }
  // A cancelled dialog gives an empty list, so the remembered folder stays as it was.
  if (files.empty()) return;
  if (fState) {
    // "load data" opens in the folder just used as well.
    fState->setLastFolder(QFileInfo(QString::fromStdString(files.front())).absolutePath());
    if (fOwnDialog != nullptr) fOwnDialog->setDirectory(fState->lastFolder());
  }
  openFilesWithPreview(files);
}

void TForm1::openFilesWithPreview(const std::vector<std::string>& aFiles, int aModeIndex) {
  if (aFiles.empty()) return;
  FormActivate();  // the panel's values must be loaded before the preview reads them
  showPreview(aFiles, panelValues(), aModeIndex, TPreviewStart::detected,
              [this](const std::vector<TPreviewConversion>& aConversions) {
                requestConversions(aConversions);
              });
}

// Shows one preview at a time without blocking: the call returns at once, and aConvert runs later
// if the dialog is accepted.
void TForm1::showPreview(const std::vector<std::string>& aFiles, const TPanelValues& aPanel,
                         int aModeIndex, TPreviewStart aStart, const TPreviewConvert& aConvert) {
  // Closing a dialog with WA_DeleteOnClose only schedules its deletion, so the old dialog's
  // destroyed signal can arrive after fPreviewDialog already points to the new one.
  if (fPreviewDialog != nullptr) fPreviewDialog->close();
  auto* dialog = new TPreviewDialog(aFiles, aPanel, this, aModeIndex, aStart);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The function is copied into the lambda, so the dialog does not depend on fServices later.
  if (fServices.confirm)
    dialog->setConfirmation([confirm = fServices.confirm](QWidget*, const QString& aQuestion) {
      return confirm(aQuestion.toStdString());
    });
  fPreviewDialog = dialog;
  connect(dialog, &QObject::destroyed, this, [this, dialog] {
    // Without this comparison the late end of a replaced dialog would clear the pointer to its
    // successor.
    if (fPreviewDialog == dialog) fPreviewDialog = nullptr;
    releaseFreedMemory();
  });
  // The conversions are read at acceptance, so they hold the user's final choices. aConvert is
  // captured by copy because the reference ends with this call.
  connect(dialog, &QDialog::accepted, this,
          [dialog, aConvert] { aConvert(dialog->conversions()); });
  dialog->show();
  dialog->raise();
}

// Applies the choice to a copy of the panel's values, so a choice that does not fit leaves the
// panel unchanged. Returns true only if a curve file was written now; a request that was merely
// queued gives false.
bool TForm1::convertWithChoice(const TPreviewChoice& aChoice,
                               const std::vector<std::string>& aFiles) {
  TPanelValues values = panelValues();
  std::string error;
  if (!applyChoice(aChoice, values, error)) {
    showFailure("The choice of the preview does not fit the panel.\n" + error);
    return false;
  }
  std::vector<TPreviewConversion> conversions;
  for (const std::string& file : aFiles) conversions.push_back({file, values});
  return requestConversions(conversions) > 0;
}

// Returns the number of curve files written by this call: 0 for an empty list and also for a
// request that was put in the queue.
std::size_t TForm1::requestConversions(const std::vector<TPreviewConversion>& aConversions) {
  if (aConversions.empty()) return 0;
  if (fRunner->running()) {
    // The running conversion keeps the panel, status line and chart until it ends.
    fQueue.push_back(aConversions);
    updateQueueLabel();
    return 0;
  }
  const std::size_t written = runConversions(aConversions);
  // Posted instead of called, so the next request starts from the event loop after this one has
  // returned. Each finished request posts the next, which works through the queue in order without
  // nesting the calls.
  if (!fQueue.empty())
    QMetaObject::invokeMethod(this, &TForm1::startQueuedConversions, Qt::QueuedConnection);
  return written;
}

// Counts files, not requests: a waiting request of three files and one of a single file give 4.
std::size_t TForm1::queuedConversions() const {
  std::size_t n = 0;
  for (const auto& request : fQueue) n += request.size();
  return n;
}

// Drops what is waiting; a conversion already running goes on.
void TForm1::cancelQueuedConversions() {
  fQueue.clear();
  updateQueueLabel();
}

void TForm1::startQueuedConversions() {
  // Between posting and running, the queue may have been cancelled or another run started. In the
  // second case the end of that run posts this call again.
  if (fQueue.empty() || fRunner->running()) return;
  // Copied and removed before the run, since requests that arrive during it are appended to the
  // same vector.
  const std::vector<TPreviewConversion> next = fQueue.front();
  fQueue.erase(fQueue.begin());
  updateQueueLabel();
  // Queued files belong to the batch that ran before them: the chart keeps its curves.
  fContinuingBatch = true;
  // runConversions looks at fContinuingBatch after its last file, so the flag has to stay set for
  // the whole call.
  requestConversions(next);
  fContinuingBatch = false;
}

void TForm1::updateQueueLabel() {
  const std::size_t n = queuedConversions();
  fQueueLabel->setText(
      QStringLiteral("%1 queued (<a href=\"cancel\">cancel</a>)")
          .arg(n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n)));
  QStringList names;
  for (const auto& request : fQueue)
    for (const TPreviewConversion& c : request)
      names << QFileInfo(QString::fromStdString(c.file)).fileName();
  fQueueLabel->setToolTip(QStringLiteral("Converted when the running conversion ends:\n") +
                          names.join(QLatin1Char('\n')));
  fQueueLabel->setVisible(n > 0);
}

// Converts the files in order, counting a failed one and going on with the next, then reports them
// together. Returns the number of curve files written, including those a cancelled file had
// finished.
std::size_t TForm1::runConversions(const std::vector<TPreviewConversion>& aConversions) {
  // While files are converted the link to the last folder is gone: nothing stands where the
  // progress and its Cancel button appear, and no click meant for Cancel opens a folder.
  fOpenFolderButton->setVisible(false);
  TWarningCollector warnings;
  std::vector<std::string> written;
  // A cancelled file is counted in neither number.
  std::size_t failed = 0, converted = 0;
  bool cancelled = false;
  std::vector<ICurveIndentationPtr> indentationCurves;
  std::vector<ICurveScratchPtr> scratchCurves;
  std::vector<std::string> indentationNames, scratchNames;
  for (std::size_t i = 0; i < aConversions.size() && !cancelled; ++i) {
    const TPreviewConversion& c = aConversions[i];
    // The panel shows the values of the file being converted; typed results a series leaves
    // at 0 stay the panel's.
    applyPanelValues(panelAfterConversion(c.values, panelValues()));
    // Fetched after the panel took over the values, because these may select another mode. The
    // local pointer keeps this file's mode even if fActiveMode changes during the run.
    const IConversionModePtr mode = fActiveMode;
    postReset();
    fErrorBatch->beginBatch();
    // The check the preview's "ready" ran: a file it let through is not refused here.
    checkConversionInputs(*mode, c);
    markInputErrors(fErrorBatch->endBatch());
    if (queryErrorOccurred()) {
      ++failed;
      continue;
    }
    Button1->setEnabled(false);
    // One file per run. The mode reads its input from c.values through the access object, not from
    // the live controls.
    const TConversionOutcome outcome =
        fRunner->run(mode, {c.file}, createPanelInputAccess(c.values));
    Button1->setEnabled(true);
    replayMessages(outcome);
    const std::vector<std::string> names = mode->getCurveFileNames();
    // The continue statements act on the file loop, so only a converted file reaches the code
    // below the switch.
    switch (outcome.end) {
      case TConversionEnd::converted:
        break;
      case TConversionEnd::cancelled:
        // The names cover all planned files, of which the first outcome.written exist: 5 names
        // with 2 written adds the first 2. The minimum keeps the range inside the vector.
        written.insert(
            written.end(), names.begin(),
            names.begin() + static_cast<std::ptrdiff_t>(std::min(outcome.written, names.size())));
        cancelled = true;
        continue;
      case TConversionEnd::saveFailed:
        showFailure(std::string("The curve file could not be written.\n") + outcome.failure);
        ++failed;
        continue;
      case TConversionEnd::failed:
        showFailure(std::string("The data could not be loaded.\n") + outcome.failure);
        ++failed;
        continue;
      case TConversionEnd::notConverted:
        ++failed;
        continue;
    }
    ++converted;
    written.insert(written.end(), names.begin(), names.end());
    fState->addRecentFile(QString::fromStdString(c.file), checkedModeIndex(c.values));
    // Curves and names are collected per measurement type, since a request can mix both and the
    // chart draws one type.
    if (mode->isIndentationMode()) {
      for (const auto& curve : mode->getIndentationCurves()) indentationCurves.push_back(curve);
      for (const auto& name : mode->getCurveNames()) indentationNames.push_back(name);
    } else {
      for (const auto& curve : mode->getScratchCurves()) scratchCurves.push_back(curve);
      for (const auto& name : mode->getCurveNames()) scratchNames.push_back(name);
    }
  }
  if (fCloseAfterConversion) {
    // Closing ends the program's work, so waiting requests are dropped. The close itself is posted
    // and takes effect after this function has returned.
    fQueue.clear();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
  // Without any result the function ends before the chart code, so the curves of an earlier
  // conversion stay visible.
  if (converted == 0 && written.empty() && !cancelled) {
    if (failed > 1 || aConversions.size() > 1)
      fStatusLabel->setText(QStringLiteral("No curve file written: %1 of %2 files failed")
                                .arg(failed)
                                .arg(aConversions.size()));
    return 0;
  }
  reportConversion(written, warnings.warnings());
  // The chart shows the curves of every file of this conversion (and of the conversions
  // queued with it): those of the measurement type of the last file converted, up to
  // kChartCurveLimit.
  QString chartNote;
  const bool indentation = fActiveMode->isIndentationMode();
  // A new request starts an empty chart. A queued one adds to it, unless the measurement type has
  // changed, as the two types use different drawers.
  if (!fContinuingBatch || fChartIndentation != indentation) {
    fChartIndentationCurves.clear();
    fChartScratchCurves.clear();
    fChartNames.clear();
  }
  fChartIndentation = indentation;
  if (indentation ? !indentationCurves.empty() : !scratchCurves.empty()) {
    const std::vector<std::string>& names = indentation ? indentationNames : scratchNames;
    if (indentation)
      fChartIndentationCurves.insert(fChartIndentationCurves.end(), indentationCurves.begin(),
                                     indentationCurves.end());
    else
      fChartScratchCurves.insert(fChartScratchCurves.end(), scratchCurves.begin(),
                                 scratchCurves.end());
    fChartNames.insert(fChartNames.end(), names.begin(), names.end());
    const std::size_t total =
        indentation ? fChartIndentationCurves.size() : fChartScratchCurves.size();
    // The lists keep every curve while the drawer gets the first ones. With a limit of 100, 130
    // curves would draw 100 and add "; the chart shows the first 100 of 130 curves".
    const std::size_t shown = std::min(total, kChartCurveLimit);
    const std::vector<std::string> shownNames(
        fChartNames.begin(),
        fChartNames.begin() + static_cast<std::ptrdiff_t>(std::min(shown, fChartNames.size())));
    // The other type's drawer is cleared first, so curves of both types do not show together.
    if (indentation) {
      fScratchDataDrawer->clear();
      fIndentDataDrawer->setCurves(
          {fChartIndentationCurves.begin(),
           fChartIndentationCurves.begin() + static_cast<std::ptrdiff_t>(shown)},
          shownNames);
    } else {
      fIndentDataDrawer->clear();
      fScratchDataDrawer->setCurves(
          {fChartScratchCurves.begin(),
           fChartScratchCurves.begin() + static_cast<std::ptrdiff_t>(shown)},
          shownNames);
    }
    if (total > shown)
      chartNote =
          QStringLiteral("; the chart shows the first %1 of %2 curves").arg(shown).arg(total);
  }
  // The text standing in the label after reportConversion is the base. Three converted files out
  // of four add " (from 3 of 4 files)" and "; 1 file failed".
  QString status = fStatusLabel->text();
  if (aConversions.size() > 1)
    status += QStringLiteral(" (from %1 of %2 files)").arg(converted).arg(aConversions.size());
  if (failed > 0)
    status += failed == 1 ? QStringLiteral("; 1 file failed")
                          : QStringLiteral("; %1 files failed").arg(failed);
  // Replaces the text with its counts, so that the prefix below gives "Conversion cancelled: no
  // curve file written".
  if (cancelled && written.empty()) {
    status = QStringLiteral("no curve file written");
    fOpenFolderButton->setVisible(false);
  }
  if (cancelled) status = QStringLiteral("Conversion cancelled: ") + status;
  fStatusLabel->setText(status + chartNote);
  releaseFreedMemory();
  return written.size();
}

void TForm1::dragEnterEvent(QDragEnterEvent* aEvent) {
  if (!localFiles(aEvent->mimeData()).empty())
    aEvent->acceptProposedAction();
  else
    QMainWindow::dragEnterEvent(aEvent);
}

// Collects the files again from the drop's own data. Unlike Open, a drop leaves the remembered
// folder unchanged.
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
