#include "payment/bankexchange.h"

#include <QHash>

#include "common/amountwords.h"
#include "common/errors.h"
#include "common/textutil.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "framework/data/rowbuffer.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexdata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include <fcntl.h>
#include <sys/uio.h>

#include <cerrno>
#include <climits>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kLineEnd = u"\r\n"_s;

QString Text(const BankDocument &document, BankColumn column) {
    return document.valueRef(column).toString().trimmed();
}

// A character no value of the file may hold: each value is one line, so a line break or
// another control character (NUL and 0x1A, the old end of a text file, among them) would
// end it or be read differently by a bank.
bool BreaksLine(QChar c) {
    // The control characters (category Cc: U+0000 to U+001F, U+007F to U+009F) and the line
    // and paragraph separators (Zl U+2028, Zp U+2029), by their code points.
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

// Why the text cannot be written as a value: the first such character, named; empty when
// it can. Memo texts pass their own line breaks (CR, LF), which separate their lines.
QString LineFault(const QString &text, bool memo = false) {
    const auto bad = std::find_if(text.cbegin(), text.cend(), [memo](QChar c) {
        return BreaksLine(c) && !(memo && (c == u'\r' || c == u'\n'));
    });
    if (bad == text.cend())
        return {};
    return u"перевод строки или управляющий знак (U+%1), которого не может быть в значении "
           u"файла"_s.arg(QString::number(bad->unicode(), 16).rightJustified(4, u'0').toUpper());
}

// A date the format writes: four digits of the year, from 1 to 9999.
bool WritableDate(const QDate &date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QString DateText(const QVariant &value) {
    if (value.isNull() || !value.isValid())
        return {};
    const QDate date =
        value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
    if (!WritableDate(date))
        return {};
    // "dd.MM.yyyy" by hand: the locale's formatter parses its pattern for every value.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    const auto digit = [](int value) {
        return char16_t(u'0' + value % 10);
    };
    const char16_t text[10] = {digit(day / 10),    digit(day),        u'.',
                               digit(month / 10),  digit(month),      u'.',
                               digit(year / 1000), digit(year / 100), digit(year / 10),
                               digit(year)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QDate DateOf(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return {};
    return value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
}

QString IntegerText(const QVariant &value, int width = 0) {
    if (!value.isValid() || value.isNull())
        return {};
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return value.toString().trimmed();
    return width > 0 ? u"%1"_s.arg(number, width, 10, QLatin1Char('0')) : QString::number(number);
}

// A text on one line: each line break a space.
QString OneLine(const QString &text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text.trimmed();
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.trimmed();
}

// The lines of a memo, at most `count`: what is left over joins the last one.
QStringList MemoLines(const QString &text, int count) {
    // A line ends at CR LF, LF or CR; the empty line between a CR and its LF is dropped
    // with the other empty ones.
    QStringList lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != QLatin1Char('\r') && all[i] != QLatin1Char('\n'))
            continue;
        const QStringView line = all.sliced(start, i - start).trimmed();
        if (!line.isEmpty())
            lines.append(line.toString());
        start = i + 1;
    }
    while (lines.size() > count) {
        lines[count - 1] += u' ' + lines.takeAt(count);
    }
    return lines;
}

// A bank text "name place" split at the divider into name and place; without the
// divider the whole text is the name. The place follows the last divider: a bank's name
// may hold the divider itself ("ФИЛИАЛ ББР БАНКА (АО), г. Владивосток" with ", ").
QPair<QString, QString> BankNameAndPlace(const QString &bankText, const QString &divider) {
    const QString text = bankText.trimmed();
    if (divider.isEmpty())
        return {text, {}};
    const qsizetype at = text.lastIndexOf(divider);
    if (at < 0)
        return {text, {}};
    return {text.left(at).trimmed(), text.mid(at + divider.size()).trimmed()};
}

// One key of a document's section: its value, or why the value cannot be written (then
// the file is not written at all, never written with the value changed).
struct Key {
    QString name;
    QString value;
    QString fault;
};

// A one-line column's key: the text without surrounding spaces, refused when it holds a
// line break or a control character.
Key TextKey(const QString &name, const BankDocument &document, BankColumn column) {
    const QString raw = document.valueRef(column).toString();
    return {name, raw.trimmed(), LineFault(raw)};
}

// A key of a memo column's text, whose own line breaks separate its lines; fault is the
// memo's LineFault(memo, true).
Key MemoKey(const QString &name, const QString &value, const QString &fault) {
    return {name, value, fault};
}

Key AmountKey(const BankDocument &document) {
    const QVariant amount = document.valueRef(BankColumn::SU);
    const QString text = BankAmountText(amount);
    if (!text.isEmpty() && !text.startsWith(u'-') && text != u"0.00"_s)
        return {u"Сумма"_s, text, {}};
    return {u"Сумма"_s, text,
            amount.isNull() ? u"сумма не указана"_s
                            : u"сумма «%1» не записывается в файл: нужна сумма больше нуля и не "
                              u"больше 9999999999999.99"_s.arg(amount.toString())};
}

Key DateKey(const QString &name, const BankDocument &document, BankColumn column, bool required) {
    const QVariant value = document.value(column);
    const QString text = DateText(value);
    const bool given = value.isValid() && !value.isNull();
    if (text.isEmpty() && (required || given))
        return {name, text, u"дата не записывается в файл: нужна дата с годом из четырех цифр"_s};
    return {name, text, {}};
}

// The keys go into keys, cleared first: its room serves one document after another.
void DocumentKeys(const BankDocument &document, const QString &divider, QList<Key> &keys) {
    const QString payerBankText = document.valueRef(BankColumn::NAMMFKB).toString();
    const QString receiverBankText = document.valueRef(BankColumn::NAMMF).toString();
    const auto payerBank = BankNameAndPlace(payerBankText, divider);
    const auto receiverBank = BankNameAndPlace(receiverBankText, divider);
    const QString uin = Text(document, BankColumn::UIN);
    const QString purpose = document.valueRef(BankColumn::NKOR).toString();
    const QString purposeFault = LineFault(purpose, true);
    const QString payerBankFault = LineFault(payerBankText);
    const QString receiverBankFault = LineFault(receiverBankText);

    // Room for the terms and lines of the memos too: the list grows no more.
    keys.clear();
    keys.reserve(48);
    Key fixed[] = {
        {u"Номер"_s, IntegerText(document.valueRef(BankColumn::ND)),
         LineFault(Text(document, BankColumn::ND))},
        DateKey(u"Дата"_s, document, BankColumn::DD, true),
        AmountKey(document),
        TextKey(u"ПлательщикСчет"_s, document, BankColumn::LSKL),
        TextKey(u"Плательщик"_s, document, BankColumn::NAMKL),
        TextKey(u"ПлательщикИНН"_s, document, BankColumn::INNMFKB),
        TextKey(u"Плательщик1"_s, document, BankColumn::NAMKL),
        TextKey(u"ПлательщикРасчСчет"_s, document, BankColumn::LSKL),
        {u"ПлательщикБанк1"_s, payerBank.first, payerBankFault},
        {u"ПлательщикБанк2"_s, payerBank.second, payerBankFault},
        TextKey(u"ПлательщикБИК"_s, document, BankColumn::MFKB),
        TextKey(u"ПлательщикКорсчет"_s, document, BankColumn::KRKB),
        TextKey(u"ПолучательСчет"_s, document, BankColumn::LSKOR),
        TextKey(u"Получатель"_s, document, BankColumn::NAMKOR),
        TextKey(u"ПолучательИНН"_s, document, BankColumn::INNMF),
        TextKey(u"Получатель1"_s, document, BankColumn::NAMKOR),
        TextKey(u"ПолучательРасчСчет"_s, document, BankColumn::LSKOR),
        {u"ПолучательБанк1"_s, receiverBank.first, receiverBankFault},
        {u"ПолучательБанк2"_s, receiverBank.second, receiverBankFault},
        TextKey(u"ПолучательБИК"_s, document, BankColumn::MF),
        TextKey(u"ПолучательКорсчет"_s, document, BankColumn::KR),
        TextKey(u"ВидПлатежа"_s, document, BankColumn::VP),
        {u"ВидОплаты"_s, IntegerText(document.valueRef(BankColumn::VO), 2),
         LineFault(Text(document, BankColumn::VO))},
        TextKey(u"СтатусСоставителя"_s, document, BankColumn::SSTATUS),
        TextKey(u"ПлательщикКПП"_s, document, BankColumn::KPPA),
        TextKey(u"ПолучательКПП"_s, document, BankColumn::KPPB),
        TextKey(u"ПоказательКБК"_s, document, BankColumn::CODBCLAS),
        TextKey(u"ОКАТО"_s, document, BankColumn::CODOKATO),
        TextKey(u"ПоказательОснования"_s, document, BankColumn::NALPLAT),
        TextKey(u"ПоказательПериода"_s, document, BankColumn::NALPER),
        TextKey(u"ПоказательНомера"_s, document, BankColumn::NDNAL),
        TextKey(u"ПоказательДаты"_s, document, BankColumn::DDNAL),
        TextKey(u"ПоказательТипа"_s, document, BankColumn::TYPNAL),
        {u"Очередность"_s, IntegerText(document.valueRef(BankColumn::PRIOR)),
         LineFault(Text(document, BankColumn::PRIOR))},
        {u"Код"_s, uin.isEmpty() ? u"0"_s : uin,
         LineFault(document.valueRef(BankColumn::UIN).toString())},
        MemoKey(u"НазначениеПлатежа"_s, OneLine(purpose), purposeFault),
    };
    for (Key &key : fixed)
        keys.append(std::move(key));
    const QStringList lines = MemoLines(purpose, 6);
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.append(
            MemoKey(u"НазначениеПлатежа"_s + QString::number(i + 1), lines[i], purposeFault));

    // The payment demand and the collection order carry their terms.
    const QString kind = BankDocumentKind(document.valueRef(BankColumn::VO));
    if (kind == u"Платежное требование"_s || kind == u"Инкассовое поручение"_s) {
        keys.append(TextKey(u"СрокАкцепта"_s, document, BankColumn::ACCEPT));
        keys.append(DateKey(u"СрокПлатежа"_s, document, BankColumn::DPLAT, false));
        const QString condition = document.valueRef(BankColumn::PAYCOND).toString();
        const QString conditionFault = LineFault(condition, true);
        const QStringList terms = MemoLines(condition, 3);
        for (int i = 0; i < 3; ++i)
            keys.append(MemoKey(u"УсловиеОплаты"_s + QString::number(i + 1),
                                i < terms.size() ? terms[i] : QString(), conditionFault));
    }
    // A memorial order and a payment ordinance are made by a bank, not by its client: a
    // bank's program reads no such section from a client (the format's document kinds of
    // an upload are the payment order, the demand, the collection order and the letter
    // of credit; the two orders appear in statements only).
    if (kind == u"Мемориальный ордер"_s || kind == u"Платежный ордер"_s) {
        for (Key &key : keys)
            if (key.name == u"ВидОплаты"_s)
                key.fault = BankMadeDocumentText(document.valueRef(BankColumn::VO));
    }
}

QString DocumentName(const BankDocument &document) {
    return u"№ %1 от %2"_s.arg(IntegerText(document.valueRef(BankColumn::ND)),
                               DateText(document.valueRef(BankColumn::DD)));
}

// A single-byte encoding by its table: a character is written only where its byte reads
// back as the same character. The table is made once per file, not per value.
class Encoder {
public:
    explicit Encoder(BankExchangeEncoding encoding)
        : m_name(encoding == BankExchangeEncoding::Dos ? "IBM866" : "windows-1251"),
          m_byteOf(0x10000, -1) {
        QStringEncoder encoder(m_name);
        QStringDecoder decoder(m_name);
        if (!encoder.isValid() || !decoder.isValid())
            throw OrvexError(
                u"Кодировка %1 недоступна в этой системе."_s.arg(QString::fromLatin1(m_name)));
        for (int byte = 0; byte < 256; ++byte) {
            const char in = char(byte);
            const QString character = decoder.decode(QByteArrayView(&in, 1));
            if (character.size() != 1)
                continue;
            const QByteArray back = encoder.encode(character);
            if (back.size() == 1 && back[0] == in)
                m_byteOf[character[0].unicode()] = qint16(byte);
        }
    }

    // The first character of the text that the encoding cannot hold, or -1.
    qsizetype unencodable(QStringView text) const {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (m_byteOf[text[i].unicode()] < 0)
                return i;
        }
        return -1;
    }

    // Writes the text's bytes at to, which has room for them, and moves to past them; the
    // position of the first character the encoding cannot hold (its byte then means
    // nothing), or -1.
    qsizetype write(char *&to, QStringView text) const {
        qsizetype bad = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qint16 byte = m_byteOf[text[i].unicode()];
            if (byte < 0 && bad < 0)
                bad = i;
            *to++ = char(byte);
        }
        return bad;
    }

    // Appends a text that unencodable() passed.
    void append(QByteArray &out, QStringView text) const {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char *bytes = out.data() + at;
        for (const QChar c : text)
            *bytes++ = char(m_byteOf[c.unicode()]);
    }

