#include "payment/orvexdocument.h"

#include "framework/data/connection.h"
#include "framework/data/extquery.h"
#include "framework/data/field.h"
#include "framework/data/paramstore.h"
#include "payment/orvexdata.h"
#include "payment/schema.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 constantsRow = 1;

QVariantMap CurrentRecord(const TDataSet &dataSet) {
    QVariantMap values;
    if (dataSet.isEmpty())
        return values;
    for (const TField *field : dataSet.fields())
        values.insert(field->fieldName(), field->value());
    return values;
}

} // namespace

std::optional<qint64> ParseDocumentKey(const QString &text) {
    bool ok = false;
    const qint64 key = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(key) : std::nullopt;
}

QString BadDocumentKeyMessage(const QString &text) {
    return u"Неверный код документа «%1»: код документа — целое число."_s.arg(text);
}

QString MissingDocumentMessage(qint64 key, const QString &databasePath) {
    return u"Документ с кодом %1 не найден в базе данных «%2»."_s.arg(QString::number(key),
                                                                      databasePath);
}

QVariantMap ReadOrvexConstants(TADOConnection &connection) {
    TADOExtQuery query;
    query.setConnection(&connection);
    query.setSQL({u"SELECT *"_s, u"FROM CONST"_s,
                  u"WHERE CONST_ID="_s + connection.dialect().integerLiteral(constantsRow)});
    query.setFieldDefs(schemaFieldDefs(u"CONST"_s));
    query.open();
    return CurrentRecord(query);
}

OrvexDocument DocumentOfRecord(const TDataSet &documents, TADOConnection &connection) {
    return {CurrentRecord(documents), ReadOrvexConstants(connection)};
}

std::optional<OrvexDocument> ReadOrvexDocument(TADOConnection &connection, qint64 key) {
    TOrvexData module(connection);
    TADOExtQuery &query = module.MainQuery();
    query.ParseSQL();
    query.setExtWhere(u"ORVEX_ID="_s + connection.dialect().integerLiteral(key));
    query.BuildSQL();
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    return DocumentOfRecord(query, connection);
}

QString PenWidthParam() {
    return u"Orvex.Shape.Pen.Width"_s;
}

std::optional<int> ReadPenWidth(const ParamStore &params) {
    if (!params.find(PenWidthParam()).found)
        return std::nullopt;
    return params.LoadIntParam(PenWidthParam(), 0);
}
