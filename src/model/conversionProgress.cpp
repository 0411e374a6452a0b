// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/conversionProgress.h"

namespace kvt {

namespace {

// Holds the progress of the running conversion per thread, so conversion code reaches it without a
// parameter; while the pointer is null, steps and checkpoints do nothing.
thread_local TConversionProgress* tProgress = nullptr;

}  // namespace

void TConversionProgress::throwIfCancelled() const {
  if (cancelled()) throw TConversionCancelled();
}

void TConversionProgress::step(TConversionStage aStage, std::size_t aDone, std::size_t aTotal) {
  // Stored before the listener runs, so done() called from the listener already gives this step.
  fDone[static_cast<std::size_t>(aStage)].store(aDone, std::memory_order_relaxed);
  if (fListener) fListener(aStage, aDone, aTotal);
}

TProgressScope::TProgressScope(TConversionProgress& aProgress) : fPrevious(tProgress) {
  tProgress = &aProgress;
}

TProgressScope::~TProgressScope() { tProgress = fPrevious; }

TConversionProgress* currentConversionProgress() { return tProgress; }

void conversionStep(TConversionStage aStage, std::size_t aDone, std::size_t aTotal) {
  if (tProgress != nullptr) tProgress->step(aStage, aDone, aTotal);
}

void conversionCheckpoint() {
  if (tProgress != nullptr) tProgress->throwIfCancelled();
}

}  // namespace kvt
