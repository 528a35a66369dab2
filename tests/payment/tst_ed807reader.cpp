#include "common/errors.h"
#include "payment/ed807reader.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fileBytes(const QString &name) {
    QFile file(QStringLiteral(ORVEX_TEST_DATA "/ed807/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A directory of the given entries, as the Bank of Russia writes one (in UTF-8 here:
// the prolog says so, and the reader follows the prolog).
QByteArray directory(const QByteArray &entries, const QByteArray &root = "ED807") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root +
           " xmlns=\"urn:cbr-ru:ed:v2.0\" InfoTypeCode=\"FIRR\" BusinessDay=\"2023-05-18\">" +
           entries + "</" + root + ">";
}

QByteArray entry(const QByteArray &bic, const QByteArray &inside = {}) {
    return "<BICDirectoryEntry BIC=\"" + bic + "\"><ParticipantInfo NameP=\"БАНК\" Tnp=\"г\" " +
           "Nnp=\"Тула\" PtType=\"20\" DateIn=\"2001-02-03\">" + inside + "</ParticipantInfo>" +
           "</BICDirectoryEntry>";
}

const Ed807Entry *findEntry(const Ed807Directory &directory, const QString &bic) {
    for (const Ed807Entry &entry : directory.entries)
        if (entry.bic == bic)
            return &entry;
    return nullptr;
}

} // namespace

class TestEd807Reader : public QObject {
    Q_OBJECT

private slots:
    void realDirectories_data();
    void realDirectories();
    void entries_data();
    void entries();
    void gravestRestrictionWins_data();
    void gravestRestrictionWins();
    void refusals_data();
    void refusals();
    void fileErrorsNameTheFile();
};

// Both releases as the Bank of Russia distributes them, in their archive, and the
// XML itself: every entry, decoded from Windows-1251.
void TestEd807Reader::realDirectories_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QDate>("businessDay");
    QTest::addColumn<int>("urgentRestricted"); // entries that take no urgent transfers
    QTest::newRow("2022-06-30 archive")
        << u"20220630ED01OSBR.zip"_s << 1725 << QDate(2022, 6, 30) << 347;
    QTest::newRow("2023-05-18 archive")
        << u"20230518ED01OSBR.zip"_s << 1627 << QDate(2023, 5, 18) << 317;
    QTest::newRow("entries cut from 2023-05-18")
        << u"cut_ED807_full.xml"_s << 9 << QDate(2023, 5, 18) << 1;
    // Beside a list of changes, the full directory is the one read.
    QTest::newRow("archive with changes too")
        << u"full-and-changes.zip"_s << 9 << QDate(2023, 5, 18) << 1;
}

void TestEd807Reader::realDirectories() {
    QFETCH(QString, file);
    QFETCH(int, entries);
    QFETCH(QDate, businessDay);
    const Ed807Directory read = ReadEd807File(QStringLiteral(ORVEX_TEST_DATA "/ed807/") + file);
    QFETCH(int, urgentRestricted);
    QCOMPARE(read.entries.size(), entries);
    QCOMPARE(read.businessDay, businessDay);
    QCOMPARE(std::count_if(read.entries.cbegin(), read.entries.cend(),
                           [](const Ed807Entry &entry) { return entry.urgentRestricted; }),
             urgentRestricted);
    const Ed807Entry *sber = findEntry(read, u"044525225"_s);
    QVERIFY(sber);
    QCOMPARE(sber->corrAccount, u"30101810400000000225"_s);
    QCOMPARE(sber->settlement, u"Москва"_s);
    QCOMPARE(sber->name.toUpper(), u"ПАО СБЕРБАНК"_s); // upper case in 2022
}

