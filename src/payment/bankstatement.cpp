#include "payment/bankstatement.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kFileMark = u"1CClientBankExchange"_s;
const QString kBalanceStart = u"СекцияРасчСчет"_s;
const QString kBalanceEnd = u"КонецРасчСчет"_s;
const QString kDocumentStart = u"СекцияДокумент"_s;
const QString kDocumentEnd = u"КонецДокумента"_s;
const QString kFileEnd = u"КонецФайла"_s;

// Keys of the header that may repeat: each value is kept.
const QSet<QString> &RepeatingHeaderKeys() {
    static const QSet<QString> keys = {u"РасчСчет"_s, u"Документ"_s};
    return keys;
}

bool IsKnownKey(const QString &key) {
    static const QSet<QString> known(StatementKeys().cbegin(), StatementKeys().cend());
    return known.contains(key);
}

struct Decoded {
    QString text;
    QString name;
};

// How many lines of the text begin with a key of the format or are its marks: the
// measure of which decoding is the file's.
int KnownLines(const QString &text) {
    static const QSet<QString> known = [] {
        QSet<QString> set(StatementKeys().cbegin(), StatementKeys().cend());
        for (const QString &mark :
             {kFileMark, kBalanceStart, kBalanceEnd, kDocumentStart, kDocumentEnd, kFileEnd})
            set.insert(mark);
        return set;
    }();
    int count = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = (equals < 0 ? line : line.left(equals)).trimmed();
        if (known.contains(key.toString()))
            ++count;
    }
    return count;
}

QString DecodeWith(const char *name, const QByteArray &bytes) {
    QStringDecoder decoder(name);
    return decoder.isValid() ? decoder.decode(bytes) : QString();
}

// The header's "Кодировка" as it reads in one decoding, or empty.
QString DeclaredEncoding(const QString &text) {
    static const QRegularExpression line(u"^\\s*Кодировка\\s*=\\s*(\\S*)\\s*$"_s,
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

Decoded Decode(const QByteArray &bytes, QStringList &warnings) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.mid(3)), u"UTF-8"_s};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    const bool ascii =
        std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (!utf8.hasError() && !ascii) {
        const QString declared = DeclaredEncoding(asUtf8);
        if (!declared.isEmpty())
            warnings.append(u"Файл записан в кодировке UTF-8, хотя в заголовке указано "
                            u"«Кодировка=%1»; прочитан как UTF-8."_s.arg(declared));
        return {asUtf8, u"UTF-8"_s};
    }
    const QString windows = DecodeWith("windows-1251", bytes);
    const QString dos = DecodeWith("IBM866", bytes);
    const int windowsScore = KnownLines(windows);
    const int dosScore = KnownLines(dos);
    // The key "Кодировка" itself is Cyrillic: it reads only in the file's own encoding.
    const QString declared = DeclaredEncoding(windowsScore >= dosScore ? windows : dos);
    const bool declaredDos = declared.compare(u"DOS"_s, Qt::CaseInsensitive) == 0;
    bool useDos = dosScore > windowsScore || (dosScore == windowsScore && declaredDos);
    const QString name = useDos ? u"CP866"_s : u"Windows-1251"_s;
    if (!declared.isEmpty() && declaredDos != useDos)
        warnings.append(u"Файл записан в кодировке %1, хотя в заголовке указано "
                        u"«Кодировка=%2»; прочитан как %1."_s.arg(name, declared));
    return {useDos ? dos : windows, name};
}

QDate ParseDate(const QString &text) {
    return QDate::fromString(text, u"dd.MM.yyyy"_s);
}

// A section being read, with what makes it unreadable.
struct OpenSection {
    StatementSection section;
    QString endMark;
    QString fault; // why it cannot be read; empty when it can
};

bool IsEndMark(const QString &line) {
    return line == kBalanceEnd || line == kDocumentEnd || line == kFileEnd;
}

class Reader {
public:
    explicit Reader(BankStatement &statement) : m_statement(statement) {}

