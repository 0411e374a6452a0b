// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/conversionRunner.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <thread>

namespace kvt {

namespace {

// Runs a conversion on a worker thread while run() waits in a nested event loop, so the caller is
// blocked but the window still repaints and Cancel works. The progress callback passes its counts
// through fStage, fDone and fTotal; a timer on the runner's thread polls them and updates the
// widgets. Cancelling is only a request, and run() returns once the worker has been joined.
constexpr int kPollMilliseconds = 100;

}  // namespace

TConversionRunner::TConversionRunner(QStatusBar* aStatusBar, QObject* aParent) : QObject(aParent) {
  fLabel = new QLabel(aStatusBar);
  fLabel->setObjectName(QStringLiteral("conversionProgressText"));
  fBar = new QProgressBar(aStatusBar);
  fBar->setObjectName(QStringLiteral("conversionProgress"));
  fBar->setMaximumWidth(200);
  fBar->setMaximumHeight(fLabel->sizeHint().height());
  fCancelButton = new QPushButton(QStringLiteral("Cancel"), aStatusBar);
  fCancelButton->setObjectName(QStringLiteral("conversionCancel"));
  fCancelButton->setToolTip(
      QStringLiteral("Stop the conversion: the curve files written so far stay, no further one "
                     "is written"));
  aStatusBar->addPermanentWidget(fLabel);
  aStatusBar->addPermanentWidget(fBar);
  aStatusBar->addPermanentWidget(fCancelButton);
  connect(fCancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  fPoll = new QTimer(this);
  fPoll->setInterval(kPollMilliseconds);
  connect(fPoll, &QTimer::timeout, this, [this] { showProgress(); });
  setProgressShown(false);
}

TConversionRunner::~TConversionRunner() = default;

void TConversionRunner::setProgressShown(bool aShown) {
  fLabel->setVisible(aShown);
  fBar->setVisible(aShown);
  fCancelButton->setVisible(aShown);
}

// Does nothing between runs, when fProgress is null. The button stays disabled until the next run
// enables it again.
void TConversionRunner::cancel() {
  if (fProgress != nullptr) {
    fProgress->cancel();
    fCancelButton->setEnabled(false);
    fLabel->setText(QStringLiteral("Cancelling..."));
  }
}

void TConversionRunner::showProgress() {
  // Read first because the callback stores it last: whoever sees a new stage also gets counts at
  // least as recent.
  const int stage = fStage.load();
  const auto done = static_cast<int>(fDone.load());
  const auto total = static_cast<int>(fTotal.load());
  // Keeps the poll from overwriting the "Cancelling..." text.
  if (fProgress != nullptr && fProgress->cancelled()) return;
  if (stage < 0 || total <= 0) {
    fBar->setRange(0, 0);  // busy: nothing counted yet
    fLabel->setText(QStringLiteral("Converting..."));
    return;
  }
  fBar->setRange(0, total);
  fBar->setValue(done);
  const bool reading = stage == static_cast<int>(TConversionStage::reading);
  fLabel->setText((reading ? QStringLiteral("Read %1 of %2 curves")
                           : QStringLiteral("Wrote %1 of %2 curve files"))
                      .arg(done)
                      .arg(total));
}

TConversionOutcome TConversionRunner::run(const IConversionModePtr& aMode,
                                          const std::vector<std::string>& aFiles,
                                          IConversionInputAccessPtr aInput) {
  // A stage of -1 shows the busy bar until the first step is reported, instead of the previous
  // run's counts.
  fStage = -1;
  fDone = 0;
  fTotal = 0;
  TConversionProgress progress(
      [this](TConversionStage aStage, std::size_t aDone, std::size_t aTotal) {
        fTotal = aTotal;
        fDone = aDone;
        fStage = static_cast<int>(aStage);
        if (fStepObserver) fStepObserver(aStage, aDone, aTotal);
      });
  fProgress = &progress;
  fRunning = true;
  fCancelButton->setEnabled(true);
  fBar->setRange(0, 0);
  fLabel->setText(QStringLiteral("Converting..."));

  QEventLoop loop;
  // Delays the widgets, so a conversion that ends within kProgressDelay never shows them.
  QTimer reveal;
  reveal.setSingleShot(true);
  connect(&reveal, &QTimer::timeout, this, [this] {
    showProgress();
    setProgressShown(true);
    fPoll->start();
  });
  reveal.start(kProgressDelay);

  std::atomic<bool> finished{false};
  TConversionOutcome outcome;
  std::thread worker([&] {
    outcome = runConversionJob(*aMode, aFiles, std::move(aInput), progress);
    // Set before the quit is queued, so a normal end of the loop is not mistaken for the
    // application quitting.
    finished = true;
    // Queued: ends the loop even when the job was quicker than the start of the loop.
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The loop also ends when the application quits: the job then stops at its next step.
  if (!finished) progress.cancel();
  // The worker uses this function's locals by reference, so it must end before they go. Joining
  // also makes the plain outcome variable ready to read.
  worker.join();

  reveal.stop();
  fPoll->stop();
  setProgressShown(false);
  // The pointer refers to a local object and would dangle after the return.
  fProgress = nullptr;
  fRunning = false;
  return outcome;
}

}  // namespace kvt
