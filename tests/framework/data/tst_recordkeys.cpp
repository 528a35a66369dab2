#include "common/errors.h"
#include "datafixture.h"
#include "framework/data/recordkeys.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Child mode: draws count keys from the file and prints one per line.
int drawKeysInChild(const QString &database, int count) {
    TADOConnection connection;
    ConnectionSettings settings =
        TestOnPostgres() ? TestServerSettings(database) : SqliteSettings(database);
    settings.createIfMissing = false;
    settings.pageTimeoutSeconds = 30;
    connection.open(settings);
    QTextStream out(stdout);
    for (int i = 0; i < count; ++i)
        out << DrawKey(connection, u"CLIENT_ID"_s) << '\n';
    return 0;
}

// Child mode: holds the write lock of the database for the milliseconds given, telling
// its parent "locked" once it has it.
int holdLockInChild(const QString &database, int milliseconds) {
    TADOConnection connection;
    ConnectionSettings settings =
        TestOnPostgres() ? TestServerSettings(database) : SqliteSettings(database);
    settings.createIfMissing = false;
    connection.open(settings);
    connection.beginWriteTransaction();
    if (TestOnPostgres())
        connection.exec(u"LOCK TABLE LastKey IN EXCLUSIVE MODE"_s);
    QTextStream(stdout) << "locked" << Qt::endl;
    QThread::msleep(milliseconds);
    connection.commit();
    return 0;
}

} // namespace

class TstRecordKeys : public QObject {
    Q_OBJECT
private slots:
    void firstKeyIsOneAndCreatesTheRow();
    void keysBelongToTheColumnName();
    void nonIntegerValueFailsAndLeavesLastKey_data();
    void nonIntegerValueFailsAndLeavesLastKey();
    void missingTableFails();
    void twoProcessesNeverDrawTheSameKey();
    void drawWaitsLongerThanOneBusyTimeout();
};

void TstRecordKeys::firstKeyIsOneAndCreatesTheRow() {
    TestDatabase db;
    db.createCommonTables();
    QCOMPARE(DrawKey(db.connection(), u"CLIENT_ID"_s), 1);
    QCOMPARE(db.scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME='CLIENT_ID'"_s), u"1"_s);
    QCOMPARE(DrawKey(db.connection(), u"CLIENT_ID"_s), 2);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM LastKey"_s), u"1"_s);
}

void TstRecordKeys::keysBelongToTheColumnName() {
    TestDatabase db;
    db.createCommonTables();
    db.exec(u"INSERT INTO LastKey VALUES ('ACCOUNT_ID', '41')"_s);
    QCOMPARE(DrawKey(db.connection(), u"ACCOUNT_ID"_s), 42);
    QCOMPARE(DrawKey(db.connection(), u"CLIENT_ID"_s), 1);
    QCOMPARE(DrawKey(db.connection(), u"ACCOUNT_ID"_s), 43);
}

void TstRecordKeys::nonIntegerValueFailsAndLeavesLastKey_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("fraction") << u"12.5"_s;
    QTest::newRow("empty") << u""_s;
}

void TstRecordKeys::nonIntegerValueFailsAndLeavesLastKey() {
    QFETCH(QString, stored);
    TestDatabase db;
    db.createCommonTables();
    db.connection().exec(u"INSERT INTO LastKey VALUES ('VP_ID', ?)"_s, {stored});
    try {
        DrawKey(db.connection(), u"VP_ID"_s);
        QFAIL("no error");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(u"«"_s + stored + u"»"_s), qPrintable(error.message()));
    }
    QCOMPARE(db.scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME='VP_ID'"_s), stored);
    QVERIFY(!db.connection().inTransaction());
}

void TstRecordKeys::missingTableFails() {
    TestDatabase db;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, DrawKey(db.connection(), u"CLIENT_ID"_s));
    QVERIFY(!db.connection().inTransaction());
}

void TstRecordKeys::twoProcessesNeverDrawTheSameKey() {
    TestDatabase db;
    db.createCommonTables();
    // A server takes more programs at once than a file.
    const int processes = TestOnPostgres() ? 4 : 2;
    const int perProcess = TestOnPostgres() ? 200 : 150;
    const QString database = TestOnPostgres() ? db.settings().databaseName : db.path();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < processes; ++i) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(QCoreApplication::applicationFilePath(),
                               {u"--draw-keys"_s, database, QString::number(perProcess)});
    }
    for (const auto &child : children) {
        QVERIFY(child->waitForFinished(120000));
        QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
    }
    QSet<int> keys;
    for (const auto &child : children) {
        QProcess *process = child.get();
        const QStringList lines =
            QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), perProcess);
        for (const QString &line : lines)
            keys.insert(line.toInt());
    }
    QCOMPARE(keys.size(), processes * perProcess);
    QCOMPARE(db.scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME='CLIENT_ID'"_s),
             QString::number(processes * perProcess));
}

// Another program holds the database for longer than one busy timeout of this one: the
// draw waits and gets its key instead of failing.
void TstRecordKeys::drawWaitsLongerThanOneBusyTimeout() {
    TestDatabase db;
    db.createCommonTables();
    const QString database = TestOnPostgres() ? db.settings().databaseName : db.path();
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, database, u"2500"_s});
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    TADOConnection connection;
    ConnectionSettings settings = db.settings();
    settings.pageTimeoutSeconds = 1;
    connection.open(settings);
    QCOMPARE(DrawKey(connection, u"CLIENT_ID"_s), 1);
    QVERIFY(holder.waitForFinished(60000));
    QCOMPARE(holder.exitCode(), 0);
}

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        try {
            return holdLockInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        } catch (const OrvexError &error) {
            QTextStream(stderr) << error.message() << '\n';
            return 1;
        }
    }
    if (argc == 4 && std::strcmp(argv[1], "--draw-keys") == 0) {
        QCoreApplication app(argc, argv);
        try {
            return drawKeysInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        } catch (const OrvexError &error) {
            QTextStream(stderr) << error.message() << '\n';
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TstRecordKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordkeys.moc"
