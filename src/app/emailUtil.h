// SPDX-License-Identifier: GPL-3.0-or-later
// Prepares an e-mail in the user's mail program through a "mailto:" link.
#pragma once

#include <string>
#include <vector>

// The send functions return false when no program took the mail link (no mail program).

namespace kvt {

// "&cc=" + entry for each copy address, in order, unchanged; empty for an empty list.
std::string buildCcPart(const std::vector<std::string>& aCcList);

// "mailto:" + address + "?subject=" + subject + buildCcPart + "&body=" + body, with every "&"
// of subject and body replaced by "%26". Nothing else is escaped: the bodies write their line
// breaks as "%0A" themselves.
std::string buildEmailLink(const std::string& aAddress, const std::string& aSubject,
                           const std::string& aBody, const std::vector<std::string>& aCcList);

// Opens buildEmailLink with the desktop's mail program (openUrlOrFile).
bool sendEmail(const std::string& aAddress, const std::string& aSubject, const std::string& aBody,
               const std::vector<std::string>& aCcList = {});

// The two prepared messages of the help menu.
bool sendFormatRequestEmail();
bool sendBugReportEmail();

}  // namespace kvt
