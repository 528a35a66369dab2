/*
 * Tests the upload of payment documents to a text file for a bank, from the parsing of the command
 * line down to the bytes on disk. Rows are put into a temporary workplace database, the command
 * runs on that folder, and the file it leaves is parsed by an independent reader here and compared
 * key by key, or byte by byte with stored files. Other tests call the composer, the amount
 * formatter, the file writer or the block reader directly. The workplace is filled once before the
 * tests and shared by many of them. A successful export marks its documents in that database, so
 * tests that look at the mark clear it first.
 */
#include "app/bankexportcommand.h"
#include "common/errors.h"
#include "documentrows.h"
#include "editor/bankexportcheck.h"
#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "framework/data/rowbuffer.h"
#include "framework/data/sqldialect.h"
#include "payment/bankexchange.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using fixture::PaymentOrder;
using fixture::With;

namespace {

// A reader of the exchange file written from the format's description alone: the first
// line is the marker, every other line "Key=Value" or a bare section mark, CR LF or LF,
// the encoding named by "Кодировка".
struct ExchangeSection {
    // The text after "СекцияДокумент=", such as "Платежное поручение": the kind of the document.
    QString kind;
    // A list and not a map, so that the order of the keys in the file survives for exportsEveryKey
    // to check.
    QList<std::pair<QString, QString>> keys;
    // Gives the first value under the key. A missing key gives a marker text instead of an empty
    // string, so a test can tell "УсловиеОплаты2=" with nothing after it from a section that has
    // no such line at all.
    QString value(const QString &key) const {
        for (const auto &[name, text] : keys)
            if (name == key)
                return text;
        return u"<нет ключа>"_s;
    }
    bool has(const QString &key) const {
        return std::any_of(keys.cbegin(), keys.cend(),
                           [&key](const auto &pair) { return pair.first == key; });
    }
};

// What ReadExchange found. Header lines are kept apart from the sections, and a header key may
// repeat: headerValues returns its values in file order, which the tests need for "РасчСчет",
// written once for each payer account.
struct ExchangeFile {
    // Empty for a well-formed file. Apart from "encoding", a fault does not stop the parsing, and
    // a later check overwrites an earlier one, so this names the last fault found.
    QString error;
    QList<std::pair<QString, QString>> header;
    QList<ExchangeSection> documents;
    QStringList headerValues(const QString &key) const {
        QStringList values;
        for (const auto &[name, text] : header)
            if (name == key)
                values.append(text);
        return values;
    }
};

// Decodes the bytes, checks the line ends and the two markers, then walks the lines in between
// with a pointer to the open section. Tests should compare error with an empty string before they
// rely on the rest.
ExchangeFile ReadExchange(const QByteArray &bytes) {
    ExchangeFile file;
    // The key of the encoding line is Cyrillic: the encoding is the one that reads it.
    QString text;
    // Bytes decoded with the wrong code page turn the Cyrillic key into other letters, so the
    // search below succeeds only when the code page and the name written in the file agree.
    for (const char *encoding : {"windows-1251", "IBM866"}) {
        const QString candidate = QStringDecoder(encoding).decode(bytes);
        const QString expected = QString::fromLatin1(encoding) == u"IBM866"_s
                                     ? u"Кодировка=DOS"_s
                                     : u"Кодировка=Windows"_s;
        // The CR LF on both sides makes this match a whole line, not a piece of a longer value.
        if (candidate.contains(u"\r\n"_s + expected + u"\r\n"_s)) {
            text = candidate;
            break;
        }
    }
    // An empty array, which ReadAll gives for a file it could not open, ends here too.
    if (text.isEmpty()) {
        file.error = u"encoding"_s;
        return file;
    }
    // Text that ends in CR LF splits into the lines plus one empty string. That last string is the
    // proof of the final line end and is dropped, so that lines.last() below is the closing
    // marker.
    QStringList lines = text.split(u"\r\n"_s);
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        file.error = u"no final CR LF"_s;
    // The split took out the CR LF pairs, so a CR or LF still inside a line stood alone in the
    // file.
    for (const QString &line : lines)
        if (line.contains(u'\n') || line.contains(u'\r'))
            file.error = u"bare line break"_s;
    if (lines.value(0) != u"1CClientBankExchange"_s || lines.last() != u"КонецФайла"_s)
        file.error = u"markers"_s;
    // Null outside a section, which sends a line to the header. It points into file.documents,
    // where an append may move the elements, so it is taken anew after each append.
    ExchangeSection *section = nullptr;
    // Leaves out the first and last lines, the markers checked above.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString &line = lines[i];
        // Cuts at the first equals sign, so a value may hold more of them: "А=б=в" gives the key
        // "А" and the value "б=в". A line without the sign becomes a key with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (key == u"СекцияДокумент"_s) {
            file.documents.append({value, {}});
            section = &file.documents.last();
        } else if (line == u"КонецДокумента"_s) {
            // The whole line is compared here, not the key, so "КонецДокумента=..." would not
            // close the section.
            section = nullptr;
        } else if (section) {
            section->keys.append({key, value});
        } else {
            file.header.append({key, value});
        }
    }
    return file;
}

// A file that cannot be opened reads as empty. Callers notice it by the "encoding" error of
// ReadExchange or by a check of their own.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file with the moment it was made blanked: everything else byte for byte.
QList<QByteArray> WithoutCreation(const QByteArray &bytes, const char *encoding) {
    QStringEncoder encoder(encoding);
    // The lines are compared as raw bytes, so the two prefixes have to be in the encoding of the
    // file itself.
    const QByteArray date = encoder.encode(u"ДатаСоздания="_s);
    const QByteArray time = encoder.encode(u"ВремяСоздания="_s);
    // Splitting at LF alone leaves the CR at the end of the other lines, so a change from CR LF to
    // LF still shows as a difference.
    QList<QByteArray> lines = bytes.split('\n');
    // The whole line gives way to its bare key: the moment is ignored, but a file that lacks the
    // line, or has it elsewhere, still compares as different.
    for (QByteArray &line : lines) {
        if (line.startsWith(date))
            line = date;
        else if (line.startsWith(time))
            line = time;
    }
    return lines;
}

} // namespace

// Qt Test calls initTestCase once before the other slots, then runs the tests in the order of
// their declaration. A slot named with _data fills the table of rows for the test of the same
// name, which then runs once for each row.
class TestBankExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsEveryKey_data();
    void exportsEveryKey();
    void writesTheHeader();
    void oneDayInNumberOrder();
    void amounts_data();
    void amounts();
    void datesOfEveryYear_data();
    void datesOfEveryYear();
    void dosEncoding();
    void composerRefuses_data();
    void composerRefuses();
    void bankTextSplitAtTheLastDivider();
    void sameFileAsBefore_data();
    void sameFileAsBefore();
    void refusesWithoutWriting_data();
    void refusesWithoutWriting();
    void wrongCalls_data();
    void wrongCalls();
    void exportsWhileAnotherProgramWrites();
    void fileIsForItsOwnerOnly();
    void failedFileLeavesNoMark();
    void partsWrittenWholeOrNotAtAll();
    void blocksHoldWhatTheDataSetReads();
    void composedWhileReadAsReadFirst_data();
    void composedWhileReadAsReadFirst();

private:
    void insert(const QVariantMap &columns);
    int run(const BankExportCommand &command, QString *errors = nullptr);
    // One path shared by the tests that go through run, which deletes the file before each call.
    QString filePath() const { return m_dir.filePath(u"1c_to_kl.txt"_s); }

    // Declared before the workplace on purpose to be kept so: members are destroyed in reverse
    // order, so the workplace goes first and the directory under it is removed afterwards.
    QTemporaryDir m_dir;
    OrvexWorkplace m_workplace;
};

