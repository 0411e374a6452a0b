// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/openUrlOrFileUtil.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <utility>

namespace kvt {

namespace {

// Passes a link as it stands, or a file as an absolute path, to a replaceable opener or else to
// the desktop service. The opener lives in one function-local static, empty at first, which
// openUrlOrFile reads and setUrlOpener swaps through the reference returned here.
TUrlOpener& customOpener() {
  static TUrlOpener opener;
  return opener;
}

// A link starts with a scheme of at least two letters and a colon ("C:" is a drive).
bool isLink(const std::string& aText) {
  // The colon must stand at index 2 or later: "C:\a.txt" has it at 1 and stays a file, "mailto:x"
  // has it at 6 and gets its scheme checked.
  const auto colon = aText.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = aText[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool openUrlOrFile(const std::string& aFileOrLink, const std::string& aDir) {
  const bool link = isLink(aFileOrLink);
  std::string target = aFileOrLink;
  if (!link) {
    const QDir dir = aDir.empty() ? QDir::current() : QDir(QString::fromStdString(aDir));
    target = dir.absoluteFilePath(QString::fromStdString(aFileOrLink)).toStdString();
  }
  if (customOpener()) return customOpener()(target, link);
  const QString text = QString::fromStdString(target);
  return QDesktopServices::openUrl(link ? QUrl(text, QUrl::TolerantMode)
                                        : QUrl::fromLocalFile(text));
}

TUrlOpener setUrlOpener(TUrlOpener aOpener) { return std::exchange(customOpener(), aOpener); }

}  // namespace kvt
