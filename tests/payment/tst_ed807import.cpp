#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"
#include "framework/data/workplace.h"
#include "payment/bankdirectoryimport.h"
#include "payment/referenceimport.h"
#include "payment/schema.h"
#include "support/testengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString &name) {
    return QStringLiteral(ORVEX_TEST_DATA "/ed807/") + name;
}

qint64 serial(const QDate &date) {
    return QDate(1899, 12, 30).daysTo(date);
}

} // namespace

// The bank directory loaded from ED807 into BNKSEEK of a new data database.
class TestEd807Import : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void realDirectories_data();
    void realDirectories();
    void entriesMapped_data();
    void entriesMapped();
    void codeListsGrowOnce();
    void writtenCodesMapped_data();
    void writtenCodesMapped();
    void failureKeepsRows_data();
    void failureKeepsRows();
    void directoryAge_data();
    void directoryAge();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery query = m_connection->exec(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }
    int rows(const QString &table) { return scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
    int import(const QString &file) { return ImportBNKSEEK(*m_connection, file, callbacks()); }
    ImportCallbacks callbacks() {
        ImportCallbacks result;
        result.showStatus = [this](const QString &text) {
            m_statuses << text;
        };
        result.showProgress = [this](int maximum) {
            m_maximum = maximum;
        };
        return result;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServerDatabase> m_server;
    std::unique_ptr<TADOConnection> m_connection;
    QStringList m_statuses;
    int m_maximum = -1;
};

void TestEd807Import::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_connection = std::make_unique<TADOConnection>();
    if (TestOnPostgres()) {
        m_server = std::make_unique<TestServerDatabase>();
        m_connection->open(m_server->settings());
        WriteTransaction transaction(*m_connection);
        CreateOrvexDatabase(*m_connection);
        transaction.commit();
    } else {
        CreateDatabaseFile(path(u"data.db"_s), &CreateOrvexDatabase);
        ConnectionSettings settings;
        settings.databasePath = path(u"data.db"_s);
        m_connection->open(settings);
    }
    m_connection->exec(
        u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP) VALUES ('OLD', '000000000', 'old')"_s);
    m_statuses.clear();
    m_maximum = -1;
}

void TestEd807Import::cleanup() {
    m_connection.reset();
    m_server.reset();
    m_dir.reset();
}

// The archives as downloaded and the XML as unpacked: every entry replaces the old
// rows, with the count and the progress of the dBase import.
void TestEd807Import::realDirectories_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("withAccount"); // an active CRSA account, or else UTRA (counted apart)
    QTest::addColumn<QDate>("businessDay");
    QTest::newRow("2022-06-30 archive")
        << fixture(u"20220630ED01OSBR.zip"_s) << 1725 << 1236 << QDate(2022, 6, 30);
    QTest::newRow("2023-05-18 archive")
        << fixture(u"20230518ED01OSBR.zip"_s) << 1627 << 1187 << QDate(2023, 5, 18);
    QTest::newRow("XML unpacked") << fixture(u"cut_ED807_full.xml"_s) << 9 << 6
                                  << QDate(2023, 5, 18);
}

void TestEd807Import::realDirectories() {
    QFETCH(QString, file);
    QFETCH(int, entries);
    QFETCH(int, withAccount);
    QFETCH(QDate, businessDay);
    QCOMPARE(import(file), entries);
    // The directory says which day it holds for.
    QCOMPARE(BankDirectoryDate(*m_connection), businessDay);
    QCOMPARE(rows(u"BNKSEEK"_s), entries);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE VKEY = 'OLD'"_s).toInt(), 0);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE KSNP IS NOT NULL"_s).toInt(), withAccount);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE VKEY <> NEWNUM"_s).toInt(), 0);
    // Every settlement type is one of the list (a few entries have none).
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM BNKSEEK WHERE TNP NOT IN "
                    "(SELECT CAST(TNP_ID AS TEXT) FROM TNP)"_s)
                 .toInt(),
             0);
    QCOMPARE(m_maximum, entries);
    QCOMPARE(m_statuses,
             (QStringList{u"Импорт справочника банков"_s, u"%1 записей загружено"_s.arg(entries)}));
}