namespace {} // namespace

// Writes through the test's own connection. The command under test gets the folder of the
// workplace instead, as a program started from the command line would.
void TestBankExport::insert(const QVariantMap &columns) {
    fixture::InsertDocument(m_workplace.data->Connection(), columns);
}

// Runs the command on the shared workplace and returns its code; the error text is copied out only
// when asked for. The old file is deleted first, so a file found afterwards was written by this
// very call, which refusesWithoutWriting depends on.
int TestBankExport::run(const BankExportCommand &command, QString *errors) {
    QFile::remove(filePath());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code =
        RunBankExportCommand(command, m_dir.filePath(u"workplace"_s), outStream, errStream);
    if (errors)
        *errors = err;
    return code;
}

void TestBankExport::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_workplace = OpenOrvexWorkplace(m_dir.filePath(u"workplace"_s));
    // Key 1 is the fixture's order unchanged: number 17 of 01.12.2026 for 1000.00. The 1st also
    // holds the refused documents 5, 6, 11, 12 and 13, so tests there choose by key. The 2nd has
    // key 3 alone and the 3rd has keys 8 to 10, and these two days serve the tests by dates. A new
    // document on either day changes those tests.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 1}}));
    // A tax payment with every field of 101 to 110.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 2},
                                 {u"ND"_s, 18},
                                 {u"SU"_s, 2500.5},
                                 {u"INNMF"_s, u"7727406020"_s},
                                 {u"KPPB"_s, u"770801001"_s},
                                 {u"NAMKOR"_s, u"Казначейство России (ФНС России)"_s},
                                 {u"MF"_s, u"017003983"_s},
                                 {u"KR"_s, u"40102810445370000059"_s},
                                 {u"LSKOR"_s, u"03100643000000018500"_s},
                                 {u"NAMMF"_s, u"ОКЦ № 7 ГУ Банка России, г. Москва"_s},
                                 {u"SSTATUS"_s, u"01"_s},
                                 {u"CODBCLAS"_s, u"18201061201010000510"_s},
                                 {u"CODOKATO"_s, u"45286555"_s},
                                 {u"NALPLAT"_s, u"ТП"_s},
                                 {u"NALPER"_s, u"0"_s},
                                 {u"NDNAL"_s, u"0"_s},
                                 {u"DDNAL"_s, u"0"_s},
                                 {u"TYPNAL"_s, u"0"_s},
                                 {u"PRIOR"_s, 3},
                                 {u"NKOR"_s, u"Налог на доходы физических лиц за ноябрь"_s}}));
    // A payment demand with its terms, a day later.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 3},
                                 {u"ND"_s, 4},
                                 {u"VO"_s, 2},
                                 {u"DD"_s, QDateTime(QDate(2026, 12, 2), QTime())},
                                 {u"DPLAT"_s, QDateTime(QDate(2026, 12, 10), QTime())},
                                 {u"ACCEPT"_s, u"5"_s},
                                 {u"LSKL"_s, u"40702810100000000003"_s},
                                 {u"PAYCOND"_s, u"Оплата по акцепту\r\nпосле поставки"_s}}));
    // A payment order whose purpose runs over several lines.
    insert(With(PaymentOrder(),
                {{u"ORVEX_ID"_s, 4},
                 {u"ND"_s, 5},
                 {u"SU"_s, 74.32},
                 {u"NKOR"_s, u"Первая строка\r\nВторая строка\nТретья\rЧетвертая"
                             u"\r\nПятая\r\nШестая\r\nСедьмая\r\nВ т.ч. НДС 13-40"_s}}));
    // Refused: its check fails (no receiver INN), and a sign Windows-1251 cannot hold.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 5}, {u"ND"_s, 6}, {u"INNMF"_s, QVariant()}}));
    // Unlike key 5, this one is refused for a character, so the message in refusesWithoutWriting
    // names the field and the code point U+2713.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 6},
                                 {u"ND"_s, 7},
                                 {u"NKOR"_s, u"Оплата ✓ по счету\r\nНДС не облагается"_s}}));
    // Names without the quotes that CP866 lacks.
    insert(
        With(PaymentOrder(), {{u"ORVEX_ID"_s, 7}, {u"ND"_s, 8}, {u"NAMKL"_s, u"ООО Ромашка"_s}}));
    // The documents of the 3rd, stored out of the order of their numbers: a collection
    // order with its terms and two payment orders.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 8},
                                 {u"ND"_s, 30},
                                 {u"VO"_s, 6},
                                 {u"DD"_s, QDateTime(QDate(2026, 12, 3), QTime())},
                                 {u"DPLAT"_s, QDateTime(QDate(2026, 12, 15), QTime())},
                                 {u"ACCEPT"_s, u"3"_s},
                                 {u"PAYCOND"_s, u"Без акцепта"_s}}));
    insert(With(
        PaymentOrder(),
        {{u"ORVEX_ID"_s, 9}, {u"ND"_s, 9}, {u"DD"_s, QDateTime(QDate(2026, 12, 3), QTime())}}));
    insert(With(
        PaymentOrder(),
        {{u"ORVEX_ID"_s, 10}, {u"ND"_s, 12}, {u"DD"_s, QDateTime(QDate(2026, 12, 3), QTime())}}));
    // Refused: a bank's own documents, and a line pasted into a one-line field.
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 11}, {u"ND"_s, 40}, {u"VO"_s, 9}}));
    insert(With(PaymentOrder(), {{u"ORVEX_ID"_s, 12}, {u"ND"_s, 41}, {u"VO"_s, 16}}));
    // Written as it stands, the second line of this name would read as a key of its own,
    // "Сумма=999999", because in the format a line end closes the value.
    insert(
        With(PaymentOrder(),
             {{u"ORVEX_ID"_s, 13}, {u"ND"_s, 42}, {u"NAMKOR"_s, u"АО Лютик\r\nСумма=999999"_s}}));
}

