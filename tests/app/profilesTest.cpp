// SPDX-License-Identifier: GPL-3.0-or-later
// Panel profiles (saved, loaded, shipped, hostile names), the recent-files menu, the tooltips
// that name the settings keys, and the panel groups sharing the window's width.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <map>
#include <set>

#include "app/appState.h"
#include "app/kurvatoMain.h"
#include "app/panelWidgets.h"
#include "app/previewDialog.h"
#include "app/profiles.h"
#include "app/profilesMenu.h"
#include "app/recentFilesMenu.h"
#include "app/recorders.h"
#include "curvefiles/iniFileCreator.h"
#include "model/exceptions.h"
#include "modes/modeTable.h"
#include "modes/panelSettings.h"
#include "support/scriptedOpenDialog.h"
#include "support/windowFixture.h"

using namespace kvt;

namespace {

QString readText(const QString& aPath) { return test::readTextFile(aPath); }

void writeText(const QString& aPath, const QByteArray& aBytes) {
  QVERIFY(test::writeTextFile(aPath, aBytes));
}

// Every file below aFolder, relative to it.
QStringList filesBelow(const QString& aFolder) {
  QStringList files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(aFolder).relativeFilePath(it.next());
  files.sort();
  return files;
}

// The values as the settings file holds them (every key), to compare two sets of values.
QString settingsText(const TPanelValues& aValues, const QString& aFile) {
  QFile::remove(aFile);
  savePanelSettings(aFile.toStdString(), aValues);
  return readText(aFile);
}

// Panel values far from the defaults: every kind of key, a scratch series mode.
TPanelValues unusualValues() {
  TPanelValues v;
  v.effEmod = 71.5, v.redEmod = 80, v.hardness = 2.25, v.contactRadius = 3, v.contactArea = 4;
  v.effEmodUnit = 2, v.hardnessUnit = 0, v.contactAreaUnit = 3;
  v.effEmodColumn = 4, v.hardnessColumn = 5, v.xPosColumn = 12, v.yPosColumn = 7;
  v.indenterEmod = 1141, v.indenterNy = 0.07, v.sampleNy = 0.3, v.xPos = -12.5, v.yPos = 3;
  v.indenterEmodUnit = 1, v.xPosUnit = 3, v.yPosUnit = 0;
  v.loadColumn = 6, v.depthColumn = 14, v.timeColumn = 9, v.lateralLoadColumn = 2;
  v.postScanColumn = 11, v.pathColumn = 3;
  v.loadDimension = 4, v.depthDimension = 2, v.timeDimension = 2, v.lateralLoadDimension = 0;
  v.postScanDimension = 3, v.pathDimension = 1;
  v.measurementIndentation = false, v.measurementScratch = true;
  v.modeIndSingleText = false, v.modeIndSingleQvf = true;
  v.modeScrSingleText = false, v.modeScrSeriesExcel = true;
  return v;
}

}  // namespace

class TestProfiles : public QObject {
  Q_OBJECT

 private:
  // The window fixture with the profile folder and the state file in "config"; profile names
  // come from a queue (empty: cancelled), questions are answered by `agree`.
  struct TFixture : test::TWindowFixture {
    std::deque<std::string> names;
    std::vector<std::string> questions;
    bool agree = true;

    QString profiles() const { return path("config/profiles"); }
    TForm1& start() {
      TFormServices s = services();
      s.stateFile = path("config/state.ini").toStdString();
      s.profilesFolder = profiles().toStdString();
      s.askProfileName = [this](const std::string&) {
        if (names.empty()) return std::string();
        std::string name = names.front();
        names.pop_front();
        return name;
      };
      s.confirm = [this](const std::string& aQuestion) {
        questions.push_back(aQuestion);
        return agree;
      };
      return TWindowFixture::start(s);
    }
    QAction* profileAction(const QString& aName, bool aShipped) {
      window->profilesMenu()->rebuild();
      for (QAction* a : window->profilesMenu()->profileActions())
        if (a->text() == aName && a->property("shipped").toBool() == aShipped) return a;
      return nullptr;
    }
  };

