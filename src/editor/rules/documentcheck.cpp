#include "editor/rules/documentcheck.h"

#include "common/amountwords.h"
#include "common/bankdetails.h"
#include "common/messagelist.h"
#include "common/textutil.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

const QString CheckHintOk = u"Результат проверки: OK"_s;
const QString CheckHintError = u"Результат проверки: Ошибка"_s;

namespace {

// The columns the check reads, in the order of the document table; the enumeration and
// the names go together.
enum Col {
    DD,
    ND,
    SU,
    VO,
    MFKB,
    KRKB,
    NAMMFKB,
    LSKL,
    NAMKL,
    INNMFKB,
    KPPA,
    MF,
    KR,
    NAMMF,
    LSKOR,
    NAMKOR,
    INNMF,
    KPPB,
    NKOR,
    PRIOR,
    SSTATUS,
    CODBCLAS,
    CODOKATO,
    NALPLAT,
    NALPER,
    NDNAL,
    DDNAL,
    TYPNAL,
    UIN,
    VP
};

const QStringList &ColumnNames() {
    static const QStringList names = {
        u"DD"_s,      u"ND"_s,    u"SU"_s,      u"VO"_s,       u"MFKB"_s,     u"KRKB"_s,
        u"NAMMFKB"_s, u"LSKL"_s,  u"NAMKL"_s,   u"INNMFKB"_s,  u"KPPA"_s,     u"MF"_s,
        u"KR"_s,      u"NAMMF"_s, u"LSKOR"_s,   u"NAMKOR"_s,   u"INNMF"_s,    u"KPPB"_s,
        u"NKOR"_s,    u"PRIOR"_s, u"SSTATUS"_s, u"CODBCLAS"_s, u"CODOKATO"_s, u"NALPLAT"_s,
        u"NALPER"_s,  u"NDNAL"_s, u"DDNAL"_s,   u"TYPNAL"_s,   u"UIN"_s,      u"VP"_s};
    return names;
}
static_assert(VP + 1 == DocumentValues::ColumnCount);

const QHash<QString, int> &ColumnIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        const QStringList &names = ColumnNames();
        for (int i = 0; i < names.size(); ++i)
            result.insert(names[i], i);
        return result;
    }();
    return index;
}

constexpr std::array<Col, 7> TaxColumns = {CODBCLAS, CODOKATO, NALPLAT, NALPER,
                                           NDNAL,    DDNAL,    TYPNAL};

QDate DateOf(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return value.isNull() ? QDate() : value.toDate();
    }
}

// What the rules look at: the document with the circumstances of this check.
struct Facts {
    const DocumentValues &document;
    bool editing;
    QDate today;
    const CheckReferences &references;

    QString text(Col column) const {
        const QVariant &value = document.at(column);
        if (const QString *held = heldText(value))
            return *held;
        return value.isNull() ? QString() : value.toString();
    }
    // The text a value holds as it is (most do), without a copy.
    static const QString *heldText(const QVariant &value) {
        return value.metaType() == QMetaType::fromType<QString>()
                   ? static_cast<const QString *>(value.constData())
                   : nullptr;
    }
    bool empty(Col column) const {
        const QString *held = heldText(document.at(column));
        return held ? held->isEmpty() : text(column).isEmpty();
    }
    qsizetype length(Col column) const {
        const QString *held = heldText(document.at(column));
        return held ? held->size() : text(column).size();
    }
    bool statusPresent() const { return !empty(SSTATUS); }
    // The date whose rules the document follows: its own, or today while it has none.
    QDate ruleDate() const {
        if (!m_ruleDate) {
            const QDate date = DateOf(document.at(DD));
            m_ruleDate = date.isValid() ? date : today;
        }
        return *m_ruleDate;
    }
    bool badInnLength(Col column) const {
        const qsizetype n = length(column);
        if (n == 0 || n == 10 || n == 12)
            return false;
        // Since 2014 a foreign organisation gives its five-digit code (КИО), and a budget
        // payment of a party without an INN gives "0". Five characters that are not all
        // digits are named once, by the INN's own rule.
        if (ruleDate() >= QDate(2014, 1, 1))
            return !(n == 5 || (text(column) == u"0"_s && statusPresent()));
        return true;
    }
    bool badKppLength(Col column) const {
        const QString kpp = text(column);
        return kpp != u"0"_s && !kpp.isEmpty() && kpp.size() != 9;
    }
    // Field 110 is no longer filled in a tax payment since the order of 23.09.2015
    // No 148n came into force (28.03.2016): a document of that date or later may leave it
    // empty, as every ЕНП payment does.
    bool anyTaxEmpty() const {
        const bool typeRequired = ruleDate() < QDate(2016, 3, 28);
        return std::any_of(TaxColumns.begin(), TaxColumns.end(), [this, typeRequired](Col c) {
            return empty(c) && (typeRequired || c != TYPNAL);
        });
    }
    bool anyTaxFilled() const {
        return std::any_of(TaxColumns.begin(), TaxColumns.end(),
                           [this](Col c) { return !empty(c); });
    }
    bool unknownCode(Col column, const CodeList &list) const {
        const QString code = text(column);
        return !code.isEmpty() && !list.knows(code);
    }
    // The bank of a BIC as the directory knows it; not found without a directory. Each
    // BIC of the document is looked up once.
    const BankState &bank(Col bic) const {
        std::optional<BankState> &known =
            bic == MFKB ? m_payerBank : (bic == MF ? m_receiverBank : m_otherBank);
        if (&known == &m_otherBank)
            known.reset();
        if (!known) {
            const QString code = text(bic);
            known = !references.bankState || code.size() != 9 ? BankState()
                                                              : references.bankState(code);
        }
        return *known;
    }