// The first row lists the keys of an ordinary order at length; the later rows list just what is
// particular to their kind. Keys left out of a row are not compared.
void TestBankExport::exportsEveryKey_data() {
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("expected");
    // The purpose has two lines in the database. They are expected twice: joined with a space
    // under "НазначениеПлатежа", and one by one under the numbered keys.
    const QVariantMap order = {
        {u"Номер"_s, u"17"_s},
        {u"Дата"_s, u"01.12.2026"_s},
        {u"Сумма"_s, u"1000.00"_s},
        {u"ПлательщикСчет"_s, u"40702810500000000001"_s},
        {u"ПлательщикРасчСчет"_s, u"40702810500000000001"_s},
        {u"Плательщик"_s, u"ООО «Ромашка»"_s},
        {u"Плательщик1"_s, u"ООО «Ромашка»"_s},
        {u"ПлательщикИНН"_s, u"7707083893"_s},
        {u"ПлательщикКПП"_s, u"770101001"_s},
        {u"ПлательщикБанк1"_s, u"АКБ ПРИМЕР"_s},
        {u"ПлательщикБанк2"_s, u"г. МОСКВА"_s},
        {u"ПлательщикБИК"_s, u"041234567"_s},
        {u"ПлательщикКорсчет"_s, u"30101810500000000567"_s},
        {u"ПолучательСчет"_s, u"40702810800000000002"_s},
        {u"Получатель1"_s, u"АО Лютик"_s},
        {u"ПолучательИНН"_s, u"7707654321"_s},
        {u"ПолучательКПП"_s, u"770701001"_s},
        {u"ПолучательБИК"_s, u"041234567"_s},
        {u"ВидПлатежа"_s, u"электронно"_s},
        {u"ВидОплаты"_s, u"01"_s},
        {u"Очередность"_s, u"5"_s},
        {u"Код"_s, u"0"_s},
        {u"СтатусСоставителя"_s, QString()},
        {u"ПоказательКБК"_s, QString()},
        {u"НазначениеПлатежа"_s, u"Оплата по счету № 5 В т.ч. НДС 180-33"_s},
        {u"НазначениеПлатежа1"_s, u"Оплата по счету № 5"_s},
        {u"НазначениеПлатежа2"_s, u"В т.ч. НДС 180-33"_s},
    };
    QTest::newRow("payment order") << qint64(1) << u"Платежное поручение"_s << order;
    // The receiver here is served through a treasury: KR goes to "ПолучательКорсчет" and LSKOR to
    // "ПолучательСчет". The bank's text is cut at the comma into name and place, and 2500.5 gains
    // its second decimal.
    QTest::newRow("tax payment") << qint64(2) << u"Платежное поручение"_s
                                 << QVariantMap{
                                        {u"Сумма"_s, u"2500.50"_s},
                                        {u"ПолучательКорсчет"_s, u"40102810445370000059"_s},
                                        {u"ПолучательСчет"_s, u"03100643000000018500"_s},
                                        {u"ПолучательБанк1"_s, u"ОКЦ № 7 ГУ Банка России"_s},
                                        {u"ПолучательБанк2"_s, u"г. Москва"_s},
                                        {u"Получатель1"_s, u"Казначейство России (ФНС России)"_s},
                                        {u"СтатусСоставителя"_s, u"01"_s},
                                        {u"ПоказательКБК"_s, u"18201061201010000510"_s},
                                        {u"ОКАТО"_s, u"45286555"_s},
                                        {u"ПоказательОснования"_s, u"ТП"_s},
                                        {u"ПоказательПериода"_s, u"0"_s},
                                        {u"ПоказательНомера"_s, u"0"_s},
                                        {u"ПоказательДаты"_s, u"0"_s},
                                        {u"ПоказательТипа"_s, u"0"_s},
                                        {u"Очередность"_s, u"3"_s}};
    // VO 2 gives both the kind of the section and "02" in "ВидОплаты". The terms have two lines,
    // and the third numbered key is still written, with an empty value.
    QTest::newRow("payment demand") << qint64(3) << u"Платежное требование"_s
                                    << QVariantMap{{u"ВидОплаты"_s, u"02"_s},
                                                   {u"СрокАкцепта"_s, u"5"_s},
                                                   {u"СрокПлатежа"_s, u"10.12.2026"_s},
                                                   {u"УсловиеОплаты1"_s, u"Оплата по акцепту"_s},
                                                   {u"УсловиеОплаты2"_s, u"после поставки"_s},
                                                   {u"УсловиеОплаты3"_s, QString()}};
    QTest::newRow("collection order")
        << qint64(8) << u"Инкассовое поручение"_s
        << QVariantMap{{u"ВидОплаты"_s, u"06"_s},           {u"СрокАкцепта"_s, u"3"_s},
                       {u"СрокПлатежа"_s, u"15.12.2026"_s}, {u"УсловиеОплаты1"_s, u"Без акцепта"_s},
                       {u"УсловиеОплаты2"_s, QString()},    {u"УсловиеОплаты3"_s, QString()}};
    // NKOR has eight lines, parted by CR LF, a lone LF and a lone CR. There are six numbered keys,
    // so the sixth takes lines six to eight joined with spaces, and a seventh must not exist. A
    // payment order has no acceptance term either, so that key is absent rather than empty.
    QTest::newRow("purpose over lines")
        << qint64(4) << u"Платежное поручение"_s
        << QVariantMap{{u"ВидОплаты"_s, u"01"_s},
                       {u"Сумма"_s, u"74.32"_s},
                       {u"НазначениеПлатежа"_s, u"Первая строка Вторая строка Третья Четвертая "
                                                u"Пятая Шестая Седьмая В т.ч. НДС 13-40"_s},
                       {u"НазначениеПлатежа1"_s, u"Первая строка"_s},
                       {u"НазначениеПлатежа4"_s, u"Четвертая"_s},
                       {u"НазначениеПлатежа6"_s, u"Шестая Седьмая В т.ч. НДС 13-40"_s},
                       {u"НазначениеПлатежа7"_s, u"<нет ключа>"_s},
                       {u"СрокАкцепта"_s, u"<нет ключа>"_s}};
}

void TestBankExport::exportsEveryKey() {
    QFETCH(qint64, key);
    QFETCH(QString, kind);
    QFETCH(QVariantMap, expected);
    // The fields of the command are the path, the keys, the first and last dates and the DOS
    // switch. Documents are chosen either by keys with null dates, as here, or by dates with an
    // empty list of keys.
    QCOMPARE(run({filePath(), {key}, {}, {}, false}), kBankExportDone);
    const ExchangeFile file = ReadExchange(ReadAll(filePath()));
    QCOMPARE(file.error, QString());
    QCOMPARE(file.documents.size(), 1);
    const ExchangeSection &document = file.documents.first();
    QCOMPARE(document.kind, kind);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(document.value(it.key()) == it.value().toString(),
                 qPrintable(it.key() + u": "_s + document.value(it.key())));
    // The keys of every document come in the order accounting programs write them.
    const QStringList order = {u"Номер"_s,
                               u"Дата"_s,
                               u"Сумма"_s,
                               u"ПлательщикСчет"_s,
                               u"ПолучательСчет"_s,
                               u"ВидПлатежа"_s,
                               u"ВидОплаты"_s,
                               u"СтатусСоставителя"_s,
                               u"ПоказательТипа"_s,
                               u"Очередность"_s,
                               u"Код"_s,
                               u"НазначениеПлатежа"_s,
                               u"НазначениеПлатежа1"_s};
    // Starts below zero so that the first name may stand at position 0.
    qsizetype last = -1;
    // Each name must stand strictly after the one before it; a position equal to the size means
    // the key is missing. Other keys may lie between the listed ones, so adding a key to the
    // format does not break this check.
    for (const QString &name : order) {
        qsizetype at = 0;
        while (at < document.keys.size() && document.keys[at].first != name)
            ++at;
        QVERIFY2(at > last && at < document.keys.size(), qPrintable(name));
        last = at;
    }
}

