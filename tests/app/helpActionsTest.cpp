// SPDX-License-Identifier: GPL-3.0-or-later
// The help actions, the version text, the dialog filter conversion and the number box.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/emailUtil.h"
#include "app/errorMessageBox.h"
#include "app/fileOpener.h"
#include "app/helpDocuments.h"
#include "app/kvtBuildConfig.h"
#include "app/openDialogFMX.h"
#include "app/panelWidgets.h"
#include "app/recorders.h"
#include "app/versionNumberUtil.h"
#include "errors/standardErrorHandler.h"
#include "modes/filterUtil.h"
#include "support/recordingMessageDialog.h"

using namespace kvt;

// Exercises the helpers around the main window without opening it: document lookup, mail links,
// handing files to the desktop, version text, file dialog filters, message line breaks and the
// number box. Table-driven slots get their rows from the matching _data slot, so the column names
// there and in QFETCH must agree. Links and files meant for the desktop land in a recorder as
// pairs of text and a link flag, and error messages land in a recording dialog. Both are created
// before the calls they observe.
class TestHelpActions : public QObject {
  Q_OBJECT

 private slots:
  // Documents are found in the first folder that has them: the working folder before the
  // program's folder before the installed documentation.
  void documentsComeFromTheFirstFolderThatHasThem() {
    QTemporaryDir dir;
    QDir root(dir.path());
    // mkpath creates missing parents too, so the nested documentation folder needs no steps of its
    // own.
    for (const char* sub : {"work", "bin", "share/doc/kurvato"}) QVERIFY(root.mkpath(sub));
    const QStringList folders{root.filePath("work"), root.filePath("bin"),
                              root.filePath("share/doc/kurvato")};
    // A QVERIFY that fails in here leaves only the lambda, and the test goes on with the failure
    // recorded. The file is closed when the lambda returns, so it is complete before the next
    // lookup.
    auto put = [&root](const QString& aPath) {
      QFile file(root.filePath(aPath));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("# notes\n");
    };
    // Copies are added from the last folder to the first, and each new one must change the answer.
    // A lookup that returned the last match would pass the first step and fail at the second.
    QVERIFY(findDocument("release.md", folders).isEmpty());
    put("share/doc/kurvato/release.md");
    QCOMPARE(findDocument("release.md", folders), root.filePath("share/doc/kurvato/release.md"));
    put("bin/release.md");
    QCOMPARE(findDocument("release.md", folders), root.filePath("bin/release.md"));
    put("work/release.md");
    QCOMPARE(findDocument("release.md", folders), root.filePath("work/release.md"));
    QVERIFY(root.mkpath("work/manual.md"));  // a folder of that name is no document
    QVERIFY(findDocument("manual.md", folders).isEmpty());

    // The release notes are also looked for beside the running program and in its installed
    // documentation folder; the manual in the installed documentation folder too.
    const QString program = QCoreApplication::applicationDirPath();
    // The lists are compared as strings, so the expected path is cleaned first:
    // /opt/k/bin/../share/doc/kurvato becomes /opt/k/share/doc/kurvato.
    QVERIFY(releaseNotesFolders().contains(program));
    QVERIFY(releaseNotesFolders().contains(QDir::cleanPath(program + "/../share/doc/kurvato")));
    QVERIFY(manualFolders().contains(QDir::cleanPath(program + "/../share/doc/kurvato")));
  }

