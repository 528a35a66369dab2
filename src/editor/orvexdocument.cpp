#include "editor/orvexdocument.h"

#include "common/errors.h"
#include "framework/data/field.h"
#include "framework/ui/adomainform.h"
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

VatTexts VatTextsOf(TOrvexMainData &data) {
    OpenIfClosed(data.qrConst);
    auto constant = [&data](const QString &name) {
        return data.qrConst.lookup(u"CONST_ID"_s, {1}, name).toString();
    };
    return {constant(u"NDS0"_s), constant(u"NDSNOT0"_s)};
}

CheckReferences CheckReferencesOf(TOrvexMainData &data) {
    CheckReferences references;
    references.taxBases = CodesOf(data.qrTaxBase);
    references.taxTypes = CodesOf(data.qrTaxType);
    references.vatTexts = VatTextsOf(data);
    return references;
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

TOrvexMainData &OrvexMainDataOf() {
    auto *data =
        MainForm() ? qobject_cast<TOrvexMainData *>(MainForm()->MainDataModule()) : nullptr;
    if (!data)
        throw OrvexError(u"База данных не открыта."_s);
    return *data;
}
