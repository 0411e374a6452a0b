// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/helpDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kvt {

namespace {

// Finds the manual and the release notes by building an ordered list of candidate folders and
// taking the first that holds the file; it also fills in the About text. Nothing is cached, so
// each lookup follows the current working folder and disk contents. When Qt gives no program path,
// the working folder stands in for it.
QString programFolder() {
  const QString folder = QCoreApplication::applicationDirPath();
  return folder.isEmpty() ? QDir::currentPath() : folder;
}

// The ".." is resolved as text, without a disk check: /opt/k/bin gives /opt/k/share/doc/kurvato,
// whether or not it exists.
QString installedDocFolder() {
  return QDir::cleanPath(programFolder() + QStringLiteral("/../share/doc/kurvato"));
}

}  // namespace

QString sourceTreeFolder() {
  // Only the desktop program itself: other programs of the build (the tests) stand for an
  // installed program.
  if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() != QStringLiteral("kurvato")) {
    return QString();
  }
  QDir dir(programFolder());
  // Moves up before testing, so the program's own folder is never tested: from /src/build/bin,
  // /src/build comes first, then /src. cdUp() fails at the root and ends the search.
  for (int level = 0; level < 4 && dir.cdUp(); ++level) {
    if (QFileInfo(dir.filePath(QStringLiteral("docs/manual.md"))).isFile() &&
        QFileInfo(dir.filePath(QStringLiteral("data/profiles"))).isDir()) {
      return dir.absolutePath();
    }
  }
  return QString();
}

QString findDocument(const QString& aName, const QStringList& aFolders) {
  for (const QString& folder : aFolders) {
    const QFileInfo file(QDir(folder).filePath(aName));
    // A directory of that name doesn't count.
    if (file.isFile()) return file.absoluteFilePath();
  }
  return QString();
}

QStringList releaseNotesFolders() {
  QStringList folders{QDir::currentPath(), programFolder(), installedDocFolder()};
  if (const QString tree = sourceTreeFolder(); !tree.isEmpty()) folders << tree;
  return folders;
}

QString releaseNotesPath() {
  return findDocument(QStringLiteral("release.md"), releaseNotesFolders());
}

QStringList manualFolders() {
  QStringList folders{QDir::current().filePath(QStringLiteral("docs")), installedDocFolder(),
                      programFolder()};
  // An empty path must not get in: QDir would take it as the working folder.
  if (const QString tree = sourceTreeFolder(); !tree.isEmpty()) {
    folders << QDir(tree).filePath(QStringLiteral("docs"));
  }
  return folders;
}

QString manualPath() { return findDocument(QStringLiteral("manual.md"), manualFolders()); }

// aVersion follows the name directly, so it must bring its own separator. Qt's version is the one
// loaded at run time.
QString aboutText(const QString& aVersion) {
  return QStringLiteral(
             "Kurvato%1\n"
             "Converts nanoindentation and scratch exports into QVOP and QVSKQ curve files.\n\n"
             "Kurvato is free software: GNU General Public License, version 3 or later "
             "(GPL-3.0-or-later).\n\n"
             "It uses these libraries:\n"
             "  Qt %2: GNU Lesser General Public License v3 (LGPL-3.0)\n"
             "  QCustomPlot: GNU General Public License v3 (GPL-3.0)\n"
             "  libzip: BSD 3-Clause licence (BSD-3-Clause)\n"
             "  libdeflate: MIT licence (MIT)\n"
             "  utf8proc: MIT licence (MIT)\n"
             "  expat: MIT licence (MIT)\n"
             "  CLI11 (command-line tool): BSD 3-Clause licence (BSD-3-Clause)\n")
      .arg(aVersion, QString::fromLatin1(qVersion()));
}

}  // namespace kvt
