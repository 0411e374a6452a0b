// SPDX-License-Identifier: GPL-3.0-or-later
// The window's conversions on a worker thread.
//
// run() hands a conversion job (modes/conversionJob.h) to a thread of its own and waits for it
// in a local event loop, so the window keeps painting and answering while a long series is
// converted, and the caller goes on with the outcome as if the job had run in place. A job
// that takes longer than kProgressDelay shows its progress in the status bar: what it is busy
// with, a progress bar and a Cancel button. Cancel stops the job at its next step: no further
// measurement is read and no further curve file written; the files written before stay.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/conversionProgress.h"
#include "modes/conversionInputAccessInterface.h"
#include "modes/conversionJob.h"
#include "modes/conversionModeInterface.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kvt {

class TConversionRunner : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kProgressDelay{500};

  // Puts the (hidden) progress widgets into aStatusBar.
  explicit TConversionRunner(QStatusBar* aStatusBar, QObject* aParent = nullptr);
  ~TConversionRunner() override;

  // Runs runConversionJob(aMode, aFiles, aInput) on a worker thread and returns its outcome
  // once it has ended; until then events are handled here. aInput must not read widgets: it is
  // read on the worker thread. Not re-entrant: while a job runs, run() must not be called.
  TConversionOutcome run(const IConversionModePtr& aMode, const std::vector<std::string>& aFiles,
                         IConversionInputAccessPtr aInput);
  bool running() const { return fRunning; }
  // Asks the running job to stop at its next step (also the Cancel button).
  void cancel();

  // Called on the worker thread after each step of a job (for tests).
  void setStepObserver(TConversionProgress::TListener aObserver) {
    fStepObserver = std::move(aObserver);
  }

  QProgressBar* progressBar() const { return fBar; }
  QPushButton* cancelButton() const { return fCancelButton; }
  QLabel* progressLabel() const { return fLabel; }

 private:
  // Shows the last step the worker reported.
  void showProgress();
  void setProgressShown(bool aShown);

  QLabel* fLabel = nullptr;
  QProgressBar* fBar = nullptr;
  QPushButton* fCancelButton = nullptr;
  QTimer* fPoll = nullptr;
  bool fRunning = false;
  TConversionProgress* fProgress = nullptr;  // the running job's
  TConversionProgress::TListener fStepObserver;
  // The last step, written by the worker, read by the poll.
  std::atomic<int> fStage{-1};
  std::atomic<std::size_t> fDone{0};
  std::atomic<std::size_t> fTotal{0};
};

}  // namespace kvt