void TestBankExport::writesTheHeader() {
    // By dates: the demand of the 2nd and the orders of the 1st, by date then number;
    // the refused documents of the 1st are in the range too, so the range is the 2nd only.
    QCOMPARE(run({filePath(), {}, QDate(2026, 12, 2), QDate(2026, 12, 2), false}), kBankExportDone);
    ExchangeFile file = ReadExchange(ReadAll(filePath()));
    QCOMPARE(file.error, QString());
    QCOMPARE(file.documents.size(), 1);
    QCOMPARE(file.headerValues(u"ДатаНачала"_s), QStringList{u"02.12.2026"_s});

    // No dates are given here, so the period in the header has to come from the documents: the
    // earliest is of the 1st and the latest of the 2nd, although the latest is first in the list
    // of keys.
    QCOMPARE(run({filePath(), {3, 1, 2}, {}, {}, false}), kBankExportDone);
    file = ReadExchange(ReadAll(filePath()));
    QCOMPARE(file.error, QString());
    QCOMPARE(file.headerValues(u"ВерсияФормата"_s), QStringList{u"1.03"_s});
    QCOMPARE(file.headerValues(u"Кодировка"_s), QStringList{u"Windows"_s});
    QVERIFY(!file.headerValues(u"Отправитель"_s).value(0).isEmpty());
    QCOMPARE(file.headerValues(u"ДатаСоздания"_s),
             QStringList{QDate::currentDate().toString(u"dd.MM.yyyy"_s)});
    QCOMPARE(file.headerValues(u"ДатаНачала"_s), QStringList{u"01.12.2026"_s});
    QCOMPARE(file.headerValues(u"ДатаКонца"_s), QStringList{u"02.12.2026"_s});
    // Three documents give two lines: key 3 has an account of its own, while keys 1 and 2 share
    // the fixture's account, which is written once.
    QCOMPARE(file.headerValues(u"РасчСчет"_s),
             (QStringList{u"40702810100000000003"_s, u"40702810500000000001"_s}));
    QCOMPARE(file.documents.size(), 3);
    QCOMPARE(file.documents[0].value(u"Номер"_s), u"4"_s); // the order of the keys given
    QCOMPARE(file.documents[1].value(u"Номер"_s), u"17"_s);
}

// By dates, the documents of one day go in the order of their numbers (as numbers).
void TestBankExport::oneDayInNumberOrder() {
    QCOMPARE(run({filePath(), {}, QDate(2026, 12, 3), QDate(2026, 12, 3), false}), kBankExportDone);
    const ExchangeFile file = ReadExchange(ReadAll(filePath()));
    QCOMPARE(file.error, QString());
    QStringList numbers;
    for (const ExchangeSection &document : file.documents)
        numbers.append(document.value(u"Номер"_s));
    // The three tell the possible orders apart. As stored, the numbers go 30, 9, 12; sorted as
    // text they would go 12, 30, 9; sorted as numbers they go 9, 12, 30.
    QCOMPARE(numbers, (QStringList{u"9"_s, u"12"_s, u"30"_s}));
}

// Amounts reach the formatter as doubles and must leave it with a point and two decimals, halves
// rounded up as a person reads them. What cannot be written gives an empty string.
void TestBankExport::amounts_data() {
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole roubles") << QVariant(1000.0) << u"1000.00"_s;
    // The nearest double to 74.315 lies slightly below it, so rounding the exact binary value
    // would give 74.31. The same holds for 2351.895 and 9.995 below: the rounding has to follow
    // the decimal notation.
    QTest::newRow("half a kopeck up") << QVariant(74.315) << u"74.32"_s;
    QTest::newRow("half a kopeck, large") << QVariant(2351.895) << u"2351.90"_s;
    QTest::newRow("kopecks") << QVariant(0.07) << u"0.07"_s;
    QTest::newRow("large") << QVariant(987654321012.07) << u"987654321012.07"_s;
    // A missing amount gives the same empty text as one that is too large. The composer has to
    // tell them apart itself, since composerRefuses expects different messages for the two.
    QTest::newRow("empty") << QVariant() << QString();
    // Thirteen digits before the point is the limit. Doubles of this size are about 0.002 apart,
    // so kopecks are still told from one another.
    QTest::newRow("the largest") << QVariant(9999999999999.99) << u"9999999999999.99"_s;
    QTest::newRow("beyond the largest") << QVariant(10000000000000.0) << QString();
    QTest::newRow("1.5e17") << QVariant(1.5e17) << QString();
    QTest::newRow("1e20") << QVariant(1e20) << QString();
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QString();
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << QString();
    // The rounding changes the digits on both sides of the point and makes the number one digit
    // longer.
    QTest::newRow("a carry through the point") << QVariant(9.995) << u"10.00"_s;
}

void TestBankExport::amounts() {
    QFETCH(QVariant, amount);
    QFETCH(QString, text);
    QCOMPARE(BankAmountText(amount), text);
}

// Days, months and years are padded with zeros, the year to four digits, so year 5 becomes "0005".
void TestBankExport::datesOfEveryYear_data() {
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("year 1") << QVariant(QDate(1, 1, 1)) << u"01.01.0001"_s;
    QTest::newRow("year of one digit") << QVariant(QDate(5, 3, 7)) << u"07.03.0005"_s;
    QTest::newRow("year of three digits") << QVariant(QDate(999, 12, 31)) << u"31.12.0999"_s;
    QTest::newRow("a day and a month of one digit")
        << QVariant(QDate(2026, 2, 9)) << u"09.02.2026"_s;
    // One second before midnight: the time must be dropped without moving the date to the next
    // day.
    QTest::newRow("with a time") << QVariant(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)))
                                 << u"30.11.2026"_s;
    QTest::newRow("year 9999") << QVariant(QDate(9999, 12, 31)) << u"31.12.9999"_s;
}

// The dates of a section as the day, the month and four digits of the year.
void TestBankExport::datesOfEveryYear() {
    QFETCH(QVariant, date);
    QFETCH(QString, text);
    // The composer is called without a database. VO 2 makes a payment demand, whose section has
    // "СрокПлатежа", so one date is checked in two fields at once.
    const BankExchangeFile file = ComposeBankExchange(
        {With(PaymentOrder(), {{u"DD"_s, date}, {u"VO"_s, 2}, {u"DPLAT"_s, date}})}, {});
    QVERIFY2(file.ok(), qPrintable(file.refusals.join(u'\n')));
    const ExchangeFile exchange = ReadExchange(file.bytes);
    QCOMPARE(exchange.documents.size(), 1);
    QCOMPARE(exchange.documents.first().value(u"Дата"_s), text);
    QCOMPARE(exchange.documents.first().value(u"СрокПлатежа"_s), text);
}

