#include "editor/orvexform.h"

#include "common/errors.h"
#include "common/messagelist.h"
#include "editor/documentstatelabel.h"
#include "editor/orvexcontrols.h"
#include "editor/orvexdocument.h"
#include "editor/rules/vatline.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/paramstore.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/memodlg.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "print/form/printfill.h"
#include "print/printoutput.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TOrvexForm::PercentNDSParam = u"PercentNDS"_s;
const QString TOrvexForm::CopiesParam = u"Orvex.Copies"_s;

TOrvexMainData &OrvexMainDataOf() {
    auto *data =
        MainForm() ? qobject_cast<TOrvexMainData *>(MainForm()->MainDataModule()) : nullptr;
    if (!data)
        throw OrvexError(u"База данных не открыта."_s);
    return *data;
}

namespace {

const QString kCaption = u"Платежный документ"_s;
const QString kPenWidthParam = u"Orvex.Shape.Pen.Width"_s;
// The general VAT rate since 1 January 2026.
const QString kDefaultVatRate = u"22"_s;

bool IsCtrlEnter(const QKeyEvent *event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Focus that comes from another window or a popup is no entering or leaving a field.
bool validVatRate(const QString &text) {
    return !text.trimmed().isEmpty() && VatRateOf(text.trimmed()).has_value();
}

bool MovesWithinWindow(const QFocusEvent *event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

} // namespace

// What a field does when it is entered and left, and what double-click (and, where
// allowed, Ctrl+Enter) opens on it.
struct TOrvexForm::FieldGesture {
    QWidget *control = nullptr;
    std::function<void()> enter;
    std::function<void()> leave;
    std::function<void()> choose;
    bool ctrlEnter = false;
};

TOrvexForm::TOrvexForm(QObject *owner, QWidget *parent) : TADOEditor(parent), m_owner(owner) {
    setObjectName(u"OrvexForm"_s);
    setWindowTitle(kCaption);
    SetHelpContext(150);
    buildControls();
    buildLists();
    buildMenu();
    setUpGestures();
    setFocusOrder();
    resize(760, 600);

    connect(MainSource(), &TDataSource::dataChanged, this,
            [this](TField *field) { Guarded([this, field] { fieldChanged(field); }); });
    connect(MainSource(), &TDataSource::stateChanged, this,
            [this] { Guarded([this] { Check(); }); });
    Image(2)->installEventFilter(this);
    Image(2)->setCursor(Qt::PointingHandCursor);
    // The list closes its editors (asking about unsaved changes) before it goes; when
    // it is destroyed at shutdown, its editors go with it.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] {
            if (!IsDestroyed())
                Destroy();
        });
}