 private slots:
  // Saving the panel as a profile and loading it again gives the same panel, mode included;
  // the file holds exactly the keys of the settings file.
  void savedProfileLoadsTheSamePanel() {
    TFixture f;
    TForm1& w = f.start();
    const TPanelValues saved = unusualValues();
    w.applyPanelValues(saved);
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchSeriesExcel));
    f.names = {"Steel run 2"};
    w.profilesMenu()->saveAction()->trigger();
    QVERIFY(f.failures.empty());
    const QString file = QDir(f.profiles()).filePath("Steel run 2.ini");
    QVERIFY(QFile::exists(file));
    auto ini = createIniFile(file.toStdString());
    ini->setActiveSection(kSettingsSection);
    std::vector<std::string> tableKeys;
    for (const TSettingInfo& info : panelSettingTable()) tableKeys.push_back(info.key);
    QCOMPARE(ini->getSectionKeys(), tableKeys);

    w.applyPanelValues(TPanelValues());
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentText));
    QAction* load = f.profileAction("Steel run 2", false);
    QVERIFY(load != nullptr);
    load->trigger();
    QVERIFY(f.failures.empty());
    QCOMPARE(settingsText(w.panelValues(), f.path("a.ini")), settingsText(saved, f.path("b.ini")));
    QVERIFY(w.measScrRB->isChecked());
    QVERIFY(w.typeSeriesScratchExcelRB->isChecked());
    QCOMPARE(w.activeMode(), w.modes().at(kModeScratchSeriesExcel));

    // Saving under the same name asks first; refused, nothing changes, and another name can be
    // given; deleting asks too.
    w.loadColumnSpinBox->setValue(2);
    f.agree = false;
    f.names = {"Steel run 2", ""};
    QVERIFY(!w.profilesMenu()->saveAs());
    QCOMPARE(f.questions.size(), std::size_t(1));
    QVERIFY(f.questions[0].find("Replace") != std::string::npos);
    QCOMPARE(loadPanelSettings(file.toStdString()).loadColumn, 6);
    f.agree = true;
    f.names = {"Steel run 2"};
    QVERIFY(w.profilesMenu()->saveAs());
    QCOMPARE(loadPanelSettings(file.toStdString()).loadColumn, 2);
    w.profilesMenu()->rebuild();
    QCOMPARE(w.profilesMenu()->deleteMenu()->actions().size(), 1);
    w.profilesMenu()->deleteMenu()->actions().front()->trigger();
    QVERIFY(!QFile::exists(file));
    QVERIFY(f.profileAction("Steel run 2", false) == nullptr);
    QVERIFY(!w.profilesMenu()->deleteMenu()->isEnabled());
  }

  void hostileNamesStayInsideTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../outside";
    QTest::newRow("parent only") << "..";
    QTest::newRow("deep parent") << "a/../../outside";
    QTest::newRow("backslash parent") << "..\\outside";
    QTest::newRow("absolute") << "/tmp/outside";
    QTest::newRow("sub folder") << "sub/name";
    QTest::newRow("hidden") << ".hidden";
    QTest::newRow("drive") << "C:outside";
    QTest::newRow("line break") << "two\nlines";
    QTest::newRow("tab") << "a\tb";
    QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("escape") << "a\x1b[2Jb";
    QTest::newRow("bidi override") << QString::fromUtf16(u"abc\u202Eini.exe");
    QTest::newRow("wildcard") << "a*b";
    QTest::newRow("trailing dot") << "name.";
    QTest::newRow("too long") << QString(65, QLatin1Char('x'));
  }

  // A name that could write beside or outside the profile folder is refused with a reason;
  // nothing is written anywhere.
  void hostileNamesStayInsideTheFolder() {
    QFETCH(QString, name);
    TFixture f;
    TForm1& w = f.start();
    const QStringList before = filesBelow(f.dir.path());
    f.names = {name.toStdString(), ""};  // the hostile name, then cancel
    QVERIFY(!w.profilesMenu()->saveAs());
    QCOMPARE(f.failures.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(f.failures[0]).startsWith("The profile was not saved."));
    QCOMPARE(filesBelow(f.dir.path()), before);
    QVERIFY(w.profilesMenu()->store().userProfilePath(name).isEmpty());
    QVERIFY_THROWS_EXCEPTION(FileError, w.profilesMenu()->store().save(name, w.panelValues()));
    QCOMPARE(filesBelow(f.dir.path()), before);
  }

  // Names with blanks, brackets and letters beyond ASCII are fine and stay in the folder.
  void ordinaryNamesAreKept() {
    TFixture f;
    TForm1& w = f.start();
    const QString name = QStringLiteral("Stahl (µN) – Ünïcode 2.0");
    f.names = {"  " + name.toStdString() + " "};
    QVERIFY(w.profilesMenu()->saveAs());
    QCOMPARE(filesBelow(f.profiles()), QStringList{name + ".ini"});
    QVERIFY(f.profileAction(name, false) != nullptr);
  }

  // Shipped profiles come from data/profiles of the working folder, are read-only in the list,
  // load only the keys they hold (the sample's values stay), and saving under their name makes
  // a user copy beside them.
  void shippedProfilesLoadTheirKeysAndStayReadOnly() {
    TFixture f;
    const QString shipped = f.path("data/profiles/family-txt.ini");
    writeText(shipped,
              "; a shipped profile\r\n[profile]\r\ndescription=Family text export\r\n"
              "[settings]\r\nmeasurement_indentation=1\r\nmode_ind_single_text=1\r\n"
              "load_column=3\r\nload_column_unit=3\r\ndepth_column=2\r\n"
              "post_scan_column=0\r\n");
    TForm1& w = f.start();
    // Also looked for beside the installed program and in the program's folder.
    const QStringList folders = w.profilesMenu()->store().shippedFolders();
    const QString program = QCoreApplication::applicationDirPath();
    QCOMPARE(folders, (QStringList{QDir::current().filePath("data/profiles"),
                                   QDir::cleanPath(program + "/../share/kurvato/profiles"),
                                   QDir(program).filePath("profiles")}));
    w.measScrRB->click();
    w.sampleNyInputBox->setValue(0.25);
    w.effEmodInputBox->setValue(99);
    QAction* action = f.profileAction("family-txt", true);
    QVERIFY(action != nullptr);
    QVERIFY(action->toolTip().startsWith("Family text export"));
    action->trigger();
    QVERIFY(f.failures.empty());
    QCOMPARE(w.loadColumnSpinBox->value(), 3);
    QCOMPARE(w.loadDimensionCB->currentIndex(), 3);
    QCOMPARE(w.depthColumnSpinBox->value(), 2);
    QCOMPARE(w.postScanColumnSpinBox->value(), kColumnNone);  // "none" reaches the panel
    QCOMPARE(w.postScanColumnSpinBox->text(), QStringLiteral("none"));
    QCOMPARE(w.panelValues().postScanColumn, kColumnNone);
    QCOMPARE(w.sampleNyInputBox->value(), 0.25);
    QCOMPARE(w.effEmodInputBox->value(), 99.0);
    QVERIFY(w.measIndRB->isChecked());
    QCOMPARE(w.activeMode(), w.modes().at(kModeIndentText));
    QVERIFY(w.profilesMenu()->deleteMenu()->actions().isEmpty());

    const QByteArray original = readText(shipped).toUtf8();
    f.names = {"family-txt"};
    QVERIFY(w.profilesMenu()->saveAs());
    QVERIFY(f.questions.empty());  // nothing of the user's is replaced
    QCOMPARE(readText(shipped).toUtf8(), original);
    QVERIFY(f.profileAction("family-txt", false) != nullptr);
    QVERIFY(f.profileAction("family-txt", true) != nullptr);
  }

  // A profile with bad values loads as the settings file would and names them; one that cannot
  // be read leaves the panel as it was.
  void badProfilesAreReported() {
    TFixture f;
    writeText(f.path("config/profiles/bad values.ini"),
              "[settings]\nload_column=99\nind_ny=0.9\nloadcolumn=2\n");
    writeText(f.path("config/profiles/binary.ini"),
              QByteArray("[settings]\nload_column=4\0\x01", 26));
    TForm1& w = f.start();
    f.profileAction("bad values", false)->trigger();
    QCOMPARE(w.loadColumnSpinBox->value(), kColumnMax);
    QCOMPARE(w.indenterNyInputBox->value(), kPoissonMax);
    QCOMPARE(f.failures.size(), std::size_t(1));
    for (const char* part : {"\"load_column\"", "\"ind_ny\"", "\"loadcolumn\""})
      QVERIFY2(f.failures[0].find(part) != std::string::npos, part);

    w.loadColumnSpinBox->setValue(5);
    f.profileAction("binary", false)->trigger();
    QCOMPARE(f.failures.size(), std::size_t(2));
    QVERIFY(f.failures[1].find("binary data") != std::string::npos);
    QCOMPARE(w.loadColumnSpinBox->value(), 5);
  }

  // "File > Recent files" lists the state's files most recent first, a missing one greyed;
  // choosing one opens its preview (no file dialog) and its Convert converts it; a conversion
  // puts its file first; "Clear list" empties it.
  void recentFilesListInOrderAndConvertTheChosenOne() {
    TFixture f;
    const QString a = f.path("a.txt");
    const QString b = f.path("b.txt");
    const QString gone = f.path("gone.txt");
    writeText(a, test::indentationTextFixture().toUtf8());
    writeText(b, test::indentationTextFixture().toUtf8());
    {
      TAppState state(f.path("config/state.ini"));
      for (const QString& file : {gone, a, b}) state.addRecentFile(file);
    }
    TForm1& w = f.start();
    test::fillIndentationPanel(w);
    TRecentFilesMenu* menu = w.recentFilesMenu();
    menu->rebuild();
    QList<QAction*> actions = menu->fileActions();
    QCOMPARE(actions.size(), 3);
    const QStringList order{b, a, gone};
    for (int i = 0; i < actions.size(); ++i) {
      QCOMPARE(actions[i]->property("recentFile").toString(), order[i]);
      QVERIFY(actions[i]->text().contains(QFileInfo(order[i]).fileName()));
      QCOMPARE(actions[i]->isEnabled(), i < 2);
    }

    actions[1]->trigger();  // a.txt: its preview, then Convert
    TPreviewDialog* d = w.previewDialog();
    QVERIFY(d != nullptr);
    QVERIFY(QTest::qWaitFor([d] { return !d->reading(); }, 20000));
    QCOMPARE(d->files(), std::vector<std::string>{a.toStdString()});
    d->convertButton()->click();
    QVERIFY2(f.errors->numbers().empty(),
             f.errors->texts().empty() ? "" : f.errors->texts().front().c_str());
    QCOMPARE(f.dialog->showCount(), std::size_t(0));
    QVERIFY(QFile::exists(f.path("a.qvop")));
    QVERIFY(!QFile::exists(f.path("b.qvop")));
    QCOMPARE(w.state().recentFiles(), (QStringList{a, b, gone}));

    // "load data" with the dialog: the chosen file comes first.
    f.dialog->answerSelection({b.toStdString()});
    w.Button1->click();
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    QCOMPARE(w.state().recentFiles(), (QStringList{b, a, gone}));

    menu->rebuild();
    menu->clearAction()->trigger();
    QVERIFY(w.state().recentFiles().isEmpty());
    menu->rebuild();
    QVERIFY(menu->fileActions().isEmpty());
    QVERIFY(!menu->clearAction()->isEnabled());
  }

  // A recent file whose conversion stops at the input checks leaves no answer behind: the
  // next "load data" asks the dialog; nothing is added to the list.
  void recentFileStoppedByChecksLeavesTheDialogAlone() {
    TFixture f;
    const QString a = f.path("a.txt");
    writeText(a, test::indentationTextFixture().toUtf8());
    TForm1& w = f.start();  // the defaults fail the checks
    w.convertFile(a.toStdString());
    QVERIFY(!f.errors->numbers().empty());
    QVERIFY(!QFile::exists(f.path("a.qvop")));
    QVERIFY(w.state().recentFiles().isEmpty());
    test::fillIndentationPanel(w);
    w.Button1->click();  // the dialog cancels
    QCOMPARE(f.dialog->showCount(), std::size_t(1));
    QVERIFY(!QFile::exists(f.path("a.qvop")));
  }

  // Every control bound to a settings key names the key and its range in its tooltip; every
  // key of the settings file has exactly one such control; the mark of a failed check puts its
  // reason in front and goes again.
  void tooltipsNameTheSettingsKeyAndRange() {
    TFixture f;
    TForm1& w = f.start();
    std::map<std::string, int> controlsOfKey;
    for (const auto& [widget, setting] : w.boundSettings()) {
      QVERIFY(widget != nullptr);
      const QString tip = widget->toolTip();
      QVERIFY2(!tip.isEmpty(), qPrintable(widget->objectName()));
      if (setting == nullptr) {
        QVERIFY(tip.contains("Not kept in kvt.ini"));
        continue;
      }
      ++controlsOfKey[setting->key];
      const QString what = QString::fromStdString(setting->key) + ": " + tip;
      QVERIFY2(tip.startsWith(QString::fromStdString(setting->key) + " in kvt.ini: "),
               qPrintable(what));
      QVERIFY2(tip.contains(QString::fromStdString(panelSettingRangeText(*setting))),
               qPrintable(what));
      if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(setting->maximum, double(combo->count() - 1));
        for (int i = 0; i < combo->count(); ++i)
          QVERIFY2(tip.contains(QStringLiteral("%1 %2").arg(i).arg(combo->itemText(i))),
                   qPrintable(what));
      }
      if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        QCOMPARE(double(spin->minimum()), setting->minimum);
        QCOMPARE(double(spin->maximum()), setting->maximum);
        QCOMPARE(spin->specialValueText().isEmpty(), setting->minimum != kColumnNone);
      }
    }
    QCOMPARE(controlsOfKey.size(), panelSettingTable().size());
    for (const TSettingInfo& info : panelSettingTable())
      QVERIFY2(controlsOfKey[info.key] == 1, info.key.c_str());

    // The first start's indenter names its source.
    QVERIFY(w.indenterEmodInputBox->toolTip().contains("diamond Berkovich"));
    QVERIFY(w.indenterEmodInputBox->toolTip().contains("1141 GPa"));
    const QString plain = w.sampleNyInputBox->toolTip();
    QVERIFY(plain.contains("sample_ny") && plain.contains("0.5"));
    w.Button1->click();  // the defaults: the Poisson's ratio of the sample is 0
    QVERIFY(TForm1::isMarked(w.sampleNyInputBox));
    QVERIFY(w.sampleNyInputBox->toolTip().startsWith("input error"));
    QVERIFY(w.sampleNyInputBox->toolTip().endsWith(plain));
    w.sampleNyInputBox->setValue(0.3);
    QVERIFY(!TForm1::isMarked(w.sampleNyInputBox));
    QCOMPARE(w.sampleNyInputBox->toolTip(), plain);
  }

  // At the width of a 1366 pixel screen the three panel groups fill the panel and their
  // controls grow with them; at the smallest width they are as laid out.
  void panelGroupsUseTheWidth() {
    TFixture f;
    TForm1& w = f.start();
    const QSize smallest = w.minimumSizeHint().expandedTo(QSize(1024, 612));
    w.resize(smallest);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const int comboAtSmallest = w.loadDimensionCB->width();
    const int numberAtSmallest = w.effEmodInputBox->width();
    const int unitXAtSmallest = w.indenterEmodUnitBox->x();

    w.resize(qMax(1366, smallest.width() + 300), smallest.height());
    QCoreApplication::processEvents();
    QWidget* panel = w.settingsRect;
    int right = 0;
    for (QGroupBox* g : {w.dataSetupGroupBox, w.opInputGroupBox, w.GroupBox3})
      right = std::max(right, g->geometry().right());
    QVERIFY2(
        panel->width() - right <= 12,
        qPrintable(
            QStringLiteral("%1 of %2 unused").arg(panel->width() - right).arg(panel->width())));
    QVERIFY(w.loadDimensionCB->width() > comboAtSmallest);
    QVERIFY(w.effEmodInputBox->width() > numberAtSmallest);
    QVERIFY(w.indenterEmodUnitBox->x() > unitXAtSmallest);
    for (QGroupBox* g : {w.dataSetupGroupBox, w.opInputGroupBox, w.GroupBox3}) {
      for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
          QVERIFY2(g->rect().contains(child->geometry()),
                   qPrintable(g->title() + ": " + child->metaObject()->className()));
      }
    }
    // Back at the smallest width the controls are where they were.
    w.resize(smallest);
    QCoreApplication::processEvents();
    QCOMPARE(w.loadDimensionCB->width(), comboAtSmallest);
    QCOMPARE(w.indenterEmodUnitBox->x(), unitXAtSmallest);
  }
};

QObject* createProfilesTest() { return new TestProfiles; }

#include "profilesTest.moc"
