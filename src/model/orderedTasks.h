// SPDX-License-Identifier: GPL-3.0-or-later
// Numbered jobs computed on several threads and taken over in their order.
//
// A conversion that splits into independent pieces (the measurements of a series, the inputs
// of a batch) computes the pieces on worker threads but takes each result over on the calling
// thread in the pieces' order, so that everything the caller does with the results (keep a
// writer, show an error, print a line) happens exactly as in a loop over the pieces. When
// taking over a result ends the run, no further piece is started and the results already
// computed beyond it are dropped: the computations must therefore have no effect besides their
// result.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kvt {

// Threads the conversions use for their pieces. 0, the default, means one per core; 1 runs
// every piece on the calling thread, in order, as a plain loop would.
void setConversionThreads(unsigned aCount);
// The setting resolved to a count of at least 1.
unsigned conversionThreads();

// Runs aCompute(i) for i = 0 .. aCount - 1 on up to aThreads worker threads and passes each
// result to aTakeOver(i, result) on the calling thread, in the order of i. aTakeOver returns
// whether to go on; on false, no further piece starts, the pieces still running are waited
// for and their results dropped. An exception thrown by aCompute(i) is rethrown on the calling
// thread in place of taking over piece i, after the workers have stopped; one thrown by
// aTakeOver stops the run the same way. At most aWindow pieces (at least aThreads) are started
// and not yet taken over at any time, which bounds the memory their results hold. With one
// thread or one piece, compute and take-over alternate on the calling thread. Returns the
// number of results taken over.
template <class TResult, class TCompute, class TTakeOver>
std::size_t runOrdered(std::size_t aCount, unsigned aThreads, std::size_t aWindow,
                       TCompute&& aCompute, TTakeOver&& aTakeOver) {
  const std::size_t threads = std::min<std::size_t>(std::max(aThreads, 1u), aCount);
  if (threads <= 1) {
    for (std::size_t i = 0; i < aCount; ++i) {
      if (!aTakeOver(i, aCompute(i))) return i + 1;
    }
    return aCount;
  }
  const std::size_t window = std::max(aWindow, threads);

  struct TSlot {
    std::optional<TResult> result;
    std::exception_ptr error;
    bool ready = false;
  };
  std::vector<TSlot> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;   // the next piece to start
  std::size_t taken = 0;  // the next piece to take over
  bool stop = false;

  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || next >= aCount || next < taken + window; });
      if (stop || next >= aCount) return;
      const std::size_t i = next++;
      lock.unlock();
      std::optional<TResult> result;
      std::exception_ptr error;
      try {
        result.emplace(aCompute(i));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      TSlot& slot = slots[i % window];
      slot.result = std::move(result);
      slot.error = std::move(error);
      slot.ready = true;
      changed.notify_all();
    }
  };

  std::vector<std::jthread> workers;
  auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    workers.clear();  // joins
  };
  try {
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    while (taken < aCount) {
      TSlot current;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slots[taken % window].ready; });
        current = std::move(slots[taken % window]);
        slots[taken % window] = TSlot{};
      }
      if (current.error) std::rethrow_exception(current.error);
      const bool goOn = aTakeOver(taken, std::move(*current.result));
      {
        std::lock_guard lock(mutex);
        ++taken;
        if (!goOn) stop = true;
      }
      changed.notify_all();
      if (!goOn) break;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return taken;
}

}  // namespace kvt