void TestEd807Reader::entries_data() {
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");       // Tnp
    QTest::addColumn<QString>("settlement"); // Nnp
    QTest::addColumn<QString>("kind");       // PtType
    QTest::addColumn<QString>("regN");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QDate>("restrictionDate");

    QTest::newRow("credit institution")
        << u"044525225"_s << u"ПАО Сбербанк"_s << u"г"_s << u"Москва"_s << u"20"_s << u"1481"_s
        << u"30101810400000000225"_s << QString() << QDate();
    QTest::newRow("branch") << u"046577906"_s << u"УРАЛЬСКИЙ ФИЛИАЛ АО \"РАЙФФАЙЗЕНБАНК\""_s
                            << u"г"_s << u"Екатеринбург"_s << u"30"_s << u"3292/2"_s
                            << u"30101810100000000906"_s << QString() << QDate();
    QTest::newRow("settlement centre without an account")
        << u"040147000"_s << u"РКЦ БИЙСК"_s << u"г"_s << u"Бийск"_s << u"10"_s << QString()
        << QString() << QString() << QDate();
    // Its single treasury account, not the treasury accounts (TRSA) beside it.
    QTest::newRow("treasury body")
        << u"017003983"_s << u"УФК по Тульской области"_s << u"г"_s << u"Тула"_s << u"52"_s
        << QString() << u"40102810445370000059"_s << QString() << QDate();
    // The account kept in a limited mode (16 May) and being closed from 25 May.
    QTest::newRow("restricted account")
        << u"044106888"_s << u"АО \"БАНК БЕРЕЙТ\""_s << u"пгт"_s << u"Красный Бор"_s << u"20"_s
        << u"3505"_s << u"30101810600000000888"_s << u"ЗСЧТ"_s << QDate(2023, 5, 25);
    // No urgent payments: nothing that restricts a payment order.
    QTest::newRow("bankruptcy manager")
        << u"044525569"_s << u"КУ \"НОТА-БАНК\" (ПАО) - ГК \"АСВ\""_s << u"г"_s << u"Москва"_s
        << u"90"_s << u"2913"_s << u"30101810700000000569"_s << QString() << QDate();
    QTest::newRow("settlement type written out")
        << u"100070026"_s << u"ГСБ РТ \"Амонатбонк\""_s << u"город"_s << u"Душанбе"_s << u"71"_s
        << QString() << QString() << QString() << QDate();
    QTest::newRow("client of the Bank of Russia, other accounts only")
        << u"278000688"_s << u"ИКМО"_s << u"г"_s << u"Красногорск"_s << u"99"_s << QString()
        << QString() << QString() << QDate();
    QTest::newRow("village") << u"046577999"_s << u"УРАЛЬСКИЙ ФИЛИАЛ АО \"РАЙФФАЙЗЕНБАНК\""_s
                             << u"д"_s << u"Борисовка"_s << u"30"_s << u"3292/2"_s
                             << u"30101810100000000906"_s << QString() << QDate();
}

void TestEd807Reader::entries() {
    QFETCH(QString, bic);
    const Ed807Result read = ParseEd807(fileBytes(u"cut_ED807_full.xml"_s));
    QVERIFY2(read.ok(), qPrintable(read.error));
    const Ed807Entry *found = findEntry(read.directory, bic);
    QVERIFY(found);
    QTEST(found->name, "name");
    QTEST(found->settlementType, "type");
    QTEST(found->settlement, "settlement");
    QTEST(found->participantType, "kind");
    QTEST(found->regN, "regN");
    QTEST(found->corrAccount, "account");
    QTEST(found->restriction, "restriction");
    QTEST(found->restrictionDate, "restrictionDate");
}

void TestEd807Reader::gravestRestrictionWins_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QDate>("date");
    const QByteArray closing = "<Accounts Account=\"30101810000000000001\" "
                               "RegulationAccountType=\"CRSA\" AccountStatus=\"ACAC\">"
                               "<AccRstrList AccRstr=\"CLRS\" AccRstrDate=\"2023-06-01\"/>"
                               "</Accounts>";
    QTest::newRow("licence revoked over account closing")
        << directory("<BICDirectoryEntry BIC=\"044525001\"><ParticipantInfo NameP=\"Б\">"
                     "<RstrList Rstr=\"LWRS\" RstrDate=\"2023-05-01\"/></ParticipantInfo>" +
                     closing + "</BICDirectoryEntry>")
        << u"30101810000000000001"_s << u"ОТЗВ"_s << QDate(2023, 5, 1);
    QTest::newRow("marked for exclusion")
        << directory("<BICDirectoryEntry BIC=\"044525001\"><ParticipantInfo NameP=\"Б\" "
                     "ParticipantStatus=\"PSDL\"/></BICDirectoryEntry>")
        << QString() << u"ИСКЛ"_s << QDate();
    QTest::newRow("moratorium") << directory(entry("044525001", "<RstrList Rstr=\"MRTR\" "
                                                                "RstrDate=\"2023-04-01\"/>"))
                                << QString() << u"ВАДМ"_s << QDate(2023, 4, 1);
    // Of two restrictions of one kind the later one is in force.
    QTest::newRow("later of one kind")
        << directory(entry("044525001", "<RstrList Rstr=\"MRTR\" RstrDate=\"2023-04-01\"/>"
                                        "<RstrList Rstr=\"MRTR\" RstrDate=\"2023-05-10\"/>"
                                        "<RstrList Rstr=\"MRTR\" RstrDate=\"2023-03-01\"/>"))
        << QString() << u"ВАДМ"_s << QDate(2023, 5, 10);
    // A deleted account is no correspondent account, nor are its restrictions.
    QTest::newRow("deleted account")
        << directory("<BICDirectoryEntry BIC=\"044525001\"><ParticipantInfo NameP=\"Б\"/>"
                     "<Accounts Account=\"30101810000000000001\" RegulationAccountType=\"CRSA\" "
                     "AccountStatus=\"ACDL\"><AccRstrList AccRstr=\"CLRS\" "
                     "AccRstrDate=\"2023-06-01\"/></Accounts></BICDirectoryEntry>")
        << QString() << QString() << QDate();
    // The correspondent account goes before the single treasury account, whatever the
    // order of the file.
    QTest::newRow("correspondent account before treasury account")
        << directory("<BICDirectoryEntry BIC=\"044525001\"><ParticipantInfo NameP=\"Б\"/>"
                     "<Accounts Account=\"40102810445370000059\" RegulationAccountType=\"UTRA\" "
                     "AccountStatus=\"ACAC\"/>"
                     "<Accounts Account=\"30101810000000000001\" RegulationAccountType=\"CRSA\" "
                     "AccountStatus=\"ACAC\"/></BICDirectoryEntry>")
        << u"30101810000000000001"_s << QString() << QDate();
}