    void read(const QString &text) {
        const QStringList lines = text.split(u'\n');
        int lineNumber = 0;
        bool first = true;
        for (QString line : lines) {
            ++lineNumber;
            if (line.endsWith(u'\r'))
                line.chop(1);
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (first) {
                first = false;
                if (line != kFileMark) {
                    m_statement.warnings.append(
                        u"Строка %1: файл не начинается со строки «1CClientBankExchange»; "
                        u"это не файл обмена с банком."_s.arg(lineNumber));
                    return;
                }
                m_statement.recognised = true;
                m_statement.header.line = lineNumber;
                continue;
            }
            if (line == kFileEnd) {
                finish();
                return;
            }
            if (line == kBalanceStart || line.startsWith(kDocumentStart + u'=') ||
                line == kDocumentStart) {
                start(line, lineNumber);
                continue;
            }
            if (IsEndMark(line)) {
                end(line, lineNumber);
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (equals <= 0) {
                fault(lineNumber, u"строка без ключа и значения"_s);
                continue;
            }
            add(line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), lineNumber);
        }
        finish();
    }

private:
    StatementSection &current() { return m_open ? m_open->section : m_statement.header; }

    void fault(int lineNumber, const QString &what) {
        if (m_open) {
            if (m_open->fault.isEmpty())
                m_open->fault = u"строка %1: %2"_s.arg(lineNumber).arg(what);
            return;
        }
        m_statement.warnings.append(
            u"Строка %1: %2; строка пропущена."_s.arg(lineNumber).arg(what));
    }

    void add(const QString &key, const QString &value, int lineNumber) {
        StatementSection &section = current();
        if (!m_open && RepeatingHeaderKeys().contains(key)) {
            if (key == u"РасчСчет"_s && !value.isEmpty() && !m_statement.accounts.contains(value))
                m_statement.accounts.append(value);
            section.values.insert(key, value);
            return;
        }
        const bool known = IsKnownKey(key);
        QMap<QString, QString> &target = known ? section.values : section.unknown;
        if (target.contains(key) || (known && m_seen.contains(key)))
            m_statement.warnings.append(u"Строка %1: ключ «%2» повторяется в разделе со строки "
                                        u"%3; взято последнее значение."_s.arg(lineNumber)
                                            .arg(key)
                                            .arg(section.line));
        m_seen.insert(key);
        if (value.isEmpty())
            target.remove(key); // empty is absent, also over an earlier value
        else
            target.insert(key, value);
    }

    void start(const QString &line, int lineNumber) {
        if (m_open) {
            m_statement.warnings.append(u"Строка %1: раздел со строки %2 не закрыт строкой «%3»; "
                                        u"он закончен здесь."_s.arg(lineNumber)
                                            .arg(m_open->section.line)
                                            .arg(m_open->endMark));
            close();
        }
        m_open.emplace();
        m_seen.clear();
        m_open->section.line = lineNumber;
        if (line == kBalanceStart) {
            m_open->section.kind = kBalanceStart;
            m_open->endMark = kBalanceEnd;
        } else {
            const qsizetype equals = line.indexOf(u'=');
            m_open->section.kind = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
            m_open->endMark = kDocumentEnd;
            if (m_open->section.kind.isEmpty())
                m_open->section.kind = u"Платежное поручение"_s;
        }
    }

    void end(const QString &line, int lineNumber) {
        if (!m_open || m_open->endMark != line) {
            m_statement.warnings.append(
                u"Строка %1: «%2» без начала раздела; строка пропущена."_s.arg(lineNumber)
                    .arg(line));
            return;
        }
        close();
    }

    void finish() {
        // A missing end mark at the end of the file: the section is read as it stands.
        if (m_open)
            close();
    }

    void close() {
        OpenSection open = std::move(*m_open);
        m_open.reset();
        m_seen.clear();
        if (open.fault.isEmpty()) {
            if (open.section.kind == kBalanceStart)
                readBalance(open);
            else
                readDocument(open);
        }
        if (!open.fault.isEmpty())
            m_statement.warnings.append(u"Раздел со строки %1 не прочитан (%2); остальные "
                                        u"разделы прочитаны."_s.arg(open.section.line)
                                            .arg(open.fault));
    }

