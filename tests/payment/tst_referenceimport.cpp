/*
 * Writes small dBase files, imports them into the program's own tables and checks the rows, the
 * progress reports and what is left after a failure. init() gives each test a fresh folder,
 * database and connection, on SQLite or on a PostgreSQL test server, and cleanup() takes them down
 * in reverse. Screen stands in for the main window by recording the import's callbacks. The
 * executable also has a second role: started with "--import-okato" it runs one import through
 * importInChild(), which killedImportKeepsRows() uses to kill an import halfway.
 */
#include "common/bankdetails.h"
#include "common/errors.h"
#include "dbffixture.h"
#include "framework/data/connection.h"
#include "framework/data/libpq.h"
#include "framework/data/sqldialect.h"
#include "framework/data/workplace.h"
#include "payment/referenceimport.h"
#include "payment/schema.h"
#include "support/testengine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What the main window would show, recorded.
struct Screen {
    QStringList statuses;
    // Stays -1 when the import never reports a size, which differs from a reported size of 0.
    int maximum = -1;
    QList<int> positions;
    bool progressVisible = false;
    bool busy = false;
    int busyCalls = 0;

    // The functions are listed in the order of ImportCallbacks' members, so a change of that order
    // must be made here too. They capture this, so the Screen must outlive the import and stay
    // where it is. Showing and hiding the progress both record a 0: a finished import therefore
    // ends with its last real position followed by 0, which realBicDirectory() relies on.
    ImportCallbacks callbacks() {
        return {[this](const QString &text) { statuses << text; },
                [this](int max) {
                    maximum = max;
                    progressVisible = true;
                    positions << 0;
                },
                [this](int position) { positions << position; },
                [this] {
                    progressVisible = false;
                    positions << 0;
                },
                [this](bool on) {
                    busy = on;
                    ++busyCalls;
                }};
    }
};

// The one string means two things: a database name on the server, a file path for SQLite.
// database() returns the matching kind.
ConnectionSettings DatabaseSettings(const QString &database) {
    ConnectionSettings settings;
    if (TestOnPostgres())
        settings = TestServerSettings(database);
    else
        settings.databasePath = database;
    return settings;
}

// The child of killedImportKeepsRows: imports the file and writes each progress
// position on its own line, until it is killed.
int importInChild(const QString &database, const QString &file) {
    TADOConnection connection;
    ConnectionSettings settings = DatabaseSettings(database);
    // A wrong path must fail in the child instead of giving it a new, empty database to import
    // into.
    settings.createIfMissing = false;
    connection.open(settings);
    QTextStream out(stdout);
    ImportCallbacks callbacks;
    // Only this callback is set; the others stay empty, as they do in the tests that pass {}.
    callbacks.setProgress = [&out](int position) {
        // Qt::endl flushes as well as ending the line. With a plain newline the positions could
        // wait in the buffer, and the parent would not see them while the transaction is still
        // open.
        out << position << Qt::endl;
    };
    // The exit code is 0 only if at least one row was imported. An OrvexError goes through to
    // main(), which prints it and returns 1.
    return ImportOKATO(connection, file, callbacks) > 0 ? 0 : 1;
}

} // namespace

class TestReferenceImport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and again around each row of
    // its data, so no case sees the rows or files of another.
    void init();
    void cleanup();
    void realBicDirectory();
    void sourceFoundByName_data();
    void sourceFoundByName();
    void mappingByNameReplacesRows();
    void emptyFile();
    void deletedRecordsSkipped();
    void valueTypes();
    void numericCodesKeepTheirDigits();
    void textArrivesAsWritten();
    void failureKeepsRows_data();
    void failureKeepsRows();
    void commandsUseTheirTables();
    void killedImportKeepsRows();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void exec(const QString &sql) { m_connection->exec(sql); }
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // The table name is pasted into the statement, so pass only names written in the tests.
    int rows(const QString &table) { return scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
    void writeOkato(const QString &file, const QList<DbfRow> &rows);

    // The two engines name a value's type through different functions; valueTypes() compares the
    // answer with "integer", which both use.
    QString typeOf(const QString &column) const {
        return TestOnPostgres() ? u"pg_typeof("_s + column + u")::text"_s
                                : u"typeof("_s + column + u")"_s;
    }
    // A date column read back as its day serial, whatever the engine stores.
    double serial(const QVariant &value) const {
        return DateTimeToSerial(
            m_connection->dialect().fromDatabase(FieldType::Date, value).toDateTime());
    }
    QString database() const { return m_server ? m_server->name() : path(u"data.db"_s); }

    // Members are destroyed from the last to the first, so even without cleanup() the connection
    // closes before the server database and the folder go away.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServerDatabase> m_server;
    std::unique_ptr<TADOConnection> m_connection;
};

