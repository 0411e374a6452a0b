// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the QtTest classes of the desktop program in one QApplication; any failure fails all.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "model/numberText.h"

QObject* createMainWindowTest();
QObject* createHelpActionsTest();
QObject* createCurveFilesTest();
QObject* createPreviewTest();
QObject* createBackgroundConversionTest();
QObject* createProfilesTest();

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The user's own configuration folder stays untouched.
  QStandardPaths::setTestModeEnabled(true);
  kvt::setDecimalSeparator('.');
  int status = 0;
  for (QObject* test :
       {createMainWindowTest(), createHelpActionsTest(), createCurveFilesTest(),
        createPreviewTest(), createBackgroundConversionTest(), createProfilesTest()}) {
    // A function name on the command line selects it in the class that has it.
    const QByteArray wanted = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const QByteArray prefix = QByteArray(test->metaObject()->className()) + "::";
    if (!wanted.isEmpty() && !wanted.startsWith(prefix)) {
      delete test;
      continue;
    }
    QStringList args{QString::fromLocal8Bit(argv[0])};
    if (!wanted.isEmpty()) args << QString::fromLatin1(wanted.mid(prefix.size()));
    status |= QTest::qExec(test, args);
    delete test;
  }
  return status;
}
