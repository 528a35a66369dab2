// A workplace whose data database is on a PostgreSQL server: an empty database made
// ready on first use and left as it is afterwards, the parameters and --database that
// choose it, and what is refused. Every case runs on a private cluster of its own.

#include "apptestsupport.h"
#include "documentrows.h"
#include "pgtestserver.h"

#include "app/bankexportcommand.h"
#include "app/bdpathdlg.h"
#include "app/checkcommand.h"
#include "app/orvexmainform.h"
#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/databaseurl.h"
#include "framework/data/schemadef.h"
#include "framework/data/workplace.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTest>
#include <QTextStream>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

int countOf(TADOConnection &connection, const QString &sql) {
    QSqlQuery query = connection.exec(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

// The rows of the tables that the initial rows fill, one figure per table.
QList<int> initialRowCounts(TADOConnection &connection) {
    QList<int> counts;
    for (const QString &table : {u"CONST"_s, u"LastKey"_s, u"VP"_s, u"TNP"_s, u"TAXSTATUS"_s,
                                 u"PAYORD"_s, u"PARTICIPIANT"_s, u"PAYDOC"_s})
        counts << countOf(connection, u"SELECT COUNT(*) FROM "_s + table);
    return counts;
}

} // namespace

class TestServerWorkplace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyDatabaseMadeReadyOnce();
    void earlierVersionUpgraded();
    void whatTheDatabaseHolds_data();
    void whatTheDatabaseHolds();
    void twoWorkplacesStartAtOnce();
    void parametersChooseTheServer();
    void commandLineNamesTheServer();
    void passwordFoundByTheClientLibrary_data();
    void passwordFoundByTheClientLibrary();
    void bankExportOnTheServer();

private:
    PgTestServer m_server;
    int m_databases = 0;
    QString newDatabase();
};

void TestServerWorkplace::initTestCase() {
    QString reason;
    if (!m_server.start(&reason))
        QSKIP(qPrintable(reason));
    m_server.createRole(u"buh"_s, u"Secret1"_s);
}

QString TestServerWorkplace::newDatabase() {
    const QString name = u"orvex_%1"_s.arg(++m_databases);
    m_server.createDatabase(name);
    return name;
}

void TestServerWorkplace::emptyDatabaseMadeReadyOnce() {
    const QString database = newDatabase();
    QTemporaryDir folder;
    QStringList statuses;
    const StartupStatus record = [&statuses](const QString &text) {
        statuses << text;
    };
    QList<int> initial;
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(folder.path(), record, WorkplaceUse::Start,
                                                   m_server.settings(database));
        TADOConnection &data = opened.data->Connection();
        QCOMPARE(data.dialect().engine(), SqlEngine::PostgreSQL);
        QCOMPARE(opened.data->DatabasePath(), m_server.url(database));
        for (const TableDef &table : OrvexSchema().tables())
            QVERIFY2(data.hasTable(table.name), qPrintable(table.name));
        QVERIFY(data.isView(u"FULLCLIENT"_s));
        QCOMPARE(countOf(data, u"SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'public' "
                               "AND indexname NOT LIKE '%_pkey'"_s),
                 int(OrvexSchema().indexes().size()));
        initial = initialRowCounts(data);
        QCOMPARE(initial.first(), 1);
        QVERIFY(!initial.contains(0));
        QVERIFY(opened.data->qrConst.active());
        QCOMPARE(opened.data->qrVO.active(), true);
        // What the first workplace changes must survive the next start.
        data.exec(u"UPDATE CONST SET NDS0 = 'Без НДС'"_s);
        data.exec(u"DELETE FROM VP WHERE VP_ID = 4"_s);
    }
    QCOMPARE(statuses.first(), u"Соединение с базой данных"_s);
    QCOMPARE(statuses.last(), u"Загрузка завершена"_s);
    // The settings stay beside the program; no data file is made there.
    QVERIFY(!QFile::exists(Workplace(folder.path()).filePath(DefaultDataFileName())));

    OrvexWorkplace again =
        OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, m_server.settings(database));
    TADOConnection &data = again.data->Connection();
    QList<int> expected = initial;
    expected[2] -= 1; // VP
    QCOMPARE(initialRowCounts(data), expected);
    QSqlQuery nds = data.exec(u"SELECT NDS0 FROM CONST"_s);
    QVERIFY(nds.next());
    QCOMPARE(nds.value(0).toString(), u"Без НДС"_s);

    // A database a later program has upgraded is refused and left as it is.
    const QString versionTable = OrvexSchema().versionTable();
    data.exec(u"UPDATE %1 SET %2 = 99"_s.arg(
        versionTable, OrvexSchema().find(versionTable)->dataColumns().first().name));
    try {
        OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, m_server.settings(database));
        QFAIL("a newer database opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(
                     u"База данных «%1» создана более новой версией программы (версия базы "
                     u"данных 99"_s.arg(m_server.url(database))),
                 qPrintable(error.message()));
    }
    QCOMPARE(initialRowCounts(data), expected);
}

