// The data database named on the command line: the server address, the file path, and
// what is refused (a password above all, which must never be repeated in a message).

#include "common/errors.h"
#include "framework/data/databaseurl.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDatabaseUrl : public QObject {
    Q_OBJECT
private slots:
    void parsed_data();
    void parsed();
    void refused_data();
    void refused();
    void writtenBack_data();
    void writtenBack();
};

void TestDatabaseUrl::parsed_data() {
    QTest::addColumn<QString>("url");
    // driver|host|port|database|user|service, or the file path for SQLite
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("full") << u"postgresql://buh1@pg.office.local:5433/orvex"_s
                          << QStringList{u"QPSQL"_s, u"pg.office.local"_s,
                                         u"5433"_s,  u"orvex"_s,
                                         u"buh1"_s,  {}};
    QTest::newRow("short scheme, no user, no port")
        << u"postgres://pg/orvex"_s << QStringList{u"QPSQL"_s, u"pg"_s, u"0"_s, u"orvex"_s, {}, {}};
    QTest::newRow("socket folder percent-encoded")
        << u"postgresql://buh1@%2Fvar%2Frun%2Fpostgresql:5432/orvex"_s
        << QStringList{u"QPSQL"_s, u"/var/run/postgresql"_s, u"5432"_s, u"orvex"_s, u"buh1"_s, {}};
    QTest::newRow("socket folder as a parameter")
        << u"postgresql://buh1@/orvex?host=/tmp/pg%20sock&port=6000"_s
        << QStringList{u"QPSQL"_s, u"/tmp/pg sock"_s, u"6000"_s, u"orvex"_s, u"buh1"_s, {}};
    QTest::newRow("IPv6 host") << u"postgresql://[::1]:5432/orvex"_s
                               << QStringList{u"QPSQL"_s, u"::1"_s, u"5432"_s, u"orvex"_s, {}, {}};
    QTest::newRow("Cyrillic database and user, encoded")
        << u"postgresql://%D0%B1%D1%83%D1%85@pg/%D0%BA%D0%B0%D1%81%D1%81%D0%B0"_s
        << QStringList{u"QPSQL"_s, u"pg"_s, u"0"_s, u"касса"_s, u"бух"_s, {}};
    QTest::newRow("service alone") << u"postgresql://?service=office"_s
                                   << QStringList{u"QPSQL"_s, {}, u"0"_s, {}, {}, u"office"_s};
    QTest::newRow("upper-case scheme, parameters win")
        << u"PostgreSQL://a@pg/one?user=b&dbname=two"_s
        << QStringList{u"QPSQL"_s, u"pg"_s, u"0"_s, u"two"_s, u"b"_s, {}};
    QTest::newRow("file path") << u"/srv/data/Orvex.dat"_s
                               << QStringList{u"QSQLITE"_s, u"/srv/data/Orvex.dat"_s};
}

void TestDatabaseUrl::parsed() {
    QFETCH(QString, url);
    QFETCH(QStringList, expected);
    const ConnectionSettings settings = ParseDatabaseUrl(url);
    QCOMPARE(settings.driver, expected[0]);
    if (expected[0] == u"QSQLITE"_s) {
        QCOMPARE(settings.databasePath, expected[1]);
        return;
    }
    const QStringList actual = {
        settings.driver,       settings.hostName, QString::number(settings.port),
        settings.databaseName, settings.userName, settings.serviceName};
    QCOMPARE(actual, expected);
}

void TestDatabaseUrl::refused_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message"); // the start of the message
    const QString password = u"Адрес базы данных содержит пароль."_s;
    QTest::newRow("password in the user part")
        << u"postgresql://buh1:Secret1@pg/orvex"_s << password;
    QTest::newRow("password with a slash") << u"postgresql://buh1:Secret1/x@pg/orvex"_s << password;
    QTest::newRow("empty password") << u"postgresql://buh1:@pg/orvex"_s << password;
    QTest::newRow("password parameter") << u"postgresql://pg/orvex?password=Secret1"_s << password;
    QTest::newRow("password parameter encoded, after an unknown one")
        << u"postgresql://pg/orvex?sslmode=x&pass%77ord=Secret1"_s << password;
    QTest::newRow("password parameter encoded, with a wrong port")
        << u"postgresql://pg:x/orvex?PASS%57ORD=Secret1"_s << password;
    QTest::newRow("port not a number")
        << u"postgresql://pg:54x/orvex"_s << u"Неверный порт «54x»"_s;
    QTest::newRow("port out of range")
        << u"postgresql://pg:70000/orvex"_s << u"Неверный порт «70000»"_s;
    QTest::newRow("no database") << u"postgresql://buh1@pg"_s
                                 << u"В адресе базы данных «postgresql://buh1@pg» не указано"_s;
    QTest::newRow("unknown parameter")
        << u"postgresql://pg/orvex?sslmode=disable"_s << u"Неизвестный параметр «sslmode»"_s;
    QTest::newRow("service that adds options") << u"postgresql://pg/orvex?service=a%20host%3Devil"_s
                                               << u"Неверное имя службы «a host=evil»"_s;
    QTest::newRow("several hosts")
        << u"postgresql://pg1,pg2/orvex"_s
        << u"В адресе базы данных «postgresql://pg1,pg2/orvex» указано"_s;
    QTest::newRow("another scheme")
        << u"mysql://pg/orvex"_s << u"Адрес базы данных «mysql://pg/orvex» не поддерживается"_s;
    QTest::newRow("empty") << u"  "_s << u"Адрес базы данных не задан."_s;
}

void TestDatabaseUrl::refused() {
    QFETCH(QString, url);
    QFETCH(QString, message);
    try {
        ParseDatabaseUrl(url);
        QFAIL("accepted");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        QVERIFY2(!error.message().contains(u"Secret1"_s), qPrintable(error.message()));
    }
}

void TestDatabaseUrl::writtenBack_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("written");
    QTest::newRow("full") << u"postgresql://buh1@pg:5433/orvex"_s
                          << u"postgresql://buh1@pg:5433/orvex"_s;
    QTest::newRow("socket folder")
        << u"postgresql://%2Ftmp%2Fpg/orvex"_s << u"postgresql:///orvex?host=/tmp/pg"_s;
    QTest::newRow("IPv6 and service") << u"postgresql://[::1]/orvex?service=office"_s
                                      << u"postgresql://[::1]/orvex?service=office"_s;
    QTest::newRow("file") << u"/srv/Orvex.dat"_s << u"/srv/Orvex.dat"_s;
}

// The address shown in messages reads back as the same connection.
void TestDatabaseUrl::writtenBack() {
    QFETCH(QString, url);
    QFETCH(QString, written);
    const ConnectionSettings settings = ParseDatabaseUrl(url);
    QCOMPARE(DatabaseUrlOf(settings), written);
    const ConnectionSettings again = ParseDatabaseUrl(written);
    QCOMPARE(again.hostName, settings.hostName);
    QCOMPARE(again.port, settings.port);
    QCOMPARE(again.databaseName, settings.databaseName);
    QCOMPARE(again.serviceName, settings.serviceName);
}

QTEST_GUILESS_MAIN(TestDatabaseUrl)
#include "tst_databaseurl.moc"