// Each row spoils one field of a good order. The refusal names the key of the file, such as
// «ПоказательНомера», not the column NDNAL it came from.
void TestBankExport::composerRefuses_data() {
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("refusal");
    // The placeholder takes the code of the first offending character as four hexadecimal digits:
    // for a CR LF pair that is the CR, 000D.
    const QString lineBreak = u"перевод строки или управляющий знак (U+%1)"_s;
    QTest::newRow("CR LF in the tax document number")
        << QVariantMap{{u"NDNAL"_s, u"0\r\nСумма=999999"_s}}
        << u"в поле «ПоказательНомера» "_s + lineBreak.arg(u"000D"_s);
    QTest::newRow("line feed in the KBK")
        << QVariantMap{{u"CODBCLAS"_s, u"1821\n"_s}}
        << u"в поле «ПоказательКБК» "_s + lineBreak.arg(u"000A"_s);
    // A break at the very end of a value is refused as well, not trimmed away.
    QTest::newRow("CR at the end of the period")
        << QVariantMap{{u"NALPER"_s, u"МС.11.2026\r"_s}}
        << u"в поле «ПоказательПериода» "_s + lineBreak.arg(u"000D"_s);
    QTest::newRow("line break in the payer's name")
        << QVariantMap{{u"NAMKL"_s, u"ООО\r\nПолучательСчет=40702810500000000009"_s}}
        << u"в поле «Плательщик» "_s + lineBreak.arg(u"000D"_s);
    // The line feed stands before the ", " that parts name from place, so it falls into the first
    // half and the message names «ПолучательБанк1».
    QTest::newRow("line break in a bank's name")
        << QVariantMap{{u"NAMMF"_s, u"АКБ\nПРИМЕР, г. МОСКВА"_s}}
        << u"в поле «ПолучательБанк1» "_s + lineBreak.arg(u"000A"_s);
    QTest::newRow("NUL in the status")
        << QVariantMap{{u"SSTATUS"_s, QString(u"0"_s + QChar(u'\0'))}}
        << u"в поле «СтатусСоставителя» "_s + lineBreak.arg(u"0000"_s);
    // The purpose is a field of several lines, so CR and LF are accepted in it, as in the document
    // with key 4. U+001A is a control character but no line break, and is refused there.
    QTest::newRow("end-of-text mark in the purpose")
        << QVariantMap{{u"NKOR"_s, u"Оплата\x1a"_s}}
        << u"в поле «НазначениеПлатежа» "_s + lineBreak.arg(u"001A"_s);
    // U+2028 is outside the range of control characters, yet Unicode defines it as a line
    // separator, so it counts as a break here.
    QTest::newRow("line separator in the kind of payment")
        << QVariantMap{{u"VP"_s, u"электронно\u2028"_s}}
        << u"в поле «ВидПлатежа» "_s + lineBreak.arg(u"2028"_s);
    // The message shows the amount as the number converts to text, such as "1.5e+17", because
    // there is no form of it for the file.
    const QString amount = u"в поле «Сумма» сумма «%1» не записывается в файл"_s;
    QTest::newRow("amount 1.5e17") << QVariantMap{{u"SU"_s, 1.5e17}} << amount.arg(u"1.5e+17"_s);
    QTest::newRow("amount 1e20") << QVariantMap{{u"SU"_s, 1e20}} << amount.arg(u"1e+20"_s);
    QTest::newRow("amount NaN") << QVariantMap{{u"SU"_s, std::numeric_limits<double>::quiet_NaN()}}
                                << amount.arg(u"nan"_s);
    QTest::newRow("amount negative") << QVariantMap{{u"SU"_s, -5.5}} << amount.arg(u"-5.5"_s);
    // 0.004 would round to 0.00, and the composer refuses it rather than write a payment of
    // nothing.
    QTest::newRow("amount below half a kopeck")
        << QVariantMap{{u"SU"_s, 0.004}} << amount.arg(u"0.004"_s);
    QTest::newRow("no amount") << QVariantMap{{u"SU"_s, QVariant()}}
                               << u"в поле «Сумма» сумма не указана"_s;
    // The first date past the four digits of the year; 31.12.9999 is still accepted in
    // datesOfEveryYear.
    QTest::newRow("year of five digits") << QVariantMap{{u"DD"_s, QDate(10000, 1, 1)}}
                                         << u"в поле «Дата» дата не записывается в файл"_s;
    QTest::newRow("memorial order")
        << QVariantMap{{u"VO"_s, 9}} << u"в поле «ВидОплаты» Мемориальный ордер составляет банк"_s;
}

void TestBankExport::composerRefuses() {
    QFETCH(QVariantMap, changes);
    QFETCH(QString, refusal);
    // The same refusal is expected in both encodings, so these checks must not depend on the code
    // page.
    for (const auto encoding : {BankExchangeEncoding::Windows, BankExchangeEncoding::Dos}) {
        BankExchangeOptions options;
        options.encoding = encoding;
        options.bankPlaceDivider = u", "_s;
        // CP866 has no « and », so the fixture's payer name would itself be refused in DOS and
        // would hide whether the row's own fault was found. The row's changes are laid over the
        // plain name, so a row may still replace NAMKL.
        const BankExchangeFile file = ComposeBankExchange(
            {With(PaymentOrder(), With({{u"NAMKL"_s, u"ООО Ромашка"_s}}, changes))}, options);
        QVERIFY(!file.ok());
        QVERIFY(file.bytes.isEmpty());
        QVERIFY2(file.refusals.join(u'\n').contains(refusal),
                 qPrintable(file.refusals.join(u'\n')));
    }
}

void TestBankExport::bankTextSplitAtTheLastDivider() {
    BankExchangeOptions options;
    options.bankPlaceDivider = u", "_s;
    // The receiver's bank text holds ", " twice and must be cut at the second, since the first
    // belongs to the name. The payer's bank text has none, so it goes whole into the first key and
    // leaves the second empty.
    const BankExchangeFile file = ComposeBankExchange(
        {With(PaymentOrder(),
              {{u"NAMMF"_s, u"ФИЛИАЛ ББР БАНКА (АО), Г. ВЛАДИВОСТОК, г. Владивосток"_s},
               {u"NAMMFKB"_s, u"АКБ ПРИМЕР"_s}})},
        options);
    QVERIFY2(file.ok(), qPrintable(file.refusals.join(u'\n')));
    const ExchangeFile read = ReadExchange(file.bytes);
    QCOMPARE(read.error, QString());
    // A list without documents gives a default section here instead of an access out of range; its
    // lookups return the missing-key marker and the comparisons fail plainly.
    const ExchangeSection &document = read.documents.value(0);
    QCOMPARE(document.value(u"ПолучательБанк1"_s), u"ФИЛИАЛ ББР БАНКА (АО), Г. ВЛАДИВОСТОК"_s);
    QCOMPARE(document.value(u"ПолучательБанк2"_s), u"г. Владивосток"_s);
    QCOMPARE(document.value(u"ПлательщикБанк1"_s), u"АКБ ПРИМЕР"_s);
    QCOMPARE(document.value(u"ПлательщикБанк2"_s), QString());
}

void TestBankExport::dosEncoding() {
    QString errors;
    // Key 1 has « in the payer's name. It exports in Windows-1251 in other tests but has no place
    // in CP866, so the whole upload is refused.
    QCOMPARE(run({filePath(), {1}, {}, {}, true}, &errors), kBankExportRefused);
    QVERIFY2(errors.contains(u"в поле «Плательщик» знак ««» (U+00AB)"_s), qPrintable(errors));
    QCOMPARE(run({filePath(), {7}, {}, {}, true}), kBankExportDone);
    const QByteArray bytes = ReadAll(filePath());
    const ExchangeFile file = ReadExchange(bytes);
    QCOMPARE(file.error, QString());
    QCOMPARE(file.headerValues(u"Кодировка"_s), QStringList{u"DOS"_s});
    QCOMPARE(file.documents.value(0).value(u"Плательщик1"_s), u"ООО Ромашка"_s);
    // Looks for the bytes directly, so the encoding is proved without the decoding done by
    // ReadExchange.
    QVERIFY(bytes.contains(QByteArray(QStringEncoder("IBM866").encode(u"Платежное поручение"_s))));
}

// Files written for these documents before the documents were read one at a time: the
// upload gives them byte for byte.
void TestBankExport::sameFileAsBefore_data() {
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<bool>("dos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kinds and accounts in the order of the keys")
        << QList<qint64>{4, 1, 3, 2, 7} << false << u"windows-mixed.txt"_s;
    QTest::newRow("DOS") << QList<qint64>{7} << true << u"dos-order.txt"_s;
}

void TestBankExport::sameFileAsBefore() {
    QFETCH(QList<qint64>, keys);
    QFETCH(bool, dos);
    QFETCH(QString, expected);
    QCOMPARE(run({filePath(), keys, {}, {}, dos}), kBankExportDone);
    const QByteArray written = ReadAll(filePath());
    const QByteArray before =
        ReadAll(QStringLiteral(ORVEX_TEST_DATA) + u"/bankexport/"_s + expected);
    // A stored file that is missing would read as empty; this says so instead of leaving a
    // puzzling difference between lists of lines.
    QVERIFY2(!before.isEmpty(), "the expected file is missing");
    // Has to match the DOS switch passed to run, or the creation lines would not be recognised and
    // their times would be compared.
    const char *encoding = dos ? "IBM866" : "windows-1251";
    QCOMPARE(WithoutCreation(written, encoding), WithoutCreation(before, encoding));
}

