// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/appState.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kvt {

// Keeps the program's state in one INI file. Each access opens its own QSettings on fFileName, so
// the object caches no values and a change is written out when that QSettings is destroyed. Recent
// files and their modes are two separate lists joined by absolute path, which adding and clearing
// keep in step.
TAppState::TAppState(QString aFileName) : fFileName(std::move(aFileName)) {
  if (fFileName.isEmpty()) fFileName = QDir(configFolder()).filePath(QStringLiteral("state.ini"));
}

QString TAppState::configFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral(".config/Kurvato"));
  // Succeeds when the folder already exists, so repeated calls do no harm.
  QDir().mkpath(folder);
  return folder;
}

QString TAppState::lastFolder() const {
  QSettings s(fFileName, QSettings::IniFormat);
  return s.value(QStringLiteral("state/last_folder")).toString();
}

void TAppState::setLastFolder(const QString& aFolder) {
  QSettings s(fFileName, QSettings::IniFormat);
  s.setValue(QStringLiteral("state/last_folder"), aFolder);
}

QStringList TAppState::recentFiles() const {
  QSettings s(fFileName, QSettings::IniFormat);
  return s.value(QStringLiteral("state/recent_files")).toStringList();
}

void TAppState::addRecentFile(const QString& aPath, int aModeIndex) {
  // Makes a relative and an absolute name of one file the same entry; recentMode has to do
  // likewise.
  const QString path = QFileInfo(aPath).absoluteFilePath();
  QStringList files = recentFiles();
  // Adding c to [a, b, c] gives [c, a, b].
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  QSettings s(fFileName, QSettings::IniFormat);
  s.setValue(QStringLiteral("state/recent_files"), files);
  // The mode of each file, as "index<TAB>path", for the files still listed.
  QStringList modes;
  // A negative mode stores nothing, and the loop below drops the file's old entry, so its mode is
  // forgotten.
  if (aModeIndex >= 0) modes << QString::number(aModeIndex) + QLatin1Char('\t') + path;
  for (const QString& entry : s.value(QStringLiteral("state/recent_modes")).toStringList()) {
    // Takes everything after the first tab, so a path containing tabs stays whole.
    const QString file = entry.section(QLatin1Char('\t'), 1);
    if (file != path && files.contains(file)) modes << entry;
  }
  s.setValue(QStringLiteral("state/recent_modes"), modes);
}

int TAppState::recentMode(const QString& aPath) const {
  const QString path = QFileInfo(aPath).absoluteFilePath();
  QSettings s(fFileName, QSettings::IniFormat);
  for (const QString& entry : s.value(QStringLiteral("state/recent_modes")).toStringList()) {
    if (entry.section(QLatin1Char('\t'), 1) != path) continue;
    bool ok = false;
    const int mode = entry.section(QLatin1Char('\t'), 0, 0).toInt(&ok);
    return ok ? mode : -1;
  }
  return -1;
}

void TAppState::clearRecentFiles() {
  QSettings s(fFileName, QSettings::IniFormat);
  s.remove(QStringLiteral("state/recent_files"));
  s.remove(QStringLiteral("state/recent_modes"));
}

}  // namespace kvt