TOrvexForm::~TOrvexForm() {
    // The controls and the data module go after this part of the window: nothing they
    // send on their way may reach it any more.
    for (QObject *child : findChildren<QObject *>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    m_gestures.clear();
    qDeleteAll(m_gestureList);
    m_data = nullptr;
}

// --- construction ---

void TOrvexForm::buildControls() {
    QWidget *fields = Fields();
    // A data-aware control of the given kind bound to a column of the document.
    auto bound = [this]<class Control>(const QString &name, const QString &column,
                                       QWidget *parent) {
        auto *control = new Control(parent);
        control->setObjectName(name);
        control->setDataSource(MainSource());
        control->setDataField(column);
        return control;
    };
    auto edit = [&bound](const QString &name, const QString &column, QWidget *parent) {
        return bound.operator()<TDBEditBS>(name, column, parent);
    };
    auto dateEdit = [&bound](const QString &name, const QString &column, QWidget *parent) {
        return bound.operator()<TDBDateEdit>(name, column, parent);
    };
    auto memo = [&bound](const QString &name, const QString &column, QWidget *parent) {
        return bound.operator()<TDBMemo>(name, column, parent);
    };
    // A label with its control as buddy, so Alt+letter and a click on it reach the field.
    auto place = [](QGridLayout *grid, const QString &text, QWidget *control, int row, int column,
                    int span = 1) {
        auto *label = new QLabel(text, control->parentWidget());
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1, 1, span);
    };
    auto group = [fields](const QString &name, const QString &title) {
        auto *box = new QGroupBox(title, fields);
        box->setObjectName(name);
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(3);
        return std::pair{box, grid};
    };

    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // The two parties, alike.
    struct Party {
        QGroupBox **box;
        const char16_t *boxName;
        const char16_t *title;
        const char16_t *nameLabel;
        const char16_t *bankLabel;
        const char16_t *columns[7]; // INN, KPP, name, BIC, bank name, corr account, account
        TDBEditBS **controls[7];
    };
    const Party parties[] = {
        {&gbPayer,
         u"gbPayer",
         u" Дебет (Плательщик) ",
         u"Наименование плательщика",
         u"Банк плательщика",
         {u"INNMFKB", u"KPPA", u"NAMKL", u"MFKB", u"NAMMFKB", u"KRKB", u"LSKL"},
         {&deINNMFKB, &deKPPA, &deNAMKL, &deMFKB, &deNAMMFKB, &deKRKB, &deLSKL}},
        {&gbReceiver,
         u"gbReceiver",
         u" Кредит (Получатель) ",
         u"Наименование получателя",
         u"Банк получателя",
         {u"INNMF", u"KPPB", u"NAMKOR", u"MF", u"NAMMF", u"KR", u"LSKOR"},
         {&deINNMF, &deKPPB, &deNAMKOR, &deMF, &deNAMMF, &deKR, &deLSKOR}},
    };
    for (const Party &party : parties) {
        auto [box, grid] =
            group(QString::fromUtf16(party.boxName), QString::fromUtf16(party.title));
        *party.box = box;
        for (int i = 0; i < 7; ++i) {
            const QString column = QString::fromUtf16(party.columns[i]);
            *party.controls[i] = edit(u"de"_s + column, column, box);
        }
        TDBEditBS **c[7];
        for (int i = 0; i < 7; ++i)
            c[i] = party.controls[i];
        place(grid, u"ИНН"_s, *c[0], 0, 0);
        place(grid, u"КПП"_s, *c[1], 0, 2);
        place(grid, QString::fromUtf16(party.nameLabel), *c[2], 0, 4);
        place(grid, u"БИК"_s, *c[3], 1, 0);
        place(grid, QString::fromUtf16(party.bankLabel), *c[4], 1, 2, 3);
        place(grid, u"Корр. счет"_s, *c[5], 2, 0, 3);
        place(grid, u"Расч. счет"_s, *c[6], 2, 4);
        (*c[0])->setFixedWidth(110);
        (*c[1])->setFixedWidth(85);
        (*c[2])->setMinimumWidth(220);
        (*c[3])->setFixedWidth(110);
        (*c[5])->setMinimumWidth(180);
        (*c[6])->setMinimumWidth(180);
        grid->setColumnStretch(5, 1);
        layout->addWidget(box);
    }

    auto [payment, paymentGrid] = group(u"gbPayment"_s, u" Платеж "_s);
    gbPayment = payment;
    deDD = dateEdit(u"deDD"_s, u"DD"_s, payment);
    deND = edit(u"deND"_s, u"ND"_s, payment);
    deSU = edit(u"deSU"_s, u"SU"_s, payment);
    deVP = edit(u"deVP"_s, u"VP"_s, payment);
    deVO = edit(u"deVO"_s, u"VO"_s, payment);
    dePRIOR = edit(u"dePRIOR"_s, u"PRIOR"_s, payment);
    deSSTATUS = edit(u"deSSTATUS"_s, u"SSTATUS"_s, payment);
    place(paymentGrid, u"Дата"_s, deDD, 0, 0);
    place(paymentGrid, u"№ док-та"_s, deND, 0, 2);
    place(paymentGrid, u"Сумма"_s, deSU, 0, 4);
    place(paymentGrid, u"Вид платежа"_s, deVP, 0, 6);
    place(paymentGrid, u"Вид оп."_s, deVO, 1, 0);
    place(paymentGrid, u"Очер. плат."_s, dePRIOR, 1, 2);
    place(paymentGrid, u"Статус сост."_s, deSSTATUS, 1, 4);
    deDD->setFixedWidth(90);
    deND->setFixedWidth(70);
    deVO->setFixedWidth(90);
    dePRIOR->setFixedWidth(70);
    deSSTATUS->setFixedWidth(60);
    paymentGrid->setColumnStretch(5, 1);
    paymentGrid->setColumnStretch(7, 1);
    layout->addWidget(payment);

    PageControl1 = new QTabWidget(fields);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setUsesScrollButtons(false);
    auto page = [this](const QString &name, const QString &title) {
        auto *sheet = new QWidget;
        sheet->setObjectName(name);
        PageControl1->addTab(sheet, title);
        return sheet;
    };
    tsTax = page(u"tsTax"_s, u"Налоговые реквизиты"_s);
    tsPurpose = page(u"tsPurpose"_s, u"Назначение платежа"_s);
    tsCondition = page(u"tsCondition"_s, u"Условие оплаты"_s);
    tsPartial = page(u"tsPartial"_s, u"Частичный платеж"_s);

    auto *taxGrid = new QGridLayout(tsTax);
    taxGrid->setContentsMargins(6, 6, 6, 6);
    taxGrid->setVerticalSpacing(4);
    deCODBCLAS = edit(u"deCODBCLAS"_s, u"CODBCLAS"_s, tsTax);
    deCODOKATO = edit(u"deCODOKATO"_s, u"CODOKATO"_s, tsTax);
    deNALPLAT = edit(u"deNALPLAT"_s, u"NALPLAT"_s, tsTax);
    deNALPER = new TOrvexMaskEdit(tsTax);
    deNALPER->setObjectName(u"deNALPER"_s);
    deNALPER->setDataSource(MainSource());
    deNALPER->setDataField(u"NALPER"_s);
    deNDNAL = edit(u"deNDNAL"_s, u"NDNAL"_s, tsTax);
    deDDNAL = edit(u"deDDNAL"_s, u"DDNAL"_s, tsTax);
    deTYPNAL = edit(u"deTYPNAL"_s, u"TYPNAL"_s, tsTax);
    deUIN = edit(u"deUIN"_s, u"UIN"_s, tsTax);
    cbCBC = new TOrvexLookupList(tsTax);
    cbCBC->setObjectName(u"cbCBC"_s);
    place(taxGrid, u"Код бюджетной классификации"_s, deCODBCLAS, 0, 0);
    taxGrid->addWidget(cbCBC, 0, 2, 1, 4);
    place(taxGrid, u"ОКАТО"_s, deCODOKATO, 1, 0);
    place(taxGrid, u"Основание нал. платежа"_s, deNALPLAT, 1, 2);
    place(taxGrid, u"Налоговый период"_s, deNALPER, 1, 4);
    place(taxGrid, u"№ нал. док."_s, deNDNAL, 2, 0);
    place(taxGrid, u"Дата нал. док."_s, deDDNAL, 2, 2);
    place(taxGrid, u"Тип нал. платежа"_s, deTYPNAL, 2, 4);
    // Field 22: the payment's identifier, 20 or 25 digits.
    place(taxGrid, u"Код (УИН)"_s, deUIN, 3, 0, 3);
    deCODBCLAS->setFixedWidth(170);
    deNALPER->setMinimumWidth(120);
    deUIN->setMinimumWidth(deUIN->fontMetrics().horizontalAdvance(QString(25, u'0')) + 16);
    deDDNAL->setMinimumWidth(90);
    taxGrid->setColumnStretch(3, 1);
    taxGrid->setColumnStretch(5, 1);
    taxGrid->setRowStretch(4, 1);

    auto *purposeLayout = new QGridLayout(tsPurpose);
    purposeLayout->setContentsMargins(6, 6, 6, 6);
    deNKOR = memo(u"deNKOR"_s, u"NKOR"_s, tsPurpose);
    dePNDS = new QLineEdit(tsPurpose);
    dePNDS->setObjectName(u"dePNDS"_s);
    dePNDS->setFixedWidth(50);
    BitBtn3 = new QPushButton(u"Вкл."_s, tsPurpose);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setAutoDefault(false);
    BitBtn3->setToolTip(u"Включить строку НДС в назначение платежа"_s);
    auto *purposeLabel = new QLabel(u"Назначение платежа"_s, tsPurpose);
    purposeLabel->setBuddy(deNKOR);
    auto *rateLabel = new QLabel(u"Ставка НДС, %"_s, tsPurpose);
    rateLabel->setBuddy(dePNDS);
    purposeLayout->addWidget(purposeLabel, 0, 0, 1, 3);
    // How much of the purpose a bank still takes, counted as the bank file writes it.
    auto *purposeLeft = new QLabel(tsPurpose);
    purposeLeft->setObjectName(u"lbPurposeLeft"_s);
    purposeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto showPurposeLeft = [this, purposeLeft] {
        const qsizetype left = PurposeMaxLength - PurposeOnOneLine(deNKOR->toPlainText()).size();
        purposeLeft->setText(
            left >= 0 ? u"Осталось знаков: %1 из %2"_s.arg(left).arg(PurposeMaxLength)
                      : u"Лишних знаков: %1 (банк принимает не более %2)"_s.arg(-left).arg(
                            PurposeMaxLength));
        purposeLeft->setStyleSheet(left >= 0 ? QString() : u"color: #b00000"_s);
    };
    connect(deNKOR, &QPlainTextEdit::textChanged, purposeLeft, showPurposeLeft);
    showPurposeLeft();
    purposeLayout->addWidget(purposeLeft, 0, 3);
    purposeLayout->addWidget(deNKOR, 1, 0, 1, 4);
    purposeLayout->addWidget(rateLabel, 2, 0);
    purposeLayout->addWidget(dePNDS, 2, 1);
    purposeLayout->addWidget(BitBtn3, 2, 2);
    purposeLayout->setColumnStretch(3, 1);
    connect(BitBtn3, &QPushButton::clicked, this, Guard([this] { AddNDS(); }));
    connect(dePNDS, &QLineEdit::editingFinished, this, Guard([this] { followVatLine(); }));

    auto *conditionLayout = new QGridLayout(tsCondition);
    conditionLayout->setContentsMargins(6, 6, 6, 6);
    dePAYCOND = memo(u"dePAYCOND"_s, u"PAYCOND"_s, tsCondition);
    deACCEPT = edit(u"deACCEPT"_s, u"ACCEPT"_s, tsCondition);
    auto *conditionLabel = new QLabel(u"Условие оплаты"_s, tsCondition);
    conditionLabel->setBuddy(dePAYCOND);
    conditionLayout->addWidget(conditionLabel, 0, 0, 1, 2);
    conditionLayout->addWidget(dePAYCOND, 1, 0, 1, 3);
    place(conditionLayout, u"Срок для акцепта"_s, deACCEPT, 2, 0);
    conditionLayout->setColumnStretch(2, 1);

    auto *partialGrid = new QGridLayout(tsPartial);
    partialGrid->setContentsMargins(6, 6, 6, 6);
    deN_CH_PL = edit(u"deN_CH_PL"_s, u"N_CH_PL"_s, tsPartial);
    deSHIFR = edit(u"deSHIFR"_s, u"SHIFR"_s, tsPartial);
    deN_PLDOK = edit(u"deN_PLDOK"_s, u"N_PLDOK"_s, tsPartial);
    deD_PL = dateEdit(u"deD_PL"_s, u"D_PL"_s, tsPartial);
    deSU_OST = edit(u"deSU_OST"_s, u"SU_OST"_s, tsPartial);
    deOPERATION = edit(u"deOPERATION"_s, u"OPERATION"_s, tsPartial);
    place(partialGrid, u"№ частичного платежа"_s, deN_CH_PL, 0, 0);
    place(partialGrid, u"Шифр платежн. док-та"_s, deSHIFR, 0, 2);
    place(partialGrid, u"№ платежн. док-та"_s, deN_PLDOK, 1, 0);
    place(partialGrid, u"Дата платежн. док-та"_s, deD_PL, 1, 2);
    place(partialGrid, u"Сумма остатка"_s, deSU_OST, 2, 0);
    place(partialGrid, u"Содержание операции"_s, deOPERATION, 2, 2);
    partialGrid->setRowStretch(3, 1);
    partialGrid->setColumnStretch(3, 1);

    PageControl1->setCurrentWidget(tsPurpose);
    layout->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new TDocumentStateLabel(MainSource(), fields));
    bottom->addStretch();
    seCopies = new QSpinBox(fields);
    seCopies->setObjectName(u"seCopies"_s);
    seCopies->setRange(kMinPrintCopies, kMaxPrintCopies);
    seCopies->setValue(1);
    seCopies->installEventFilter(this);
    auto *copiesLabel = new QLabel(u"экз."_s, fields);
    copiesLabel->setBuddy(seCopies);
    btPrint = new QPushButton(QIcon(u":/icons/print.png"_s), u"Печать"_s, fields);
    btPrint->setObjectName(u"btPrint"_s);
    btPrint->setAutoDefault(false);
    connect(btPrint, &QPushButton::clicked, this, Guard([this] { Print(); }));
    bottom->addWidget(seCopies);
    bottom->addWidget(copiesLabel);
    bottom->addSpacing(8);
    bottom->addWidget(btPrint);
    layout->addLayout(bottom);

    // The tax period code drives the mask of the tax period.
    deTaxPerCode = edit(u"deTaxPerCode"_s, u"NPCODE"_s, fields);
    deTaxPerCode->hide();
    connect(deTaxPerCode, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { taxPeriodCodeChanged(); }); });
    connect(deND, &QLineEdit::textChanged, this, [this] { updateCaption(); });
}