void TestReferenceImport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so the tests can count on the
    // folder.
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"Upd"_s));
    // The tables of the program's own schema, each with a column no file carries.
    m_connection = std::make_unique<TADOConnection>();
    if (TestOnPostgres()) {
        m_server = std::make_unique<TestServerDatabase>();
        m_connection->open(m_server->settings());
        // On the server the schema is created through the open connection, inside a transaction
        // that must be committed. The SQLite branch has the file made first and opens it
        // afterwards.
        WriteTransaction transaction(*m_connection);
        CreateOrvexDatabase(*m_connection);
        transaction.commit();
    } else {
        CreateDatabaseFile(path(u"data.db"_s), &CreateOrvexDatabase);
        m_connection->open(DatabaseSettings(path(u"data.db"_s)));
    }
    exec(u"ALTER TABLE BNKSEEK ADD COLUMN NOTE VARCHAR(20)"_s);
    exec(u"ALTER TABLE OKATO ADD COLUMN NOTE VARCHAR(9)"_s);
    // The three tables start empty, whatever the schema's creation put there, so the row counts in
    // the tests include only their own rows.
    exec(u"DELETE FROM CBC"_s);
    exec(u"DELETE FROM OKATO"_s);
    exec(u"DELETE FROM BNKSEEK"_s);
}

void TestReferenceImport::cleanup() {
    // The connection must close first: an SQLite file in use cannot be deleted on every system,
    // and a PostgreSQL database cannot be dropped while a session is connected to it.
    m_connection.reset();
    m_server.reset();
    m_dir.reset();
}

