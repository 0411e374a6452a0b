// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColor>
#include <QFileInfo>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/indentationCurveDataDrawer.h"
#include "chart/qt/tchartlinegraph.h"
#include "model/exceptions.h"
#include "model/measurementCurve.h"

using kvt::RangeError;
using kvt::TChartForm;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Copies the points in the order in which the plot's container holds them, key as x and value as
// y. QCustomPlot sorts a curve by its parameter t and not by x, so a loop that runs back in depth
// keeps its shape here.
Points pointsOf(const QCPCurve& aLine) {
  Points result;
  for (auto it = aLine.data()->constBegin(); it != aLine.data()->constEnd(); ++it) {
    result.emplace_back(it->key, it->value);
  }
  return result;
}

// Chart embedded in a shown host widget, as the main window does it.
struct EmbeddedChart {
  // Declared before the chart on purpose: members are destroyed in reverse order, so the chart
  // goes first, while the host that holds its view still exists.
  QWidget host;
  TChartForm chart;
  EmbeddedChart() {
    // This size is below the least export size of 800 x 500, so exports from this host are
    // enlarged unless a test resizes it first.
    host.resize(640, 400);
    chart.alignGraph(&host);
    host.show();
  }
};

// What an export's legend has to show.
enum class Legend { Listed, Counted, Either };

QString describe(const QRect& aRect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(aRect.x())
      .arg(aRect.y())
      .arg(aRect.width())
      .arg(aRect.height());
}

// Counts the pixels with a grey value below 100. The rect has to lie inside the image, as each
// pixel is read without a check; the export test therefore tests that the picture contains the
// title before it calls this.
int darkPixelsIn(const QImage& aImage, const QRect& aRect) {
  int dark = 0;
  // QRect's bottom() and right() are the last pixels inside the rect, hence the <= in both loops:
  // a rect at x = 10 with width 3 has right() = 12.
  for (int y = aRect.top(); y <= aRect.bottom(); ++y)
    for (int x = aRect.left(); x <= aRect.right(); ++x) dark += qGray(aImage.pixel(x, y)) < 100;
  return dark;
}

// The first pixel of the rect's edges that is not of the black frame, or an empty text.
QString frameGap(const QImage& aImage, const QRect& aFrame) {
  // Collects the top and bottom edges first, then the sides, so a gap in a horizontal edge is
  // reported before one in a vertical edge. The corners are in the list twice, which does not
  // change the result.
  std::vector<QPoint> edge;
  for (int x = aFrame.left(); x <= aFrame.right(); ++x) {
    edge.emplace_back(x, aFrame.top());
    edge.emplace_back(x, aFrame.bottom());
  }
  for (int y = aFrame.top(); y <= aFrame.bottom(); ++y) {
    edge.emplace_back(aFrame.left(), y);
    edge.emplace_back(aFrame.right(), y);
  }
  for (const QPoint& at : edge) {
    // A grey value up to 128 still counts as frame, so a line softened a little by smoothing
    // passes, while a light background does not.
    if (!aImage.rect().contains(at) || qGray(aImage.pixel(at)) > 128)
      return QStringLiteral("no frame at %1,%2 of %3: %4")
          .arg(at.x())
          .arg(at.y())
          .arg(describe(aFrame))
          .arg(aImage.pixel(at), 0, 16);
  }
  return QString();
}

}  // namespace

// Lets Qt Test carry the enum through addColumn and QFETCH. The macro specialises a Qt template
// and so has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Legend)

class TChartLineGraphTest : public QObject {
  Q_OBJECT

 private slots:
  void alignGraphEmbedsThePlotAndStartsIndexesAtOne() {
    EmbeddedChart e;
    QCOMPARE(e.chart.view()->parentWidget(), &e.host);
    QVERIFY(e.chart.view()->isAncestorOf(e.chart.plot()));
    // The geometry is compared only after the window is exposed, when the host has its real size
    // and the view has been laid out in it.
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    QCOMPARE(e.chart.view()->geometry(), e.host.rect());
    // The panel colour shows in the corner outside the axis rect.
    const QImage image = e.chart.plot()->grab().toImage();
    // The colour is in QRgb's order of alpha, red, green, blue: opaque, with red 236, green 246
    // and blue 247.
    QCOMPARE(image.pixel(1, image.height() - 2), 0xFFECF6F7u);
    // The form itself stays hidden; what the user sees is its view, which has become a child of
    // the host.
    QVERIFY(!e.chart.isVisible());

    QCOMPARE(e.chart.addLine(), 1);
    QCOMPARE(e.chart.addLine(), 2);
    QCOMPARE(e.chart.plot()->plottableCount(), 2);

    // A second alignGraph does not hand out the taken indexes again.
    QWidget other;
    e.chart.alignGraph(&other);
    QCOMPARE(e.chart.addLine(), 3);
  }

  void linesGetOwnColoursAndKeepTitleAndColourWhenCleared() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    QVERIFY(e.chart.line(a)->pen().color() != e.chart.line(b)->pen().color());
    // A line that has not been given a title is named by a single space, not by an empty text.
    QCOMPARE(e.chart.line(a)->name(), QStringLiteral(" "));

    const std::vector<double> xs{1, 2, 3}, ys{4, 5, 6};
    e.chart.addPoints(a, xs, ys);
    e.chart.setLineTitle(a, "Popin 1.qvop");
    const QColor colour = e.chart.line(a)->pen().color();