// The calendar is made when the date first asks for it: most editors never show it.
void TOrvexForm::makeCalendar() {
    if (Calendar)
        return;
    Calendar = new QCalendarWidget(Fields());
    Calendar->setObjectName(u"Calendar"_s);
    Calendar->setGridVisible(true);
    Calendar->hide();
    Calendar->installEventFilter(this);
    for (QWidget *child : Calendar->findChildren<QWidget *>())
        child->installEventFilter(this);
    connect(Calendar, &QCalendarWidget::activated, this,
            [this] { Guarded([this] { calendarChosen(); }); });
}

void TOrvexForm::buildLists() {
    struct ListDef {
        TOrvexLookupList **list;
        const char16_t *name;
        const char16_t *column;
        int width;
    };
    const ListDef lists[] = {
        {&cbTaxStatus, u"cbTaxStatus", u"SSTATUS", 200},
        {&cbOKATO, u"cbOKATO", u"CODOKATO", 300},
        {&cbTaxBase, u"cbTaxBase", u"NALPLAT", 300},
        {&cbTaxPeriod, u"cbTaxPeriod", u"NPCODE", 300},
        {&cbTaxType, u"cbTaxType", u"TYPNAL", 300},
        {&cbVO, u"cbVO", u"VO", 200},
        {&cbPrior, u"cbPrior", u"PRIOR", 200},
        {&cbVP, u"cbVP", u"VP", 200},
        {&cbND, u"cbND", u"ND", 100},
    };
    for (const ListDef &def : lists) {
        auto *list = new TOrvexLookupList(Fields());
        list->setObjectName(QString::fromUtf16(def.name));
        list->setDataField(QString::fromUtf16(def.column));
        list->setDropDownWidth(def.width);
        list->hide();
        *def.list = list;
    }
    cbCBC->setDataField(u"CODBCLAS"_s);
    cbCBC->setDropDownWidth(521);
    const QList<TOrvexLookupList *> all{cbCBC,     cbTaxStatus, cbOKATO, cbTaxBase, cbTaxPeriod,
                                        cbTaxType, cbVO,        cbPrior, cbVP,      cbND};
    for (TOrvexLookupList *list : all) {
        list->setDataSource(MainSource());
        connect(list, &TOrvexLookupList::droppedDown, this, [this] { listDroppedDown(); });
    }
    struct Return {
        TOrvexLookupList *list;
        QWidget *field;
    };
    const Return returns[] = {
        {cbCBC, deCODBCLAS},    {cbTaxStatus, deSSTATUS}, {cbOKATO, deCODOKATO},
        {cbTaxBase, deNALPLAT}, {cbTaxPeriod, deNALPER},  {cbTaxType, deTYPNAL},
        {cbVO, deVO},           {cbPrior, dePRIOR},       {cbVP, deVP},
        {cbND, deND},
    };
    for (const Return &r : returns) {
        connect(r.list, &TOrvexLookupList::closedUp, this, [this, r](bool chosen) {
            Guarded([this, r, chosen] { listClosedUp(r.list, r.field, chosen); });
        });
    }
}