// Gives the first column of the first row. Without a row the result is an invalid QVariant, which
// reads as 0 or as an empty string, so a check for 0 should ask for COUNT(*), which returns a row
// even for an empty table.
QVariant TestReferenceImport::scalar(const QString &sql, const QVariantList &values) {
    QSqlQuery query = m_connection->exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// A record takes 72 bytes: the deletion flag, 11 for the code and 60 for the name.
// deletedRecordsSkipped() and the truncated case of failureKeepsRows() count on this size.
void TestReferenceImport::writeOkato(const QString &file, const QList<DbfRow> &rows) {
    writeDbf(file, {{"CODE", 'C', 11}, {"NAME", 'C', 60}}, rows);
}

// The Bank of Russia's directory of 16 October 2017 chosen as "bnkseek.dbf" in a
// folder "Upd": every bank arrives with its name, place, account, settlement type and
// participant kind decoded from CP866; values checked against the file by hand.
void TestReferenceImport::realBicDirectory() {
    const QString file = path(u"Upd/bnkseek.dbf"_s);
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"), file));
    // This row is not in the directory, so it shows that the import replaces the table instead of
    // adding to it.
    exec(u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP) VALUES ('OLD', '000000000', 'old')"_s);

    Screen screen;
    QCOMPARE(ImportBNKSEEK(*m_connection, file, screen.callbacks()), 2108);
    QCOMPARE(rows(u"BNKSEEK"_s), 2108);
    // On a server the rows went by COPY: libpq's functions were found beside the driver.
    if (TestOnPostgres())
        QVERIFY(LoadedLibPq());
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE VKEY = 'OLD'"_s).toInt(), 0);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE KSNP IS NOT NULL"_s).toInt(), 1782);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE NOTE IS NOT NULL"_s).toInt(), 0);

    // An empty string here stands for an empty column; for the account the loop below also checks
    // that it is NULL and not a stored empty text.
    struct Bank {
        const char *bic;
        QString name, place, account, settlementType, participant;
    };
    const Bank banks[] = {
        {"044525225", u"ПАО СБЕРБАНК"_s, u"МОСКВА"_s, u"30101810400000000225"_s, u"1"_s, u"22"_s},
        {"044525000", u"ГУ БАНКА РОССИИ ПО ЦФО"_s, u"МОСКВА 35"_s, QString(), u"1"_s, u"00"_s},
        {"040173745", u"\"СИБСОЦБАНК\" ООО"_s, u"БАРНАУЛ"_s, u"30101810800000000745"_s, u"1"_s,
         u"20"_s},
        {"041708602", u"ВЛАДИМИРСКОЕ ОТДЕЛЕНИЕ №8611 ПАО СБЕРБАНК"_s, u"ВЛАДИМИР"_s,
         u"30101810000000000602"_s, u"1"_s, u"32"_s},
        {"046029301", u"Ф-Л АО АКБ \"НОВИКОМБАНК\" В Г.РОСТОВЕ-НА-ДОНУ"_s, u"РОСТОВ-НА-ДОНУ"_s,
         u"30101810500000000301"_s, u"1"_s, u"30"_s},
        {"040181002", u"ПУ БАНКА РОССИИ ШОЛОХОВСКОЕ"_s, u"СИБИРСКИЙ"_s, QString(), u"2"_s, u"40"_s},
        {"043004000", u"РКЦ ПАЛАНА"_s, u"ПАЛАНА"_s, QString(), u"4"_s, u"10"_s},
        {"040362000", u"РКЦ СЕВЕРСКАЯ"_s, u"СЕВЕРСКАЯ"_s, QString(), u"5"_s, u"10"_s},
        {"041102000", u"РКЦ ПЛЕСЕЦК"_s, u"ПЛЕСЕЦК"_s, QString(), u"7"_s, u"10"_s},
        {"040012002", u"ПУ БАНКА РОССИИ N 03148"_s, QString(), QString(), QString(), u"40"_s},
    };
    for (const Bank &bank : banks) {
        QSqlQuery query =
            m_connection->exec(u"SELECT NAMEP, NNP, KSNP, TNP, PZN FROM BNKSEEK WHERE NEWNUM = ?"_s,
                               {QString::fromLatin1(bank.bic)});
        QVERIFY2(query.next(), bank.bic);
        QCOMPARE(query.value(0).toString(), bank.name);
        QCOMPARE(query.value(1).toString(), bank.place);
        QCOMPARE(query.value(2).toString(), bank.account);
        QCOMPARE(query.value(3).toString(), bank.settlementType);
        QCOMPARE(query.value(4).toString(), bank.participant);
        QCOMPARE(query.value(2).isNull(), bank.account.isEmpty());
    }
    // Every bank: texts hold only the directory's alphabet (a wrong code page shows as
    // pseudo-graphics or Latin-1 letters), and every correspondent account passes its
    // control key against the BIC.
    static const QRegularExpression alphabet(u"^[ !\"(),\\-./0-9;A-ZЁА-Я№]*$"_s);
    QSqlQuery all =
        m_connection->exec(u"SELECT NEWNUM, NAMEP, NNP, ADR, NAMEN, KSNP FROM BNKSEEK"_s);
    // Counted in the loop and compared with 1782, the number of filled accounts found above, so
    // the control keys are known to have been checked for all of them.
    int accounts = 0;
    while (all.next()) {
        // Columns 1 to 4 are the texts; 0 is the BIC and 5 the account, which are checked together
        // below.
        for (int column = 1; column <= 4; ++column)
            QVERIFY2(alphabet.match(all.value(column).toString()).hasMatch(),
                     qPrintable(all.value(column).toString()));
        if (!all.value(5).isNull()) {
            // CheckAccount() returns the problem as text, and an empty text means the account
            // passed.
            const QString problem =
                CheckAccount(all.value(5).toString(), all.value(0).toString(), true);
            QVERIFY2(problem.isEmpty(), qPrintable(all.value(0).toString() + u' ' + problem));
            ++accounts;
        }
    }
    QCOMPARE(accounts, 1782);

    // Dates become day serials; an empty date (eight blanks) stays empty.
    QSqlQuery dates = m_connection->exec(
        u"SELECT DT_IZM, DATE_CH, DATE_IN FROM BNKSEEK WHERE NEWNUM = '044525225'"_s);
    QVERIFY(dates.next());
    // An invalid QTime beside a valid date makes QDateTime take midnight, so the expected serial
    // is a whole day.
    QCOMPARE(serial(dates.value(0)), DateTimeToSerial(QDateTime(QDate(2015, 9, 7), QTime())));
    QVERIFY(dates.value(1).isNull());
    QCOMPARE(serial(dates.value(2)), DateTimeToSerial(QDateTime(QDate(1996, 10, 4), QTime())));

    QCOMPARE(screen.statuses,
             (QStringList{u"Импорт справочника банков"_s, u"2108 записей загружено"_s}));
    QCOMPARE(screen.maximum, 2108);
    QVERIFY(!screen.progressVisible);
    QVERIFY(!screen.busy);
    // One call switches the busy state on and one switches it off.
    QCOMPARE(screen.busyCalls, 2);
    // The last position is the 0 recorded when the progress is hidden, so the full count stands
    // just before it.
    QCOMPARE(screen.positions.at(screen.positions.size() - 2), 2108);
    // The closing 0 is left out, as it would break the rising order. A run such as 0, 1000, 2000,
    // 2108, 0 passes: no step goes back and none is larger than 1000.
    for (qsizetype i = 1; i + 1 < screen.positions.size(); ++i) {
        QVERIFY(screen.positions[i] >= screen.positions[i - 1]);
        QVERIFY(screen.positions[i] - screen.positions[i - 1] <= 1000);
    }
}

// fileName is the table actually lying in "Upd", chosen is what the user picks. Where they differ,
// the import has to find the table in the same folder by its name, whatever the case of its
// letters.
void TestReferenceImport::sourceFoundByName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("okato.dbf") << u"okato.dbf"_s << u"okato.dbf"_s;
    QTest::newRow("OKATO.DBF") << u"OKATO.DBF"_s << u"OKATO.DBF"_s;
    QTest::newRow("OKATO.dbf") << u"OKATO.dbf"_s << u"OKATO.dbf"_s;
    QTest::newRow("another file chosen") << u"Okato.Dbf"_s << u"readme.txt"_s;
    QTest::newRow("chosen file missing") << u"OKATO.DBF"_s << u"okato-2024.dbf"_s;
    // A folder named on the command line is the folder itself, not a file in its parent.
    QTest::newRow("folder chosen") << u"OKATO.DBF"_s << u"<folder>"_s;
}

