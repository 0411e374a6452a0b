// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/largeBuffers.h"

#include "platform/osFiles.h"

namespace kvt {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Clearing the low bits rounds correctly only because kHugePage is a power of two: 5 MiB becomes 6
// MiB, 4 MiB stays.
std::size_t roundUp(std::size_t aBytes) { return (aBytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void adviseHugePages(void* aData, std::size_t aSize) noexcept {
  os::adviseHugePages(aData, aSize, kHugePage);
}

void* allocateBuffer(std::size_t aBytes) {
  if (aBytes < kLargeBufferBytes) return ::operator new(aBytes);
  const std::size_t size = roundUp(aBytes);
  void* data = os::allocateAligned(kHugePage, size);
  if (data == nullptr) throw std::bad_alloc();
  adviseHugePages(data, size);
  return data;
}

void releaseBuffer(void* aData, std::size_t aBytes) noexcept {
  // The size alone selects the matching release call, so aBytes must be the unrounded request and
  // this test must mirror allocateBuffer's.
  if (aBytes < kLargeBufferBytes) {
    ::operator delete(aData);
  } else {
    os::releaseAligned(aData);
  }
}

}  // namespace kvt
