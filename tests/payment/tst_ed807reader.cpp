#include "common/errors.h"
#include "payment/ed807reader.h"

#include <QFile>
#include <QTest>

#include <zip.h>

#include <utility>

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

// A ZIP archive of the entries (name, bytes), deflated, as libzip writes one.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>> &entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : entries) {
        zip_source_t *data =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    QByteArray zip;
    if (zip_source_open(buffer) == 0) {
        char chunk[1 << 14];
        zip_int64_t read;
        while ((read = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            zip.append(chunk, qsizetype(read));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return zip;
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
    void readersAgree_data();
    void readersAgree();
    void paddedArchiveIsReadWithinItsLimit();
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

    // What the XML reader finds is said in Russian, its own text shortened after it.
    const QByteArray external = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE ED807 ["
                                "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>";
    QTest::newRow("external entity") << external + directory(entry("&xxe;")).mid(38)
                                     << u"ссылка на внешнюю сущность «xxe» не допускается"_s;
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE ED807 [<!ENTITY a0 \"ha\">";
    for (int i = 1; i <= 8; ++i)
        laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                  QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    laughs +=
        "]>" + directory(entry("044525225")).mid(38).replace("NameP=\"БАНК\"", "NameP=\"&a8;\"");
    QTest::newRow("entity expansion") << laughs << u"слишком длинный текст"_s;
    QTest::newRow("bytes not in the declared encoding")
        << directory(entry("044525225")).replace("БАНК", "\xC1\xC0\xCD\xCA")
        << u"текст записан не в объявленной кодировке"_s;
    QTest::newRow("UTF-8 under a prolog of windows-1251")
        << directory(entry("044525225")).replace("UTF-8", "windows-1251")
        << u"объявлен в кодировке windows-1251, но записан в UTF-8"_s;
    QList<std::pair<QString, QByteArray>> many;
    for (int i = 0; i < 10000; ++i)
        many.append({u"%1_ED807_full.xml"_s.arg(i), QByteArray()});
    QTest::newRow("archive of 10,000 directories")
        << zipOf(many)
        << u"(0_ED807_full.xml, 1_ED807_full.xml, 2_ED807_full.xml и ещё 9\u00A0997)"_s;
}

void TestEd807Reader::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    const Ed807Result read = IsZipArchive(bytes) ? ParseEd807Archive(bytes) : ParseEd807(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(named), qPrintable(read.error));
    QVERIFY2(read.error.size() < 300, qPrintable(read.error));
    QVERIFY(read.directory.entries.isEmpty());
}

// The fast reader (libexpat) takes what a directory should be, and gives way to Qt's reader
// for anything else: either way the entries, or the message with its line and position,
// are those of Qt's reader alone; an entry the fast one gave before giving way is not
// given twice.
void TestEd807Reader::readersAgree_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fast"); // the fast reader takes it

    const QByteArray cut = fileBytes(u"cut_ED807_full.xml"_s);
    const QByteArray two = entry("044525225") + entry("044525226");
    QTest::newRow("real directory") << cut << true;
    QTest::newRow("byte Windows-1251 leaves unassigned")
        << QByteArray(cut).replace("\xD1\xE1\xE5\xF0", "\x98\xE1\xE5\xF0") << true;
    QTest::newRow("white space in values")
        << directory(
               entry("044525225")
                   .replace("Nnp=\"Тула\"",
                            "Nnp=\"\t Тула\r\n  Заречье \" Adr=\"a\tb\r\nc&#9;d&#10;e&#13;f\rg\""))
        << true;
    QTest::newRow("comments, text, CDATA, a mark of order")
        << "\xEF\xBB\xBF" + directory("<!-- c --><?pi x?>text<![CDATA[<BICDirectoryEntry>]]>" +
                                      two + "&amp;&#x41;")
        << true;
    QTest::newRow("no prolog") << directory(two).mid(38) << true;
    QTest::newRow("prefixed, foreign and nested elements")
        << QByteArray("<ed:ED807 xmlns:ed=\"urn:cbr-ru:ed:v2.0\" BusinessDay=\"\">"
                      "<ed:BICDirectoryEntry BIC=\" 044525225 \"><x/>"
                      "<ed:ParticipantInfo NameP=\"А\" DateIn=\"2001-02-03\"><a><ed:RstrList "
                      "Rstr=\"LWRS\"/></a><ed:RstrList Rstr=\"CLRS\" RstrDate=\"2023-01-02\">"
                      "<ed:RstrList Rstr=\"LWRS\"/></ed:RstrList></ed:ParticipantInfo>"
                      "<ed:ParticipantInfo NameP=\"Б\" Rgn=\"45\"/>"
                      "<ed:Accounts Account=\"1\" RegulationAccountType=\"CRSA\" "
                      "AccountStatus=\"ACDL\"/><ed:Accounts Account=\"2\" "
                      "RegulationAccountType=\"CRSA\"><ed:AccRstrList AccRstr=\"LMRS\"/>"
                      "</ed:Accounts></ed:BICDirectoryEntry>"
                      "<BICDirectoryEntry BIC=\"x\"/><other xmlns=\"urn:other\">"
                      "<BICDirectoryEntry BIC=\"y\"/></other><ed:Other><ed:BICDirectoryEntry "
                      "BIC=\"z\"/></ed:Other></ed:ED807>")
        << true;
    // Qt's reader takes an attribute of another namespace by its local name.
    QTest::newRow("attribute of another namespace, third entry")
        << directory(two +
                     entry("044525227").replace("NameP=", "xmlns:x=\"urn:x\" x:Nnp=\"Ока\" NameP="))
        << false;
    QTest::newRow("document type")
        << "<?xml version=\"1.0\"?><!DOCTYPE ED807 [<!ENTITY e \"Е\">]>" +
               directory(entry("044525225").replace("БАНК", "&e;")).mid(38)
        << false;
    QTest::newRow("other encoding") << directory(two).replace("UTF-8", "ISO-8859-1") << false;
    QTest::newRow("white space first") << "\n" + directory(two).mid(38) << false;

    QTest::newRow("cut file") << cut.left(cut.size() / 2) << false;
    QTest::newRow("broken markup in the second entry")
        << directory(two + two)
               .replace("</BICDirectoryEntry><BIC", "</BICDirectoryEntry>\n<BIC")
               .replace("226\"><ParticipantInfo", "226\"><Participant")
        << false;
    QTest::newRow("entity not declared")
        << directory(entry("044525225").replace("БАНК", "&nbsp;")) << false;
    QTest::newRow("XML 1.1") << directory(two).replace("1.0", "1.1") << false;
    QTest::newRow("BIC twice") << directory(two + entry("044525225")) << false;
    QTest::newRow("no name") << directory(two + entry("044525227").replace("NameP=\"БАНК\"", ""))
                             << false;
    QTest::newRow("date that is no date")
        << directory(entry("044525225", "<RstrList Rstr=\"CLRS\" RstrDate=\"2023-02-30\"/>"))
        << false;

    QTest::newRow("UTF-8 under a prolog of windows-1251")
        << directory(two).replace("UTF-8", "windows-1251") << false;
    QTest::newRow("text after the end") << directory(two) + "x" << false;
}

void TestEd807Reader::readersAgree() {
    QFETCH(QByteArray, bytes);
    const Ed807Result full = ParseEd807(bytes, {}, Ed807Reading::Full);
    const auto sameEntries = [&full](const QList<Ed807Entry> &entries) {
        QCOMPARE(entries.size(), full.directory.entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Ed807Entry &a = entries[i], &b = full.directory.entries[i];
            QCOMPARE(a.bic, b.bic);
            QCOMPARE(a.name, b.name);
            QCOMPARE(a.regN, b.regN);
            QCOMPARE(a.region, b.region);
            QCOMPARE(a.postIndex, b.postIndex);
            QCOMPARE(a.settlementType, b.settlementType);
            QCOMPARE(a.settlement, b.settlement);
            QCOMPARE(a.address, b.address);
            QCOMPARE(a.dateIn, b.dateIn);
            QCOMPARE(a.participantType, b.participantType);
            QCOMPARE(a.corrAccount, b.corrAccount);
            QCOMPARE(a.restriction, b.restriction);
            QCOMPARE(a.restrictionDate, b.restrictionDate);
            QCOMPARE(a.urgentRestricted, b.urgentRestricted);
        }
    };
    const Ed807Result whole = ParseEd807(bytes);
    QCOMPARE(whole.error, full.error);
    QCOMPARE(whole.directory.businessDay, full.directory.businessDay);
    sameEntries(whole.directory.entries);
    if (QTest::currentTestFailed())
        return;

    QList<Ed807Entry> given;
    const Ed807Result sunk = ParseEd807(
        bytes, [&given](Ed807Entry &&entry, const QDate &) { given.append(std::move(entry)); });
    QCOMPARE(sunk.error, full.error);
    if (full.ok())
        sameEntries(given);
    QFETCH(bool, fast);
    QCOMPARE(ParseEd807(bytes, {}, Ed807Reading::Fast).ok(), fast);
}

// Spaces between the entries pad a real directory far beyond its size: the archive's
// entry goes to the parser as it is inflated, so the limit on what is read holds the
// memory, and a padded directory within it is still read whole.
void TestEd807Reader::paddedArchiveIsReadWithinItsLimit() {
    const QByteArray xml = fileBytes(u"cut_ED807_full.xml"_s);
    const qsizetype end = xml.lastIndexOf("</ED807>");
    QVERIFY(end > 0);
    const QByteArray padded = xml.left(end) + QByteArray(3 << 20, ' ') + xml.mid(end);
    const QByteArray zip = zipOf({{u"20230518_ED807_full.xml"_s, padded}});
    QVERIFY(zip.size() < 100 * 1024);

    const QString tooLarge = u"файл «20230518_ED807_full.xml» в архиве: слишком велик для "
                             "справочника БИК (больше 2 МБ)"_s;
    QCOMPARE(ParseEd807Archive(zip, 2 << 20).error, tooLarge);
    // The same archive claiming an entry of 1 KB: what is inflated counts, not the claim.
    QByteArray claims = zip;
    const auto setSize = [&claims](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            claims[at + i] = char(i == 1 ? 4 : 0); // 1,024, little-endian
    };
    setSize(22);                                // the local header's size
    setSize(claims.indexOf("PK\x01\x02") + 24); // the central directory's
    QCOMPARE(ParseEd807Archive(claims, 2 << 20).error, tooLarge);

    const Ed807Result read = ParseEd807Archive(zip, 8 << 20);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.directory.entries.size(), ParseEd807(xml).directory.entries.size());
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
