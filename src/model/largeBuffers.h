// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the large buffers of the key-value files (file text, entry tables, hash indexes).
//
// A curve file with a million points needs some hundred megabytes of buffers that are filled
// once from start to end. Backing them with huge pages, where the kernel offers them, turns
// tens of thousands of page faults into a few dozen; on systems without huge pages the advice
// has no effect.
#pragma once

#include <cstddef>
#include <new>

namespace kvt {

// Buffers of at least this size are allocated on huge-page boundaries and advised.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;

// Asks the kernel to back the whole 2 MiB pages inside [aData, aData + aSize) with huge pages.
// Call it before the memory is first touched.
void adviseHugePages(void* aData, std::size_t aSize) noexcept;

// Allocates aBytes; large requests are aligned to huge pages and advised. Throws bad_alloc.
void* allocateBuffer(std::size_t aBytes);
// Releases what allocateBuffer(aBytes) returned.
void releaseBuffer(void* aData, std::size_t aBytes) noexcept;

// Allocator for std::vector that uses allocateBuffer.
template <typename T>
struct TLargeBufferAllocator {
  using value_type = T;
  TLargeBufferAllocator() = default;
  template <typename U>
  TLargeBufferAllocator(const TLargeBufferAllocator<U>& /*aOther*/) noexcept {}

  T* allocate(std::size_t aCount) {
    if (aCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocateBuffer(aCount * sizeof(T)));
  }
  void deallocate(T* aData, std::size_t aCount) noexcept {
    releaseBuffer(aData, aCount * sizeof(T));
  }
  template <typename U>
  bool operator==(const TLargeBufferAllocator<U>& /*aOther*/) const noexcept {
    return true;
  }
};

}  // namespace kvt