void TestEd807Import::entriesMapped_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");       // TNP: the code of the settlement-type list
    QTest::addColumn<QString>("settlement"); // NNP
    QTest::addColumn<QString>("kind");       // PZN
    QTest::addColumn<QString>("account");    // KSNP
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QVariant>("restrictionDate");
    QTest::addColumn<bool>("urgentRestricted"); // URRS

    QTest::newRow("credit institution")
        << u"044525225"_s << u"ПАО Сбербанк"_s << u"1"_s << u"Москва"_s << u"120"_s
        << u"30101810400000000225"_s << QString() << QVariant() << false;
    QTest::newRow("branch") << u"046577906"_s << u"УРАЛЬСКИЙ ФИЛИАЛ АО \"РАЙФФАЙЗЕНБАНК\""_s
                            << u"1"_s << u"Екатеринбург"_s << u"130"_s << u"30101810100000000906"_s
                            << QString() << QVariant() << false;
    QTest::newRow("settlement centre") << u"040147000"_s << u"РКЦ БИЙСК"_s << u"1"_s << u"Бийск"_s
                                       << u"110"_s << QString() << QString() << QVariant() << false;
    QTest::newRow("treasury body")
        << u"017003983"_s << u"УФК по Тульской области"_s << u"1"_s << u"Тула"_s << u"152"_s
        << u"40102810445370000059"_s << QString() << QVariant() << false;
    QTest::newRow("restricted") << u"044106888"_s << u"АО \"БАНК БЕРЕЙТ\""_s << u"4"_s
                                << u"Красный Бор"_s << u"120"_s << u"30101810600000000888"_s
                                << u"ЗСЧТ"_s << QVariant(double(serial(QDate(2023, 5, 25))))
                                << false;
    QTest::newRow("settlement type written out")
        << u"100070026"_s << u"ГСБ РТ \"Амонатбонк\""_s << u"1"_s << u"Душанбе"_s << u"171"_s
        << QString() << QString() << QVariant() << false;
    // "д" is none of the seven: the list gains "д." as code 8.
    QTest::newRow("settlement type outside the list")
        << u"046577999"_s << u"УРАЛЬСКИЙ ФИЛИАЛ АО \"РАЙФФАЙЗЕНБАНК\""_s << u"8"_s << u"Борисовка"_s
        << u"130"_s << u"30101810100000000906"_s << QString() << QVariant() << false;
    // A receivership: urgent transfers refused, which no other code says.
    QTest::newRow("no urgent transfers")
        << u"044525569"_s << u"КУ \"НОТА-БАНК\" (ПАО) - ГК \"АСВ\""_s << u"1"_s << u"Москва"_s
        << u"190"_s << u"30101810700000000569"_s << QString() << QVariant() << true;
}

void TestEd807Import::entriesMapped() {
    QFETCH(QString, bic);
    QFETCH(QVariant, restrictionDate);
    QCOMPARE(import(fixture(u"cut_ED807_full.xml"_s)), 9);
    QSqlQuery row = m_connection->exec(
        u"SELECT VKEY, NAMEP, TNP, NNP, PZN, KSNP, REAL, DATE_CH, URRS FROM BNKSEEK "
        u"WHERE NEWNUM = ?"_s,
        {bic});
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), bic);
    QTEST(row.value(1).toString(), "name");
    QTEST(row.value(2).toString(), "type");
    QTEST(row.value(3).toString(), "settlement");
    QTEST(row.value(4).toString(), "kind");
    QTEST(row.value(5).toString(), "account");
    QTEST(row.value(6).toString(), "restriction");
    QTEST(m_connection->dialect().fromDatabase(FieldType::Bool, row.value(8)).toBool(),
          "urgentRestricted");
    QCOMPARE(row.isNull(7), restrictionDate.isNull());
    if (!restrictionDate.isNull())
        QCOMPARE(
            DateTimeToSerial(
                m_connection->dialect().fromDatabase(FieldType::Date, row.value(7)).toDateTime()),
            restrictionDate.toDouble());
}

