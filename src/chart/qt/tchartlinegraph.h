// The line chart window: a QCustomPlot with numbered lines (QCPCurve, so points stay in the
// order they were added), a title, axis titles and a legend. The window itself is never shown;
// alignGraph moves the plot into a widget of the main window.
#pragma once

#include <qcustomplot.h>

#include <QPointer>
#include <QWidget>
#include <map>
#include <span>
#include <string>

#include "chart/lineGraphAccess.h"

namespace kvt {

class TChartForm : public QWidget, public ILineGraphAccess {
  Q_OBJECT

 public:
  explicit TChartForm(QWidget* aParent = nullptr);
  ~TChartForm() override;

  // Moves the plot into aParent so that it fills it (through aParent's layout, or a new
  // margin-free one), gives it the panel background colour and lets line indexes start at 1.
  void alignGraph(QWidget* aParent);

  void setChartCaption(const std::string& aCaption) override;
  void setLeftAxisTitle(const std::string& aTitle) override;
  void setBottomAxisTitle(const std::string& aTitle) override;
  int addLine() override;
  void clearLine(int aIndex) override;
  void addPoint(int aIndex, double aX, double aY) override;
  void addPoints(int aIndex, std::span<const double> aX, std::span<const double> aY) override;
  void setLineTitle(int aIndex, const std::string& aTitle) override;

  // Every change above schedules one deferred update (axis ranges fitted to all lines, then a
  // replot) on the event loop; this runs a pending update at once, with an immediate repaint.
  void updateNow();

  // The plot and its parts, for callers that need more than the line graph operations.
  QCustomPlot* plot() const { return fChart; }
  // The line stored under aIndex; throws RangeError for an index addLine never returned.
  QCPCurve* line(int aIndex) const;
  QString chartCaption() const;

 private:
  void scheduleUpdate();
  void runUpdate();
  // Fits both axes to all lines, with a small margin.
  void fitAxes();

  QPointer<QCustomPlot> fChart;
  QCPTextElement* fTitle = nullptr;
  std::map<int, QCPCurve*> fLines;
  int fLastIdx = 1;
  bool fUpdatePending = false;
};

}  // namespace kvt