void TestReferenceImport::sourceFoundByName() {
    QFETCH(QString, fileName);
    QFETCH(QString, chosen);
    writeOkato(path(u"Upd/"_s + fileName), {{"45000000000", cp866(u"Москва"_s)}});
    // An older list in the folder above, which no case may take.
    writeOkato(path(u"OKATO.DBF"_s), {{"45000000000", "old"}, {"46000000000", "old"}});
    const QString chosenPath = chosen == u"<folder>"_s ? path(u"Upd"_s) : path(u"Upd/"_s + chosen);
    if (chosen != fileName && !QFileInfo(chosenPath).isDir()) {
        QFile other(chosenPath);
        // Only readme.txt is created here. For a name ending in ".dbf" the first half is already
        // true, so open() never runs and okato-2024.dbf stays missing, as its case needs.
        QVERIFY(chosen.endsWith(u".dbf"_s) || other.open(QIODevice::WriteOnly));
    }
    Screen screen;
    // The older list has two records and the name "old" for the same code, so taking it by mistake
    // would fail both this count and the name below.
    QCOMPARE(ImportOKATO(*m_connection, chosenPath, screen.callbacks()), 1);
    QCOMPARE(scalar(u"SELECT NAME FROM OKATO WHERE CODE = '45000000000'"_s).toString(),
             u"Москва"_s);
}

// Fields are matched by name without regard to case and in any order; fields the
// table lacks are skipped, columns the file lacks stay empty; old rows are replaced.
void TestReferenceImport::mappingByNameReplacesRows() {
    exec(u"INSERT INTO OKATO (CODE, NAME, NOTE) VALUES ('1', 'old', 'kept?')"_s);
    // EXTRA and COUNT have no column in OKATO, and the other two names differ from the table's in
    // case and order.
    writeDbf(path(u"Upd/OKATO.DBF"_s),
             {{"EXTRA", 'C', 5}, {"name", 'C', 40}, {"Code", 'C', 11}, {"COUNT", 'N', 5}},
             {{"x", cp866(u"Санкт-Петербург"_s), "40000000000", "   12"},
              {"y", cp866(u"Ёлкино"_s), "40200000000", QByteArray()}});
    Screen screen;
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), screen.callbacks()), 2);
    QCOMPARE(rows(u"OKATO"_s), 2);
    QCOMPARE(scalar(u"SELECT NAME FROM OKATO WHERE CODE = '40200000000'"_s).toString(),
             u"Ёлкино"_s);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM OKATO WHERE NOTE IS NULL"_s).toInt(), 2);
    QCOMPARE(screen.statuses.last(), u"2 записей загружено"_s);
}

// A table without records is a valid list, not a failure: it empties CBC, returns 0 and reports 0
// rows.
void TestReferenceImport::emptyFile() {
    exec(u"INSERT INTO CBC (CODE, NAME) VALUES ('18210102010011000110', 'НДФЛ')"_s);
    writeDbf(path(u"Upd/CBC.dbf"_s), {{"CODE", 'C', 20}, {"NAME", 'C', 254}}, {});
    Screen screen;
    QCOMPARE(ImportCBC(*m_connection, path(u"Upd/CBC.dbf"_s), screen.callbacks()), 0);
    QCOMPARE(rows(u"CBC"_s), 0);
    QCOMPARE(screen.statuses,
             (QStringList{u"Импорт классификатора платежей в бюджет"_s, u"0 записей загружено"_s}));
}

void TestReferenceImport::deletedRecordsSkipped() {
    writeOkato(path(u"Upd/OKATO.DBF"_s), {{"1", "A"}, {"2", "B"}, {"3", "C"}});
    // The header takes 32 bytes, two field descriptors 32 each and the terminator 1, so records
    // begin at 97. The first is 72 bytes long, which puts the second one's flag at 169; an
    // asterisk there marks it as deleted.
    patchFile(path(u"Upd/OKATO.DBF"_s), 32 + 2 * 32 + 1 + 72, "*"); // the second record
    Screen screen;
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), screen.callbacks()), 2);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM OKATO WHERE CODE = '2'"_s).toInt(), 0);
    // The progress counts the records of the file, deleted ones included, while the returned 2
    // counts the rows written.
    QCOMPARE(screen.maximum, 3);
}

