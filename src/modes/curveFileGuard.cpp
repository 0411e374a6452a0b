// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/curveFileGuard.h"

#include <filesystem>
#include <set>

#include "modes/fileNameUtil.h"
#include "platform/osFiles.h"

namespace kvt {

namespace {

// Callers rely on this never returning: each check below simply goes on to the next once its
// condition is false. The message reads "'target' reason; no curve file of 'source' was written",
// and the "of" part drops out when no source is given.
[[noreturn]] void refuse(const std::string& aTarget, const std::string& aReason,
                         const std::string& aSource = std::string()) {
  throw CurveFileRefused("'" + nameAsLine(aTarget) + "' " + aReason + "; no curve file " +
                         (aSource.empty() ? "" : "of '" + nameAsLine(aSource) + "' ") +
                         "was written");
}

// Equal spelling settles it without asking the system, so it also works for a path that does not
// exist. Otherwise both identities must be readable; if either is not, the two count as different
// files.
bool isSameFile(const std::string& aTarget, const std::string& aInput) {
  if (aTarget == aInput) return true;
  os::TFileIdentity target;
  os::TFileIdentity input;
  return os::identityOf(aTarget, target) && os::identityOf(aInput, input) && target == input;
}

// Where a symbolic link points, as stored in the link.
std::string linkText(const std::string& aLink) {
  const std::string text = os::linkText(aLink);
  return text.empty() ? std::string("?") : text;
}

// "name (2).ext" for "name.ext", its name cut to fit as fittedFileName cuts it.
std::string numberedName(const std::string& aName, std::size_t aNumber) {
  const std::string number = " (" + std::to_string(aNumber) + ")";
  // The number's bytes are taken off the limit before the cut, so the finished name still fits: "
  // (2)" leaves 4 bytes less for the name, " (10)" leaves 5 less.
  const std::string fitted = fittedFileName(aName, kMaxCurveFileNameBytes - number.size());
  const std::string stem = changeFileExt(fitted, "");
  return stem + number + fitted.substr(stem.size());
}

// One text per curve file of one folder as a disk that ignores letter case and Unicode
// normalisation tells them apart.
std::string repeatKey(const std::string& aName) {
  // Only the name goes through fileNameKey; the folder is compared exactly as spelled, unlike in
  // TCurveFileClaims::sameFileKey, which resolves it.
  return extractFilePath(aName) + fileNameKey(extractFileName(aName));
}

// Counts from 1 for the reader, so index 0 is "curve 1". A list of sources that is empty or too
// short just leaves out the bracketed part.
std::string curveDescription(const std::vector<std::string>& aSources, std::size_t aIndex) {
  std::string text = "curve " + std::to_string(aIndex + 1);
  if (aIndex < aSources.size() && !aSources[aIndex].empty()) text += " (" + aSources[aIndex] + ")";
  return text;
}

}  // namespace

void checkCurveFileTargets(const std::vector<std::string>& aTargets,
                           const std::vector<std::string>& aInputs) {
  for (const std::string& target : aTargets) {
    // This comes before any system call, because a call taking a C string would stop at the NUL
    // and examine a different, shorter name.
    if (target.find('\0') != std::string::npos) {
      refuse(target, "holds a NUL character, which no file name can hold");
    }
    for (const std::string& input : aInputs) {
      if (isSameFile(target, input)) {
        refuse(target, "is the input of this conversion and is not replaced by its curve file");
      }
    }
    os::TFileStatus status;
    // The false makes the status describe a link itself rather than what it points to, which the
    // link test below depends on.
    if (os::statusOf(target, status, false) != 0) continue;  // a new file
    if (status.kind == os::TFileKind::link) {
      refuse(target, "is a symbolic link (to '" + nameAsLine(linkText(target)) +
                         "') and is not written through");
    }
    if (status.kind == os::TFileKind::folder)
      continue;  // the writer reports it, after the files before it
    // Octal 0222 covers the write bits of owner, group and others: 0444 gives 0 and is refused,
    // 0644 gives 0200 and passes on to mayWrite. The bits are tested separately because a
    // privileged process can be allowed to write a file that has none of them.
    const bool writable = (status.permissions & 0222) != 0 && os::mayWrite(target);
    if (!writable) refuse(target, "is read-only and is not replaced");
  }
}

// Works in two passes: overlong names are cut first, then repeats are looked for among the cut
// names, since cutting changes what is compared. aNames is changed in place and keeps its order
// and length.
std::vector<std::string> renameRepeatedCurveFiles(std::vector<std::string>& aNames,
                                                  const std::vector<std::string>& aSources,
                                                  const std::string& aInput) {
  std::vector<std::string> warnings;
  const std::vector<std::string> whole = aNames;  // the names before any is cut
  for (std::size_t i = 0; i < aNames.size(); ++i) {
    std::string fitted = fittedFileName(aNames[i]);
    if (fitted == aNames[i]) continue;
    warnings.push_back("'" + aInput + "': the curve file name of " + curveDescription(aSources, i) +
                       " is longer than " + std::to_string(kMaxCurveFileNameBytes) +
                       " bytes, more than file systems allow with the temporary file of a "
                       "write; it is written to '" +
                       extractFileName(fitted) + "' instead");
    aNames[i] = std::move(fitted);
  }
  // Holds the keys of the later names too, so that a new number never takes a name still to come.
  // For "a.qvop", "a.qvop", "a (2).qvop" the second curve finds " (2)" taken and becomes "a
  // (3).qvop".
  std::set<std::string> taken;
  for (const std::string& name : aNames) taken.insert(repeatKey(name));
  if (taken.size() == aNames.size()) return warnings;
  std::map<std::string, std::size_t> first;  // key -> the curve that keeps it
  std::map<std::string, std::size_t> next;   // key -> the next number to try
  for (std::size_t i = 0; i < aNames.size(); ++i) {
    const std::string key = repeatKey(aNames[i]);
    // emplace does not overwrite, so for a repeat "at" still leads to the first curve with this
    // key, the one that keeps its name and is cited in the warning.
    const auto [at, isFirst] = first.emplace(key, i);
    if (isFirst) continue;
    // A reference into the map, so the increments below are remembered and a further repeat of the
    // same key resumes at the last number tried instead of at 2.
    std::size_t& number = next.emplace(key, 2).first->second;
    // Numbered from the uncut name, so that it is cut once, with room for the number, and not a
    // second time after the cut above.
    std::string name = numberedName(whole[i], number);
    while (taken.count(repeatKey(name)) != 0) name = numberedName(whole[i], ++number);
    taken.insert(repeatKey(name));
    const std::string& kept = aNames[at->second];
    const std::string clash =
        kept == aNames[i]
            ? " would replace '" + extractFileName(kept) + "', the curve file of " +
                  curveDescription(aSources, at->second)
            : " would be '" + extractFileName(aNames[i]) + "', one file with '" +
                  extractFileName(kept) + "', the curve file of " +
                  curveDescription(aSources, at->second) +
                  ", on a disk that ignores letter case or Unicode normalisation (Windows, "
                  "macOS, FAT)";
    warnings.push_back("'" + aInput + "': " + curveDescription(aSources, i) + clash +
                       "; it is written to '" + extractFileName(name) + "' instead");
    // Done last, because the warning still needs both the old name and the new one.
    aNames[i] = std::move(name);
  }
  return warnings;
}

TCurveFileClaims::TCurveFileClaims(std::vector<std::string> aInputs) : fInputs(std::move(aInputs)) {
  for (std::size_t i = 0; i < fInputs.size(); ++i) {
    // When two inputs share a key, the first keeps it, as emplace leaves an existing entry alone.
    fInputKeys.emplace(sameFileKey(fInputs[i]), i);
    os::TFileStatus status;
    os::TFileIdentity identity;
    // Identities are recorded for regular files that exist; any other input is recognised by its
    // key alone.
    if (os::statusOf(fInputs[i], status) == 0 && status.kind == os::TFileKind::regular &&
        os::identityOf(fInputs[i], identity)) {
      fInputIds.emplace(identity, i);
    }
  }
}

std::string TCurveFileClaims::sameFileKey(const std::string& aPath) {
  const std::string folder = extractFilePath(aPath);
  auto it = fFolders.find(folder);
  // The folder is resolved once per spelling and then taken from fFolders, so many targets in one
  // folder cost one lookup in the file system.
  if (it == fFolders.end()) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(folder.empty() ? "." : folder, error);
    // weakly_canonical resolves links in the part of the path that exists and accepts a remainder
    // that does not, so an output folder need not exist yet.
    fs::path full = error ? fs::path(folder) : fs::weakly_canonical(absolute, error);
    if (error) full = absolute;
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && os::isPathSeparator(text.back())) text.pop_back();
    it = fFolders.emplace(folder, std::move(text)).first;
  }
  return it->second + "/" + fileNameKey(extractFileName(aPath));
}

