// SPDX-License-Identifier: GPL-3.0-or-later
// The documents of the help menu: where the user manual and the release notes are found
// (beside an installed program as well as in the working folder), and the About text.
#pragma once

#include <QString>
#include <QStringList>

namespace kvt {

// The source tree the desktop program run from its build folder belongs to: the nearest folder
// above the program's folder (at most four levels up) that holds docs/manual.md and
// data/profiles; empty for an installed program and for any other program.
QString sourceTreeFolder();

// The first existing file aName in aFolders, in order; empty when none has it.
QString findDocument(const QString& aName, const QStringList& aFolders);

// Where the release notes are looked for: the working folder, the program's folder, the
// installed documentation folder (../share/doc/kurvato beside the program's folder), the
// source tree of a program run from its build folder.
QStringList releaseNotesFolders();
// The release notes ("release.md") found there; empty when there are none.
QString releaseNotesPath();

// Where the user manual is looked for: docs/ of the working folder, the installed
// documentation folder, the program's folder, docs/ of the source tree.
QStringList manualFolders();
// The manual ("manual.md") found there; empty when there is none.
QString manualPath();

// Program name, version, the licence of Kurvato and the licences of its libraries, as plain
// text lines.
QString aboutText(const QString& aVersion);

}  // namespace kvt
