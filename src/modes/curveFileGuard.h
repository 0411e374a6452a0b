// SPDX-License-Identifier: GPL-3.0-or-later
// Checks made before a conversion writes its curve files, so that a refused set leaves every
// file as it was: no curve file may replace an input of the conversion or an existing file
// that is read-only, none is written through a symbolic link, no name holding a NUL reaches
// the system, and no two curves of one call end up in one file.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/exceptions.h"
#include "platform/osFiles.h"

namespace kvt {

// Raised before anything is written; the message names the refused file and the reason.
class CurveFileRefused : public FileError {
 public:
  using FileError::FileError;
};

// Throws CurveFileRefused for the first of aTargets that holds a NUL, is one of aInputs (the
// same file, also through another name or link), is a symbolic link (the file it points to may
// lie anywhere), or is an existing file that may not be written: it has no write permission
// bit at all, or the process is denied writing it. Other obstacles (a folder in the way, a full
// disk) are left to the writer.
void checkCurveFileTargets(const std::vector<std::string>& aTargets,
                           const std::vector<std::string>& aInputs);

// One name per curve of one input: a file name longer than kMaxCurveFileNameBytes is cut with
// a suffix (fittedFileName), and a name that repeats an earlier one of aNames, also in another
// letter case or Unicode normalisation (fileNameKey), gets " (2)", " (3)", ... before its
// extension, the first that no other name of the list has. aSources describes each curve for
// the warning ("sheet \"A\""); it may be empty. Returns one warning per renamed curve, naming
// aInput, the curves and the new name.
std::vector<std::string> renameRepeatedCurveFiles(std::vector<std::string>& aNames,
                                                  const std::vector<std::string>& aSources,
                                                  const std::string& aInput);

// The curve files the inputs of one call write, claimed input by input in input order, so
// that no input replaces a curve file of an earlier one or any input of the call. Not
// thread-safe: the caller keeps the claims in input order.
class TCurveFileClaims {
 public:
  explicit TCurveFileClaims(std::vector<std::string> aInputs);

  // Input aIndex is about to write aTargets. Throws CurveFileRefused, naming the target and
  // both inputs, when one of them is a file an earlier input claimed or another input of the
  // call (the input's own file is left to checkCurveFileTargets); otherwise claims them all.
  // Names are compared as a disk that ignores letter case and Unicode normalisation compares
  // them, so "S.qvop" is refused after "s.qvop" on every disk.
  void claim(std::size_t aIndex, const std::vector<std::string>& aTargets);

 private:
  // One text per file however the path is spelled ("a.qvop", "./a.qvop", "d/../a.qvop"), and
  // one for names that a disk ignoring letter case or Unicode normalisation takes for one
  // ("A.qvop", "a.qvop"; fileNameKey).
  std::string sameFileKey(const std::string& aPath);

  std::vector<std::string> fInputs;
  // The identity of each existing input -> its index.
  std::map<os::TFileIdentity, std::size_t> fInputIds;
  std::map<std::string, std::size_t> fInputKeys;  // key -> input
  // key -> the input and the target as it claimed it
  std::map<std::string, std::pair<std::size_t, std::string>> fClaimed;
  std::map<std::string, std::string> fFolders;  // folder as given -> its full path
};

}  // namespace kvt