// Each dBase type reaches a column of the table's type; a declared definition says a
// column is a date where the SQLite catalogue only sees a number.
void TestReferenceImport::valueTypes() {
    const QString real = TestOnPostgres() ? u"DOUBLE PRECISION"_s : u"REAL"_s;
    const QString dateType = m_connection->dialect().columnType(FieldType::Date, 0);
    // DTTEXT and NUMTEXT are text columns that receive a date field and a number field, so the
    // conversion has to follow the column's type as well as the field's.
    exec(u"CREATE TABLE TYPED (TXT VARCHAR(10), NUM INTEGER, AMT "_s + real + u", DT "_s +
         dateType + u", DTTEXT VARCHAR(10), FLAG BOOLEAN, NUMTEXT VARCHAR(10))"_s);
    writeDbf(path(u"Upd/TYPED.DBF"_s),
             {{"TXT", 'C', 10},
              {"NUM", 'N', 6},
              {"AMT", 'N', 10, 2},
              {"DT", 'D', 8},
              {"DTTEXT", 'D', 8},
              {"FLAG", 'L', 1},
              {"NUMTEXT", 'N', 6}},
             {{"  a b  ", "   -17", "   1234.56", "20240131", "20240131", "T", "    42"},
              {QByteArray(), QByteArray(), QByteArray(), QByteArray(), QByteArray(), "?",
               QByteArray()}});
    FieldDef date;
    // Written in lower case although the column is DT: declared definitions are matched without
    // regard to case too.
    date.name = u"dt"_s;
    date.type = FieldType::Date;
    Screen screen;
    QCOMPARE(ImportTable(*m_connection, u"Импорт"_s, path(u"Upd/typed.dbf"_s), u"TYPED"_s,
                         u"TYPED"_s, screen.callbacks(), {date}),
             2);
    // Sorting by NUM IS NULL first puts the filled row before the blank one on both engines, which
    // place NULLs differently by default.
    QSqlQuery query =
        m_connection->exec(u"SELECT TXT, NUM, AMT, DT, DTTEXT, FLAG, NUMTEXT, "_s +
                           typeOf(u"NUM"_s) + u" FROM TYPED ORDER BY NUM IS NULL, NUM DESC"_s);
    QVERIFY(query.next());
    // Blanks at the end are padding and go; those at the start are kept.
    QCOMPARE(query.value(0).toString(), u"  a b"_s);
    QCOMPARE(query.value(1).toLongLong(), -17);
    QCOMPARE(query.value(2).toDouble(), 1234.56);
    QCOMPARE(serial(query.value(3)), DateTimeToSerial(QDateTime(QDate(2024, 1, 31), QTime())));
    // In a text column the date 20240131 is written as day/month/year.
    QCOMPARE(query.value(4).toString(), u"31/01/2024"_s);
    QCOMPARE(query.value(5).toInt(), 1);
    QCOMPARE(query.value(6).toString(), u"42"_s);
    QCOMPARE(query.value(7).toString(), u"integer"_s);
    QVERIFY(query.next());
    // The second record is blank, with "?" for the unset logical value, and all seven columns must
    // be NULL. Column 7 holds the type's name and is left out.
    for (int column = 0; column < 7; ++column)
        QVERIFY2(query.value(column).isNull(), qPrintable(QString::number(column)));
}

// A code written as a dBase number reaches a text column digit for digit, also where its
// value is beyond a 64-bit integer or a double's precision.
void TestReferenceImport::numericCodesKeepTheirDigits() {
    // 18210102010011000110 is above 9223372036854775807, the largest signed 64-bit number, and has
    // more digits than a double can hold, so a detour through either type would change it. The
    // padding before the 7 must go.
    QList<DbfRow> cbc = {{"18210102010011000110", "A"},
                         {"39210202010061000160", "B"},
                         {"                   7", "C"}};
    QStringList expected = {u"18210102010011000110"_s, u"39210202010061000160"_s, u"7"_s};
    // A blank code stays empty; the server refuses an empty key of its own accord.
    if (!TestOnPostgres()) {
        cbc << DbfRow{QByteArray(), "D"};
        expected << u"NULL"_s;
    }
    writeDbf(path(u"Upd/CBC.dbf"_s), {{"CODE", 'N', 20}, {"NAME", 'C', 40}}, cbc);
    QCOMPARE(ImportCBC(*m_connection, path(u"Upd/CBC.dbf"_s), {}), expected.size());
    QStringList codes;
    // The names A to D follow the order of the file, so sorting by them lines the codes up with
    // the expected list.
    QSqlQuery query = m_connection->exec(u"SELECT CODE FROM CBC ORDER BY NAME"_s);
    while (query.next())
        codes << (query.value(0).isNull() ? u"NULL"_s : query.value(0).toString());
    QCOMPARE(codes, expected);

    // The name is a number with two decimals: 1234.50 keeps its last zero because the digits are
    // copied as written, not formatted from a value.
    writeDbf(path(u"Upd/OKATO.DBF"_s), {{"CODE", 'N', 11}, {"NAME", 'N', 12, 2}},
             {{"45000000000", "     1234.50"}});
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), {}), 1);
    QCOMPARE(scalar(u"SELECT CODE || '|' || NAME FROM OKATO"_s).toString(),
             u"45000000000|1234.50"_s);
}