    mutable std::optional<QDate> m_ruleDate;
    mutable std::optional<BankState> m_payerBank;
    mutable std::optional<BankState> m_receiverBank;
    mutable std::optional<BankState> m_otherBank;
};

// The participant type of the XML directory (ED807) that the import keeps as 100 + the
// type; -1 for a bank not found and for the dBase directory's codes.
int Ed807Type(const BankState &bank) {
    bool number = false;
    const int code = bank.participant.trimmed().toInt(&number);
    return bank.found && number && code >= 100 && code < 200 ? code - 100 : -1;
}

// ED807 participant types: 00 a main branch of the Bank of Russia, 10 a settlement centre,
// 12 a division, 15 a structural unit, 16 a cash centre, 40 a field institution; 52 a
// territorial body of the Federal Treasury.
bool Ed807BankOfRussia(int type) {
    return type == 0 || type == 10 || type == 12 || type == 15 || type == 16 || type == 40;
}
constexpr int Ed807TreasuryBody = 52;

// Who holds the accounts of the BIC: the directory's participant type where an XML
// directory gives one, otherwise the office number.
AccountHolder HolderOf(const Facts &f, Col bic) {
    const int type = Ed807Type(f.bank(bic));
    if (type < 0)
        return AccountHolder::ByOffice;
    return Ed807BankOfRussia(type) ? AccountHolder::BankOfRussia : AccountHolder::Correspondent;
}

QString AccountFault(const Facts &f, Col account, Col bic, bool corrAccount) {
    return CheckAccount(f.text(account), f.text(bic), corrAccount, HolderOf(f, bic));
}

// One rule: a fixed message when fails() holds, or (fails null) the account check of
// one account against its BIC, its message after the prefix.
struct Rule {
    QString text;
    bool (*fails)(const Facts &) = nullptr;
    Col account = DD;
    Col bic = DD;
    bool corrAccount = false;
};

Rule AccountRule(const QString &prefix, Col account, Col bic, bool corrAccount) {
    return Rule{prefix, nullptr, account, bic, corrAccount};
}

