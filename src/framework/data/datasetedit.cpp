#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/datasetprivate.h"
#include "framework/data/datasource.h"

using namespace Qt::StringLiterals;

namespace {

QString tableMessage(const QString &what, const QString &table, const QString &text) {
    return u"%1 в таблице %2. %3"_s.arg(what, table, text);
}

} // namespace

void TDataSetData::beginEdit(DataSetState editState) {
    editValues.clear();
    const int row = editState == DataSetState::Edit ? physicalCurrent() : -1;
    for (size_t i = 0; i < fields.size(); ++i)
        editValues << (row >= 0 && fields[i]->kind() != FieldKind::Lookup && !formulaOf[i]
                           ? storedValue(row, int(i))
                           : QVariant());
    changed.assign(fields.size(), false);
    modified = false;
    setState(editState);
}

void TDataSetData::endEdit() {
    editValues.clear();
    changed.clear();
    modified = false;
    setState(DataSetState::Browse);
}

void TDataSetData::startNewRecord(bool atEnd) {
    checkWritable();
    PostIfEditing(q);
    const int position = atEnd ? int(order.size()) : std::max(current, 0);
    insertReturn = current;
    const int row = columns.empty() ? 0 : columns.front().rowCount();
    for (ColumnStore &column : columns)
        column.appendNull();
    order.insert(order.begin() + position, row);
    current = position;
    eof = bof = false;
    beginEdit(DataSetState::Insert);
    notifyDataSet();
    try {
        q.doNewRecord();
    } catch (...) {
        q.cancel();
        throw;
    }
    // What the new-record handler set (a drawn key, defaults) is no change of the user's:
    // a new row nobody touched may still be dropped on leaving it.
    modified = false;
}

QStringList TDataSetData::writeKeys(const QString &table, const QString &refusal) const {
    QStringList keys = q.keyFieldNames();
    if (keys.isEmpty())
        keys = connection->primaryKey(table);
    if (keys.isEmpty())
        throw DatabaseError(u"У таблицы %1 нет ключевых полей: %2."_s.arg(table, refusal));
    return keys;
}

void TDataSetData::takeAssignedKey(TADOConnection &connection, const QString &table,
                                   const QVariant &assigned) {
    if (!assigned.isValid() || assigned.isNull())
        return;
    const QStringList keys = connection.primaryKey(table);
    if (keys.size() != 1)
        return;
    const TField *field = q.findField(keys.first());
    if (!field || !field->isDataField() ||
        (field->dataType() != FieldType::Int32 && field->dataType() != FieldType::Int16))
        return;
    QVariant &value = editValues[field->index()];
    if (!value.isValid() || value.isNull())
        value = assigned;
}

QString TDataSetData::keyCondition(const QStringList &keys, int physicalRow,
                                   QVariantList &values) const {
    const SqlDialect &dialect = connection->dialect();
    QStringList conditions;
    for (const QString &key : keys) {
        const TField &field = q.fieldByName(key);
        const QVariant original = storedValue(physicalRow, field.index());
        const QString column =
            dialect.quoteIdentifier(tableColumns.value(key.toUpper(), field.fieldName()));
        if (original.isValid()) {
            conditions << column + u"=?"_s;
            values << dialect.toDatabase(field.dataType(), original);
        } else {
            conditions << column + u" IS NULL"_s;
        }
    }
    return conditions.join(u" AND "_s);
}

void TDataSet::insert() {
    d->startNewRecord(false);
}

void TDataSet::append() {
    d->startNewRecord(true);
}

void TDataSet::doNewRecord() {
    if (d->master && d->master->dataSet()) {
        TDataSet &master = *d->master->dataSet();
        for (int i = 0; i < d->linkFields.size(); ++i) {
            TField *target = findField(d->linkFields[i]);
            TField *source = master.findField(d->masterFields.value(i));
            if (target && source)
                assignFieldValue(*target, source->value());
        }
    }
    if (OnNewRecord)
        OnNewRecord(*this);
}

void TDataSet::edit() {
    if (isEditing())
        return;
    d->checkWritable();
    if (d->order.empty()) {
        insert();
        return;
    }
    d->beginEdit(DataSetState::Edit);
}

