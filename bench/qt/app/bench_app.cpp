// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the desktop program: from the start of main to the first painted main window.
//
//   bench_app [RUNS]      (default 5; run under xvfb-run or with QT_QPA_PLATFORM=offscreen)
//
// The first run includes creating the application object (platform plugin, fonts); the later
// runs create and show a new window in the same process. Each window starts in an empty
// temporary folder, so it reads no settings file, and writes its settings there on closing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/kurvatoMain.h"

namespace {

// Quits the event loop at the first paint of the watched widget.
class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint && !fPainted) {
      fPainted = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(aWatched, aEvent);
  }
  bool fPainted = false;
};

double showOnce(const QElapsedTimer& aClock) {
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  const qint64 start = aClock.nsecsElapsed();
  double ms = 0;
  {
    kvt::TForm1 window;
    TFirstPaint watcher;
    window.centralWidget()->installEventFilter(&watcher);
    window.show();
    QTimer::singleShot(10000, qApp, &QCoreApplication::quit);  // never hang the benchmark
    QApplication::exec();
    ms = (aClock.nsecsElapsed() - start) / 1e6;
    if (!watcher.fPainted) ms = -1;
    window.centralWidget()->removeEventFilter(&watcher);
  }
  QDir::setCurrent(previous);
  return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer clock;
  clock.start();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QApplication app(argc, argv);
  const double appMs = clock.nsecsElapsed() / 1e6;
  const double firstWindowMs = showOnce(clock);
  std::printf("platform %s\n", qPrintable(QApplication::platformName()));
  std::printf("application object        %8.1f ms\n", appMs);
  std::printf("main to first painted window %6.1f ms (first run, includes the above)\n",
              appMs + firstWindowMs);
  std::vector<double> later;
  for (int i = 1; i < runs; ++i) later.push_back(showOnce(clock));
  if (!later.empty()) {
    std::sort(later.begin(), later.end());
    std::printf(
        "new window to first paint    %6.1f ms (median of %zu later runs, min %.1f, max "
        "%.1f)\n",
        later[later.size() / 2], later.size(), later.front(), later.back());
  }
  return 0;
}
