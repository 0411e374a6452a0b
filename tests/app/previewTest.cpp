// SPDX-License-Identifier: GPL-3.0-or-later
// "Open with preview" on the offscreen platform: the preview of a text file and of a series
// workbook (detected columns and units, a changed assignment, Convert writing the curve files
// with the chosen columns), dropped files, the menu entry, and a choice that is not complete.
#include <qcustomplot.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "app/kurvatoMain.h"
#include "app/panelWidgets.h"
#include "app/previewDialog.h"
#include "app/recentFilesMenu.h"
#include "app/recorders.h"
#include "chart/qt/tchartlinegraph.h"
#include "model/conversionProgress.h"
#include "model/panelVocabulary.h"
#include "modes/conversionJob.h"
#include "modes/conversionPlan.h"
#include "modes/filePreview.h"
#include "modes/modeTable.h"
#include "modes/panelValues.h"
#include "support/scriptedOpenDialog.h"
#include "support/seriesWorkbook.h"
#include "support/tableWorkbook.h"

using namespace kvt;

namespace {

QString dataFile(const QString& aName) { return QStringLiteral(KVT_TEST_DATA "/") + aName; }

QByteArray readBytes(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

class TestPreview : public QObject {
  Q_OBJECT

 private:
  // A window started in a fresh folder holding the settings of the command-line fixtures
  // (material constants, typed results, units), with recorders for every box.
  struct TFixture {
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    std::shared_ptr<test::TRecordingErrorListDialog> errors =
        std::make_shared<test::TRecordingErrorListDialog>();
    std::shared_ptr<test::TScriptedOpenDialog> dialog = test::TScriptedOpenDialog::cancelling();
    std::vector<std::string> failures;
    std::vector<std::string> chosen;
    std::vector<std::string> questions;  // asked before Convert, each answered yes
    std::unique_ptr<TForm1> window;

    explicit TFixture(bool aSettings = true) {
      QDir::setCurrent(dir.path());
      if (aSettings) QFile::copy(dataFile(QStringLiteral("cli/kvt.ini")), path("kvt.ini"));
    }
    ~TFixture() {
      window.reset();
      QDir::setCurrent(previousDir);
    }
    QString path(const QString& aName) const { return dir.filePath(aName); }
    // A fixture file copied into the folder (curve files are written beside their input).
    std::string input(const QString& aFixture) const {
      const QString target = path(QFileInfo(aFixture).fileName());
      QFile::copy(dataFile(aFixture), target);
      return target.toStdString();
    }
    TForm1& start() {
      TFormServices services;
      services.messageDialog = errors;
      services.openDialog = dialog;
      services.showFailure = [this](const std::string& aText) { failures.push_back(aText); };
      services.chooseFilesToPreview = [this] { return chosen; };
      services.confirm = [this](const std::string& aQuestion) {
        questions.push_back(aQuestion);
        return true;
      };
      services.stateFile = path("state.ini").toStdString();
      window = std::make_unique<TForm1>(services);
      window->FormActivate();
      return *window;
    }
  };

  // Columns the panel must not keep: the preview has to set every one of them.
  static void scrambleColumns(TForm1& w) {
    for (QSpinBox* box :
         {w.loadColumnSpinBox, w.depthColumnSpinBox, w.timeColumnSpinBox, w.effEmodColumnSpinBox,
          w.hardnessColumnSpinBox, w.xPosColumnSpinBox, w.yPosColumnSpinBox})
      box->setValue(7);
    w.loadDimensionCB->setCurrentIndex(0);
    w.depthDimensionCB->setCurrentIndex(0);
    w.timeDimensionCB->setCurrentIndex(2);
  }

  // The files of the preview are read in the background.
  static bool waitRead(TPreviewDialog* d) {
    return QTest::qWaitFor([d] { return !d->reading(); }, 20000);
  }

  static QString quantityText(TPreviewDialog& d, int aColumn) {
    QComboBox* box = d.quantityBox(aColumn);
    return box != nullptr ? box->currentText() : QStringLiteral("-");
  }
  static QString unitText(TPreviewDialog& d, int aColumn) {
    QComboBox* box = d.unitBox(aColumn);
    return box != nullptr ? box->currentText() : QStringLiteral("-");
  }
  static void chooseQuantity(TPreviewDialog& d, int aColumn, const QString& aText) {
    QComboBox* box = d.quantityBox(aColumn);
    QVERIFY(box != nullptr);
    const int index = box->findText(aText);
    QVERIFY2(index >= 0, qPrintable(aText));
    box->setCurrentIndex(index);
  }

 private slots:
  // The preview of a text file shows its rows, the detected columns and units; Convert writes
  // the curve file the command line writes with the right columns, whatever the panel had.
  void textFilePreviewDetectsColumnsAndConverts() {
    TFixture f;
    TForm1& w = f.start();
    scrambleColumns(w);
    const std::string file = f.input(QStringLiteral("cli/indent.txt"));
    w.openFilesWithPreview({file});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QVERIFY(d->isVisible());
    QVERIFY(!d->fileList()->isVisible());  // one file: no list
    QVERIFY(d->summaryLabel()->text().contains(QStringLiteral("indentation")));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentText));

    QTableWidget* t = d->table();
    QCOMPARE(t->columnCount(), 3);
    const struct {
      int column;
      const char* header;
      const char* quantity;
      const char* unit;
    } columns[] = {{1, "1\ntime [s]", "time", "s"},
                   {2, "2\nload [mN]", "load", "mN"},
                   {3, "3\ndepth [nm]", "depth", "nm"}};
    for (const auto& c : columns) {
      QCOMPARE(t->horizontalHeaderItem(c.column - 1)->text(), QString::fromUtf8(c.header));
      QCOMPARE(quantityText(*d, c.column), QString::fromUtf8(c.quantity));
      QCOMPARE(unitText(*d, c.column), QString::fromUtf8(c.unit));
    }
    // The title line is marked as a header, the data lines are not; lines keep their numbers.
    QCOMPARE(t->rowCount(), 2 + 7);
    QCOMPARE(t->verticalHeaderItem(2)->text(), QStringLiteral("1"));
    QVERIFY(t->item(2, 1)->font().italic());
    QCOMPARE(t->item(2, 1)->text(), QStringLiteral("Load (mN)"));
    QCOMPARE(t->verticalHeaderItem(7)->text(), QStringLiteral("6"));
    QCOMPARE(t->item(7, 2)->text(), QStringLiteral("120.5"));
    QVERIFY(!t->item(7, 2)->font().italic());

    QVERIFY(d->convertButton()->isEnabled());
    d->convertButton()->click();
    QCOMPARE(w.loadColumnSpinBox->value(), 2);
    QCOMPARE(w.depthColumnSpinBox->value(), 3);
    QCOMPARE(w.timeColumnSpinBox->value(), 1);
    QCOMPARE(w.loadDimensionCB->currentIndex(), 2);
    QCOMPARE(w.depthDimensionCB->currentIndex(), 3);
    QCOMPARE(w.timeDimensionCB->currentIndex(), 0);
    QVERIFY(f.failures.empty());
    QVERIFY(f.errors->lists.empty());
    QCOMPARE(readBytes(f.path(QStringLiteral("indent.qvop"))),
             readBytes(dataFile(QStringLiteral("cli/expected/indent_text.qvop"))));
    QVERIFY(w.statusText().startsWith(QStringLiteral("1 curve file written to")));
  }

