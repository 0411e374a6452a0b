// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the desktop program: the application object, the main window, the event loop.
#include <QApplication>
#include <QIcon>

#include "app/kurvatoMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kurvato"));
  QApplication::setDesktopFileName(QStringLiteral("kurvato"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kurvato")));
  kvt::TForm1 window;
  window.show();
  return QApplication::exec();
}