private:
    const char *m_name;
    std::vector<qint16> m_byteOf; // UTF-16 unit → byte, -1 where none
};

} // namespace

namespace {

const std::array<QString, BankColumnCount> &BankColumnNames() {
    static const std::array<QString, BankColumnCount> names = {
        u"ORVEX_ID"_s, u"DD"_s,      u"ND"_s,    u"SU"_s,      u"VO"_s,       u"MFKB"_s,
        u"KRKB"_s,     u"NAMMFKB"_s, u"LSKL"_s,  u"NAMKL"_s,   u"INNMFKB"_s,  u"KPPA"_s,
        u"MF"_s,       u"KR"_s,      u"NAMMF"_s, u"LSKOR"_s,   u"NAMKOR"_s,   u"INNMF"_s,
        u"KPPB"_s,     u"NKOR"_s,    u"PRIOR"_s, u"SSTATUS"_s, u"CODBCLAS"_s, u"CODOKATO"_s,
        u"NALPLAT"_s,  u"NALPER"_s,  u"NDNAL"_s, u"DDNAL"_s,   u"TYPNAL"_s,   u"UIN"_s,
        u"VP"_s,       u"ACCEPT"_s,  u"DPLAT"_s, u"PAYCOND"_s};
    return names;
}

} // namespace

