#include "editor/orvexdocument.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/field.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"

#include <QHash>
#include <QSqlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

CodeList CodesOf(TADOExtQuery &list) {
    OpenIfClosed(list);
    CodeList codes;
    const int code = list.fieldByName(u"CODE"_s).index();
    const int name = list.fieldByName(u"NAME"_s).index();
    for (int row = 0; row < list.recordCount(); ++row)
        codes.add(list.cellValue(row, code).toString(), list.cellValue(row, name).toString());
    return codes;
}

} // namespace

VatTexts VatTextsOf(TOrvexMainData &data) {
    OpenIfClosed(data.qrConst);
    auto constant = [&data](const QString &name) {
        return data.qrConst.lookup(u"CONST_ID"_s, {1}, name).toString();
    };
    return {constant(u"NDS0"_s), constant(u"NDSNOT0"_s)};
}

CheckReferences CodeReferencesOf(TOrvexMainData &data) {
    CheckReferences references;
    references.taxBases = CodesOf(data.qrTaxBase);
    references.taxTypes = CodesOf(data.qrTaxType);
    references.vatTexts = VatTextsOf(data);
    return references;
}

CheckReferences CheckReferencesOf(TOrvexMainData &data) {
    CheckReferences references = CodeReferencesOf(data);
    references.bankState = BankStatesOf(data);
    return references;
}

std::function<BankState(const QString &bic)> BankStatesOf(TOrvexMainData &data) {
    // The directory itself, not the bank list's rows (a view filter may hide a bank);
    // each BIC is read once per set of references. An empty directory (none imported
    // yet) is not consulted.
    TADOConnection *connection = &data.Connection();
    QSqlQuery count = connection->exec(u"SELECT COUNT(*) FROM BNKSEEK"_s);
    if (!count.next() || count.value(0).toLongLong() == 0)
        return {};
    auto known = std::make_shared<QHash<QString, BankState>>();
    return [known, connection](const QString &bic) {
        const auto cached = known->constFind(bic);
        if (cached != known->constEnd())
            return *cached;
        BankState state;
        QSqlQuery query = connection->exec(
            u"SELECT REAL, DATE_CH, PZN, URRS FROM BNKSEEK WHERE NEWNUM=?"_s, {bic});
        if (query.next()) {
            state.found = true;
            state.restriction = query.value(0).toString().trimmed();
            state.since = connection->dialect()
                              .fromDatabase(FieldType::Date, query.value(1))
                              .toDateTime()
                              .date();
            state.participant = query.value(2).toString().trimmed();
            state.urgentRestricted =
                connection->dialect().fromDatabase(FieldType::Bool, query.value(3)).toBool();
        }
        known->insert(bic, state);
        return state;
    };
}

DocumentValues DocumentValuesOf(const QVariantMap &document) {
    DocumentValues values;
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        values.set(it.key(), it.value());
    return values;
}

DocumentValues DocumentValuesOf(const BankDocument &document) {
    // The check's columns among the document's, found once.
    static const std::array<BankColumn, DocumentValues::ColumnCount> columns = [] {
        std::array<BankColumn, DocumentValues::ColumnCount> result{};
        for (int i = 0; i < DocumentValues::ColumnCount; ++i)
            result[size_t(i)] = BankColumnNamed(DocumentValues::columns()[i]).value();
        return result;
    }();
    DocumentValues values;
    for (int i = 0; i < DocumentValues::ColumnCount; ++i)
        values.setAt(i, document.value(columns[size_t(i)]));
    return values;
}

QVariantMap ConstantsOf(TOrvexMainData &data) {
    OpenIfClosed(data.qrConst);
    QVariantMap constants;
    for (const TField *field : data.qrConst.fields()) {
        const QVariant value = data.qrConst.lookup(u"CONST_ID"_s, {1}, field->fieldName());
        if (value.isValid())
            constants.insert(field->fieldName(), value);
    }
    return constants;
}

DocumentValues DocumentValuesOf(const TDataSet &document) {
    DocumentValues values;
    for (const QString &column : DocumentValues::columns()) {
        if (const TField *field = document.findField(column))
            values.set(column, field->value());
    }
    return values;
}

QVariantMap DocumentRecordOf(const TDataSet &document) {
    QVariantMap record;
    for (const TField *field : document.fields())
        record.insert(field->fieldName(), field->value());
    return record;
}

OrvexClientDocuments *FindOrvexClientDocuments(QObject *from) {
    for (QObject *object = from; object; object = object->parent())
        if (auto *list = dynamic_cast<OrvexClientDocuments *>(object))
            return list;
    return nullptr;
}
