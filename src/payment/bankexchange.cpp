#include "payment/bankexchange.h"

#include <QHash>

#include "common/amountwords.h"
#include "common/errors.h"
#include "common/textutil.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "payment/orvexdata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kLineEnd = u"\r\n"_s;

QString Text(const BankDocument &document, const QString &column) {
    return document.value(column).toString().trimmed();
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
    return WritableDate(date) ? date.toString(u"dd.MM.yyyy"_s) : QString();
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
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.trimmed();
}

// The lines of a memo, at most `count`: what is left over joins the last one.
QStringList MemoLines(const QString &text, int count) {
    QString normal = text;
    normal.replace(u"\r\n"_s, u"\n"_s);
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : normal.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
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
Key TextKey(const QString &name, const BankDocument &document, const QString &column) {
    const QString raw = document.value(column).toString();
    return {name, raw.trimmed(), LineFault(raw)};
}

// A key of a memo column's text, whose own line breaks separate its lines.
Key MemoKey(const QString &name, const QString &value, const QString &memo) {
    return {name, value, LineFault(memo, true)};
}

Key AmountKey(const BankDocument &document) {
    const QVariant amount = document.value(u"SU"_s);
    const QString text = BankAmountText(amount);
    if (!text.isEmpty() && !text.startsWith(u'-') && text != u"0.00"_s)
        return {u"Сумма"_s, text, {}};
    return {u"Сумма"_s, text,
            amount.isNull() ? u"сумма не указана"_s
                            : u"сумма «%1» не записывается в файл: нужна сумма больше нуля и не "
                              u"больше 9999999999999.99"_s.arg(amount.toString())};
}

Key DateKey(const QString &name, const BankDocument &document, const QString &column,
            bool required) {
    const QVariant value = document.value(column);
    const QString text = DateText(value);
    const bool given = value.isValid() && !value.isNull();
    if (text.isEmpty() && (required || given))
        return {name, text, u"дата не записывается в файл: нужна дата с годом из четырех цифр"_s};
    return {name, text, {}};
}

QList<Key> DocumentKeys(const BankDocument &document, const QString &divider) {
    const QString payerBankText = document.value(u"NAMMFKB"_s).toString();
    const QString receiverBankText = document.value(u"NAMMF"_s).toString();
    const auto payerBank = BankNameAndPlace(payerBankText, divider);
    const auto receiverBank = BankNameAndPlace(receiverBankText, divider);
    const QString uin = Text(document, u"UIN"_s);
    const QString purpose = document.value(u"NKOR"_s).toString();
    const QString payerBankFault = LineFault(payerBankText);
    const QString receiverBankFault = LineFault(receiverBankText);

    QList<Key> keys = {
        {u"Номер"_s, IntegerText(document.value(u"ND"_s)), LineFault(Text(document, u"ND"_s))},
        DateKey(u"Дата"_s, document, u"DD"_s, true),
        AmountKey(document),
        TextKey(u"ПлательщикСчет"_s, document, u"LSKL"_s),
        TextKey(u"Плательщик"_s, document, u"NAMKL"_s),
        TextKey(u"ПлательщикИНН"_s, document, u"INNMFKB"_s),
        TextKey(u"Плательщик1"_s, document, u"NAMKL"_s),
        TextKey(u"ПлательщикРасчСчет"_s, document, u"LSKL"_s),
        {u"ПлательщикБанк1"_s, payerBank.first, payerBankFault},
        {u"ПлательщикБанк2"_s, payerBank.second, payerBankFault},
        TextKey(u"ПлательщикБИК"_s, document, u"MFKB"_s),
        TextKey(u"ПлательщикКорсчет"_s, document, u"KRKB"_s),
        TextKey(u"ПолучательСчет"_s, document, u"LSKOR"_s),
        TextKey(u"Получатель"_s, document, u"NAMKOR"_s),
        TextKey(u"ПолучательИНН"_s, document, u"INNMF"_s),
        TextKey(u"Получатель1"_s, document, u"NAMKOR"_s),
        TextKey(u"ПолучательРасчСчет"_s, document, u"LSKOR"_s),
        {u"ПолучательБанк1"_s, receiverBank.first, receiverBankFault},
        {u"ПолучательБанк2"_s, receiverBank.second, receiverBankFault},
        TextKey(u"ПолучательБИК"_s, document, u"MF"_s),
        TextKey(u"ПолучательКорсчет"_s, document, u"KR"_s),
        TextKey(u"ВидПлатежа"_s, document, u"VP"_s),
        {u"ВидОплаты"_s, IntegerText(document.value(u"VO"_s), 2),
         LineFault(Text(document, u"VO"_s))},
        TextKey(u"СтатусСоставителя"_s, document, u"SSTATUS"_s),
        TextKey(u"ПлательщикКПП"_s, document, u"KPPA"_s),
        TextKey(u"ПолучательКПП"_s, document, u"KPPB"_s),
        TextKey(u"ПоказательКБК"_s, document, u"CODBCLAS"_s),
        TextKey(u"ОКАТО"_s, document, u"CODOKATO"_s),
        TextKey(u"ПоказательОснования"_s, document, u"NALPLAT"_s),
        TextKey(u"ПоказательПериода"_s, document, u"NALPER"_s),
        TextKey(u"ПоказательНомера"_s, document, u"NDNAL"_s),
        TextKey(u"ПоказательДаты"_s, document, u"DDNAL"_s),
        TextKey(u"ПоказательТипа"_s, document, u"TYPNAL"_s),
        {u"Очередность"_s, IntegerText(document.value(u"PRIOR"_s)),
         LineFault(Text(document, u"PRIOR"_s))},
        {u"Код"_s, uin.isEmpty() ? u"0"_s : uin, LineFault(document.value(u"UIN"_s).toString())},
        MemoKey(u"НазначениеПлатежа"_s, OneLine(purpose), purpose),
    };
    const QStringList lines = MemoLines(purpose, 6);
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys.append(MemoKey(u"НазначениеПлатежа"_s + QString::number(i + 1), lines[i], purpose));

    // The payment demand and the collection order carry their terms.
    const QString kind = BankDocumentKind(document.value(u"VO"_s));
    if (kind == u"Платежное требование"_s || kind == u"Инкассовое поручение"_s) {
        keys.append(TextKey(u"СрокАкцепта"_s, document, u"ACCEPT"_s));
        keys.append(DateKey(u"СрокПлатежа"_s, document, u"DPLAT"_s, false));
        const QString condition = document.value(u"PAYCOND"_s).toString();
        const QStringList terms = MemoLines(condition, 3);
        for (int i = 0; i < 3; ++i)
            keys.append(MemoKey(u"УсловиеОплаты"_s + QString::number(i + 1),
                                i < terms.size() ? terms[i] : QString(), condition));
    }
    // A memorial order and a payment ordinance are made by a bank, not by its client: a
    // bank's program reads no such section from a client (the format's document kinds of
    // an upload are the payment order, the demand, the collection order and the letter
    // of credit; the two orders appear in statements only).
    if (kind == u"Мемориальный ордер"_s || kind == u"Платежный ордер"_s) {
        for (Key &key : keys)
            if (key.name == u"ВидОплаты"_s)
                key.fault = BankMadeDocumentText(document.value(u"VO"_s));
    }
    return keys;
}

QString DocumentName(const BankDocument &document) {
    return u"№ %1 от %2"_s.arg(IntegerText(document.value(u"ND"_s)),
                               DateText(document.value(u"DD"_s)));
}

class Encoder {
public:
    explicit Encoder(BankExchangeEncoding encoding)
        : m_name(encoding == BankExchangeEncoding::Dos ? "IBM866" : "windows-1251"),
          m_encoder(m_name), m_decoder(m_name) {
        if (!m_encoder.isValid() || !m_decoder.isValid())
            throw OrvexError(
                u"Кодировка %1 недоступна в этой системе."_s.arg(QString::fromLatin1(m_name)));
    }

    // The first character of the text that the encoding cannot hold, or -1.
    // Both encodings hold ASCII; the converters are made once per file, not per value.
    qsizetype unencodable(const QString &text) {
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            return -1;
        const QByteArray bytes = m_encoder.encode(text);
        const QString back = m_decoder.decode(bytes);
        if (back == text)
            return -1;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (i >= back.size() || back[i] != text[i])
                return i;
        return text.size();
    }

    QByteArray encode(const QString &text) { return m_encoder.encode(text); }

private:
    const char *m_name;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

} // namespace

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

BankExchangeFile ComposeBankExchange(const QList<BankDocument> &documents,
                                     const BankExchangeOptions &options) {
    Encoder encoder(options.encoding);
    BankExchangeFile file;

    QDate from = options.from;
    QDate to = options.to;
    QStringList accounts;
    QStringList kinds;
    QList<QList<Key>> sections;
    for (const BankDocument &document : documents) {
        const QDate date = DateOf(document.value(u"DD"_s));
        if (options.from.isNull() && date.isValid() && (from.isNull() || date < from))
            from = date;
        if (options.to.isNull() && date.isValid() && (to.isNull() || date > to))
            to = date;
        const QString account = Text(document, u"LSKL"_s);
        if (!account.isEmpty() && !accounts.contains(account))
            accounts.append(account);
        const QString kind = BankDocumentKind(document.value(u"VO"_s));
        if (!kinds.contains(kind))
            kinds.append(kind);

        QList<Key> keys = DocumentKeys(document, options.bankPlaceDivider);
        for (const Key &key : keys) {
            if (!key.fault.isEmpty()) {
                file.refusals.append(u"Документ %1: в поле «%2» %3."_s.arg(DocumentName(document),
                                                                           key.name, key.fault));
                continue;
            }
            const qsizetype at = encoder.unencodable(key.value);
            if (at >= 0)
                file.refusals.append(
                    u"Документ %1: в поле «%2» знак «%3» (U+%4), которого нет в кодировке "
                    u"файла."_s.arg(DocumentName(document), key.name, key.value.mid(at, 1),
                                    QString::number(key.value.at(at).unicode(), 16)
                                        .rightJustified(4, QLatin1Char('0'))
                                        .toUpper()));
        }
        keys.prepend({u"СекцияДокумент"_s, kind, {}});
        sections.append(keys);
    }
    const QString sender = OneLine(options.sender);
    if (encoder.unencodable(sender) >= 0)
        file.refusals.append(u"Имя программы-отправителя не записывается в кодировке файла."_s);
    if (!file.ok())
        return file;

    QStringList lines = {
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
    for (const QString &account : accounts)
        lines.append(u"РасчСчет="_s + account);
    for (const QString &kind : kinds)
        lines.append(u"Документ="_s + kind);
    for (const QList<Key> &section : sections) {
        for (const Key &key : section)
            lines.append(key.name + u'=' + key.value);
        lines.append(u"КонецДокумента"_s);
    }
    lines.append(u"КонецФайла"_s);
    file.bytes = encoder.encode(lines.join(kLineEnd) + kLineEnd);
    return file;
}

void WriteBankExchangeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        throw OrvexError(u"Не удалось записать файл «%1»: %2"_s.arg(shown, file.errorString()));
    // Payment orders that a bank executes: for the owner only, whatever the umask, as the
    // databases are.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = WriteFailureReason(path, file.errorString());
        file.cancelWriting();
        throw OrvexError(u"Не удалось записать файл «%1»: %2"_s.arg(shown, reason));
    }
}

