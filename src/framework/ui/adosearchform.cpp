#include "framework/ui/adosearchform.h"

#include "framework/data/dataset.h"
#include "framework/data/gridsearch.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString anyField = u"<любое поле>"_s;
}

TADOSearchForm::TADOSearchForm(QWidget *parent) : QDialog(parent) {
    setObjectName(u"ADOSearchForm"_s);
    setWindowTitle(u"Поиск"_s);

    auto *conditions = new QGroupBox(u"Условия поиска"_s, this);
    Field1 = new QComboBox(conditions);
    Field1->setObjectName(u"Field1"_s);
    Field1->setEditable(true);
    Field1->setInsertPolicy(QComboBox::NoInsert);
    Action1 = new QComboBox(conditions);
    Action1->setObjectName(u"Action1"_s);
    Action1->addItems(SearchRelationCaptions());
    Value1 = new QComboBox(conditions);
    Value1->setObjectName(u"Value1"_s);
    Value1->setEditable(true);
    Value1->setInsertPolicy(QComboBox::NoInsert);
    Value1->setMinimumWidth(220);
    cbRegister = new QCheckBox(u"учитывать регистр символов"_s, conditions);
    cbRegister->setObjectName(u"cbRegister"_s);
    auto *lbFieldCaption = new QLabel(u"Поле"_s, conditions);
    lbFieldCaption->setBuddy(Field1);
    auto *lbValueCaption = new QLabel(u"Значение"_s, conditions);
    lbValueCaption->setBuddy(Value1);
    auto *conditionsLayout = new QGridLayout(conditions);
    conditionsLayout->addWidget(lbFieldCaption, 0, 0);
    conditionsLayout->addWidget(Field1, 1, 0);
    conditionsLayout->addWidget(Action1, 1, 1);
    conditionsLayout->addWidget(lbValueCaption, 0, 2);
    conditionsLayout->addWidget(Value1, 1, 2);
    conditionsLayout->addWidget(cbRegister, 2, 0, 1, 3);

    auto *result = new QGroupBox(u"Результат"_s, this);
    lbField = new QLabel(result);
    lbField->setObjectName(u"lbField"_s);
    lbResult = new QLabel(result);
    lbResult->setObjectName(u"lbResult"_s);
    lbResult->setWordWrap(true);
    QFont bold = lbResult->font();
    bold.setBold(true);
    lbResult->setFont(bold);
    lbResult->setTextFormat(Qt::PlainText);
    lbField->setTextFormat(Qt::PlainText);
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->addWidget(lbField);
    resultLayout->addWidget(lbResult);
    resultLayout->addStretch();
    result->setMinimumHeight(90);

    Button1 = new QPushButton(u"Найти &далее"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    CancelButton = new QPushButton(u"Закрыть"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    CancelButton->setAutoDefault(false);
    HelpButton = new QPushButton(u"&Справка"_s, this);
    HelpButton->setObjectName(u"HelpButton"_s);
    HelpButton->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(conditions);
    left->addWidget(result);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in a box searches at once. The boxes' inline completion would take the
    // first Enter when the text is selected (as it is when the dialog comes up again).
    for (QComboBox *box : {Field1, Value1}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    connect(Button1, &QPushButton::clicked, this, Guard([this] { Button1Click(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TADOSearchForm::FormHelp);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TADOSearchForm::FormHelp);
}

void TADOSearchForm::ReadData(TExtDBGrid *grid) {
    m_grid = grid;
    Action1->setCurrentIndex(int(SearchRelationCaptions().indexOf(u"содержит"_s)));
    Field1->clear();
    Field1->addItem(anyField);
    if (TDataSet *ds = grid ? grid->DataSet() : nullptr) {
        for (const TField *field : ds->fields())
            Field1->addItem(field->displayLabel());
    }
    Field1->setCurrentIndex(0);
}

void TADOSearchForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

bool TADOSearchForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            Button1->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TADOSearchForm::FormShow() {
    lbField->clear();
    lbResult->clear();
}

void TADOSearchForm::FormActivate() {
    if (!Field1->currentText().isEmpty())
        Value1->setFocus();
    else
        Field1->setFocus();
    m_fieldIndex = 0;
    if (m_grid) {
        if (const TField *field = m_grid->SelectedField())
            m_fieldIndex = field->index();
    }
}

void TADOSearchForm::Button1Click() {
    TDataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    if (!ds)
        return;
    if (ds->isEditing())
        ds->post();
    const QString text = Value1->currentText();
    if (Value1->findText(text, Qt::MatchFixedString) < 0) {
        Value1->addItem(text);
        Value1->setCurrentText(text);
    }
    // "<любое поле>" is the first item, however its letters were typed.
    FindNext(Field1->findText(Field1->currentText(), Qt::MatchFixedString) == 0);
}

void TADOSearchForm::FindNext(bool allFields) {
    TDataSet *ds = m_grid ? m_grid->DataSet() : nullptr;
    const int item = Field1->findText(Field1->currentText(), Qt::MatchFixedString);
    if (!ds || item < 0) {
        ShowText(u"Неверное условие поиска"_s);
        return;
    }
    Field1->setCurrentIndex(item);
    const bool matchCase = cbRegister->isChecked();
    const int relation = int(SearchRelationCaptions().indexOf(Action1->currentText()));
    if (!allFields)
        m_fieldIndex = item - 1;
    std::optional<SearchHit> hit;
    if (ds->active()) {
        ds->disableControls();
        try {
            hit = FindNextCell(*ds, ds->currentRow(), m_fieldIndex, allFields, relation,
                               Value1->currentText(), matchCase);
            if (hit)
                ds->setRecNo(hit->row + 1);
        } catch (...) {
            ds->enableControls();
            throw;
        }
        ds->enableControls();
    }
    if (hit) {
        m_fieldIndex = hit->field;
        const TField *field = ds->field(hit->field);
        lbField->setText(field->displayLabel() + u":"_s);
        lbResult->setText(ds->cellText(hit->row, hit->field)); // as the list shows it
    } else {
        lbField->clear();
        lbResult->setText(u"<значение не найдено>"_s);
    }
}

void TADOSearchForm::FormHelp() {
    if (MainForm())
        MainForm()->GetHelp(3);
}
