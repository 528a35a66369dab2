#include "references/purposebrowser.h"

#include "common/textutil.h"
#include "framework/data/datasource.h"
#include "framework/data/field.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "references/codelistbrowsers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int purposeHelpContext = 50;

FieldDefs PurposeFieldDefs() {
    FieldDefs defs;
    auto add = [&defs](const QString &name, FieldType type, int size, const QString &label) {
        return &AddFieldDef(defs, name, type, size, label);
    };
    add(u"ND"_s, FieldType::Int16, 0, u"Номер док-та"_s);
    add(u"DD"_s, FieldType::Date, 0, u"Дата"_s)->displayFormat = u"dd/mm/yyyy"_s;
    add(u"PURPOSE"_s, FieldType::Text, 255, u"Назначение платежа"_s)->kind = FieldKind::Calculated;
    // Shown through PURPOSE, on one line.
    add(u"NKOR"_s, FieldType::Memo, 0, u"NKOR"_s)->visible = false;
    return defs;
}

} // namespace

TPurposeBrowser::TPurposeBrowser(QWidget *parent) : TADOBrowser(parent), qrPurpose(this) {
    setObjectName(u"PurposeBrowser"_s);
    setWindowTitle(u"Выбор назначения платежа"_s);
    SetHelpContext(purposeHelpContext);
    qrPurpose.setObjectName(u"qrPurpose"_s);
    qrPurpose.setSQL({u"SELECT ND, DD, NKOR"_s, u"FROM RKCDOF"_s});
    qrPurpose.setFieldDefs(PurposeFieldDefs());
    qrPurpose.setReadOnly(true);
    qrPurpose.OnBuildSQL = [this](TADOExtQuery &query) {
        qrPurposeBuildSQL(query);
    };
    qrPurpose.OnCalcFields = [this](TDataSet &dataSet) {
        qrPurposeCalcFields(dataSet);
    };
}

void TPurposeBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    qrPurpose.setConnection(&MainData().Connection());
    MainSource()->setDataSet(&qrPurpose);
}

void TPurposeBrowser::qrPurposeBuildSQL(TADOExtQuery &query) {
    // Only a chooser of a document narrows the list.
    TField *target = SelectField();
    if (!target)
        return;
    const TDataSet &document = target->dataSet();
    const TField *payer = document.findField(u"INNMFKB"_s);
    const TField *receiver = document.findField(u"INNMF"_s);
    if (!payer || !receiver)
        return;
    const SqlDialect &dialect = MainData().Connection().dialect();
    auto condition = [&dialect](const QString &column, const TField &inn) {
        const QString value = inn.asString();
        return value.isEmpty() ? QString()
                               : u"("_s + column + u"="_s + dialect.textLiteral(value) + u")"_s;
    };
    query.setExtWhere(JoinNonEmpty(condition(u"INNMFKB"_s, *payer),
                                   condition(u"INNMF"_s, *receiver), u" AND "_s));
}

void TPurposeBrowser::qrPurposeCalcFields(TDataSet &dataSet) {
    const QString purpose = dataSet.fieldByName(u"NKOR"_s).asString();
    dataSet.fieldByName(u"PURPOSE"_s)
        .setValue(ReplaceAll(ReplaceAll(purpose, u"\r"_s, u" "_s), u"\n"_s, u" "_s));
}

void TPurposeBrowser::DoOnSelect() {
    TField *target = SelectField();
    if (!target || !qrPurpose.active() || qrPurpose.isEmpty())
        return;
    EnsureEditing(target->dataSet());
    target->setValue(qrPurpose.fieldByName(u"NKOR"_s).value());
}