// A server database of the first version (no version table, none of the later
// columns) is brought to this one at the start.
void TestServerWorkplace::earlierVersionUpgraded() {
    const SchemaDefinition &schema = OrvexSchema();
    // A database of the first version lacks what every upgrade brings.
    QList<const UpgradeStep *> steps;
    for (const SchemaUpgrade &upgrade : schema.upgrades())
        for (const UpgradeStep &step : upgrade.steps) {
            if (step.kind == UpgradeStep::Kind::Statement)
                QSKIP("an upgrade runs a statement that cannot be undone here");
            steps.append(&step);
        }
    if (steps.isEmpty())
        QSKIP("no upgrade");
    const QString database = newDatabase();
    QTemporaryDir folder;
    {
        OrvexWorkplace opened =
            OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, m_server.settings(database));
        TADOConnection &data = opened.data->Connection();
        data.exec(u"DROP TABLE "_s + schema.versionTable());
        for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
            switch ((*step)->kind) {
            case UpgradeStep::Kind::AddColumn:
                data.exec(u"ALTER TABLE %1 DROP COLUMN %2"_s.arg((*step)->table,
                                                                 (*step)->columns.first().name));
                break;
            case UpgradeStep::Kind::CreateTable:
                data.exec(u"DROP TABLE "_s + (*step)->table);
                break;
            case UpgradeStep::Kind::CreateIndex:
                data.exec(u"DROP INDEX "_s + (*step)->table);
                break;
            case UpgradeStep::Kind::AlterColumns: // the wider types stay: harmless
            case UpgradeStep::Kind::Statement:
                break;
            }
        }
    }
    OrvexWorkplace again =
        OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, m_server.settings(database));
    TADOConnection &data = again.data->Connection();
    QCOMPARE(StoredSchemaVersion(data, schema), schema.version());
    for (const UpgradeStep *step : steps) {
        if (step->kind == UpgradeStep::Kind::AddColumn)
            QVERIFY2(
                data.columns(step->table).contains(step->columns.first().name, Qt::CaseInsensitive),
                qPrintable(step->columns.first().name));
        if (step->kind == UpgradeStep::Kind::CreateTable)
            QVERIFY2(data.hasTable(step->table), qPrintable(step->table));
    }
    QCOMPARE(countOf(data, u"SELECT COUNT(*) FROM CONST"_s), 1);
    // The added code holds all of its 25 digits, and an amount keeps its kopecks (a
    // double, not a single-precision float).
    const QString uin = u"1880123456789012345678907"_s;
    data.exec(u"INSERT INTO RKCDOF (ORVEX_ID, SU, UIN) VALUES (?, ?, ?)"_s,
              {900001, 12345678.91, uin});
    QSqlQuery row = data.exec(u"SELECT SU, UIN FROM RKCDOF WHERE ORVEX_ID = 900001"_s);
    QVERIFY(row.next());
    QVERIFY2(row.value(0).toDouble() == 12345678.91, qPrintable(row.value(0).toString()));
    QCOMPARE(row.value(1).toString(), uin);
    // The upgrade's lock ended with its transaction: another connection takes it at once.
    TADOConnection other;
    other.open(m_server.settings(database));
    QSqlQuery lock = other.exec(u"SELECT pg_try_advisory_lock(7262301)"_s);
    QVERIFY(lock.next());
    QVERIFY(lock.value(0).toBool());
    other.exec(u"SELECT pg_advisory_unlock(7262301)"_s);
}

