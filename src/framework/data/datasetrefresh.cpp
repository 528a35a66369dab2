#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/datasetprivate.h"
#include "framework/data/datasource.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The order of two physical rows by the sort keys, nulls placed as the engine sorts
// them (SQLite: below every value; PostgreSQL: above), then by the key fields, which
// stand for the order in which the engine returns rows that sort alike.
class RowOrder {
public:
    RowOrder(const std::vector<ColumnStore> &columns, const QList<TDataSet::SortKey> &order,
             const QList<int> &keys, bool nullsLow)
        : m_columns(columns), m_order(order), m_keys(keys), m_nullsLow(nullsLow) {}

    // By the sort keys only.
    int bySort(int a, int b) const {
        for (const TDataSet::SortKey &key : m_order) {
            const int result = compare(key.field, a, b);
            if (result != 0)
                return key.descending ? -result : result;
        }
        return 0;
    }

    int operator()(int a, int b) const {
        if (const int result = bySort(a, b); result != 0)
            return result;
        for (const int field : m_keys) {
            if (const int result = compare(field, a, b); result != 0)
                return result;
        }
        return 0;
    }

private:
    int compare(int field, int a, int b) const {
        const ColumnStore &column = m_columns[size_t(field)];
        const bool aNull = column.isNull(a);
        const bool bNull = column.isNull(b);
        if (aNull || bNull) {
            if (aNull == bNull)
                return 0;
            return (aNull == m_nullsLow) ? -1 : 1;
        }
        return column.compare(a, b);
    }

    const std::vector<ColumnStore> &m_columns;
    const QList<TDataSet::SortKey> &m_order;
    const QList<int> &m_keys;
    bool m_nullsLow;
};

} // namespace

bool TDataSet::refreshRecord(const QString &keyFields, const QVariantList &keyValues,
                             const QList<SortKey> &order) {
    if (!active() || isEditing() || d->master || !d->connection)
        return false;
    TADOConnection &connection = *d->connection;
    const SqlDialect &dialect = connection.dialect();
    if (dialect.engine() == SqlEngine::ODBC)
        return false;
    const QStringList keyNames = SplitFieldNames(keyFields);
    if (keyNames.isEmpty() || keyNames.size() != keyValues.size())
        return false;
    QList<int> keys;
    for (const QString &name : keyNames) {
        const TField *field = findField(name);
        if (!field || !field->isDataField())
            return false;
        keys << field->index();
    }
    for (const SortKey &key : order) {
        const TField *field = this->field(key.field);
        if (!field || !field->isDataField())
            return false;
        // A server sorts texts by its collation, which only it knows.
        const bool text =
            field->dataType() == FieldType::Text || field->dataType() == FieldType::Memo;
        if (text && dialect.engine() != SqlEngine::SQLite)
            return false;
    }

    // The statement restricted to the record, as a detail restricts its master's rows.
    const QString sql = selectStatement();
    QVariantList binds = selectBindValues();
    QStringList conditions;
    QVariantList typedKeys;
    for (int i = 0; i < keys.size(); ++i) {
        const TField &field = *d->fields[size_t(keys[i])];
        const QString column = u"orvex_record."_s + dialect.quoteIdentifier(field.fieldName());
        const QVariant value = ConvertFieldValue(field.def(), keyValues[i]);
        typedKeys << value;
        if (!value.isValid() || value.isNull()) {
            conditions << column + u" IS NULL"_s;
        } else {
            conditions << column + u"=?"_s;
            binds << dialect.toDatabase(field.dataType(), value);
        }
    }
    QSqlQuery query = connection.exec(u"SELECT * FROM ("_s + sql + u") orvex_record WHERE "_s +
                                          conditions.join(u" AND "_s),
                                      binds);
    // The outer statement gives the columns of the inner one, in their order.
    const int columnCount = query.record().count();
    for (const int column : d->columnOf) {
        if (column >= columnCount)
            return false;
    }
    std::vector<ColumnStore> read;
    const int found = d->readRows(query, sql, false, d->columnOf, read);
    if (found > 1)
        return false;

    // Where the record stands now: usually the current one, which the editor was opened on.
    int position = -1;
    const auto isRecord = [&](int physical) {
        for (int i = 0; i < keys.size(); ++i) {
            if (!d->columns[size_t(keys[i])].equals(physical, typedKeys[i]))
                return false;
        }
        return true;
    };
    if (d->current >= 0 && isRecord(d->order[size_t(d->current)]))
        position = d->current;
    else
        position = d->findRow(keys, typedKeys);

    if (found == 0) {
        if (position >= 0)
            d->order.erase(d->order.begin() + position);
        d->current = d->order.empty() ? -1 : 0;
        d->bof = true;
        d->eof = d->order.empty();
        if (position >= 0)
            d->notifyDataSet();
        d->afterScroll();
        return true;
    }

    int physical = position >= 0 ? d->order[size_t(position)] : -1;
    for (size_t f = 0; f < d->columns.size(); ++f) {
        if (d->fields[f]->kind() != FieldKind::Data)
            continue;
        const QVariant value = read[f].value(0);
        if (physical >= 0)
            d->columns[f].set(physical, value);
        else if (value.isValid())
            d->columns[f].append(value);
        else
            d->columns[f].appendNull();
    }
    if (physical < 0) {
        physical = d->columns.empty() ? 0 : d->columns.front().rowCount() - 1;
        for (size_t f = 0; f < d->columns.size(); ++f) {
            if (d->fields[f]->kind() != FieldKind::Data)
                d->columns[f].appendNull();
        }
    }
    d->calculate(physical);

    const RowOrder rows(d->columns, order, keys, dialect.engine() == SqlEngine::SQLite);
    const int count = int(d->order.size());
    bool stays = position >= 0;
    if (stays && !order.isEmpty()) {
        stays =
            (position == 0 || rows.bySort(d->order[size_t(position - 1)], physical) <= 0) &&
            (position == count - 1 || rows.bySort(physical, d->order[size_t(position + 1)]) <= 0);
    }
    if (stays) {
        d->current = position;
        d->bof = d->eof = false;
        d->notifyRow(position);
    } else {
        if (position >= 0)
            d->order.erase(d->order.begin() + position);
        auto place = d->order.end();
        if (!order.isEmpty())
            place = std::upper_bound(d->order.begin(), d->order.end(), physical,
                                     [&rows](int a, int b) { return rows(a, b) < 0; });
        const auto inserted = d->order.insert(place, physical);
        d->current = int(inserted - d->order.begin());
        d->bof = d->eof = false;
        d->notifyDataSet();
    }
    d->afterScroll();
    return true;
}
