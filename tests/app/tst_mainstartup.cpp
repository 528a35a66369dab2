// Start-up of the main window on real workplace folders: the steps, the failing
// files, the first show with the quick-start window, and the database path dialog.

#include "apptestsupport.h"

#include "app/bdpathdlg.h"
#include "app/orvexmainform.h"
#include "app/statuswindow.h"
#include "app/wheretopressform.h"
#include "framework/data/datamodule.h"
#include "payment/orvexmaindata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class TstMainStartup : public QObject {
    Q_OBJECT
private slots:
    void freshWorkplace();
    void failingDataDatabase_data();
    void failingDataDatabase();
    void failingSettingsDatabase();
    void statusTextOnTheScreen_data();
    void statusTextOnTheScreen();
    void quickStartAtFirstShow_data();
    void quickStartAtFirstShow();
    void quickStartRemembersItsBox();
    void wrongStoredValueAtFirstShow_data();
    void wrongStoredValueAtFirstShow();
    void databasePathDialog_data();
    void databasePathDialog();
};

void TstMainStartup::freshWorkplace() {
    CollectedMessages messages;
    TestWorkplace workplace;
    auto form = StartMainForm(workplace);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
    QVERIFY(QFile::exists(workplace.settingsPath()));
    TOrvexMainData *data = form->OrvexMainData();
    QVERIFY(data);
    QCOMPARE(data->DatabasePath(), workplace.defaultDataPath());
    QVERIFY(data->qrConst.active());
    QVERIFY(data->qrBank.active());
    QVERIFY(!data->qrClient.active());
    QCOMPARE(form->StatusWindow()->Status(), u"Загрузка завершена"_s);
    QVERIFY(form->StatusWindow()->isVisible());
    QVERIFY(form->MenuItem(u"N25"_s)->isEnabled());
    QVERIFY(form->MenuItem(u"N26"_s)->isEnabled());

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!form->StatusWindow()->isVisible());
}

void TstMainStartup::failingDataDatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty Connection.DBQ") << u"empty"_s;
    QTest::newRow("data file is not a database") << u"garbage"_s;
    QTest::newRow("missing file at another path") << u"missing"_s;
}

void TstMainStartup::failingDataDatabase() {
    QFETCH(QString, kind);
    CollectedMessages messages;
    TestWorkplace workplace;
    if (kind == u"empty"_s) {
        workplace.setParams({{u"Connection.DBQ"_s, QString()}});
    } else if (kind == u"garbage"_s) {
        TestWorkplace::writeGarbage(workplace.defaultDataPath());
    } else {
        workplace.setParams({{u"Connection.DBQ"_s, workplace.folder() + u"/nowhere/Orvex.dat"_s}});
    }
    auto form = StartMainForm(workplace);
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(!messages.errors.first().isEmpty());
    TOrvexMainData *data = form->OrvexMainData();
    QVERIFY(data);
    QVERIFY(!data->Connection().isOpen());
    QVERIFY(!data->qrConst.active());
    // No fallback to the default file, and nothing created in its place.
    if (kind != u"garbage"_s)
        QVERIFY(!QFile::exists(workplace.defaultDataPath()));
    QCOMPARE(form->StatusWindow()->Status(), u"Соединение с базой данных"_s);
    // The user can still choose another database.
    QVERIFY(form->MenuItem(u"N25"_s)->isEnabled());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!form->StatusWindow()->isVisible());
}

void TstMainStartup::failingSettingsDatabase() {
    CollectedMessages messages;
    TestWorkplace workplace;
    TestWorkplace::writeGarbage(workplace.settingsPath());
    auto form = StartMainForm(workplace);
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(messages.errors.first().contains(u".wpl"_s));
    QVERIFY(!form->MainDataModule());
    QVERIFY(!form->HasSettings());
    QVERIFY(!form->StatusWindow());
    for (const QString &item : {u"N25"_s, u"N26"_s, u"N23"_s, u"N24"_s, u"N1"_s, u"N7"_s})
        QVERIFY2(!form->MenuItem(item)->isEnabled(), qPrintable(item));
    QVERIFY(form->MenuItem(u"N21"_s)->isEnabled());
    QVERIFY(form->MenuItem(u"ExitItem"_s)->isEnabled());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(form->close());
    QCOMPARE(messages.errors.size(), 1);
}

namespace {

// The text the screen shows in the status window at this moment, or "-" when the
// screen does not show what the window holds; no event is processed to find out.
QString statusOnTheScreen() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *status = qobject_cast<TForm1 *>(widget);
        if (!status || !status->isVisible())
            continue;
        const auto image = [](const QPixmap &pixmap) {
            return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage shown = image(status->screen()->grabWindow(status->winId()));
        return !shown.isNull() && shown == image(status->grab()) ? status->Status() : u"-"_s;
    }
    return u"-"_s;
}

} // namespace

void TstMainStartup::statusTextOnTheScreen_data() {
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("shown"); // while the error box is up, or after start-up
    QTest::newRow("every step") << false << u"Загрузка завершена"_s;
    QTest::newRow("failed step") << true << u"Соединение с базой данных"_s;
}