void TestServerWorkplace::whatTheDatabaseHolds_data() {
    QTest::addColumn<QString>("before");  // run on the new database first
    QTest::addColumn<QString>("refusal"); // the start of the message; empty when it opens
    QTest::newRow("another program's table only")
        << u"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"_s << QString();
    QTest::newRow("one table of the program")
        << u"CREATE TABLE VP (VP_ID INTEGER PRIMARY KEY, VP VARCHAR(20))"_s
        << u"База данных «%1» не является базой данных программы: в ней нет таблиц RKCDOF, CLIENT"_s;
}

// A database with tables of its own is made ready only when none of them is the
// program's; one with some of the program's tables is refused and left unchanged.
void TestServerWorkplace::whatTheDatabaseHolds() {
    QFETCH(QString, before);
    QFETCH(QString, refusal);
    const QString database = newDatabase();
    TADOConnection connection;
    connection.open(m_server.settings(database));
    connection.exec(before);
    const int tablesBefore =
        countOf(connection, u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"_s);

    QTemporaryDir folder;
    try {
        OrvexWorkplace opened =
            OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, m_server.settings(database));
        QVERIFY2(refusal.isEmpty(), "opened");
        QVERIFY(opened.data->Connection().hasTable(u"notes"_s));
        QVERIFY(opened.data->Connection().hasTable(u"RKCDOF"_s));
    } catch (const DatabaseError &error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(refusal.arg(m_server.url(database))),
                 qPrintable(error.message()));
        QCOMPARE(
            countOf(connection, u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"_s),
            tablesBefore);
    }
}

// Two programs opening one empty database at the same moment: one fills it, the other
// waits and finds it ready; the initial rows are there once.
void TestServerWorkplace::twoWorkplacesStartAtOnce() {
    const QString database = newDatabase();
    const ConnectionSettings settings = m_server.settings(database);
    bool filled[2] = {false, false};
    QString failures[2];
    auto open = [&](int i) {
        try {
            TADOConnection connection;
            filled[i] =
                OpenServerDatabase(connection, settings, OrvexSchema(), [](TADOConnection &c) {
                    CreateOrvexDatabase(c);
                    // Long enough for the other one to be waiting.
                    c.exec(u"SELECT pg_sleep(0.3)"_s);
                });
        } catch (const OrvexError &error) {
            failures[i] = error.message();
        }
    };
    std::thread first(open, 0);
    std::thread second(open, 1);
    first.join();
    second.join();
    QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
    QCOMPARE(int(filled[0]) + int(filled[1]), 1);
    TADOConnection check;
    check.open(settings);
    QCOMPARE(countOf(check, u"SELECT COUNT(*) FROM CONST"_s), 1);
}

// The workplace's parameters name the server; the main window starts on it, and the
// database dialog shows the server form.
void TestServerWorkplace::parametersChooseTheServer() {
    const QString database = newDatabase();
    CollectedMessages messages;
    TestWorkplace workplace;
    workplace.setParams({{u"Connection.Driver"_s, u"QPSQL"_s},
                         {u"Connection.Host"_s, m_server.socketFolder()},
                         {u"Connection.Database"_s, database},
                         {u"Connection.User"_s, u"postgres"_s}});
    auto form = StartMainForm(workplace);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u'\n')));
    TOrvexMainData *data = form->OrvexMainData();
    QCOMPARE(data->DatabasePath(), m_server.url(database));
    QCOMPARE(data->Connection().dialect().engine(), SqlEngine::PostgreSQL);
    QVERIFY(data->qrBank.active());
    QVERIFY(!QFile::exists(workplace.defaultDataPath()));

    TBDPathDlg dialog(form.get());
    dialog.show();
    QVERIFY(dialog.findChild<QRadioButton *>(u"rbServer"_s)->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edDatabase"_s)->text(), database);
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edHost"_s)->text(), m_server.socketFolder());
    // The file form offers the workplace's default file, not the server address.
    QCOMPARE(dialog.findChild<QLineEdit *>(u"edBD"_s)->text(), workplace.defaultDataPath());
}

