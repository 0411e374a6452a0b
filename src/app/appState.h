// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop program remembers between runs beside kvt.ini (which keeps exactly the
// panel's keys): the last folder, the recent input files. Kept as an INI file in the user's
// configuration folder.
#pragma once

#include <QString>
#include <QStringList>

namespace kvt {

class TAppState {
 public:
  static constexpr int kMaxRecentFiles = 10;

  // aFileName empty: "state.ini" in the user's configuration folder for the program.
  explicit TAppState(QString aFileName = QString());

  // The file the state is kept in.
  const QString& fileName() const { return fFileName; }
  // The user's configuration folder for the program (created when missing).
  static QString configFolder();

  QString lastFolder() const;
  void setLastFolder(const QString& aFolder);

  // Most recent first, without duplicates, at most kMaxRecentFiles.
  QStringList recentFiles() const;
  // aModeIndex >= 0: the conversion mode the file was converted with, remembered with it.
  void addRecentFile(const QString& aPath, int aModeIndex = -1);
  // The mode remembered with a recent file; -1 none.
  int recentMode(const QString& aPath) const;
  void clearRecentFiles();

 private:
  QString fFileName;
};

}  // namespace kvt