// The code lists gain what the directory uses and they lack, once; the participant
// kinds of ED807 carry no short name, since their names already say what they are.
void TestEd807Import::codeListsGrowOnce() {
    const int types = rows(u"TNP"_s);
    const int kinds = rows(u"PARTICIPIANT"_s);
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(import(fixture(u"cut_ED807_full.xml"_s)), 9);
        QCOMPARE(rows(u"TNP"_s), types + 1);
        QCOMPARE(scalar(u"SELECT TNP FROM TNP WHERE TNP_ID = 8"_s).toString(), u"д."_s);
        // 110, 120, 130, 152, 171, 190, 199
        QCOMPARE(rows(u"PARTICIPIANT"_s), kinds + 7);
    }
    QCOMPARE(scalar(u"SELECT NAME FROM PARTICIPIANT WHERE CODE = 152"_s).toString(),
             u"Территориальный орган Федерального казначейства (ED807)"_s);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM PARTICIPIANT WHERE CODE >= 100 AND SHORTNAME IS NULL"_s)
                 .toInt(),
             7);
    QCOMPARE(Ed807ParticipantCode(u"00"_s), u"100"_s);
    QCOMPARE(Ed807ParticipantCode(u"x1"_s), QString());
    QCOMPARE(Ed807ParticipantCode(u"5"_s), u"105"_s);
    QCOMPARE(Ed807ParticipantCode(u"123"_s), QString());
}

// How an entry's settlement type and participant type are written in the file, and
// the codes of the lists they get.
void TestEd807Import::writtenCodesMapped_data() {
    QTest::addColumn<QString>("tnp");
    QTest::addColumn<QString>("ptType");
    QTest::addColumn<int>("lastType"); // the highest code of the type list before; 0: as made
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::newRow("\"посёлок\" is \"п.\"") << u"посёлок"_s << u"20"_s << 0 << u"2"_s << u"120"_s;
    QTest::newRow("\"ПОСЕЛОК.\" is \"п.\"") << u"ПОСЕЛОК."_s << u"20"_s << 0 << u"2"_s << u"120"_s;
    QTest::newRow("one-digit participant type") << u"г"_s << u"5"_s << 0 << u"1"_s << u"105"_s;
    QTest::newRow("new type after code 98") << u"х"_s << u"20"_s << 98 << u"99"_s << u"120"_s;
}

void TestEd807Import::writtenCodesMapped() {
    QFETCH(QString, tnp);
    QFETCH(QString, ptType);
    QFETCH(int, lastType);
    if (lastType > 0)
        m_connection->exec(u"INSERT INTO TNP (TNP_ID, TNP) VALUES (?, 'у.')"_s, {lastType});
    const QString file = path(u"cut_ED807_full.xml"_s);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" "
              "InfoTypeCode=\"FIRR\" BusinessDay=\"2023-05-18\"><BICDirectoryEntry "
              "BIC=\"046577001\"><ParticipantInfo NameP=\"БАНК\" Tnp=\"%1\" Nnp=\"Исеть\" "
              "PtType=\"%2\"/></BICDirectoryEntry></ED807>"_s.arg(tnp, ptType)
                  .toUtf8());
    out.close();
    QCOMPARE(import(file), 1);
    QSqlQuery row =
        m_connection->exec(u"SELECT TNP, PZN FROM BNKSEEK WHERE NEWNUM = '046577001'"_s);
    QVERIFY(row.next());
    QTEST(row.value(0).toString(), "type");
    QTEST(row.value(1).toString(), "kind");
}