// Text reaches the table character for character, whatever the way the rows are sent:
// the escapes of a bulk copy's text (a backslash, a tab, "\\N") are the user's text.
void TestReferenceImport::textArrivesAsWritten() {
    // In C++ escapes these are C:\dir\N, a real tab, \N, a single backslash, x\ty with no tab in
    // it, and a run of quote characters. PostgreSQL's COPY text format would change the backslash
    // ones if they were sent as they stand.
    const QList<QByteArray> names = {"C:\\dir\\N", "a\tb", "\\N", "\\", "x\\ty", "'\";--"};
    QList<DbfRow> file;
    for (qsizetype i = 0; i < names.size(); ++i)
        file << DbfRow{QByteArray::number(i + 1), names[i]};
    file << DbfRow{"99", QByteArray("\xf0\xab\xaa\xa8\xad\xae", 6)}; // "Ёлкино" in CP866
    writeOkato(path(u"Upd/OKATO.DBF"_s), file);
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), {}), int(file.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(
            scalar(u"SELECT NAME FROM OKATO WHERE CODE = ?"_s, {QString::number(i + 1)}).toString(),
            QString::fromLatin1(names[i]));
    QCOMPARE(scalar(u"SELECT NAME FROM OKATO WHERE CODE = '99'"_s).toString(), u"Ёлкино"_s);
    // Sent unescaped in COPY text, \N means NULL, so that name would be lost; this count shows it.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM OKATO WHERE NAME IS NULL"_s).toInt(), 0);
}

// damage selects the branch in failureKeepsRows() that prepares the broken file, and inMessage is
// a part of the error that tells this cause from the others. A new case needs both a row here and
// a branch there.
void TestReferenceImport::failureKeepsRows_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("no table in the folder") << u"missing"_s << u"OKATO.dbf"_s;
    QTest::newRow("folder missing") << u"no folder"_s << u"Nowhere"_s;
    QTest::newRow("truncated file") << u"truncate"_s << u"обрезан"_s;
    QTest::newRow("record count beyond the data") << u"count"_s << u"обрезан"_s;
    QTest::newRow("not a dBase file") << u"text"_s << u"не таблица dBase"_s;
    QTest::newRow("bad value in the last record") << u"bad date"_s << u"запись 3"_s;
    QTest::newRow("row refused: duplicate key") << u"duplicate"_s << u"запись 3"_s;
    // Past the first batches of rows: the refusal still names its record.
    QTest::newRow("row refused far into the file") << u"late duplicate"_s << u"запись 20120:"_s;
    QTest::newRow("text into a number column") << u"not a number"_s << u"запись 2"_s;
    QTest::newRow("code longer than its column") << u"too long"_s << u"«012345678901»"_s;
    QTest::newRow("number beyond the number column")
        << u"too large"_s << u"не помещается в целое поле"_s;
    QTest::newRow("no field of the table") << u"foreign"_s << u"ни одного поля"_s;
    QTest::newRow("two files of the table") << u"ambiguous"_s << u"несколько файлов"_s;
    QTest::newRow("memo field mapped") << u"memo"_s << u"не поддерживается"_s;
    QTest::newRow("real directory cut short") << u"real cut"_s << u"обрезан"_s;
}

