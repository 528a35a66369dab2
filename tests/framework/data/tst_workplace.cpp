#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/schemadef.h"
#include "framework/data/workplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A fill that makes one table with one row, standing for the schema of an application.
void fillSample(TADOConnection &connection) {
    connection.exec(u"CREATE TABLE SAMPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))"_s);
    connection.exec(u"INSERT INTO SAMPLE (ID, NAME) VALUES (1, 'один')"_s);
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestWorkplace : public QObject {
    Q_OBJECT

private slots:
    void pathsOfTheFolder();
    void defaultFolderIsTheWritableProgramFolder();
    void missingSettingsFileIsCreatedWithBothTables();
    void existingSettingsFileOpensUnchanged();
    void settingsFileThatIsNotADatabaseFails();

    void missingDefaultDataFileIsCreated();
    void failedFillLeavesNoFile();
    void dataFileFailures_data();
    void dataFileFailures();
    void lockedDataFileFails();
    void emptyFiles();
    void existingDataFileOpensUnchanged();
    void createNeverOverwrites();
};

void TestWorkplace::pathsOfTheFolder() {
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    const QString folder = QDir::cleanPath(dir.path()) + u'/';
    QCOMPARE(workplace.folder(), folder);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QCOMPARE(workplace.settingsPath(), folder + program + u".wpl"_s);
    QCOMPARE(workplace.filePath(u"Orvex.dat"_s), folder + u"Orvex.dat"_s);
    QCOMPARE(workplace.importFolder(), folder + u"Import/"_s);
    QCOMPARE(workplace.exportFilePath(), folder + u"~file.txt"_s);
}

void TestWorkplace::defaultFolderIsTheWritableProgramFolder() {
    // The test program runs from the build tree, which is writable.
    QCOMPARE(Workplace().folder(), QDir::cleanPath(QCoreApplication::applicationDirPath()) + u'/');
    QCOMPARE(filesIn(QCoreApplication::applicationDirPath()).filter(u"orvex-write-test"_s),
             QStringList());
}

void TestWorkplace::missingSettingsFileIsCreatedWithBothTables() {
    QTemporaryDir dir;
    // A folder named for the run that does not exist yet.
    const Workplace workplace(dir.filePath(u"new/workplace"_s));
    TADOConnection connection;
    OpenSettingsDatabase(connection, workplace);
    QVERIFY(QFileInfo::exists(workplace.settingsPath()));
    QVERIFY(QFileInfo(workplace.importFolder()).isDir());
    QVERIFY(connection.hasTable(u"params"_s));
    QVERIFY(connection.hasTable(u"Grids"_s));
    const QStringList grids = connection.columns(u"Grids"_s);
    for (const char *name :
         {"NAME",     "SQL",       "WHERESTR",  "ORDERSTR",   "DGEDITING",  "DGALWEDIT",
          "DGTITLES", "DGINDICAT", "DGCOLRES",  "DGCOLLINES", "DGROWLINES", "DGTABS",
          "DGROWSEL", "DGALWSEL",  "DGCONFDEL", "DGCANCONEX", "DGMULTISEL", "FFILTERED1",
          "FFIELD1",  "FACTION1",  "FVALUE1",   "FADD1",      "FFILTERED2", "FFIELD2",
          "FACTION2", "FVALUE2",   "FADD2",     "FFILTERED3", "FFIELD3",    "FACTION3",
          "FVALUE3",  "SORTBY1",   "SORTBY2",   "SORTBY3",    "DESCEND1",   "DESCEND2",
          "DESCEND3", "GRIDDATA"})
        QVERIFY2(grids.contains(QString::fromLatin1(name)), name);
    QCOMPARE(grids.size(), 38);
    QCOMPARE(connection.columns(u"params"_s), (QStringList{u"NAME"_s, u"VALUE"_s}));

    // The column list is stored as raw bytes.
    const QByteArray blob("\x00\x01\xff", 3);
    connection.exec(u"INSERT INTO Grids (NAME, GRIDDATA) VALUES (?, ?)"_s,
                    {u"TClientBrowser.MainGrid"_s, blob});
    QSqlQuery query = connection.exec(u"SELECT GRIDDATA FROM Grids"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toByteArray(), blob);
    QCOMPARE(filesIn(workplace.folder()),
             QStringList{QFileInfo(workplace.settingsPath()).fileName()});
}

void TestWorkplace::existingSettingsFileOpensUnchanged() {
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    {
        TADOConnection connection;
        OpenSettingsDatabase(connection, workplace);
        connection.exec(u"INSERT INTO params (NAME, VALUE) VALUES ('a', 'b')"_s);
    }
    const QByteArray before = readAll(workplace.settingsPath());
    TADOConnection connection;
    OpenSettingsDatabase(connection, workplace);
    QSqlQuery query = connection.exec(u"SELECT VALUE FROM params"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), u"b"_s);
    connection.close();
    QCOMPARE(readAll(workplace.settingsPath()), before);
}

void TestWorkplace::settingsFileThatIsNotADatabaseFails() {
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    const QByteArray text = "these are not the tables you are looking for\n";
    writeFile(workplace.settingsPath(), text);
    TADOConnection connection;
    try {
        OpenSettingsDatabase(connection, workplace);
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(workplace.settingsPath()), qPrintable(error.message()));
    }
    QVERIFY(!connection.isOpen());
    QCOMPARE(readAll(workplace.settingsPath()), text);
}

