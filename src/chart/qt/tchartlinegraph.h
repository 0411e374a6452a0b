// SPDX-License-Identifier: GPL-3.0-or-later
// The line chart window: a QCustomPlot with numbered lines (QCPCurve, so points stay in the
// order they were added), a title and axis titles, with a small tool bar (reset view, pan,
// legend, export), a readout of the point under the cursor and a legend list beside the plot.
// The window itself is never shown; alignGraph moves the chart view into a widget of the main
// window.
#pragma once

#include <qcustomplot.h>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "chart/lineGraphAccess.h"
#include "chart/nearestPointIndex.h"

class QAction;
class QLabel;
class QListWidget;
class QToolBar;

namespace kvt {

class TChartForm : public QWidget, public ILineGraphAccess {
  Q_OBJECT

 public:
  // Asks for the file an export goes to; returns an empty text when the user cancels.
  // aFilter is a file dialog filter ("PNG image (*.png);;...").
  // Asks for the file to export to; aSelectedFilter receives the filter the user chose.
  using TSaveFileChooser =
      std::function<QString(QWidget* aParent, const QString& aFilter, QString* aSelectedFilter)>;

  explicit TChartForm(QWidget* aParent = nullptr);
  ~TChartForm() override;

  // Moves the chart view (tool bar, plot, legend) into aParent so that it fills it (through
  // aParent's layout, or a new margin-free one), gives the plot the panel background colour and
  // lets line indexes start at 1.
  void alignGraph(QWidget* aParent);

  void setChartCaption(const std::string& aCaption) override;
  void setLeftAxisTitle(const std::string& aTitle) override;
  void setBottomAxisTitle(const std::string& aTitle) override;
  int addLine() override;
  void clearLine(int aIndex) override;
  void addPoint(int aIndex, double aX, double aY) override;
  void addPoints(int aIndex, std::span<const double> aX, std::span<const double> aY) override;
  void setLineTitle(int aIndex, const std::string& aTitle) override;
  void setLineVisible(int aIndex, bool aVisible) override;

  // Every change above schedules one deferred update (axis ranges fitted to the shown lines,
  // legend list, then a replot) on the event loop; this runs a pending update at once, with an
  // immediate repaint.
  void updateNow();

  // Fits both axes to the shown lines again (after zooming or panning).
  void resetView();
  // Dragging with the left button pans instead of zooming into a rectangle.
  void setPanMode(bool aPan);
  bool panMode() const;
  // Shows or hides the legend list beside the plot.
  void setLegendShown(bool aShown);
  bool legendShown() const;

  // Writes the chart as PNG, SVG or PDF, chosen by the file name's suffix, at the plot's size
  // but at least 800 x 500 pixels. A legend stands in a column right of the plot area: the
  // shown lines in the order of the legend on screen, in as many columns as the height needs,
  // in a smaller font when the normal one takes too much of the width. When even the smallest
  // readable font does not fit, the legend frame holds a note with the number of curves
  // instead of the list. Returns false with aError set when the suffix is unknown or the file
  // cannot be written.
  bool exportTo(const QString& aFileName, QString* aError = nullptr);

  // Where the last export put its parts, in pixels of the exported picture.
  struct TExportLayout {
    QSize size;                  // of the picture
    QRect title;                 // the title's text area
    QRect plotArea;              // the axis rect
    QRect legendFrame;           // the pixels the legend frame covers; empty without a legend
    QStringList listed;          // the names listed, in their order
    std::vector<QRect> entries;  // one per listed name: symbol and name
    QString note;                // stands in for the list when it is left out
    double legendPointSize = 0;  // of the legend text
  };
  const TExportLayout& lastExportLayout() const { return fLastExport; }
  // Asks for a file with the chooser (a save dialog unless replaced) and exports to it; a
  // failure is shown in the readout line. Returns the file written, or an empty text.
  QString exportWithDialog();
  void setSaveFileChooser(TSaveFileChooser aChooser) { fSaveChooser = std::move(aChooser); }

  // The readout for a position in plot pixels: the nearest point of a shown line within a few
  // pixels as "name: x = X unit, y = Y unit" (units taken from the axis titles), or an empty
  // text when no point is near. Of points at the same distance, the last one of the last line
  // wins. Each line's points are indexed once after they change (nearestPointIndex.h), so a
  // mouse move looks at a few points near the cursor instead of every point.
  QString readoutAt(const QPointF& aPixel) const;
  QString readoutText() const;

  // The plot and its parts, for callers that need more than the line graph operations.
  QCustomPlot* plot() const { return fChart; }
  // The widget that alignGraph moves: tool bar, readout, plot and legend list.
  QWidget* view() const { return fView; }
  QListWidget* legendList() const { return fLegend; }
  QToolBar* toolBar() const { return fTools; }
  // The line stored under aIndex; throws RangeError for an index addLine never returned.
  QCPCurve* line(int aIndex) const;
  QString chartCaption() const;

 private:
  void createTools();
  void scheduleUpdate();
  void runUpdate();
  void refreshLegend();
  // The lines shown, in the order of the legend on screen.
  std::vector<QCPCurve*> orderedLegendLines() const;
  // Fits both axes to the shown lines, with a small margin.
  void fitAxes();
  void showContextMenu(const QPoint& aPos);

  QPointer<QWidget> fView;
  QPointer<QCustomPlot> fChart;
  QToolBar* fTools = nullptr;
  QLabel* fReadout = nullptr;
  QListWidget* fLegend = nullptr;
  QAction* fResetAction = nullptr;
  QAction* fPanAction = nullptr;
  QAction* fLegendAction = nullptr;
  QAction* fExportAction = nullptr;
  QCPTextElement* fTitle = nullptr;
  // The readout's index of a line's points, built on first use after they changed.
  const TNearestPointIndex& readoutIndexOf(int aIndex, const QCPCurve& aCurve) const;

  std::map<int, QCPCurve*> fLines;
  struct TReadoutIndex {
    const void* data = nullptr;  // the point container it was built from
    TNearestPointIndex index;
  };
  mutable std::map<int, TReadoutIndex> fReadoutIndexes;
  int fLastIdx = 1;
  bool fUpdatePending = false;
  TSaveFileChooser fSaveChooser;
  TExportLayout fLastExport;
};

}  // namespace kvt