// Each case puts two old rows in OKATO, prepares one kind of bad source and expects the import to
// throw. The same checks then follow for all of them: the message, the old rows, the closed
// transaction, the cleared screen and one good import over the same connection.
void TestReferenceImport::failureKeepsRows() {
    QFETCH(QString, damage);
    QFETCH(QString, inMessage);

    // The schema's own columns are not enough for the number cases, which need an integer column
    // to convert into.
    exec(u"ALTER TABLE OKATO ADD COLUMN LEVEL INTEGER"_s);
    exec(u"INSERT INTO OKATO (CODE, NAME) VALUES ('01000000000', 'Алтайский край')"_s);
    exec(u"INSERT INTO OKATO (CODE, NAME) VALUES ('03000000000', 'Краснодарский край')"_s);
    QString chosen = path(u"Upd/OKATO.DBF"_s);
    const QList<DbfRow> good = {{"1", "A"}, {"2", "B"}, {"3", "C"}};
    if (damage == u"missing"_s) {
        chosen = path(u"Upd/okato-2024.dbf"_s);
        // The folder exists and holds a dBase table, but of another reference book, which must not
        // be taken for OKATO.
        writeOkato(path(u"Upd/CBC.dbf"_s), good);
    } else if (damage == u"no folder"_s) {
        chosen = path(u"Nowhere/OKATO.DBF"_s);
    } else if (damage == u"truncate"_s) {
        writeOkato(chosen, good);
        // 40 bytes are fewer than one 72-byte record, so the last record is incomplete while the
        // header still promises three.
        truncateFile(chosen, QFileInfo(chosen).size() - 40);
    } else if (damage == u"count"_s) {
        writeOkato(chosen, good);
        // Bytes 4 to 7 of the header hold the record count, lowest byte first: 10 27 00 00 is
        // 0x2710, or 10000 records where the file has three.
        patchFile(chosen, 4, QByteArray("\x10\x27\x00\x00", 4));
    } else if (damage == u"text"_s) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // At 46 bytes the text is longer than a 32-byte dBase header, so its length alone does not
        // give it away.
        file.write("CODE;NAME\n1;A\n2;B\n3;C\n4;D\n5;E\n6;F\n7;G\n8;H\n9;I\n");
    } else if (damage == u"bad date"_s) {
        // The column is text, yet the bad date must still be refused: the value is checked as the
        // date its field declares. The blank date in record 2 is accepted, so the error names
        // record 3.
        exec(u"ALTER TABLE OKATO ADD COLUMN DAY VARCHAR(10)"_s);
        writeDbf(chosen, {{"CODE", 'C', 11}, {"DAY", 'D', 8}},
                 {{"1", "20240101"}, {"2", QByteArray()}, {"3", "2024-1-1"}});
    } else if (damage == u"duplicate"_s) {
        writeOkato(chosen, {{"1", "A"}, {"2", "B"}, {"1", "C"}});
    } else if (damage == u"late duplicate"_s) {
        QList<DbfRow> many;
        // Record 20120 repeats the code 7 of record 7. Thousands of rows have gone before it, and
        // the message must still give its place in the file, not its place in a batch.
        for (int i = 1; i <= 20150; ++i)
            many << DbfRow{QByteArray::number(i == 20120 ? 7 : i), "N" + QByteArray::number(i)};
        writeOkato(chosen, many);
    } else if (damage == u"not a number"_s) {
        // "12" in a character field converts to the integer column; "abc" in record 2 does not.
        writeDbf(chosen, {{"CODE", 'C', 11}, {"LEVEL", 'C', 5}}, {{"1", "12"}, {"2", "abc"}});
    } else if (damage == u"too long"_s) {
        writeDbf(chosen, {{"CODE", 'C', 12}, {"NAME", 'C', 60}},
                 {{"1", "A"}, {"012345678901", "B"}});
    } else if (damage == u"too large"_s) {
        // Twenty nines do not fit in a 64-bit integer either, so the value must be refused and not
        // cut down.
        writeDbf(chosen, {{"CODE", 'C', 11}, {"LEVEL", 'N', 20}},
                 {{"1", "12"}, {"2", "99999999999999999999"}});
    } else if (damage == u"foreign"_s) {
        writeDbf(chosen, {{"BIC", 'C', 9}, {"ACCOUNT", 'C', 20}}, {{"1", "2"}});
    } else if (damage == u"ambiguous"_s) {
        // The names differ only in case, so this needs a file system that tells them apart;
        // elsewhere the second write would replace the first. The chosen list.dbf does not exist,
        // which leaves two equal candidates.
        writeOkato(path(u"Upd/OKATO.dbf"_s), good);
        writeOkato(path(u"Upd/okato.dbf"_s), good);
        chosen = path(u"Upd/list.dbf"_s);
    } else if (damage == u"memo"_s) {
        writeDbf(chosen, {{"CODE", 'C', 11}, {"NAME", 'M', 10}}, {{"1", "         1"}});
    } else if (damage == u"real cut"_s) {
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_TEST_DATA "/bic-2017-10-16/BNKSEEK.DBF"), chosen));
        // The copy takes over the permissions of the test data, which may be read-only, and
        // truncating needs write access.
        QVERIFY(QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner));
        truncateFile(chosen, 400000);
    }

    Screen screen;
    try {
        ImportOKATO(*m_connection, chosen, screen.callbacks());
        QFAIL("the import did not fail");
    } catch (const OrvexError &error) {
        // The message is checked in pieces: the operation that failed, the cause, the folder as
        // the system writes paths, and the assurance that the old rows are still there.
        const QString message = error.message();
        QVERIFY2(message.startsWith(u"Импорт ОКАТО не выполнен."_s), qPrintable(message));
        QVERIFY2(message.contains(inMessage), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(QFileInfo(chosen).absolutePath())),
                 qPrintable(message));
        QVERIFY2(message.endsWith(u"Прежние строки таблицы OKATO сохранены."_s),
                 qPrintable(message));
    }
    QCOMPARE(rows(u"OKATO"_s), 2);
    QCOMPARE(scalar(u"SELECT NAME FROM OKATO WHERE CODE = '03000000000'"_s).toString(),
             u"Краснодарский край"_s);
    QVERIFY(!m_connection->inTransaction());
    // The second status is empty: after a failure the status line is cleared instead of keeping
    // the operation's title.
    QCOMPARE(screen.statuses, (QStringList{u"Импорт ОКАТО"_s, QString()}));
    QVERIFY(!screen.progressVisible);
    // There must be a recorded position even where the import fails before reporting a size; it
    // comes from hiding the progress.
    QCOMPARE(screen.positions.last(), 0);
    QVERIFY(!screen.busy);

    // The connection is still fit for work: a good file loads after the failure.
    writeOkato(path(u"Upd/OKATO.DBF"_s), good);
    // The ambiguous case left two more files that match the table's name; with them in the folder
    // the good import would have several candidates again.
    QFile::remove(path(u"Upd/okato.dbf"_s));
    QFile::remove(path(u"Upd/OKATO.dbf"_s));
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), {}), 3);
}

