// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the desktop program: --help and --version answered without a display, then
// the application object, the main window, the event loop.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/kurvatoMain.h"
#include "app/kvtBuildConfig.h"

namespace {

constexpr const char* kHelpText =
    "Usage: kurvato [--help | --version] [FILE...]\n"
    "The desktop program of Kurvato: converts indentation and scratch test data into curve\n"
    "files (.qvop, .qvskq) and draws them. It opens its window; files given are shown in the\n"
    "preview, ready to convert.\n"
    "For conversions without a window see kurvato-cli --help.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  --version      show the version and exit\n";

// The options answered before the window system is asked for: -1 when none was given (the
// window opens), else the exit status.
int answerWithoutDisplay(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kHelpText, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("kurvato %d.%d.%d\n", kvt::build::kVersionMajor, kvt::build::kVersionMinor,
                  kvt::build::kVersionPatch);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Everything else, the window system's options (-platform, -style, ...) too, is left
    // to the application object.
    if (std::strcmp(arg, "--") == 0) break;
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const int status = answerWithoutDisplay(argc, argv); status >= 0) return status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kurvato"));
  QApplication::setDesktopFileName(QStringLiteral("kurvato"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kurvato")));
  kvt::TForm1 window;
  window.show();
  const std::vector<std::string> files = kvt::inputFilesOfArguments(QApplication::arguments());
  if (!files.empty())
    QTimer::singleShot(0, &window, [&window, files] { window.openFilesWithPreview(files); });
  const int status = QApplication::exec();
  // The window has saved the panel and ended its conversions when it closed. Previews still
  // reading a large file are not waited for: the process ends without running the
  // destructors that would wait for their threads.
  std::fflush(nullptr);
  std::quick_exit(status);
}
