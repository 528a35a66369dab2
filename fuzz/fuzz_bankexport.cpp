// The upload file for a bank composed from document values of any content, in both
// encodings. Either the composition is refused with a message, or the file read back key
// by key gives each value once and unchanged: no value can add a line, a key or a section
// of its own.
//
// The bytes: the first chooses the encoding and the kind of operation, the next eight are
// the amount (a double), the rest are the text columns in the order of Columns, each
// UTF-8, separated by 0xFF (a byte UTF-8 never holds).
#include "payment/bankexchange.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A one-line column and the key that carries it.
struct Column {
    const char *name;
    const char16_t *key;
};
constexpr Column Columns[] = {
    {"LSKL", u"ПлательщикСчет"},
    {"NAMKL", u"Плательщик"},
    {"INNMFKB", u"ПлательщикИНН"},
    {"MFKB", u"ПлательщикБИК"},
    {"KRKB", u"ПлательщикКорсчет"},
    {"LSKOR", u"ПолучательСчет"},
    {"NAMKOR", u"Получатель"},
    {"INNMF", u"ПолучательИНН"},
    {"MF", u"ПолучательБИК"},
    {"KR", u"ПолучательКорсчет"},
    {"VP", u"ВидПлатежа"},
    {"SSTATUS", u"СтатусСоставителя"},
    {"KPPA", u"ПлательщикКПП"},
    {"KPPB", u"ПолучательКПП"},
    {"CODBCLAS", u"ПоказательКБК"},
    {"CODOKATO", u"ОКАТО"},
    {"NALPLAT", u"ПоказательОснования"},
    {"NALPER", u"ПоказательПериода"},
    {"NDNAL", u"ПоказательНомера"},
    {"DDNAL", u"ПоказательДаты"},
    {"TYPNAL", u"ПоказательТипа"},
    {"UIN", u"Код"},
    {"NAMMFKB", nullptr},
    {"NAMMF", nullptr},
    {"NKOR", nullptr},
    {"ACCEPT", nullptr},
    {"PAYCOND", nullptr},
};

constexpr int Kinds[] = {1, 2, 6, 9, 16, 0, 3, 17};

bool BreaksLine(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool HoldsBreak(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), BreaksLine);
}

QString OneLine(const QString &text) {
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.trimmed();
}

// A broken promise: which one, then the crash that keeps the input.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "fuzz_bankexport: the promise of line %d is broken\n", line);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 9)
        return 0;
    const bool dos = data[0] & 1;
    const int kind = Kinds[(data[0] >> 1) % std::size(Kinds)];
    double amount = 0;
    std::memcpy(&amount, data + 1, sizeof amount);

    BankDocument document = {{u"ND"_s, 17},
                             {u"DD"_s, QDate(2026, 12, 1)},
                             {u"VO"_s, kind},
                             {u"PRIOR"_s, 5},
                             {u"SU"_s, amount}};
    const QByteArray rest(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    const QList<QByteArray> fields = rest.split('\xff');
    for (qsizetype i = 0; i < qsizetype(std::size(Columns)); ++i)
        document.insert(QString::fromLatin1(Columns[i].name),
                        i < fields.size() ? QString::fromUtf8(fields[i]) : QString());

    BankExchangeOptions options;
    options.encoding = dos ? BankExchangeEncoding::Dos : BankExchangeEncoding::Windows;
    options.sender = u"Orvex"_s;
    options.bankPlaceDivider = u", "_s;
    const BankExchangeFile file = ComposeBankExchange({document}, options);
    if (!file.ok()) {
        if (!file.bytes.isEmpty())
            Fail(__LINE__); // a refusal that still leaves a file
        for (const QString &refusal : file.refusals)
            if (refusal.isEmpty())
                Fail(__LINE__); // a refusal without its message
        return 0;
    }

    // Nothing that breaks a line may have been written: such a value is refused. The terms
    // of a demand or a collection order are written for those only.
    const bool terms = kind == 2 || kind == 6;
    for (const Column &column : Columns) {
        if (!terms && (qstrcmp(column.name, "ACCEPT") == 0 || qstrcmp(column.name, "PAYCOND") == 0))
            continue;
        const QString value = document.value(QString::fromLatin1(column.name)).toString();
        const bool memo = qstrcmp(column.name, "NKOR") == 0 || qstrcmp(column.name, "PAYCOND") == 0;
        if (memo ? std::any_of(value.cbegin(), value.cend(),
                               [](QChar c) { return BreaksLine(c) && c != u'\r' && c != u'\n'; })
                 : HoldsBreak(value))
            Fail(__LINE__);
    }

    const QString text = QStringDecoder(dos ? "IBM866" : "windows-1251").decode(file.bytes);
    if (!text.endsWith(u"\r\n"_s))
        Fail(__LINE__);
    QStringList lines = text.split(u"\r\n"_s);
    lines.removeLast();
    if (lines.first() != u"1CClientBankExchange"_s || lines.last() != u"КонецФайла"_s)
        Fail(__LINE__);
    QHash<QString, QString> section;
    int sections = 0;
    bool inside = false;
    for (const QString &line : lines) {
        if (HoldsBreak(line))
            Fail(__LINE__);
        if (line.startsWith(u"СекцияДокумент="_s)) {
            ++sections;
            inside = true;
            continue;
        }
        if (line == u"КонецДокумента"_s) {
            inside = false;
            continue;
        }
        if (!inside)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            Fail(__LINE__); // a line of a section that is no key
        const QString key = line.left(eq);
        if (section.contains(key))
            Fail(__LINE__); // a key given twice
        section.insert(key, line.mid(eq + 1));
    }
    if (sections != 1 || inside)
        Fail(__LINE__);

    // Each value once, as it was given (without its surrounding spaces).
    for (const Column &column : Columns) {
        if (!column.key)
            continue;
        const QString key = QString::fromUtf16(column.key);
        QString expected = document.value(QString::fromLatin1(column.name)).toString().trimmed();
        if (key == u"Код"_s && expected.isEmpty())
            expected = u"0"_s;
        if (section.value(key, u"\x01"_s) != expected)
            Fail(__LINE__);
    }
    const QString sum = section.value(u"Сумма"_s);
    if (sum != BankAmountText(amount) || sum.isEmpty() || sum.startsWith(u'-') || sum == u"0.00"_s)
        Fail(__LINE__);
    if (section.value(u"НазначениеПлатежа"_s) != OneLine(document.value(u"NKOR"_s).toString()))
        Fail(__LINE__);
    // The bank's name and place are the ends of its text (a null text starts with nothing,
    // for Qt: compare the ends themselves).
    const QString payerBank = document.value(u"NAMMFKB"_s).toString().trimmed();
    const QString name = section.value(u"ПлательщикБанк1"_s);
    const QString place = section.value(u"ПлательщикБанк2"_s);
    if (payerBank.left(name.size()) != name || payerBank.right(place.size()) != place ||
        (place.isEmpty() && name != payerBank))
        Fail(__LINE__);
    return 0;
}