void TestBankExport::refusesWithoutWriting_data() {
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<QString>("message");
    // Key 1 is good and key 5 is not: one faulty document stops the upload of the others too.
    QTest::newRow("check fails") << QList<qint64>{1, 5}
                                 << u"№ 6 от 01.12.2026: Отсутствует ИНН получателя"_s;
    QTest::newRow("sign outside Windows-1251")
        << QList<qint64>{6}
        << u"Документ № 7 от 01.12.2026: в поле «НазначениеПлатежа» знак «✓» (U+2713)"_s;
    // The fixtures end at key 13. A key that is not found is an error with its number, not a
    // document silently left out.
    QTest::newRow("unknown key") << QList<qint64>{1, 99} << u"Документ с кодом 99 не найден"_s;
    QTest::newRow("memorial order")
        << QList<qint64>{1, 11}
        << u"№ 40 от 01.12.2026: Мемориальный ордер составляет банк, а не его клиент: в файл для "
           u"банка он не выгружается"_s;
    QTest::newRow("payment ordinance")
        << QList<qint64>{12} << u"№ 41 от 01.12.2026: Платежный ордер составляет банк"_s;
    QTest::newRow("line break in a one-line field")
        << QList<qint64>{13}
        << u"№ 42 от 01.12.2026: Поле «Получатель» содержит перевод строки или управляющий знак "
           u"(U+000D)"_s;
}

void TestBankExport::refusesWithoutWriting() {
    QFETCH(QList<qint64>, keys);
    QFETCH(QString, message);
    // The documents' mark, made while the last of them are checked, is taken back too.
    TADOConnection &data = m_workplace.data->Connection();
    // Earlier tests exported some of these documents and left them marked, so the table is cleared
    // to let the count at the end speak for this call alone.
    data.exec(u"UPDATE RKCDOF SET SOST=NULL, D_SOST=NULL"_s);
    // Gives -1 when the query returns nothing, so a failed query cannot pass for "none marked".
    const auto marked = [&data] {
        QSqlQuery query = data.exec(u"SELECT COUNT(*) FROM RKCDOF WHERE SOST IS NOT NULL"_s);
        return query.next() ? query.value(0).toInt() : -1;
    };
    QString errors;
    // Compared with the code of success, not with one particular failure: the rows fail in
    // different ways, and the message is what tells them apart.
    QVERIFY(run({filePath(), keys, {}, {}, false}, &errors) != kBankExportDone);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY(!QFile::exists(filePath()));
    QCOMPARE(marked(), 0);
}

// A call must choose documents either by "--ids" or by "--from" and "--to"; giving neither or both
// is answered with the same message. Dates must be real days written as dd.mm.yyyy with a plain
// year of four digits.
void TestBankExport::wrongCalls_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no selection") << QStringList{u"--bank-export"_s, u"f.txt"_s}
                                  << u"укажите документы"_s;
    QTest::newRow("both selections")
        << QStringList{u"--bank-export"_s, u"f.txt"_s,      u"--ids"_s, u"1"_s,
                       u"--from"_s,        u"01.12.2026"_s, u"--to"_s,  u"02.12.2026"_s}
        << u"укажите документы"_s;
    QTest::newRow("bad key") << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--ids"_s, u"1,x"_s}
                             << u"Неверный код документа «x»"_s;
    QTest::newRow("bad date") << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--from"_s,
                                             u"2026-12-01"_s,    u"--to"_s,  u"02.12.2026"_s}
                              << u"дд.мм.гггг"_s;
    // The sign gives the year five characters, and a lenient parser could read it as a year before
    // our era.
    QTest::newRow("year with a sign")
        << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--from"_s,
                       u"19.12.-2026"_s,   u"--to"_s,  u"20.12.2026"_s}
        << u"дд.мм.гггг"_s;
    QTest::newRow("year of two digits")
        << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--from"_s,
                       u"19.12.2026"_s,    u"--to"_s,  u"20.12.26"_s}
        << u"дд.мм.гггг"_s;
    // The form is right but February has no 31st, and the expected message is the one for a wrong
    // form.
    QTest::newRow("no such day") << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--from"_s,
                                                u"31.02.2026"_s,    u"--to"_s,  u"20.12.2026"_s}
                                 << u"дд.мм.гггг"_s;
    QTest::newRow("dates reversed") << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--from"_s,
                                                   u"03.12.2026"_s,    u"--to"_s,  u"02.12.2026"_s}
                                    << u"позже"_s;
    QTest::newRow("bad encoding") << QStringList{u"--bank-export"_s, u"f.txt"_s, u"--ids"_s, u"1"_s,
                                                 u"--encoding"_s,    u"utf8"_s}
                                  << u"не поддерживается"_s;
    QTest::newRow("encoding without export")
        << QStringList{u"--encoding"_s, u"DOS"_s} << u"только к команде --bank-export"_s;
}

void TestBankExport::wrongCalls() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QCommandLineParser parser;
    parser.addOptions(BankExportCommandOptions());
    // QCommandLineParser takes the first argument for the program's name and skips it, so one is
    // put in front. The parse itself has to succeed: the faults tested here are found afterwards
    // by BankExportCommandOf.
    QVERIFY(parser.parse(QStringList{u"orvex"_s} + arguments));
    QString wrongCall;
    QVERIFY(!BankExportCommandOf(parser, wrongCall));
    // The letter case is ignored, so a message may begin with a capital where the table has a
    // small letter.
    QVERIFY2(wrongCall.contains(message, Qt::CaseInsensitive), qPrintable(wrongCall));
}

// The export only reads: another workplace saving (it holds the write lock) does not
// make it wait or fail.
void TestBankExport::exportsWhileAnotherProgramWrites() {
    // A second connection to the same database file stands for the other program. Its write
    // transaction stays open during the first export.
    TADOConnection other;
    ConnectionSettings settings;
    settings.databasePath = m_workplace.data->DatabasePath();
    other.open(settings);
    other.beginWriteTransaction();
    QString errors;
    // The file is read and written at once; the mark of the uploaded documents waits for
    // the other program as a save does, and is said to be missing when it cannot wait.
    QCOMPARE(run({filePath(), {1}, {}, {}, false}, &errors), kBankExportDone);
    QVERIFY(QFileInfo::exists(filePath()));
    // A mark that could not be made is a warning: the code is still that of success, because the
    // file exists and is complete.
    QVERIFY2(
        errors.startsWith(u"Файл записан, но состояние «Выгружен» в базе данных не отмечено"_s),
        qPrintable(errors));
    // With the lock gone the same export runs again, and the empty error text shows that the
    // warning came from the lock alone.
    other.rollback();
    QCOMPARE(run({filePath(), {1}, {}, {}, false}, &errors), kBankExportDone);
    QCOMPARE(errors, QString());
}