  // Changing an assignment in the preview changes the panel and the written file.
  void changedAssignmentReachesPanelAndFile_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("expectedKey");  // a line the curve file must hold
    QTest::newRow("load in uN") << 2 << "load" << 3 << "loadfactor=-6";
    QTest::newRow("depth in um") << 3 << "depth" << 2 << "depthfactor=-6";
    QTest::newRow("time in ms") << 1 << "time" << 1 << "timefactor=-3";
  }
  void changedAssignmentReachesPanelAndFile() {
    QFETCH(int, column);
    QFETCH(QString, quantity);
    QFETCH(int, unit);
    QFETCH(QString, expectedKey);
    TFixture f;
    TForm1& w = f.start();
    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent.txt"))});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(quantityText(*d, column), quantity);
    d->unitBox(column)->setCurrentIndex(unit);
    QCOMPARE(d->choice().curveColumns[static_cast<size_t>(column) - 1].unitIndex, unit);
    d->convertButton()->click();
    QComboBox* panelUnit = column == 1   ? w.timeDimensionCB
                           : column == 2 ? w.loadDimensionCB
                                         : w.depthDimensionCB;
    QCOMPARE(panelUnit->currentIndex(), unit);
    const QByteArray written = readBytes(f.path(QStringLiteral("indent.qvop")));
    bool found = false;
    for (const QByteArray& line : written.split('\n'))
      found = found || line.trimmed() == expectedKey.toUtf8();
    QVERIFY2(found, written.left(120).constData());
  }

  // Moving a channel to another column: the column that held it loses it, and a channel the
  // mode needs without a column keeps Convert disabled with the reason shown.
  void incompleteChoiceKeepsConvertDisabled() {
    TFixture f;
    TForm1& w = f.start();
    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent.txt"))});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    chooseQuantity(*d, 3, QStringLiteral("load"));
    QCOMPARE(quantityText(*d, 2), QStringLiteral("none"));
    QCOMPARE(unitText(*d, 2), QStringLiteral("-"));
    // The title of column 3 names a length: the load takes the panel's force unit (mN).
    QCOMPARE(unitText(*d, 3), QStringLiteral("mN"));
    QVERIFY(!d->convertButton()->isEnabled());
    QVERIFY(d->problemLabel()->text().contains(QStringLiteral("depth column")));
    d->convert();
    QVERIFY(d->isVisible());
    QVERIFY(!QFile::exists(f.path(QStringLiteral("indent.qvop"))));
    chooseQuantity(*d, 2, QStringLiteral("depth"));
    QVERIFY(d->convertButton()->isEnabled());
    // Both columns are titled as the other quantity: Convert asks first, naming them.
    QVERIFY(f.questions.empty());
    d->convertButton()->click();
    QCOMPARE(f.questions.size(), std::size_t(1));
    QVERIFY(f.questions[0].find("column 2") != std::string::npos);
    QVERIFY(f.questions[0].find("column 3") != std::string::npos);
    QCOMPARE(w.loadColumnSpinBox->value(), 3);
    QCOMPARE(w.depthColumnSpinBox->value(), 2);
  }

  // A series workbook: every sheet can be shown, the measurement sheet first; the summary's
  // columns take results and positions; Convert writes each test's curve file with them.
  void seriesWorkbookPreviewConverts() {
    TFixture f;
    TForm1& w = f.start();
    scrambleColumns(w);
    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent_series.xlsx"))});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentSeriesExcel));
    QCOMPARE(d->sectionBox()->count(), 3);
    QCOMPARE(d->sectionBox()->currentText(), QStringLiteral("Test 1"));
    QCOMPARE(quantityText(*d, 2), QStringLiteral("load"));
    QCOMPARE(unitText(*d, 3), QStringLiteral("nm"));
    QCOMPARE(d->table()->item(2, 0)->text(), QStringLiteral("Time (s)"));
    QVERIFY(d->table()->item(2, 0)->font().italic());

    d->sectionBox()->setCurrentIndex(0);
    QCOMPARE(d->shownSection()->name, std::string("Results"));
    const struct {
      int column;
      const char* quantity;
    } summary[] = {{1, "none"},
                   {2, "x position"},
                   {3, "y position"},
                   {4, "hardness"},
                   {5, "effective modulus"}};
    for (const auto& c : summary) QCOMPARE(quantityText(*d, c.column), QString(c.quantity));

    d->convertButton()->click();
    QVERIFY(f.failures.empty());
    QVERIFY(f.errors->lists.empty());
    QCOMPARE(w.effEmodColumnSpinBox->value(), 5);
    QCOMPARE(w.hardnessColumnSpinBox->value(), 4);
    QCOMPARE(w.xPosColumnSpinBox->value(), 2);
    QVERIFY(w.typeSeriesIndentExcelRB->isChecked());
    for (const char* name : {"indent_series Test 1.qvop", "indent_series Test 2.qvop"}) {
      const QString written = f.path(QString::fromUtf8(name));
      QVERIFY2(QFile::exists(written), name);
      QCOMPARE(readBytes(written),
               readBytes(dataFile(QStringLiteral("cli/expected/") + QString::fromUtf8(name))));
    }
  }

  // Measurement sheets without a summary: the preview offers one curve file per sheet and
  // suggests it; unchecked, the first sheet alone is converted under the workbook's name.
  void eachSheetChoiceDecidesTheCurveFiles() {
    TFixture f;
    TForm1& w = f.start();
    const test::TSheetRows curve{
        {"Time (s)", "Load (mN)", "Depth (nm)"}, {"0.5", "1", "10"}, {"1", "2", "20"}};
    const std::string file = f.path(QStringLiteral("w.xls")).toStdString();
    test::writeTableWorkbook(file, {{"A", curve}, {"B", curve}});
    for (const bool each : {true, false}) {
      for (const char* name : {"w.qvop", "w A.qvop", "w B.qvop"})
        QFile::remove(f.path(QString::fromUtf8(name)));
      w.openFilesWithPreview({file});
      TPreviewDialog* d = w.previewDialog();
      QVERIFY(d != nullptr);
      QVERIFY(waitRead(d));
      QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentExcel));
      QVERIFY(d->eachSheetBox()->isVisibleTo(d));
      QVERIFY(d->eachSheetBox()->isChecked());  // suggested
      d->eachSheetBox()->setChecked(each);
      d->convertButton()->click();
      QVERIFY(f.failures.empty());
      QCOMPARE(QFile::exists(f.path(QStringLiteral("w A.qvop"))), each);
      QCOMPARE(QFile::exists(f.path(QStringLiteral("w B.qvop"))), each);
      QCOMPARE(QFile::exists(f.path(QStringLiteral("w.qvop"))), !each);
    }
  }

  // Missing material constants are typed in the preview itself: Convert waits for them and
  // then goes straight on.
  void missingConstantsAreTypedInThePreview() {
    TFixture f(false);
    TForm1& w = f.start();
    w.indenterEmodInputBox->setValue(0);
    w.indenterNyInputBox->setValue(0);
    w.sampleNyInputBox->setValue(0);
    w.effEmodInputBox->setValue(150);
    w.hardnessInputBox->setValue(4);
    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent.txt"))});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QVERIFY(!d->convertButton()->isEnabled());
    QVERIFY(d->problemLabel()->text().contains(QStringLiteral("indenter's modulus")));
    QVERIFY(d->indenterModulusBox()->isVisibleTo(d));
    d->indenterModulusBox()->setValue(1141);
    d->indenterPoissonBox()->setValue(0.07);
    QVERIFY(!d->convertButton()->isEnabled());
    d->samplePoissonBox()->setValue(0.3);
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    d->convertButton()->click();
    QVERIFY(f.errors->lists.empty());
    const QByteArray written = readBytes(f.path(QStringLiteral("indent.qvop")));
    QVERIFY(written.contains("indenter_e_value=1141"));
    QVERIFY(written.contains("effective_e_value=150"));
    QCOMPARE(w.sampleNyInputBox->value(), 0.3);  // the panel took the constants
  }

  // Files dropped on the window open the preview listing them all; Convert converts each.
  void droppedFilesOpenThePreview() {
    TFixture f;
    TForm1& w = f.start();
    const std::string first = f.input(QStringLiteral("cli/indent.txt"));
    QFile::copy(dataFile(QStringLiteral("cli/indent.txt")), f.path(QStringLiteral("again.txt")));
    const QString second = f.path(QStringLiteral("again.txt"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(second),
                  QUrl(QStringLiteral("https://example.invalid/x.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->fileList()->count(), 2);
    QVERIFY(d->fileList()->isVisible());
    QCOMPARE(d->fileList()->item(0)->text(), QStringLiteral("indent.txt"));
    QCOMPARE(d->fileList()->item(1)->text(), QStringLiteral("again.txt"));
    d->fileList()->setCurrentRow(1);
    QCOMPARE(d->shownFile(), 1);
    QCOMPARE(d->shownPreview().path, second.toStdString());
    d->convertButton()->click();
    QVERIFY(QFile::exists(f.path(QStringLiteral("indent.qvop"))));
    QVERIFY(QFile::exists(f.path(QStringLiteral("again.qvop"))));
    QVERIFY(w.statusText().startsWith(QStringLiteral("2 curve files written to")));

    // Text that is no local file is not taken.
    QMimeData other;
    other.setText(QStringLiteral("just text"));
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(&w, &refused);
    QVERIFY(!refused.isAccepted());
  }

  // File > Open... (Ctrl+O) asks for the files and opens the preview; cancelling opens none.
  void openMenuEntryAsksForFiles() {
    TFixture f;
    TForm1& w = f.start();
    QVERIFY(w.MenuItemOpen != nullptr);
    QCOMPARE(w.MenuItemOpen->shortcut(), QKeySequence(QKeySequence::Open));
    w.MenuItemOpen->trigger();
    QVERIFY(w.previewDialog() == nullptr);
    f.chosen = {f.input(QStringLiteral("cli/scratch.txt"))};
    w.MenuItemOpen->trigger();
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeScratchText));
    // Scratch columns offer the scratch channels.
    QComboBox* box = d->quantityBox(1);
    QVERIFY(box != nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    QCOMPARE(items, (QStringList{"none", "normal force", "lateral force", "penetration depth",
                                 "path", "post scan"}));
    QCOMPARE(quantityText(*d, 1), QStringLiteral("path"));
  }

  // Typed results of an earlier conversion never go unseen into files whose mode hides them:
  // the preview states per file what is written and asks where the file has no value.
  void hiddenStaleValues_data() {
    QTest::addColumn<bool>("series");
    QTest::newRow("series without result columns") << true;
    QTest::newRow("text file, typed results shown") << false;
  }
  void hiddenStaleValues() {
    QFETCH(bool, series);
    TFixture f;  // the panel holds effective modulus 200 and hardness 2.5
    TForm1& w = f.start();
    std::string file;
    QString curveFile;
    if (series) {
      const test::TSeriesWorkbook book =
          test::writeSeriesWorkbook(f.dir.path().toStdString(), "s", 3);
      file = book.file;
      curveFile = QString::fromStdString(book.curveFiles.back());
    } else {
      file = f.input(QStringLiteral("cli/indent.txt"));
      curveFile = f.path(QStringLiteral("indent.qvop"));
    }
    w.openFilesWithPreview({file});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    if (series) {
      // The curve sheets title only two of their columns: the user chooses mode and columns.
      d->chooseMode(kModeIndentSeriesExcel);
      chooseQuantity(*d, 1, QStringLiteral("time"));
      chooseQuantity(*d, 2, QStringLiteral("load"));
      chooseQuantity(*d, 3, QStringLiteral("depth"));
    }
    const TConversionPlan plan = d->shownPlan();
    QCOMPARE(plan.files.size(), size_t{series ? 3u : 1u});
    QVERIFY(plan.typedModulus);
    QVERIFY(d->modulusBox()->isVisibleTo(d));
    QVERIFY(d->planLabel()->text().contains(QStringLiteral("effective modulus")));
    if (series) {
      QCOMPARE(d->modulusBox()->value(), 0.0);
      QVERIFY(!d->convertButton()->isEnabled());
      QVERIFY(d->problemLabel()->text().contains(QStringLiteral("type the effective modulus")));
      QVERIFY(!d->planLabel()->text().contains(QStringLiteral("200")));
      d->convert();
      QVERIFY(!QFile::exists(curveFile));
      d->modulusBox()->setValue(170);
      d->contactBox()->setValue(3);
    } else {
      // The panel's values came from an earlier conversion, and the plan says so.
      QCOMPARE(d->modulusBox()->value(), 200.0);
      QVERIFY(d->planLabel()->text().contains(
          QStringLiteral("<b>200 GPa</b> (from the last conversion)")));
    }
    QVERIFY(d->planLabel()->text().contains(
        series ? QStringLiteral("<b>170 GPa</b> (typed)")
               : QStringLiteral("<b>2.5 GPa</b> (from the last conversion)")));
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    d->convertButton()->click();
    const QByteArray written = readBytes(curveFile);
    QVERIFY(written.contains(series ? "effective_e_value=170" : "effective_e_value=200"));
    QVERIFY(written.contains(series ? "hardness_value=3" : "hardness_value=2.5"));
  }

  // Typed results belong to the panel: a series conversion that reads its results from the
  // summary leaves them as typed (on the panel and in kvt.ini), and the next text file's
  // preview shows them as carried over from the last conversion.
  void typedResultsSurviveASeriesConversion() {
    TFixture f;  // the panel holds effective modulus 200 and hardness 2.5
    TForm1& w = f.start();
    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent_series.xlsx"))});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    d->convertButton()->click();
    QVERIFY(f.failures.empty());
    QVERIFY(QFile::exists(f.path(QStringLiteral("indent_series Test 1.qvop"))));
    QVERIFY(w.typeSeriesIndentExcelRB->isChecked());
    QCOMPARE(w.effEmodInputBox->value(), 200.0);
    QCOMPARE(w.hardnessInputBox->value(), 2.5);

    w.openFilesWithPreview({f.input(QStringLiteral("cli/indent.txt"))});
    d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modulusBox()->value(), 200.0);
    QVERIFY2(d->planLabel()->text().contains(
                 QStringLiteral("<b>200 GPa</b> (from the last conversion)")),
             qPrintable(d->planLabel()->text()));
    d->reject();
    QVERIFY(w.FormClose());
    const QByteArray settings = readBytes(f.path(QStringLiteral("kvt.ini")));
    QVERIFY(settings.contains("eff_emod=200"));
    QVERIFY(settings.contains("hardness=2.5"));
  }

  // At its size on a 1366 x 768 screen the preview shows at least 15 data rows and the whole
  // plan of a series; the quantity and unit rows stay while the rows scroll; typing a value
  // that clears a problem moves none of the value fields.
  void roomForRowsAndPlanAndNoShiftWhileTyping() {
    TFixture f;
    TForm1& w = f.start();
    const test::TSeriesWorkbook book =
        test::writeSeriesWorkbook(f.dir.path().toStdString(), "s", 6, 40);
    w.openFilesWithPreview({book.file});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    d->chooseMode(kModeIndentSeriesExcel);
    chooseQuantity(*d, 1, QStringLiteral("time"));
    chooseQuantity(*d, 2, QStringLiteral("load"));
    chooseQuantity(*d, 3, QStringLiteral("depth"));
    const QSize size = TPreviewDialog::defaultSize(QRect(0, 0, 1366, 728));
    QVERIFY(size.width() <= 1366 && size.height() <= 728);
    d->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCoreApplication::processEvents();

    QTableWidget* t = d->table();
    int shownRows = 0;
    for (int r = 2; r < t->rowCount(); ++r)
      shownRows += t->rowViewportPosition(r) >= 0 &&
                   t->rowViewportPosition(r) + t->rowHeight(r) <= t->viewport()->height();
    QVERIFY2(shownRows >= 15, qPrintable(QString::number(shownRows)));
    const auto* planScroll = d->findChild<QScrollArea*>(QStringLiteral("previewPlanScroll"));
    QVERIFY(planScroll != nullptr);
    QVERIFY2(planScroll->viewport()->height() >=
                 d->planLabel()->heightForWidth(planScroll->viewport()->width()),
             qPrintable(d->planLabel()->text()));

    // The quantity and unit rows stay in view while the file's rows scroll.
    QComboBox* load = d->quantityBox(2);
    QVERIFY(load != nullptr && d->unitBox(2) != nullptr);
    QVERIFY(!t->isAncestorOf(load));
    const QPoint loadAt = load->mapTo(d, QPoint(0, 0));
    t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
    QVERIFY(t->verticalScrollBar()->value() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(load->mapTo(d, QPoint(0, 0)), loadAt);
    QVERIFY(load->isVisible());
    // They keep to their columns.
    QCOMPARE(load->mapTo(d, QPoint(0, 0)).x(),
             d->table()->viewport()->mapTo(d, QPoint(0, 0)).x() + t->columnViewportPosition(1));

    QVERIFY(d->problemLabel()->text().contains(QStringLiteral("type the effective modulus")));
    const QPoint modulus = d->modulusBox()->mapTo(d, QPoint(0, 0));
    const QPoint contact = d->contactBox()->mapTo(d, QPoint(0, 0));
    d->modulusBox()->setValue(170);
    QCoreApplication::processEvents();
    QVERIFY(!d->problemLabel()->text().contains(QStringLiteral("type the effective modulus")));
    QCOMPARE(d->modulusBox()->mapTo(d, QPoint(0, 0)), modulus);
    QCOMPARE(d->contactBox()->mapTo(d, QPoint(0, 0)), contact);
  }

  // A workbook and a text file dropped together: each has its own detection and choice, a
  // third file is removed from the list, both are converted with their own mode and the
  // status line counts them.
  void twoDifferentFilesEachWithItsOwnChoice() {
    TFixture f;
    TForm1& w = f.start();
    const std::string book = f.input(QStringLiteral("cli/indent_series.xlsx"));
    const std::string text = f.input(QStringLiteral("cli/blocks.txt"));
    const std::string removed = f.input(QStringLiteral("cli/indent.txt"));
    w.openFilesWithPreview({book, removed, text});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentSeriesExcel));
    d->showFile(1);
    // Moving the load of this file leaves the choice of the others alone.
    chooseQuantity(*d, 3, QStringLiteral("load"));
    QVERIFY(!d->convertButton()->isEnabled());
    d->removeFile(1);
    QCOMPARE(d->fileList()->count(), 2);
    QVERIFY(d->convertButton()->isEnabled());
    d->showFile(1);
    QCOMPARE(d->shownPreview().path, text);
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentText));
    QCOMPARE(d->shownPlan().files.size(), size_t{3});  // one curve file per block
    QCOMPARE(quantityText(*d, 1), QStringLiteral("load"));
    d->showFile(0);
    QCOMPARE(quantityText(*d, 2), QStringLiteral("load"));
    d->convertButton()->click();
    QVERIFY(f.failures.empty());
    QVERIFY(f.errors->lists.empty());
    for (const char* name : {"indent_series Test 1.qvop", "indent_series Test 2.qvop",
                             "blocks Curve 1.qvop", "blocks Curve 2.qvop", "blocks Curve 3.qvop"})
      QVERIFY2(QFile::exists(f.path(QString::fromUtf8(name))), name);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("indent.qvop"))));
    QVERIFY2(w.statusText().startsWith(QStringLiteral("5 curve files written to")),
             qPrintable(w.statusText()));
    QVERIFY(w.statusText().contains(QStringLiteral("(from 2 of 2 files)")));
    QVERIFY(!w.statusText().contains(QStringLiteral("failed")));
  }

  // The preview's "ready" is the conversion's check: a file whose blocks state their results
  // converts with the typed results at 0; values typed while the first of two plain files is
  // shown reach the second, so nothing fails after Convert.
  void readyMeansWrittenAndTypedValuesReachEveryFile() {
    TFixture f;
    TForm1& w = f.start();
    w.effEmodInputBox->setValue(0);
    w.hardnessInputBox->setValue(0);
    QByteArray blocks = readBytes(dataFile(QStringLiteral("cli/blocks.txt")));
    blocks.truncate(blocks.indexOf("Blocks.hap   26.05.2020  15:24:02"));
    QFile stating(f.path(QStringLiteral("stating.txt")));
    QVERIFY(stating.open(QIODevice::WriteOnly));
    stating.write(blocks);
    stating.close();
    const std::string first = f.input(QStringLiteral("cli/indent.txt"));
    const QString second = f.path(QStringLiteral("second.txt"));
    QVERIFY(QFile::copy(QString::fromStdString(first), second));
    w.openFilesWithPreview({stating.fileName().toStdString(), first, second.toStdString()});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QVERIFY(d->session().check(0).ready());
    QVERIFY(!d->convertButton()->isEnabled());  // the plain files take typed results
    d->showFile(1);
    QVERIFY(d->ownValuesBox()->isVisibleTo(d));
    QVERIFY(!d->ownValuesBox()->isChecked());
    d->modulusBox()->setValue(170);
    d->contactBox()->setValue(3);
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    d->convertButton()->click();
    QVERIFY(f.failures.empty());
    QVERIFY(f.errors->lists.empty());
    for (const char* name : {"stating Curve 1.qvop", "stating Curve 2.qvop", "indent.qvop"})
      QVERIFY2(QFile::exists(f.path(QString::fromUtf8(name))), name);
    const QByteArray written = readBytes(f.path(QStringLiteral("second.qvop")));
    QVERIFY(written.contains("effective_e_value=170"));
    QVERIFY(written.contains("hardness_value=3"));
    QVERIFY2(!w.statusText().contains(QStringLiteral("failed")), qPrintable(w.statusText()));
  }

  // A unit that contradicts the column's title is marked in the table and in the plan while
  // the choice is made, before anything is written. A title of another quantity or dimension
  // stands in the problem area too, and Convert asks, naming the column: no writes nothing.
  void unitContradictionMarkedBeforeConvert_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("mark");  // "" none
    QTest::addColumn<bool>("asks");
    QTest::newRow("load in the title's unit") << 2 << "load" << 3 << "" << false;
    QTest::newRow("load read as mN, titled in uN")
        << 2 << "load" << 2 << "1000 times too large" << false;
    QTest::newRow("depth in volts") << 3 << "depth" << 1 << "which is no length" << true;
    QTest::newRow("time column as load") << 1 << "load" << 2 << "is titled as the time" << true;
  }
  void unitContradictionMarkedBeforeConvert() {
    QFETCH(int, column);
    QFETCH(QString, quantity);
    QFETCH(int, unit);
    QFETCH(QString, mark);
    QFETCH(bool, asks);
    TFixture f;
    TForm1& w = f.start();
    const QString path = f.path(QStringLiteral("units.txt"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(
        "Time (s)\tLoad (\xC2\xB5N)\tDepth (V)\tDepth (nm)\n0\t1\t2\t0\n1\t2\t3\t5\n2\t3\t4\t9\n");
    out.close();
    w.openFilesWithPreview({path.toStdString()});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    chooseQuantity(*d, column, quantity);
    d->unitBox(column)->setCurrentIndex(unit);
    QTableWidgetItem* header = d->table()->horizontalHeaderItem(column - 1);
    QCOMPARE(header->data(Qt::UserRole + 1).toBool(), !mark.isEmpty());
    if (!mark.isEmpty()) {
      QVERIFY2(header->toolTip().contains(mark), qPrintable(header->toolTip()));
      QVERIFY(d->planLabel()->text().contains(mark));
    }
    QCOMPARE(d->problemLabel()->text().contains(mark) && !mark.isEmpty(), asks);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("units.qvop"))));

    QStringList questions;
    bool answer = false;
    d->setConfirmation([&](QWidget*, const QString& aQuestion) {
      questions << aQuestion;
      return answer;
    });
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    d->convert();
    QCOMPARE(questions.size(), asks ? 1 : 0);
    if (asks) {
      QVERIFY(questions[0].contains(QStringLiteral("column %1").arg(column)));
      QVERIFY(questions[0].contains(mark));
      QVERIFY(!QFile::exists(f.path(QStringLiteral("units.qvop"))));
      answer = true;
      d->convert();
    }
    QVERIFY(
        QTest::qWaitFor([&] { return QFile::exists(f.path(QStringLiteral("units.qvop"))); }, 5000));
  }

  // A recent workbook opens the preview in the mode it was converted with and converts again.
  void recentFileOfAWorkbook() {
    TFixture f;
    TForm1& w = f.start();
    const std::string book = f.input(QStringLiteral("cli/indent_series.xlsx"));
    w.openFilesWithPreview({book});
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    d->convertButton()->click();
    QVERIFY(QFile::exists(f.path(QStringLiteral("indent_series Test 1.qvop"))));
    QFile::remove(f.path(QStringLiteral("indent_series Test 1.qvop")));
    // Another conversion leaves the panel in the text mode.
    w.typeSingleIndentTextRB->click();
    QCOMPARE(w.state().recentMode(QString::fromStdString(book)),
             static_cast<int>(kModeIndentSeriesExcel));
    w.recentFilesMenu()->rebuild();
    const QList<QAction*> actions = w.recentFilesMenu()->fileActions();
    QVERIFY(!actions.isEmpty());
    actions.front()->trigger();
    d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentSeriesExcel));
    d->convertButton()->click();
    QVERIFY(f.errors->lists.empty());
    QVERIFY(f.failures.empty());
    QVERIFY(QFile::exists(f.path(QStringLiteral("indent_series Test 1.qvop"))));
    QVERIFY(w.typeSeriesIndentExcelRB->isChecked());
  }

  // "load data": after the checks and the mode's dialog the preview shows the file with the
  // panel's mode and columns as the choice (not the detection's); Convert left unchanged
  // writes the same files as the conversion straight from the panel (the command line's
  // goldens for these settings), in every mode.
  void loadDataGoesThroughThePreviewWithThePanelsChoice_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("inputs");   // fixtures copied; the first is chosen
    QTest::addColumn<QStringList>("written");  // curve file = golden
    QTest::newRow("indentation text") << int(kModeIndentText) << QStringList{"indent.txt"}
                                      << QStringList{"indent.qvop=indent_text.qvop"};
    QTest::newRow("indentation QVF") << int(kModeIndentQvf) << QStringList{"indent.qvf"}
                                     << QStringList{"indent.qvop=indent_qvf.qvop"};
    QTest::newRow("indentation workbook")
        << int(kModeIndentExcel) << QStringList{"indent_single.xlsx"}
        << QStringList{"indent_single.qvop=indent_single.qvop"};
    QTest::newRow("indentation series")
        << int(kModeIndentSeriesExcel) << QStringList{"indent_series.xlsx"}
        << QStringList{"indent_series Test 1.qvop=indent_series Test 1.qvop",
                       "indent_series Test 2.qvop=indent_series Test 2.qvop"};
    QTest::newRow("indentation series of text files")
        << int(kModeIndentSeriesExcelText)
        << QStringList{"indent_series_text.xlsx", "probe_1.txt", "probe_2.txt"}
        << QStringList{"probe_1.qvop=probe_1.qvop", "probe_2.qvop=probe_2.qvop"};
    QTest::newRow("scratch text") << int(kModeScratchText) << QStringList{"scratch.txt"}
                                  << QStringList{"scratch.qvskq=scratch.qvskq"};
    QTest::newRow("scratch workbook")
        << int(kModeScratchExcel) << QStringList{"scratch_single.xlsx"}
        << QStringList{"scratch_single.qvskq=scratch_single.qvskq"};
    QTest::newRow("scratch series")
        << int(kModeScratchSeriesExcel) << QStringList{"scratch_series.xlsx"}
        << QStringList{"scratch_series Test 01.qvskq=scratch_series Test 01.qvskq",
                       "scratch_series Test 2.qvskq=scratch_series Test 2.qvskq"};
  }
  void loadDataGoesThroughThePreviewWithThePanelsChoice() {
    QFETCH(int, mode);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, written);
    TFixture f;
    std::string chosen;
    for (const QString& input : inputs) {
      const std::string copied = f.input(QStringLiteral("cli/") + input);
      if (chosen.empty()) chosen = copied;
    }
    f.dialog->answerSelection({chosen});
    TForm1& w = f.start();
    const bool scratch = modeInfo(mode).type == TMeasurementType::scratch;
    (scratch ? w.measScrRB : w.measIndRB)->click();
    w.modeRadioButtons().at(static_cast<std::size_t>(mode))->click();
    const TPanelValues panel = w.panelValues();

    w.Button1->click();
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->files(), std::vector<std::string>{chosen});
    QCOMPARE(d->modeBox()->currentData().toInt(), mode);
    QVERIFY(d->choice() == choiceOfPanel(panel, mode));
    // Where the mode reads the file's own columns, the load's column shows the panel's unit.
    if (mode != kModeIndentQvf && mode != kModeIndentSeriesExcelText &&
        d->shownSection() != nullptr && d->shownSection()->role == TPreviewRole::curve) {
      QComboBox* load = d->quantityBox(panel.loadColumn);
      QVERIFY(load != nullptr);
      QCOMPARE(load->currentData().toInt(),
               static_cast<int>(scratch ? TQuantity::normalForce : TQuantity::load));
      QCOMPARE(d->unitBox(panel.loadColumn)->currentIndex(), panel.loadDimension);
    }
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    for (const QString& pair : written)
      QVERIFY(!QFile::exists(f.path(pair.section(QLatin1Char('='), 0, 0))));

    d->convertButton()->click();
    QVERIFY(f.failures.empty());
    QVERIFY(f.errors->lists.empty());
    for (const QString& pair : written) {
      const QString file = pair.section(QLatin1Char('='), 0, 0);
      const QString golden = pair.section(QLatin1Char('='), 1);
      QVERIFY2(QFile::exists(f.path(file)), qPrintable(file));
      QCOMPARE(readBytes(f.path(file)),
               readBytes(dataFile(QStringLiteral("cli/expected/") + golden)));
    }
    // The panel is as it was: the unchanged preview converts with the panel's values.
    const TPanelValues after = w.panelValues();
    for (const TChannelRow& row : channelTable()) {
      QCOMPARE(after.*(row.column), panel.*(row.column));
      QCOMPARE(after.*(row.unit), panel.*(row.unit));
    }
    QCOMPARE(checkedModeIndex(after), mode);
  }

  // On a first start (every column 1, no typed values) "load data" still opens the preview:
  // it starts from the file's layout in the panel's mode, lists what is missing, takes the
  // typed values and converts.
  void loadDataOnAFirstStartOpensThePreview() {
    TFixture f(false);
    const std::string input = f.input(QStringLiteral("cli/indent.txt"));
    f.dialog->answerSelection({input});
    TForm1& w = f.start();
    w.Button1->click();
    QVERIFY(f.errors->lists.empty());
    QVERIFY(TForm1::isMarked(w.loadColumnSpinBox));
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    QCOMPARE(d->modeBox()->currentData().toInt(), static_cast<int>(kModeIndentText));
    QCOMPARE(quantityText(*d, 2), QStringLiteral("load"));
    QCOMPARE(quantityText(*d, 3), QStringLiteral("depth"));
    QVERIFY(!d->convertButton()->isEnabled());
    const QString problems = d->problemLabel()->text();
    QVERIFY2(problems.contains(QStringLiteral("type the effective modulus")), qPrintable(problems));
    QVERIFY2(problems.contains(QStringLiteral("sample's Poisson's ratio")), qPrintable(problems));
    d->modulusBox()->setValue(170);
    d->contactBox()->setValue(3);
    d->samplePoissonBox()->setValue(0.3);
    QVERIFY2(d->convertButton()->isEnabled(), qPrintable(d->problemLabel()->text()));
    d->convertButton()->click();
    QVERIFY(f.errors->lists.empty());
    QVERIFY(f.failures.empty());
    QVERIFY(readBytes(f.path(QStringLiteral("indent.qvop"))).contains("effective_e_value=170"));
    QCOMPARE(w.loadColumnSpinBox->value(), 2);
    QVERIFY(!TForm1::isMarked(w.loadColumnSpinBox));
  }

  // Cancel in the preview of "load data" writes nothing and leaves status and chart alone.
  void loadDataPreviewCancelledWritesNothing() {
    TFixture f;
    const std::string input = f.input(QStringLiteral("cli/indent.txt"));
    f.dialog->answerSelection({input});
    TForm1& w = f.start();
    w.Button1->click();
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(waitRead(d));
    d->reject();
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(f.path(QStringLiteral("indent.qvop"))));
    QVERIFY(w.statusText().isEmpty());
    QCOMPARE(w.chart()->plot()->plottableCount(), 0);
    QVERIFY(w.state().recentFiles().isEmpty());
    QVERIFY(f.failures.empty());
  }

  // A panel whose choice contradicts the file's titles: the preview shows the panel's choice,
  // marks the contradiction and offers the detected choice. Accepted unchanged it writes what
  // the conversion straight from the panel writes; the detected choice writes the golden.
  void loadDataShowsTheDetectionAsAHint() {
    TFixture f;
    const std::string input = f.input(QStringLiteral("cli/indent.txt"));
    TForm1& w = f.start();
    w.loadDimensionCB->setCurrentIndex(3);  // µN, the title says mN
    const TPanelValues panel = w.panelValues();
    const std::vector<IConversionModePtr> modes = createModes();
    QTemporaryDir direct;
    const QString directInput = direct.filePath(QStringLiteral("indent.txt"));
    QVERIFY(QFile::copy(QString::fromStdString(input), directInput));
    TConversionProgress progress;
    const TConversionOutcome outcome =
        runConversionJob(*modes[kModeIndentText], {directInput.toStdString()},
                         createPanelInputAccess(panel), progress);
    QVERIFY(outcome.end == TConversionEnd::converted);
    const QByteArray expected = readBytes(direct.filePath(QStringLiteral("indent.qvop")));
    QVERIFY(!expected.isEmpty());

    for (const bool useDetected : {false, true}) {
      QFile::remove(f.path(QStringLiteral("indent.qvop")));
      f.dialog->answerSelection({input});
      w.Button1->click();
      TPreviewDialog* d = w.previewDialog();
      QVERIFY(d != nullptr);
      QVERIFY(waitRead(d));
      QCOMPARE(d->unitBox(2)->currentIndex(), 3);
      QVERIFY(d->detectionDiffers());
      QVERIFY(d->summaryLabel()->text().contains(QStringLiteral("use the detected ones")));
      QVERIFY(!d->shownContradictions().empty());
      if (useDetected) {
        d->useDetectedChoice();
        QCOMPARE(d->unitBox(2)->currentIndex(), 2);
        QVERIFY(!d->detectionDiffers());
        QVERIFY(d->shownContradictions().empty());
      }
      d->convertButton()->click();
      QVERIFY(f.failures.empty());
      const QByteArray bytes = readBytes(f.path(QStringLiteral("indent.qvop")));
      if (useDetected)
        QCOMPARE(bytes, readBytes(dataFile(QStringLiteral("cli/expected/indent_text.qvop"))));
      else
        QCOMPARE(bytes, expected);
    }
  }
};

QObject* createPreviewTest() { return new TestPreview; }

#include "previewTest.moc"