QString BankColumnName(BankColumn column) {
    return BankColumnNames()[size_t(column)];
}

std::optional<BankColumn> BankColumnNamed(const QString &name) {
    static const QHash<QString, BankColumn> columns = [] {
        QHash<QString, BankColumn> result;
        for (int i = 0; i < BankColumnCount; ++i)
            result.insert(BankColumnNames()[size_t(i)], BankColumn(i));
        return result;
    }();
    const auto found = columns.constFind(name);
    if (found == columns.constEnd())
        return std::nullopt;
    return *found;
}

QString BankDocumentKind(const QVariant &operationKind) {
    bool ok = false;
    const int code = operationKind.toString().trimmed().toInt(&ok);
    switch (ok ? code : 1) {
    case 2:
        return u"Платежное требование"_s;
    case 6:
        return u"Инкассовое поручение"_s;
    case 9:
        return u"Мемориальный ордер"_s;
    case 16:
        return u"Платежный ордер"_s;
    default:
        return u"Платежное поручение"_s;
    }
}

QString BankMadeDocumentText(const QVariant &operationKind) {
    const QString kind = BankDocumentKind(operationKind);
    if (kind != u"Мемориальный ордер"_s && kind != u"Платежный ордер"_s)
        return {};
    return kind + u" составляет банк, а не его клиент: в файл для банка он не выгружается"_s;
}

QString BankAmountText(const QVariant &amount) {
    if (!amount.isValid() || amount.isNull())
        return {};
    bool ok = false;
    const double value = amount.toDouble(&ok);
    // Beyond the largest amount of a document a double no longer holds the kopecks.
    if (!ok || !std::isfinite(value) || std::fabs(value) > MaxDocumentAmount)
        return {};
    // The shortest decimal text is the number as typed; round it half up at kopecks.
    return DecimalText(value, 2);
}

struct BankDocumentRows::Read {
    std::shared_ptr<TOrvexData> data; // the read's data set, or null for a block
    std::shared_ptr<const std::vector<ColumnStore>> block; // a block's columns, or null
    std::optional<SqliteRowBlock> raw;                     // or a block as read, not yet stored
    std::shared_ptr<const BankDocument::Columns> columns;
    std::vector<int> rows; // data set rows in the order of the file; a block's are its own

    TDataSet &query() const { return data->MainQuery(); }
};

