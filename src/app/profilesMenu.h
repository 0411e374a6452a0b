// SPDX-License-Identifier: GPL-3.0-or-later
// The "Profiles" menu of the main window: save the panel as a named profile, load a profile
// (the user's own and the shipped ones, listed each time the menu opens), delete one of the
// user's profiles.
#pragma once

#include <QMenu>
#include <functional>
#include <string>

#include "app/profiles.h"
#include "modes/panelValues.h"

namespace kvt {

struct TProfilesMenuServices {
  // The panel as it is now, and applying values to it as loading the settings file does.
  std::function<TPanelValues()> readPanel;
  std::function<void(const TPanelValues&)> applyPanel;
  // Shows a failure or the messages of a load.
  std::function<void(const std::string& aText)> showFailure;
  // Asks for a profile name (aSuggestion prefilled); empty when cancelled.
  std::function<std::string(const std::string& aSuggestion)> askName;
  // Asks a yes/no question (replacing or deleting a profile).
  std::function<bool(const std::string& aQuestion)> confirm;
};

class TProfilesMenu : public QMenu {
  Q_OBJECT

 public:
  TProfilesMenu(TProfileStore aStore, TProfilesMenuServices aServices, QWidget* aParent);

  const TProfileStore& store() const { return fStore; }
  // Lists the profiles anew; done each time the menu opens (not from the menu's own actions,
  // which it would delete while they run).
  void rebuild();

  QAction* saveAction() const { return fSaveAction; }
  QMenu* deleteMenu() const { return fDeleteMenu; }
  // The actions that load a profile, in menu order (the user's, then the shipped ones).
  QList<QAction*> profileActions() const;

  // "Save panel as profile...": asks for a name (until one is accepted or the question is
  // cancelled), asks before replacing a user profile, writes the file. True when written.
  bool saveAs();
  // Loads the profile over the panel; its messages and a file that cannot be read are shown.
  // True when the panel took the profile.
  bool load(const TProfile& aProfile);
  // Deletes the user profile after asking. True when deleted.
  bool remove(const QString& aName);

 private:
  TProfileStore fStore;
  TProfilesMenuServices fServices;
  QAction* fSaveAction = nullptr;
  QMenu* fDeleteMenu = nullptr;
  QString fLastName;
};

}  // namespace kvt
