#include "references/clientselect.h"

#include "editor/orvexchoosers.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/field.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "references/codelistbrowsers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chooserHelpContext = 50;

struct FieldPair {
    const char *from; // the chosen row's field
    const char *to;   // the document's field
};

const FieldPair payerFields[] = {{"INN", "INNMFKB"}, {"KPP", "KPPA"},  {"NAME", "NAMKL"},
                                 {"BIC", "MFKB"},    {"KSNP", "KRKB"}, {"BANK", "NAMMFKB"},
                                 {"ACCOUNT", "LSKL"}};
const FieldPair receiverFields[] = {{"INN", "INNMF"},    {"KPP", "KPPB"}, {"NAME", "NAMKOR"},
                                    {"BIC", "MF"},       {"KSNP", "KR"},  {"BANK", "NAMMF"},
                                    {"ACCOUNT", "LSKOR"}};
// The account choice by its target field.
const FieldPair payerBankFields[] = {
    {"BIC", "MFKB"}, {"KSNP", "KRKB"}, {"BANK", "NAMMFKB"}, {"ACCOUNT", "LSKL"}};
const FieldPair receiverBankFields[] = {
    {"BIC", "MF"}, {"KSNP", "KR"}, {"BANK", "NAMMF"}, {"ACCOUNT", "LSKOR"}};
const FieldPair payerAccountFields[] = {{"ACCOUNT", "LSKL"}};
const FieldPair receiverAccountFields[] = {{"ACCOUNT", "LSKOR"}};

// The designed columns of a chooser (a saved view of the user may choose others).
GridColumns Columns(std::initializer_list<const char *> fields) {
    GridColumns columns;
    for (const char *field : fields) {
        GridColumn column;
        column.fieldName = QString::fromLatin1(field);
        columns << column;
    }
    return columns;
}

bool Is(const TField &field, const char *name) {
    return field.fieldName().compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
}

template <size_t N>
void Copy(const TDataSet &row, TDataSet &document, const FieldPair (&pairs)[N]) {
    for (const FieldPair &pair : pairs)
        document.fieldByName(QString::fromLatin1(pair.to))
            .setValue(row.fieldByName(QString::fromLatin1(pair.from)).value());
}

} // namespace

OrvexChooserTarget *ChooserTargetOf(const TADOBrowser &chooser) {
    if (OrvexChooserTarget *target = FindOrvexChooserTarget(chooser.SelectOwner()))
        return target;
    TField *field = chooser.SelectField();
    return field ? FindOrvexChooserTarget(&field->dataSet()) : nullptr;
}

// --- TClnSelBrowser ---

TClnSelBrowser::TClnSelBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"ClnSelBrowser"_s);
    setWindowTitle(u"Выбор клиента"_s);
    SetHelpContext(chooserHelpContext);
    MainGrid()->setColumns(Columns({"NAME", "INN", "KPP", "ACCOUNT", "BIC", "BANK", "KSNP"}));
}

void TClnSelBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    MainSource()->setDataSet(&MainData().qrFullClient);
}

void TClnSelBrowser::LocateFirst() {
    TField *target = SelectField();
    TDataSet *list = MainGrid()->DataSet();
    if (!target || !list || !list->active())
        return;
    const TDataSet &document = target->dataSet();
    const char *accountField = Is(*target, "INNMFKB") ? "LSKL"
                               : Is(*target, "INNMF") ? "LSKOR"
                                                      : nullptr;
    if (!accountField)
        return;
    const QVariantList values{target->value(),
                              document.fieldByName(QString::fromLatin1(accountField)).value()};
    if (!list->locate(u"INN;ACCOUNT"_s, values))
        list->first();
}

void TClnSelBrowser::DoOnSelect() {
    TField *target = SelectField();
    TDataSet *list = MainGrid()->DataSet();
    if (!target || !list || !list->active() || list->isEmpty())
        return;
    const bool payer = Is(*target, "INNMFKB");
    if (!payer && !Is(*target, "INNMF"))
        return;
    TDataSet &document = target->dataSet();
    EnsureEditing(document);
    const QString inn = list->fieldByName(u"INN"_s).asString();
    if (OrvexChooserTarget *editor = ChooserTargetOf(*this)) {
        if (payer)
            editor->SetOldPayerINN(inn);
        else
            editor->SetOldReceiverINN(inn);
    }
    if (payer)
        Copy(*list, document, payerFields);
    else
        Copy(*list, document, receiverFields);
}

TClnSelBrowserA::TClnSelBrowserA(QWidget *parent) : TClnSelBrowser(parent) {
    setObjectName(u"ClnSelBrowserA"_s);
    setWindowTitle(u"Выбор плательщика"_s);
    resize(width(), 640);
}

TClnSelBrowserB::TClnSelBrowserB(QWidget *parent) : TClnSelBrowser(parent) {
    setObjectName(u"ClnSelBrowserB"_s);
    setWindowTitle(u"Выбор получателя"_s);
}

// --- TAccSelBrowser ---

TAccSelBrowser::TAccSelBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"AccSelBrowser"_s);
    setWindowTitle(u"Выбор счета"_s);
    SetHelpContext(chooserHelpContext);
    MainGrid()->setColumns(Columns({"ACCOUNT", "BIC", "BANK", "KSNP"}));
}

TAccSelBrowser *TAccSelBrowser::Open(const AccountChoice &choice) {
    if (!choice.targetField)
        return nullptr;
    auto *chooser = new TAccSelBrowser;
    if (!choice.caption.isEmpty())
        chooser->setWindowTitle(choice.caption);
    chooser->CreateSelect(&choice.targetField->dataSet(), choice.targetField);
    return chooser;
}

void TAccSelBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    TADOExtQuery &accounts = MainData().qrFullAcc;
    // The list composes its statement afresh (its saved view is added to it): it starts
    // from the design lines and keeps the look-up's condition, so that a text literal
    // of that condition is never read as a clause of the statement.
    if (!accounts.ExtWhere().isEmpty()) {
        const QString condition = accounts.ExtWhere();
        accounts.setSQL({u"SELECT *"_s, u"FROM FULLACCOUNT"_s});
        accounts.setExtWhere(condition);
    }
    MainSource()->setDataSet(&accounts);
}

void TAccSelBrowser::DoOnSelect() {
    TField *target = SelectField();
    TDataSet *list = MainGrid()->DataSet();
    if (!target || !list || !list->active() || list->isEmpty())
        return;
    TDataSet &document = target->dataSet();
    // The look-up put the document into editing; if the user has given up the change
    // since, nothing is written.
    if (!document.isEditing()) {
        ShowError(u"Документ уже не редактируется: выбранный счет не записан в него."_s);
        return;
    }
    OrvexChooserTarget *editor = ChooserTargetOf(*this);
    if (Is(*target, "MFKB")) {
        Copy(*list, document, payerBankFields);
        if (editor)
            editor->SetOldPayerINN(document.fieldByName(u"INNMFKB"_s).asString());
    } else if (Is(*target, "MF")) {
        Copy(*list, document, receiverBankFields);
        if (editor)
            editor->SetOldReceiverINN(document.fieldByName(u"INNMF"_s).asString());
    } else if (Is(*target, "LSKL")) {
        Copy(*list, document, payerAccountFields);
    } else if (Is(*target, "LSKOR")) {
        Copy(*list, document, receiverAccountFields);
    }
}