namespace {

// What one document gives the file: its section, or the fields refused, and what the
// header gathers (the period, the payer's account, the kind); its place in the order of
// an upload by dates.
struct ComposedDocument {
    // The section in the bytes of its block (empty when a field is refused): the sections of
    // a block share one buffer, not one allocation each.
    QByteArrayView section;
    qsizetype sectionAt = 0;
    qsizetype sectionSize = 0;
    QStringList refusals;
    QDate date;
    QString account;
    size_t accountHash = 0; // of the account, taken where the document is composed
    QString kind;
    qint64 day = 0; // the day of the date; the least for none
    qint64 number = 0;
    qint64 key = 0;
};

void AppendLine(const Encoder &encoder, QByteArray &out, QStringView text) {
    encoder.append(out, text);
    out.append("\r\n", 2);
}

// Appends the document's section to out (nothing when a field is refused); the section's
// view is set by SetSections once the block's bytes are whole. keys is room for the keys,
// kept from one document to the next.
ComposedDocument ComposeDocument(const BankDocument &document, const Encoder &encoder,
                                 const QString &divider, QByteArray &out, QList<Key> &keys) {
    ComposedDocument composed;
    const QVariant dateValue = document.valueRef(BankColumn::DD);
    composed.date = DateOf(dateValue);
    composed.day =
        composed.date.isValid() ? composed.date.toJulianDay() : std::numeric_limits<qint64>::min();
    composed.number = document.valueRef(BankColumn::ND).toLongLong();
    composed.key = document.valueRef(BankColumn::ORVEX_ID).toLongLong();
    composed.account = Text(document, BankColumn::LSKL);
    composed.accountHash = qHash(composed.account);
    composed.kind = BankDocumentKind(document.valueRef(BankColumn::VO));

    DocumentKeys(document, divider, keys);
    // The section is written in one pass over its keys, each value checked as it is
    // encoded; a refused field takes it back out.
    const QStringView begin = u"СекцияДокумент=";
    const QStringView end = u"КонецДокумента";
    qsizetype size = begin.size() + composed.kind.size() + 2 + end.size() + 2;
    for (const Key &key : keys)
        size += key.name.size() + 1 + key.value.size() + 2;
    composed.sectionAt = out.size();
    out.resize(composed.sectionAt + size);
    char *to = out.data() + composed.sectionAt;
    const auto endLine = [&to] {
        *to++ = '\r';
        *to++ = '\n';
    };
    encoder.write(to, begin);
    encoder.write(to, composed.kind);
    endLine();
    for (const Key &key : keys) {
        if (!key.fault.isEmpty()) {
            composed.refusals.append(
                u"Документ %1: в поле «%2» %3."_s.arg(DocumentName(document), key.name, key.fault));
            continue;
        }
        encoder.write(to, key.name);
        *to++ = '=';
        const qsizetype at = encoder.write(to, key.value);
        endLine();
        if (at >= 0)
            composed.refusals.append(
                u"Документ %1: в поле «%2» знак «%3» (U+%4), которого нет в кодировке "
                u"файла."_s.arg(DocumentName(document), key.name, key.value.mid(at, 1),
                                QString::number(key.value.at(at).unicode(), 16)
                                    .rightJustified(4, QLatin1Char('0'))
                                    .toUpper()));
    }
    encoder.write(to, end);
    endLine();
    if (!composed.refusals.isEmpty()) {
        out.resize(composed.sectionAt);
        composed.sectionAt = 0;
        return composed;
    }
    composed.sectionSize = out.size() - composed.sectionAt;
    return composed;
}

// The sections' views into the block's bytes, now that they no longer move.
void SetSections(std::vector<ComposedDocument>::iterator first,
                 std::vector<ComposedDocument>::iterator last, const QByteArray &bytes) {
    for (auto it = first; it != last; ++it)
        it->section = QByteArrayView(bytes.constData() + it->sectionAt, it->sectionSize);
}

// Bytes of a block's sections, reserved at once (a large buffer of its own rather than
// the growth of a thread's heap page by page).
constexpr qsizetype BlockBytes = 256 * 1024;

// Documents of a block: enough for a block to outweigh handing it to a thread.
constexpr qsizetype BlockDocuments = 128;

// Runs work(worker) on this thread and on helpers more (at most the processors less one);
// the first exception of any of them is thrown here once all have ended. stop() is called
// on a failure so that the others end early.
void RunOnThreads(int helpers, const std::function<void()> &work,
                  const std::function<void()> &stop) {
    std::vector<std::exception_ptr> failures(size_t(std::max(helpers, 0)) + 1);
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(helpers, 0)));
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back([&, t] {
            try {
                work();
            } catch (...) {
                failures[size_t(t) + 1] = std::current_exception();
                stop();
            }
        });
    try {
        work();
    } catch (...) {
        failures[0] = std::current_exception();
        stop();
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

int HelperThreads(qsizetype blocks) {
    return int(std::clamp<qsizetype>(qsizetype(QThread::idealThreadCount()) - 1, 0,
                                     std::max<qsizetype>(blocks - 1, 0)));
}

// The file of the documents in this order (positions in documents); the header in front of them
// gathers what the documents give it in that order.
// With parts, the sections stay where they are: the bytes get the header and the end,
// and parts the whole file in order (views into the bytes and into the sections).
// The composed documents by their position, wherever each is kept.
class ComposedDocuments {
public:
    ComposedDocuments() = default;
    explicit ComposedDocuments(const std::vector<ComposedDocument> &documents) {
        m_documents.reserve(documents.size());
        for (const ComposedDocument &document : documents)
            m_documents.push_back(&document);
    }
    void append(const std::vector<ComposedDocument> &documents) {
        for (const ComposedDocument &document : documents)
            m_documents.push_back(&document);
    }
    void reserve(size_t size) { m_documents.reserve(size); }
    const ComposedDocument &operator[](size_t at) const { return *m_documents[at]; }

private:
    std::vector<const ComposedDocument *> m_documents;
};

BankExchangeFile JoinBankExchange(const ComposedDocuments &documents,
                                  const std::vector<qsizetype> &order, const Encoder &encoder,
                                  const BankExchangeOptions &options,
                                  std::vector<QByteArrayView> *parts = nullptr) {
    BankExchangeFile file;
    QDate from = options.from;
    QDate to = options.to;
    // The payers' accounts in the order of their first documents, each once: the positions
    // of those documents, hashed by the hash each document's composition took.
    const auto accountHash = [&documents](qsizetype at) {
        return documents[size_t(at)].accountHash;
    };
    const auto sameAccount = [&documents](qsizetype a, qsizetype b) {
        return documents[size_t(a)].account == documents[size_t(b)].account;
    };
    std::unordered_set<qsizetype, decltype(accountHash), decltype(sameAccount)> seenAccounts(
        order.size(), accountHash, sameAccount);
    std::vector<qsizetype> accounts;
    QStringList kinds;
    qsizetype bodySize = 0;
    for (const qsizetype at : order) {
        const ComposedDocument &document = documents[size_t(at)];
        file.refusals.append(document.refusals);
        const QDate date = document.date;
        if (options.from.isNull() && date.isValid() && (from.isNull() || date < from))
            from = date;
        if (options.to.isNull() && date.isValid() && (to.isNull() || date > to))
            to = date;
        if (!document.account.isEmpty() && seenAccounts.insert(at).second)
            accounts.push_back(at);
        if (!kinds.contains(document.kind))
            kinds.append(document.kind);
        bodySize += document.section.size();
    }
    const QString sender = OneLine(options.sender);
    if (encoder.unencodable(sender) >= 0)
        file.refusals.append(u"Имя программы-отправителя не записывается в кодировке файла."_s);
    if (!file.ok())
        return file;

    QStringList header = {
        u"1CClientBankExchange"_s,
        u"ВерсияФормата=1.03"_s,
        options.encoding == BankExchangeEncoding::Dos ? u"Кодировка=DOS"_s : u"Кодировка=Windows"_s,
        u"Отправитель="_s + sender,
        u"Получатель="_s,
        u"ДатаСоздания="_s + options.created.date().toString(u"dd.MM.yyyy"_s),
        u"ВремяСоздания="_s + options.created.time().toString(u"HH:mm:ss"_s),
        u"ДатаНачала="_s + (from.isValid() ? from.toString(u"dd.MM.yyyy"_s) : QString()),
        u"ДатаКонца="_s + (to.isValid() ? to.toString(u"dd.MM.yyyy"_s) : QString()),
    };
    for (const QString &kind : std::as_const(kinds))
        header.append(u"Документ="_s + kind);
    // An account's line goes straight from its document: no text of its own.
    const QStringView accountKey = u"РасчСчет=";
    qsizetype headerSize = 0;
    for (const QString &text : std::as_const(header))
        headerSize += text.size() + 2;
    for (const qsizetype at : accounts)
        headerSize += accountKey.size() + documents[size_t(at)].account.size() + 2;
    QByteArray &out = file.bytes;
    const auto appendHeader = [&] {
        const qsizetype at = out.size();
        out.resize(at + headerSize);
        char *to = out.data() + at;
        const auto line = [&](QStringView key, QStringView value) {
            encoder.write(to, key);
            encoder.write(to, value);
            *to++ = '\r';
            *to++ = '\n';
        };
        const qsizetype fixedLines = header.size() - kinds.size();
        for (qsizetype i = 0; i < fixedLines; ++i)
            line({}, header[i]);
        for (const qsizetype document : accounts)
            line(accountKey, documents[size_t(document)].account);
        for (qsizetype i = fixedLines; i < header.size(); ++i)
            line({}, header[i]);
    };
    if (parts) {
        out.reserve(headerSize + 16);
        appendHeader();
        const qsizetype headerEnd = out.size();
        AppendLine(encoder, out, u"КонецФайла");
        parts->reserve(order.size() + 2);
        parts->push_back(QByteArrayView(out).first(headerEnd));
        for (const qsizetype at : order)
            if (!documents[size_t(at)].section.isEmpty())
                parts->push_back(documents[size_t(at)].section);
        parts->push_back(QByteArrayView(out).sliced(headerEnd));
        return file;
    }
    out.reserve(headerSize + bodySize + 16);
    appendHeader();
    // The sections copied into their places on several threads.
    const qsizetype bodyAt = out.size();
    out.resize(bodyAt + bodySize);
    std::vector<qsizetype> offsets(order.size() + 1, bodyAt);
    for (size_t i = 0; i < order.size(); ++i)
        offsets[i + 1] = offsets[i] + documents[size_t(order[i])].section.size();
    const qsizetype chunks = (qsizetype(order.size()) + 1023) / 1024;
    std::atomic<qsizetype> next = 0;
    char *const target = out.data();
    RunOnThreads(
        HelperThreads(chunks),
        [&] {
            for (qsizetype c = next++; c < chunks; c = next++) {
                const size_t last = std::min(order.size(), size_t(c + 1) * 1024);
                for (size_t i = size_t(c) * 1024; i < last; ++i) {
                    const QByteArrayView section = documents[size_t(order[i])].section;
                    if (!section.isEmpty())
                        std::memcpy(target + offsets[i], section.data(), size_t(section.size()));
                }
            }
        },
        [&] { next = chunks; });
    AppendLine(encoder, out, u"КонецФайла");
    return file;
}

} // namespace

