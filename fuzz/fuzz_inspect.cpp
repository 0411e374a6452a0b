// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the file inspection: any input gives a layout (or the size error, which the
// fuzzer's inputs never reach) and a suggestion, without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "inspect/fileInspection.h"
#include "modes/layoutSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const kvt::TFileLayout layout =
      kvt::inspectBytes(std::string_view(reinterpret_cast<const char*>(aData), aSize), "fuzz");
  kvt::suggestSettings(layout);
  return 0;
}