void TDataSet::post() {
    if (!isEditing())
        return;
    emit updatingRecord();
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = d->state == DataSetState::Insert;
    const int row = d->physicalCurrent();
    QString written;
    if (inserting || d->modified) {
        TADOConnection &connection = *d->connection;
        const SqlDialect &dialect = connection.dialect();
        const QString table = mainTableName();
        if (table.isEmpty())
            throw DatabaseError(u"Набор данных не связан с таблицей: запись сохранить нельзя."_s);
        if (d->writeTable != table) {
            d->tableColumns.clear();
            for (const QString &column : connection.columns(table))
                d->tableColumns.insert(column.toUpper(), column);
            if (d->tableColumns.isEmpty())
                throw DatabaseError(u"Таблица %1 не найдена в базе данных."_s.arg(table));
            d->writeTable = table;
        }
        // Only data fields that are columns of the table are written, every value bound.
        QStringList columns;
        QVariantList values;
        // An update also finds the row only while each column it changes still holds
        // what was read: a row another program changed since then is not overwritten.
        QStringList unchanged;
        QVariantList originals;
        for (size_t i = 0; i < d->fields.size(); ++i) {
            const TField &field = *d->fields[i];
            const auto column = d->tableColumns.constFind(field.fieldName().toUpper());
            if (!field.isDataField() || column == d->tableColumns.constEnd())
                continue;
            const QVariant &value = d->editValues[int(i)];
            if (inserting ? !value.isValid() : !d->changed[i])
                continue;
            columns << dialect.quoteIdentifier(*column);
            values << dialect.toDatabase(field.dataType(), value);
            // A logical value may be stored in another spelling than the one bound
            // ("True", -1 in older files), so it cannot be matched by its value.
            if (inserting || field.dataType() == FieldType::Bool)
                continue;
            const QVariant original = d->storedValue(row, int(i));
            if (original.isValid()) {
                unchanged << dialect.quoteIdentifier(*column) + u"=?"_s;
                originals << dialect.toDatabase(field.dataType(), original);
            } else {
                unchanged << dialect.quoteIdentifier(*column) + u" IS NULL"_s;
            }
        }
        QString sql;
        if (inserting) {
            sql = u"INSERT INTO "_s + dialect.quoteIdentifier(table);
            if (columns.isEmpty())
                sql += u" DEFAULT VALUES"_s;
            else
                sql += u" ("_s + columns.join(u", "_s) + u") VALUES ("_s +
                       QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
        } else if (!columns.isEmpty()) {
            QString where =
                d->keyCondition(d->writeKeys(table, u"запись сохранить нельзя"_s), row, values);
            if (!unchanged.isEmpty()) {
                where += u" AND "_s + unchanged.join(u" AND "_s);
                values << originals;
            }
            sql = u"UPDATE "_s + dialect.quoteIdentifier(table) + u" SET "_s +
                  columns.join(u"=?, "_s) + u"=? WHERE "_s + where;
        }
        if (!sql.isEmpty()) {
            QSqlQuery query;
            try {
                query = connection.exec(sql, values);
            } catch (const DatabaseError &error) {
                throw DatabaseError(tableMessage(u"Запись не сохранена"_s, table, error.message()));
            }
            // Only SQLite numbers a row by itself; asking a server that drew no sequence
            // value would fail, and on PostgreSQL end the transaction with it.
            if (inserting && connection.dialect().engine() == SqlEngine::SQLite)
                d->takeAssignedKey(connection, table, query.lastInsertId());
            if (!inserting && query.numRowsAffected() == 0)
                throw DatabaseError(
                    u"Запись таблицы %1 не найдена: её изменила или удалила другая программа. "
                    "Обновите список и повторите изменение."_s.arg(table));
            written = table;
        }
    }
    for (size_t i = 0; i < d->fields.size(); ++i) {
        if (d->fields[i]->kind() != FieldKind::Lookup && !d->formulaOf[i])
            d->columns[i].set(row, d->editValues[int(i)]);
    }
    d->endEdit();
    d->calculate(row);
    d->notifyRow(d->current);
    d->notifyCurrent();
    if (AfterPost)
        AfterPost(*this);
    if (!written.isEmpty())
        d->connection->TableWritten(written, this);
}