    // Clearing takes away the points only. The plottable stays in the plot with its index, name
    // and pen, so callers can go on using the index.
    e.chart.clearLine(a);
    QVERIFY(e.chart.line(a)->data()->isEmpty());
    QCOMPARE(e.chart.line(a)->name(), QStringLiteral("Popin 1.qvop"));
    QCOMPARE(e.chart.line(a)->pen().color(), colour);
    QCOMPARE(e.chart.plot()->plottableCount(), 2);

    // The cleared line is filled again, starting from an empty line.
    e.chart.addPoint(a, 7, 8);
    QCOMPARE(pointsOf(*e.chart.line(a)), (Points{{7, 8}}));
  }

  // Fifty curves can be told apart: no two lines share colour and line style.
  void fiftyLinesDifferInColourOrStyle() {
    EmbeddedChart e;
    // A set drops duplicates, so it reaches 50 entries only if all 50 pairs of colour and pen
    // style differ. Colours alone may repeat as long as the style then changes.
    std::set<std::pair<QRgb, int>> pens;
    for (int i = 0; i < 50; ++i) {
      const QPen pen = e.chart.line(e.chart.addLine())->pen();
      pens.insert({pen.color().rgb(), static_cast<int>(pen.style())});
    }
    QCOMPARE(pens.size(), std::size_t(50));
  }

  void unknownIndexesAndUnequalPointListsRaise() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const std::vector<double> two{1, 2}, three{1, 2, 3};
    // The only valid index here is 1. The calls try its neighbours 2 and 0 as well as -1, so both
    // ends of the range are checked for the methods that take an index.
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.clearLine(a + 1));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.addPoint(0, 1, 1));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.addPoints(a + 1, two, two));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.setLineTitle(-1, "x"));
    // The lengths have to be compared before the first point is stored: the line must still be
    // empty after the exception, not hold the two points that have a partner.
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.addPoints(a, two, three));
    QVERIFY(e.chart.line(a)->data()->isEmpty());
  }

  void titlesGoToChartAndAxes() {
    EmbeddedChart e;
    QCOMPARE(e.chart.chartCaption(), QStringLiteral("TChart"));
    e.chart.setChartCaption("measurement data");
    e.chart.setLeftAxisTitle("indentation load (mN)");
    e.chart.setBottomAxisTitle("indentation depth (µm)");
    QCOMPARE(e.chart.chartCaption(), QStringLiteral("measurement data"));
    QCOMPARE(e.chart.plot()->yAxis->label(), QStringLiteral("indentation load (mN)"));
    // The µ takes two bytes in UTF-8, so the expected text is decoded explicitly; read as Latin-1
    // it would turn into two characters.
    QCOMPARE(e.chart.plot()->xAxis->label(), QString::fromUtf8("indentation depth (µm)"));
  }

  // The legend is a list beside the plot: it never covers a curve, scrolls when long, and
  // lists exactly the shown lines in line order with their titles.
  void legendListsEveryShownLineBesideThePlot() {
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    QListWidget* legend = e.chart.legendList();
    // Changes to the chart are normally gathered until the event loop runs. This call applies them
    // at once, so that the checks below see the final state.
    e.chart.updateNow();
    QVERIFY(!legend->isVisible());  // nothing to list yet
    std::vector<int> lines;
    for (int i = 0; i < 30; ++i) {
      lines.push_back(e.chart.addLine());
      e.chart.setLineTitle(lines.back(), "curve " + std::to_string(i));
      e.chart.addPoint(lines.back(), i, i);
    }
    // Hides "curve 1", the second of 30. That leaves 29 rows, and "curve 2" moves up to row 1.
    e.chart.setLineVisible(lines[1], false);
    e.chart.updateNow();
    QVERIFY(legend->isVisible());
    QCOMPARE(legend->count(), 29);
    QCOMPARE(legend->item(0)->text(), QStringLiteral("curve 0"));
    QCOMPARE(legend->item(1)->text(), QStringLiteral("curve 2"));
    // Beside the plot, inside the view, and scrolling rather than growing past the host.
    const QRect plotRect(e.chart.plot()->mapTo(e.chart.view(), QPoint(0, 0)),
                         e.chart.plot()->size());
    // Both rects are mapped to the coordinates of the view; in their own parents' coordinates they
    // could not be compared with each other.
    const QRect legendRect(legend->mapTo(e.chart.view(), QPoint(0, 0)), legend->size());
    QVERIFY(!plotRect.intersects(legendRect));
    QVERIFY(e.chart.view()->rect().contains(legendRect));
    // A scroll bar has a maximum above 0 only when the content is longer than the visible part, so
    // this shows that the 29 rows do not all fit and can be scrolled.
    QVERIFY(legend->verticalScrollBar()->maximum() > 0);
    // The plot's own legend is not drawn over the axis rect.
    QVERIFY(!e.chart.plot()->legend->visible());

    e.chart.setLegendShown(false);
    QVERIFY(!legend->isVisible());
    e.chart.setLegendShown(true);
    QVERIFY(legend->isVisible());
  }

  void hiddenLinesLeaveTheAxisRanges() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    const std::vector<double> xa{0, 10}, ya{0, 5}, xb{0, 1000}, yb{0, 900};
    e.chart.addPoints(a, xa, ya);
    e.chart.addPoints(b, xb, yb);
    e.chart.setLineVisible(b, false);
    e.chart.updateNow();
    QVERIFY(!e.chart.line(b)->visible());
    QCOMPARE(pointsOf(*e.chart.line(b)), (Points{{0, 0}, {1000, 900}}));  // kept
    // Only line a counts for the fit: its x values run from 0 to 10, which with 6 % headroom gives
    // -0.6 to 10.6. Were the hidden line included, the axis would reach 1060.
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(0, 10));
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(0, 5));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.setLineVisible(b + 1, true));

    e.chart.setLineVisible(b, true);
    e.chart.updateNow();
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(0, 1000));
  }

  void zoomAndPanComeBackWithReset() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const std::vector<double> xs{0, 10}, ys{0, 20};
    e.chart.addPoints(a, xs, ys);
    e.chart.updateNow();
    const QCPRange fittedX = e.chart.plot()->xAxis->range();
    // Setting the ranges directly stands in for the mouse: to the chart it looks as if the user
    // had zoomed in to a small part of the data.
    e.chart.plot()->xAxis->setRange(2, 3);
    e.chart.plot()->yAxis->setRange(5, 6);
    // The fitted ranges are expected right after the call, without updateNow or a pass through the
    // event loop.
    e.chart.resetView();
    QCOMPARE(e.chart.plot()->xAxis->range(), fittedX);
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(0, 20));

    QVERIFY(!e.chart.panMode());
    QCOMPARE(e.chart.plot()->selectionRectMode(), QCP::srmZoom);
    e.chart.setPanMode(true);
    QVERIFY(e.chart.panMode());
    // While the selection rect is in zoom mode it takes the mouse drag for itself. It has to be
    // switched off for a drag to reach the axes and move their ranges.
    QCOMPARE(e.chart.plot()->selectionRectMode(), QCP::srmNone);
    e.chart.setPanMode(false);
    QCOMPARE(e.chart.plot()->selectionRectMode(), QCP::srmZoom);
    QStringList tools;
    for (QAction* action : e.chart.toolBar()->actions()) tools << action->text();
    // Fixes the texts and the order of the tools. A separator would also appear among the actions,
    // with an empty text, and make the comparison fail.
    QCOMPARE(tools, (QStringList{"Reset view", "Pan", "Legend", "Export..."}));
  }

  void readoutNamesTheNearestPointInAxisUnits() {
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    const std::vector<double> xa{0, 50, 100}, ya{0, 1, 4}, xb{0, 100}, yb{4, 0};
    e.chart.addPoints(a, xa, ya);
    e.chart.addPoints(b, xb, yb);
    e.chart.setLineTitle(a, "first.qvop");
    e.chart.setLineTitle(b, "second.qvop");
    e.chart.setLeftAxisTitle("indentation load (mN)");
    e.chart.setBottomAxisTitle("indentation depth (nm)");
    e.chart.updateNow();
    QCPAxis* x = e.chart.plot()->xAxis;
    QCPAxis* y = e.chart.plot()->yAxis;
    // Turns a position in axis units into widget pixels, which readoutAt takes. The offset aDx is
    // added after the conversion and so is in pixels, whatever the axis range.
    auto at = [&](double aX, double aY, double aDx = 0) {
      return e.chart.readoutAt(QPointF(x->coordToPixel(aX) + aDx, y->coordToPixel(aY)));
    };
    QCOMPARE(at(50, 1), QStringLiteral("first.qvop: x = 50 nm, y = 1 mN"));
    // Three pixels beside the point still find it, and the text gives the point's own values, not
    // those under the mouse. The units match the brackets in the axis titles.
    QCOMPARE(at(100, 4, 3), QStringLiteral("first.qvop: x = 100 nm, y = 4 mN"));
    QCOMPARE(at(100, 0), QStringLiteral("second.qvop: x = 100 nm, y = 0 mN"));
    // The position (25, 3) lies exactly on the second curve's straight segment from (0, 4) to
    // (100, 0). The readout stays empty all the same, because the distance to the data points
    // counts and not the distance to the drawn line.
    QVERIFY(at(25, 3).isEmpty());  // no point near
    e.chart.setLineVisible(b, false);
    QVERIFY(at(100, 0).isEmpty());  // hidden lines are not read out
  }

  // The readout, indexed, against a scan over every point of every shown line, in views of
  // the whole chart, zoomed in, panned and with reversed axes; also after a line got more
  // points and another was hidden. Values have few digits, so the text tells points apart.
  void readoutMatchesAScanOverEveryPoint_data() {
    // The zoom divides the fitted range, so 12 shows a twelfth of it and 0.05 shows twenty times
    // as much, which crowds the points into few pixels.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("shift");  // of the view's centre, in view widths
    QTest::addColumn<bool>("reversed");
    QTest::newRow("whole chart") << 1.0 << 0.0 << false;
    QTest::newRow("zoomed in") << 12.0 << 0.0 << false;
    QTest::newRow("zoomed and panned") << 6.0 << 1.5 << false;
    QTest::newRow("reversed axes") << 2.0 << -0.25 << true;
    QTest::newRow("zoomed out") << 0.05 << 0.0 << false;
  }

  void readoutMatchesAScanOverEveryPoint() {
    QFETCH(double, zoom);
    QFETCH(double, shift);
    QFETCH(bool, reversed);
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    // The fixed seed makes a failure repeatable. Points and test positions draw from this one
    // generator, so an additional draw anywhere changes all values after it.
    std::mt19937 random(1214);
    std::uniform_int_distribution<int> step(0, 400);
    auto randomPoints = [&](std::size_t aCount) {
      std::vector<double> x, y;
      for (std::size_t i = 0; i < aCount; ++i) {
        // The x values are multiples of 0.5 up to 200 and the y values multiples of 0.25 up to
        // 100. They are exact in binary and have at most four digits, so the six digits of the
        // readout show them without rounding.
        x.push_back(0.5 * step(random));
        y.push_back(0.25 * step(random));
      }
      return std::pair{x, y};
    };
    std::vector<int> lines;
    for (int n = 0; n < 3; ++n) {
      const int line = e.chart.addLine();
      const auto [x, y] = randomPoints(3000);
      e.chart.addPoints(line, x, y);
      e.chart.setLineTitle(line, "line " + std::to_string(n + 1));
      lines.push_back(line);
    }
    e.chart.setLeftAxisTitle("indentation load (mN)");
    e.chart.setBottomAxisTitle("indentation depth (nm)");
    e.chart.updateNow();
    QCustomPlot* plot = e.chart.plot();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
      const QCPRange full = axis->range();
      // For data from 0 to 200 the fitted range is -12 to 212, so 224 wide. Zoom 6 gives a view
      // 37.3 wide, half of it 18.7; shift 1.5 moves the centre by 56 from 100 to 156, and the view
      // then runs from about 137.3 to 174.7.
      const double half = full.size() / zoom / 2;
      const double centre = full.center() + shift * 2 * half;
      axis->setRange(centre - half, centre + half);
      axis->setRangeReversed(reversed);
    }
    // New ranges can change the width of the tick labels and with it the axis rect. The replot
    // settles the layout before the rect is read and before coordinates are converted to pixels.
    plot->replot(QCustomPlot::rpImmediateRefresh);

    // The slow but simple reference: it visits each point of each shown line and builds the text
    // that the readout should give, or an empty one if no point is near enough.
    auto scanned = [&](const QPointF& aAt) {
      const QCPCurve* best = nullptr;
      // Distances are compared squared, so 100 stands for a reach of 10 pixels.
      double bestDistance = 100, bestX = 0, bestY = 0;
      for (int line : lines) {
        const QCPCurve* curve = e.chart.line(line);
        if (!curve->visible()) continue;
        for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) {
          const double dx = plot->xAxis->coordToPixel(it->key) - aAt.x();
          const double dy = plot->yAxis->coordToPixel(it->value) - aAt.y();
          // With <= the later of two equally near points wins, and so a later line wins over an
          // earlier one. The chart's index has to settle ties in the same way, or the texts differ
          // where two lines share a point.
          if (dx * dx + dy * dy <= bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = curve;
            bestX = it->key;
            bestY = it->value;
          }
        }
      }
      if (best == nullptr) return QString();
      return QStringLiteral("%1: x = %2 nm, y = %3 mN")
          .arg(best->name(), QString::number(bestX, 'g', 6), QString::number(bestY, 'g', 6));
    };
    const QRect rect = plot->axisRect()->rect();
    // Compares the readout with the scan at aCount positions and returns the first difference as
    // text, or an empty text if all agree. It returns a text instead of using QCOMPARE, because
    // that macro would only leave the lambda.
    auto compareAt = [&](int aCount) {
      int found = 0;
      std::uniform_real_distribution<double> px(rect.left(), rect.right());
      std::uniform_real_distribution<double> py(rect.top(), rect.bottom());
      // Picks among the first 3000 points of the line; those appended later stay out of the pick
      // but still take part in the comparison.
      std::uniform_int_distribution<int> pick(0, 2999);
      for (int i = 0; i < aCount; ++i) {
        QPointF at(px(random), py(random));
        if (i % 2 == 0) {  // right on a point of the first line
          const QCPCurveData& p = *(e.chart.line(lines[0])->data()->constBegin() + pick(random));
          // In a zoomed view the picked point may lie outside the visible range, so the readout is
          // also compared at positions beyond the axis rect.
          at = QPointF(plot->xAxis->coordToPixel(p.key), plot->yAxis->coordToPixel(p.value));
        }
        const QString expected = scanned(at);
        found += expected.isEmpty() ? 0 : 1;
        if (e.chart.readoutAt(at) != expected)
          return QStringLiteral("at %1, %2: %3 instead of %4")
              .arg(at.x())
              .arg(at.y())
              .arg(e.chart.readoutAt(at), expected);
      }
      // If no position were near a point, all comparisons would be of empty texts and prove
      // nothing, so that case fails too.
      return found > 0 ? QString() : QStringLiteral("no position near a point");
    };
    QString mismatch = compareAt(400);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // New points on the first line, the second hidden: the readout follows both.
    const auto [x, y] = randomPoints(500);
    // Neither updateNow nor the event loop runs between these changes and the next comparison, so
    // the readout has to take them in without waiting for a replot.
    e.chart.addPoints(lines[0], x, y);
    e.chart.setLineVisible(lines[1], false);
    mismatch = compareAt(400);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  void exportWritesEachFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG");
    QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << "chart.pdf" << QByteArray("%PDF");
    // The suffix chooses the format without regard to upper or lower case.
    QTest::newRow("upper-case suffix") << "CHART.PDF" << QByteArray("%PDF");
  }
  void exportWritesEachFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const std::vector<double> xs{0, 1, 2}, ys{0, 3, 1};
    e.chart.addPoints(a, xs, ys);
    e.chart.setLineTitle(a, "exported.qvop");
    const QString path = dir.filePath(name);
    QString error;
    QVERIFY2(e.chart.exportTo(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(64);
    QVERIFY2(head.contains(magic), head.constData());
    // A file that holds little more than its header fails here, although its first bytes are
    // right.
    QVERIFY(file.size() > 200);
    if (name.endsWith(".svg")) {
      // Reading the first 64 bytes has moved the position, so readAll would miss the start without
      // this.
      file.seek(0);
      QVERIFY(file.readAll().contains("exported.qvop"));  // the legend goes along
    }
    // The export leaves the screen as it was: no legend over the axis rect, none beside it.
    QVERIFY(!e.chart.plot()->legend->visible());
    // The legend takes a column of its own in the plot layout during an export, and this column
    // has to be gone afterwards.
    QCOMPARE(e.chart.plot()->plotLayout()->columnCount(), 1);
  }

  void exportRefusesUnknownTypesAndUnwritablePlaces() {
    QTemporaryDir dir;
    EmbeddedChart e;
    e.chart.addPoint(e.chart.addLine(), 1, 1);
    QString error;
    QVERIFY(!e.chart.exportTo(dir.filePath("chart.bmp"), &error));
    // The message has to name the refused type, so that the user can see what was wrong with the
    // file name.
    QVERIFY2(error.contains("bmp"), qPrintable(error));
    for (const char* name : {"missing/chart.png", "missing/chart.svg", "missing/chart.pdf"}) {
      // Emptied before each attempt, so that the message of the previous format cannot satisfy the
      // check below.
      error.clear();
      QVERIFY2(!e.chart.exportTo(dir.filePath(name), &error), name);
      QVERIFY2(error.contains("could not be written"), qPrintable(error));
    }
  }

  void exportThroughTheChooserReportsInTheReadout() {
    QTemporaryDir dir;
    EmbeddedChart e;
    e.chart.addPoint(e.chart.addLine(), 1, 1);
    QString offered;
    // Takes the place of the file dialog, which would block the test. The chooser gets the filters
    // on offer, reports the selected one through the pointer and returns the path; an empty path
    // means that the user cancelled.
    e.chart.setSaveFileChooser([&](QWidget*, const QString& aFilter, QString* aSelected) {
      offered = aFilter;
      *aSelected = QStringLiteral("PNG image (*.png)");
      return dir.filePath("picked");  // no suffix: the filter's
    });
    QCOMPARE(e.chart.exportWithDialog(), dir.filePath("picked.png"));
    QVERIFY(offered.contains("*.png") && offered.contains("*.svg") && offered.contains("*.pdf"));
    QVERIFY(QFileInfo(dir.filePath("picked.png")).size() > 0);
    QVERIFY(e.chart.readoutText().contains("picked.png"));

    e.chart.setSaveFileChooser([](QWidget*, const QString&, QString*) { return QString(); });
    QVERIFY(e.chart.exportWithDialog().isEmpty());  // cancelled: nothing written
  }

  // A name typed without extension is written in the format of the chosen filter.
  void exportFormatByFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("magic");  // how the file starts
    QTest::newRow("PNG") << "PNG image (*.png)"
                         << "png" << QByteArray("\x89PNG");
    QTest::newRow("SVG") << "SVG drawing (*.svg)"
                         << "svg" << QByteArray("<?xml");
    QTest::newRow("PDF") << "PDF document (*.pdf)"
                         << "pdf" << QByteArray("%PDF");
  }
  void exportFormatByFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    EmbeddedChart e;
    e.chart.addPoint(e.chart.addLine(), 1, 1);
    e.chart.setSaveFileChooser([&](QWidget*, const QString&, QString* aSelected) {
      *aSelected = filter;
      return dir.filePath("typed");
    });
    const QString expected = dir.filePath("typed.") + suffix;
    QCOMPARE(e.chart.exportWithDialog(), expected);
    QFile written(expected);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Reads exactly as many bytes as the expected start has, so the magic must stand at the very
    // beginning, not just somewhere near it.
    QVERIFY2(written.read(magic.size()) == magic, qPrintable(expected));
  }

  // The exported legend lists the curves in the order of the legend on screen; with more
  // curves than fit readably, a note names their number in place of a list.
  void exportedLegendInScreenOrder_data() {
    QTest::addColumn<int>("curves");
    QTest::newRow("14 curves, listed") << 14;
    QTest::newRow("500 curves, counted") << 500;
  }
  void exportedLegendInScreenOrder() {
    QFETCH(int, curves);
    QTemporaryDir dir;
    EmbeddedChart e;
    for (int i = 1; i <= curves; ++i) {
      const int line = e.chart.addLine();
      e.chart.setLineTitle(line, "c " + std::to_string(i));
      e.chart.addPoint(line, i, i);
    }
    e.chart.updateNow();
    const QString file = dir.filePath("legend.svg");
    QVERIFY(e.chart.exportTo(file));
    QFile svg(file);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    if (curves > 100) {
      QVERIFY(text.contains(QStringLiteral("%1 curves").arg(curves)));
      // A counted legend must not carry the names as well, so a sample entry is looked up and must
      // be missing.
      QVERIFY(!text.contains(QStringLiteral(">c 13<")));
      return;
    }
    // indexOf gives -1 for a missing text. As the search also starts from -1 and asks for a
    // greater position, a missing first entry fails just like one out of order.
    qsizetype last = -1;
    for (int i = 1; i <= curves; ++i) {
      // The angle brackets of the SVG element bound the name. Without them "c 1" would also be
      // found in "c 10" to "c 14".
      const qsizetype at = text.indexOf(QStringLiteral(">c %1<").arg(i));
      QVERIFY2(at > last, qPrintable(QStringLiteral("c %1").arg(i)));
      last = at;
    }
  }

  // An export at each number of curves shows the whole title and a legend whose frame, entries
  // and text lie inside the picture, beside the plot area: every curve listed in screen order
  // in a readable size, or a note with their number where a list would not be readable.
  void exportShowsWholeTitleAndLegend_data() {
    QTest::addColumn<int>("curves");
    QTest::addColumn<QString>("names");  // curve names, %1 the number
    QTest::addColumn<QSize>("host");     // of the window holding the chart
    QTest::addColumn<Legend>("legend");
    const QSize small(640, 400);  // exported at the least size, 800 x 500
    const QSize large(1300, 700);
    const QString series = QStringLiteral("Popin Test %1.qvop");
    const QString longer = QStringLiteral("SESG6034-C2 data Test %1.qvop");
    const QString shortest = QStringLiteral("c %1");
    QTest::newRow("1 curve") << 1 << longer << small << Legend::Listed;
    QTest::newRow("12 curves") << 12 << longer << small << Legend::Listed;
    QTest::newRow("50 curves") << 50 << series << small << Legend::Listed;
    // With Either the outcome may depend on how wide the fonts make the names. The test then
    // accepts a list or a note, but checks fully whichever it gets.
    QTest::newRow("50 longer names") << 50 << longer << small << Legend::Either;
    QTest::newRow("50 longer names, large") << 50 << longer << large << Legend::Listed;
    QTest::newRow("150 curves") << 150 << series << small << Legend::Counted;
    QTest::newRow("150 short names") << 150 << shortest << small << Legend::Either;
    QTest::newRow("150 curves, large") << 150 << longer << large << Legend::Either;
    QTest::newRow("600 curves") << 600 << shortest << small << Legend::Counted;
  }
  void exportShowsWholeTitleAndLegend() {
    QFETCH(int, curves);
    QFETCH(QString, names);
    QFETCH(QSize, host);
    QFETCH(Legend, legend);
    QTemporaryDir dir;
    EmbeddedChart e;
    // Resized before the curves are added and exported, because the size of the picture follows
    // the size of the plot on screen.
    e.host.resize(host);
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    e.chart.setChartCaption("measurement data");
    e.chart.setLeftAxisTitle("indentation load (mN)");
    e.chart.setBottomAxisTitle("indentation depth (µm)");
    QStringList titles;
    for (int i = 1; i <= curves; ++i) {
      titles << names.arg(i);
      const int line = e.chart.addLine();
      e.chart.setLineTitle(line, titles.back().toStdString());
      // Each curve runs from the origin to an end of its own, curve 3 for example to (4, 6).
      const std::vector<double> xs{0, 1.0 + i}, ys{0, 2.0 * i};
      e.chart.addPoints(line, xs, ys);
    }
    e.chart.updateNow();
    QCustomPlot* plot = e.chart.plot();
    // Kept from before the first export, to show at the end that three exports have not moved the
    // plot area on screen.
    const QRect screenPlotArea = plot->axisRect()->rect();

    QString error;
    QVERIFY2(e.chart.exportTo(dir.filePath("chart.png"), &error), qPrintable(error));
    // A copy, not a reference: the exports to SVG and PDF further down replace the stored layout,
    // and this one is what they are compared with.
    const TChartForm::TExportLayout layout = e.chart.lastExportLayout();
    const QImage image(dir.filePath("chart.png"));
    QCOMPARE(image.size(), layout.size);
    // expandedTo takes the greater value for width and height separately, so a plot of 1200 x 400
    // would be exported at 1200 x 500.
    QCOMPARE(layout.size, plot->size().expandedTo(QSize(800, 500)));
    const QRect picture = image.rect();

    // The title: inside the picture, as tall and wide as its text, and drawn there.
    const QFontMetrics titleMetrics(QFont(plot->font().family(), 12, QFont::Bold));
    QVERIFY2(picture.contains(layout.title), qPrintable(describe(layout.title)));
    QVERIFY(layout.title.height() >= titleMetrics.height());
    QVERIFY(layout.title.width() >= titleMetrics.horizontalAdvance("measurement data"));
    // The layout's rect alone does not prove that anything was painted there, so dark pixels of
    // the text are counted as well.
    QVERIFY(darkPixelsIn(image, layout.title) > 20);
    QVERIFY(!layout.title.intersects(layout.plotArea));

    // The legend frame: inside the picture, beside the plot area, and drawn on all four sides.
    QVERIFY2(picture.contains(layout.legendFrame), qPrintable(describe(layout.legendFrame)));
    QVERIFY(!layout.legendFrame.intersects(layout.plotArea));
    QVERIFY(!layout.legendFrame.intersects(layout.title));
    const QString gap = frameGap(image, layout.legendFrame);
    QVERIFY2(gap.isEmpty(), qPrintable(gap));
    // The plot keeps most of the picture: the legend column takes at most 45 % of the width,
    // the axes' labels a little more.
    QVERIFY(layout.plotArea.width() >= picture.width() * 2 / 5);
    // For a picture of 800 x 500 these limits are 320 pixels in width and 333 in height.
    QVERIFY(layout.plotArea.height() >= picture.height() * 2 / 3);

    // Every curve listed in screen order, or the note in place of the list.
    const bool listed = !layout.listed.isEmpty();
    if (legend != Legend::Either) QCOMPARE(listed, legend == Legend::Listed);
    if (listed) {
      // Comparing the whole lists checks completeness and order in one step.
      QCOMPARE(layout.listed, titles);
      QVERIFY(layout.note.isEmpty());
    } else {
      QVERIFY2(layout.note.contains(QStringLiteral("%1 curves").arg(curves)),
               qPrintable(layout.note));
    }
    // Entries: readable text, whole, inside the frame and clear of each other.
    QVERIFY(layout.legendPointSize >= 7);
    // There is one rect for each listed name, in the same order. The loop below relies on this
    // when it uses one index for both. With a note in place of the list both are empty and the
    // loop does not run.
    QCOMPARE(layout.entries.size(), static_cast<std::size_t>(layout.listed.size()));
    QFont entryFont = plot->legend->font();
    // The entries are measured at the size the export really used, which may have been reduced to
    // make the list fit.
    entryFont.setPointSizeF(layout.legendPointSize);
    const QFontMetrics entryMetrics(entryFont);
    // Takes one pixel off each side, so that an entry touching the frame line fails.
    const QRect inside = layout.legendFrame.adjusted(1, 1, -1, -1);
    for (std::size_t i = 0; i < layout.entries.size(); ++i) {
      const QRect entry = layout.entries[i];
      const QString& name = layout.listed[static_cast<qsizetype>(i)];
      QVERIFY2(inside.contains(entry), qPrintable(name + ": " + describe(entry)));
      // Strictly wider than the text, because an entry also holds the sample of the curve's line
      // beside its name.
      QVERIFY2(entry.width() > entryMetrics.horizontalAdvance(name), qPrintable(name));
      QVERIFY2(entry.height() >= entryMetrics.height(), qPrintable(name));
      // Starting at i + 1 compares each pair once; 50 entries give 1225 pairs.
      for (std::size_t j = i + 1; j < layout.entries.size(); ++j)
        QVERIFY2(!entry.intersects(layout.entries[j]), qPrintable(name));
    }

    // SVG and PDF are laid out alike; the SVG carries the title and the legend's text.
    for (const char* name : {"chart.svg", "chart.pdf"}) {
      QVERIFY2(e.chart.exportTo(dir.filePath(name), &error), qPrintable(error));
      // Read anew after each export, so it describes the file just written.
      const TChartForm::TExportLayout& other = e.chart.lastExportLayout();
      QCOMPARE(other.legendFrame, layout.legendFrame);
      QCOMPARE(other.title, layout.title);
      QCOMPARE(other.listed, layout.listed);
    }
    QFile svg(dir.filePath("chart.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    QVERIFY(text.contains(QStringLiteral(">measurement data<")));
    if (listed) {
      for (const QString& name : titles)
        QVERIFY2(text.contains('>' + name + '<'), qPrintable(name));
    } else {
      QVERIFY(text.contains(layout.note));
    }

    // The screen is as before.
    QCOMPARE(plot->plotLayout()->columnCount(), 1);
    // The picture can be larger than the widget, so the viewport has to be back at the widget's
    // own rect, or the plot on screen would be laid out for the wrong size.
    QCOMPARE(plot->viewport(), plot->rect());
    QCOMPARE(plot->axisRect()->rect(), screenPlotArea);
  }

  void pointsStayInInsertionOrder() {
    EmbeddedChart e;
    const int line = e.chart.addLine();
    // Loading up to depth 100 and unloading back to 60, split over single and bulk appends.
    const Points loop{{0, 0}, {50, 1}, {100, 4}, {90, 2}, {70, 0.5}, {60, 0}};
    e.chart.addPoint(line, loop[0].first, loop[0].second);
    e.chart.addPoint(line, loop[1].first, loop[1].second);
    std::vector<double> xs, ys;
    // The first two points went in one by one, so the bulk part starts at index 2.
    for (std::size_t i = 2; i < loop.size(); ++i) {
      xs.push_back(loop[i].first);
      ys.push_back(loop[i].second);
    }
    e.chart.addPoints(line, xs, ys);
    // A single point after a bulk append has to carry on the order where the bulk ended. The depth
    // of 55 would come much earlier if the points were sorted by x.
    e.chart.addPoint(line, 55, -1);
    Points expected = loop;
    expected.emplace_back(55, -1);
    QCOMPARE(pointsOf(*e.chart.line(line)), expected);
  }

  // The fitted range of the data with the chart's headroom of 6 % on each side.
  static QCPRange padded(double aLower, double aUpper) {
    // The limits 0 and 10 give a margin of 0.6 and the range -0.6 to 10.6. QCPRange is compared
    // without tolerance, so the rounding here must agree with the chart's. Qt Test does not run
    // this function as a test, since it takes parameters and returns a value.
    const double margin = (aUpper - aLower) * 0.06;
    return QCPRange(aLower - margin, aUpper + margin);
  }

  void axisRangesFollowEachChange() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    const std::vector<double> xa{-2, 5, 1}, ya{10, 30, 20};
    e.chart.addPoints(a, xa, ya);
    e.chart.addPoint(b, 8, -4);
    // Here the update comes through the event loop, as it does in the running program, and not
    // through updateNow.
    QCoreApplication::processEvents();
    // Each limit may come from another line: x starts at -2 from line a and ends at 8 from line b,
    // y starts at -4 from b and ends at 30 from a.
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(-2, 8));
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(-4, 30));

    // The ranges shrink again when the widest line is refilled.
    e.chart.clearLine(b);
    // The new point lies inside the limits of line a, so the ranges have to fall back to a's own,
    // -2 to 5 and 10 to 30.
    e.chart.addPoint(b, 3, 15);
    QCoreApplication::processEvents();
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(-2, 5));
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(10, 30));
  }

  void manyChangesGiveOneDeferredReplot() {
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    // Handles what showing the window has left in the queue, so that the spy set up next does not
    // count a replot belonging to it.
    QCoreApplication::processEvents();
    QSignalSpy replots(e.chart.plot(), &QCustomPlot::afterReplot);
    const int line = e.chart.addLine();
    for (int i = 0; i < 100; ++i) e.chart.addPoint(line, i, i);
    e.chart.setLineTitle(line, "x");
    // Adding the line, its 100 points and its title must not draw anything by themselves. They
    // share the single replot that follows when the event loop runs.
    QCOMPARE(replots.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(replots.count(), 1);
  }

  void drawerFillsTheChartThroughTheInterface() {
    QWidget host;
    auto chart = std::make_shared<TChartForm>();
    chart->alignGraph(&host);
    kvt::TCurveDataDrawerIndentation drawer(chart);

    auto curve = kvt::createIndentationCurve();
    auto depth = kvt::createDepthContainer();
    auto load = kvt::createLoadContainer();
    // Depth and load are separate containers and belong together by position, so both get a value
    // in each step. The depth goes 0, 2, 1 to show that the order survives the way through the
    // drawer.
    for (auto [d, l] : Points{{0, 0}, {2, 3}, {1, 1}}) {
      depth->addValue(d);
      load->addValue(l);
    }
    curve->setDepth(depth);
    curve->setLoad(load);
    drawer.setCurves({curve}, {"loop.qvop"});

    QCOMPARE(pointsOf(*chart->line(1)), (Points{{0, 0}, {2, 3}, {1, 1}}));
    QCOMPARE(chart->line(1)->name(), QStringLiteral("loop.qvop"));
    QCOMPARE(chart->plot()->xAxis->label(), QString::fromUtf8("indentation depth (µm)"));
  }

  // A curve stored in µN beside one in mN: one load axis in mN, and the readout of the µN
  // curve's peak gives its true value in that unit.
  void curvesOfDifferentExponentsAreReadOutInTheAxisUnit() {
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    // The chart is a member of e and must not be deleted by the pointer, hence the empty deleter.
    // The drawer is declared after e and is gone before the chart is.
    auto chart = std::shared_ptr<TChartForm>(&e.chart, [](TChartForm*) {});
    kvt::TCurveDataDrawerIndentation drawer(chart);
    auto curveOf = [](const Points& aPoints, int aLoadShift) {
      auto curve = kvt::createIndentationCurve();
      auto depth = kvt::createDepthContainer();
      auto loadUnit = kvt::createLoadUnit();
      // The scale moves in steps of three powers of ten: -2 gives 10^-6, so µN, and -1 gives
      // 10^-3, so mN.
      loadUnit->shiftScale(3 * aLoadShift);
      auto load = kvt::createDataContainer(loadUnit);
      for (auto [d, l] : aPoints) {
        depth->addValue(d);
        load->addValue(l);
      }
      curve->setDepth(depth);
      curve->setLoad(load);
      return curve;
    };
    drawer.setCurves({curveOf({{0, 0}, {300, 2924.42}}, -2), curveOf({{0, 0}, {400, 5}}, -1)},
                     {"steel.qvop", "popin.qvop"});
    e.chart.updateNow();
    QCOMPARE(e.chart.plot()->yAxis->label(), QStringLiteral("indentation load (mN)"));
    QCPAxis* x = e.chart.plot()->xAxis;
    QCPAxis* y = e.chart.plot()->yAxis;
    // The stored 2924.42 µN are 2.92442 mN on the shared axis. Had the value been plotted
    // unscaled, there would be no point at this position and the readout would be empty.
    QCOMPARE(e.chart.readoutAt(QPointF(x->coordToPixel(300), y->coordToPixel(2.92442))),
             QString::fromUtf8("steel.qvop: x = 300 µm, y = 2.92442 mN"));
  }
};

// Creates the application object and runs the private slots in turn, each one once for every row
// of its _data function if it has one. The moc output is included after it because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TChartLineGraphTest)
#include "tchartLineGraphTest.moc"
