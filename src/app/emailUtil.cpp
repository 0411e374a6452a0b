// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/emailUtil.h"

#include "app/kvtBuildConfig.h"
#include "app/openUrlOrFileUtil.h"

namespace kvt {

namespace {

// Turns an address, subject, body and copy list into one mailto link and hands it to
// openUrlOrFile, whose result comes back to the caller unchanged. The two prepared messages go
// through sendEmail as well. Subject and body have their ampersands escaped, because a raw "&"
// would end the field there: "R&D" goes in as "R%26D".
std::string escapeAmpersands(const std::string& aText) {
  std::string out;
  out.reserve(aText.size());
  for (char c : aText) {
    if (c == '&')
      out += "%26";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string buildCcPart(const std::vector<std::string>& aCcList) {
  std::string part;
  for (const auto& cc : aCcList) part += "&cc=" + cc;
  return part;
}

std::string buildEmailLink(const std::string& aAddress, const std::string& aSubject,
                           const std::string& aBody, const std::vector<std::string>& aCcList) {
  // The "?" opens the field list once and later fields start with "&", so the subject has to stay
  // first, even when empty. With one copy address c the link reads mailto:a?subject=s&cc=c&body=b.
  return "mailto:" + aAddress + "?subject=" + escapeAmpersands(aSubject) + buildCcPart(aCcList) +
         "&body=" + escapeAmpersands(aBody);
}

bool sendEmail(const std::string& aAddress, const std::string& aSubject, const std::string& aBody,
               const std::vector<std::string>& aCcList) {
  return openUrlOrFile(buildEmailLink(aAddress, aSubject, aBody, aCcList));
}

bool sendFormatRequestEmail() {
  return sendEmail(
      build::kFormatRequestEmail, "KVT format report",
      "Dear Uvotek team,%0A%0AI would like to ask for support of a new data file format in "
      "the Kurvato.%0A%0AAdd a short explanation here%0A%0AAttach an example file if "
      "possible%0A%0ABest regards%0A%0A");
}

bool sendBugReportEmail() {
  return sendEmail(
      build::kBugReportEmail, "KVT bug report",
      "Dear Uvotek team,%0A%0AI would like to report a bug in the Kurvato software.%0A%0AAdd "
      "a short explanation here%0A%0AAttach an example file if possible%0A%0ABest "
      "regards%0A%0A");
}

}  // namespace kvt
