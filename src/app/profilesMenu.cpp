// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/profilesMenu.h"

#include <QDir>
#include <QInputDialog>
#include <QMessageBox>

namespace kvt {

// Builds the profiles menu from a profile store and runs its three operations: save, load and
// delete. The panel is reached only through the callbacks in fServices: saving hands readPanel's
// values to the store, loading lays a profile over them and passes the result to applyPanel.
// fLastName links the two, as the name last saved or loaded is the next suggestion for saving.
// askName and confirm get Qt dialogs when left empty; readPanel, applyPanel and showFailure have
// no default, so the caller must supply them.
TProfilesMenu::TProfilesMenu(TProfileStore aStore, TProfilesMenuServices aServices,
                             QWidget* aParent)
    : QMenu(QStringLiteral("&Profiles"), aParent),
      fStore(std::move(aStore)),
      fServices(std::move(aServices)) {
  setObjectName(QStringLiteral("profilesMenu"));
  setToolTipsVisible(true);
  if (!fServices.askName) {
    fServices.askName = [aParent](const std::string& aSuggestion) {
      bool ok = false;
      const QString name = QInputDialog::getText(aParent, QStringLiteral("Save panel as profile"),
                                                 QStringLiteral("Profile name:"), QLineEdit::Normal,
                                                 QString::fromStdString(aSuggestion), &ok);
      return ok ? name.toStdString() : std::string();
    };
  }
  if (!fServices.confirm) {
    fServices.confirm = [aParent](const std::string& aQuestion) {
      return QMessageBox::question(aParent, QStringLiteral("Kurvato"),
                                   QString::fromStdString(aQuestion)) == QMessageBox::Yes;
    };
  }
  // Profiles saved or deleted since the last opening appear through this rebuild; the direct call
  // after it makes saveAction() and deleteMenu() non-null before the menu has ever opened.
  connect(this, &QMenu::aboutToShow, this, [this] { rebuild(); });
  rebuild();
}

void TProfilesMenu::rebuild() {
  // Deletes the actions this menu owns, so action pointers kept from an earlier rebuild must not
  // be used afterwards.
  clear();
  fSaveAction = addAction(QStringLiteral("&Save panel as profile..."));
  fSaveAction->setToolTip(QStringLiteral("Keep the panel under a name, in %1")
                              .arg(QDir::toNativeSeparators(fStore.userFolder())));
  connect(fSaveAction, &QAction::triggered, this, [this] { saveAs(); });

  auto addProfiles = [this](const QString& aSection, const std::vector<TProfile>& aProfiles) {
    // An empty group gets no heading either.
    if (aProfiles.empty()) return;
    addSection(aSection);
    for (const TProfile& profile : aProfiles) {
      QAction* action = addAction(profile.name);
      // This property is also the mark by which profileActions() tells profiles from headings,
      // separators and the save action.
      action->setProperty("profilePath", profile.path);
      action->setProperty("shipped", profile.shipped);
      const QString where = QDir::toNativeSeparators(profile.path);
      action->setToolTip(
          profile.description.isEmpty() ? where : profile.description + QLatin1Char('\n') + where);
      // The profile is captured by value because the vector it comes from is gone by the time the
      // action is triggered.
      connect(action, &QAction::triggered, this, [this, profile] { load(profile); });
    }
  };
  // Read once, so that the load entries and the delete submenu show the same profiles.
  const std::vector<TProfile> own = fStore.userProfiles();
  addProfiles(QStringLiteral("My profiles"), own);
  addProfiles(QStringLiteral("Shipped profiles (read-only)"), fStore.shippedProfiles());

  addSeparator();
  fDeleteMenu = addMenu(QStringLiteral("&Delete profile"));
  fDeleteMenu->setObjectName(QStringLiteral("deleteProfileMenu"));
  for (const TProfile& profile : own) {
    QAction* action = fDeleteMenu->addAction(profile.name);
    const QString name = profile.name;
    connect(action, &QAction::triggered, this, [this, name] { remove(name); });
  }
  fDeleteMenu->setEnabled(!own.empty());
}

QList<QAction*> TProfilesMenu::profileActions() const {
  QList<QAction*> result;
  for (QAction* action : actions()) {
    if (action->property("profilePath").isValid()) result << action;
  }
  return result;
}

bool TProfilesMenu::saveAs() {
  std::string suggestion = fLastName.toStdString();
  for (;;) {
    const QString name = QString::fromStdString(fServices.askName(suggestion)).trimmed();
    // A cancelled question and a name of blanks only both end here, as trimming turns "  " into
    // "".
    if (name.isEmpty()) return false;
    const QString why = TProfileStore::checkName(name);
    if (!why.isEmpty()) {
      fServices.showFailure(("The profile was not saved. " + why).toStdString());
      // The rejected name is offered again, so the user can correct it instead of retyping it.
      suggestion = name.toStdString();
      continue;
    }
    // The question is asked only for an existing profile; answering no returns to the name
    // question, not out of the method.
    if (fStore.userProfileExists(name) &&
        !fServices.confirm("Replace the profile \"" + name.toStdString() + "\"?")) {
      suggestion = name.toStdString();
      continue;
    }
    try {
      fStore.save(name, fServices.readPanel());
    } catch (const std::exception& e) {
      fServices.showFailure(std::string("The profile could not be saved.\n") + e.what());
      // A failed write ends the attempt without asking again, and fLastName keeps its earlier
      // value.
      return false;
    }
    fLastName = name;
    return true;  // the list is made anew when the menu opens next
  }
}

bool TProfilesMenu::load(const TProfile& aProfile) {
  // The current values are the base that loadOver changes in this local copy; the panel sees
  // nothing until applyPanel, so an exception leaves it as it was.
  TPanelValues values = fServices.readPanel();
  std::vector<std::string> problems;
  try {
    problems = fStore.loadOver(aProfile, values);
  } catch (const std::exception& e) {
    fServices.showFailure("The profile \"" + aProfile.name.toStdString() +
                          "\" could not be read; the panel is unchanged.\n" + e.what());
    return false;
  }
  fServices.applyPanel(values);
  fLastName = aProfile.name;
  // Problems at this point are only reported: the values are already applied and the result is
  // still true.
  if (!problems.empty()) {
    std::string text = "The profile \"" + aProfile.name.toStdString() + "\" was loaded with:";
    for (const std::string& p : problems) text += "\n" + p;
    fServices.showFailure(text);
  }
  return true;
}

bool TProfilesMenu::remove(const QString& aName) {
  if (!fServices.confirm("Delete the profile \"" + aName.toStdString() + "\"?")) return false;
  const bool removed = fStore.remove(aName);
  if (!removed)
    fServices.showFailure("The profile \"" + aName.toStdString() + "\" could not be deleted.");
  return removed;  // the list is made anew when the menu opens next
}

}  // namespace kvt
