// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/orderedTasks.h"

#include <atomic>

namespace kvt {

namespace {

std::atomic<unsigned> gConversionThreads{0};

}  // namespace

void setConversionThreads(unsigned aCount) { gConversionThreads = aCount; }

unsigned conversionThreads() {
  // One read, so the tested and the returned value agree while another thread stores a new
  // setting.
  const unsigned set = gConversionThreads;
  if (set != 0) return set;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown.
  return cores == 0 ? 1 : cores;
}

}  // namespace kvt
