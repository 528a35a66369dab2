#include "editor/rules/documentcheck.h"

#include "common/bankdetails.h"
#include "common/messagelist.h"
#include "common/textutil.h"

#include <QDateTime>
#include <QHash>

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
    TYPNAL
};

const QStringList &ColumnNames() {
    static const QStringList names = {
        u"DD"_s,      u"ND"_s,    u"SU"_s,      u"VO"_s,       u"MFKB"_s,     u"KRKB"_s,
        u"NAMMFKB"_s, u"LSKL"_s,  u"NAMKL"_s,   u"INNMFKB"_s,  u"KPPA"_s,     u"MF"_s,
        u"KR"_s,      u"NAMMF"_s, u"LSKOR"_s,   u"NAMKOR"_s,   u"INNMF"_s,    u"KPPB"_s,
        u"NKOR"_s,    u"PRIOR"_s, u"SSTATUS"_s, u"CODBCLAS"_s, u"CODOKATO"_s, u"NALPLAT"_s,
        u"NALPER"_s,  u"NDNAL"_s, u"DDNAL"_s,   u"TYPNAL"_s};
    return names;
}
static_assert(TYPNAL + 1 == DocumentValues::ColumnCount);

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
    bool badInnLength(Col column) const {
        const qsizetype n = length(column);
        return n != 0 && n != 10 && n != 12;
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
