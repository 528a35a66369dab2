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

bool Is(const TField &field, QLatin1StringView name) {
    return field.fieldName().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

TBankBrowser::TBankBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"BankBrowser"_s);
    setWindowTitle(u"Банки"_s);
    SetHelpContext(bankHelpContext);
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
