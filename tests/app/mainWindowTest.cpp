// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform: start-up and settings, mode switching and the
// panel, result rows, loading through the window, failures while writing.
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <memory>
#include <set>

#include "app/kurvatoMain.h"
#include "app/kvtBuildConfig.h"
#include "app/panelWidgets.h"
#include "app/recorders.h"
#include "chart/qt/tchartlinegraph.h"
#include "errors/warnings.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "support/windowFixture.h"

using namespace kvt;

namespace {

// Drives the main window through its own controls and reads back what a user would meet: panel
// values, the active mode, curves, the status line, warnings, message boxes and files. A test
// makes a fixture with a folder and recorders, puts settings files in place before start(), and
// sets the file dialog's answer before it clicks Button1. A conversion then runs from that answer
// to a curve file beside the input and on to the chart. Dropping f.window and calling start()
// again plays a restart over the same folder.
QString readText(const QString& aPath) { return test::readTextFile(aPath); }

// QVERIFY needs a function without a result, and on failure it leaves only this helper, so the
// calling test goes on with the failure recorded. The text is stored as UTF-8, which the titles
// with µ depend on.
void writeText(const QString& aPath, const QString& aText) {
  QVERIFY(test::writeTextFile(aPath, aText.toUtf8()));
}

// The keys of one section of an INI text, in file order.
QStringList sectionKeys(const QString& aText, const QString& aSection) {
  QStringList keys;
  bool inside = false;
  for (const QString& raw : aText.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Every header line ends the section before it, and only an exact match opens the wanted
      // one: "[settings]" does, "[settings2]" would not.
      inside = line == QLatin1Char('[') + aSection + QLatin1Char(']');
    } else if (inside && line.contains(QLatin1Char('='))) {
      // The key is the text before the first equals sign, so "load_column=20" gives "load_column".
      // Repeated keys are kept, so a key written twice would show up in a comparison.
      keys << line.section(QLatin1Char('='), 0, 0).trimmed();
    }
  }
  return keys;
}

