#include "editor/documentreferences.h"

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

CheckReferences CheckReferencesOf(TOrvexMainData &data) {
    CheckReferences references;
    references.taxBases = CodesOf(data.qrTaxBase);
    references.taxTypes = CodesOf(data.qrTaxType);
    OpenIfClosed(data.qrConst);
    auto constant = [&data](const QString &name) {
        return data.qrConst.lookup(u"CONST_ID"_s, {1}, name).toString();
    };
    references.vatTexts = {constant(u"NDS0"_s), constant(u"NDSNOT0"_s)};

    // The directory itself, not the bank list's rows (a view filter may hide a bank);
    // each BIC is read once per set of references.
    // An empty directory (none imported yet) is not consulted.
    TADOConnection *connection = &data.Connection();
    QSqlQuery count = connection->exec(u"SELECT COUNT(*) FROM BNKSEEK"_s);
    if (!count.next() || count.value(0).toLongLong() == 0)
        return references;
    auto known = std::make_shared<QHash<QString, BankState>>();
    references.bankState = [known, connection](const QString &bic) {
        const auto cached = known->constFind(bic);
        if (cached != known->constEnd())
            return *cached;
        BankState state;
        QSqlQuery query =
            connection->exec(u"SELECT REAL, DATE_CH FROM BNKSEEK WHERE NEWNUM=?"_s, {bic});
        if (query.next()) {
            state.found = true;
            state.restriction = query.value(0).toString().trimmed();
            const QVariant since =
                connection->dialect().fromDatabase(FieldType::Date, query.value(1));
            state.since = since.toDateTime().date();
        }
        known->insert(bic, state);
        return state;
    };
    return references;
}

DocumentValues DocumentValuesOf(const QVariantMap &document) {
    DocumentValues values;
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        values.set(it.key(), it.value());
    return values;
}
