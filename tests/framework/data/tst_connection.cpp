#include "common/errors.h"
#include "datafixture.h"
#include "framework/data/dataset.h"
#include "framework/data/extquery.h"

#include <QFile>
#include <QSqlError>
#include <QTest>
#include <optional>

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
    void commonErrorsSpeakRussian_data();
    void commonErrorsSpeakRussian();
    void damagedFileSpeaksRussian();
    void lockDuringPostIsReportedAsBusy();
    void boundValuesAreNeverSpliced();
    void transactionsRollBackAndNest();
    void writesAreToldOnceCommitted_data();
    void writesAreToldOnceCommitted();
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

void TstConnection::commonErrorsSpeakRussian_data() {
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing table") << u"SELECT * FROM NOSUCHTABLE"_s
                                   << u"В базе данных нет таблицы NOSUCHTABLE. (no such table"_s;
    QTest::newRow("duplicate key")
        << u"CREATE TABLE U (A INTEGER PRIMARY KEY);INSERT INTO U VALUES (1);"
           "INSERT INTO U VALUES (1)"_s
        << u"Такое значение уже есть: поле U.A не может повторяться."_s;
    QTest::newRow("required value")
        << u"CREATE TABLE N (A INTEGER NOT NULL);INSERT INTO N VALUES (NULL)"_s
        << u"Не заполнено обязательное поле N.A."_s;
    QTest::newRow("duplicate column")
        << u"CREATE TABLE D (UIN INTEGER);ALTER TABLE D ADD COLUMN UIN INTEGER"_s
        << u"Поле UIN уже есть в таблице базы данных. (duplicate column name: UIN"_s;
    QTest::newRow("anything else keeps the driver text")
        << u"SELEKT 1"_s << u"Ошибка базы данных: near \"SELEKT\""_s;
}

void TstConnection::commonErrorsSpeakRussian() {
    QFETCH(QString, statements);
    QFETCH(QString, message);
    TestDatabase db;
    const QStringList list = statements.split(u';');
    for (int i = 0; i + 1 < list.size(); ++i)
        db.exec(list[i]);
    try {
        db.exec(list.last());
        QFAIL("no error");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
}

// A file whose pages are damaged (a disk fault, a copy cut short) says so in Russian.
void TstConnection::damagedFileSpeaksRussian() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"damaged.dat"_s);
    {
        TADOConnection connection;
        connection.open(SqliteSettings(path));
        connection.exec(u"CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT)"_s);
        connection.exec(u"CREATE INDEX TB ON T (B)"_s);
        for (int i = 0; i < 2000; ++i)
            connection.exec(u"INSERT INTO T VALUES (?, ?)"_s, {i, QString(40, u'x')});
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > 16 * 4096);
    file.seek(8 * 4096);
    file.write(QByteArray(8 * 4096, '\x5A'));
    file.close();
    TADOConnection connection;
    connection.open(SqliteSettings(path));
    try {
        connection.exec(u"SELECT COUNT(*), MAX(B) FROM T WHERE B > ''"_s).next();
        connection.exec(u"PRAGMA integrity_check"_s).next();
        connection.exec(u"SELECT SUM(LENGTH(B)) FROM T"_s).next();
        QFAIL("no error");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(u"Файл базы данных поврежден: восстановите его из "
                                            "резервной копии. (database disk image is malformed"_s),
                 qPrintable(error.message()));
    }
}

void TstConnection::lockDuringPostIsReportedAsBusy() {
    TestDatabase db;
    db.exec(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"_s);
    db.exec(u"INSERT INTO T VALUES (1, 'a')"_s);
    TADOExtQuery query;
    query.setConnection(&db.connection());
    query.setSQL({u"SELECT *"_s, u"FROM T"_s});
    query.setExtKeyFields(u"ID"_s);
    query.open();

    // Another program holds the write lock while the user saves.
    ConnectionSettings settings = SqliteSettings(db.path());
    settings.pageTimeoutSeconds = 1;
    TADOConnection other;
    other.open(settings);
    other.exec(u"BEGIN EXCLUSIVE"_s);
    query.edit();
    query.fieldByName(u"NAME"_s).setValue(u"b"_s);
    try {
        query.post();
        QFAIL("saved into a locked file");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"База данных занята другой программой"_s),
                 qPrintable(error.message()));
    }
    QVERIFY(query.isEditing());
    QCOMPARE(query.fieldByName(u"NAME"_s).asString(), u"b"_s);
    other.exec(u"ROLLBACK"_s);
    query.post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM T"_s), u"b"_s);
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

void TstConnection::writesAreToldOnceCommitted_data() {
    QTest::addColumn<int>("transaction"); // 0 none, 1 committed, 2 rolled back
    QTest::addColumn<QStringList>("told");
    const QStringList both{u"T:list"_s, u"T:list"_s};
    QTest::newRow("outside a transaction: each write at once") << 0 << both;
    // The post and the delete of one data set in one transaction: told once.
    QTest::newRow("committed") << 1 << QStringList{u"T:list"_s};
    QTest::newRow("rolled back") << 2 << QStringList{};
}

void TstConnection::writesAreToldOnceCommitted() {
    QFETCH(int, transaction);
    QFETCH(QStringList, told);
    TestDatabase db;
    db.exec(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, A INTEGER)"_s);
    db.exec(u"INSERT INTO T VALUES (1, 1)"_s);
    TADOExtQuery list;
    list.setConnection(&db.connection());
    list.setSQL({u"SELECT *"_s, u"FROM T"_s});
    list.setExtKeyFields(u"ID"_s);
    list.open();
    QStringList heard;
    db.connection().OnTablesWritten = [&](const QList<TADOConnection::TableWrite> &writes) {
        for (const TADOConnection::TableWrite &write : writes)
            heard << write.table + (write.writer == &list ? u":list"_s : u":other"_s);
    };
    std::optional<WriteTransaction> open;
    if (transaction)
        open.emplace(db.connection());
    list.edit();
    list.fieldByName(u"A"_s).setValue(2);
    list.post();
    list.edit();
    list.post(); // nothing changed: nothing written
    list.deleteRecord();
    if (transaction == 1)
        open->commit();
    open.reset();
    QCOMPARE(heard, told);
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