  // The link is built as readable text: spaces and line breaks already written as %0A pass through
  // unchanged, and only ampersands in subject and body are escaped.
  void emailLink_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("link");
    QTest::newRow("plain, spaces stay") << "KVT format report"
                                        << "Dear team,%0A%0Abye" << QStringList{}
                                        << "mailto:a@b.c?subject=KVT format report&body=Dear "
                                           "team,%0A%0Abye";
    // Each ampersand is replaced by itself, so the double one in "x&y&&z" becomes %26%26 and
    // cannot start a new link field.
    QTest::newRow("ampersands escaped")
        << "A & B"
        << "x&y&&z" << QStringList{} << "mailto:a@b.c?subject=A %26 B&body=x%26y%26%26z";
    QTest::newRow("two copies between subject and body")
        << "S"
        << "B" << QStringList{"c1@x.y", "c&2@x.y"}
        << "mailto:a@b.c?subject=S&cc=c1@x.y&cc=c&2@x.y&body=B";
  }
  void emailLink() {
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, cc);
    QFETCH(QString, link);
    std::vector<std::string> ccList;
    for (const QString& c : cc) ccList.push_back(c.toStdString());
    QCOMPARE(QString::fromStdString(
                 buildEmailLink("a@b.c", subject.toStdString(), body.toStdString(), ccList)),
             link);
  }

  void menuEmailsGoToTheConfiguredAddresses() {
    test::TOpenedUrls urls;
    sendFormatRequestEmail();
    sendBugReportEmail();
    QCOMPARE(urls.opened.size(), std::size_t(2));
    const std::string format = std::string("mailto:") + build::kFormatRequestEmail +
                               "?subject=KVT format report&body=Dear Uvotek team,%0A%0AI would "
                               "like to ask for support of a new data file format in the Kurvato.";
    const std::string bug = std::string("mailto:") + build::kBugReportEmail +
                            "?subject=KVT bug report&body=Dear Uvotek team,%0A%0AI would like to "
                            "report a bug in the Kurvato software.";
    QVERIFY(urls.opened[0].second);
    // rfind with position 0 can match only at the start, so this is a prefix test. The text
    // between this opening and the common ending checked below is left open.
    QVERIFY2(urls.opened[0].first.rfind(format, 0) == 0, urls.opened[0].first.c_str());
    QVERIFY2(urls.opened[1].first.rfind(bug, 0) == 0, urls.opened[1].first.c_str());
    for (const auto& [link, isLink] : urls.opened) {
      QVERIFY(isLink);
      QVERIFY(QString::fromStdString(link).endsWith(
          "Attach an example file if possible%0A%0ABest regards%0A%0A"));
    }
  }

  void fileOpenerChecksExistenceOnlyWhenAsked() {
    QTemporaryDir dir;
    test::TOpenedUrls urls;
    auto display = std::make_shared<test::TRecordingMessageDialog>();
    // The handler is not passed to the opener, yet the opener's message arrives in the display
    // through it, so it has to stay alive for the calls below.
    TStandardErrorHandler handler(display);
    const std::string missing = dir.filePath(QStringLiteral("missing.md")).toStdString();

    // With the check on, a missing file gives message 193 with the file name and nothing reaches
    // the desktop.
    TFileOpener(missing).open(true);
    QCOMPARE(display->numbers(), std::vector<int>{193});
    QVERIFY(display->texts()[0].find("missing.md") != std::string::npos);
    QVERIFY(urls.opened.empty());

    // With the check off, the same path is handed on unseen and the message count stays at 1. The
    // flag is false because this is a file; the mail links above carry true.
    TFileOpener(missing).open(false);
    QCOMPARE(display->numbers().size(), std::size_t(1));
    QCOMPARE(urls.opened.size(), std::size_t(1));
    QCOMPARE(urls.opened[0].first, missing);
    QVERIFY(!urls.opened[0].second);
  }

  void versionText() {
    // The fourth number, 7, is left out of the text, and the leading blank belongs to it because
    // the result is appended to a caption.
    QCOMPARE(QString::fromStdString(formatVersionText({2, 10, 3, 7})), QStringLiteral(" v 2.10.3"));
    QCOMPARE(QString::fromStdString(formatVersionText({})), QStringLiteral(" v 0.0.0"));
    QCOMPARE(QString::fromStdString(getVersionText()),
             QStringLiteral(" v ") + QStringLiteral(KVT_EXPECTED_VERSION));
  }

  // A filter is a chain of description and pattern pairs parted by bars. The default extension may
  // come with or without its dot, while the dialog's suffix has none.
  void dialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("text") << QString::fromStdString(getTextFileFilter())
                          << QStringList{"text file (*.txt)", "comma separated values (*.csv)",
                                         "all files (*)"}
                          << ".txt"
                          << "txt";
    QTest::newRow("excel") << QString::fromStdString(getExcelFileFilter())
                           << QStringList{"Excel workbooks (*.xlsx *.xls)",
                                          "Excel datasheet (*.xlsx)",
                                          "Excel datasheet 97 or older (*.xls)", "all files (*)"}
                           << ".xlsx"
                           << "xlsx";
    QTest::newRow("qvf") << QString::fromStdString(getQVFFileFilter())
                         << QStringList{"Quovella format (*.qvf)", "all files (*)"} << ".qvf"
                         << "qvf";
    // Three parts make one full pair and a rest: "only" goes with "*.qvf", and "broken" has no
    // pattern, so it gives no entry.
    QTest::newRow("dangling description dropped")
        << "only|*.qvf|broken" << QStringList{"only (*.qvf)"} << "qvf"
        << "qvf";
    QTest::newRow("empty") << "" << QStringList{} << ""
                           << "";
  }
  void dialogFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(QString, defaultExt);
    QFETCH(QString, suffix);
    // The conversion is checked by itself and then through the dialog, which is filled but never
    // shown.
    QCOMPARE(convertFilterToQt(filter.toStdString()), expected);
    TOpenDialogFMX dialog(nullptr);
    dialog.setFilterAndDefaultExtension(filter.toStdString(), defaultExt.toStdString());
    QCOMPARE(dialog.nameFilters(), expected);
    QCOMPARE(dialog.defaultSuffix(), suffix);
  }

  void messageLineBreaks() {
    // A line feed and a carriage return side by side count as one break in either order, and a
    // lone one of either kind counts as one too.
    QCOMPARE(normalizeMessageText("bad file\n\rMessage: no such file"),
             QStringLiteral("bad file\nMessage: no such file"));
    QCOMPARE(normalizeMessageText("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd"));
  }

  void numberBoxShowsTypedValues_data() {
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Poisson's ratio") << 0.0 << 0.5 << "0.07" << 0.07 << "0.07";
    // A comma is taken as the decimal separator while typing, but the box shows the number with a
    // point.
    QTest::newRow("comma separator") << 0.0 << 0.5 << "0,3" << 0.3 << "0.3";
    QTest::newRow("modulus") << 0.0 << 1e9 << "1141" << 1141.0 << "1141";
    QTest::newRow("small area") << 0.0 << 1e9 << "0.000125" << 0.000125 << "0.000125";
    QTest::newRow("many digits") << 0.0 << 1e9 << "123456.789012" << 123456.789012
                                 << "123456.789012";
    QTest::newRow("top of range") << 0.0 << 1e9 << "1000000000" << 1e9 << "1000000000";
    QTest::newRow("above range clamped") << 0.0 << 0.5 << "0.9" << 0.5 << "0.5";
    QTest::newRow("negative position") << -1e12 << 1e12 << "-3.5" << -3.5 << "-3.5";
  }
  void numberBoxShowsTypedValues() {
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    TNumberBox box(minimum, maximum);
    // The box starts with a text of its own, so it is emptied before typing. interpretText() then
    // takes over the typed text, as leaving the field would.
    box.clear();
    QTest::keyClicks(&box, typed);
    box.interpretText();
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), shown);
    // Setting the number from code must give the same text as typing it, without padding zeros or
    // lost digits.
    box.setValue(value);
    QCOMPARE(box.text(), shown);
  }
};

// The object has no Qt parent, so the caller owns it. The class is declared in this source file,
// which is why its moc file is included at the end.
QObject* createHelpActionsTest() { return new TestHelpActions; }

#include "helpActionsTest.moc"
