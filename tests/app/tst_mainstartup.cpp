// Start-up of the main window on real workplace folders: the steps, the failing
// files, the first show with the quick-start window, and the database path dialog.

#include "apptestsupport.h"

#include "app/bdpathdlg.h"
#include "app/orvexmainform.h"
#include "app/statuswindow.h"
#include "app/wheretopressform.h"
#include "framework/data/connection.h"
#include "framework/data/datamodule.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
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
    void startSaysWhatToDoFirst_data();
    void startSaysWhatToDoFirst();
    void wrongStoredValueAtFirstShow_data();
    void wrongStoredValueAtFirstShow();
    void databasePathDialog_data();
    void databasePathDialog();
    void databaseServerDialog_data();
    void databaseServerDialog();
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

void TstMainStartup::startSaysWhatToDoFirst_data() {
    QTest::addColumn<QStringList>("loaded"); // tables given a row before the first show
    QTest::addColumn<int>("directoryAge");   // days, of the bank directory's row
    QTest::addColumn<QStringList>("said");   // in the quick-start window and the status bar
    QTest::addColumn<QStringList>("unsaid");
    QTest::newRow("empty workplace")
        << QStringList() << 0
        << QStringList{u"«Сервис»"_s, u"ED807"_s, u"ZIP или XML"_s, u"CBC.dbf"_s, u"OKATO.dbf"_s}
        << QStringList();
    QTest::newRow("banks only") << QStringList{u"BNKSEEK"_s} << 0
                                << QStringList{u"CBC.dbf"_s, u"OKATO.dbf"_s}
                                << QStringList{u"ED807"_s};
    QTest::newRow("all loaded, the directory old")
        << QStringList{u"BNKSEEK"_s, u"CBC"_s, u"OKATO"_s} << 45
        << QStringList{u"старше 30 дней"_s,
                       QDate::currentDate().addDays(-45).toString(u"dd.MM.yyyy"_s)}
        << QStringList{u"CBC.dbf"_s};
}

// A first start names the reference books to load and their files; later, a bank
// directory older than 30 days is said.
void TstMainStartup::startSaysWhatToDoFirst() {
    QFETCH(QStringList, loaded);
    QFETCH(int, directoryAge);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    CollectedMessages messages;
    TestWorkplace workplace;
    auto form = StartMainForm(workplace);
    TADOConnection &data = form->OrvexMainData()->Connection();
    for (const char *table : {"BNKSEEK", "CBC", "OKATO"})
        data.exec(u"DELETE FROM "_s + QLatin1StringView(table));
    if (loaded.contains(u"BNKSEEK"_s))
        data.exec(
            u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, DT_IZM) VALUES ('1', '044525225', "
            "'БАНК', ?)"_s,
            {SqlDialect::sqlite().toDatabase(
                FieldType::Date, QDateTime(QDate::currentDate().addDays(-directoryAge), QTime()))});
    for (const QString &table : {u"CBC"_s, u"OKATO"_s}) {
        if (loaded.contains(table))
            data.exec(u"INSERT INTO %1 (CODE, NAME) VALUES ('1', 'Код')"_s.arg(table));
    }
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *quickStart = form->FindForm(u"TWhereToPressForm"_s);
    QVERIFY(quickStart);
    auto *steps = quickStart->findChild<QLabel *>(u"lbFirstSteps"_s);
    QVERIFY(steps && steps->isVisible());
    for (const QString &text : said) {
        QVERIFY2(steps->text().contains(text), qPrintable(steps->text()));
        QVERIFY2(form->NoticeLabel()->text().contains(text),
                 qPrintable(form->NoticeLabel()->text()));
    }
    for (const QString &text : unsaid)
        QVERIFY2(!steps->text().contains(text), qPrintable(steps->text()));
    // An import from the menu ends by telling the open window what still holds.
    for (const QString &table : {u"CBC"_s, u"OKATO"_s})
        data.exec(u"INSERT INTO %1 (CODE, NAME) VALUES ('2', 'Код')"_s.arg(table));
    form->UpdateNotice();
    for (const QString &file : {u"CBC.dbf"_s, u"OKATO.dbf"_s})
        QVERIFY2(!steps->text().contains(file), qPrintable(steps->text()));
    QCOMPARE(steps->text(), form->NoticeLabel()->toolTip());
    // Room for the notice is made once: the next start keeps the stored size.
    const QSize size = quickStart->size();
    form->close();
    form.reset();
    form = StartMainForm(workplace);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->FindForm(u"TWhereToPressForm"_s));
    QCOMPARE(form->FindForm(u"TWhereToPressForm"_s)->size(), size);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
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

namespace {
const QStringList serverParams = {u"Connection.Host"_s, u"Connection.Port"_s,
                                  u"Connection.Database"_s, u"Connection.User"_s,
                                  u"Connection.Service"_s};
const QStringList storedServer = {u"pg.office.local"_s, u"5432"_s, u"orvex"_s, u"buh1"_s, {}};
const QString serverChanged = u"Параметры сервера базы данных изменены.\n"
                              u"Для открытия БД необходимо перезапустить программу"_s;
const QString pathChanged =
    u"Путь к БД изменен.\nДля открытия БД необходимо перезапустить программу"_s;
} // namespace

