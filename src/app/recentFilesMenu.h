// SPDX-License-Identifier: GPL-3.0-or-later
// "File > Recent files": the input files of the last conversions, most recent first; a file
// that no longer exists is shown greyed. Choosing one converts it again with the current mode.
// And the open dialog decorator that remembers what the user picked and can answer once with
// a given file.
#pragma once

#include <QMenu>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modes/openDialogInterface.h"

namespace kvt {

struct TRecentFilesServices {
  std::function<QStringList()> files;  // most recent first
  std::function<void(const QString& aFile)> open;
  std::function<void()> clear;
};

class TRecentFilesMenu : public QMenu {
  Q_OBJECT

 public:
  TRecentFilesMenu(TRecentFilesServices aServices, QWidget* aParent);

  // Lists the files anew; done each time the menu opens.
  void rebuild();
  // The actions of the files, in menu order.
  QList<QAction*> fileActions() const;
  QAction* clearAction() const { return fClearAction; }

 private:
  TRecentFilesServices fServices;
  QAction* fClearAction = nullptr;
};

// Forwards every call to the dialog it wraps and remembers the files of the last confirmed
// choice. answerNextWith makes the next selectFiles confirm that file without showing the
// dialog (for converting a recent file through the same flow as "load data").
class TRememberingOpenDialog : public IDelphiOpenDialog {
 public:
  explicit TRememberingOpenDialog(IDelphiOpenDialogPtr aDialog) : fDialog(std::move(aDialog)) {}

  void answerNextWith(const std::string& aFile) { fAnswer = aFile; }
  void forgetAnswer() { fAnswer.reset(); }
  // The files of the last confirmed choice; taking them forgets them.
  std::vector<std::string> takeChosenFiles();

  bool selectFiles() override;
  std::vector<std::string> getSelectedFileNames() override;
  void setFilterAndDefaultExtension(const std::string& aFilter,
                                    const std::string& aDefaultExt) override {
    fDialog->setFilterAndDefaultExtension(aFilter, aDefaultExt);
  }
  void setTitle(const std::string& aTitle) override { fDialog->setTitle(aTitle); }
  void allowMultiSelection(bool aValue) override { fDialog->allowMultiSelection(aValue); }

 private:
  IDelphiOpenDialogPtr fDialog;
  std::optional<std::string> fAnswer;     // the next selectFiles confirms this file
  std::optional<std::string> fAnswering;  // the file that the last selectFiles confirmed
  std::vector<std::string> fChosen;
};

}  // namespace kvt
