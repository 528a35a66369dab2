#include "framework/data/paramstore.h"

#include "common/errors.h"
#include "framework/data/connection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString valueText(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

} // namespace

ParamStore::ParamStore(TADOConnection &settings) : m_settings(&settings) {}

// The comparison runs here and not in SQL: engines fold letter case differently (the
// SQLite file folds only Latin letters), and the table holds a few hundred rows.
ParamStore::Row ParamStore::find(const QString &key) const {
    QSqlQuery query = m_settings->exec(u"SELECT NAME, VALUE FROM params"_s);
    Row row;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            row.found = true;
            row.name = name;
            row.value = query.value(1).toString();
            break;
        }
    }
    return row;
}

void ParamStore::SaveParam(const QString &key, const QVariant &value) {
    const QString text = valueText(value);
    const Row row = find(key);
    if (row.found)
        m_settings->exec(u"UPDATE params SET NAME = ?, VALUE = ? WHERE NAME = ?"_s,
                         {key, text, row.name});
    else
        m_settings->exec(u"INSERT INTO params (NAME, VALUE) VALUES (?, ?)"_s, {key, text});
}

int ParamStore::LoadIntParam(const QString &key, int defaultValue) const {
    const Row row = find(key);
    if (!row.found)
        return defaultValue;
    bool ok = false;
    const int result = row.value.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ConversionError(u"'%1' не является целым числом (параметр %2)"_s.arg(row.value, key));
    return result;
}

bool ParamStore::LoadBoolParam(const QString &key, bool defaultValue) const {
    const Row row = find(key);
    if (!row.found)
        return defaultValue;
    return !row.value.isEmpty() && u"TtYy"_s.contains(row.value.front());
}

QString ParamStore::LoadStrParam(const QString &key, const QString &defaultValue) const {
    const Row row = find(key);
    return row.found ? row.value : defaultValue;
}