BankExchangeFile
ComposeBankExchange(const BankDocumentRows &documents, const BankExchangeOptions &options,
                    const std::function<void(qsizetype, const BankDocument &)> &visit) {
    const Encoder encoder(options.encoding);
    // The documents go in blocks, composed on several threads each into its own place;
    // the file is then joined in the order of the documents, the header in front.
    const qsizetype count = documents.size();
    const qsizetype blockCount = (count + BlockDocuments - 1) / BlockDocuments;
    std::vector<ComposedDocument> composed(static_cast<size_t>(count));
    std::vector<QByteArray> bytes(static_cast<size_t>(blockCount));
    std::atomic<qsizetype> next = 0;
    RunOnThreads(
        HelperThreads(blockCount),
        [&] {
            for (qsizetype b = next++; b < blockCount; b = next++) {
                const qsizetype first = b * BlockDocuments;
                const qsizetype last = std::min(count, first + BlockDocuments);
                QByteArray &out = bytes[size_t(b)];
                out.reserve(BlockBytes);
                BankDocument document;
                QList<Key> keys;
                for (qsizetype i = first; i < last; ++i) {
                    documents.prefetch(i);
                    documents.formAt(i, document);
                    if (visit)
                        visit(i, document);
                    composed[size_t(i)] =
                        ComposeDocument(document, encoder, options.bankPlaceDivider, out, keys);
                }
                SetSections(composed.begin() + first, composed.begin() + last, out);
            }
        },
        [&] { next = blockCount; });
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    return JoinBankExchange(ComposedDocuments(composed), order, encoder, options);
}