namespace {

QList<BankDocument> ReadDocuments(TADOConnection &connection, const QString &where) {
    TOrvexData data(connection);
    TADOExtQuery &query = data.MainQuery();
    query.ParseSQL();
    query.setExtWhere(where);
    query.BuildSQL();
    query.open();
    QList<BankDocument> documents;
    // The column names once, not for every cell.
    QList<std::pair<QString, int>> columns;
    for (const TField *field : query.fields())
        columns.append({field->fieldName().toUpper(), field->index()});
    documents.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row) {
        BankDocument document;
        for (const auto &[name, index] : columns)
            document.insert(name, query.cellValue(row, index));
        documents.append(document);
    }
    return documents;
}

} // namespace

QList<BankDocument> ReadBankDocumentsByKeys(TADOConnection &connection, const QList<qint64> &keys) {
    if (keys.isEmpty())
        return {};
    QStringList literals;
    for (qint64 key : keys)
        literals.append(connection.dialect().integerLiteral(key));
    const QList<BankDocument> found =
        ReadDocuments(connection, u"ORVEX_ID IN ("_s + literals.join(u", "_s) + u')');
    // Each key's document by a hash of the rows read: the keys of a large upload are
    // ordered in one pass, not by a search of every row for each key.
    QHash<qint64, qsizetype> rowOf;
    rowOf.reserve(found.size());
    for (qsizetype row = 0; row < found.size(); ++row)
        rowOf.emplace(found.at(row).value(u"ORVEX_ID"_s).toLongLong(), row);
    QList<BankDocument> ordered;
    ordered.reserve(keys.size());
    for (qint64 key : keys) {
        const auto row = rowOf.constFind(key);
        if (row != rowOf.constEnd())
            ordered.append(found.at(*row));
    }
    return ordered;
}

QList<BankDocument> ReadBankDocumentsByDates(TADOConnection &connection, const QDate &from,
                                             const QDate &to) {
    const SqlDialect &dialect = connection.dialect();
    const QList<BankDocument> documents =
        ReadDocuments(connection, u"DD>="_s + dialect.dateLiteral(from) + u" AND DD<"_s +
                                      dialect.dateLiteral(to.addDays(1)));
    // By date and number, each document's pair taken once rather than on every comparison.
    struct Order {
        QDate date;
        qint64 number;
        qsizetype row;
    };
    QList<Order> order;
    order.reserve(documents.size());
    for (qsizetype row = 0; row < documents.size(); ++row)
        order.append({DateOf(documents.at(row).value(u"DD"_s)),
                      documents.at(row).value(u"ND"_s).toLongLong(), row});
    std::stable_sort(order.begin(), order.end(), [](const Order &a, const Order &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.number < b.number;
    });
    QList<BankDocument> sorted;
    sorted.reserve(documents.size());
    for (const Order &item : order)
        sorted.append(documents.at(item.row));
    return sorted;
}
