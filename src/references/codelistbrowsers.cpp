#include "references/codelistbrowsers.h"

#include "common/errors.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/ui/adomainform.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int codeListHelpContext = 50;

template <class T> TCodeListBrowser *make(QWidget *parent) {
    return new T(parent);
}

const QList<CodeListDefinition> definitions = {
    {u"TVOBrowser", u"Виды операций", &TOrvexMainData::qrVO, &make<TVOBrowser>},
    {u"TVPBrowser", u"Виды платежей", &TOrvexMainData::qrVP, &make<TVPBrowser>},
    {u"TCBCBrowser", u"Коды бюджетной классификации", &TOrvexMainData::qrCBC, &make<TCBCBrowser>},
    {u"TOKATOBrowser", u"ОКАТО", &TOrvexMainData::qrOKATO, &make<TOKATOBrowser>},
    {u"TTaxPerBrowser", u"Налоговые периоды", &TOrvexMainData::qrTaxPeriod, &make<TTaxPerBrowser>},
    {u"TTaxBaseBrowser", u"Основания налогового платежа", &TOrvexMainData::qrTaxBase,
     &make<TTaxBaseBrowser>},
    {u"TPayOrdBrowser", u"Очередность платежа", &TOrvexMainData::qrPayOrd, &make<TPayOrdBrowser>},
    {u"TStatusBrowser", u"Статус составителя", &TOrvexMainData::qrTaxStatus, &make<TStatusBrowser>},
    {u"TTaxTypeBrowser", u"Типы налогового платежа", &TOrvexMainData::qrTaxType,
     &make<TTaxTypeBrowser>},
    {u"TTNPBrowser", u"Типы населенных пунктов", &TOrvexMainData::qrTNP, &make<TTNPBrowser>},
};

} // namespace

const QList<CodeListDefinition> &CodeListDefinitions() {
    return definitions;
}

const CodeListDefinition &CodeListDefinitionOf(QStringView className) {
    for (const CodeListDefinition &d : definitions) {
        if (d.className == className)
            return d;
    }
    throw OrvexError(u"Неизвестный справочник: "_s + className.toString());
}

TOrvexMainData &MainData() {
    auto *data =
        MainForm() ? qobject_cast<TOrvexMainData *>(MainForm()->MainDataModule()) : nullptr;
    if (!data)
        throw OrvexError(u"База данных не открыта."_s);
    return *data;
}

TCodeListBrowser::TCodeListBrowser(const CodeListDefinition &definition, QWidget *parent)
    : TADOBrowser(parent), m_definition(definition) {
    setObjectName(definition.className.mid(1).toString());
    setWindowTitle(definition.caption.toString());
    SetHelpContext(codeListHelpContext);
}

TCodeListBrowser *TCodeListBrowser::Create(QStringView className, QWidget *parent) {
    return CodeListDefinitionOf(className).create(parent);
}

void TCodeListBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    MainSource()->setDataSet(&(MainData().*m_definition.query));
}

TVPBrowser::TVPBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TVPBrowser"), parent) {}
TTNPBrowser::TTNPBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TTNPBrowser"), parent) {}
TStatusBrowser::TStatusBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TStatusBrowser"), parent) {}
TCBCBrowser::TCBCBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TCBCBrowser"), parent) {}
TOKATOBrowser::TOKATOBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TOKATOBrowser"), parent) {}
TTaxBaseBrowser::TTaxBaseBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TTaxBaseBrowser"), parent) {}
TTaxTypeBrowser::TTaxTypeBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TTaxTypeBrowser"), parent) {}
TTaxPerBrowser::TTaxPerBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TTaxPerBrowser"), parent) {}
TVOBrowser::TVOBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TVOBrowser"), parent) {}
TPayOrdBrowser::TPayOrdBrowser(QWidget *parent)
    : TCodeListBrowser(CodeListDefinitionOf(u"TPayOrdBrowser"), parent) {}

TCBCSelect::TCBCSelect(QWidget *parent) : TCBCBrowser(parent) {
    setObjectName(u"CBCSelect"_s);
}

void TCBCSelect::DoOnSelect() {
    TField *target = SelectField();
    TDataSet *ds = MainGrid()->DataSet();
    if (!target || !ds || ds->isEmpty())
        return;
    const QVariant code = ds->fieldByName(u"CODE"_s).value();
    EnsureEditing(target->dataSet());
    target->setValue(code);
}