void TOrvexForm::buildMenu() {
    ActionsMenu()->addSeparator();
    miViewAs = ActionsMenu()->addMenu(u"Просмотр в &виде"_s);
    miViewAs->setObjectName(u"miViewAs"_s);
    for (const ViewAsItem &item : ViewAsItems()) {
        QAction *action = miViewAs->addAction(item.text);
        action->setObjectName(item.componentName);
        const PrintLayoutId layout = item.layout;
        connect(action, &QAction::triggered, this, Guard([this, layout] { PreviewAs(layout); }));
    }
    connect(miPrint(), &QAction::triggered, this, Guard([this] { Print(); }));
    connect(miPreview(), &QAction::triggered, this, Guard([this] { Preview(); }));
}

void TOrvexForm::setUpGestures() {
    auto add = [this](QWidget *control, FieldGesture gesture) {
        gesture.control = control;
        auto *stored = new FieldGesture(std::move(gesture));
        m_gestureList.append(stored);
        m_gestures.insert(control, stored);
        control->installEventFilter(this);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            m_gestures.insert(memo->viewport(), stored);
            memo->viewport()->installEventFilter(this);
        }
    };
    auto chooser = [this](OrvexChooserKind kind, QObject *owner, const QString &target,
                          const QString &suffix) {
        return [this, kind, owner, target, suffix] {
            openChooser(kind, owner, target, suffix);
        };
    };
    auto list = [this](TOrvexLookupList *list, QWidget *field) {
        return [this, list, field] {
            dropDown(list, field);
        };
    };
    auto value = [this](const QString &column) {
        return fieldText(column);
    };

    add(deINNMFKB,
        {nullptr, [this, value] { OldPayerINN = value(u"INNMFKB"_s); },
         [this, value] {
             if (value(u"INNMFKB"_s) != OldPayerINN && editing())
                 GetPayerByINN();
         },
         chooser(OrvexChooserKind::PayerClient, deINNMFKB, u"INNMFKB"_s, u" - Выбор плательщика"_s),
         true});
    add(deNAMKL,
        {nullptr,
         {},
         {},
         chooser(OrvexChooserKind::PayerClient, deINNMFKB, u"INNMFKB"_s, u" - Выбор плательщика"_s),
         false});
    add(deINNMF,
        {nullptr, [this, value] { OldReceiverINN = value(u"INNMF"_s); },
         [this, value] {
             if (value(u"INNMF"_s) != OldReceiverINN)
                 GetReceiverByINN();
         },
         chooser(OrvexChooserKind::ReceiverClient, deINNMF, u"INNMF"_s, u" - Выбор получателя"_s),
         true});
    add(deNAMKOR,
        {nullptr,
         {},
         {},
         chooser(OrvexChooserKind::ReceiverClient, deINNMF, u"INNMF"_s, u" - Выбор получателя"_s),
         false});
    add(deMFKB,
        {nullptr, [this, value] { OldPayerBIC = value(u"MFKB"_s); },
         [this, value] {
             if (value(u"MFKB"_s) != OldPayerBIC)
                 GetBankA();
         },
         chooser(OrvexChooserKind::PayerBank, deMFKB, u"MFKB"_s, u" - Выбор банка плательщика"_s),
         true});
    add(deMF,
        {nullptr, [this, value] { OldReceiverBIC = value(u"MF"_s); },
         [this, value] {
             if (value(u"MF"_s) != OldReceiverBIC)
                 GetBankB();
         },
         chooser(OrvexChooserKind::ReceiverBank, deMF, u"MF"_s, u" - Выбор банка получателя"_s),
         true});
    add(deDD, {nullptr, {}, {}, [this] { showCalendar(); }, true});
    add(deND, {nullptr, {}, {}, list(cbND, deND), true});
    add(deVP, {nullptr, [this] { deVPEnter(); }, {}, list(cbVP, deVP), true});
    add(deVO, {nullptr, {}, {}, list(cbVO, deVO), true});
    add(dePRIOR, {nullptr, {}, {}, list(cbPrior, dePRIOR), true});
    add(deSSTATUS, {nullptr, {}, [this] { leaveTaxStatus(); }, list(cbTaxStatus, deSSTATUS), true});
    add(deCODBCLAS, {nullptr,
                     {},
                     {},
                     chooser(OrvexChooserKind::BudgetCode, this, u"CODBCLAS"_s,
                             u" - Выбор кода бюджетной классификации"_s),
                     true});
    add(deCODOKATO, {nullptr, {}, {}, list(cbOKATO, deCODOKATO), true});
    add(deNALPLAT, {nullptr, {}, {}, list(cbTaxBase, deNALPLAT), true});
    add(deNALPER,
        {nullptr, [this] { applyTaxPeriodMask(); }, {}, list(cbTaxPeriod, deNALPER), true});
    add(deTYPNAL, {nullptr, {}, {}, list(cbTaxType, deTYPNAL), true});
    // The last tax field: Tab from it on to the copies goes on to the purpose.
    add(deUIN, {nullptr, {}, [this] { JumpToPurpose = true; }, {}, false});
    add(deNKOR,
        {nullptr,
         [this] { JumpToPurpose = false; },
         {},
         chooser(OrvexChooserKind::Purpose, this, u"NKOR"_s, u" - Выбор назначения платежа"_s),
         true});
    add(dePNDS, {nullptr, {}, {}, [this] { AddNDS(); }, true});

    // The fields with a drop-down list show its arrow, which opens it too.
    const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowDown);
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{
             deND, deVP, deVO, dePRIOR, deSSTATUS, deCODOKATO, deNALPLAT, deNALPER, deTYPNAL}) {
        FieldGesture *gesture = m_gestures.value(field);
        QAction *open = field->addAction(arrow, QLineEdit::TrailingPosition);
        open->setObjectName(field->objectName() + u"DropDown"_s);
        open->setToolTip(u"Открыть список (Ctrl+Enter)"_s);
        connect(open, &QAction::triggered, this, [this, field, gesture] {
            field->setFocus(Qt::MouseFocusReason);
            Guarded(gesture->choose);
        });
    }
}