// Shown as far as the control itself is concerned (its group box may be hidden).
bool shown(const QWidget* aWidget) { return !aWidget->isHidden(); }
// Really on the screen: the control and all its parents are shown.
bool onScreen(const QWidget* aWidget) { return aWidget->isVisibleTo(aWidget->window()); }

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  using TFixture = test::TWindowFixture;

  // Panel values that pass every check of the indentation text mode for the fixture below.
  static void fillIndentationPanel(TForm1& w) { test::fillIndentationPanel(w); }

  // Scratch text columns: normal force, lateral force, penetration depth, path, post scan.
  static QString scratchFixture() {
    // The column order matches the numbers set in fillScratchPanel(), so the two have to be
    // changed together.
    return QStringLiteral(
        "Fn;Ft;Pd;X;Ps\n0;0;0;0;0\n1.5;0.25;12.5;10;2.5\n3;0.5;25;20;5\n4.5;0.75;37.5;30;7.5\n");
  }

  // The columns get the different numbers 1 to 5, because two compared quantities in the same
  // column are reported as an input error. The three constants are set to values other than zero,
  // since an indentation load with zeros there is refused.
  static void fillScratchPanel(TForm1& w) {
    w.loadColumnSpinBox->setValue(1);
    w.lateralLoadColumnSpinBox->setValue(2);
    w.depthColumnSpinBox->setValue(3);
    w.pathColumnSpinBox->setValue(4);
    w.postScanColumnSpinBox->setValue(5);
    w.indenterEmodInputBox->setValue(1141);
    w.indenterNyInputBox->setValue(0.07);
    w.sampleNyInputBox->setValue(0.3);
  }

  static QString indentationFixture() { return test::indentationTextFixture(); }

 private slots:
  void startupWithoutSettingsShowsDefaultsAndLoadReportsTheirErrors() {
    TFixture f;
    TForm1& w = f.start();
    QVERIFY(!QFile::exists(f.path("kvt.ini")));

    for (TNumberBox* box :
         {w.effEmodInputBox, w.redEmodInputBox, w.hardnessInputBox, w.contactAreaInputBox,
          w.contactRadiusInputBox, w.sampleNyInputBox, w.xPosInputBox, w.yPosInputBox})
      QCOMPARE(box->value(), 0.0);
    // The first start's indenter: diamond Berkovich.
    QCOMPARE(w.indenterEmodInputBox->value(), 1141.0);
    QCOMPARE(w.indenterEmodUnitBox->currentIndex(), 1);
    QCOMPARE(w.indenterNyInputBox->value(), 0.07);
    for (QSpinBox* spin : w.findChildren<QSpinBox*>()) {
      if (qobject_cast<QDoubleSpinBox*>(spin) == nullptr) QCOMPARE(spin->value(), 1);
    }
    for (QComboBox* combo : w.findChildren<QComboBox*>()) QCOMPARE(combo->currentIndex(), 1);
    QVERIFY(w.measIndRB->isChecked());
    QVERIFY(w.typeSingleIndentTextRB->isChecked());
    QVERIFY(w.typeSingleScratchTextRB->isChecked());
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentText));
    QVERIFY(w.effEmodInputRB->isChecked());
    QVERIFY(w.hardnessInputRB->isChecked());

    // "load data" is not blocked by the defaults: the file can be chosen (the preview would
    // fill the columns in), the failing fields are marked, and the conversion of the file as
    // the panel stands shows the checks in one box.
    w.Button1->click();
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    QVERIFY(f.errors->numbers().empty());
    QVERIFY(TForm1::isMarked(w.sampleNyInputBox));
    const QString input = f.path("indent.txt");
    writeText(input, indentationFixture());
    f.dialog->answerSelection({input.toStdString()});
    w.Button1->click();
    QCOMPARE(f.dialog->showCount(), std::size_t(2));
    QCOMPARE(f.errors->numbers(), (std::vector<int>{1, 2, 4, 9}));
    QVERIFY(!QFile::exists(f.path("indent.qvop")));
    QVERIFY(f.failures.empty());
  }

  // All failed checks come in one box, each with its number and text; the fields concerned are
  // marked until a change makes them pass.
  void failedChecksComeInOneBoxAndMarkTheirFields() {
    TFixture f;
    auto list = std::make_shared<test::TRecordingErrorListDialog>();
    TFormServices services = f.services();
    services.messageDialog = list;
    TForm1& w = f.start(services);

    // Without the first start's indenter every constant fails as well.
    w.indenterEmodInputBox->setValue(0);
    w.indenterNyInputBox->setValue(0);
    const QString input = f.path("indent.txt");
    writeText(input, indentationFixture());
    f.dialog->answerSelection({input.toStdString()});
    w.Button1->click();
    QCOMPARE(list->lists.size(), std::size_t(1));
    QCOMPARE(list->lists[0], (std::vector<int>{1, 2, 4, 7, 8, 9}));
    QVERIFY(list->singles.empty());
    QVERIFY(QString::fromStdString(list->listTexts[0]).startsWith("input error 1: "));
    QCOMPARE(QString::fromStdString(list->listTexts[0]).count("input error "), 6);
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    QVERIFY(!QFile::exists(f.path("indent.qvop")));

    auto marked = [&w] {
      std::set<QWidget*> result;
      for (QWidget* field : w.markedFields()) {
        if (!TForm1::isMarked(field)) return std::set<QWidget*>{};
        result.insert(field);
      }
      return result;
    };
    using Fields = std::set<QWidget*>;
    QCOMPARE(marked(), (Fields{w.loadColumnSpinBox, w.depthColumnSpinBox, w.timeColumnSpinBox,
                               w.effEmodInputBox, w.hardnessInputBox, w.indenterEmodInputBox,
                               w.indenterNyInputBox, w.sampleNyInputBox}));
    QVERIFY(w.hardnessInputBox->toolTip().contains("input error 4"));

    // Corrections take their marks away one by one; the reduced modulus row is not checked.
    const struct {
      std::function<void()> change;
      Fields left;
    } steps[] = {
        {[&w] { w.hardnessInputBox->setValue(2); },
         {w.loadColumnSpinBox, w.depthColumnSpinBox, w.timeColumnSpinBox, w.effEmodInputBox,
          w.indenterEmodInputBox, w.indenterNyInputBox, w.sampleNyInputBox}},
        {[&w] { w.depthColumnSpinBox->setValue(2); },  // load and time still share column 1
         {w.loadColumnSpinBox, w.timeColumnSpinBox, w.effEmodInputBox, w.indenterEmodInputBox,
          w.indenterNyInputBox, w.sampleNyInputBox}},
        {[&w] { w.timeColumnSpinBox->setValue(3); },
         {w.effEmodInputBox, w.indenterEmodInputBox, w.indenterNyInputBox, w.sampleNyInputBox}},
        {[&w] { w.redEmodInputRB->click(); },  // the reduced modulus at 0 fails instead
         {w.redEmodInputBox, w.indenterEmodInputBox, w.indenterNyInputBox, w.sampleNyInputBox}},
        {[&w] {
           w.redEmodInputBox->setValue(60);
           w.indenterEmodInputBox->setValue(1141);
           w.indenterNyInputBox->setValue(0.07);
         },
         {w.sampleNyInputBox}},
        {[&w] { w.sampleNyInputBox->setValue(0.3); }, {}},
    };
    int step = 0;
    for (const auto& s : steps) {
      s.change();
      QVERIFY2(marked() == s.left, qPrintable(QStringLiteral("step %1").arg(step)));
      ++step;
    }
    QVERIFY(!TForm1::isMarked(w.hardnessInputBox));
    QVERIFY(!w.hardnessInputBox->toolTip().contains("input error"));
    // Rechecking while correcting shows nothing.
    QCOMPARE(list->lists.size(), std::size_t(1));
    QVERIFY(list->singles.empty());
  }

  void scratchColumnClashMarksOnlyTheClashingColumns() {
    TFixture f;
    TForm1& w = f.start();
    w.measScrRB->click();
    fillScratchPanel(w);
    w.loadColumnSpinBox->setValue(3);
    w.depthColumnSpinBox->setValue(4);
    w.postScanColumnSpinBox->setValue(3);
    w.pathColumnSpinBox->setValue(3);  // the path takes no part in the check
    const QString input = f.path("scratch.txt");
    writeText(input, scratchFixture());
    f.dialog->answerSelection({input.toStdString()});
    w.Button1->click();
    QCOMPARE(f.errors->numbers(), std::vector<int>{15});
    const std::vector<QWidget*> fields = w.markedFields();
    QCOMPARE(std::set<QWidget*>(fields.begin(), fields.end()),
             (std::set<QWidget*>{w.loadColumnSpinBox, w.postScanColumnSpinBox}));
  }

  void settingsRoundTripKeepsOrderOtherSectionsAndClampsValues() {
    TFixture f;
    // The values are chosen to be out of range: column 25 is cut to 20, the ratio 0.9 to 0.5 and
    // the modulus -5 to 0. Unit index 9 falls back to the default 1 and not to the nearest entry.
    // The unknown key is ignored on reading, and the sections around must survive the rewrite.
    writeText(f.path("kvt.ini"),
              "[other]\nkeep=me\n"
              "[settings]\nstale_key=1\nload_column=25\nind_ny=0.9\neff_emod=-5\n"
              "eff_emod_unit=9\nsample_ny=0.25\ndepth_column_unit=3\n"
              "measurement_indentation=0\nmeasurement_scratch=1\n"
              "mode_scr_single_text=0\nmode_scr_series_excel=1\n"
              "[tail]\nalso=kept\n");
    TForm1& w = f.start();
    QCOMPARE(w.loadColumnSpinBox->value(), 20);
    QCOMPARE(w.indenterNyInputBox->value(), 0.5);
    QCOMPARE(w.effEmodInputBox->value(), 0.0);
    QCOMPARE(w.effEmodUnitBox->currentIndex(), 1);  // outside the list: the default
    QCOMPARE(w.sampleNyInputBox->value(), 0.25);
    QCOMPARE(w.depthDimensionCB->currentIndex(), 3);
    QVERIFY(w.measScrRB->isChecked());
    QVERIFY(w.typeSeriesScratchExcelRB->isChecked());
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchSeriesExcel));
    // Values are corrected silently at start-up; no numbered message appears for them.
    QVERIFY(f.errors->numbers().empty());

    w.xPosInputBox->setValue(-3.5);
    // Closing is what writes the panel into the settings file, and the result tells whether that
    // worked.
    QVERIFY(w.FormClose());
    const QString text = readText(f.path("kvt.ini"));
    QStringList expected;
    for (const auto& info : panelSettingTable()) expected << QString::fromStdString(info.key);
    // A fixed count beside the table's own keys makes an added or dropped setting show up here, so
    // the number has to be changed together with the table.
    QCOMPARE(expected.size(), 47);
    // The section is written anew in the order of the table. As whole lists are compared,
    // stale_key must be gone and no key may be missing or doubled.
    QCOMPARE(sectionKeys(text, "settings"), expected);
    QCOMPARE(sectionKeys(text, "other"), QStringList{"keep"});
    QCOMPARE(sectionKeys(text, "tail"), QStringList{"also"});
    // The file gets the corrected 20, not the 25 that was read.
    QVERIFY(text.contains("load_column=20"));
    QVERIFY(text.contains("x_pos=-3.5"));

    // The next start finds the panel as it was left.
    f.window.reset();
    TForm1& again = f.start();
    QCOMPARE(again.xPosInputBox->value(), -3.5);
    QCOMPARE(again.activeMode(), again.modes().at(kModeScratchSeriesExcel));
  }

  // Every field of the panel values reaches its control and comes back: each persisted key
  // gets a value of its own (not its default), and each choice of the result radio groups.
  void panelValuesRoundTripThroughTheControls() {
    TFixture f;
    TForm1& w = f.start();
    TPanelValues values;
    int i = 0;
    for (const TSettingInfo& info : panelSettingTable()) {
      ++i;
      std::string text;
      switch (info.kind) {
        case TSettingKind::number:
          // The running number makes the values differ: the fifth setting becomes 5.25, or -5.25
          // where negative numbers are allowed. Quarters are exact in binary, so they come back
          // without rounding.
          text = std::to_string(info.minimum < 0 ? -i : i) + ".25";
          // Settings with a maximum below 1 cannot take such numbers. They get 0.10 to 0.49, for
          // example 0.17 for the seventh, which stays under the 0.5 of the ratios.
          if (info.maximum < 1) text = "0." + std::to_string(10 + i % 40);
          break;
        case TSettingKind::column:
          // The remainder runs from 0 to 18, so the columns run from 2 to 20. That avoids the
          // default 1 and never passes the upper limit of 20, where the value would be cut.
          text = std::to_string(2 + i % 19);
          break;
        case TSettingKind::unitIndex:
          // Uses the last entry of the list for even running numbers and the one before it for odd
          // ones, so the value stays inside lists of different lengths.
          text = std::to_string(static_cast<int>(info.maximum) - i % 2);
          break;
        case TSettingKind::flag:
          text = info.defaultValue != 0 ? "0" : "1";
          break;
      }
      std::string error;
      // A refused value ends the test with the reason given by the settings code, before it could
      // be mistaken for a fault of the controls.
      QVERIFY2(applyPanelSetting(values, info.key, text, error), error.c_str());
    }
    // Two modulus choices times three contact choices give six passes. Each pass sets all values
    // again, because the radio buttons also switch rows on and off, and a switched-off row must
    // still keep its number.
    for (bool effective : {false, true}) {
      for (TContactInput contact :
           {TContactInput::area, TContactInput::radius, TContactInput::hardness}) {
        values.effectiveModulusInput = effective;
        values.contactInput = contact;
        w.setPanelValues(values);
        const TPanelValues back = w.panelValues();
        QCOMPARE(back.effectiveModulusInput, effective);
        QVERIFY(back.contactInput == contact);
        // Both sides are compared as saved settings files, which covers every stored setting
        // without naming it and shows the differing text on failure. The two result choices are
        // compared directly above.
        savePanelSettings(f.path("expected.ini").toStdString(), values);
        savePanelSettings(f.path("actual.ini").toStdString(), back);
        QCOMPARE(readText(f.path("actual.ini")), readText(f.path("expected.ini")));
      }
    }
    // Two files that were never written would also compare equal, so the last one must have
    // content.
    QVERIFY(readText(f.path("actual.ini")) != QString());
  }

  void settingsWithoutCheckedModeKeepTheIndentationTextMode() {
    TFixture f;
    writeText(f.path("kvt.ini"),
              "[settings]\nmeasurement_indentation=0\nmeasurement_scratch=1\n"
              "mode_scr_single_text=0\n");
    // The file chooses scratch measurement but switches off its single text mode and names no
    // other, so no scratch mode button is checked. The mode then stays at indentation text while
    // the panel already shows the scratch buttons.
    TForm1& w = f.start();
    QVERIFY(w.measScrRB->isChecked());
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentText));
    QVERIFY(shown(w.typeSingleScratchTextRB));
    QVERIFY(!shown(w.typeSingleIndentTextRB));
  }

  void binarySettingsFileIsReportedAndGivesTheDefaults() {
    TFixture f;
    // The control characters make the file count as unreadable. The good line before them,
    // load_column=4, must not be taken over either: it is all or nothing.
    writeText(f.path("kvt.ini"), QString::fromLatin1("[settings]\nload_column=4\n\x01\x02\x03\n"));
    TForm1& w = f.start();
    // The unreadable file gives one box, and the window still starts.
    QCOMPARE(f.failures.size(), std::size_t(1));
    QVERIFY2(f.failures[0].find("could not be read") != std::string::npos, f.failures[0].c_str());
    QVERIFY2(f.failures[0].find("kvt.ini") != std::string::npos, f.failures[0].c_str());
    QCOMPARE(w.panelValues().loadColumn, TPanelValues().loadColumn);
  }

  void settingsThatCannotBeWrittenGiveOneBox() {
    TFixture f;
    TForm1& w = f.start();
    // A folder cannot be opened as a file whatever the user's rights are, so the write fails on
    // every machine. It is made after the start, so that start-up itself finds nothing wrong.
    QVERIFY(QDir(f.dir.path()).mkdir("kvt.ini"));  // a folder in the way
    QVERIFY(!w.FormClose());
    QCOMPARE(f.failures.size(), std::size_t(1));
    QVERIFY2(f.failures[0].find("kvt.ini") != std::string::npos, f.failures[0].c_str());
  }

  // One row for each mode, named by its command line name, so a mode added to the table is tested
  // without a change here.
  void modeButtonsSelectTheModeAndLayOutThePanel_data() {
    QTest::addColumn<int>("index");
    for (const TModeInfo* info : modesInIndexOrder())
      QTest::addRow("%s", info->cliName) << static_cast<int>(info->index);
  }
  void modeButtonsSelectTheModeAndLayOutThePanel() {
    QFETCH(int, index);
    TFixture f;
    TForm1& w = f.start();
    w.show();
    QRadioButton* button = w.modeRadioButtons().at(static_cast<std::size_t>(index));
    // Tags count from 1 and mode indexes from 0, so the button of mode 0 has tag 1. The list of
    // buttons has to be in index order for this.
    QCOMPARE(TForm1::tagOf(button), index + 1);
    const bool indentation = modeInfo(index).type == TMeasurementType::indentation;
    (indentation ? w.measIndRB : w.measScrRB)->click();
    // The measurement type is clicked first, as it decides which mode buttons are shown; the mode
    // button then chooses within that type.
    button->click();
    const IConversionModePtr mode = w.modes().at(static_cast<std::size_t>(index));
    QCOMPARE(w.activeMode(), mode);
    QCOMPARE(mode->isIndentationMode(), indentation);

    // Compares two answers of yes or no, so it checks both that buttons of the chosen type are
    // shown and that those of the other type are hidden.
    for (QRadioButton* rb : w.modeRadioButtons())
      QCOMPARE(shown(rb), (modeInfo(TForm1::tagOf(rb) - 1).type == TMeasurementType::indentation) ==
                              indentation);
    QCOMPARE(shown(w.CheckBox1), indentation);
    // The mode's text writes an ampersand doubled, and the label must show it as a single one.
    QCOMPARE(w.infoLabel->text(), QString::fromStdString(mode->getInfoText()).replace("&&", "&"));
    QCOMPARE(shown(w.dataSetupLabel), mode->showDataSetupInfo());
    QCOMPARE(shown(w.dataSetupGroupBox), mode->showDataSettings());
    QCOMPARE(w.loadLabel->text().toStdString(), mode->getLoadDisplayName());
    QCOMPARE(w.depthLabel->text().toStdString(), mode->getDepthDisplayName());
    QCOMPARE(shown(w.timeColumnSpinBox), mode->showTimeInputs());
    QCOMPARE(shown(w.postScanColumnSpinBox), mode->showPostScanInputs());
    QCOMPARE(shown(w.pathColumnSpinBox), !indentation);
    QCOMPARE(shown(w.lateralLoadLabel), !indentation);
    // The header labels move with the measurement type. Both have to be on the same line, so the
    // second is compared with the first instead of with a number.
    QCOMPARE(w.dataValueLabel->y(), indentation ? 94 : 42);
    QCOMPARE(w.dataColumnLabel->y(), w.dataValueLabel->y());
    QCOMPARE(shown(w.Label15), mode->usesPositionColumns() || mode->usesPositionInputs());
    QCOMPARE(shown(w.xPosColumnSpinBox), mode->usesPositionColumns());
    QCOMPARE(shown(w.yPosInputBox), mode->usesPositionInputs());
    QCOMPARE(shown(w.opInputGroupBox), mode->usesResultInputs() || mode->usesResultColumns());
    // Columns are tested first, as in a mode that reads results from the file the number boxes
    // must give way to column boxes. A mode with neither kind has the whole group hidden, which
    // was checked above.
    if (mode->usesResultColumns()) {
      QVERIFY(w.opResultLabel->text().startsWith("Define the dimension and column order"));
      QVERIFY(shown(w.hardnessColumnSpinBox) && !shown(w.hardnessInputBox));
    } else if (mode->usesResultInputs()) {
      QVERIFY(w.opResultLabel->text().startsWith("Enter the results of the Oliver & Pharr"));
      QVERIFY(!shown(w.hardnessColumnSpinBox) && shown(w.hardnessInputBox));
    }
    // These stay visible in every mode, including the indentation modes.
    QVERIFY(shown(w.GroupBox3));
    for (QRadioButton* rb : {w.RadioButton1, w.RadioButton2, w.RadioButton3}) QVERIFY(shown(rb));
  }

  void eachMeasurementTypeComesBackWithItsMode() {
    TFixture f;
    TForm1& w = f.start();
    // Each type gets a mode that is not its default. Going back and forth must bring back series
    // Excel for indentation and single Excel for scratch, so the choice of one type may not
    // overwrite the other's.
    w.typeSeriesIndentExcelRB->click();
    w.measScrRB->click();
    w.typeSingleScratchExcelRB->click();
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchExcel));
    w.measIndRB->click();
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentSeriesExcel));
    w.measScrRB->click();
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchExcel));
  }

  void secondActivationChangesNothing() {
    TFixture f;
    TForm1& w = f.start();
    w.typeSingleIndentQVFRB->click();
    const QString caption = w.windowTitle();
    // A window can be activated many times, for example whenever it gets the focus. Doing the
    // set-up again could reset the chosen mode or add the version to the caption twice.
    w.FormActivate();
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentQvf));
  }

  // The buttons are named as text because they do not exist yet when the rows are made; the test
  // looks the names up in a map once the window is there.
  void resultRowsFollowTheirRadioButtons_data() {
    QTest::addColumn<QString>("modulus");
    QTest::addColumn<QString>("contact");
    QTest::newRow("reduced, area") << "redEmodInputRB"
                                   << "contactAreaInputRB";
    QTest::newRow("effective, radius") << "effEmodInputRB"
                                       << "contactRadiusInputRB";
    QTest::newRow("reduced, hardness") << "redEmodInputRB"
                                       << "hardnessInputRB";
  }
  void resultRowsFollowTheirRadioButtons() {
    QFETCH(QString, modulus);
    QFETCH(QString, contact);
    TFixture f;
    TForm1& w = f.start();
    // Go through a different state first, so that every row changes at least once.
    w.redEmodInputRB->click();
    w.contactRadiusInputRB->click();
    w.effEmodInputRB->click();
    w.contactAreaInputRB->click();
    const std::map<QString, QRadioButton*> radios = {
        {"effEmodInputRB", w.effEmodInputRB},
        {"redEmodInputRB", w.redEmodInputRB},
        {"hardnessInputRB", w.hardnessInputRB},
        {"contactAreaInputRB", w.contactAreaInputRB},
        {"contactRadiusInputRB", w.contactRadiusInputRB}};
    radios.at(modulus)->click();
    radios.at(contact)->click();
    const struct {
      QRadioButton* radio;
      QWidget* number;
      QWidget* unit;
      QWidget* column;
    } rows[] = {{w.effEmodInputRB, w.effEmodInputBox, w.effEmodUnitBox, w.effEmodColumnSpinBox},
                {w.redEmodInputRB, w.redEmodInputBox, w.redEmodUnitBox, w.redEmodColumnSpinBox},
                {w.hardnessInputRB, w.hardnessInputBox, w.hardnessUnitBox, w.hardnessColumnSpinBox},
                {w.contactAreaInputRB, w.contactAreaInputBox, w.contactAreaUnitBox,
                 w.contactAreaColumnSpinBox},
                {w.contactRadiusInputRB, w.contactRadiusInputBox, w.contactRadiusUnitBox,
                 w.contactRadiusColumnSpinBox}};
    for (const auto& row : rows) {
      // One modulus row and one contact row are chosen, so two of the five rows are in use. Number
      // and unit are enabled only there, while the column boxes stay enabled in every row.
      const bool chosen = row.radio == radios.at(modulus) || row.radio == radios.at(contact);
      QCOMPARE(row.radio->isChecked(), chosen);
      QCOMPARE(row.number->isEnabled(), chosen);
      QCOMPARE(row.unit->isEnabled(), chosen);
      QVERIFY(row.column->isEnabled());
    }
    // The conversion modes read the choice through this access object, so it must agree with the
    // buttons on the screen.
    QCOMPARE(w.inputAccess()->isReducedModulusInput(), modulus == "redEmodInputRB");
    QCOMPARE(w.inputAccess()->isContactAreaInput(), contact == "contactAreaInputRB");
  }

  void captionShowsTheVersion() {
    TFixture f;
    TForm1& w = f.start();
    // The expected version is a string literal from the build, joined to the text at compile time,
    // so a new version needs no change here.
    QCOMPARE(w.windowTitle(), QStringLiteral("UVO Kurvato v " KVT_EXPECTED_VERSION));
  }

  void loadThroughTheWindowWritesAndDrawsTheCurve() {
    TFixture f;
    const QString input = f.path("indent.txt");
    writeText(input, indentationFixture());
    TForm1& w = f.start();
    fillIndentationPanel(w);
    // The answer has to be set before the click, because the dialog opens and returns within it.
    f.dialog->answerSelection({input.toStdString()});

    w.Button1->click();
    QVERIFY2(f.errors->numbers().empty(),
             f.errors->texts().empty() ? "" : f.errors->texts().front().c_str());
    QVERIFY(f.failures.empty());
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    QCOMPARE(f.dialog->defaultExtension(), std::string(".txt"));

    // The curve file lies beside the input and keeps its base name: indent.txt gives indent.qvop.
    const QString written = readText(f.path("indent.qvop"));
    QVERIFY(written.contains("[curve]"));
    QVERIFY(written.contains("[indenter]"));
    QVERIFY(written.contains("point_count=7"));  // the all-zero first point is cleaned away

    // Brings the chart up to date before its plot is read, so the checks do not depend on a later
    // repaint.
    w.chart()->updateNow();
    QCustomPlot* plot = w.chart()->plot();
    QCOMPARE(plot->plottableCount(), 1);
    // It has to be a QCPCurve. A QCPGraph sorts its points by key, which would mix the unloading
    // branch, where the depth falls again, into the loading branch.
    auto* curve = qobject_cast<QCPCurve*>(plot->plottable(0));
    QVERIFY(curve != nullptr);
    QCOMPARE(curve->name(), QStringLiteral("indent.qvop"));
    QCOMPARE(curve->data()->size(), 7);
    // Points stay in measurement order: depth rises while loading, falls while unloading.
    auto it = curve->data()->constBegin();
    // Points 2 and 3 lie on the loading branch, points 4 and 5 on the unloading branch, counted
    // from 0.
    QVERIFY((it + 3)->key > (it + 2)->key);
    QVERIFY((it + 5)->key < (it + 4)->key);
    QVERIFY(!plot->xAxis->label().isEmpty());

    // A cancelled second load leaves the chart and the file as they are.
    f.dialog->answerCancel();
    w.Button1->click();
    // The earlier curve is still there, so the chart may be cleared only once files have been
    // chosen.
    QCOMPARE(plot->plottableCount(), 1);
    QCOMPARE(readText(f.path("indent.qvop")), written);
    QVERIFY(f.errors->numbers().empty());
  }

  void scratchLoadFollowsTheDrawMode() {
    TFixture f;
    const QString input = f.path("scratch.txt");
    writeText(input, QStringLiteral("Fn;Ft;Pd;X;Ps\n0;0;0;0;0\n1.5;0.25;12.5;10;2.5\n"
                                    "3;0.5;25;20;5\n4.5;0.75;37.5;30;7.5\n"));
    TForm1& w = f.start();
    w.measScrRB->click();
    // No mode button was clicked: choosing the scratch type alone brings up its default mode,
    // single text.
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchText));
    fillScratchPanel(w);
    f.dialog->answerSelection({input.toStdString()});
    w.Button1->click();
    QVERIFY2(f.errors->numbers().empty(),
             f.errors->texts().empty() ? "" : f.errors->texts().front().c_str());
    QVERIFY(QFile::exists(f.path("scratch.qvskq")));
    w.chart()->updateNow();
    QCustomPlot* plot = w.chart()->plot();
    // The title is kept instead of being written out here, as the test only asks whether it
    // changes and comes back.
    const QString normalTitle = plot->yAxis->label();
    // Only the draw mode changes and Button1 is not clicked again, so the loaded points must be
    // enough to draw another quantity.
    w.RadioButton3->click();
    w.chart()->updateNow();
    QVERIFY(plot->yAxis->label() != normalTitle);
    w.RadioButton1->click();
    w.chart()->updateNow();
    QCOMPARE(plot->yAxis->label(), normalTitle);
  }

  // Each conversion shows exactly its own curves: after an indentation load a scratch load
  // leaves only the scratch curve on the chart (and in the legend), and the way back too.
  void eachConversionShowsOnlyItsOwnCurves() {
    TFixture f;
    const QString indent = f.path("indent.txt");
    writeText(indent, indentationFixture());
    const QString scratch = f.path("scratch.txt");
    writeText(scratch, scratchFixture());
    TForm1& w = f.start();
    fillIndentationPanel(w);
    f.dialog->answerSelection({indent.toStdString()});
    w.Button1->click();
    w.measScrRB->click();
    // Load and depth columns share their boxes between both types, so the panel is filled anew
    // after every change of type; the same holds for the way back below.
    fillScratchPanel(w);
    f.dialog->answerSelection({scratch.toStdString()});
    w.Button1->click();
    QVERIFY2(f.errors->numbers().empty(),
             f.errors->texts().empty() ? "" : f.errors->texts().front().c_str());
    w.chart()->updateNow();

    auto shownNames = [&w] { return test::shownCurveNames(w); };
    QCOMPARE(shownNames(), QStringList{"scratch.qvskq"});
    // The legend is counted separately, because a hidden curve could still leave its entry there.
    QCOMPARE(w.chart()->legendList()->count(), 1);
    QVERIFY(w.chart()->plot()->yAxis->label().startsWith("scratch normal load"));

    // A draw mode click in indentation mode after an indentation load brings nothing back.
    w.measIndRB->click();
    fillIndentationPanel(w);
    f.dialog->answerSelection({indent.toStdString()});
    w.Button1->click();
    QVERIFY(f.errors->numbers().empty());
    // The button chooses among the scratch quantities. With an indentation curve on the chart it
    // must neither change the axis title nor show the earlier scratch curve again.
    w.RadioButton2->click();
    w.chart()->updateNow();
    QCOMPARE(shownNames(), QStringList{"indent.qvop"});
    QVERIFY(w.chart()->plot()->yAxis->label().startsWith("indentation load"));
  }

  // After a conversion the status line names the count and the folder, the folder opens from
  // it, warnings go to a non-modal list, and the folder is remembered for the next start.
  void conversionReportsFilesFolderAndWarnings() {
    TFixture f;
    // The files go into a folder of their own, so the folder's name can be told from that of the
    // settings folder. The last checks search the settings file for it.
    QVERIFY(QDir(f.dir.path()).mkdir("run"));
    const QString input = f.path("run/indent.txt");
    writeText(input, indentationFixture());
    // The load's title names µN where the panel chooses mN: the conversion warns of it.
    writeText(f.path("run/titled.txt"), indentationFixture().replace("Load (mN)", "Load (µN)"));
    f.dialog->answerSelection({f.path("run/titled.txt").toStdString()});
    TForm1& w = f.start();
    QVERIFY(w.statusText().isEmpty());
    QVERIFY(w.lastOutputFolder().isEmpty());
    fillIndentationPanel(w);
    w.Button1->click();
    QVERIFY(f.errors->numbers().empty());

    // The status line shows paths with the separators of the platform, so the expected path is
    // converted in the same way.
    const QString folder = QDir::toNativeSeparators(f.path("run"));
    QCOMPARE(w.statusText(), QStringLiteral("1 curve file written to ") + folder);
    QCOMPARE(w.lastWarnings().size(), 1);
    // The warning must name both the file and the unit found in its title, so the user can see
    // which setting to correct.
    QVERIFY2(w.lastWarnings().front().contains("titled.txt") &&
                 w.lastWarnings().front().contains(QStringLiteral("µN")),
             qPrintable(w.lastWarnings().front()));
    // The list is part of the window, below the chart, not a box of its own.
    QVERIFY(!w.warningsPanel()->isHidden());
    QVERIFY(w.warningsPanel()->window() == &w);
    QVERIFY(w.chartSplitter()->isAncestorOf(w.warningsPanel()));
    {
      // The block ends the recorder's life right after the one call it is there for.
      test::TOpenedUrls urls;
      w.openOutputFolder();
      QCOMPARE(urls.opened.size(), std::size_t(1));
      QCOMPARE(QDir::toNativeSeparators(QString::fromStdString(urls.opened[0].first)), folder);
    }

    // A conversion without warnings empties the list.
    f.dialog = test::TScriptedOpenDialog::selecting({input.toStdString()});
    // The first window goes before the second starts, so the folder can only come from disk.
    // FormClose() was not called on it, so remembering the folder must not depend on an orderly
    // close.
    f.window.reset();
    TForm1& again = f.start();
    QCOMPARE(again.state().lastFolder(), f.path("run"));  // kept across restarts
    fillIndentationPanel(again);
    again.Button1->click();
    // The second input has matching titles. The list must be empty and its panel hidden, so that
    // an empty box takes no room from the chart.
    QVERIFY(again.lastWarnings().isEmpty());
    QVERIFY(again.warningsPanel()->isHidden());
    QVERIFY(again.statusText().startsWith("1 curve file written to "));
    // kvt.ini keeps only its own keys: the folder lives in the state file.
    QVERIFY(again.FormClose());
    QVERIFY(!readText(f.path("kvt.ini")).contains("run"));
    QVERIFY(readText(f.path("state.ini")).contains("last_folder"));
  }

  void curveFileThatCannotBeWrittenGivesOneBoxAndTheWindowGoesOn() {
    TFixture f;
    const QString input = f.path("indent.txt");
    writeText(input, indentationFixture());
    QVERIFY(QDir(f.dir.path()).mkdir("indent.qvop"));  // a folder in the way
    TForm1& w = f.start();
    fillIndentationPanel(w);
    f.dialog->answerSelection({input.toStdString()});

    w.Button1->click();
    // This box is recorded apart from the numbered input errors, which must stay empty: the input
    // was fine, only the writing failed.
    QCOMPARE(f.failures.size(), std::size_t(1));
    // Worded as the write failure it is, naming the file.
    QVERIFY2(f.failures[0].find("cannot write '" + f.path("indent.qvop").toStdString() + "'") !=
                 std::string::npos,
             f.failures[0].c_str());
    QVERIFY2(f.failures[0].find("cannot read") == std::string::npos, f.failures[0].c_str());
    QVERIFY(f.errors->numbers().empty());
    // The curve had been converted but is not drawn, since the chart shows only what was written.
    QCOMPARE(w.chart()->plot()->plottableCount(), 0);
    QVERIFY(QFileInfo(f.path("indent.qvop")).isDir());

    // The window goes on: with the folder gone, the same load succeeds.
    QVERIFY(QDir(f.path("indent.qvop")).removeRecursively());
    // The dialog still gives the same answer, so the click repeats the same load. The failure
    // count stays at 1 because the recorder is not emptied in between.
    w.Button1->click();
    QCOMPARE(f.failures.size(), std::size_t(1));
    QVERIFY(QFileInfo(f.path("indent.qvop")).isFile());
    w.chart()->updateNow();
    QCOMPARE(w.chart()->plot()->plottableCount(), 1);
  }

  // File > Quit (Ctrl+Q) closes the window as its close button does, saving the panel.
  void quitClosesTheWindowAndSavesThePanel() {
    TFixture f;
    TForm1& w = f.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.sampleNyInputBox->setValue(0.25);
    QAction* quit = nullptr;
    for (QAction* menu : w.menuBar()->actions())
      if (menu->menu() != nullptr && menu->text() == QStringLiteral("&File"))
        for (QAction* a : menu->menu()->actions())
          if (a->text() == QStringLiteral("&Quit")) quit = a;
    QVERIFY(quit != nullptr);
    QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(readText(f.path("kvt.ini")).contains("sample_ny=0.25"));
  }

  // "kurvato FILE..." and the desktop file's %F: the arguments that name files, made absolute.
  void commandLineFilesAreTheArgumentsThatAreNoOptions() {
    const QString cwd = QDir::currentPath();
    const struct {
      QStringList arguments;
      std::vector<std::string> files;
    } cases[] = {
        {{"kurvato"}, {}},
        {{"kurvato", "/data/a.txt", "b.xlsx"},
         {"/data/a.txt", QDir(cwd).filePath("b.xlsx").toStdString()}},
        {{"kurvato", "--unknown", "/data/a.txt"}, {"/data/a.txt"}},
        {{"kurvato", "--", "-odd name.txt"}, {QDir(cwd).filePath("-odd name.txt").toStdString()}},
    };
    for (const auto& c : cases) QCOMPARE(inputFilesOfArguments(c.arguments), c.files);
  }

  void helpMenuOpensMail() {
    TFixture f;
    // Has to exist before the actions are triggered, as it catches the links instead of a mail
    // program. Entries come in the order of the triggers.
    test::TOpenedUrls urls;
    TForm1& w = f.start();
    w.MenuItemAddFormat->trigger();
    w.MenuItemReportBug->trigger();
    QCOMPARE(urls.opened.size(), std::size_t(2));
    QVERIFY(
        QString::fromStdString(urls.opened[0].first).contains("?subject=KVT format report&body="));
    QVERIFY(QString::fromStdString(urls.opened[1].first).contains("?subject=KVT bug report&body="));
  }

  // The manual (docs/ of the working folder) and the release notes (the working folder) open
  // in non-modal viewers of the program, with no desktop program involved; without the file a
  // box names it and no viewer opens.
  void documentsOpenInTheProgram_data() {
    // Actions and viewers are given by name, because the window that owns them is not there yet.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("viewer");
    QTest::newRow("user manual") << "MenuItemHandbook"
                                 << "docs/manual.md"
                                 << "manual";
    QTest::newRow("release notes") << "MenuItemRelease"
                                   << "release.md"
                                   << "releaseNotes";
  }
  void documentsOpenInTheProgram() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, viewer);
    TFixture f;
    test::TOpenedUrls urls;
    TForm1& w = f.start();
    QAction* item = action == "MenuItemHandbook" ? w.MenuItemHandbook : w.MenuItemRelease;
    // Asks the window anew at each call, since there is no viewer before the first document is
    // opened.
    auto viewerOf = [&w, &viewer] {
      return viewer == "manual" ? w.manualViewer() : w.releaseNotesViewer();
    };
    item->trigger();
    QCOMPARE(f.failures.size(), std::size_t(1));
    // The box is searched for the bare file name, manual.md for docs/manual.md, so the test does
    // not depend on how the folders are listed.
    QVERIFY2(f.failures[0].find(QFileInfo(file).fileName().toStdString()) != std::string::npos,
             f.failures[0].c_str());
    QVERIFY(viewerOf() == nullptr);

    writeText(f.path(file), "# Document title\n\nConvert one measurement.\n");
    // The same window is used again without a restart, so the document has to be looked for at
    // each trigger and not once at start-up.
    item->trigger();
    QCOMPARE(f.failures.size(), std::size_t(1));
    QVERIFY(viewerOf() != nullptr);
    QVERIFY(viewerOf()->isVisible());
    QVERIFY(!viewerOf()->isModal());
    // The text widget is found by its object name, the viewer's name followed by "Text", for
    // example manualText. Renaming it in the window breaks this lookup.
    auto* text = viewerOf()->findChild<QTextBrowser*>(viewer + "Text");
    QVERIFY(text != nullptr);
    QVERIFY(text->toPlainText().contains("Document title"));
    QVERIFY(urls.opened.empty());
  }

  // When no program takes a link or mail, a box says so and offers the address.
  void linksThatNoProgramOpensOfferTheAddress() {
    TFixture f;
    test::TOpenedUrls urls;
    // The recorder still notes each link but reports that nothing took it, which stands for a
    // desktop without a mail program.
    urls.succeed = false;
    std::vector<std::pair<std::string, std::string>> offered;
    TFormServices services = f.services();
    services.showOpenFailure = [&offered](const std::string& aWhat, const std::string& aAddress) {
      offered.emplace_back(aWhat, aAddress);
    };
    TForm1& w = f.start(services);
    const struct {
      QAction* action;
      QString address;
    } cases[] = {
        {w.MenuItemAddFormat, QString::fromLatin1(build::kFormatRequestEmail)},
        {w.MenuItemReportBug, QString::fromLatin1(build::kBugReportEmail)},
    };
    for (const auto& c : cases) {
      // Emptied for each action, so the count of one belongs to this action alone.
      offered.clear();
      c.action->trigger();
      QCOMPARE(offered.size(), std::size_t(1));
      // Only the bare address is offered, without the mailto prefix, subject and body, so it can
      // be pasted into any mail program.
      QCOMPARE(QString::fromStdString(offered[0].second), c.address);
      QVERIFY(!offered[0].first.empty());
    }
    // A program that takes them: no box.
    urls.succeed = true;
    offered.clear();
    for (const auto& c : cases) c.action->trigger();
    QVERIFY(offered.empty());
  }

  // "Open folder" of the status line: when no program opens the folder, a box names it (and
  // offers it to copy); a program that opens it gives no box.
  void outputFolderThatNoProgramOpensIsNamed() {
    TFixture f;
    const QString input = f.path("indent.txt");
    writeText(input, indentationFixture());
    test::TOpenedUrls urls;
    std::vector<std::pair<std::string, std::string>> offered;
    TFormServices services = f.services();
    services.showOpenFailure = [&offered](const std::string& aWhat, const std::string& aAddress) {
      offered.emplace_back(aWhat, aAddress);
    };
    TForm1& w = f.start(services);
    fillIndentationPanel(w);
    f.dialog->answerSelection({input.toStdString()});
    // A conversion has to come first, because the window knows no output folder before one has
    // written a file.
    w.Button1->click();
    QVERIFY(QFile::exists(f.path("indent.qvop")));
    const QString folder = QDir::toNativeSeparators(f.dir.path());
    QCOMPARE(w.lastOutputFolder(), folder);

    urls.succeed = false;
    w.openOutputFolder();
    QCOMPARE(offered.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(offered[0].second), folder);
    QVERIFY(QString::fromStdString(offered[0].first).contains("folder"));
    // The failed attempt is counted as well. After the second call there are two attempts but
    // still one box, so the success added none.
    QCOMPARE(urls.opened.size(), std::size_t(1));

    urls.succeed = true;
    w.openOutputFolder();
    QCOMPARE(offered.size(), std::size_t(1));
    QCOMPARE(urls.opened.size(), std::size_t(2));
  }

  void aboutNamesVersionAndLicences() {
    TFixture f;
    std::vector<std::string> shown;
    TFormServices services = f.services();
    services.showInformation = [&shown](const std::string&, const std::string& aText) {
      shown.push_back(aText);
    };
    f.start(services);
    f.window->MenuItemAbout->trigger();
    QCOMPARE(shown.size(), std::size_t(1));
    const QString text = QString::fromStdString(shown[0]);
    for (const char* part :
         {"v " KVT_EXPECTED_VERSION, "GPL-3.0-or-later", "Qt", "LGPL-3.0", "QCustomPlot", "GPL-3.0",
          "libzip", "BSD-3-Clause", "libdeflate", "utf8proc", "expat", "MIT"})
      QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    QVERIFY(!text.contains(QStringLiteral("{fmt}")));  // not linked
  }

  // The window opens small enough for a title bar and a panel on a 1366 x 768 screen at 100 %
  // and a 1080p screen at 150 % (run once more at 150 % by a second test registration), and
  // its smallest size fits as well.
  void windowOpensWithinTheScreenBudget() {
    TFixture f;
    TForm1& w = f.start();
    const double scale = w.devicePixelRatioF();
    // Both budgets leave 80 pixels of the screen's height for title bar and panel: 768 less 688,
    // and 1080 less 1000. The limit of 1.25 lies between the two scales the test is run with.
    const QSize budget = scale > 1.25 ? QSize(1920, 1000) : QSize(1366, 688);
    // Widget sizes are in logical pixels while the budget is in device pixels. At 150 % a width of
    // 1024 takes 1536 pixels of the screen.
    const QSize opened(qRound(w.width() * scale), qRound(w.height() * scale));
    QVERIFY2(
        opened.width() <= budget.width() && opened.height() <= budget.height(),
        qPrintable(
            QStringLiteral("%1 x %2 at %3").arg(opened.width()).arg(opened.height()).arg(scale)));
    const QSize smallest = w.minimumSizeHint() * scale;
    QVERIFY(smallest.width() <= budget.width() && smallest.height() <= budget.height());
    QVERIFY(w.width() >= w.minimumSizeHint().width());
    QVERIFY(w.height() >= w.minimumSizeHint().height());
    // Writes the measured size to the log, so a slow growth towards the budget can be seen while
    // the test still passes.
    qInfo("window opens at %d x %d device pixels (scale %.2f)", opened.width(), opened.height(),
          scale);
  }

  // On a 1366 x 768 screen the warnings of a conversion, however many, stay inside the window's
  // height and leave the chart a sensible height; the panel above the chart can be dragged
  // smaller (or closed) to give the chart more room.
  void warningsAndChartShareTheWindowOnASmallScreen_data() {
    // One file checks that a short list works, and forty give 80 warnings, far more than fit below
    // the chart without scrolling.
    QTest::addColumn<int>("files");
    QTest::newRow("one file") << 1;
    QTest::newRow("many files") << 40;
  }
  void warningsAndChartShareTheWindowOnASmallScreen() {
    QFETCH(int, files);
    TFixture f;
    // Titles in µN and µm where the panel chooses mN and nm: two warnings per file.
    const QString text = indentationFixture()
                             .replace("Load (mN)", QStringLiteral("Load (µN)"))
                             .replace("Depth (nm)", QStringLiteral("Depth (µm)"));
    TForm1& w = f.start();
    fillIndentationPanel(w);
    // Goes past the file dialog and hands over each file with the panel values it is to be
    // converted with.
    std::vector<TPreviewConversion> conversions;
    for (int i = 0; i < files; ++i) {
      const QString input = f.path(QStringLiteral("indent%1.txt").arg(i));
      writeText(input, text);
      conversions.push_back({input.toStdString(), w.panelValues()});
    }
    const QSize screen(1366, 768);
    // The size is set before the conversion, so the warnings have to find room in a window that is
    // already full and may not make it grow.
    w.resize(screen);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.requestConversions(conversions), static_cast<std::size_t>(files));
    // The warnings panel appears during the conversion, and layouts settle through events, so
    // these must be handled before sizes are read.
    QCoreApplication::processEvents();
    QCOMPARE(w.lastWarnings().size(), 2 * files);
    QVERIFY(w.warningsPanel()->isVisible());

    // The minimum size is checked next as well: if the list raised it above the screen's height,
    // the window would be forced to grow.
    QVERIFY2(w.height() <= screen.height(), qPrintable(QString::number(w.height())));
    QVERIFY2(w.minimumSizeHint().height() <= screen.height(),
             qPrintable(QString::number(w.minimumSizeHint().height())));
    QVERIFY2(w.chartHolder()->height() >= kChartMinimumHeight,
             qPrintable(QString::number(w.chartHolder()->height())));
    // The list and the chart do not overlap: the list lies below the chart, inside the window.
    const QRect chart(w.chartHolder()->mapTo(&w, QPoint(0, 0)), w.chartHolder()->size());
    // Both rectangles are moved into the window's coordinates, as the widgets' own positions are
    // relative to different parents.
    const QRect list(w.warningsPanel()->mapTo(&w, QPoint(0, 0)), w.warningsPanel()->size());
    QVERIFY(list.top() >= chart.bottom());
    // The bottom of a rectangle is its last row, so in a window 768 high a list that reaches the
    // edge ends at 767.
    QVERIFY(list.bottom() < w.height());

    // Closing the panel through the splitter gives its room to the chart.
    const int before = w.chartHolder()->height();
    QSplitter* splitter = w.panelSplitter();
    // Size 0 closes the upper part, and the full height is offered to the lower one.
    splitter->setSizes({0, splitter->height()});
    QCoreApplication::processEvents();
    // The gain must exceed 150 pixels, so that a small shift of the layout does not pass as a
    // closed panel.
    QVERIFY2(w.chartHolder()->height() > before + 150,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(w.chartHolder()->height())));
    QVERIFY(w.height() <= screen.height());
  }

  // Every caption fits its control at the smallest window size, in every mode, and the three
  // group boxes fit the panel. Run once more at 150 % scaling by a second test registration.
  void captionsAreNotClipped() {
    TFixture f;
    TForm1& w = f.start();
    // Takes the larger of the two sizes in each direction, so the window is at least 1024 x 612
    // and never below its own minimum.
    w.resize(w.minimumSizeHint().expandedTo(QSize(1024, 612)));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int index = 0; index < static_cast<int>(modeTable().size()); ++index) {
      QRadioButton* button = w.modeRadioButtons().at(static_cast<std::size_t>(index));
      (modeInfo(index).type == TMeasurementType::indentation ? w.measIndRB : w.measScrRB)->click();
      button->click();
      // The mode change shows, hides and moves controls, so the layout must be finished before
      // anything is measured.
      QCoreApplication::processEvents();
      for (QLabel* label : w.findChildren<QLabel*>()) {
        // Controls of other modes are hidden, some only through their group box, and may have
        // sizes that were never laid out. So parents are asked as well.
        if (!onScreen(label) || label->text().isEmpty()) continue;
        const QString what = QStringLiteral("mode %1: \"%2\"").arg(index).arg(label->text());
        const QFontMetrics fm = label->fontMetrics();
        if (label->wordWrap()) {
          // Wrapped text is given the label's width and a height of 10000, which acts as no limit.
          // The height it then needs is compared with the label's height; for a single line only
          // the width matters.
          const QRect need =
              fm.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
          QVERIFY2(need.height() <= label->height(), qPrintable(what));
        } else {
          QVERIFY2(fm.horizontalAdvance(label->text()) <= label->width(), qPrintable(what));
        }
      }
      for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (!onScreen(b) || b->text().isEmpty()) continue;
        // The size hint is used instead of the text width, as it also counts the frame or the
        // round or square indicator beside the text.
        QVERIFY2(b->sizeHint().width() <= b->width(),
                 qPrintable(QStringLiteral("mode %1: \"%2\"").arg(index).arg(b->text())));
      }
      for (QGroupBox* g : w.findChildren<QGroupBox*>()) {
        if (!onScreen(g)) continue;
        // The 16 pixels stand for the room the frame takes beside the title.
        QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) + 16 <= g->width(),
                 qPrintable(g->title()));
        const QRect inParent = g->geometry();
        // A widget's geometry is relative to its parent, so it is compared with the parent's own
        // rectangle, which starts at 0, 0.
        QVERIFY2(g->parentWidget()->rect().contains(inParent), qPrintable(g->title()));
        // Only direct children have positions relative to this group box; deeper ones would be
        // measured against the wrong origin.
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (onScreen(child))
            QVERIFY2(g->rect().contains(child->geometry()),
                     qPrintable(g->title() + ": " + child->metaObject()->className()));
        }
      }
    }
  }
};

// Hands out a test object without a Qt parent, so the caller owns it; the moc file below is needed
// because the class is declared in this source file.
QObject* createMainWindowTest() { return new TestMainWindow; }

#include "mainWindowTest.moc"