void TestEd807Reader::gravestRestrictionWins() {
    QFETCH(QByteArray, xml);
    const Ed807Result read = ParseEd807(xml);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.directory.entries.size(), 1);
    QTEST(read.directory.entries.first().corrAccount, "account");
    QTEST(read.directory.entries.first().restriction, "restriction");
    QTEST(read.directory.entries.first().restrictionDate, "date");
}

void TestEd807Reader::refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // what the message says

    const QByteArray cut = fileBytes(u"cut_ED807_full.xml"_s);
    QTest::newRow("empty file") << QByteArray() << u"файл пуст"_s;
    QTest::newRow("not XML") << QByteArray("VKEY;NEWNUM\n1;044525225\n") << u"поврежден"_s;
    QTest::newRow("foreign XML") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>")
                                 << u"корневой элемент «html»"_s;
    QTest::newRow("another message")
        << directory(entry("044525225"), "ED808") << u"корневой элемент «ED808»"_s;
    QTest::newRow("other namespace")
        << QByteArray("<ED807 xmlns=\"urn:cbr-ru:ed:v1.0\"></ED807>") << u"urn:cbr-ru:ed:v1.0"_s;
    QTest::newRow("list of changes")
        << QByteArray("<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" InfoTypeCode=\"SIRR\"></ED807>")
        << u"не полный справочник"_s;
    QTest::newRow("cut file") << cut.left(cut.size() / 2) << u"обрезан"_s;
    QTest::newRow("broken markup")
        << QByteArray(cut).replace("</Accounts>", "</Account>") << u"разметка XML нарушена"_s;
    QTest::newRow("BIC of eight digits") << directory(entry("04452522")) << u"«04452522»"_s;
    QTest::newRow("BIC of other digits")
        << directory(entry("&#1636;&#1636;&#1637;&#1634;&#1637;&#1634;&#1634;&#1637;&#1637;"))
        << u"«٤٤٥٢٥٢٢٥٥»"_s;
    QTest::newRow("BIC twice") << directory(entry("044525225") + entry("044525225"))
                               << u"БИК 044525225 встречается в справочнике дважды"_s;
    QTest::newRow("no name")
        << directory("<BICDirectoryEntry BIC=\"044525225\"><ParticipantInfo Tnp=\"г\"/>"
                     "</BICDirectoryEntry>")
        << u"нет наименования"_s;
    QTest::newRow("date that is no date")
        << directory(entry("044525225", "<RstrList Rstr=\"CLRS\" RstrDate=\"2023-13-01\"/>"))
        << u"«2023-13-01» в атрибуте RstrDate"_s;
    QTest::newRow("business day that is no date")
        << QByteArray("<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" BusinessDay=\"18.05.2023\"></ED807>")
        << u"заголовок справочника: «18.05.2023» в атрибуте BusinessDay"_s;

    const QByteArray archive = fileBytes(u"20230518ED01OSBR.zip"_s);
    QTest::newRow("archive without a directory")
        << fileBytes(u"no-directory.zip"_s) << u"в архиве нет справочника"_s;
    QTest::newRow("archive of two directories")
        << fileBytes(u"two-directories.zip"_s) << u"несколько справочников"_s;
    QTest::newRow("cut archive") << archive.left(archive.size() / 2) << u"архив поврежден"_s;
    QByteArray damaged = archive;
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
        damaged[i] = char(~damaged[i]);
    QTest::newRow("damaged archive") << damaged << u"архив поврежден"_s;
}

void TestEd807Reader::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    const Ed807Result read = IsZipArchive(bytes) ? ParseEd807Archive(bytes) : ParseEd807(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(named), qPrintable(read.error));
    QVERIFY(read.directory.entries.isEmpty());
}

void TestEd807Reader::fileErrorsNameTheFile() {
    const QString missing = QStringLiteral(ORVEX_TEST_DATA "/ed807/missing.zip");
    const QString foreign = QStringLiteral(ORVEX_TEST_DATA "/ed807/no-directory.zip");
    for (const QString &path : {missing, foreign}) {
        try {
            ReadEd807File(path);
            QFAIL("read");
        } catch (const OrvexError &error) {
            QVERIFY2(error.message().startsWith(u"Файл «%1»: "_s.arg(path)),
                     qPrintable(error.message()));
        }
    }
}

QTEST_GUILESS_MAIN(TestEd807Reader)
#include "tst_ed807reader.moc"
