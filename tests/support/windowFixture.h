// SPDX-License-Identifier: GPL-3.0-or-later
// The main window for window tests: started in a fresh temporary folder (the window reads and
// writes "kvt.ini" in the current folder), with recorders in place of every box and dialog.
#pragma once

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/kurvatoMain.h"
#include "app/panelWidgets.h"
#include "chart/qt/tchartlinegraph.h"
#include "support/recordingMessageDialog.h"
#include "support/scriptedOpenDialog.h"

namespace kvt::test {

// The names of the lines the chart shows now, in plot order (drawn first).
inline QStringList shownCurveNames(TForm1& aWindow) {
  aWindow.chart()->updateNow();
  QStringList names;
  QCustomPlot* plot = aWindow.chart()->plot();
  for (int i = 0; i < plot->plottableCount(); ++i)
    if (plot->plottable(i)->visible()) names << plot->plottable(i)->name();
  return names;
}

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
  // that need another service (the preview dialog of "load data": previewLoadData = nullptr)
  // change a copy and pass it to start.
  TFormServices services() {
    TFormServices s;
    s.messageDialog = errors;
    s.openDialog = dialog;
    s.showFailure = [this](const std::string& aText) { failures.push_back(aText); };
    s.stateFile = path(QStringLiteral("state.ini")).toStdString();
    // "load data" converts at once, as its preview accepted unchanged does.
    s.previewLoadData = acceptPreviewUnchanged;
    return s;
  }
  TForm1& start() { return start(services()); }
  TForm1& start(TFormServices aServices) {
    window = std::make_unique<TForm1>(std::move(aServices));
    window->FormActivate();
    return *window;
  }
};

// Whole text of a file as UTF-8; empty when it cannot be read.
inline QString readTextFile(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Replaces the file by aBytes, making its folder when missing; false when it cannot be written.
inline bool writeTextFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(aBytes) == aBytes.size();
}

// An indentation text export with titles: time (s), load (mN), depth (nm), eight points, the
// first all zero.
inline QString indentationTextFixture() {
  return QStringLiteral(
      "Time (s)\tLoad (mN)\tDepth (nm)\n"
      "0\t0\t0\n1\t0.5\t20\n2\t1.5\t45\n3\t3\t70\n4\t5\t95\n5\t3\t90\n6\t1\t80\n7\t0.2\t75\n");
}

// Panel values that pass every check of the indentation text mode for indentationTextFixture.
inline void fillIndentationPanel(TForm1& w) {
  w.timeColumnSpinBox->setValue(1);
  w.timeDimensionCB->setCurrentIndex(0);  // s
  w.loadColumnSpinBox->setValue(2);
  w.loadDimensionCB->setCurrentIndex(2);  // mN
  w.depthColumnSpinBox->setValue(3);
  w.depthDimensionCB->setCurrentIndex(3);  // nm
  w.effEmodInputBox->setValue(70);
  w.hardnessInputBox->setValue(2);
  w.indenterEmodInputBox->setValue(1141);
  w.indenterNyInputBox->setValue(0.07);
  w.sampleNyInputBox->setValue(0.3);
}

}  // namespace kvt::test
