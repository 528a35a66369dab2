#include "editor/rules/documentcheck.h"

#include "common/bankdetails.h"
#include "common/messagelist.h"
#include "common/textutil.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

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
    UIN
};

const QStringList &ColumnNames() {
    static const QStringList names = {
        u"DD"_s,      u"ND"_s,    u"SU"_s,      u"VO"_s,       u"MFKB"_s,     u"KRKB"_s,
        u"NAMMFKB"_s, u"LSKL"_s,  u"NAMKL"_s,   u"INNMFKB"_s,  u"KPPA"_s,     u"MF"_s,
        u"KR"_s,      u"NAMMF"_s, u"LSKOR"_s,   u"NAMKOR"_s,   u"INNMF"_s,    u"KPPB"_s,
        u"NKOR"_s,    u"PRIOR"_s, u"SSTATUS"_s, u"CODBCLAS"_s, u"CODOKATO"_s, u"NALPLAT"_s,
        u"NALPER"_s,  u"NDNAL"_s, u"DDNAL"_s,   u"TYPNAL"_s,   u"UIN"_s};
    return names;
}
static_assert(UIN + 1 == DocumentValues::ColumnCount);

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
        return value.isNull() ? QString() : value.toString();
    }
    bool empty(Col column) const { return text(column).isEmpty(); }
    qsizetype length(Col column) const { return text(column).size(); }
    bool statusPresent() const { return !empty(SSTATUS); }
    // The date whose rules the document follows: its own, or today while it has none.
    QDate ruleDate() const {
        const QDate date = DateOf(document.at(DD));
        return date.isValid() ? date : today;
    }
    bool badInnLength(Col column) const {
        const qsizetype n = length(column);
        if (n == 0 || n == 10 || n == 12)
            return false;
        // Since 2014 a foreign organisation gives its five-digit code (КИО), and a budget
        // payment of a party without an INN gives "0".
        if (ruleDate() >= QDate(2014, 1, 1))
            return !((n == 5 && IsAllDigits(text(column))) ||
                     (text(column) == u"0"_s && statusPresent()));
        return true;
    }
    bool badKppLength(Col column) const {
        const QString kpp = text(column);
        return kpp != u"0"_s && !kpp.isEmpty() && kpp.size() != 9;
    }
    bool anyTaxEmpty() const {
        return std::any_of(TaxColumns.begin(), TaxColumns.end(),
                           [this](Col c) { return empty(c); });
    }
    bool anyTaxFilled() const {
        return std::any_of(TaxColumns.begin(), TaxColumns.end(),
                           [this](Col c) { return !empty(c); });
    }
    bool unknownCode(Col column, const CodeList &list) const {
        const QString code = text(column);
        return !code.isEmpty() && !list.knows(code);
    }
};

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

bool KppFormHolds(const QString &kpp) {
    static const QRegularExpression form(u"^\\d{4}[0-9A-Z]{2}\\d{3}$"_s);
    return form.match(kpp).hasMatch();
}

QString PartyWord(bool payer) {
    return payer ? u"плательщика"_s : u"получателя"_s;
}

void CheckInn(const Facts &f, QStringList &lines, Col column, bool payer) {
    const QString inn = f.text(column);
    if (inn.size() != 10 && inn.size() != 12 && inn.size() != 5)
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

// The rules in force after the ones above, each from the date it applies to documents.
struct LaterRule {
    QDate from; // null: documents of every date
    void (*check)(const Facts &, QStringList &);
};

const std::array<LaterRule, 6> &LaterRules() {
    static const std::array<LaterRule, 6> rules = {{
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
             if (!f.text(MF).startsWith(u"01"_s))
                 lines.append(u"Для казначейского счета получателя банк получателя должен быть "
                              u"территориальным органом Федерального казначейства (БИК 01…)"_s);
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
         }},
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
    const Facts facts{document, editing, today, references};
    QStringList lines;
    for (const Rule &rule : Rules()) {
        if (rule.fails) {
            if (rule.fails(facts))
                lines.append(rule.text);
            continue;
        }
        const QString line =
            PrefixIfNotEmpty(rule.text, CheckAccount(facts.text(rule.account), facts.text(rule.bic),
                                                     rule.corrAccount));
        if (!line.isEmpty())
            lines.append(line);
    }
    const QDate date = facts.ruleDate();
    for (const LaterRule &rule : LaterRules())
        if (rule.from.isNull() || date >= rule.from)
            rule.check(facts, lines);
    return lines;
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