std::optional<BankExchangeRead> ReadAndComposeBankExchange(
    TADOConnection &connection, const QList<qint64> &keys, const QDate &from, const QDate &to,
    const BankExchangeOptions &options,
    const std::function<BlockVisit(const BankDocumentRows &block, qsizetype first)> &onBlock,
    const BankExchangeStages &stages) {
    if (connection.dialect().engine() != SqlEngine::SQLite)
        return std::nullopt;
    const Encoder encoder(options.encoding);
    auto data = std::make_shared<TOrvexData>(connection);
    TADOExtQuery &query = data->MainQuery();
    query.ParseSQL();
    if (!keys.isEmpty()) {
        QStringList literals;
        for (qint64 key : keys)
            literals.append(connection.dialect().integerLiteral(key));
        query.setExtWhere(u"ORVEX_ID IN ("_s + literals.join(u", "_s) + u')');
    } else {
        query.setExtWhere(u"DD>="_s + connection.dialect().dateLiteral(from) + u" AND DD<"_s +
                          connection.dialect().dateLiteral(to.addDays(1)));
    }
    query.BuildSQL();

    // The blocks read wait here for a thread; each is composed once, then freed.
    struct Work {
        SqliteRowBlock rows;
        qsizetype first = 0;
        std::exception_ptr failure;
        BlockVisit visit;
        std::vector<ComposedDocument> composed;
        QByteArray bytes; // the block's sections
    };
    std::deque<Work> blocks;
    std::mutex mutex;
    std::condition_variable ready;
    qsizetype taken = 0;
    bool readDone = false;
    bool stopped = false;
    std::vector<SqliteRowBlock> spent;
    std::shared_ptr<const BankDocument::Columns> columns;
    const auto stop = [&] {
        const std::lock_guard lock(mutex);
        stopped = true;
        ready.notify_all();
    };
    const auto composeBlocks = [&] {
        for (;;) {
            Work *work = nullptr;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock,
                           [&] { return stopped || taken < qsizetype(blocks.size()) || readDone; });
                if (stopped || taken >= qsizetype(blocks.size()))
                    return;
                work = &blocks[size_t(taken++)];
            }
            try {
                // The block's values stored here, on this thread, and freed here.
                const BankDocumentRows rows(
                    std::make_shared<BankDocumentRows::Read>(BankDocumentRows::Read{
                        nullptr,
                        std::make_shared<const std::vector<ColumnStore>>(work->rows.stores()),
                        {},
                        columns,
                        {}}));
                work->composed.resize(size_t(rows.size()));
                work->bytes.reserve(BlockBytes);
                BankDocument document;
                QList<Key> keys;
                for (qsizetype i = 0; i < rows.size(); ++i) {
                    rows.formAt(i, document);
                    if (work->visit)
                        work->visit(work->first + i, document);
                    work->composed[size_t(i)] = ComposeDocument(
                        document, encoder, options.bankPlaceDivider, work->bytes, keys);
                }
                SetSections(work->composed.begin(), work->composed.end(), work->bytes);
            } catch (...) {
                // The first failure in the order of the rows is the one told.
                work->failure = std::current_exception();
                stop();
            }
            // The block goes back to this thread's reader to be freed where it was made
            // (a free on another thread's heap contends with the reader's allocations).
            const std::lock_guard lock(mutex);
            spent.push_back(std::move(work->rows));
        }
    };
    // The read is the longest part and the threads that keep pace with it are enough: half
    // the processors (more only slow the reader down, contending for the memory).
    const int helpers = std::max(QThread::idealThreadCount() / 2, 1);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(helpers));
    std::vector<std::thread> threads;
    threads.reserve(size_t(helpers));
    // A thread more for each block read, up to the helpers: a small upload starts no
    // thread it does not need.
    const auto addThread = [&] {
        if (threads.size() >= size_t(helpers))
            return;
        const size_t t = threads.size();
        threads.emplace_back([&, t] {
            try {
                composeBlocks();
            } catch (...) {
                failures[t] = std::current_exception();
                stop();
            }
        });
    };
    // The threads ended, then the first failure thrown: a block's in the order of the rows,
    // this thread's own, a helper's.
    const auto endThreads = [&](const std::exception_ptr &own) {
        for (std::thread &thread : threads)
            thread.join();
        for (const Work &work : blocks)
            if (work.failure)
                std::rethrow_exception(work.failure);
        if (own)
            std::rethrow_exception(own);
        for (const std::exception_ptr &failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    };
    qsizetype count = 0;
    bool readHere = false;
    // The keys of the documents read, for stages.read (none when a key is not an integer).
    std::optional<QList<qint64>> readKeys;
    qsizetype keyField = -1;
    try {
        readHere = query.readBlocks(int(BlockDocuments), [&](SqliteRowBlock &&rows) {
            if (!columns) {
                auto names = std::make_shared<BankDocument::Columns>();
                for (const TField *field : query.fields())
                    names->append(field->fieldName().toUpper());
                columns = std::move(names);
                keyField = columns->known[size_t(BankColumn::ORVEX_ID)];
                if (stages.read && keyField >= 0)
                    readKeys.emplace();
            }
            if (readKeys) {
                for (int row = 0; row < rows.rowCount(); ++row) {
                    const std::optional<qint64> key = rows.integerAt(row, int(keyField));
                    if (!key) {
                        readKeys.reset();
                        break;
                    }
                    readKeys->append(*key);
                }
            }
            Work work;
            work.rows = std::move(rows);
            work.first = count;
            if (onBlock)
                work.visit =
                    onBlock(BankDocumentRows(std::make_shared<BankDocumentRows::Read>(
                                BankDocumentRows::Read{nullptr, {}, work.rows, columns, {}})),
                            count);
            count += work.rows.rowCount();
            std::vector<SqliteRowBlock> freed;
            {
                const std::lock_guard lock(mutex);
                if (stopped)
                    throw OrvexError(u"Выгрузка прервана."_s);
                blocks.push_back(std::move(work));
                std::swap(freed, spent);
                ready.notify_one();
            }
            addThread();
            freed.clear();
        });
    } catch (...) {
        stop();
        endThreads(nullptr);
        throw;
    }
    {
        const std::lock_guard lock(mutex);
        readDone = true;
        ready.notify_all();
    }
    if (!readHere) {
        // Not a statement the short way reads: nothing was read.
        for (std::thread &thread : threads)
            thread.join();
        return std::nullopt;
    }
    // What is left composed with the others, the threads ended and the file joined.
    const auto finish = [&]() -> BankExchangeRead {
        std::exception_ptr own;
        try {
            composeBlocks();
        } catch (...) {
            own = std::current_exception();
            stop();
        }
        endThreads(own);

        // The blocks keep their documents until the file is joined.
        ComposedDocuments composed;
        composed.reserve(size_t(count));
        for (const Work &work : blocks)
            composed.append(work.composed);

        BankExchangeRead read;
        std::vector<qsizetype> &order = read.order;
        if (!keys.isEmpty()) {
            // In the order of the keys; a key not found is left out.
            QHash<qint64, qsizetype> at;
            at.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                at.emplace(composed[size_t(i)].key, i);
            for (qint64 key : keys)
                if (const auto found = at.constFind(key); found != at.constEnd())
                    order.push_back(*found);
        } else {
            // By date and number, in the order read where they are the same.
            order.resize(size_t(count));
            std::iota(order.begin(), order.end(), qsizetype(0));
            std::stable_sort(order.begin(), order.end(), [&composed](qsizetype a, qsizetype b) {
                const ComposedDocument &x = composed[size_t(a)];
                const ComposedDocument &y = composed[size_t(b)];
                if (x.day != y.day)
                    return x.day < y.day;
                return x.number < y.number;
            });
        }
        read.keys.reserve(order.size());
        for (const qsizetype i : order)
            read.keys.append(composed[size_t(i)].key);
        read.file = JoinBankExchange(composed, order, encoder, options, &read.parts);
        if (!read.file.ok())
            read.parts.clear();
        // The parts refer to the blocks' sections: the read keeps them.
        read.sections.reserve(blocks.size());
        for (Work &work : blocks)
            read.sections.push_back(std::move(work.bytes));
        blocks.clear();
        return read;
    };
    if (!stages.read && !stages.joined)
        return finish();
    // The file is finished on a thread of its own, while this thread takes the keys.
    std::optional<BankExchangeRead> result;
    std::exception_ptr finishFailure;
    std::thread finisher([&] {
        try {
            result = finish();
            if (stages.joined)
                stages.joined(*result);
        } catch (...) {
            finishFailure = std::current_exception();
        }
    });
    std::exception_ptr readFailure;
    try {
        if (stages.read && readKeys)
            stages.read(*readKeys);
    } catch (...) {
        readFailure = std::current_exception();
    }
    finisher.join();
    if (finishFailure)
        std::rethrow_exception(finishFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
    return result;
}

BankExchangeFile ComposeBankExchange(const QList<BankDocument> &documents,
                                     const BankExchangeOptions &options) {
    return ComposeBankExchange(BankDocumentRows(documents), options);
}

void WriteBankExchangeFile(const QString &path, const QByteArray &bytes) {
    WriteBankExchangeFile(path, std::vector<QByteArrayView>{QByteArrayView(bytes)});
}

void WriteBankExchangeFile(const QString &path, const std::vector<QByteArrayView> &parts) {
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        throw OrvexError(u"Не удалось записать файл «%1»: %2"_s.arg(shown, file.errorString()));
    // Payment orders that a bank executes: for the owner only, whatever the umask, as the
    // databases are.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The parts go to the file as they are, many to a call, and what is written goes to the
    // disk meanwhile: the sync at the end waits for little.
    const int handle = file.handle();
    bool written = true;
    QString failure;
    qint64 queued = 0; // the bytes handed to the disk so far
    qint64 at = 0;     // and written
    std::vector<iovec> batch;
    constexpr qsizetype batchBytes = 1 << 20;
    for (size_t next = 0; written && next < parts.size();) {
        batch.clear();
        qsizetype bytes = 0;
        for (; next < parts.size() && batch.size() < size_t(IOV_MAX) && bytes < batchBytes;
             ++next) {
            if (parts[next].isEmpty())
                continue;
            batch.push_back({const_cast<char *>(parts[next].data()), size_t(parts[next].size())});
            bytes += parts[next].size();
        }
        if (handle < 0) {
            // Not a file of the system's own: through the device.
            for (const iovec &part : batch)
                written = written && file.write(static_cast<const char *>(part.iov_base),
                                                qint64(part.iov_len)) == qint64(part.iov_len);
            continue;
        }
        // A call may write less than it is given: the rest follows.
        for (size_t first = 0; first < batch.size();) {
            const ssize_t count = ::writev(handle, batch.data() + first, int(batch.size() - first));
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                failure = QString::fromLocal8Bit(std::strerror(errno));
                written = false;
                break;
            }
            at += count;
            size_t left = size_t(count);
            while (first < batch.size() && left >= batch[first].iov_len)
                left -= batch[first++].iov_len;
            if (left > 0) {
                batch[first].iov_base = static_cast<char *>(batch[first].iov_base) + left;
                batch[first].iov_len -= left;
            }
        }
        if (written) {
            sync_file_range(handle, queued, at - queued, SYNC_FILE_RANGE_WRITE);
            queued = at;
        }
    }
    if (!written || !file.commit()) {
        const QString reason =
            WriteFailureReason(path, failure.isEmpty() ? file.errorString() : failure);
        file.cancelWriting();
        throw OrvexError(u"Не удалось записать файл «%1»: %2"_s.arg(shown, reason));
    }
}