void TestWorkplace::missingDefaultDataFileIsCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Orvex.dat"_s);
    TADOConnection connection;
    OpenDataDatabase(connection, path, path, &fillSample);
    QVERIFY(connection.isOpen());
    QSqlQuery query = connection.exec(u"SELECT NAME FROM SAMPLE WHERE ID = 1"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), u"один"_s);
    QCOMPARE(filesIn(dir.path()), QStringList{u"Orvex.dat"_s});
}

void TestWorkplace::failedFillLeavesNoFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Orvex.dat"_s);
    TADOConnection connection;
    auto failing = [](TADOConnection &created) {
        fillSample(created);
        created.exec(u"INSERT INTO NO_SUCH_TABLE VALUES (1)"_s);
    };
    try {
        OpenDataDatabase(connection, path, path, failing);
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"Orvex.dat"_s), qPrintable(error.message()));
    }
    QVERIFY(!connection.isOpen());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestWorkplace::dataFileFailures_data() {
    QTest::addColumn<QString>("file");       // the data path, relative to the folder
    QTest::addColumn<QByteArray>("content"); // written there first unless empty
    QTest::addColumn<QString>("named");      // what the message must name
    QTest::newRow("missing file elsewhere")
        << u"other/Orvex.dat"_s << QByteArray() << u"other/Orvex.dat"_s;
    QTest::newRow("missing file of another name beside the default")
        << u"Other.dat"_s << QByteArray() << u"Other.dat"_s;
    QTest::newRow("not a database")
        << u"Orvex.dat"_s << QByteArray("plain text, no tables\n") << u"Orvex.dat"_s;
    QTest::newRow("empty path") << QString() << QByteArray() << u"не задан"_s;
}

void TestWorkplace::dataFileFailures() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"other"_s);
    const QString defaultPath = dir.filePath(u"Orvex.dat"_s);
    const QString path = file.isEmpty() ? QString() : dir.filePath(file);
    if (!content.isEmpty())
        writeFile(path, content);
    const QStringList before = filesIn(dir.path()) + filesIn(dir.filePath(u"other"_s));
    TADOConnection connection;
    bool filled = false;
    try {
        OpenDataDatabase(connection, path, defaultPath, [&](TADOConnection &) { filled = true; });
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
    QVERIFY(!filled);
    QVERIFY(!connection.isOpen());
    QCOMPARE(filesIn(dir.path()) + filesIn(dir.filePath(u"other"_s)), before);
    if (!content.isEmpty())
        QCOMPARE(readAll(path), content);
}

// A file of 0 bytes: the settings file is made anew as a missing one is; a data file is
// refused naming it, at the default path too, and left as it is.
void TestWorkplace::emptyFiles() {
    QTemporaryDir dir;
    const Workplace workplace(dir.path());
    writeFile(workplace.settingsPath(), QByteArray());
    TADOConnection settings;
    OpenSettingsDatabase(settings, workplace);
    QVERIFY(settings.hasTable(u"params"_s));
    QVERIFY(settings.hasTable(u"Grids"_s));

    const QString path = dir.filePath(u"Orvex.dat"_s);
    for (const QString &defaultPath : {path, dir.filePath(u"Other.dat"_s)}) {
        writeFile(path, QByteArray());
        TADOConnection connection;
        bool filled = false;
        try {
            OpenDataDatabase(connection, path, defaultPath,
                             [&](TADOConnection &) { filled = true; });
            QFAIL("opened");
        } catch (const DatabaseError &error) {
            QCOMPARE(error.message(),
                     u"Файл базы данных «%1» пуст (0 байт): в нем нет данных программы. "
                     "Восстановите файл из резервной копии или укажите другой."_s.arg(path));
        }
        QVERIFY(!filled);
        QVERIFY(!connection.isOpen());
        QCOMPARE(QFileInfo(path).size(), 0);
    }
}

void TestWorkplace::lockedDataFileFails() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Orvex.dat"_s);
    CreateDatabaseFile(path, &fillSample);
    // Another program holds the file: an exclusive transaction keeps every reader out.
    TADOConnection other;
    ConnectionSettings settings;
    settings.databasePath = path;
    other.open(settings);
    other.exec(u"BEGIN EXCLUSIVE"_s);
    other.exec(u"UPDATE SAMPLE SET NAME = 'два'"_s);
    TADOConnection connection;
    try {
        OpenDataDatabase(connection, path, path, &fillSample);
        QFAIL("opened a locked file");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    other.exec(u"ROLLBACK"_s);
}

void TestWorkplace::existingDataFileOpensUnchanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Orvex.dat"_s);
    CreateDatabaseFile(path, &fillSample);
    const QByteArray before = readAll(path);
    TADOConnection connection;
    bool filled = false;
    OpenDataDatabase(connection, path, path, [&](TADOConnection &) { filled = true; });
    QVERIFY(!filled);
    QSqlQuery query = connection.exec(u"SELECT COUNT(*) FROM SAMPLE"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    connection.close();
    QCOMPARE(readAll(path), before);
}

void TestWorkplace::createNeverOverwrites() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Orvex.dat"_s);
    writeFile(path, "keep me");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, CreateDatabaseFile(path, &fillSample));
    QCOMPARE(readAll(path), QByteArray("keep me"));
    QCOMPARE(filesIn(dir.path()), QStringList{u"Orvex.dat"_s});
}

QTEST_GUILESS_MAIN(TestWorkplace)
#include "tst_workplace.moc"