void TstMainStartup::statusTextOnTheScreen() {
    QFETCH(bool, failing);
    QFETCH(QString, shown);
    CollectedMessages messages;
    QString atError;
    SetMessageSink([&](MessageKind, const QString &text) {
        messages.errors << text;
        atError = statusOnTheScreen();
    });
    TestWorkplace workplace;
    if (failing)
        TestWorkplace::writeGarbage(workplace.defaultDataPath());
    auto form = StartMainForm(workplace);
    QCOMPARE(messages.errors.size(), failing ? 1 : 0);
    QCOMPARE(failing ? atError : statusOnTheScreen(), shown);
}

void TstMainStartup::quickStartAtFirstShow_data() {
    QTest::addColumn<QString>("stored"); // empty: no row
    QTest::addColumn<bool>("shown");
    QTest::newRow("no row") << QString() << true;
    QTest::newRow("0") << u"0"_s << true;
    QTest::newRow("2") << u"2"_s << true;
    QTest::newRow("1") << u"1"_s << false;
}

void TstMainStartup::quickStartAtFirstShow() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    CollectedMessages messages;
    TestWorkplace workplace;
    if (!stored.isEmpty())
        workplace.setParams({{u"CurrentUser.Info3"_s, stored}});
    auto form = StartMainForm(workplace);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->ExistForm(u"TWhereToPressForm"_s), shown);
    QVERIFY(messages.errors.isEmpty());
}

void TstMainStartup::wrongStoredValueAtFirstShow_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("main window position") << u"TOrvexMainForm.Left"_s;
    QTest::newRow("quick-start flag") << u"CurrentUser.Info3"_s;
}

void TstMainStartup::wrongStoredValueAtFirstShow() {
    QFETCH(QString, key);
    CollectedMessages messages;
    TestWorkplace workplace;
    workplace.setParams({{key, u"abc"_s}});
    auto form = StartMainForm(workplace);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The conversion error is shown, the rest of the first show skipped, and the status
    // window does not stay on top of the work.
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY2(messages.errors.first().contains(u"abc"_s), qPrintable(messages.errors.first()));
    QVERIFY(!form->ExistForm(u"TWhereToPressForm"_s));
    QVERIFY(!form->StatusWindow()->isVisible());
}

void TstMainStartup::quickStartRemembersItsBox() {
    CollectedMessages messages;
    TestWorkplace workplace;
    {
        auto form = StartMainForm(workplace);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *quickStart =
            qobject_cast<TWhereToPressForm *>(form->FindForm(u"TWhereToPressForm"_s));
        QVERIFY(quickStart);
        QVERIFY(!quickStart->DontShowBox()->isChecked());
        quickStart->DontShowBox()->setChecked(true);
        quickStart->close();
        QTRY_VERIFY(!form->ExistForm(u"TWhereToPressForm"_s));
        QVERIFY(form->close());
    }
    QCOMPARE(workplace.param(u"CurrentUser.Info3"_s), u"1"_s);
    auto form = StartMainForm(workplace);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(!form->ExistForm(u"TWhereToPressForm"_s));
    // It can still be opened from the Help menu, with its box ticked.
    form->MenuItem(u"miWhereToPress"_s)->trigger();
    auto *quickStart = qobject_cast<TWhereToPressForm *>(form->FindForm(u"TWhereToPressForm"_s));
    QVERIFY(quickStart);
    QVERIFY(quickStart->DontShowBox()->isChecked());
    QVERIFY(messages.errors.isEmpty());
}

void TstMainStartup::databasePathDialog_data() {
    QTest::addColumn<QString>("typed"); // "%1" stands for the path shown
    QTest::addColumn<bool>("message");
    QTest::newRow("unchanged") << u"%1"_s << false;
    QTest::newRow("letter case only") << u"UPPER"_s << true;
    QTest::newRow("another file") << u"%1.copy"_s << true;
}

void TstMainStartup::databasePathDialog() {
    QFETCH(QString, typed);
    QFETCH(bool, message);
    CollectedMessages messages;
    TestWorkplace workplace;
    auto form = StartMainForm(workplace);
    QVERIFY(!workplace.hasParam(u"Connection.DBQ"_s));

    TBDPathDlg dialog(form.get());
    dialog.show();
    auto *edBD = dialog.findChild<QLineEdit *>(u"edBD"_s);
    QCOMPARE(edBD->text(), workplace.defaultDataPath());
    QCOMPARE(dialog.ShownPath(), workplace.defaultDataPath());
    const QString newPath = typed == u"UPPER"_s ? edBD->text().toUpper() : typed.arg(edBD->text());
    edBD->setText(newPath);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"OKBtn"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(workplace.param(u"Connection.DBQ"_s), newPath);
    if (message) {
        QCOMPARE(messages.texts,
                 QStringList{
                     u"Путь к БД изменен.\nДля открытия БД необходимо перезапустить программу"_s});
    } else {
        QVERIFY(messages.texts.isEmpty());
    }
    // The open data connection is not touched.
    QCOMPARE(form->OrvexMainData()->DatabasePath(), workplace.defaultDataPath());
    QVERIFY(form->OrvexMainData()->Connection().isOpen());
}

QTEST_MAIN(TstMainStartup)
#include "tst_mainstartup.moc"
