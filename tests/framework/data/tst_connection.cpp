#include "common/errors.h"
#include "datafixture.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TstConnection : public QObject {
    Q_OBJECT
private slots:
    void missingFileFailsAndIsNotCreated();
    void missingFileIsCreatedOnRequest();
    void unusableFilesFailNamingTheFile_data();
    void unusableFilesFailNamingTheFile();
    void lockedFileFailsNamingTheFile();
    void driverErrorsCarryTheDriverText();
    void boundValuesAreNeverSpliced();
    void transactionsRollBackAndNest();
    void catalogue();
};

void TstConnection::missingFileFailsAndIsNotCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"нет такого.dat"_s);
    ConnectionSettings settings = SqliteSettings(path);
    settings.createIfMissing = false;
    TADOConnection connection;
    try {
        connection.open(settings);
        QFAIL("opened a missing file");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY(!connection.isOpen());
}

void TstConnection::missingFileIsCreatedOnRequest() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"new.dat"_s);
    TADOConnection connection;
    connection.open(SqliteSettings(path));
    QVERIFY(connection.isOpen());
    connection.exec(u"CREATE TABLE T (A INTEGER)"_s);
    QVERIFY(QFile::exists(path));
}

void TstConnection::unusableFilesFailNamingTheFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text file") << QByteArray(8192, 'x') << u"не является базой данных"_s;
    QTest::newRow("empty path") << QByteArray() << u"не задан"_s;
}

void TstConnection::unusableFilesFailNamingTheFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QString path;
    if (!content.isEmpty()) {
        path = dir.filePath(u"notes.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TADOConnection connection;
    try {
        connection.open(SqliteSettings(path));
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content); // nothing overwritten
    }
}

void TstConnection::lockedFileFailsNamingTheFile() {
    TestDatabase db;
    db.exec(u"CREATE TABLE T (A INTEGER)"_s);
    db.exec(u"BEGIN EXCLUSIVE"_s);
    db.exec(u"INSERT INTO T VALUES (1)"_s);
    ConnectionSettings settings = SqliteSettings(db.path());
    settings.pageTimeoutSeconds = 1;
    TADOConnection second;
    try {
        second.open(settings);
        QFAIL("opened a locked file");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"заблокирован"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(db.path()), qPrintable(error.message()));
    }
    db.exec(u"ROLLBACK"_s);
    second.open(settings);
    QVERIFY(second.isOpen());
}

void TstConnection::driverErrorsCarryTheDriverText() {
    TestDatabase db;
    try {
        db.exec(u"SELECT * FROM NOSUCHTABLE"_s);
        QFAIL("no error");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"NOSUCHTABLE"_s), qPrintable(error.message()));
    }
}

void TstConnection::boundValuesAreNeverSpliced() {
    TestDatabase db;
    db.exec(u"CREATE TABLE T (A VARCHAR(50))"_s);
    const QString hostile = u"x'); DROP TABLE T; --"_s;
    db.connection().exec(u"INSERT INTO T (A) VALUES (?)"_s, {hostile});
    QCOMPARE(db.scalar(u"SELECT A FROM T"_s), hostile);
}

void TstConnection::transactionsRollBackAndNest() {
    TestDatabase db;
    db.exec(u"CREATE TABLE T (A INTEGER)"_s);
    {
        WriteTransaction outer(db.connection());
        db.exec(u"INSERT INTO T VALUES (1)"_s);
        {
            WriteTransaction inner(db.connection());
            db.exec(u"INSERT INTO T VALUES (2)"_s);
        } // rolled back to its save point
        outer.commit();
    }
    QCOMPARE(db.scalar(u"SELECT group_concat(A) FROM T"_s), u"1"_s);
    {
        WriteTransaction abandoned(db.connection());
        db.exec(u"INSERT INTO T VALUES (3)"_s);
    }
    QCOMPARE(db.scalar(u"SELECT count(*) FROM T"_s), u"1"_s);
    QVERIFY(!db.connection().inTransaction());
}

void TstConnection::catalogue() {
    TestDatabase db;
    db.createCommonTables();
    QVERIFY(db.connection().hasTable(u"client"_s));
    QVERIFY(db.connection().isView(u"FullAccount"_s));
    QVERIFY(!db.connection().isView(u"CLIENT"_s));
    QCOMPARE(db.connection().primaryKey(u"CLIENT"_s), QStringList{u"CLIENT_ID"_s});
    QVERIFY(db.connection().columns(u"ACCOUNT"_s).contains(u"BIC"_s));
}

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
