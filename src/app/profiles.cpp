// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/profiles.h"

#include "app/helpDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/appState.h"
#include "curvefiles/iniFileCreator.h"
#include "model/exceptions.h"
#include "modes/panelSettings.h"
#include "modes/settingsFileCheck.h"

namespace kvt {

namespace {

// Finds, names, saves, overlays and deletes panel profiles, which are ini files in one writable
// user folder and a list of shipped folders. Listing scans a folder, drops file names that the
// name check refuses and reads each description from the file. Saving, deleting and the existence
// test take a name and go through the same check and path building, so they act only in the user
// folder. Loading takes a listed profile's path instead, so it works for user and shipped profiles
// alike.
constexpr int kMaxNameLength = 64;
const QString kSuffix = QStringLiteral(".ini");

// The settings functions take a narrow string, so the path is converted to the encoding Qt uses
// for file names.
std::string localPath(const QString& aPath) { return QFile::encodeName(aPath).toStdString(); }

QString descriptionOf(const QString& aPath) {
  try {
    IUVOIniFilePtr ini = createIniFile(localPath(aPath));
    ini->setActiveSection("profile");
    const std::string text = ini->readStringValue("description", "");
    ini->freeFile();
    return QString::fromStdString(text);
  } catch (const std::exception&) {
    // A file that cannot be parsed still gets listed, only without a description.
    return QString();
  }
}

std::vector<TProfile> profilesIn(const QString& aFolder, bool aShipped) {
  std::vector<TProfile> result;
  const QFileInfoList files =
      QDir(aFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    // Only the last suffix is cut: "a.b.ini" gives "a.b". "a..ini" gives "a.", which the name
    // check refuses, so that file is skipped.
    const QString name = file.completeBaseName();
    if (!TProfileStore::checkName(name).isEmpty()) continue;
    result.push_back({name, file.absoluteFilePath(), aShipped, descriptionOf(file.filePath())});
  }
  return result;
}

}  // namespace

TProfileStore::TProfileStore(QString aUserFolder, QStringList aShippedFolders)
    : fUserFolder(std::move(aUserFolder)), fShippedFolders(std::move(aShippedFolders)) {
  if (fUserFolder.isEmpty())
    fUserFolder = QDir(TAppState::configFolder()).filePath(QStringLiteral("profiles"));
}

QStringList TProfileStore::shippedProfileFolders() {
  QString program = QCoreApplication::applicationDirPath();
  // Qt gives an empty application folder while no application object exists.
  if (program.isEmpty()) program = QDir::currentPath();
  QStringList folders{QDir::current().filePath(QStringLiteral("data/profiles")),
                      QDir::cleanPath(program + QStringLiteral("/../share/kurvato/profiles")),
                      QDir(program).filePath(QStringLiteral("profiles"))};
  // A program run from its build folder takes the profiles of its source tree.
  if (const QString tree = sourceTreeFolder(); !tree.isEmpty()) {
    folders << QDir(tree).filePath(QStringLiteral("data/profiles"));
  }
  return folders;
}

std::vector<TProfile> TProfileStore::userProfiles() const { return profilesIn(fUserFolder, false); }

std::vector<TProfile> TProfileStore::shippedProfiles() const {
  std::vector<TProfile> result;
  for (const QString& folder : fShippedFolders) {
    for (TProfile& p : profilesIn(folder, true)) {
      // The folders are searched in order, so the first one holding a name wins and later files of
      // that name are dropped. Sorting must wait until after the loop, as it loses the folder
      // order.
      const bool known = std::any_of(result.begin(), result.end(),
                                     [&](const TProfile& q) { return q.name == p.name; });
      if (!known) result.push_back(std::move(p));
    }
  }
  std::sort(result.begin(), result.end(),
            [](const TProfile& a, const TProfile& b) { return a.name < b.name; });
  return result;
}

std::vector<TProfile> TProfileStore::profiles() const {
  std::vector<TProfile> result = userProfiles();
  for (TProfile& p : shippedProfiles()) result.push_back(std::move(p));
  return result;
}

QString TProfileStore::checkName(const QString& aName) {
  // The checks see the trimmed name, so " Steel " passes as "Steel". Whoever builds a path from
  // the name must trim it too.
  const QString name = aName.trimmed();
  if (name.isEmpty()) return QStringLiteral("The profile name is empty.");
  // The size counts UTF-16 units: 64 pass, 65 are refused.
  if (name.size() > kMaxNameLength)
    return QStringLiteral("The profile name is longer than %1 characters.").arg(kMaxNameLength);
  for (const QChar c : name) {
    // The line and paragraph separators have Unicode categories of their own, so the two category
    // tests do not catch them.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return QStringLiteral("The profile name holds a control character.");
    if (QStringLiteral("/\\:*?\"<>|").contains(c))
      return QStringLiteral("The profile name holds \"%1\"; it must not hold / \\ : * ? \" < > |.")
          .arg(c);
  }
  if (name.startsWith(QLatin1Char('.')))
    return QStringLiteral("The profile name starts with a dot.");
  if (name.endsWith(QLatin1Char('.'))) return QStringLiteral("The profile name ends with a dot.");
  return QString();
}

QString TProfileStore::userProfilePath(const QString& aName) const {
  if (!checkName(aName).isEmpty()) return QString();
  const QDir folder(fUserFolder);
  const QString path = QDir::cleanPath(folder.absoluteFilePath(aName.trimmed() + kSuffix));
  // The rules above keep the name one file name; the path is checked once more all the same.
  if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath())) return QString();
  return path;
}

bool TProfileStore::userProfileExists(const QString& aName) const {
  const QString path = userProfilePath(aName);
  // A folder that happens to bear the profile's file name does not count as a profile.
  return !path.isEmpty() && QFileInfo(path).isFile();
}

void TProfileStore::save(const QString& aName, const TPanelValues& aValues) const {
  const QString why = checkName(aName);
  if (!why.isEmpty()) throw FileError(why.toStdString());
  // mkpath also succeeds when the folder is already there, so only a real failure throws.
  if (!QDir().mkpath(fUserFolder))
    throw FileError("cannot create the profile folder '" +
                    QDir::toNativeSeparators(fUserFolder).toStdString() + "'");
  savePanelSettings(localPath(userProfilePath(aName)), aValues);
}

std::vector<std::string> TProfileStore::loadOver(const TProfile& aProfile,
                                                 TPanelValues& aValues) const {
  const std::string file = localPath(aProfile.path);
  const std::string problem = describeSettingsFileProblem(file);
  if (!problem.empty()) throw FileError(problem);
  if (!QFileInfo(aProfile.path).isFile())
    throw FileError("the profile file '" + QDir::toNativeSeparators(aProfile.path).toStdString() +
                    "' does not exist.");
  IUVOIniFilePtr ini = createIniFile(file);
  // The overlay works on a copy. If it throws, the caller's values stay as they were; bad keys
  // alone do not stop the load and come back as messages.
  TPanelValues values = aValues;
  std::vector<std::string> problems = overlayPanelSettings(values, *ini);
  ini->freeFile();
  aValues = values;
  return problems;
}

bool TProfileStore::remove(const QString& aName) const {
  const QString path = userProfilePath(aName);
  // A refused name gives an empty path and so false, without touching the disk.
  return !path.isEmpty() && QFile::remove(path);
}

}  // namespace kvt