    static std::optional<Kopecks> amountOf(OpenSection &open, const QString &key, bool required) {
        const QString text = open.section.value(key);
        if (text.isEmpty()) {
            if (required && open.fault.isEmpty())
                open.fault = u"нет ключа «%1»"_s.arg(key);
            return required ? std::nullopt : std::optional<Kopecks>(0);
        }
        const std::optional<Kopecks> amount = ParseStatementAmount(text);
        if (!amount && open.fault.isEmpty())
            open.fault = u"«%1» — не сумма: «%2»"_s.arg(key, text);
        return amount;
    }

    static QDate dateOf(OpenSection &open, const QString &key, bool required) {
        const QString text = open.section.value(key);
        if (text.isEmpty()) {
            if (required && open.fault.isEmpty())
                open.fault = u"нет ключа «%1»"_s.arg(key);
            return {};
        }
        const QDate date = ParseDate(text);
        if (!date.isValid() && open.fault.isEmpty())
            open.fault = u"«%1» — не дата: «%2»"_s.arg(key, text);
        return date;
    }

    void readBalance(OpenSection &open) {
        StatementBalance balance;
        balance.line = open.section.line;
        balance.account = open.section.value(u"РасчСчет"_s);
        if (balance.account.isEmpty())
            open.fault = u"нет ключа «РасчСчет»"_s;
        balance.from = dateOf(open, u"ДатаНачала"_s, true);
        balance.to = dateOf(open, u"ДатаКонца"_s, false);
        if (balance.to.isNull())
            balance.to = balance.from;
        const auto opening = amountOf(open, u"НачальныйОстаток"_s, true);
        const auto credit = amountOf(open, u"ВсегоПоступило"_s, false);
        const auto debit = amountOf(open, u"ВсегоСписано"_s, false);
        const auto closing = amountOf(open, u"КонечныйОстаток"_s, true);
        if (!open.fault.isEmpty())
            return;
        if (balance.to < balance.from) {
            open.fault = u"«ДатаКонца» раньше «ДатаНачала»"_s;
            return;
        }
        balance.opening = *opening;
        balance.credit = *credit;
        balance.debit = *debit;
        balance.closing = *closing;
        m_statement.balances.append(balance);
    }

    void readDocument(OpenSection &open) {
        StatementDocument document;
        document.number = open.section.value(u"Номер"_s);
        document.date = dateOf(open, u"Дата"_s, true);
        const auto amount = amountOf(open, u"Сумма"_s, true);
        document.debited = dateOf(open, u"ДатаСписано"_s, false);
        document.credited = dateOf(open, u"ДатаПоступило"_s, false);
        const auto either = [&](const QString &first, const QString &second) {
            const QString value = open.section.value(first);
            return value.isEmpty() ? open.section.value(second) : value;
        };
        document.payerAccount = either(u"ПлательщикСчет"_s, u"ПлательщикРасчСчет"_s);
        document.receiverAccount = either(u"ПолучательСчет"_s, u"ПолучательРасчСчет"_s);
        if (!open.fault.isEmpty())
            return;
        if (*amount < 0) {
            open.fault = u"сумма меньше нуля"_s;
            return;
        }
        document.amount = *amount;
        document.section = std::move(open.section);
        m_statement.documents.append(std::move(document));
    }

    BankStatement &m_statement;
    std::optional<OpenSection> m_open;
    QSet<QString> m_seen; // known keys of the open section (or the header)
};

} // namespace

std::optional<Kopecks> ParseStatementAmount(const QString &text) {
    QString compact = text;
    compact.remove(u' ');
    compact.remove(QChar(0x00A0));
    compact.replace(u',', u'.');
    static const QRegularExpression pattern(u"^(-?)(\\d{1,15})(?:\\.(\\d*))?$"_s);
    const QRegularExpressionMatch match = pattern.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    QString fraction = match.captured(3);
    // Digits past the kopecks are accepted when they are zeros: no amount is rounded.
    for (qsizetype i = 2; i < fraction.size(); ++i)
        if (fraction[i] != u'0')
            return std::nullopt;
    fraction = QString(fraction + u"00"_s).left(2);
    const Kopecks kopecks = match.captured(2).toLongLong() * 100 + fraction.toLongLong();
    return match.captured(1).isEmpty() ? kopecks : -kopecks;
}