const std::array<Rule, 29> &Rules() {
    static const std::array<Rule, 29> rules = {{
        // Payer
        {u"Отсутствует ИНН плательщика"_s,
         [](const Facts &f) {
             return f.empty(INNMFKB);
         }},
        {u"Неверная длина ИНН плательщика"_s,
         [](const Facts &f) {
             return f.badInnLength(INNMFKB);
         }},
        {u"Отсутствует КПП плательщика"_s,
         [](const Facts &f) {
             return f.statusPresent() && f.empty(KPPA);
         }},
        {u"Неверная длина КПП плательщика"_s,
         [](const Facts &f) {
             return f.badKppLength(KPPA);
         }},
        {u"Отсутствует наименование плательщика"_s,
         [](const Facts &f) {
             return f.empty(NAMKL);
         }},
        AccountRule(u"Корр. счет плательщика:"_s, KRKB, MFKB, true),
        AccountRule(u"Расч. счет плательщика:"_s, LSKL, MFKB, false),
        {u"Отсутствует наименование банка плательщика"_s,
         [](const Facts &f) {
             return f.empty(NAMMFKB);
         }},
        // Receiver
        {u"Отсутствует ИНН получателя"_s,
         [](const Facts &f) {
             return f.empty(INNMF);
         }},
        {u"Неверная длина ИНН получателя"_s,
         [](const Facts &f) {
             return f.badInnLength(INNMF);
         }},
        {u"Отсутствует КПП получателя"_s,
         [](const Facts &f) {
             return f.statusPresent() && f.empty(KPPB);
         }},
        {u"Неверная длина КПП получателя"_s,
         [](const Facts &f) {
             return f.badKppLength(KPPB);
         }},
        {u"Отсутствует наименование получателя"_s,
         [](const Facts &f) {
             return f.empty(NAMKOR);
         }},
        AccountRule(u"Корр. счет получателя:"_s, KR, MF, true),
        AccountRule(u"Расч. счет получателя:"_s, LSKOR, MF, false),
        {u"Отсутствует наименование банка получателя"_s,
         [](const Facts &f) {
             return f.empty(NAMMF);
         }},
        // Document
        {u"Отсутствует номер документа"_s,
         [](const Facts &f) {
             return f.empty(ND);
         }},
        {u"Отсутствует дата документа"_s,
         [](const Facts &f) {
             return !DateOf(f.document.at(DD)).isValid();
         }},
        // An empty date is earlier than any date.
        {u"Дата документа меньше текущей"_s,
         [](const Facts &f) {
             const QDate date = DateOf(f.document.at(DD));
             return f.editing && (!date.isValid() || date < f.today);
         }},
        {u"Дата документа больше текущей более чем на 10 дней"_s,
         [](const Facts &f) {
             const QDate date = DateOf(f.document.at(DD));
             return date.isValid() && date > f.today.addDays(10);
         }},
        {u"Нулевая сумма"_s,
         [](const Facts &f) {
             return f.document.at(SU).toDouble() == 0;
         }},
        {u"Отсутствует вид операции"_s,
         [](const Facts &f) {
             return f.empty(VO);
         }},
        {u"Отсутствует очередность платежа"_s,
         [](const Facts &f) {
             return f.empty(PRIOR);
         }},
        // Tax fields
        {u"Отсутствует налоговый реквизит"_s,
         [](const Facts &f) {
             return f.statusPresent() && f.anyTaxEmpty();
         }},
        {u"Статус налогового документа не заполнен"_s,
         [](const Facts &f) {
             return !f.statusPresent() && f.anyTaxFilled();
         }},
        {u"Неизвестный код основания налогового платежа"_s,
         [](const Facts &f) {
             return f.unknownCode(NALPLAT, f.references.taxBases);
         }},
        {u"Неизвестный код типа налогового платежа"_s,
         [](const Facts &f) {
             return f.unknownCode(TYPNAL, f.references.taxTypes);
         }},
        // Purpose
        {u"Отсутствует назначение платежа"_s,
         [](const Facts &f) {
             return f.empty(NKOR);
         }},
        {u"В налоговом платеже указан НДС"_s,
         [](const Facts &f) {
             return f.statusPresent() && NDSFound(f.text(NKOR), f.references.vatTexts) >= 0;
         }},
    }};
    return rules;
}