// Payment orders that a bank executes are readable by their owner only, whatever the
// umask, also when the file was there before with other rights.
void TestBankExport::fileIsForItsOwnerOnly() {
    // With a zero umask nothing removes rights from new files, so 0600 can come only from the
    // export itself. The umask belongs to the whole process, and a failing QCOMPARE returns at
    // once, hence the guard to restore it.
    const mode_t before = umask(0);
    const auto restore = qScopeGuard([before] { umask(before); });
    QCOMPARE(run({filePath(), {1}, {}, {}, false}), kBankExportDone);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(filePath()).constData(), &info), 0);
    // The mask leaves out the file type bits that st_mode also carries.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QFile::remove(filePath());
    // The second half starts from an existing file with wide rights. It calls the command directly
    // because run would delete that file first.
    QFile old(filePath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    chmod(QFile::encodeName(filePath()).constData(), 0666);
    const QString path = filePath();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(RunBankExportCommand({path, {1}, {}, {}, false}, m_dir.filePath(u"workplace"_s),
                                  outStream, errStream),
             kBankExportDone);
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

// The file is written before the mark is kept: a file that cannot be written leaves the
// documents as they were.
void TestBankExport::failedFileLeavesNoMark() {
    TADOConnection &data = m_workplace.data->Connection();
    // A missing document gives a text instead of a null, so the check for null below cannot pass
    // just because the row is not there.
    const auto state = [&data] {
        QSqlQuery query = data.exec(u"SELECT SOST FROM RKCDOF WHERE ORVEX_ID=1"_s);
        return query.next() ? query.value(0) : QVariant(u"<нет документа>"_s);
    };
    data.exec(u"UPDATE RKCDOF SET SOST=NULL, D_SOST=NULL WHERE ORVEX_ID=1"_s);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // The folder does not exist, so the file cannot be created, while the document itself passes
    // its checks.
    const QString nowhere = m_dir.filePath(u"нет такой папки/1c_to_kl.txt"_s);
    QCOMPARE(RunBankExportCommand({nowhere, {1}, {}, {}, false}, m_dir.filePath(u"workplace"_s),
                                  outStream, errStream),
             kBankExportRefused);
    QVERIFY2(err.startsWith(u"Не удалось записать файл"_s), qPrintable(err));
    QVERIFY(!QFileInfo::exists(nowhere));
    QVERIFY(state().isNull());
    // The same document then exports and gets its mark, which shows that the null above came from
    // the failed file and not from a mark that is never made.
    QCOMPARE(run({filePath(), {1}, {}, {}, false}), kBankExportDone);
    QCOMPARE(state().toString(), u"Выгружен"_s);
}

// The read in blocks gives each cell as the data set's own read gives it.
// The file from many parts of all sizes (more than one call of the system takes) is their
// bytes in order; a file cut short by the system (here its size limit, as a full disk
// would) is refused and leaves nothing behind.
void TestBankExport::partsWrittenWholeOrNotAtAll() {
    QList<QByteArray> pieces;
    QByteArray whole;
    // Each seventh piece, starting with the first, is empty; the others have 1 to 301 bytes. For
    // example, piece 7 is empty and piece 8 is nine letters "i". Changing letters make a swapped
    // or lost piece show up in the comparison.
    for (int i = 0; i < 3000; ++i) {
        pieces.append(QByteArray(i % 7 == 0 ? 0 : 1 + i % 301, char('a' + i % 26)));
        whole += pieces.last();
    }
    pieces.append(QByteArray(3 << 20, 'z')); // larger than a batch
    whole += pieces.last();
    // The views point into the buffers of pieces, which must stay unchanged until the last write
    // below.
    std::vector<QByteArrayView> parts(pieces.cbegin(), pieces.cend());
    const QString path = m_dir.filePath(u"parts.txt"_s);
    WriteBankExchangeFile(path, parts);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == whole);
    written.close();
    QVERIFY(QFile::remove(path));

    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, since a process without privileges may raise it back as far
    // as the hard limit. The last piece alone is larger than 256 KiB, so the write is sure to hit
    // it.
    small.rlim_cur = 256 * 1024;
    // By default the system ends the process with this signal when a write passes the limit.
    // Ignored, it lets the write return an error, which is the path under test.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both settings apply to the whole process, and left in place they would disturb the tests
    // that follow. The guard restores them also when a check below returns early.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
    });
    QString refusal;
    // If nothing is thrown, refusal stays empty and the check of its beginning fails.
    try {
        WriteBankExchangeFile(path, parts);
    } catch (const OrvexError &error) {
        refusal = error.message();
    }
    QVERIFY2(refusal.startsWith(u"Не удалось записать файл"_s), qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(path));
    // The wildcard also catches a temporary file whose name starts with that of the target.
    QCOMPARE(QDir(m_dir.path()).entryList({u"parts.txt*"_s}, QDir::Files), QStringList());
}

// Reads the same rows twice, once by opening the data set and once in blocks, and compares cell by
// cell. It has a workplace of its own, so the table holds these five rows and nothing else.
void TestBankExport::blocksHoldWhatTheDataSetReads() {
    QTemporaryDir dir;
    OrvexWorkplace workplace = OpenOrvexWorkplace(dir.filePath(u"workplace"_s));
    TADOConnection &connection = workplace.data->Connection();
    // The rows are chosen for values that a second way of reading could turn into something else:
    // columns left out, empty strings and zeros beside them, negative numbers, a time of day,
    // dates at far ends, and a character that takes two UTF-16 units.
    const QList<QVariantMap> rows = {
        {{u"ORVEX_ID"_s, 1}},
        {{u"ORVEX_ID"_s, 2}, {u"NAMKL"_s, u""_s}, {u"NKOR"_s, u""_s}, {u"SU"_s, 0.0}, {u"ND"_s, 0}},
        {{u"ORVEX_ID"_s, 3},
         {u"NAMKL"_s, u"ООО «Ёлка» — тест"_s},
         {u"NKOR"_s, u"Строка один\r\nСтрока два\nтри"_s},
         {u"SU"_s, -12345678901.99},
         {u"ND"_s, -5},
         {u"DD"_s, QDateTime(QDate(2026, 12, 1), QTime(13, 45, 10))}},
        {{u"ORVEX_ID"_s, 4},
         {u"SU"_s, 9999999999999.99},
         {u"DD"_s, QDateTime(QDate(1900, 1, 1), QTime())},
         {u"DPLAT"_s, QDateTime(QDate(9999, 12, 31), QTime())}},
        {{u"ORVEX_ID"_s, 5},
         {u"NAMKOR"_s, u"Знак вне плоскости 😀 и \u00A0пробел"_s},
         {u"SU"_s, 0.001},
         {u"PRIOR"_s, 32767}},
    };
    for (const QVariantMap &row : rows)
        fixture::InsertDocument(connection, row);

    TOrvexData whole(connection), inBlocks(connection);
    // Both queries are prepared in the same way; after that one is opened and the other is read in
    // blocks without being opened.
    for (TOrvexData *read : {&whole, &inBlocks}) {
        read->MainQuery().ParseSQL();
        read->MainQuery().BuildSQL();
    }
    whole.MainQuery().open();
    std::vector<SqliteRowBlock> blocks;
    // Five rows in blocks of two make blocks of 2, 2 and 1, so a last block that is not full is
    // covered.
    QVERIFY(inBlocks.MainQuery().readBlocks(
        2, [&blocks](SqliteRowBlock &&block) { blocks.push_back(std::move(block)); }));
    QCOMPARE(blocks.size(), size_t(3));
    const TDataSet &read = whole.MainQuery();
    QCOMPARE(read.recordCount(), int(rows.size()));
    QCOMPARE(inBlocks.MainQuery().fields().size(), read.fields().size());
    std::vector<std::vector<ColumnStore>> stores;
    for (const SqliteRowBlock &block : blocks) {
        // The blocks must arrive in order: their first rows are 0, 2 and 4.
        QCOMPARE(block.firstRow(), int(stores.size()) * 2);
        stores.push_back(block.stores());
    }
    for (int row = 0; row < read.recordCount(); ++row) {
        for (const TField *field : read.fields()) {
            // Fields of the other kinds are passed over, so the comparison covers the data
            // columns.
            if (field->kind() != FieldKind::Data)
                continue;
            // Row 4 is found in block 2 as its row 0: the quotient gives the block and the
            // remainder the row inside it.
            const QVariant expected = read.cellValue(row, field->index());
            const QString where = u"row %1, %2"_s.arg(row).arg(field->fieldName());
            // Both the block's stores and a single cell read ahead.
            for (const QVariant &actual :
                 {stores[size_t(row / 2)][size_t(field->index())].value(row % 2),
                  blocks[size_t(row / 2)].value(row % 2, field->index())}) {
                // Null and type are compared on their own because the equality of QVariant is
                // looser: an integer 0 equals a double 0.0, and a null string equals an empty one.
                QVERIFY2(actual.isNull() == expected.isNull(), qPrintable(where));
                QVERIFY2(actual.metaType() == expected.metaType(), qPrintable(where));
                QVERIFY2(actual == expected, qPrintable(where));
            }
        }
    }
}