// --database for a command without windows: the program file itself, on the server,
// with the workplace's parameters left out; a password in the address is refused
// before anything is opened.
void TestServerWorkplace::commandLineNamesTheServer() {
    const QString database = newDatabase();
    const auto run = [](const QTemporaryDir &folder, const QString &url) {
        QProcess process;
        process.start(QStringLiteral(ORVEX_PROGRAM), {u"--workplace"_s, folder.path(),
                                                      u"--database"_s, url, u"--check"_s, u"1"_s});
        process.waitForFinished(120000);
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    };
    QTemporaryDir folder;
    const auto [code, errors] = run(folder, m_server.url(database));
    QCOMPARE(code, kCheckCommandUnknown);
    QCOMPARE(errors.trimmed(),
             u"Документ с кодом 1 не найден в базе данных «%1»."_s.arg(m_server.url(database)));
    TADOConnection connection;
    connection.open(m_server.settings(database));
    QCOMPARE(countOf(connection, u"SELECT COUNT(*) FROM CONST"_s), 1);

    QTemporaryDir untouched;
    const auto [refusedCode, refused] =
        run(untouched,
            u"postgresql://postgres:Secret1@/%1?host=%2"_s.arg(database, m_server.socketFolder()));
    QVERIFY(refusedCode != 0);
    QVERIFY2(refused.startsWith(u"Адрес базы данных содержит пароль."_s), qPrintable(refused));
    QVERIFY(!refused.contains(u"Secret1"_s));
    QVERIFY(QDir(untouched.path()).isEmpty());
}

void TestServerWorkplace::passwordFoundByTheClientLibrary_data() {
    QTest::addColumn<QString>("environment"); // PGPASSWORD; empty: not set
    QTest::addColumn<QString>("passFile");    // the line of the password file; empty: none
    QTest::addColumn<bool>("service");        // the server named by a service of the service file
    QTest::addColumn<QString>("refusal");     // what the message says after the address
    QTest::newRow("no password anywhere")
        << QString() << QString() << false
        << u"Сервер требует пароль, а он не найден: укажите его в файле ~/.pgpass"_s;
    QTest::newRow("PGPASSWORD") << u"Secret1"_s << QString() << false << QString();
    QTest::newRow("wrong PGPASSWORD")
        << u"Secret2"_s << QString() << false << u"Сервер не принял пароль"_s;
    QTest::newRow("password file") << QString() << u"*:*:*:buh:Secret1"_s << false << QString();
    QTest::newRow("service and password file")
        << QString() << u"*:*:*:buh:Secret1"_s << true << QString();
}