// --- documents ---

BankDocument::BankDocument(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto &[column, value] : values)
        insert(column, value);
}

BankDocument::BankDocument(const QVariantMap &values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        insert(it.key(), it.value());
}

BankDocument::BankDocument(std::shared_ptr<const Columns> columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values)) {}

BankDocument::BankDocument(std::shared_ptr<const Columns> columns,
                           std::shared_ptr<const TDataSet> rows, int row)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_row(row) {}

BankDocument::BankDocument(std::shared_ptr<const Columns> columns,
                           std::shared_ptr<const std::vector<ColumnStore>> block, int row)
    : m_columns(std::move(columns)), m_block(std::move(block)), m_row(row) {}

qsizetype BankDocument::size() const {
    return m_rows || m_block ? m_columns->names.size() : m_values.size();
}

QVariant BankDocument::valueAt(qsizetype index) const {
    return valueRefAt(index);
}

const QVariant &BankDocument::valueRefAt(qsizetype index) const {
    if (!m_rows && !m_block)
        return m_values.at(index);
    if (m_formed.empty()) {
        m_formed.resize(size_t(m_columns->names.size()));
        m_isFormed.resize(size_t(m_columns->names.size()));
    }
    const size_t at = size_t(index);
    if (!m_isFormed[at]) {
        m_formed[at] = m_block ? (*m_block)[at].value(m_row) : m_rows->cellValue(m_row, int(index));
        m_isFormed[at] = true;
    }
    return m_formed[at];
}

QVariant BankDocument::value(const QString &column) const {
    if (!m_columns)
        return {};
    const auto at = m_columns->index.constFind(column);
    return at == m_columns->index.constEnd() ? QVariant() : valueAt(*at);
}

QVariant BankDocument::value(BankColumn column) const {
    return valueRef(column);
}

const QVariant &BankDocument::valueRef(BankColumn column) const {
    static const QVariant none;
    if (!m_columns)
        return none;
    const qsizetype at = m_columns->known[size_t(column)];
    return at < 0 ? none : valueRefAt(at);
}

void BankDocument::Columns::append(const QString &name) {
    const qsizetype at = names.size();
    index.insert(name, at);
    names.append(name);
    if (const std::optional<BankColumn> column = BankColumnNamed(name))
        known[size_t(*column)] = at;
}

void BankDocument::insert(const QString &column, const QVariant &value) {
    if (m_rows || m_block) {
        // A value changed: the document takes its own copy of the row.
        m_values.reserve(m_columns->names.size());
        for (qsizetype i = 0; i < m_columns->names.size(); ++i)
            m_values.append(valueAt(i));
        m_rows.reset();
        m_block.reset();
        m_row = -1;
        m_formed.clear();
        m_isFormed.clear();
    }
    if (m_columns) {
        if (const auto at = m_columns->index.constFind(column); at != m_columns->index.constEnd()) {
            m_values[*at] = value;
            return;
        }
    }
    // A column of this document alone: its own copy of the names.
    auto columns = m_columns ? std::make_shared<Columns>(*m_columns) : std::make_shared<Columns>();
    columns->append(column);
    m_columns = std::move(columns);
    m_values.append(value);
}

QVariantMap BankDocument::toMap() const {
    QVariantMap map;
    for (qsizetype i = 0; i < size(); ++i)
        map.insert(columnAt(i), valueAt(i));
    return map;
}

QList<QVariantMap> DocumentMaps(const QList<BankDocument> &documents) {
    QList<QVariantMap> maps;
    maps.reserve(documents.size());
    for (const BankDocument &document : documents)
        maps.append(document.toMap());
    return maps;
}

QString BankDocument::columnAt(qsizetype index) const {
    return m_columns ? m_columns->names.value(index) : QString();
}

BankDocumentRows::BankDocumentRows() = default;
BankDocumentRows::BankDocumentRows(QList<BankDocument> documents) : m_list(std::move(documents)) {}
BankDocumentRows::BankDocumentRows(std::shared_ptr<Read> read) : m_read(std::move(read)) {}
BankDocumentRows::~BankDocumentRows() = default;
BankDocumentRows::BankDocumentRows(BankDocumentRows &&) noexcept = default;
BankDocumentRows &BankDocumentRows::operator=(BankDocumentRows &&) noexcept = default;

qsizetype BankDocumentRows::size() const {
    if (m_read && m_read->raw)
        return m_read->raw->rowCount();
    if (m_read && m_read->block)
        return m_read->block->empty() ? 0 : m_read->block->front().rowCount();
    return m_read ? qsizetype(m_read->rows.size()) : m_list.size();
}