void TOrvexForm::setFocusOrder() {
    const QList<QWidget *> order{
        deINNMFKB,    deKPPA,     deNAMKL,    deMFKB,        deNAMMFKB, deKRKB,   deLSKL,
        deINNMF,      deKPPB,     deNAMKOR,   deMF,          deNAMMF,   deKR,     deLSKOR,
        deDD,         deND,       deSU,       deVP,          deVO,      dePRIOR,  deSSTATUS,
        PageControl1, deCODBCLAS, cbCBC,      deCODOKATO,    deNALPLAT, deNALPER, deNDNAL,
        deDDNAL,      deTYPNAL,   deUIN,      deNKOR,        dePNDS,    BitBtn3,  dePAYCOND,
        deACCEPT,     deN_CH_PL,  deSHIFR,    deN_PLDOK,     deD_PL,    deSU_OST, deOPERATION,
        seCopies,     btPrint,    OKButton(), CancelButton()};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// --- data ---

void TOrvexForm::FormCreate() {
    TADOEditor::FormCreate();
    AutoVP = true;
    TADOMainForm *main = MainForm();
    const bool settings = main && main->HasSettings();
    const QString rate =
        settings ? main->LoadStrParam(PercentNDSParam, kDefaultVatRate) : QString();
    dePNDS->setText(validVatRate(rate) ? rate : kDefaultVatRate);
    seCopies->setValue(settings ? main->LoadIntParam(CopiesParam, 1) : 1);
}

void TOrvexForm::CreateDataModule() {
    TOrvexMainData &data = mainData();
    m_data = new TOrvexData(data.Connection(), this);
    m_data->OwnerCheck = [this] {
        Check();
    };
    SetDataModule(m_data);
    MainSource()->setDataSet(&m_data->MainQuery());
    OpenIfClosed(data.qrVP);
    struct Binding {
        TOrvexLookupList *list;
        TADOExtQuery *query;
        const char16_t *key;
        QStringList shown;
    };
    const Binding bindings[] = {
        {cbTaxStatus, &data.qrTaxStatus, u"TAXSTATUS_ID", {u"TAXSTATUS_ID"_s, u"NAME"_s}},
        {cbOKATO, &data.qrOKATO, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbTaxBase, &data.qrTaxBase, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbTaxPeriod, &data.qrTaxPeriod, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbTaxType, &data.qrTaxType, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbVO, &data.qrVO, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbPrior, &data.qrPayOrd, u"CODE", {u"CODE"_s, u"NAME"_s}},
        {cbVP, &data.qrVP, u"VP", {u"VP_ID"_s, u"VP"_s}},
        {cbND, &data.qrLastNum, u"LASTNUM", {u"LASTNUM"_s}},
        {cbCBC, &data.qrCBC, u"CODE", {u"CODE"_s, u"NAME"_s}},
    };
    for (const Binding &b : bindings)
        b.list->setList(b.query, QString::fromUtf16(b.key), b.shown);
    OpenIfClosed(data.qrCBC);
}

TDataSet &TOrvexForm::document() const {
    if (!m_data)
        throw OrvexError(u"Документ не открыт."_s);
    return m_data->MainQuery();
}

TOrvexMainData &TOrvexForm::mainData() const {
    return OrvexMainDataOf();
}

QString TOrvexForm::fieldText(const QString &column) const {
    if (!m_data || !m_data->MainQuery().active())
        return {};
    const TField *field = m_data->MainQuery().findField(column);
    return field ? field->asString() : QString();
}

bool TOrvexForm::editing() const {
    return m_data && m_data->MainQuery().isEditing();
}

void TOrvexForm::commitTypedText() {
    QWidget *focused = focusWidget();
    if (auto *edit = qobject_cast<TDBEdit *>(focused))
        edit->UpdateRecord();
    else if (auto *memo = qobject_cast<TDBMemo *>(focused))
        memo->UpdateRecord();
}

void TOrvexForm::NewRecord() {
    TADOEditor::NewRecord();
    TDataSet &doc = document();
    // What the window fills in itself is no change of the user's.
    m_settingUp = true;
    const auto settled = qScopeGuard([this] {
        m_settingUp = false;
        m_changed = false;
    });
    // The new row starts at once: its key is drawn and its date is today.
    EnsureEditing(doc);
    if (OrvexClientDocuments *client = FindOrvexClientDocuments(m_owner)) {
        if (client->IsCredit()) {
            doc.fieldByName(u"INNMF"_s).setValue(client->ClientINN());
            GetReceiverByINN();
        } else {
            doc.fieldByName(u"INNMFKB"_s).setValue(client->ClientINN());
            GetPayerByINN();
        }
    }
}

void TOrvexForm::SaveRecord() {
    commitTypedText();
    // Saving from a box is leaving it: a changed INN or BIC is looked up first, so the
    // document is stored with the bank of its BIC.
    if (FieldGesture *gesture = m_gestures.value(focusWidget()); gesture && gesture->leave)
        gesture->leave();
    // A new document the user has not changed is not stored, as with every editor; the
    // date and the client that the window put in are no input of the user's.
    if (TDataSet &doc = document(); doc.state() == DataSetState::Insert && !m_changed) {
        doc.cancel();
        return;
    }
    // The parties and the document are stored together or not at all.
    mainData().SaveDocument([this] {
        SavePayer();
        SaveReceiver();
        TADOEditor::SaveRecord();
    });
    Check();
}

void TOrvexForm::btOKClick() {
    SaveRecord();
    // Stored only once the document is saved.
    if (TADOMainForm *main = MainForm(); main && main->HasSettings()) {
        // An empty or wrong rate is no rate for the next documents: the last one stays.
        if (validVatRate(dePNDS->text()))
            main->SaveParam(PercentNDSParam, dePNDS->text().trimmed());
        main->SaveParam(CopiesParam, seCopies->value());
    }
    m_discard = true;
    close();
}

void TOrvexForm::btCancelClick() {
    m_discard = true;
    if (!close())
        m_discard = false;
}

bool TOrvexForm::hasUnsavedChanges() {
    if (!m_data)
        return false;
    if (!Guarded([this] { commitTypedText(); }))
        return true;
    TDataSet &doc = m_data->MainQuery();
    return doc.isEditing() && doc.modified() && m_changed;
}

// Escape closes as the close box does: typed changes are not dropped without the
// question (the Cancel button drops them on purpose).
void TOrvexForm::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape && CancelIsCancel()) {
        event->accept();
        close();
        return;
    }
    TADOEditor::keyPressEvent(event);
}

