// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the main window, optionally converts one file through it (the file dialog answers with
// that file), and saves a picture of the window. With --preview it opens the preview of the
// input files instead (as "Open..." does) and saves a picture of the preview dialog.
//
//   kurvato_screenshots OUT.png [INPUT_FILE]
//   kurvato_screenshots --preview OUT.png INPUT_FILE...
//
// The window reads "kvt.ini" of the current folder as usual, so the caller chooses measurement
// type, mode and panel values by writing that file first. Numbered errors and failures are
// printed instead of shown in a box; any of them makes the exit code 1.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/kurvatoMain.h"
#include "app/previewDialog.h"
#include "chart/qt/tchartlinegraph.h"
#include "errors/errorDisplay.h"
#include "modes/fixedFileDialog.h"

namespace {

class TPrintingDisplay : public kvt::IMessageDialog {
 public:
  void displayInputError(int aNumber, const std::string& aText) override {
    std::fprintf(stderr, "%s\n", kvt::buildInputErrorDisplayText(aNumber, aText).c_str());
    ++fCount;
  }
  int fCount = 0;
};

void settle(int aMilliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < aMilliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool preview = argc > 1 && std::string(argv[1]) == "--preview";
  const int first = preview ? 2 : 1;
  if (argc < first + 1 || (preview && argc < first + 2)) {
    std::fprintf(stderr,
                 "usage: %s OUT.png [INPUT_FILE]\n       %s --preview OUT.png INPUT_FILE...\n",
                 argv[0], argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[first]);
  const std::string input = argc > first + 1 && !preview ? argv[first + 1] : "";
  std::vector<std::string> previewed;
  for (int i = first + 1; preview && i < argc; ++i) previewed.emplace_back(argv[i]);

  auto display = std::make_shared<TPrintingDisplay>();
  int failures = 0;
  kvt::TFormServices services;
  services.messageDialog = display;
  services.openDialog = std::make_shared<kvt::TFixedFileDialog>(input);
  // The picture shows the window after "load data" has converted the file as the panel says.
  services.previewLoadData = kvt::acceptPreviewUnchanged;
  services.showFailure = [&failures](const std::string& aText) {
    std::fprintf(stderr, "%s\n", aText.c_str());
    ++failures;
  };
  kvt::TForm1 window(services);
  window.show();
  settle(300);
  if (preview) {
    window.openFilesWithPreview(previewed);
    settle(500);
    const bool saved =
        window.previewDialog() != nullptr && window.previewDialog()->grab().save(out);
    if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    window.FormClose();
    return saved && failures == 0 ? 0 : 1;
  }
  if (!input.empty()) {
    window.Button1Click();
    window.chart()->updateNow();
  }
  settle(500);
  if (!window.grab().save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  window.FormClose();
  return (display->fCount > 0 || failures > 0) ? 1 : 0;
}
