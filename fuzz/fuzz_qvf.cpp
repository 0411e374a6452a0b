// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the QVF curve reader: a violated property aborts with its description.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "readerExercises.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
  // In memory where the system offers it: the writers wait for the disk on every save.
  static const std::string scratch =
      std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kvt-fuzz_qvf-" +
      std::to_string(::getpid()) + ".qvf";
  const std::string failure = kvt::fuzz::exerciseQvf(bytes, scratch);
  if (!failure.empty()) {
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
