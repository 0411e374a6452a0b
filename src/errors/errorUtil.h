// SPDX-License-Identifier: GPL-3.0-or-later
// Posting numbered errors, and asking whether one occurred, without knowing who handles them.
//
// Every function sends one message (errorTypes.h) on the bus and returns after the bus has
// delivered it, that is after the handler has shown the error. With no handler subscribed,
// errors are lost and the queries answer "no error". The bus argument defaults to the
// process-wide bus; tests may pass a bus of their own.
#pragma once

#include <string>

#include "errors/errorTypes.h"
#include "errors/messageBus.h"

namespace kvt {

// Sends one TErrorNumberMsg with the three values.
void postError(int aNumber, const std::string& aAddText, bool aInputError,
               TMessageBus& aBus = messageBus());

// An error found while checking the input panel. Flagged as an input error.
void postInputError(int aNumber, const std::string& aAddText = std::string(),
                    TMessageBus& aBus = messageBus());

// An error found while converting or opening a file. Also flagged as an input error, so every
// error takes the same path through the handler.
void postFlowError(int aNumber, const std::string& aAddText = std::string(),
                   TMessageBus& aBus = messageBus());

// Returns the handler to the "no error" state.
void postReset(TMessageBus& aBus = messageBus());

// True when an error was recorded since the last reset.
bool queryErrorOccurred(TMessageBus& aBus = messageBus());

// The handler's whole state: whether an error occurred, the last number (0 after a reset) and
// the last recorded text (without the "input error n: " prefix).
TErrorDetailMsg queryLastError(TMessageBus& aBus = messageBus());

}  // namespace kvt
