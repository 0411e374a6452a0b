// SPDX-License-Identifier: GPL-3.0-or-later
// "Open curve files" on the offscreen platform: written curve files drawn on the chart, files
// that are no curve files named in one failure box.
#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

#include "app/kurvatoMain.h"
#include "chart/qt/tchartlinegraph.h"
#include "support/windowFixture.h"

using namespace kvt;

namespace {

void writeText(const QString& aPath, const QString& aText) {
  QFile file(aPath);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(aText.toUtf8());
}

// Indentation points (depth, load): (0, 0), (40, 1.5), (80, 3), (60, 1).
QString indentationFile() {
  return QStringLiteral(
      "[curve]\npoint_count=4\nloadfactor=-3\ndepthfactor=-9\ntimefactor=0\n"
      "load_0=0\ndepth_0=0\ntime_0=0\nload_1=1.5\ndepth_1=40\ntime_1=1\n"
      "load_2=3\ndepth_2=80\ntime_2=2\nload_3=1\ndepth_3=60\ntime_3=3\n"
      "x_pos=0\ny_pos=0\n[indenter]\nindenter_ny=0.07\n");
}

// Scratch points (path, normal force): (0, 1), (50, 2.5), (100, 10).
QString scratchFile() {
  return QStringLiteral(
      "[indenter]\nindenter_ny=0.07\n[scratch]\nscratch_point_count=3\n"
      "normal_forcefactor=-3\nlateral_forcefactor=-3\npenetration_depthfactor=-9\n"
      "pathfactor=-6\npost_scanfactor=-9\n"
      "normal_force_value_0=1\nlateral_force_value_0=0.25\npenetration_depth_value_0=12\n"
      "path_value_0=0\npost_scan_value_0=5\n"
      "normal_force_value_1=2.5\nlateral_force_value_1=0.75\npenetration_depth_value_1=48.5\n"
      "path_value_1=50\npost_scan_value_1=20.25\n"
      "normal_force_value_2=10\nlateral_force_value_2=3.125\npenetration_depth_value_2=130\n"
      "path_value_2=100\npost_scan_value_2=-1.5\n");
}

}  // namespace

class TestCurveFiles : public QObject {
  Q_OBJECT

 private:
  // The window with a curve file chooser that answers with `chosen`.
  struct TFixture : test::TWindowFixture {
    std::vector<std::string> chosen;
    int chooserCalls = 0;

    TForm1& start() {
      TFormServices s = services();
      s.chooseCurveFiles = [this] {
        ++chooserCalls;
        return chosen;
      };
      return TWindowFixture::start(s);
    }
  };

  // The points of a shown line as (x, y).
  static QList<QPointF> pointsOf(TForm1& w, const QString& aName) {
    QList<QPointF> points;
    QCustomPlot* plot = w.chart()->plot();
    for (int i = 0; i < plot->plottableCount(); ++i) {
      auto* curve = qobject_cast<QCPCurve*>(plot->plottable(i));
      if (!curve || !curve->visible() || curve->name() != aName) continue;
      for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
        points << QPointF(it->key, it->value);
    }
    return points;
  }