// Check digits of an INN: ten digits for an organisation, twelve for a person.
bool InnCheckDigitsHold(const QString &inn) {
    auto digit = [&inn](qsizetype i) {
        return inn[i].digitValue();
    };
    auto control = [&digit](std::initializer_list<int> weights) {
        int sum = 0;
        qsizetype i = 0;
        for (int weight : weights)
            sum += digit(i++) * weight;
        return sum % 11 % 10;
    };
    if (inn.size() == 10)
        return control({2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(9);
    return control({7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(10) &&
           control({3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == digit(11);
}

// The control digit of a payment's unique identifier: weights 1..10 over every digit
// but the last, again from 3 when the remainder is 10, and 0 when it is 10 twice.
bool UinControlDigitHolds(const QString &uin) {
    auto remainder = [&uin](int firstWeight) {
        int sum = 0;
        for (qsizetype i = 0; i + 1 < uin.size(); ++i)
            sum += uin[i].digitValue() * ((firstWeight - 1 + int(i)) % 10 + 1);
        return sum % 11;
    };
    int r = remainder(1);
    if (r == 10)
        r = remainder(3);
    if (r == 10)
        r = 0;
    return r == uin.back().digitValue();
}

// Four digits, two digits or Latin capitals, three digits (the check runs on several
// threads at once: no shared pattern).
bool KppFormHolds(const QString &kpp) {
    if (kpp.size() != 9)
        return false;
    const auto digit = [](QChar c) {
        return c >= u'0' && c <= u'9';
    };
    for (qsizetype i = 0; i < 9; ++i) {
        const QChar c = kpp[i];
        if (!(digit(c) || (i >= 4 && i < 6 && c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

QString PartyWord(bool payer) {
    return payer ? u"плательщика"_s : u"получателя"_s;
}

void CheckInn(const Facts &f, QStringList &lines, Col column, bool payer) {
    const QString inn = f.text(column);
    if ((inn.size() != 10 && inn.size() != 12 && inn.size() != 5) || f.badInnLength(column))
        return;
    if (!IsAllDigits(inn))
        lines.append(u"ИНН "_s + PartyWord(payer) + u" содержит не только цифры"_s);
    else if (inn.size() != 5 && !InnCheckDigitsHold(inn))
        lines.append(u"Неверное контрольное число ИНН "_s + PartyWord(payer));
}

void CheckKpp(const Facts &f, QStringList &lines, Col column, bool payer) {
    const QString kpp = f.text(column);
    if (kpp.size() == 9 && !KppFormHolds(kpp))
        lines.append(u"Неверный КПП "_s + PartyWord(payer));
}

// The directory's words for its restriction codes.
QString RestrictionText(const QString &code) {
    static const QHash<QString, QString> words = {
        {u"БЛОК"_s, u"РАСЧЕТЫ БЛОКИРОВАНЫ"_s},
        {u"ВАДМ"_s, u"ВРЕМЕННАЯ АДМИНИСТРАЦИЯ"_s},
        {u"ИЗМР"_s, u"ИЗМЕНЕНЫ РЕКВИЗИТЫ"_s},
        {u"ИСКЛ"_s, u"НАЧАТ ПРОЦЕСС ЛИКВИДАЦИИ"_s},
        {u"ЛИКВ"_s, u"ЛИКВИДАЦИОННАЯ КОМИССИЯ (ЛИКВИДАТОР, КОНКУРСНЫЙ УПРАВЛЯЮЩИЙ)"_s},
        {u"ОТЗВ"_s, u"ОТОЗВАНА ЛИЦЕНЗИЯ"_s},
        {u"ЗСЧТ"_s, u"ЗАКРЫТИЕ СЧЕТА"_s},
        {u"ВРФС"_s, u"ВРЕМЕННОЕ ФУНКЦИОНИРОВАНИЕ СЧЕТА"_s},
    };
    const QString text = words.value(code);
    return text.isEmpty() ? code : code + u' ' + text;
}

void CheckBank(const Facts &f, QStringList &lines, Col bic, bool payer) {
    const QString code = f.text(bic);
    if (!f.references.bankState || code.size() != 9)
        return;
    const BankState bank = f.references.bankState(code);
    if (!bank.found) {
        lines.append(u"БИК банка "_s + PartyWord(payer) + u" не найден в справочнике банков"_s);
        return;
    }
    const QString restriction = bank.restriction.trimmed();
    if (restriction.isEmpty() || restriction.startsWith(u"ИНФО"_s))
        return;
    // A restriction set after the document's date did not concern it.
    if (bank.since.isValid() && bank.since > f.ruleDate())
        return;
    QString line = u"Банк "_s + PartyWord(payer) + u": "_s + RestrictionText(restriction);
    if (bank.since.isValid())
        line += u" с "_s + bank.since.toString(u"dd.MM.yyyy"_s);
    lines.append(line);
}

// A bank that refuses urgent transfers (the directory's restriction URRS), for a document
// whose kind of payment is "срочно".
void CheckUrgent(const Facts &f, QStringList &lines, Col bic, bool payer) {
    if (f.text(VP).trimmed().compare(u"срочно"_s, Qt::CaseInsensitive) != 0)
        return;
    if (f.bank(bic).urgentRestricted)
        lines.append(u"Банк "_s + PartyWord(payer) +
                     u" не выполняет срочные переводы (ограничение URRS в справочнике банков)"_s);
}

// The amount: more than zero, roubles and at most two decimal places of kopecks, and no
// more than a document holds to the kopeck (a zero or empty amount has its own rule).
void CheckAmount(const Facts &f, QStringList &lines) {
    const QVariant &value = f.document.at(SU);
    bool number = false;
    const double amount = value.isNull() ? 0.0 : value.toDouble(&number);
    if (!number || amount == 0)
        return;
    if (std::isnan(amount))
        lines.append(u"Сумма документа не является числом"_s);
    else if (std::fabs(amount) > MaxDocumentAmount)
        lines.append(u"Сумма документа больше "_s + MaxDocumentAmountText.toString());
    else if (amount < 0)
        lines.append(u"Сумма документа должна быть больше нуля"_s);
    else if (DecimalPlaces(amount) > 2)
        lines.append(u"Сумма документа указывается в рублях и копейках: не более двух знаков "
                     u"после запятой"_s);
}

// The payer's account, and the receiver's, are required; where the account check already
// names a missing account (at a Bank of Russia unit) it is not named twice.
void CheckAccountsPresent(const Facts &f, QStringList &lines) {
    auto check = [&](Col account, Col bic, const QString &prefix) {
        if (f.text(account).trimmed().isEmpty() && AccountFault(f, account, bic, false).isEmpty())
            lines.append(prefix + u" Не указан расчетный счет"_s);
    };
    check(LSKL, MFKB, u"Расч. счет плательщика:"_s);
    check(LSKOR, MF, u"Расч. счет получателя:"_s);
}

void CheckPurposeLength(const Facts &f, QStringList &lines) {
    const qsizetype length = PurposeOnOneLine(f.text(NKOR)).size();
    if (length > PurposeMaxLength)
        lines.append(
            u"Назначение платежа длиннее %1 знаков: %2"_s.arg(PurposeMaxLength).arg(length));
}

// A line break or another control character (NUL and 0x1A, the old end of a text file,
// among them): no value of the bank's file holds one, since each value is one line.
bool BreaksLine(QChar c) {
    // The control characters (category Cc: U+0000 to U+001F, U+007F to U+009F) and the line
    // and paragraph separators (Zl U+2028, Zp U+2029), by their code points.
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

QString CodeOf(QChar c) {
    return u"U+"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper();
}

// The one-line fields the check reads, by the labels the user sees.
struct OneLineField {
    Col column;
    QStringView label;
};
constexpr OneLineField OneLineFields[] = {
    {ND, u"№ док-та"},
    {SU, u"Сумма"},
    {VP, u"Вид платежа"},
    {VO, u"Вид оп."},
    {MFKB, u"БИК плательщ."},
    {KRKB, u"К/с плательщика"},
    {NAMMFKB, u"Банк плательщика"},
    {LSKL, u"Р/с плательщика"},
    {NAMKL, u"Плательщик"},
    {INNMFKB, u"ИНН плательщ."},
    {KPPA, u"КПП плательщ."},
    {MF, u"БИК получат."},
    {KR, u"К/с получат."},
    {NAMMF, u"Банк получателя"},
    {LSKOR, u"Р/с получат."},
    {NAMKOR, u"Получатель"},
    {INNMF, u"ИНН получат."},
    {KPPB, u"КПП получат."},
    {PRIOR, u"Очер. плат."},
    {SSTATUS, u"Статус сост."},
    {CODBCLAS, u"КБК"},
    {CODOKATO, u"ОКАТО"},
    {NALPLAT, u"Основание нал. плат."},
    {NALPER, u"Нал. период"},
    {NDNAL, u"№ нал. док-та"},
    {DDNAL, u"Дата нал. док-та"},
    {TYPNAL, u"Тип нал. плат."},
    {UIN, u"Код (УИН)"},
};

void CheckOneLineFields(const Facts &f, QStringList &lines) {
    for (const OneLineField &field : OneLineFields) {
        // A number or a date has no characters of its own; only a text may hold them.
        if (f.document.at(field.column).typeId() != QMetaType::QString)
            continue;
        const QString value = f.text(field.column);
        const auto bad = std::find_if(value.cbegin(), value.cend(), BreaksLine);
        if (bad != value.cend())
            lines.append(u"Поле «%1» содержит перевод строки или управляющий знак (%2)"_s.arg(
                field.label.toString(), CodeOf(*bad)));
    }
    // The purpose has lines; any other control character is refused in it too.
    const QString purpose = f.text(NKOR);
    const auto bad = std::find_if(purpose.cbegin(), purpose.cend(), [](QChar c) {
        return BreaksLine(c) && c != u'\r' && c != u'\n';
    });
    if (bad != purpose.cend())
        lines.append(u"Назначение платежа содержит управляющий знак (%1)"_s.arg(CodeOf(*bad)));
}

// An individual or an entrepreneur (a twelve-digit INN) has no KPP: "0" in a budget payment
// (klon-vk.ru, the tax service's memo on filling payment orders: "У ИП – «0»", for the single
// tax payment and for the payments outside it alike).
void CheckPersonKpp(const Facts &f, QStringList &lines) {
    if (!f.statusPresent())
        return;
    auto check = [&](Col inn, Col kpp, bool payer) {
        if (f.length(inn) == 12 && IsAllDigits(f.text(inn)) && f.length(kpp) == 9)
            lines.append(u"У "_s + (payer ? u"плательщика"_s : u"получателя"_s) +
                         u" с ИНН из 12 цифр (индивидуальный предприниматель, физическое лицо) "
                         u"нет КПП: укажите 0"_s);
    };
    check(INNMFKB, KPPA, true);
    check(INNMF, KPPB, false);
}

// The single tax payment (ЕНП) from 2023: the Tax Code as amended by federal law 263-ФЗ of
// 14.07.2022 (bk.kv34.ru, "Изменения в НК РФ с 01 января 2023 года"). Its requisites are
// the same for the whole country: receiver "Казначейство России (ФНС России)", INN
// 7727406020, KPP 770801001, account 03100643000000018500, KBK 18201061201010000510
// (klerk.ru/buh/news/662527, 23.09.2025, restating the regional tax office); the bank BIC
// 017003983, the treasury body of the Tula region (berator.ru/info/1947042; sakhexpo.ru,
// the tax office of the Rostov region: "единые реквизиты ... на всей территории").
const QDate EnpFrom(2023, 1, 1);
const QString FnsInn = u"7727406020"_s;
const QString FnsKpp = u"770801001"_s;
const QString EnpAccount = u"03100643000000018500"_s;
const QString EnpBic = u"017003983"_s;
const QString EnpKbk = u"18201061201010000510"_s;
// In 2023 a payment order could stand for the notice of the sums due, with the KBK of
// the tax itself and status 02 for a tax agent (ozyorsk.ru, the tax office of the
// Kaliningrad region); that lapsed on 01.01.2024, and from then another KBK for a payment
// the Tax Code sets is "недопустимо" (korolev.ru, point 4.4 of appendix 2 to order 107н).
const QDate EnpOnlyFrom(2024, 1, 1);
// Field 107 is "0" in an ЕНП payment by the rules of order 107н in the wording of order
// 199н, in force from 11.02.2023 (buhguru.com, "Поле 107 «Налоговый период» платёжки").
const QDate EnpPeriodZeroFrom(2023, 2, 11);

// A KBK of a tax, fee, contribution or duty the tax service administers: administrator
// 182, group 1, subgroups 01 to 09 (the subgroups of the budget revenue codes). Fines and
// other incomes (subgroups 11 on) are left alone.
bool FnsTaxKbk(const QString &kbk) {
    if (kbk.size() != 20 || !IsAllDigits(kbk) || !kbk.startsWith(u"1821"_s))
        return false;
    const int subgroup = kbk.mid(4, 2).toInt();
    return subgroup >= 1 && subgroup <= 9;
}

// The payments the tax service still takes with their own KBK (its information restated
// by klerk.ru/buh/news/662527): the state duty (subgroup 08), the fixed advance personal
// income tax of foreigners working on a patent (1 01 02040 01), the fees for the use of
// fauna and aquatic bio-resources (1 07 04) and the tax on professional income (1 05 06; its
// code inferred from the revenue classification, not from that text).
bool EnpException(const QString &kbk) {
    const QString kind = kbk.mid(3);
    return kind.startsWith(u"108"_s) || kind.startsWith(u"1010204001"_s) ||
           kind.startsWith(u"10704"_s) || kind.startsWith(u"10506"_s);
}

void CheckSingleTaxPayment(const Facts &f, QStringList &lines) {
    const QString kbk = f.text(CODBCLAS).trimmed();
    const QDate date = f.ruleDate();
    const bool ownKbk = kbk != EnpKbk && (EnpException(kbk) || date < EnpOnlyFrom);
    QStringList wanted;
    if (f.text(INNMF) != FnsInn) {
        // The requisites of an inspection of before 2023 for a tax of the tax service.
        if (!f.statusPresent() || !FnsTaxKbk(kbk))
            return;
        wanted = {u"получатель Казначейство России (ФНС России)"_s, u"ИНН получателя "_s + FnsInn,
                  u"КПП получателя "_s + FnsKpp, u"счет получателя "_s + EnpAccount,
                  u"БИК банка получателя "_s + EnpBic};
        if (!ownKbk)
            wanted.append(u"КБК "_s + EnpKbk);
    } else {
        if (f.text(KPPB) != FnsKpp)
            wanted.append(u"КПП получателя "_s + FnsKpp);
        if (f.text(LSKOR) != EnpAccount)
            wanted.append(u"счет получателя "_s + EnpAccount);
        if (f.text(MF) != EnpBic)
            wanted.append(u"БИК банка получателя "_s + EnpBic);
        if (kbk != EnpKbk && !ownKbk)
            wanted.append(u"КБК "_s + EnpKbk);
        // Status 01 for organisations and entrepreneurs alike (novochvedomosti.ru, "ФНС
        // разъясняет: платежный документ в условиях ЕНС"); 02 only with the KBK of the tax in
        // 2023.
        const QString status = f.text(SSTATUS).trimmed();
        const bool agent2023 = status == u"02"_s && kbk != EnpKbk && date < EnpOnlyFrom;
        if (status != u"01"_s && !agent2023)
            wanted.append(u"статус составителя 01"_s);
        if (kbk == EnpKbk && date >= EnpPeriodZeroFrom && f.text(NALPER).trimmed() != u"0"_s)
            wanted.append(u"налоговый период (поле 107) 0"_s);
    }
    if (!wanted.isEmpty())
        lines.append(u"С 2023 года налоги, сборы и страховые взносы уплачиваются единым налоговым "
                     u"платежом: "_s +
                     wanted.join(u", "_s));
}

// Customs payments from 2021: one account of the interregional operational treasury body
// for the whole country. Receiver "Межрегиональное операционное УФК (ФТС России)", account
// 03100643000000019502, bank BIC 024501901, its single treasury account
// 40102810045370000002 (sakhexpo.ru, "Реквизиты Владивостокской таможни": "с 1 января
// 2021 года"); INN 7730176610, KPP 773001001 (russian-customs.org, the Murmansk and North
// Ossetian customs). Statuses 06, 07, 16 and 17, and in field 107 the eight-digit code of
// the customs body (the same pages; dostav.me, "ПП на таможенные платежи"). Statuses 28
// and 30 name customs payments in their own wording and 34 is taken from 2026: not refused.
const QDate CustomsFrom(2021, 1, 1);
const QString CustomsInn = u"7730176610"_s;

void CheckCustomsPayment(const Facts &f, QStringList &lines) {
    if (f.text(INNMF) != CustomsInn || !f.statusPresent())
        return;
    QStringList wanted;
    if (f.text(KPPB) != u"773001001"_s)
        wanted.append(u"КПП получателя 773001001"_s);
    if (f.text(LSKOR) != u"03100643000000019502"_s)
        wanted.append(u"счет получателя 03100643000000019502"_s);
    if (f.text(MF) != u"024501901"_s)
        wanted.append(u"БИК банка получателя 024501901"_s);
    if (f.text(KR) != u"40102810045370000002"_s)
        wanted.append(u"корр. счет банка получателя 40102810045370000002"_s);
    if (!wanted.isEmpty())
        lines.append(u"Таможенные платежи с 2021 года перечисляются на счет Межрегионального "
                     u"операционного УФК: "_s +
                     wanted.join(u", "_s));
    static const QStringList statuses = {u"06"_s, u"07"_s, u"16"_s, u"17"_s,
                                         u"28"_s, u"30"_s, u"34"_s};
    const QString status = f.text(SSTATUS).trimmed();
    if (!statuses.contains(status))
        lines.append(u"Статус составителя "_s + status +
                     u" не применяется к таможенным платежам: 06, 07, 16 или 17"_s);
    const QString period = f.text(NALPER).trimmed();
    if (period.size() != 8 || !IsAllDigits(period))
        lines.append(u"В таможенном платеже в поле 107 указывается код таможенного органа из 8 "
                     u"цифр"_s);
}

// The rules in force after the ones above, each from the date it applies to documents.
struct LaterRule {
    QDate from; // null: documents of every date
    void (*check)(const Facts &, QStringList &);
};

const std::array<LaterRule, 13> &LaterRules() {
    static const std::array<LaterRule, 13> rules = {{
        // Identifiers of the parties
        {{},
         [](const Facts &f, QStringList &lines) {
             CheckInn(f, lines, INNMFKB, true);
             CheckKpp(f, lines, KPPA, true);
             CheckInn(f, lines, INNMF, false);
             CheckKpp(f, lines, KPPB, false);
         }},
        // Field 22: "0" or the identifier with its control digit
        {{},
         [](const Facts &f, QStringList &lines) {
             const QString uin = f.text(UIN).trimmed();
             if (uin.isEmpty() || uin == u"0"_s)
                 return;
             if (!IsAllDigits(uin))
                 lines.append(u"УИН (поле «Код») содержит не только цифры"_s);
             else if (uin.size() != 20 && uin.size() != 25)
                 lines.append(u"Неверная длина УИН (поле «Код»): нужно 20 или 25 цифр либо 0"_s);
             else if (uin.count(u'0') == uin.size())
                 lines.append(u"УИН (поле «Код») не может состоять из одних нулей"_s);
             else if (!UinControlDigitHolds(uin))
                 lines.append(u"Неверное контрольное число УИН (поле «Код»)"_s);
         }},
        // Field 105 holds an OKTMO code
        {QDate(2014, 1, 1),
         [](const Facts &f, QStringList &lines) {
             const QString code = f.text(CODOKATO).trimmed();
             if (code.isEmpty() || code == u"0"_s)
                 return;
             if (!IsAllDigits(code) || (code.size() != 8 && code.size() != 11))
                 lines.append(u"Неверный код ОКТМО (поле 105): нужно 8 или 11 цифр либо 0"_s);
         }},
        // A payment to a treasury account goes through the single treasury account of a
        // territorial treasury body
        {QDate(2021, 1, 1),
         [](const Facts &f, QStringList &lines) {
             if (!f.text(LSKOR).startsWith(u"03"_s))
                 return;
             if (!f.text(KR).startsWith(u"40102"_s))
                 lines.append(u"Для казначейского счета получателя корр. счет банка получателя "
                              u"должен быть единым казначейским счетом 40102…"_s);
             // The directory names a treasury body by its participant type; without it, the
             // BIC of most of them begins with 01.
             const int type = Ed807Type(f.bank(MF));
             if (type >= 0 ? type != Ed807TreasuryBody : !f.text(MF).startsWith(u"01"_s))
                 lines.append(u"Для казначейского счета получателя банк получателя должен быть "
                              u"территориальным органом Федерального казначейства"_s +
                              (type >= 0 ? QString() : u" (БИК 01…)"_s));
         }},
        // Statuses 09 to 12 were folded into 13
        {QDate(2021, 10, 1),
         [](const Facts &f, QStringList &lines) {
             static const QStringList removed = {u"09"_s, u"10"_s, u"11"_s, u"12"_s};
             const QString status = f.text(SSTATUS).trimmed();
             if (removed.contains(status))
                 lines.append(u"Статус составителя "_s + status +
                              u" не применяется с 01.10.2021: укажите 13"_s);
         }},
        // The banks' state in the directory
        {{},
         [](const Facts &f, QStringList &lines) {
             CheckBank(f, lines, MFKB, true);
             CheckBank(f, lines, MF, false);
             CheckUrgent(f, lines, MFKB, true);
             CheckUrgent(f, lines, MF, false);
         }},
        // The limits of the document itself
        {{}, CheckAmount},
        {{}, CheckAccountsPresent},
        {{}, CheckPurposeLength},
        // What the bank's file keeps on one line
        {{}, CheckOneLineFields},
        // Budget payments
        {{}, CheckPersonKpp},
        {EnpFrom, CheckSingleTaxPayment},
        {CustomsFrom, CheckCustomsPayment},
    }};
    return rules;
}

} // namespace

DocumentValues::DocumentValues(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto &[column, value] : values)
        set(column, value);
}

const QStringList &DocumentValues::columns() {
    return ColumnNames();
}

int DocumentValues::indexOf(const QString &column) {
    // Records name their columns in capitals; only other spellings pay for the folding.
    const QHash<QString, int> &index = ColumnIndex();
    const auto exact = index.constFind(column);
    return exact != index.constEnd() ? *exact : index.value(column.toUpper(), -1);
}

bool DocumentValues::set(const QString &column, const QVariant &value) {
    const int index = indexOf(column);
    if (index < 0)
        return false;
    m_values[static_cast<size_t>(index)] = value;
    return true;
}

QVariant DocumentValues::value(const QString &column) const {
    const int index = indexOf(column);
    return index < 0 ? QVariant() : at(index);
}

void CodeList::add(const QString &code, const QString &name) {
    if (!name.isEmpty())
        m_named.insert(code);
}

QStringList CheckDocument(const DocumentValues &document, bool editing, const QDate &today,
                          const CheckReferences &references) {
    const Facts facts{document, editing, today, references, {}, {}, {}, {}};
    QStringList lines;
    for (const Rule &rule : Rules()) {
        if (rule.fails) {
            if (rule.fails(facts))
                lines.append(rule.text);
            continue;
        }
        const QString line = PrefixIfNotEmpty(
            rule.text, AccountFault(facts, rule.account, rule.bic, rule.corrAccount));
        if (!line.isEmpty())
            lines.append(line);
    }
    const QDate date = facts.ruleDate();
    for (const LaterRule &rule : LaterRules())
        if (rule.from.isNull() || date >= rule.from)
            rule.check(facts, lines);
    return lines;
}

QString PurposeOnOneLine(const QString &purpose) {
    QString line = purpose;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.trimmed();
}

CheckOutcome ShowCheckResult(MessageList &list, const QStringList &lines) {
    list.Clear();
    for (const QString &line : lines)
        list.Add(line);
    const bool ok = list.Count() == 0;
    return {ok, ok ? CheckHintOk : CheckHintError};
}

CheckOutcome RunDocumentCheck(MessageList &list, const DocumentValues &document, bool editing,
                              const QDate &today, const CheckReferences &references) {
    return ShowCheckResult(list, CheckDocument(document, editing, today, references));
}
