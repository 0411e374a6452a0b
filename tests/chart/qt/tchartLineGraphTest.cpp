#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <memory>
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

Points pointsOf(const QCPCurve& aLine) {
  Points result;
  for (auto it = aLine.data()->constBegin(); it != aLine.data()->constEnd(); ++it) {
    result.emplace_back(it->key, it->value);
  }
  return result;
}

// Chart embedded in a shown host widget, as the main window does it.
struct EmbeddedChart {
  QWidget host;
  TChartForm chart;
  EmbeddedChart() {
    host.resize(640, 400);
    chart.alignGraph(&host);
    host.show();
  }
};

}  // namespace

class TChartLineGraphTest : public QObject {
  Q_OBJECT

 private slots:
  void alignGraphEmbedsThePlotAndStartsIndexesAtOne() {
    EmbeddedChart e;
    QCOMPARE(e.chart.plot()->parentWidget(), &e.host);
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    QCOMPARE(e.chart.plot()->geometry(), e.host.rect());
    // The panel colour shows in the corner outside the axis rect.
    const QImage image = e.chart.plot()->grab().toImage();
    QCOMPARE(image.pixel(1, image.height() - 2), 0xFFECF6F7u);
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
    QCOMPARE(e.chart.line(a)->name(), QStringLiteral(" "));

    const std::vector<double> xs{1, 2, 3}, ys{4, 5, 6};
    e.chart.addPoints(a, xs, ys);
    e.chart.setLineTitle(a, "Popin 1.qvop");
    const QColor colour = e.chart.line(a)->pen().color();

    e.chart.clearLine(a);
    QVERIFY(e.chart.line(a)->data()->isEmpty());
    QCOMPARE(e.chart.line(a)->name(), QStringLiteral("Popin 1.qvop"));
    QCOMPARE(e.chart.line(a)->pen().color(), colour);
    QCOMPARE(e.chart.plot()->plottableCount(), 2);

    // The cleared line is filled again, starting from an empty line.
    e.chart.addPoint(a, 7, 8);
    QCOMPARE(pointsOf(*e.chart.line(a)), (Points{{7, 8}}));
  }

  void unknownIndexesAndUnequalPointListsRaise() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const std::vector<double> two{1, 2}, three{1, 2, 3};
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.clearLine(a + 1));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.addPoint(0, 1, 1));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.addPoints(a + 1, two, two));
    QVERIFY_THROWS_EXCEPTION(RangeError, e.chart.setLineTitle(-1, "x"));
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
    QCOMPARE(e.chart.plot()->xAxis->label(), QString::fromUtf8("indentation depth (µm)"));
  }

  void legendListsEveryLineAtItsFixedPlace() {
    EmbeddedChart e;
    auto* legend = e.chart.plot()->legend;
    e.chart.updateNow();
    QVERIFY(!legend->visible());  // nothing to list yet
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    e.chart.setLineTitle(b, "second");
    QCOMPARE(legend->itemCount(), 2);
    QVERIFY(legend->hasItemWithPlottable(e.chart.line(a)));
    QVERIFY(legend->hasItemWithPlottable(e.chart.line(b)));

    e.chart.updateNow();
    QVERIFY(legend->visible());
    QCOMPARE(legend->outerRect().topLeft(), QPoint(100, 34));
    QVERIFY(legend->outerRect().width() > 0);
  }

  void pointsStayInInsertionOrder() {
    EmbeddedChart e;
    const int line = e.chart.addLine();
    // Loading up to depth 100 and unloading back to 60, split over single and bulk appends.
    const Points loop{{0, 0}, {50, 1}, {100, 4}, {90, 2}, {70, 0.5}, {60, 0}};
    e.chart.addPoint(line, loop[0].first, loop[0].second);
    e.chart.addPoint(line, loop[1].first, loop[1].second);
    std::vector<double> xs, ys;
    for (std::size_t i = 2; i < loop.size(); ++i) {
      xs.push_back(loop[i].first);
      ys.push_back(loop[i].second);
    }
    e.chart.addPoints(line, xs, ys);
    e.chart.addPoint(line, 55, -1);
    Points expected = loop;
    expected.emplace_back(55, -1);
    QCOMPARE(pointsOf(*e.chart.line(line)), expected);
  }

  // The fitted range of the data with the chart's margin of 2 % on each side.
  static QCPRange padded(double aLower, double aUpper) {
    const double margin = (aUpper - aLower) * 0.02;
    return QCPRange(aLower - margin, aUpper + margin);
  }

  void axisRangesFollowEachChange() {
    EmbeddedChart e;
    const int a = e.chart.addLine();
    const int b = e.chart.addLine();
    const std::vector<double> xa{-2, 5, 1}, ya{10, 30, 20};
    e.chart.addPoints(a, xa, ya);
    e.chart.addPoint(b, 8, -4);
    QCoreApplication::processEvents();
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(-2, 8));
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(-4, 30));

    // The ranges shrink again when the widest line is refilled.
    e.chart.clearLine(b);
    e.chart.addPoint(b, 3, 15);
    QCoreApplication::processEvents();
    QCOMPARE(e.chart.plot()->xAxis->range(), padded(-2, 5));
    QCOMPARE(e.chart.plot()->yAxis->range(), padded(10, 30));
  }

  void manyChangesGiveOneDeferredReplot() {
    EmbeddedChart e;
    QVERIFY(QTest::qWaitForWindowExposed(&e.host));
    QCoreApplication::processEvents();
    QSignalSpy replots(e.chart.plot(), &QCustomPlot::afterReplot);
    const int line = e.chart.addLine();
    for (int i = 0; i < 100; ++i) e.chart.addPoint(line, i, i);
    e.chart.setLineTitle(line, "x");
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
};

QTEST_MAIN(TChartLineGraphTest)
#include "tchartLineGraphTest.moc"
