// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the worksheet part (the quick scanner against the full XML parser): a violated
// property aborts with its description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "readerExercises.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
  const std::string failure = kvt::fuzz::exerciseSheetXml(bytes);
  if (!failure.empty()) {
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
