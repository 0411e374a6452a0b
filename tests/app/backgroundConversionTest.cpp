// SPDX-License-Identifier: GPL-3.0-or-later
// "load data" on a worker thread, on the offscreen platform: a series cancelled from the
// status bar's Cancel button after its first curve file, and a series that completes while
// the panel is changed under it.
#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/conversionRunner.h"
#include "app/kurvatoMain.h"
#include "app/panelWidgets.h"
#include "app/previewDialog.h"
#include "chart/qt/tchartlinegraph.h"
#include "modes/conversionJob.h"
#include "support/seriesWorkbook.h"
#include "support/windowFixture.h"

using namespace kvt;

namespace {

std::string readBytes(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::string& aPath, const std::string& aBytes) {
  std::ofstream(aPath, std::ios::binary | std::ios::trunc) << aBytes;
}

// Runs aAction on the window's thread and waits for it: called from the conversion's worker,
// it returns only after the window's event loop has handled it.
template <class F>
void onWindowThread(QObject* aContext, F aAction) {
  QMetaObject::invokeMethod(aContext, aAction, Qt::BlockingQueuedConnection);
}

}  // namespace

class TestBackgroundConversion : public QObject {
  Q_OBJECT

 private:
  // A window whose conversions report their steps to the test's observer.
  struct TFixture : test::TWindowFixture {
    TConversionProgress::TListener observer;
    TForm1& start() {
      TFormServices s = services();
      s.conversionStepObserver = [this](TConversionStage aStage, std::size_t aDone,
                                        std::size_t aTotal) {
        if (observer) observer(aStage, aDone, aTotal);
      };
      return TWindowFixture::start(std::move(s));
    }
  };

  // The indentation series mode with time 1 (s), load 2 (mN), depth 3 (nm), and x 2, y 3,
  // hardness 4, modulus 5 of the summary rows.
  static void fillSeriesPanel(TForm1& w) {
    w.typeSeriesIndentExcelRB->click();
    w.timeColumnSpinBox->setValue(1);
    w.timeDimensionCB->setCurrentIndex(0);
    w.loadColumnSpinBox->setValue(2);
    w.loadDimensionCB->setCurrentIndex(2);
    w.depthColumnSpinBox->setValue(3);
    w.depthDimensionCB->setCurrentIndex(3);
    w.xPosColumnSpinBox->setValue(2);
    w.yPosColumnSpinBox->setValue(3);
    w.hardnessColumnSpinBox->setValue(4);
    w.effEmodColumnSpinBox->setValue(5);
    w.indenterEmodInputBox->setValue(1141);
    w.indenterNyInputBox->setValue(0.07);
    w.sampleNyInputBox->setValue(0.3);
  }