void TestEd807Import::failureKeepsRows_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written to file; empty: a fixture
    QTest::addColumn<QString>("named");
    QTest::newRow("foreign XML") << u"page.xml"_s << QByteArray("<html><body/></html>")
                                 << u"это не справочник БИК"_s;
    QTest::newRow("not an archive")
        << u"20230518ED01OSBR.zip"_s << QByteArray("PK\x03\x04 cut at once") << u"архив"_s;
    QTest::newRow("archive without a directory")
        << fixture(u"no-directory.zip"_s) << QByteArray() << u"в архиве нет справочника"_s;
    QTest::newRow("missing file") << u"absent.zip"_s << QByteArray() << u"не удалось открыть"_s;
    // The database refuses the ninth row, after the settlement type it needs was added.
    QTest::newRow("row refused") << fixture(u"cut_ED807_full.xml"_s) << QByteArray()
                                 << u"БИК 046577999: база данных отвергла строку"_s;
}

void TestEd807Import::failureKeepsRows() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    QString chosen = QFileInfo(file).isAbsolute() ? file : path(file);
    if (!content.isEmpty()) {
        QFile out(chosen);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    if (qstrcmp(QTest::currentDataTag(), "row refused") == 0) {
        if (TestOnPostgres()) {
            m_connection->exec(u"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'no'; END $$ LANGUAGE plpgsql"_s);
            m_connection->exec(u"CREATE TRIGGER REFUSE BEFORE INSERT ON BNKSEEK FOR EACH ROW "
                               "WHEN (NEW.NEWNUM = '046577999') EXECUTE FUNCTION refuse()"_s);
        } else {
            m_connection->exec(u"CREATE TRIGGER REFUSE BEFORE INSERT ON BNKSEEK WHEN NEW.NEWNUM "
                               "= '046577999' BEGIN SELECT RAISE(ABORT, 'no'); END"_s);
        }
    }
    const int types = rows(u"TNP"_s);
    const int kinds = rows(u"PARTICIPIANT"_s);
    try {
        import(chosen);
        QFAIL("imported");
    } catch (const OrvexError &error) {
        const QString message = error.message();
        QVERIFY2(message.startsWith(u"Импорт справочника банков не выполнен. Файл «%1»"_s.arg(
                     QDir::toNativeSeparators(chosen))),
                 qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.endsWith(u"Прежние строки таблицы BNKSEEK сохранены."_s),
                 qPrintable(message));
    }
    QCOMPARE(rows(u"BNKSEEK"_s), 1);
    QCOMPARE(scalar(u"SELECT NAMEP FROM BNKSEEK WHERE VKEY = 'OLD'"_s).toString(), u"old"_s);
    QCOMPARE(rows(u"TNP"_s), types);
    QCOMPARE(rows(u"PARTICIPIANT"_s), kinds);
    QCOMPARE(m_statuses.last(), QString()); // the hint line is given back
}

void TestEd807Import::directoryAge_data() {
    QTest::addColumn<QDate>("directory");
    QTest::addColumn<bool>("told");
    const QDate today(2026, 12, 19);
    QTest::newRow("empty directory") << QDate() << false;
    QTest::newRow("30 days old") << today.addDays(-30) << false;
    QTest::newRow("31 days old") << today.addDays(-31) << true;
    QTest::newRow("of today") << today << false;
}

// Older than 30 days, the directory asks to be loaded anew, with its date.
void TestEd807Import::directoryAge() {
    QFETCH(QDate, directory);
    QFETCH(bool, told);
    const QString warning = BankDirectoryAgeWarning(directory, QDate(2026, 12, 19));
    QCOMPARE(!warning.isEmpty(), told);
    if (told)
        QVERIFY2(warning.contains(directory.toString(u"dd.MM.yyyy"_s)) &&
                     warning.contains(u"ED807"_s) && warning.contains(u"старше 30 дней"_s),
                 qPrintable(warning));
}

QTEST_GUILESS_MAIN(TestEd807Import)
#include "tst_ed807import.moc"
