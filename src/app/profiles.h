// SPDX-License-Identifier: GPL-3.0-or-later
// Named panel profiles: files in the settings file's format. The user's own lie in "profiles"
// of the user's configuration folder; the profiles shipped with the program (one per
// instrument family) lie in data/profiles of the working folder or beside the installed
// program, and are read-only.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "modes/panelValues.h"

namespace kvt {

struct TProfile {
  QString name;  // the file name without ".ini"
  QString path;
  bool shipped = false;
  QString description;  // key "description" of section "profile"; may be empty
};

class TProfileStore {
 public:
  // aUserFolder empty: "profiles" in the user's configuration folder.
  explicit TProfileStore(QString aUserFolder = QString(),
                         QStringList aShippedFolders = shippedProfileFolders());

  // Where shipped profiles are looked for, first match of a name wins: data/profiles of the
  // working folder, ../share/kurvato/profiles beside the program, profiles in the program's
  // folder.
  static QStringList shippedProfileFolders();

  const QString& userFolder() const { return fUserFolder; }
  const QStringList& shippedFolders() const { return fShippedFolders; }

  // The user's profiles by name, then the shipped ones by name. A shipped profile and a user
  // profile of the same name are both listed.
  std::vector<TProfile> profiles() const;
  std::vector<TProfile> userProfiles() const;
  std::vector<TProfile> shippedProfiles() const;

  // Empty when aName can name a profile, else why not: a name becomes a file name in the
  // user's profile folder, so it must not be empty, hold a path separator, a control
  // character or one of  : * ? " < > |, start with a dot, end with a dot or a blank, or be
  // longer than 64 characters.
  static QString checkName(const QString& aName);
  // The file of the user profile aName (trimmed); empty when checkName refuses the name.
  QString userProfilePath(const QString& aName) const;
  bool userProfileExists(const QString& aName) const;

  // Writes the panel values as the user profile aName (the section "settings" with every
  // key, as the settings file). Throws FileError when the name is refused or the file cannot
  // be written.
  void save(const QString& aName, const TPanelValues& aValues) const;
  // Loads the keys the profile holds over aValues, as the settings file loads them; returns
  // one message per unknown key or bad value. Throws FileError when the file cannot be read or
  // holds binary data.
  std::vector<std::string> loadOver(const TProfile& aProfile, TPanelValues& aValues) const;
  // Deletes the user profile aName; false when there is none or it cannot be deleted.
  bool remove(const QString& aName) const;

 private:
  QString fUserFolder;
  QStringList fShippedFolders;
};

}  // namespace kvt
