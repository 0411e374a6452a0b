// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/largeBuffers.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace kvt {

namespace {

// Allocates buffers and asks the kernel for huge pages once they reach kLargeBufferBytes; smaller
// requests use operator new. The mask arithmetic needs this page size to be a power of two.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t aBytes) { return (aBytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void adviseHugePages(void* aData, std::size_t aSize) noexcept {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(aData);
  // Rounds inwards, start up and end down, so only whole huge pages inside the buffer are advised.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + aSize) & ~(kHugePage - 1);
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)aData;
  (void)aSize;
#endif
}

void* allocateBuffer(std::size_t aBytes) {
  if (aBytes < kLargeBufferBytes) return ::operator new(aBytes);
  // aligned_alloc expects a multiple of the alignment; 3 MiB would round to 4 MiB.
  const std::size_t size = roundUp(aBytes);
  void* data = std::aligned_alloc(kHugePage, size);
  if (data == nullptr) throw std::bad_alloc();
  adviseHugePages(data, size);
  return data;
}

// aBytes must be the size given to allocateBuffer, since it decides which deallocator matches.
void releaseBuffer(void* aData, std::size_t aBytes) noexcept {
  if (aBytes < kLargeBufferBytes) {
    ::operator delete(aData);
  } else {
    std::free(aData);
  }
}

}  // namespace kvt