// No password is stored or passed by the program: libpq takes it from PGPASSWORD, the
// password file or the service file, and says so in Russian when there is none.
void TestServerWorkplace::passwordFoundByTheClientLibrary() {
    QFETCH(QString, environment);
    QFETCH(QString, passFile);
    QFETCH(bool, service);
    QFETCH(QString, refusal);
    const QString database = u"orvex_%1"_s.arg(++m_databases);
    m_server.createDatabase(database, u"buh"_s);

    QTemporaryDir files;
    struct Environment {
        QList<QByteArray> names = {"PGPASSWORD", "PGPASSFILE", "PGSERVICEFILE"};
        ~Environment() {
            for (const QByteArray &name : names)
                qunsetenv(name.constData());
        }
    } restore;
    if (!environment.isEmpty())
        qputenv("PGPASSWORD", environment.toUtf8());
    const QString passPath = files.filePath(u"pgpass"_s);
    if (!passFile.isEmpty()) {
        QFile file(passPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passFile.toUtf8() + '\n');
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("PGPASSFILE", QFile::encodeName(passPath)); // never the tester's own
    ConnectionSettings settings = m_server.settings(database);
    settings.userName = u"buh"_s;
    if (service) {
        QFile file(files.filePath(u"services"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            u"[office]\nhost=%1\ndbname=%2\nuser=buh\n"_s.arg(m_server.socketFolder(), database)
                .toUtf8());
        qputenv("PGSERVICEFILE", QFile::encodeName(file.fileName()));
        settings = ConnectionSettings();
        settings.driver = u"QPSQL"_s;
        settings.serviceName = u"office"_s;
    }

    QTemporaryDir folder;
    try {
        OrvexWorkplace opened =
            OpenOrvexWorkplace(folder.path(), {}, WorkplaceUse::Start, settings);
        QVERIFY2(refusal.isEmpty(), "opened");
        QCOMPARE(countOf(opened.data->Connection(), u"SELECT COUNT(*) FROM CONST"_s), 1);
        // Made by the role that connected, not by the superuser.
        const QList<TableDef> &tables = OrvexSchema().tables();
        QCOMPARE(countOf(opened.data->Connection(),
                         u"SELECT COUNT(*) FROM pg_tables WHERE tableowner = 'buh'"_s),
                 int(std::count_if(tables.begin(), tables.end(),
                                   [](const TableDef &table) { return !table.isView(); })));
    } catch (const DatabaseError &error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        const QString expected =
            u"Не удалось открыть базу данных «%1»: %2"_s.arg(DatabaseUrlOf(settings), refusal);
        QVERIFY2(error.message().startsWith(expected), qPrintable(error.message()));
        QVERIFY(!error.message().contains(environment.isEmpty() ? u"Secret1"_s : environment));
    }
}

// The upload from a server database: the documents read through the driver (not the
// short way of a database file), checked, written and marked.
void TestServerWorkplace::bankExportOnTheServer() {
    const QString database = newDatabase();
    QTemporaryDir folder;
    const QString file = folder.filePath(u"upload.txt"_s);
    const auto run = [&](const QStringList &selection) {
        QProcess process;
        process.start(QStringLiteral(ORVEX_PROGRAM),
                      QStringList{u"--workplace"_s, folder.path(), u"--database"_s,
                                  m_server.url(database), u"--bank-export"_s, file} +
                          selection);
        process.waitForFinished(120000);
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    };
    // The first run makes the database ready.
    QCOMPARE(run({u"--ids"_s, u"1"_s}).first, kBankExportWrongCall);
    TADOConnection connection;
    connection.open(m_server.settings(database));
    constexpr int documents = 300;
    {
        WriteTransaction transaction(connection);
        for (int key = 1; key <= documents; ++key)
            fixture::InsertDocument(
                connection, fixture::With(fixture::PaymentOrder(), {{u"ORVEX_ID"_s, key},
                                                                    {u"ND"_s, documents - key},
                                                                    {u"SU"_s, 10.0 + key}}));
        transaction.commit();
    }
    const auto [code, errors] = run({u"--from"_s, u"01.12.2026"_s, u"--to"_s, u"01.12.2026"_s});
    QVERIFY2(code == kBankExportDone, qPrintable(errors));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("windows-1251").decode(written.readAll());
    QCOMPARE(text.count(u"СекцияДокумент=Платежное поручение\r\n"_s), documents);
    // By number: the last document first.
    QVERIFY(text.indexOf(u"Сумма=310.00\r\n"_s) < text.indexOf(u"Сумма=11.00\r\n"_s));
    QVERIFY(text.endsWith(u"КонецДокумента\r\nКонецФайла\r\n"_s));
    QCOMPARE(countOf(connection, u"SELECT COUNT(*) FROM RKCDOF WHERE SOST='Выгружен'"_s),
             documents);
}

QTEST_MAIN(TestServerWorkplace)
#include "tst_serverworkplace.moc"
