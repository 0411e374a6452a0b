// SPDX-License-Identifier: GPL-3.0-or-later
// Progress and cancellation of a long conversion.
//
// Whoever starts a conversion (the desktop window, on a worker thread) makes a
// TConversionProgress and installs it on the converting thread with a TProgressScope. The
// conversions call conversionCheckpoint before each of their pieces (measurements of a series,
// curves of a multi-curve file, curve files written) and conversionStep after it: the step is
// reported to the listener, and a cancel asked for from any thread ends the conversion at the
// next checkpoint by throwing TConversionCancelled, so no further piece is read and no further
// file written. Without a scope on the thread (the command-line tool, the tests of the modes)
// both do nothing at all.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace kvt {

// What a conversion is busy with.
enum class TConversionStage {
  reading,  // measurements or curves read into curve file writers
  writing,  // curve files written
};

// Thrown by conversionStep once a cancel was asked for. Conversions let it pass through their
// error reporting: a cancelled conversion reports no error.
class TConversionCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the conversion was cancelled"; }
};

class TConversionProgress {
 public:
  // Called on the converting thread after each step: the stage, the pieces done and the
  // pieces of that stage in all.
  using TListener =
      std::function<void(TConversionStage aStage, std::size_t aDone, std::size_t aTotal)>;

  explicit TConversionProgress(TListener aListener = {}) : fListener(std::move(aListener)) {}
  TConversionProgress(const TConversionProgress&) = delete;
  TConversionProgress& operator=(const TConversionProgress&) = delete;

  // Asks the conversion to stop at its next step. Any thread; may be called more than once.
  void cancel() noexcept { fCancelled.store(true, std::memory_order_relaxed); }
  bool cancelled() const noexcept { return fCancelled.load(std::memory_order_relaxed); }

  // Throws TConversionCancelled when a cancel was asked for.
  void throwIfCancelled() const;
  // Records a step and reports it to the listener.
  void step(TConversionStage aStage, std::size_t aDone, std::size_t aTotal);

  // The last step reported for aStage (0 before the first).
  std::size_t done(TConversionStage aStage) const noexcept {
    return fDone[static_cast<std::size_t>(aStage)].load(std::memory_order_relaxed);
  }

 private:
  TListener fListener;
  std::atomic<bool> fCancelled{false};
  std::atomic<std::size_t> fDone[2] = {0, 0};
};

// While it lives, conversionStep and conversionCheckpoint on the constructing thread go to
// aProgress. Scopes nest; each restores the one it found. Destroy it on the thread that made it.
class TProgressScope {
 public:
  explicit TProgressScope(TConversionProgress& aProgress);
  ~TProgressScope();
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  TConversionProgress* fPrevious;
};

// The progress of the calling thread, or nullptr.
TConversionProgress* currentConversionProgress();

// step() of the calling thread's progress; nothing without one.
void conversionStep(TConversionStage aStage, std::size_t aDone, std::size_t aTotal);
// Throws TConversionCancelled when the calling thread's progress was cancelled.
void conversionCheckpoint();

}  // namespace kvt