 private slots:
  // A batch over several folders names them (a few by name, more counted); the chart shows
  // every converted curve up to its limit and says how many there were beyond it; Open folder
  // stands apart from the progress and is gone while files are converted.
  void batchNamesItsFoldersAndTheChartShowsItsCurves() {
    TFixture f;
    TForm1& w = f.start();
    w.resize(1400, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    test::fillIndentationPanel(w);
    auto batch = [&](int aFolders, int aFiles) {
      std::vector<TPreviewConversion> conversions;
      for (int i = 0; i < aFiles; ++i) {
        const QString folder = QStringLiteral("b%1-%2").arg(aFolders).arg(i % aFolders);
        QDir(f.dir.path()).mkpath(folder);
        const QString input = f.path(folder + QStringLiteral("/m%1.txt").arg(i));
        writeBytes(input.toStdString(), test::indentationTextFixture().toStdString());
        conversions.push_back({input.toStdString(), w.panelValues()});
      }
      return conversions;
    };
    struct Case {
      int folders, files;
      QString where;  // "" : the folders by name
      int shown;
    };
    const Case cases[] = {{2, 4, "", 4},
                          {4, 8, "4 folders", 8},
                          {1, int(kChartCurveLimit) + 3, "", int(kChartCurveLimit)}};
    for (const Case& c : cases) {
      const auto conversions = batch(c.folders, c.files);
      bool linkShownDuringRun = true;
      f.observer = [&](TConversionStage, std::size_t, std::size_t) {
        onWindowThread(&w, [&] { linkShownDuringRun = !w.openFolderLink()->isHidden(); });
      };
      QCOMPARE(w.requestConversions(conversions), std::size_t(c.files));
      f.observer = nullptr;
      QVERIFY(!linkShownDuringRun);
      QString where = c.where;
      if (where.isEmpty()) {
        QStringList names;
        for (int i = 0; i < c.folders; ++i)
          names << QDir::toNativeSeparators(f.path(QStringLiteral("b%1-%2").arg(c.folders).arg(i)));
        where = names.join(QStringLiteral(", "));
      }
      QVERIFY2(w.statusText().startsWith(
                   QStringLiteral("%1 curve files written to %2 (from").arg(c.files).arg(where)),
               qPrintable(w.statusText()));
      QCOMPARE(test::shownCurveNames(w).size(), c.shown);
      QCOMPARE(w.statusText().contains(QStringLiteral("the chart shows the first %1 of %2 curves")
                                           .arg(kChartCurveLimit)
                                           .arg(c.files)),
               c.files > int(kChartCurveLimit));
      // The link stays clear of the right end, where the progress shows its Cancel button.
      QVERIFY(!w.openFolderLink()->isHidden());
      QCoreApplication::processEvents();
      QVERIFY(w.openFolderLink()->geometry().right() <
              w.statusBar()->width() -
                  w.conversionRunner()->cancelButton()->sizeHint().width() * 2);
    }
  }

  // Cancel after the first curve file: that file is written, every later one keeps its bytes,
  // the chart keeps what it showed, and the status line tells what happened.
  void cancelledSeriesKeepsTheFilesItHasNotReached() {
    TFixture f;
    const test::TSeriesWorkbook series =
        test::writeSeriesWorkbook(f.dir.path().toStdString(), "series", 6);
    for (std::size_t i = 1; i < series.curveFiles.size(); ++i)
      writeBytes(series.curveFiles[i], "older file " + std::to_string(i));
    f.dialog->answerSelection({series.file});
    TForm1& w = f.start();
    fillSeriesPanel(w);

    std::vector<std::size_t> writtenSteps;
    bool loadDisabledDuringRun = false;
    f.observer = [&](TConversionStage aStage, std::size_t aDone, std::size_t) {
      if (aStage != TConversionStage::writing) return;
      writtenSteps.push_back(aDone);
      if (aDone == 1) {
        onWindowThread(&w, [&] {
          loadDisabledDuringRun = !w.Button1->isEnabled();
          w.conversionRunner()->cancelButton()->click();
        });
      }
    };
    w.Button1->click();

    QVERIFY2(f.errors->shown().empty(),
             f.errors->shown().empty() ? "" : f.errors->shown().front().text.c_str());
    QVERIFY(f.failures.empty());
    QVERIFY(loadDisabledDuringRun);
    QVERIFY(w.Button1->isEnabled());
    QCOMPARE(writtenSteps, std::vector<std::size_t>{1});
    QVERIFY(readBytes(series.curveFiles[0]).find("[curve]") != std::string::npos);
    for (std::size_t i = 1; i < series.curveFiles.size(); ++i)
      QCOMPARE(readBytes(series.curveFiles[i]), "older file " + std::to_string(i));
    QCOMPARE(w.statusText(), QStringLiteral("Conversion cancelled: 1 curve file written to ") +
                                 QDir::toNativeSeparators(f.dir.path()));
    QVERIFY(test::shownCurveNames(w).isEmpty());
    QVERIFY(w.conversionRunner()->progressBar()->isHidden());
    QVERIFY(!w.conversionRunner()->running());

    // The next run is not cancelled by the last one's Cancel.
    f.observer = nullptr;
    w.Button1->click();
    QVERIFY(f.errors->shown().empty());
    QCOMPARE(w.statusText(),
             QStringLiteral("6 curve files written to ") + QDir::toNativeSeparators(f.dir.path()));
    for (std::size_t i = 1; i < series.curveFiles.size(); ++i)
      QVERIFY(readBytes(series.curveFiles[i]).find("[curve]") != std::string::npos);
  }

  // A run that completes shows its curves and the status line; the panel changed while the
  // worker reads does not reach the conversion, which converts the panel as it was at the
  // click.
  void completedSeriesDrawsItsCurvesWithThePanelOfTheClick() {
    TFixture f;
    const test::TSeriesWorkbook series =
        test::writeSeriesWorkbook(f.dir.path().toStdString(), "run", 4);
    f.dialog->answerSelection({series.file});
    TForm1& w = f.start();
    fillSeriesPanel(w);
    const TPanelValues atClick = w.panelValues();

    int readingSteps = 0;
    f.observer = [&](TConversionStage aStage, std::size_t aDone, std::size_t) {
      if (aStage != TConversionStage::reading) return;
      ++readingSteps;
      if (aDone == 1) {
        onWindowThread(&w, [&] {
          w.loadColumnSpinBox->setValue(3);
          w.depthColumnSpinBox->setValue(2);
          w.hardnessColumnSpinBox->setValue(1);
        });
      }
    };
    w.Button1->click();
    QVERIFY2(f.errors->shown().empty(),
             f.errors->shown().empty() ? "" : f.errors->shown().front().text.c_str());
    QVERIFY(f.failures.empty());
    QCOMPARE(readingSteps, 4);
    QCOMPARE(w.loadColumnSpinBox->value(), 3);  // the change stays on the panel
    QCOMPARE(w.statusText(),
             QStringLiteral("4 curve files written to ") + QDir::toNativeSeparators(f.dir.path()));
    QCOMPARE(test::shownCurveNames(w), (QStringList{"run Test 1.qvop", "run Test 2.qvop",
                                                    "run Test 3.qvop", "run Test 4.qvop"}));

    // The same conversion with the panel of the click writes the same bytes.
    std::vector<std::string> written;
    for (const std::string& file : series.curveFiles) written.push_back(readBytes(file));
    std::vector<IConversionModePtr> modes = createModes();
    TConversionProgress progress;
    QCOMPARE(runConversionJob(*modes.at(kModeIndentSeriesExcel), {series.file},
                              createPanelInputAccess(atClick), progress)
                 .end,
             TConversionEnd::converted);
    for (std::size_t i = 0; i < series.curveFiles.size(); ++i)
      QCOMPARE(readBytes(series.curveFiles[i]), written[i]);
  }

  // Closing the window during a run cancels it; the window closes once the run has ended.
  void closingDuringARunCancelsItFirst() {
    TFixture f;
    const test::TSeriesWorkbook series =
        test::writeSeriesWorkbook(f.dir.path().toStdString(), "closing", 3);
    f.dialog->answerSelection({series.file});
    TForm1& w = f.start();
    fillSeriesPanel(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bool openDuringRun = false;
    f.observer = [&](TConversionStage aStage, std::size_t aDone, std::size_t) {
      if (aStage == TConversionStage::reading && aDone == 1) {
        onWindowThread(&w, [&] {
          w.close();
          openDuringRun = w.isVisible();
        });
      }
    };
    w.Button1->click();
    QVERIFY(openDuringRun);
    QVERIFY(f.failures.empty());
    for (const std::string& file : series.curveFiles)
      QVERIFY(!QFile::exists(QString::fromStdString(file)));
    QVERIFY(w.statusText().startsWith(QStringLiteral("Conversion cancelled")));
    QTRY_VERIFY(!w.isVisible());
  }

  // A file dropped while a series runs, converted from its preview: it waits in a queue (shown
  // in the status bar) without touching the panel, the status line or the chart of the run,
  // and is converted once the run has ended, its curve added to the run's on the chart; a
  // queued request can be cancelled instead.
  void dropDuringARunIsQueuedThenConverted_data() {
    QTest::addColumn<bool>("cancelQueued");
    QTest::newRow("queued, then converted") << false;
    QTest::newRow("queued, then cancelled") << true;
  }
  void dropDuringARunIsQueuedThenConverted() {
    QFETCH(bool, cancelQueued);
    TFixture f;
    const test::TSeriesWorkbook series =
        test::writeSeriesWorkbook(f.dir.path().toStdString(), "busy", 3);
    const QString text = f.path(QStringLiteral("dropped.txt"));
    QFile::copy(QStringLiteral(KVT_TEST_DATA "/cli/indent.txt"), text);
    f.dialog->answerSelection({series.file});
    TForm1& w = f.start();
    fillSeriesPanel(w);

    bool previewOpened = false, previewRead = false, queuedShown = false, panelKept = false,
         statusKept = false;
    f.observer = [&](TConversionStage aStage, std::size_t aDone, std::size_t) {
      if (aStage != TConversionStage::reading || aDone != 1) return;
      onWindowThread(&w, [&] {
        const QString status = w.statusText();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(text)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        TPreviewDialog* d = w.previewDialog();
        previewOpened = d != nullptr;
        if (d == nullptr) return;
        previewRead = QTest::qWaitFor([d] { return !d->reading(); }, 20000);
        d->modulusBox()->setValue(100);  // the text file takes typed results
        d->contactBox()->setValue(2);
        d->convertButton()->click();
        queuedShown = w.queuedConversions() == 1 && w.queueLabel()->isVisibleTo(&w);
        panelKept = w.typeSeriesIndentExcelRB->isChecked() && w.loadColumnSpinBox->value() == 2;
        statusKept = w.statusText() == status;
        if (cancelQueued) w.cancelQueuedConversions();
      });
    };
    w.Button1->click();
    f.observer = nullptr;
    const QStringList seriesCurves = test::shownCurveNames(w);
    QCOMPARE(seriesCurves.size(), 3);
    QVERIFY(previewOpened);
    QVERIFY(previewRead);
    QVERIFY(queuedShown);
    QVERIFY(panelKept);
    QVERIFY(statusKept);
    QCOMPARE(w.statusText(),
             QStringLiteral("3 curve files written to ") + QDir::toNativeSeparators(f.dir.path()));
    const QString dropped = f.path(QStringLiteral("dropped.qvop"));
    if (cancelQueued) {
      QTest::qWait(200);
      QVERIFY(!QFile::exists(dropped));
      QVERIFY(w.queueLabel()->isHidden());
      return;
    }
    QTRY_VERIFY(QFile::exists(dropped));
    QTRY_VERIFY(w.statusText().startsWith(QStringLiteral("1 curve file written")));
    QCOMPARE(w.queuedConversions(), std::size_t{0});
    QVERIFY(w.queueLabel()->isHidden());
    QVERIFY(w.typeSingleIndentTextRB->isChecked());
    // The queued file belongs to the batch: the chart adds its curve to those of the run.
    QCOMPARE(test::shownCurveNames(w), seriesCurves + QStringList{"dropped.qvop"});
  }
};

QObject* createBackgroundConversionTest() { return new TestBackgroundConversion; }

#include "backgroundConversionTest.moc"
