// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the .xlsx reader: any input either reads or raises a kvt exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "readers/excel/workbookData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  kvt::excel::exerciseWorkbook(std::string_view(reinterpret_cast<const char*>(aData), aSize),
                               kvt::excel::WorkbookFormat::Xlsx);
  return 0;
}