void TstMainStartup::databaseServerDialog_data() {
    QTest::addColumn<bool>("wasServer");    // the parameters named the server above before
    QTest::addColumn<bool>("server");       // the form chosen in the dialog
    QTest::addColumn<QStringList>("typed"); // host, port, database, user, service
    QTest::addColumn<QString>("text");      // the message after OK
    QTest::addColumn<QString>("error");     // the refusal; the dialog then stays open
    QTest::newRow("file to server")
        << false << true << QStringList{u"/run/postgresql"_s, u"5433"_s, u"orvex"_s, u"buh2"_s, {}}
        << serverChanged << QString();
    QTest::newRow("server unchanged") << true << true << storedServer << QString() << QString();
    QTest::newRow("server, another user")
        << true << true << QStringList{u"pg.office.local"_s, u"5432"_s, u"orvex"_s, u"buh2"_s, {}}
        << serverChanged << QString();
    QTest::newRow("server to file") << true << false << storedServer << pathChanged << QString();
    QTest::newRow("a service in place of the name")
        << false << true << QStringList{{}, u"0"_s, {}, {}, u"office"_s} << serverChanged
        << QString();
    QTest::newRow("no database name")
        << false << true << QStringList{u"pg"_s, u"0"_s, {}, u"buh1"_s, {}} << QString()
        << u"Укажите имя базы данных на сервере или службу PostgreSQL."_s;
    QTest::newRow("service that adds options")
        << true << true << QStringList{u"pg"_s, u"0"_s, u"orvex"_s, {}, u"x host=evil"_s}
        << QString()
        << u"Неверное имя службы «x host=evil»: допустимы латинские буквы, цифры, «_», «-» и «.»."_s;
}

// The server form of the dialog: what it shows from the parameters, what OK stores, and
// what it refuses. The data connection in use is never touched.
void TstMainStartup::databaseServerDialog() {
    QFETCH(bool, wasServer);
    QFETCH(bool, server);
    QFETCH(QStringList, typed);
    QFETCH(QString, text);
    QFETCH(QString, error);
    CollectedMessages messages;
    TestWorkplace workplace;
    auto form = StartMainForm(workplace);
    if (wasServer) {
        QList<std::pair<QString, QString>> stored = {{u"Connection.Driver"_s, u"QPSQL"_s}};
        for (int i = 0; i < serverParams.size(); ++i)
            stored.append({serverParams[i], storedServer[i]});
        workplace.setParams(stored);
    }

    TBDPathDlg dialog(form.get());
    dialog.show();
    auto *rbServer = dialog.findChild<QRadioButton *>(u"rbServer"_s);
    auto *rbFile = dialog.findChild<QRadioButton *>(u"rbFile"_s);
    const QStringList edits = {u"edHost"_s, {}, u"edDatabase"_s, u"edUser"_s, u"edService"_s};
    auto *edPort = dialog.findChild<QSpinBox *>(u"edPort"_s);
    QCOMPARE(rbServer->isChecked(), wasServer);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edHost"_s)->isEnabled(), wasServer);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edBD"_s)->isEnabled(), !wasServer);
    if (wasServer) {
        QCOMPARE(dialog.findChild<QLineEdit *>(u"edDatabase"_s)->text(), storedServer[2]);
        QCOMPARE(edPort->value(), 5432);
    }

    // On the round box: the rest of the line is no part of the button.
    QTest::mouseClick(server ? rbServer : rbFile, Qt::LeftButton, {}, QPoint(8, 11));
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edHost"_s)->isEnabled(), server);
    for (int i = 0; i < edits.size(); ++i) {
        if (i == 1)
            edPort->setValue(typed[i].toInt());
        else
            dialog.findChild<QLineEdit *>(edits[i])->setText(typed[i]);
    }
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"OKBtn"_s), Qt::LeftButton);

    if (!error.isEmpty()) {
        QCOMPARE(messages.errors, QStringList{error});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLineEdit *>(u"edUser"_s)->text(), typed[3]);
        QCOMPARE(workplace.hasParam(u"Connection.Driver"_s), wasServer);
        QCOMPARE(workplace.param(u"Connection.Host"_s), wasServer ? storedServer[0] : QString());
        return;
    }
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(messages.texts, text.isEmpty() ? QStringList() : QStringList{text});
    if (server) {
        QCOMPARE(workplace.param(u"Connection.Driver"_s), u"QPSQL"_s);
        for (int i = 0; i < serverParams.size(); ++i)
            QCOMPARE(workplace.param(serverParams[i]), typed[i]);
    } else {
        QCOMPARE(workplace.param(u"Connection.Driver"_s), u"QSQLITE"_s);
        QCOMPARE(workplace.param(u"Connection.DBQ"_s), workplace.defaultDataPath());
    }
    QCOMPARE(form->OrvexMainData()->DatabasePath(), workplace.defaultDataPath());
    QVERIFY(form->OrvexMainData()->Connection().isOpen());
}

QTEST_MAIN(TstMainStartup)
#include "tst_mainstartup.moc"