double KopecksToRoubles(Kopecks kopecks) {
    return double(kopecks) / 100.0;
}

Kopecks RoublesToKopecks(double roubles) {
    if (!std::isfinite(roubles) || std::fabs(roubles) > 1e15)
        return 0;
    return Kopecks(std::llround(roubles * 100.0));
}

const QStringList &StatementKeys() {
    static const QStringList keys = {
        // header
        u"ВерсияФормата"_s, u"Кодировка"_s, u"Отправитель"_s, u"Получатель"_s, u"ДатаСоздания"_s,
        u"ВремяСоздания"_s, u"ДатаНачала"_s, u"ДатаКонца"_s, u"РасчСчет"_s, u"Документ"_s,
        // balances
        u"НачальныйОстаток"_s, u"ВсегоПоступило"_s, u"ВсегоСписано"_s, u"КонечныйОстаток"_s,
        // documents
        u"Номер"_s, u"Дата"_s, u"Сумма"_s, u"КвитанцияДата"_s, u"КвитанцияВремя"_s,
        u"КвитанцияСодержание"_s, u"ПлательщикСчет"_s, u"ДатаСписано"_s, u"Плательщик"_s,
        u"ПлательщикИНН"_s, u"Плательщик1"_s, u"Плательщик2"_s, u"Плательщик3"_s, u"Плательщик4"_s,
        u"ПлательщикРасчСчет"_s, u"ПлательщикБанк1"_s, u"ПлательщикБанк2"_s, u"ПлательщикБИК"_s,
        u"ПлательщикКорсчет"_s, u"ПолучательСчет"_s, u"ДатаПоступило"_s, u"ПолучательИНН"_s,
        u"Получатель1"_s, u"Получатель2"_s, u"Получатель3"_s, u"Получатель4"_s,
        u"ПолучательРасчСчет"_s, u"ПолучательБанк1"_s, u"ПолучательБанк2"_s, u"ПолучательБИК"_s,
        u"ПолучательКорсчет"_s, u"ВидПлатежа"_s, u"КодНазПлатежа"_s, u"ВидОплаты"_s, u"Код"_s,
        u"НазначениеПлатежа"_s, u"НазначениеПлатежа1"_s, u"НазначениеПлатежа2"_s,
        u"НазначениеПлатежа3"_s, u"НазначениеПлатежа4"_s, u"НазначениеПлатежа5"_s,
        u"НазначениеПлатежа6"_s, u"СтатусСоставителя"_s, u"ПлательщикКПП"_s, u"ПолучательКПП"_s,
        u"ПоказательКБК"_s, u"ОКАТО"_s, u"ПоказательОснования"_s, u"ПоказательПериода"_s,
        u"ПоказательНомера"_s, u"ПоказательДаты"_s, u"ПоказательТипа"_s, u"Очередность"_s,
        u"СрокАкцепта"_s, u"ВидАккредитива"_s, u"СрокПлатежа"_s, u"УсловиеОплаты1"_s,
        u"УсловиеОплаты2"_s, u"УсловиеОплаты3"_s, u"ПлатежПоПредст"_s, u"ДополнУсловия"_s,
        u"НомерСчетаПоставщика"_s, u"ДатаОтсылкиДок"_s};
    return keys;
}

BankStatement ReadBankStatement(const QByteArray &bytes) {
    BankStatement statement;
    const Decoded decoded = Decode(bytes, statement.warnings);
    statement.encoding = decoded.name;
    Reader(statement).read(decoded.text);
    if (!statement.recognised && statement.warnings.isEmpty())
        statement.warnings.append(u"Файл пуст."_s);
    if (statement.recognised && statement.balances.isEmpty() && statement.documents.isEmpty())
        statement.warnings.append(u"В файле нет ни остатков по счету, ни документов."_s);
    return statement;
}