void TestReferenceImport::commandsUseTheirTables() {
    writeDbf(path(u"Upd/CBC.DBF"_s), {{"CODE", 'C', 20}, {"NAME", 'C', 100}},
             {{"18210102010011000110", cp866(u"Налог на доходы физических лиц"_s)}});
    QCOMPARE(ImportCBC(*m_connection, path(u"Upd/CBC.DBF"_s), {}), 1);
    QCOMPARE(scalar(u"SELECT NAME FROM CBC"_s).toString(), u"Налог на доходы физических лиц"_s);
    // init() emptied OKATO, so a row here would mean that the CBC command wrote to the wrong
    // table.
    QCOMPARE(rows(u"OKATO"_s), 0);

    const ReferenceImport &banks = referenceImport(ReferenceBook::Banks);
    QCOMPARE(banks.operation, u"ImportBNKSEEK"_s);
    // The folder is given with its closing slash, and the result must not double it.
    QCOMPARE(initialImportFile(banks, u"/work/place/Import/"_s),
             u"/work/place/Import/bnkseek.dbf"_s);
    QCOMPARE(referenceImports().size(), 3);
}

// A large list is imported by another program that is killed while its transaction is
// open: the table still holds exactly the rows it had before.
void TestReferenceImport::killedImportKeepsRows() {
    exec(u"INSERT INTO OKATO (CODE, NAME) VALUES ('01000000000', 'Алтайский край')"_s);
    exec(u"INSERT INTO OKATO (CODE, NAME) VALUES ('03000000000', 'Краснодарский край')"_s);
    QList<DbfRow> many;
    // The list is long so that the kill arrives well before the commit. Codes run from 10000000000
    // to 10000099999, all different and 11 digits wide, so no row is refused first.
    for (int i = 0; i < 100000; ++i)
        many << DbfRow{QByteArray::number(10000000000LL + i), cp866(u"Район"_s)};
    writeOkato(path(u"Upd/OKATO.DBF"_s), many);

    QProcess child;
    // The child is this same executable; the three arguments and the program's name make the argc
    // of 4 that main() tests for.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--import-okato"_s, database(), path(u"Upd/OKATO.DBF"_s)});
    // Rows are written once the first step is reported past zero. Every line is read,
    // and the whole wait has one bound.
    bool importing = false;
    QDeadlineTimer deadline(60000);
    // waitForReadyRead() returns false on a timeout and also when the child ends, so a child that
    // fails at once does not use up the whole minute.
    while (!importing && !deadline.hasExpired() &&
           child.waitForReadyRead(int(deadline.remainingTime()))) {
        // One signal may bring several lines; an unfinished line stays in the buffer for the next
        // round.
        while (child.canReadLine()) {
            if (child.readLine().trimmed().toInt() > 0)
                importing = true;
        }
    }
    // If no position arrived, the child's own error text, printed by main(), explains why.
    QVERIFY2(importing, child.readAllStandardError().constData());
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    // A normal exit would mean the import finished before the kill, and the checks below would
    // prove nothing about an open transaction.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(rows(u"OKATO"_s), 2);
    QCOMPARE(scalar(u"SELECT NAME FROM OKATO WHERE CODE = '03000000000'"_s).toString(),
             u"Краснодарский край"_s);
    if (TestOnPostgres()) {
        // The server ends the killed program's transaction once it sees the connection
        // gone: no lock is left on the table (waited for, with a bound).
        const auto locks = [this] {
            // The test's own session is left out, as its queries can hold locks on the table too.
            // The name is in lower case because PostgreSQL folds unquoted names that way.
            return scalar(u"SELECT COUNT(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                          "WHERE c.relname = 'okato' AND l.pid <> pg_backend_pid()"_s)
                .toInt();
        };
        QTRY_COMPARE_WITH_TIMEOUT(locks(), 0, 30000);
    }
    // The table takes a new import at once.
    writeOkato(path(u"Upd/OKATO.DBF"_s), {{"45000000000", cp866(u"Москва"_s)}});
    QCOMPARE(ImportOKATO(*m_connection, path(u"Upd/OKATO.DBF"_s), {}), 1);
}

// Written by hand instead of with a QTEST macro, because the child's role must be recognised
// before Qt Test reads the arguments. The application object comes first in both roles: Qt needs
// it to find its SQL driver plugins.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--import-okato") == 0) {
        try {
            // The arguments arrive in the system's local encoding, so a path with letters outside
            // ASCII has to be decoded from it.
            return importInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const OrvexError &error) {
            QTextStream(stderr) << error.message() << '\n';
            return 1;
        }
    }
    TestReferenceImport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_referenceimport.moc"
