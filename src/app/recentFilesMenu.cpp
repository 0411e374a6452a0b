// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recentFilesMenu.h"

#include <QDir>
#include <QFileInfo>

namespace kvt {

// Lists the recent files as menu entries and, separately, wraps an open dialog so that its choice
// can be remembered or answered in advance. The menu keeps no list of its own: each rebuild asks
// fServices for the files, and choosing or clearing goes back through the same callbacks.
TRecentFilesMenu::TRecentFilesMenu(TRecentFilesServices aServices, QWidget* aParent)
    : QMenu(QStringLiteral("&Recent files"), aParent), fServices(std::move(aServices)) {
  setObjectName(QStringLiteral("recentFilesMenu"));
  setToolTipsVisible(true);
  connect(this, &QMenu::aboutToShow, this, [this] { rebuild(); });
  rebuild();
}

void TRecentFilesMenu::rebuild() {
  clear();
  const QStringList files = fServices.files();
  int number = 0;
  for (const QString& file : files) {
    const QFileInfo info(file);
    ++number;
    // "&1 name   folder": the digit is the shortcut of the first nine.
    const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QString();
    QAction* action = addAction(prefix + info.fileName() + QStringLiteral("   ") +
                                QDir::toNativeSeparators(info.absolutePath()));
    // Marks file entries for fileActions(); the placeholder and the clear action lack it.
    action->setProperty("recentFile", file);
    const bool present = info.isFile();
    action->setEnabled(present);
    action->setToolTip(present ? QDir::toNativeSeparators(file)
                               : QDir::toNativeSeparators(file) + QStringLiteral(" (missing)"));
    connect(action, &QAction::triggered, this, [this, file] { fServices.open(file); });
  }
  if (files.isEmpty()) addAction(QStringLiteral("(no recent files)"))->setEnabled(false);
  addSeparator();
  fClearAction = addAction(QStringLiteral("&Clear list"));
  fClearAction->setEnabled(!files.isEmpty());
  connect(fClearAction, &QAction::triggered, this, [this] { fServices.clear(); });
}

QList<QAction*> TRecentFilesMenu::fileActions() const {
  QList<QAction*> result;
  for (QAction* action : actions()) {
    if (action->property("recentFile").isValid()) result << action;
  }
  return result;
}

std::vector<std::string> TRememberingOpenDialog::takeChosenFiles() {
  std::vector<std::string> chosen;
  // Swapping with an empty vector leaves fChosen empty, so a second call returns nothing.
  chosen.swap(fChosen);
  return chosen;
}

bool TRememberingOpenDialog::selectFiles() {
  // Forgotten first, so a cancelled dialog leaves no files from an earlier choice.
  fChosen.clear();
  // The prepared answer moves to fAnswering and is used up; the following selectFiles shows the
  // real dialog unless a new one is set.
  fAnswering = fAnswer;
  fAnswer.reset();
  if (fAnswering) return true;
  return fDialog->selectFiles();
}

std::vector<std::string> TRememberingOpenDialog::getSelectedFileNames() {
  // fChosen is filled here, not in selectFiles, so takeChosenFiles has something to return only
  // after this call.
  fChosen = fAnswering ? std::vector<std::string>{*fAnswering} : fDialog->getSelectedFileNames();
  return fChosen;
}

}  // namespace kvt