namespace {

// A payer's account of its own at the bank 041234567, with its check digit.
QString PayerAccount(int row) {
    // Twenty digits: the balance account and currency, then the row padded to twelve. The first of
    // those twelve, at index 8, is the place of the check digit and is still zero for the small
    // rows used here.
    QString account = u"40702810%1"_s.arg(row, 12, 10, QChar(u'0'));
    // The last three digits of the bank's code go in front, which moves the check digit from index
    // 8 to index 11; the loop counts it as zero.
    const QString digits = u"567"_s + account;
    static const int weights[] = {7, 1, 3};
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (i == 11 ? 0 : digits[i].digitValue()) * weights[i % 3] % 10;
    // For row 1 the last digits of the products add up to 35; 5 times 3 is 15, so the check digit
    // is 5 and the account is 40702810500000000001, the one the fixture's order has.
    account[8] = QChar(u'0' + sum % 10 * 3 % 10);
    return account;
}

// Documents enough for several blocks: five days, numbers repeated within a day, payers'
// accounts repeated; every other document of the fifth day misses the receiver's INN.
constexpr int SpreadDocuments = 700;
// A remainder of 4 puts the document on the fifth day, and the second test takes the even keys of
// it: 4, 14, 24 and so on, 70 of the 700. Key 9 is of the same day but good.
bool Faulty(int key) {
    return key % 5 == 4 && key % 2 == 0;
}

} // namespace

void TestBankExport::composedWhileReadAsReadFirst_data() {
    QTest::addColumn<QList<qint64>>("keys");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The keys go 38, 75, 112 and on. Every third step and the faulty keys are left out, which
    // still leaves at least 397 keys, above the 256 that the test requires.
    QList<qint64> shuffled, faulty;
    // Every key once, out of order (37 and the count have no common divisor).
    for (int step = 1; step <= SpreadDocuments; ++step)
        if (const int key = step * 37 % SpreadDocuments + 1; !Faulty(key) && step % 3 != 0)
            shuffled.append(key);
    // The 350 even keys from the highest down. They include the 70 faulty documents, since those
    // have even keys.
    for (int key = SpreadDocuments; key >= 2; key -= 2)
        faulty.append(key);
    // The first four days hold 140 documents each and no faulty one; the next row adds the fifth
    // day and with it the faults.
    QTest::newRow("by dates") << QList<qint64>() << QDate(2026, 12, 1) << QDate(2026, 12, 4);
    QTest::newRow("by dates with faults")
        << QList<qint64>() << QDate(2026, 12, 1) << QDate(2026, 12, 5);
    QTest::newRow("by keys") << shuffled << QDate() << QDate();
    QTest::newRow("by keys with faults") << faulty << QDate() << QDate();
}

// The documents checked and composed on other threads while they are read give the
// faults and the file of the documents read first and then gone through in order.
void TestBankExport::composedWhileReadAsReadFirst() {
    QFETCH(QList<qint64>, keys);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // Static, so the 700 documents are stored once, by the first row of the table, and serve the
    // later rows. The directory is declared first and therefore outlives the workplace.
    static QTemporaryDir dir;
    static OrvexWorkplace workplace;
    const QString folder = dir.filePath(u"workplace"_s);
    if (!workplace.data) {
        workplace = OpenOrvexWorkplace(folder);
        TADOConnection &connection = workplace.data->Connection();
        // One transaction around the inserts spares a commit for each of the 700.
        WriteTransaction transaction(connection);
        for (int key = 1; key <= SpreadDocuments; ++key) {
            // Key 1 gets number 7, the date 02.12.2026 and the amount 101. Within a day the
            // numbers take just eight values, so many documents tie on date and number, and both
            // ways of reading must settle the ties alike.
            QVariantMap document =
                With(PaymentOrder(), {{u"ORVEX_ID"_s, key},
                                      {u"ND"_s, key * 7 % 40},
                                      {u"DD"_s, QDateTime(QDate(2026, 12, 1 + key % 5), QTime())},
                                      {u"LSKL"_s, PayerAccount(key % 97)},
                                      {u"SU"_s, 100.0 + key}});
            if (Faulty(key))
                document.insert(u"INNMF"_s, QString());
            fixture::InsertDocument(connection, document);
        }
        transaction.commit();
    }
    TOrvexMainData &data = *workplace.data;
    // The reference result: the rows are read in full, then checked and composed by direct calls,
    // with the same selection as the command gets.
    const BankDocumentRows documents =
        keys.isEmpty() ? ReadBankDocumentRowsByDates(data.Connection(), from, to)
                       : ReadBankDocumentRowsByKeys(data.Connection(), keys);
    QVERIFY(documents.size() > 256);
    const QList<BankExportFault> faults = CheckBankDocuments(data, documents);
    QString expected;
    // The faults are expected one to a line and in the order of the documents, so a check that
    // finished early on another thread must not print early. Without faults the expected text is
    // empty, which also rules out warnings.
    if (!faults.isEmpty()) {
        expected = u"Документы с ошибками проверки не выгружаются; файл не записан:\n"_s;
        for (const BankExportFault &fault : faults)
            expected += fault.document + u": "_s + fault.message + u'\n';
    }

    const QString path = dir.filePath(u"upload.txt"_s);
    QFile::remove(path);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code =
        RunBankExportCommand({path, keys, from, to, false}, folder, outStream, errStream);
    QCOMPARE(err, expected);
    QCOMPARE(code, faults.isEmpty() ? kBankExportDone : kBankExportRefused);
    // A refused upload leaves no file to compare.
    if (!faults.isEmpty())
        return;
    // The period comes from the call, as the command sets it; for a choice by keys both dates are
    // null.
    BankExchangeOptions options = BankExportOptionsOf(data);
    options.from = from;
    options.to = to;
    const BankExchangeFile file = ComposeBankExchange(documents, options);
    QVERIFY(file.ok());
    // The two were composed at different moments, so the creation lines are blanked before the
    // comparison.
    QCOMPARE(WithoutCreation(ReadAll(path), "windows-1251"),
             WithoutCreation(file.bytes, "windows-1251"));
}

// Starts the tests under QCoreApplication, so no display is needed. The class is defined in a
// source file, so its generated meta-object code is included at the end, after the definition it
// refers to.
QTEST_GUILESS_MAIN(TestBankExport)
#include "tst_bankexport.moc"