void TDataSet::cancel() {
    if (!isEditing())
        return;
    if (d->state == DataSetState::Insert) {
        d->order.erase(d->order.begin() + d->current);
        const int count = int(d->order.size());
        d->current = count == 0 ? -1 : std::clamp(d->insertReturn, 0, count - 1);
        d->eof = d->bof = count == 0;
        d->endEdit();
        d->notifyDataSet();
    } else {
        d->endEdit();
        d->notifyCurrent();
    }
    if (AfterCancel)
        AfterCancel(*this);
}

void TDataSet::deleteRecord() {
    d->checkWritable();
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (d->order.empty())
        throw DatabaseError(u"Нет записи для удаления."_s);
    if (BeforeDelete)
        BeforeDelete(*this);
    TADOConnection &connection = *d->connection;
    const SqlDialect &dialect = connection.dialect();
    const QString table = mainTableName();
    if (table.isEmpty())
        throw DatabaseError(u"Набор данных не связан с таблицей: запись удалить нельзя."_s);
    QVariantList values;
    const QString where = d->keyCondition(d->writeKeys(table, u"запись удалить нельзя"_s),
                                          d->physicalCurrent(), values);
    try {
        connection.exec(u"DELETE FROM "_s + dialect.quoteIdentifier(table) + u" WHERE "_s + where,
                        values);
    } catch (const DatabaseError &error) {
        throw DatabaseError(tableMessage(u"Запись не удалена"_s, table, error.message()));
    }
    d->order.erase(d->order.begin() + d->current);
    const int count = int(d->order.size());
    d->current = count == 0 ? -1 : std::min(d->current, count - 1);
    d->eof = count == 0;
    d->bof = count == 0;
    d->notifyDataSet();
    if (AfterDelete)
        AfterDelete(*this);
    connection.TableWritten(table, this);
}

void TDataSet::assignFieldValue(TField &field, const QVariant &value) {
    if (!isEditing())
        throw DatabaseError(
            u"Набор данных не находится в режиме изменения: поле «%1» изменить нельзя."_s.arg(
                field.displayLabel()));
    const QVariant typed = ConvertFieldValue(field.def(), value);
    CheckFieldLimits(field.def(), typed);
    d->setRecordValue(field.index(), typed);
}

bool TDataSet::modified() const {
    return d->modified;
}

void TDataSet::setMasterSource(TDataSource *master, const QString &masterFields,
                               const QString &linkFields) {
    close();
    for (const auto &connection : std::as_const(d->masterConnections))
        disconnect(connection);
    d->masterConnections.clear();
    d->master = master;
    d->masterFields = SplitFieldNames(masterFields);
    d->linkFields = SplitFieldNames(linkFields);
    if (d->linkFields.isEmpty())
        d->linkFields = d->masterFields;
    if (!master)
        return;
    const auto follow = [this] {
        if (!active())
            return;
        PostIfEditing(*this);
        close();
        open();
    };
    const auto followField = [this, follow](TField *field) {
        if (field && d->masterFields.contains(field->fieldName(), Qt::CaseInsensitive))
            follow();
    };
    d->masterConnections << connect(master, &TDataSource::dataChanged, this,
                                    [follow, followField](TField *field) {
                                        if (field)
                                            followField(field);
                                        else
                                            follow();
                                    });
}

TDataSource *TDataSet::masterSource() const {
    return d->master;
}

void EnsureEditing(TDataSet &dataSet) {
    if (dataSet.isEditing())
        return;
    if (dataSet.isEmpty())
        dataSet.insert();
    else
        dataSet.edit();
}

void PostIfEditing(TDataSet &dataSet) {
    if (dataSet.isEditing())
        dataSet.post();
}

bool IsEditing(const TDataSet &dataSet) {
    return dataSet.isEditing();
}

void OpenIfClosed(TDataSet &dataSet) {
    if (!dataSet.active())
        dataSet.open();
}
