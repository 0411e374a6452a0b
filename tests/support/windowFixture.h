// The main window for window tests: started in a fresh temporary folder (the window reads and
// writes "kvt.ini" in the current folder), with recorders in place of every box and dialog.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/kurvatoMain.h"
#include "support/recordingMessageDialog.h"
#include "support/scriptedOpenDialog.h"

namespace kvt::test {

struct TWindowFixture {
  QTemporaryDir dir;
  QString previousDir = QDir::currentPath();
  std::shared_ptr<TRecordingMessageDialog> errors = std::make_shared<TRecordingMessageDialog>();
  std::shared_ptr<TScriptedOpenDialog> dialog = TScriptedOpenDialog::cancelling();
  std::vector<std::string> failures;  // texts passed to showFailure
  std::unique_ptr<TForm1> window;

  TWindowFixture() { QDir::setCurrent(dir.path()); }
  ~TWindowFixture() {
    window.reset();
    QDir::setCurrent(previousDir);
  }
  TWindowFixture(const TWindowFixture&) = delete;
  TWindowFixture& operator=(const TWindowFixture&) = delete;

  QString path(const QString& aName) const { return dir.filePath(aName); }

  // The recorders above as the window's services, with the state file in the folder. Tests
  // that need another service change a copy and pass it to start.
  TFormServices services() {
    TFormServices s;
    s.messageDialog = errors;
    s.openDialog = dialog;
    s.showFailure = [this](const std::string& aText) { failures.push_back(aText); };
    s.stateFile = path(QStringLiteral("state.ini")).toStdString();
    return s;
  }
  TForm1& start() { return start(services()); }
  TForm1& start(TFormServices aServices) {
    window = std::make_unique<TForm1>(std::move(aServices));
    window->FormActivate();
    return *window;
  }
};

}  // namespace kvt::test
