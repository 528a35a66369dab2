#include "references/constform.h"

#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/ui/adomainform.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/errorhandler.h"
#include "payment/orvexdocument.h"
#include "payment/orvexmaindata.h"
#include "references/codelistbrowsers.h"

#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

constexpr int constHelpContext = 60;

struct ConstControl {
    enum Kind { CheckBox, Edit, PenWidth } kind;
    const char *name;
    const char *label; // the label's component name, for the edits
    const char16_t *caption;
    const char *field;
};

// The controls top to bottom.
const ConstControl controls[] = {
    {ConstControl::CheckBox, "cbFillBIC", "", u"заполнять БИК по образцу", "FILLBIC"},
    {ConstControl::Edit, "deDefaultBIC", "Label1", u"Образец заполнения БИК", "DEFAULTBIC"},
    {ConstControl::CheckBox, "cbPlaceNewLine", "", u"местонахождение банка с новой строки",
     "DEVIDEBANKPLACE"},
    {ConstControl::Edit, "deBankPlaceDevider", "Label2", u"Разделитель банк - местонахождение",
     "BANKPLACEDEVIDER"},
    {ConstControl::CheckBox, "cbFarElectronical", "", u"междугородние платежи - электронно",
     "FARELECTRONICAL"},
    {ConstControl::PenWidth, "edPenWidth", "Label3", u"Толщина линий в печатных формах", ""},
    {ConstControl::Edit, "deNDS0", "Label5", u"Текст при НДС=0", "NDS0"},
    {ConstControl::Edit, "deNDSnot0", "Label4", u"Текст при НДС<>0", "NDSNOT0"},
};

} // namespace

QString TConstForm::PenWidthParam() {
    return ::PenWidthParam();
}

TConstForm::TConstForm(QWidget *parent) : TADOEditor(parent) {
    setObjectName(u"ConstForm"_s);
    setWindowTitle(u"Константы"_s);
    SetHelpContext(constHelpContext);

    auto *layout = new QGridLayout(Fields());
    int row = 0;
    for (const ConstControl &c : controls) {
        const QString caption = QString::fromUtf16(c.caption);
        const QString name = QString::fromLatin1(c.name);
        if (c.kind == ConstControl::CheckBox) {
            auto *box = new TDBCheckBox(Fields());
            box->setObjectName(name);
            box->setText(caption);
            box->setDataSource(MainSource());
            box->setDataField(QString::fromLatin1(c.field));
            box->setValueChecked(u"True"_s);
            box->setValueUnchecked(u"False"_s);
            layout->addWidget(box, row++, 0, 1, 2);
            m_checkBoxes.append(box);
            continue;
        }
        auto *label = new QLabel(caption, Fields());
        label->setObjectName(QString::fromLatin1(c.label));
        QWidget *control;
        if (c.kind == ConstControl::PenWidth) {
            m_edPenWidth = new QSpinBox(Fields());
            m_edPenWidth->setRange(0, 20);
            control = m_edPenWidth;
        } else {
            auto *edit = new TDBEditBS(Fields());
            edit->setDataSource(MainSource());
            edit->setDataField(QString::fromLatin1(c.field));
            m_edits.append(edit);
            control = edit;
        }
        control->setObjectName(name);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row++, 1);
    }
    layout->setRowStretch(row, 1);
}

void TConstForm::CreateDataModule() {
    TADOEditor::CreateDataModule();
    MainSource()->setDataSet(&MainData().qrConst);
}

void TConstForm::FormClose() {
    if (TDataSet *ds = MainDataSet(); ds && ds->active() && ds->isEditing())
        ds->cancel();
    TADOEditor::FormClose();
}

void TConstForm::OpenRecord(const QString &where) {
    if (TDataSet *ds = MainDataSet(); ds && ds->active() && ds->isEditing()) {
        show();
        if (mdiArea())
            mdiArea()->setActiveSubWindow(this);
        return;
    }
    TADOEditor::OpenRecord(where);
}

void TConstForm::showEvent(QShowEvent *event) {
    TADOEditor::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TConstForm::FormShow() {
    if (MainForm())
        m_edPenWidth->setValue(MainForm()->LoadIntParam(PenWidthParam(), 1));
}

void TConstForm::SaveRecord() {
    // A failed save of the row stores no width either: it waits for the next save.
    TADOEditor::SaveRecord();
    if (MainForm())
        MainForm()->SaveParam(PenWidthParam(), m_edPenWidth->text());
}