 private slots:
  // Each kind of curve file, chosen through the menu action, is drawn with its own axes.
  void openedCurveFileDrawsItsPoints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QString>("yTitle");
    QTest::newRow("indentation") << "a.qvop" << indentationFile()
                                 << QList<QPointF>{{0, 0}, {40, 1.5}, {80, 3}, {60, 1}}
                                 << "indentation load (mN)";
    QTest::newRow("scratch") << "b.qvskq" << scratchFile()
                             << QList<QPointF>{{0, 1}, {50, 2.5}, {100, 10}}
                             << "scratch normal load (mN)";
  }
  void openedCurveFileDrawsItsPoints() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QList<QPointF>, points);
    QFETCH(QString, yTitle);
    TFixture f;
    writeText(f.path(name), text);
    TForm1& w = f.start();
    f.chosen = {f.path(name).toStdString()};
    w.MenuItemOpenCurves->trigger();
    QCOMPARE(f.chooserCalls, 1);
    QVERIFY2(f.failures.empty(), f.failures.empty() ? "" : f.failures.front().c_str());
    QCOMPARE(test::shownCurveNames(w), QStringList{name});
    QCOMPARE(pointsOf(w, name), points);
    QCOMPARE(w.chart()->plot()->yAxis->label(), yTitle);
    // The chooser's folder is remembered for the next dialog.
    QCOMPARE(QDir(w.state().lastFolder()), QDir(f.dir.path()));
  }

  // Opening another set replaces what the chart showed; a cancelled choice changes nothing.
  void openingReplacesTheShownCurves() {
    TFixture f;
    writeText(f.path("one.qvop"), indentationFile());
    writeText(f.path("two.qvop"), indentationFile());
    writeText(f.path("s.qvskq"), scratchFile());
    TForm1& w = f.start();
    QCOMPARE(w.openCurveFiles({f.path("one.qvop").toStdString(), f.path("two.qvop").toStdString()}),
             2);
    QCOMPARE(test::shownCurveNames(w), (QStringList{"one.qvop", "two.qvop"}));
    QCOMPARE(w.openCurveFiles({f.path("s.qvskq").toStdString()}), 1);
    QCOMPARE(test::shownCurveNames(w), QStringList{"s.qvskq"});
    f.chosen.clear();
    w.MenuItemOpenCurves->trigger();
    QCOMPARE(test::shownCurveNames(w), QStringList{"s.qvskq"});
    QVERIFY(f.failures.empty());
  }

  // Files that are no curve files, or of the other kind than the first, are named in one box;
  // the readable ones of the first kind are still drawn.
  void fileThatIsNoCurveFileGetsAMessage_data() {
    QTest::addColumn<QString>("badName");
    QTest::addColumn<QString>("badText");
    QTest::addColumn<QString>("expected");  // part of the box's text
    QTest::newRow("measurement text") << "data.txt"
                                      << "Depth\tLoad\n1\t2\n"
                                      << "is not a curve file";
    QTest::newRow("settings file") << "kvt.ini"
                                   << "[settings]\nloadColumn=2\n"
                                   << "is not a curve file";
    QTest::newRow("truncated curve") << "cut.qvop"
                                     << "[curve]\npoint_count=3\nload_0=1\n"
                                     << "load_1";
    QTest::newRow("other kind") << "s.qvskq" << scratchFile() << "Not shown beside indentation";
  }
  void fileThatIsNoCurveFileGetsAMessage() {
    QFETCH(QString, badName);
    QFETCH(QString, badText);
    QFETCH(QString, expected);
    TFixture f;
    writeText(f.path("good.qvop"), indentationFile());
    writeText(f.path(badName), badText);
    TForm1& w = f.start();
    f.chosen = {f.path("good.qvop").toStdString(), f.path(badName).toStdString()};
    w.MenuItemOpenCurves->trigger();
    QCOMPARE(f.failures.size(), std::size_t(1));
    const QString box = QString::fromStdString(f.failures.front());
    QVERIFY2(box.contains(expected), qPrintable(box));
    QVERIFY2(box.contains(badName), qPrintable(box));
    QVERIFY2(!box.contains(QStringLiteral("good.qvop")), qPrintable(box));
    QCOMPARE(test::shownCurveNames(w), QStringList{"good.qvop"});
  }

  // Only a file that is no curve file: the box, and the chart keeps what it showed.
  void noCurveFileLeavesTheChart() {
    TFixture f;
    writeText(f.path("good.qvop"), indentationFile());
    writeText(f.path("notes.txt"), QStringLiteral("just some notes\n"));
    TForm1& w = f.start();
    QCOMPARE(w.openCurveFiles({f.path("good.qvop").toStdString()}), 1);
    QCOMPARE(
        w.openCurveFiles({f.path("notes.txt").toStdString(), f.path("missing.qvop").toStdString()}),
        0);
    QCOMPARE(f.failures.size(), std::size_t(1));
    const QString box = QString::fromStdString(f.failures.front());
    QVERIFY2(box.contains(QStringLiteral("notes.txt")), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("missing.qvop")), qPrintable(box));
    QCOMPARE(test::shownCurveNames(w), QStringList{"good.qvop"});
  }
};

QObject* createCurveFilesTest() { return new TestCurveFiles; }

#include "curveFilesTest.moc"
