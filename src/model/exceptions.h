// SPDX-License-Identifier: GPL-3.0-or-later
// Exceptions raised by readers, writers and the data model. The conversion modes catch them
// and turn them into numbered errors; the message is the additional text the user sees, so
// it names the file (and line or cell) and the cause.
#pragma once

#include <stdexcept>
#include <string>

namespace kvt {

// Base of every exception this program raises on purpose.
class KvtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be opened, read, created or written. The message names the file and the
// system's reason.
class FileError : public KvtError {
 public:
  using KvtError::KvtError;
};

// The content of a file does not have the expected form (corrupt, truncated, wrong kind).
class FormatError : public KvtError {
 public:
  using KvtError::KvtError;
};

// A text is not a number (raised by stringToDouble).
class ConvertError : public KvtError {
 public:
  using KvtError::KvtError;
};

// An index or key outside what a list, table or curve holds.
class RangeError : public KvtError {
 public:
  using KvtError::KvtError;
};

// Builds "<what>: '<file>': <reason>" from errno-style system error numbers.
std::string describeFileError(const std::string& what, const std::string& fileName, int errnoValue);

}  // namespace kvt
