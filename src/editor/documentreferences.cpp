#include "editor/documentreferences.h"

#include "framework/data/field.h"
#include "payment/orvexmaindata.h"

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
    return references;
}

DocumentValues DocumentValuesOf(const QVariantMap &document) {
    DocumentValues values;
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        values.set(it.key(), it.value());
    return values;
}
