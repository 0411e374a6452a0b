// SPDX-License-Identifier: GPL-3.0-or-later
// The error handler of the program: records every posted error and shows it on the display.
#pragma once

#include <string>

#include "errors/errorHandlerLogic.h"

namespace kvt {

class TStandardErrorHandler : public TErrorHandlerLogic {
 public:
  using TErrorHandlerLogic::TErrorHandlerLogic;

  // Builds the full text (buildErrorText), records it as the last error and shows it; returns
  // when the display has been closed. Errors without the input-error flag (nothing in the
  // program posts one) take the same path, so no error can go unseen.
  void showError(int aErrNumber, const std::string& aAddText, bool aInputError) override;
};

}  // namespace kvt
