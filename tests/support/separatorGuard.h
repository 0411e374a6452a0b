// SPDX-License-Identifier: GPL-3.0-or-later
// Sets the process-wide decimal separator for one test and restores it afterwards.
#pragma once

#include "model/numberText.h"

namespace kvt::test {

class SeparatorGuard {
 public:
  explicit SeparatorGuard(char aSeparator) : fOld(decimalSeparator()) {
    setDecimalSeparator(aSeparator);
  }
  ~SeparatorGuard() { setDecimalSeparator(fOld); }
  SeparatorGuard(const SeparatorGuard&) = delete;
  SeparatorGuard& operator=(const SeparatorGuard&) = delete;

 private:
  char fOld;
};

}  // namespace kvt::test
