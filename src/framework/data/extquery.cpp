#include "framework/data/extquery.h"

#include "common/errors.h"

using namespace Qt::StringLiterals;

namespace {

// Capitals of the Latin letters a to z only; every other character keeps its case.
QString latinUpper(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return result;
}

// The design lines split into their clauses: the line in capitals (Latin letters only)
// that contains a clause word, a later line replacing an earlier one.
template <class Parts> Parts parseLines(const QStringList &lines) {
    Parts parts;
    for (const QString &line : lines) {
        const QString upper = latinUpper(line);
        if (upper.contains("SELECT "_L1))
            parts.select = upper;
        if (upper.contains("FROM "_L1))
            parts.from = upper;
        if (upper.contains("WHERE "_L1))
            parts.where = upper;
        if (upper.contains("ORDER BY "_L1))
            parts.order = upper;
    }
    return parts;
}

// The condition without its leading "WHERE ", at most 255 characters of it.
void stripWhereKeyword(QString &condition) {
    if (condition.startsWith("WHERE "_L1))
        condition = condition.mid(6, 255);
}

} // namespace

void TADOExtQuery::setSQL(const QStringList &lines) {
    close();
    m_sql = lines;
    m_composition.reset();
    m_design = parseLines<Parts>(lines);
}

QString TADOExtQuery::statementText() const {
    return m_sql.join(u'\n');
}

QString TADOExtQuery::selectStatement() const {
    return statementText();
}

QString TADOExtQuery::mainTableName() const {
    if (!m_extMainTable.trimmed().isEmpty())
        return m_extMainTable.trimmed();
    for (const QString &line : m_sql) {
        const QString upper = latinUpper(line);
        const qsizetype at = upper.indexOf("FROM "_L1);
        if (at < 0)
            continue;
        const QString rest = line.mid(at + 5).trimmed();
        qsizetype end = 0;
        while (end < rest.size() && (rest[end].isLetterOrNumber() || rest[end] == u'_'))
            ++end;
        return rest.left(end);
    }
    return QString();
}

QStringList TADOExtQuery::keyFieldNames() const {
    QStringList names;
    for (const QString &name : m_extKeyFields.split(u';')) {
        if (findField(name.trimmed()))
            names << name.trimmed();
    }
    return names;
}

TADOExtQuery::Parts TADOExtQuery::currentParts() const {
    if (m_composition && m_composition->first == m_sql)
        return m_composition->second;
    return parseLines<Parts>(m_sql);
}

void TADOExtQuery::ParseSQL() {
    const Parts parts = currentParts();
    m_selectPart = parts.select;
    m_fromPart = parts.from;
    m_wherePart = parts.where;
    m_orderPart = parts.order;
}

QString TADOExtQuery::StatementOrderPart() const {
    return currentParts().order;
}

void TADOExtQuery::BuildSQL() {
    // The text is emptied for the handler, but an open query stays open until the
    // statement is known: a statement that did not change keeps its rows (a list's view
    // composes the statement its query was opened with, and would read it all again).
    const QStringList previous = m_sql;
    m_sql.clear();
    if (OnBuildSQL) {
        try {
            OnBuildSQL(*this);
        } catch (...) {
            close();
            throw;
        }
    }
    stripWhereKeyword(m_extWhere);
    stripWhereKeyword(m_wherePart);
    QString condition;
    if (!m_extWhere.isEmpty() && !m_wherePart.isEmpty())
        condition = u"("_s + m_extWhere + u") and ("_s + m_wherePart + u')';
    else if (!m_extWhere.isEmpty())
        condition = m_extWhere;
    else
        condition = m_wherePart;
    QStringList lines;
    for (const QString &line :
         {m_selectPart, m_fromPart,
          condition.isEmpty() ? QString() : QString(u"WHERE "_s + condition), m_orderPart}) {
        if (!line.isEmpty())
            lines << line;
    }
    if (lines != previous)
        close();
    m_sql = lines;
    m_composition.emplace(lines, Parts{m_selectPart, m_fromPart, condition, m_orderPart});
}

void TADOExtQuery::SaveKeyValues(const TDataSet &source) {
    m_keyCount = 0;
    m_keyFieldList.clear();
    m_keyValues.clear();
    if (m_extKeyFields.isEmpty() || !active())
        return;
    QStringList names;
    for (const QString &name : m_extKeyFields.split(u';'))
        names << name.trimmed();
    const auto usable = std::count_if(names.begin(), names.end(),
                                      [this](const QString &name) { return findField(name); });
    if (usable == 0)
        return;
    QStringList remembered;
    for (const QString &name : std::as_const(names)) {
        const TField *field = source.findField(name);
        if (!field)
            continue;
        ++m_keyCount;
        remembered << name;
        m_keyValues << field->value();
    }
    m_keyFieldList = remembered.join(u';');
}

bool TADOExtQuery::LocateKeyValues() {
    if (m_keyCount == 0)
        return false;
    return locate(m_keyFieldList, m_keyValues);
}

bool TADOExtQuery::RefreshKeyRecord() {
    if (m_keyCount == 0 || !active())
        return false;
    // The order of the statement, when every entry is a field (NAME or NAME DESC):
    // other forms (expressions, positions, qualified names) only the engine can tell.
    QList<SortKey> order;
    for (const QString &line : std::as_const(m_sql)) {
        const qsizetype at = latinUpper(line).indexOf("ORDER BY "_L1);
        if (at < 0)
            continue;
        for (const QString &part : line.mid(at + 9).split(u',')) {
            QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
            SortKey key;
            if (words.size() == 2) {
                const QString direction = latinUpper(words.takeLast());
                if (direction != "ASC"_L1 && direction != "DESC"_L1)
                    return false;
                key.descending = direction == "DESC"_L1;
            }
            const TField *field = words.size() == 1 ? findField(words.first()) : nullptr;
            if (!field || words.first().contains(u'.'))
                return false;
            key.field = field->index();
            order << key;
        }
    }
    return refreshRecord(m_keyFieldList, m_keyValues, order);
}

bool TADOExtQuery::Requery() {
    SaveKeyValues(*this);
    close();
    open();
    return LocateKeyValues();
}

void TADOExtQuery::AppendCopy() {
    PostIfEditing(*this);
    QVariantList values;
    for (const TField *field : fields())
        values << field->value();
    append();
    const QString autoKey = ExtAutoKeyField().toUpper();
    const QList<TField *> all = fields();
    for (int i = 0; i < all.size(); ++i) {
        TField &field = *all[i];
        if (field.fieldName().toUpper() != autoKey) {
            // Calculated and look-up fields follow from the copied data fields.
            if (field.isDataField() && field.def().copied)
                assignFieldValue(field, values[i]);
        } else {
            AssignAutoKey();
        }
    }
    PostIfEditing(*this);
}