// Checks every target before recording any, so a refusal leaves the claims as they were. Claiming
// the same target twice is refused even for the same aIndex, so each input should claim once.
void TCurveFileClaims::claim(std::size_t aIndex, const std::vector<std::string>& aTargets) {
  const std::string& source = aIndex < fInputs.size() ? fInputs[aIndex] : std::string();
  std::vector<std::string> keys;
  keys.reserve(aTargets.size());
  for (const std::string& target : aTargets) {
    std::string key = sameFileKey(target);
    // One past the last index stands for "not an input".
    std::size_t input = fInputs.size();
    if (const auto byName = fInputKeys.find(key); byName != fInputKeys.end()) {
      // The key is tried first; the identity is asked for only when it finds nothing, and catches
      // an input reached under an unrelated name, such as a hard link.
      input = byName->second;
    } else if (os::TFileIdentity identity; !fInputIds.empty() && os::identityOf(target, identity)) {
      const auto byId = fInputIds.find(identity);
      if (byId != fInputIds.end()) input = byId->second;
    }
    if (input < fInputs.size() && input != aIndex) {
      refuse(target,
             "is an input of this call ('" + nameAsLine(fInputs[input]) +
                 "') and is not replaced by a curve file of '" + nameAsLine(source) + "'",
             source);
    }
    // Compares with earlier calls of claim only. Repeats within aTargets are not looked for here;
    // renameRepeatedCurveFiles is what separates those.
    if (const auto earlier = fClaimed.find(key); earlier != fClaimed.end()) {
      const auto& [input, name] = earlier->second;
      const std::string& other = nameAsLine(fInputs[input]);
      // Keys can match while names differ, as with "s.qvop" and "S.qvop"; that case gets the
      // second message, which explains why two visibly different names clash.
      if (extractFileName(name) == extractFileName(target)) {
        refuse(target,
               "would be the curve file of both '" + other + "' and '" + nameAsLine(source) + "'",
               source);
      }
      refuse(target,
             "would be one file with '" + nameAsLine(name) + "', the curve file of '" + other +
                 "', on a disk that ignores letter case or Unicode normalisation (Windows, "
                 "macOS, FAT)",
             source);
    }
    keys.push_back(std::move(key));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The target is stored as spelled, not as its key, so that a later refusal can quote it.
    fClaimed.emplace(std::move(keys[i]), std::make_pair(aIndex, aTargets[i]));
  }
}

}  // namespace kvt