void TOrvexForm::closeEvent(QCloseEvent *event) {
    if (!IsDestroyed() && !m_discard && hasUnsavedChanges()) {
        QMessageBox box(QMessageBox::Question, windowTitle(), u"Сохранить изменения?"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setObjectName(u"SaveQuestion"_s);
        box.button(QMessageBox::Yes)->setText(u"Да"_s);
        box.button(QMessageBox::No)->setText(u"Нет"_s);
        box.button(QMessageBox::Cancel)->setText(u"Отмена"_s);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            // A save the database refuses keeps the window with what was typed.
            if (!Guarded([this] { SaveRecord(); })) {
                event->ignore();
                return;
            }
            break;
        case QMessageBox::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    if (m_data && m_data->MainQuery().isEditing())
        m_data->MainQuery().cancel();
    TADOEditor::closeEvent(event);
    // The keyboard goes back to the list the document was opened from.
    auto *list = qobject_cast<TADOForm *>(m_owner.data());
    if (event->isAccepted() && list && !list->IsDestroyed()) {
        QMetaObject::invokeMethod(
            list,
            [list] {
                QMdiArea *area = list->mdiArea();
                if (list->IsDestroyed() || !area || !area->subWindowList().contains(list))
                    return;
                area->setActiveSubWindow(list);
                list->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }
}

namespace {

// The fields whose change starts a look-up when their box is left.
struct LookedUpField {
    const char16_t *column;
    QString TOrvexForm::*remembered;
    TDBEditBS *TOrvexForm::*box;
};
const LookedUpField lookedUpFields[] = {
    {u"INNMFKB", &TOrvexForm::OldPayerINN, &TOrvexForm::deINNMFKB},
    {u"INNMF", &TOrvexForm::OldReceiverINN, &TOrvexForm::deINNMF},
    {u"MFKB", &TOrvexForm::OldPayerBIC, &TOrvexForm::deMFKB},
    {u"MF", &TOrvexForm::OldReceiverBIC, &TOrvexForm::deMF},
};

} // namespace

QString TOrvexForm::vpBanks() const {
    return fieldText(u"MFKB"_s).left(6) + u'|' + fieldText(u"MF"_s).left(6);
}

void TOrvexForm::fieldChanged(TField *field) {
    if (!field) {
        m_changed = false;
        // Another record (opened, re-read, cancelled): what it holds is what leaving a
        // box compares with, and its kind of payment is a choice made before.
        for (const LookedUpField &looked : lookedUpFields)
            this->*looked.remembered = fieldText(QString::fromUtf16(looked.column));
        AutoVP = false;
        m_vpBanks = vpBanks();
        recogniseVatLine();
        return;
    }
    if (!m_settingUp)
        m_changed = true;
    // A value written by a look-up, a chooser or the window itself is no change of the
    // user's to look up again; only what is typed into the box is compared on leaving.
    for (const LookedUpField &looked : lookedUpFields) {
        if (field->fieldName().compare(QString::fromUtf16(looked.column), Qt::CaseInsensitive) ==
                0 &&
            !(this->*looked.box)->WritesToField())
            this->*looked.remembered = field->asString();
    }
    if (!m_settingVP && field->fieldName().compare(u"VP"_s, Qt::CaseInsensitive) == 0) {
        AutoVP = false;
        m_vpBanks = vpBanks();
    }
    if (field->fieldName().compare(u"SU"_s, Qt::CaseInsensitive) == 0)
        followVatLine();
    if (editing())
        Check();
}

// --- look-ups ---

namespace {

// The columns of one party of the document, as the look-ups take them.
struct PartyColumns {
    QStringView inn, kpp, name, bic, bankName, corrAccount, account;
};
constexpr PartyColumns payerColumns{u"INNMFKB", u"KPPA", u"NAMKL", u"MFKB",
                                    u"NAMMFKB", u"KRKB", u"LSKL"};
constexpr PartyColumns receiverColumns{u"INNMF", u"KPPB", u"NAMKOR", u"MF",
                                       u"NAMMF", u"KR",   u"LSKOR"};

} // namespace

void TOrvexForm::getBank(bool payer) {
    const PartyColumns &p = payer ? payerColumns : receiverColumns;
    TDataSet &doc = document();
    auto field = [&doc](QStringView name) -> TField & {
        return doc.fieldByName(name.toString());
    };
    mainData().GetBank(field(p.inn), field(p.bic), field(p.bankName), field(p.corrAccount),
                       field(p.account));
}

void TOrvexForm::getClient(bool payer) {
    const PartyColumns &p = payer ? payerColumns : receiverColumns;
    TDataSet &doc = document();
    auto field = [&doc](QStringView name) -> TField & {
        return doc.fieldByName(name.toString());
    };
    mainData().GetClient(field(p.inn), field(p.kpp), field(p.name), field(p.bic), field(p.bankName),
                         field(p.corrAccount), field(p.account));
}

void TOrvexForm::saveClient(bool payer) {
    const PartyColumns &p = payer ? payerColumns : receiverColumns;
    TDataSet &doc = document();
    if (!doc.active() || (doc.isEmpty() && !doc.isEditing()))
        return;
    auto field = [&doc](QStringView name) -> TField & {
        return doc.fieldByName(name.toString());
    };
    mainData().SaveClient(field(p.inn), field(p.kpp), field(p.name), field(p.bic), field(p.account),
                          payer);
}

void TOrvexForm::GetBankA() {
    getBank(true);
}

void TOrvexForm::GetBankB() {
    getBank(false);
}

void TOrvexForm::GetPayerByINN() {
    getClient(true);
}

void TOrvexForm::GetReceiverByINN() {
    getClient(false);
}

void TOrvexForm::SavePayer() {
    saveClient(true);
}

void TOrvexForm::SaveReceiver() {
    saveClient(false);
}

// --- check and VAT ---

// The code lists are taken as they are now (another window may change them); the bank
// states are read from the directory once for the editor's life, not on every change.
CheckReferences TOrvexForm::references() {
    CheckReferences references = CodeReferencesOf(mainData());
    if (!m_bankStatesRead) {
        m_bankStates = BankStatesOf(mainData());
        m_bankStatesRead = true;
    }
    references.bankState = m_bankStates;
    return references;
}

void TOrvexForm::Check() {
    if (!m_data || !m_data->MainQuery().active())
        return;
    struct Lines : MessageList {
        QStringList lines;
        void Clear() override { lines.clear(); }
        void Add(const QString &text) override {
            if (!text.isEmpty())
                lines.append(text);
        }
        int Count() const override { return int(lines.size()); }
        void ShowNotEmpty() override {}
    } collected;
    const CheckOutcome outcome = RunDocumentCheck(collected, DocumentValuesOf(document()),
                                                  editing(), QDate::currentDate(), references());
    m_checkLines = collected.lines;
    QLabel *image = Image(2);
    image->setPixmap(
        QIcon(outcome.ok ? u":/icons/ok.png"_s : u":/icons/cancel.png"_s).pixmap(QSize(16, 16)));
    image->setToolTip(outcome.hint);
    image->setProperty("checkOk", outcome.ok);
}

void TOrvexForm::Image2Click() {
    commitTypedText();
    Check();
    if (TMemoDlg *dialog = MemoDlg()) {
        ShowCheckResult(*dialog, m_checkLines);
        dialog->ShowNotEmpty();
    }
}

int TOrvexForm::NDSFound() {
    return ::NDSFound(document().fieldByName(u"NKOR"_s).asString(), VatTextsOf(mainData()));
}

void TOrvexForm::AddNDS() {
    commitTypedText();
    TDataSet &doc = document();
    const QString rate = dePNDS->text().trimmed();
    if (!rate.isEmpty())
        VatRate = ParseVatRate(rate);
    const VatTexts texts = VatTextsOf(mainData());
    const QString purpose = ::AddNDS(doc.fieldByName(u"NKOR"_s).asString(),
                                     doc.fieldByName(u"SU"_s).asFloat(), rate, texts);
    EnsureEditing(doc);
    doc.fieldByName(u"NKOR"_s).setValue(purpose);
    m_vatLine = VatLineOf(purpose, texts);
}

// The VAT line that the program wrote follows the amount and the rate; a line the user
// has changed since is the user's and stays as it is.
void TOrvexForm::followVatLine() {
    if (m_vatLine.isEmpty() || !editing())
        return;
    const VatTexts texts = VatTextsOf(mainData());
    const QString purpose = fieldText(u"NKOR"_s);
    if (VatLineOf(purpose, texts) != m_vatLine) {
        m_vatLine.clear();
        return;
    }
    const QString rate = dePNDS->text().trimmed();
    if (rate.isEmpty())
        return;
    const QString updated =
        ::AddNDS(purpose, document().fieldByName(u"SU"_s).asFloat(), rate, texts);
    if (updated != purpose)
        document().fieldByName(u"NKOR"_s).setValue(updated);
    m_vatLine = VatLineOf(updated, texts);
}

// A stored VAT line that is just what the program writes for the amount at the rate
// shown is taken for the program's own.
void TOrvexForm::recogniseVatLine() {
    m_vatLine.clear();
    const QString rate = dePNDS->text().trimmed();
    if (!m_data || !document().active() || !validVatRate(rate))
        return;
    const VatTexts texts = VatTextsOf(mainData());
    const QString purpose = fieldText(u"NKOR"_s);
    const QString line = VatLineOf(purpose, texts);
    if (!line.isEmpty() &&
        VatLineOf(::AddNDS(purpose, document().fieldByName(u"SU"_s).asFloat(), rate, texts),
                  texts) == line)
        m_vatLine = line;
}

// --- choosers, lists and the calendar ---

void TOrvexForm::openChooser(OrvexChooserKind kind, QObject *owner, const QString &target,
                             const QString &suffix) {
    commitTypedText();
    TField *field = document().findField(target);
    if (!field)
        return;
    OpenOrvexChooser({kind, owner, field, windowTitle() + suffix});
}

void TOrvexForm::dropDown(TOrvexLookupList *list, QWidget *field) {
    commitTypedText();
    if (list == cbND) {
        TDataSet &doc = document();
        const QDate date = doc.fieldByName(u"DD"_s).asDate();
        mainData().GetNextOrvexNum(doc.fieldByName(u"INNMFKB"_s).asString(),
                                   date.isValid() ? date.year() : 0);
        list->setDropDownWidth(deND->width());
    }
    const QPoint at = field->mapTo(Fields(), QPoint(0, 0));
    list->setGeometry(at.x(), at.y(), 0, field->height());
    list->show();
    list->raise();
    list->setFocus();
    list->showPopup();
}

void TOrvexForm::listDroppedDown() {
    storeRoles();
}

void TOrvexForm::listClosedUp(TOrvexLookupList *list, QWidget *field, bool chosen) {
    Q_UNUSED(chosen);
    if (list == cbVP)
        AutoVP = false; // the focus coming back must not overwrite the choice
    field->setFocus();
    if (list != cbCBC)
        list->hide();
    restoreRoles();
    if (list == cbTaxStatus)
        leaveTaxStatus();
}

void TOrvexForm::storeRoles() {
    SavedDefault = OKIsDefault();
    SavedCancel = CancelIsCancel();
    SetOKDefault(false);
    SetCancelRole(false);
}

void TOrvexForm::restoreRoles() {
    SetOKDefault(SavedDefault);
    SetCancelRole(SavedCancel);
}

void TOrvexForm::showCalendar() {
    makeCalendar();
    storeRoles();
    const QDate date = document().fieldByName(u"DD"_s).asDate();
    Calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    const QPoint at = deDD->mapTo(Fields(), QPoint(0, deDD->height()));
    Calendar->adjustSize();
    Calendar->move(at);
    Calendar->raise();
    m_showingCalendar = true;
    Calendar->show();
    Calendar->setFocus();
    m_showingCalendar = false;
}

void TOrvexForm::calendarChosen() {
    const QDate date = Calendar->selectedDate();
    hideCalendar();
    TDataSet &doc = document();
    EnsureEditing(doc);
    doc.fieldByName(u"DD"_s).setValue(QDateTime(date, QTime(0, 0)));
}

void TOrvexForm::hideCalendar() {
    if (!Calendar || !Calendar->isVisible())
        return;
    deDD->setFocus();
    Calendar->hide();
    restoreRoles();
}

// --- the tax period, the kind of payment, the tabs ---

void TOrvexForm::taxPeriodCodeChanged() {
    if (!m_data)
        return;
    if (editing())
        document().fieldByName(u"NALPER"_s).clear();
    applyTaxPeriodMask();
}

void TOrvexForm::applyTaxPeriodMask() {
    if (!m_data || !document().active())
        return;
    TOrvexMainData &data = mainData();
    OpenIfClosed(data.qrTaxPeriod);
    const QString code = document().fieldByName(u"NPCODE"_s).asString();
    const QVariant mask =
        code.isEmpty() ? QVariant() : data.qrTaxPeriod.lookup(u"CODE"_s, {code}, u"MASK"_s);
    deNALPER->setEditMask(mask.isValid() ? mask.toString() : QString());
}

// The kind of payment is set for far banks while no choice of the user's stands in the
// field: it is empty, it was set here, or a bank changed since the user chose it.
void TOrvexForm::deVPEnter() {
    if (!editing())
        return;
    if (!AutoVP && !fieldText(u"VP"_s).isEmpty() && vpBanks() == m_vpBanks)
        return;
    TDataSet &doc = document();
    TOrvexMainData &data = mainData();
    OpenIfClosed(data.qrConst);
    const bool farElectronic =
        data.qrConst.lookup(u"CONST_ID"_s, {1}, u"FARELECTRONICAL"_s).toBool();
    if (farElectronic && fieldText(u"MFKB"_s).left(6) != fieldText(u"MF"_s).left(6)) {
        m_settingVP = true;
        const auto settled = qScopeGuard([this] { m_settingVP = false; });
        doc.fieldByName(u"VP"_s).setValue(u"электронно"_s);
        AutoVP = true;
        m_vpBanks = vpBanks();
    }
}

void TOrvexForm::leaveTaxStatus() {
    if (m_data && !document().fieldByName(u"SSTATUS"_s).asString().isEmpty())
        PageControl1->setCurrentWidget(tsTax);
}

void TOrvexForm::jumpToPurpose() {
    TDataSet &doc = document();
    doc.disableControls();
    PageControl1->setCurrentWidget(tsPurpose);
    doc.enableControls();
    deNKOR->setFocus(Qt::TabFocusReason);
}

void TOrvexForm::updateCaption() {
    setWindowTitle(u"Платежный документ № "_s + deND->text());
}

// --- printing ---

const FilledPrintForm *TOrvexForm::PrintForm() const {
    return m_printForm.get();
}

void TOrvexForm::PreparePrint() {
    // The text being typed goes into the record first, as leaving the field does.
    commitTypedText();
    seCopies->setFocus();
}

void TOrvexForm::printForm(PrintLayoutId layout, bool preview) {
    TDataSet &doc = document();
    QVariantMap record = DocumentRecordOf(doc);
    record.insert(u"NKOR"_s, deNKOR->toPlainText());
    record.insert(u"PAYCOND"_s, dePAYCOND->toPlainText());
    std::optional<int> penWidth;
    if (TADOMainForm *main = MainForm(); main && main->Params() && main->HasSettings()) {
        if (main->Params()->find(kPenWidthParam).found)
            penWidth = main->LoadIntParam(kPenWidthParam, 0);
    }
    m_printForm = std::make_unique<FilledPrintForm>(
        FillPrintForm(PrintLayoutOf(layout, PrintDocumentDate(record)), record,
                      ConstantsOf(mainData()), penWidth));
    if (preview) {
        if (OnShowPreview)
            OnShowPreview(*m_printForm, this);
        else
            PreviewPrintForm(*m_printForm, this);
    } else if (OnPrint) {
        OnPrint(*m_printForm, seCopies->value());
    } else {
        PrintPrintForm(*m_printForm, seCopies->value());
    }
}

void TOrvexForm::Print() {
    PreparePrint();
    printForm(PrintLayoutForOperation(document().fieldByName(u"VO"_s).value()), false);
}

void TOrvexForm::Preview() {
    PreparePrint();
    printForm(PrintLayoutForOperation(document().fieldByName(u"VO"_s).value()), true);
}

void TOrvexForm::PreviewAs(PrintLayoutId layout) {
    commitTypedText();
    printForm(layout, true);
}

void TOrvexForm::EnableButtons() {
    TADOEditor::EnableButtons();
    miPrint()->setEnabled(true);
    miPreview()->setEnabled(true);
    if (TADOMainForm *main = MainForm()) {
        main->BindButton(u"btPrint"_s, this, [this] { Print(); });
        main->BindButton(u"btPreview"_s, this, [this] { Preview(); });
    }
}

// --- events ---

bool TOrvexForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image(2) && event->type() == QEvent::MouseButtonPress) {
        Guarded([this] { Image2Click(); });
        return true;
    }
    if (watched == seCopies && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier) && JumpToPurpose)
            Guarded([this] { jumpToPurpose(); });
        return TADOEditor::eventFilter(watched, event);
    }
    if (auto *widget = qobject_cast<QWidget *>(watched);
        widget && Calendar && (widget == Calendar || Calendar->isAncestorOf(widget))) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hideCalendar();
            return true;
        }
        if (event->type() == QEvent::FocusOut && !m_showingCalendar) {
            const auto *focus = static_cast<QFocusEvent *>(event);
            QWidget *next = QApplication::focusWidget();
            if (MovesWithinWindow(focus) && next && next != Calendar &&
                !Calendar->isAncestorOf(next))
                hideCalendar();
        }
        return TADOEditor::eventFilter(watched, event);
    }
    FieldGesture *gesture = m_gestures.value(watched);
    if (!gesture)
        return TADOEditor::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The window or the application becoming active again is no entering of the
        // field (what a chooser wrote meanwhile is remembered as it is written).
        if (gesture->enter && MovesWithinWindow(static_cast<QFocusEvent *>(event)))
            Guarded(gesture->enter);
        break;
    case QEvent::FocusOut: {
        if (!MovesWithinWindow(static_cast<QFocusEvent *>(event)) || !gesture->leave)
            break;
        // The typed text goes into the field first, so the look-up sees it; a text the
        // field refuses keeps the focus here, with its message shown once.
        if (!Guarded([this, gesture] {
                if (auto *edit = qobject_cast<TDBEdit *>(gesture->control))
                    edit->UpdateRecord();
            })) {
            gesture->control->setFocus();
            return true;
        }
        Guarded(gesture->leave);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (gesture->choose) {
            Guarded(gesture->choose);
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (gesture->choose && gesture->ctrlEnter && IsCtrlEnter(static_cast<QKeyEvent *>(event))) {
            Guarded(gesture->choose);
            return true;
        }
        break;
    default:
        break;
    }
    return TADOEditor::eventFilter(watched, event);
}
