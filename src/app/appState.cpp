// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/appState.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kvt {

TAppState::TAppState(QString aFileName) : fFileName(std::move(aFileName)) {
  if (fFileName.isEmpty()) fFileName = QDir(configFolder()).filePath(QStringLiteral("state.ini"));
}

QString TAppState::configFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral(".config/Kurvato"));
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

void TAppState::addRecentFile(const QString& aPath) {
  const QString path = QFileInfo(aPath).absoluteFilePath();
  QStringList files = recentFiles();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  QSettings s(fFileName, QSettings::IniFormat);
  s.setValue(QStringLiteral("state/recent_files"), files);
}

void TAppState::clearRecentFiles() {
  QSettings s(fFileName, QSettings::IniFormat);
  s.remove(QStringLiteral("state/recent_files"));
}

}  // namespace kvt
