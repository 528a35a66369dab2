#include "references/bankbrowsers.h"

#include "editor/orvexchoosers.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/field.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "references/clientselect.h"
#include "references/codelistbrowsers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int bankHelpContext = 40;

struct BankColumn {
    const char *field;
    const char16_t *title;
};

// The directory as a person reads it: the BIC, the name and the place, the
// correspondent account, a restriction with its date; then the rest of the record.
// A column the table has beyond these follows under its own name.
const BankColumn bankColumns[] = {
    {"NEWNUM", u"БИК"},
    {"NAMEP", u"Наименование"},
    {"NNP", u"Населённый пункт"},
    {"KSNP", u"Корр. счёт"},
    {"REAL", u"Ограничение"},
    {"DATE_CH", u"Дата ограничения"},
    {"TNP", u"Тип нас. пункта"},
    {"IND", u"Индекс"},
    {"ADR", u"Адрес"},
    {"RGN", u"Регион"},
    {"PZN", u"Вид участника"},
    {"UER", u"Участие в эл. расчётах"},
    {"RKC", u"БИК РКЦ"},
    {"NAMEN", u"Наименование для поиска"},
    {"REGN", u"Рег. номер"},
    {"OKPO", u"ОКПО"},
    {"TELEF", u"Телефон"},
    {"SROK", u"Срок прохождения"},
    {"DATE_IN", u"Дата включения"},
    {"DT_IZM", u"Дата изменения"},
    {"DT_IZMR", u"Дата изменения реквизитов"},
    {"PERMFO", u"Прежний БИК"},
    {"NEWKS", u"Новый корр. счёт"},
    {"AT1", u"Телеграф 1"},
    {"AT2", u"Телеграф 2"},
    {"CKS", u"Номер ЦКС"},
    {"VKEY", u"Ключ записи"},
    {"VKEYDEL", u"Ключ удалённой записи"},
};

GridColumns BankListColumns() {
    GridColumns columns;
    for (const BankColumn &def : bankColumns) {
        GridColumn column;
        column.fieldName = QString::fromLatin1(def.field);
        column.titleCaption = QString::fromUtf16(def.title);
        columns << column;
    }
    return columns;
}

bool Is(const TField &field, QLatin1StringView name) {
    return field.fieldName().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

TBankBrowser::TBankBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"BankBrowser"_s);
    setWindowTitle(u"Банки"_s);
    SetHelpContext(bankHelpContext);
    MainGrid()->setLeadingColumns(BankListColumns());
}

void TBankBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    MainSource()->setDataSet(&MainData().qrBank);
}

TBankSelect::TBankSelect(QWidget *parent) : TBankBrowser(parent) {
    setObjectName(u"BankSelect"_s);
}

void TBankSelect::LocateFirst() {
    TField *target = SelectField();
    TDataSet *list = MainGrid()->DataSet();
    if (!target || !list || !list->active())
        return;
    if (target->isNull() || !list->locate(u"NEWNUM"_s, target->value()))
        list->first();
}

void TBankSelect::DoOnSelect() {
    TField *target = SelectField();
    TDataSet *list = MainGrid()->DataSet();
    if (!target || !list || !list->active() || list->isEmpty())
        return;
    EnsureEditing(target->dataSet());
    target->setValue(list->fieldByName(u"NEWNUM"_s).value());
    OrvexChooserTarget *editor = ChooserTargetOf(*this);
    if (!editor)
        return;
    if (Is(*target, "MFKB"_L1))
        editor->GetBankA();
    else if (Is(*target, "MF"_L1))
        editor->GetBankB();
}