BankDocument BankDocumentRows::at(qsizetype index) const {
    if (!m_read)
        return m_list.at(index);
    if (m_read->block)
        return BankDocument(m_read->columns, m_read->block, int(index));
    if (m_read->raw) {
        QVariantList values;
        for (qsizetype field = 0; field < m_read->columns->names.size(); ++field)
            values.append(m_read->raw->value(int(index), int(field)));
        return BankDocument(m_read->columns, std::move(values));
    }
    // The read's rows stay as they are for as long as a document refers to them.
    return BankDocument(m_read->columns,
                        std::shared_ptr<const TDataSet>(m_read->data, &m_read->query()),
                        m_read->rows[size_t(index)]);
}

void BankDocumentRows::formAt(qsizetype index, BankDocument &document) const {
    const bool sameRows =
        m_read && document.m_columns == m_read->columns &&
        ((m_read->block && document.m_block == m_read->block) ||
         (m_read->data && document.m_rows && document.m_rows.get() == &m_read->query()));
    if (!sameRows) {
        document = at(index);
        return;
    }
    document.m_row = m_read->block ? int(index) : m_read->rows[size_t(index)];
    for (size_t i = 0; i < document.m_isFormed.size(); ++i) {
        if (document.m_isFormed[i]) {
            document.m_formed[i] = QVariant();
            document.m_isFormed[i] = false;
        }
    }
}

QVariant BankDocumentRows::value(qsizetype index, const QString &column) const {
    if (!m_read)
        return m_list.at(index).value(column);
    const auto field = m_read->columns->index.constFind(column);
    if (field == m_read->columns->index.constEnd())
        return {};
    if (m_read->block)
        return (*m_read->block)[size_t(*field)].value(int(index));
    if (m_read->raw)
        return m_read->raw->value(int(index), int(*field));
    return m_read->query().cellValue(m_read->rows[size_t(index)], int(*field));
}

QVariant BankDocumentRows::value(qsizetype index, BankColumn column) const {
    if (!m_read)
        return m_list.at(index).value(column);
    const qsizetype field = m_read->columns->known[size_t(column)];
    if (field < 0)
        return {};
    if (m_read->block)
        return (*m_read->block)[size_t(field)].value(int(index));
    if (m_read->raw)
        return m_read->raw->value(int(index), int(field));
    return m_read->query().cellValue(m_read->rows[size_t(index)], int(field));
}

void BankDocumentRows::prefetch(qsizetype index) const {
    if (!m_read || m_read->block || m_read->raw)
        return;
    // The places of the cells a few documents ahead, their texts for the next ones.
    const auto rowAt = [this](qsizetype at) {
        return at < size() ? m_read->rows[size_t(at)] : -1;
    };
    m_read->query().prefetchRow(rowAt(index + 4), false);
    m_read->query().prefetchRow(rowAt(index + 2), true);
}

QList<BankDocument> BankDocumentRows::toList() const {
    if (!m_read)
        return m_list;
    QList<BankDocument> documents;
    documents.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        documents.append(at(i));
    return documents;
}

namespace {

// The rows of RKCDOF that the condition selects, in the order they were read.
std::shared_ptr<BankDocumentRows::Read> ReadDocuments(TADOConnection &connection,
                                                      const QString &where) {
    auto read = std::make_shared<BankDocumentRows::Read>();
    read->data = std::make_shared<TOrvexData>(connection);
    TADOExtQuery &query = read->data->MainQuery();
    query.ParseSQL();
    query.setExtWhere(where);
    query.BuildSQL();
    query.open();
    // The column names once, for every document of the read.
    auto columns = std::make_shared<BankDocument::Columns>();
    for (const TField *field : query.fields())
        columns->append(field->fieldName().toUpper());
    read->columns = std::move(columns);
    read->rows.resize(size_t(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row)
        read->rows[size_t(row)] = row;
    return read;
}

} // namespace

BankDocumentRows ReadBankDocumentRowsByKeys(TADOConnection &connection, const QList<qint64> &keys) {
    if (keys.isEmpty())
        return {};
    QStringList literals;
    for (qint64 key : keys)
        literals.append(connection.dialect().integerLiteral(key));
    std::shared_ptr<BankDocumentRows::Read> read =
        ReadDocuments(connection, u"ORVEX_ID IN ("_s + literals.join(u", "_s) + u')');
    // Each key's document by a hash of the rows read: the keys of a large upload are
    // ordered in one pass, not by a search of every row for each key.
    const TDataSet &query = read->query();
    const int keyField = query.fieldByName(u"ORVEX_ID"_s).index();
    QHash<qint64, int> rowOf;
    rowOf.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row)
        rowOf.emplace(query.cellValue(row, keyField).toLongLong(), row);
    read->rows.clear();
    read->rows.reserve(size_t(keys.size()));
    for (qint64 key : keys) {
        const auto row = rowOf.constFind(key);
        if (row != rowOf.constEnd())
            read->rows.push_back(*row);
    }
    return BankDocumentRows(std::move(read));
}

QList<BankDocument> ReadBankDocumentsByKeys(TADOConnection &connection, const QList<qint64> &keys) {
    return ReadBankDocumentRowsByKeys(connection, keys).toList();
}

BankDocumentRows ReadBankDocumentRowsByDates(TADOConnection &connection, const QDate &from,
                                             const QDate &to) {
    const SqlDialect &dialect = connection.dialect();
    std::shared_ptr<BankDocumentRows::Read> read =
        ReadDocuments(connection, u"DD>="_s + dialect.dateLiteral(from) + u" AND DD<"_s +
                                      dialect.dateLiteral(to.addDays(1)));
    // By date and number, each document's pair taken once rather than on every comparison.
    const TDataSet &query = read->query();
    const int dateField = query.fieldByName(u"DD"_s).index();
    const int numberField = query.fieldByName(u"ND"_s).index();
    struct Order {
        qint64 day; // the day of the date (its serial number); the least for none
        qint64 number;
        int row;
    };
    std::vector<Order> order;
    order.reserve(read->rows.size());
    for (const int row : read->rows) {
        const QDate date = DateOf(query.cellValue(row, dateField));
        order.push_back({date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min(),
                         query.cellValue(row, numberField).toLongLong(), row});
    }
    std::stable_sort(order.begin(), order.end(), [](const Order &a, const Order &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.number < b.number;
    });
    for (size_t i = 0; i < order.size(); ++i)
        read->rows[i] = order[i].row;
    return BankDocumentRows(std::move(read));
}

QList<BankDocument> ReadBankDocumentsByDates(TADOConnection &connection, const QDate &from,
                                             const QDate &to) {
    return ReadBankDocumentRowsByDates(connection, from, to).toList();
}
