#include "references/clientwindows.h"

#include "common/bankdetails.h"
#include "common/errors.h"
#include "framework/data/field.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "references/codelistbrowsers.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int clientBrowserHelpContext = 30;
constexpr int clientFormHelpContext = 1;

ClientDocumentsOpener &DocumentsOpener() {
    static ClientDocumentsOpener opener;
    return opener;
}

FieldDefs AccountFieldDefs() {
    FieldDefs defs;
    auto add = [&defs](const QString &name, FieldType type, int size, const QString &label) {
        return &AddFieldDef(defs, name, type, size, label);
    };
    add(u"ACCOUNT"_s, FieldType::Text, 20, u"Расч. счет"_s);
    add(u"BIC"_s, FieldType::Text, 9, u"БИК"_s);
    FieldDef *bank = add(u"BANK"_s, FieldType::Text, 160, u"Банк"_s);
    bank->kind = FieldKind::Lookup;
    bank->keyFields = u"BIC"_s;
    bank->lookupDataSet = u"qrBank"_s;
    bank->lookupKeyFields = u"NEWNUM"_s;
    bank->lookupResultField = u"NAMEP"_s;
    add(u"ACCOUNT_ID"_s, FieldType::Int32, 0, u"ACCOUNT_ID"_s)->visible = false;
    add(u"CLIENT_ID"_s, FieldType::Int32, 0, u"CLIENT_ID"_s)->visible = false;
    return defs;
}

} // namespace

void SetClientDocumentsOpener(ClientDocumentsOpener opener) {
    DocumentsOpener() = std::move(opener);
}

bool HasClientDocumentsOpener() {
    return bool(DocumentsOpener());
}

bool OpenClientDocuments(QWidget *opener, const QString &inn, const QString &name, bool isCredit) {
    if (!DocumentsOpener())
        return false;
    DocumentsOpener()(opener, inn, name, isCredit);
    return true;
}

// --- TClientData ---

TClientData::TClientData(TADOConnection &connection, QObject *owner)
    : TADODataModule(connection, owner) {
    setObjectName(u"ClientData"_s);
    TADOExtQuery &query = MainQuery();
    query.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    query.setExtKeyFields(u"CLIENT_ID"_s);
    query.setExtMainTable(u"CLIENT"_s);
    query.setExtAutoKeyField(u"CLIENT_ID"_s);
    query.setFieldDefs(schemaFieldDefs(u"CLIENT"_s));
    MainSource.setObjectName(u"MainSource"_s);
    MainSource.setDataSet(&query);

    tbAccount.setObjectName(u"tbAccount"_s);
    tbAccount.setConnection(&connection);
    tbAccount.setTableName(u"ACCOUNT"_s);
    tbAccount.setExtAutoKeyField(u"ACCOUNT_ID"_s);
    tbAccount.setFieldDefs(AccountFieldDefs());
    tbAccount.setMasterSource(&MainSource, u"CLIENT_ID"_s, u"CLIENT_ID"_s);
    dsAccount.setObjectName(u"dsAccount"_s);
    dsAccount.setDataSet(&tbAccount);
    // An account is checked against its bank as a document checks it: one whose key
    // does not match would later stand beside the corrected one in the client book.
    tbAccount.BeforePost = [](TDataSet &accounts) {
        const QString account = accounts.fieldByName(u"ACCOUNT"_s).asString().trimmed();
        if (account.isEmpty())
            return;
        const QString fault =
            CheckAccount(account, accounts.fieldByName(u"BIC"_s).asString().trimmed(), false);
        if (!fault.isEmpty())
            throw DatabaseError(u"Расч. счет %1: %2. Счет не записан."_s.arg(account, fault));
    };
}

void TClientData::MainQueryAfterOpen(TDataSet &dataSet) {
    TADODataModule::MainQueryAfterOpen(dataSet);
    OpenIfClosed(MainData().qrBank);
    tbAccount.setLookupSource(u"qrBank"_s, &MainData().qrBank);
    tbAccount.close();
    tbAccount.open();
}

// --- TClientForm ---

TClientForm::TClientForm(QWidget *parent) : TADOEditor(parent) {
    setObjectName(u"ClientForm"_s);
    setWindowTitle(u"Клиент"_s);
    SetHelpContext(clientFormHelpContext);
    resize(560, 380);

    auto *layout = new QGridLayout(Fields());
    layout->setContentsMargins(0, 0, 0, 0);
    auto edit = [this, layout](const char *labelName, const QString &caption, const char *editName,
                               const QString &field, int row) {
        auto *label = new QLabel(caption, Fields());
        label->setObjectName(QString::fromLatin1(labelName));
        auto *box = new TDBEditBS(Fields());
        box->setObjectName(QString::fromLatin1(editName));
        box->setDataSource(MainSource());
        box->setDataField(field);
        label->setBuddy(box);
        layout->addWidget(label, row, 0);
        layout->addWidget(box, row, 1, 1, 2);
        return box;
    };
    m_name = edit("Label1", u"Наименование"_s, "DBEditBS1", u"NAME"_s, 0);
    m_inn = edit("Label2", u"ИНН"_s, "DBEditBS2", u"INN"_s, 1);
    m_kpp = edit("Label3", u"КПП"_s, "DBEditBS3", u"KPP"_s, 2);
    m_canPay = new TDBCheckBox(Fields());
    m_canPay->setObjectName(u"DBCheckBox1"_s);
    m_canPay->setText(u"может быть плательщиком"_s);
    m_canPay->setDataSource(MainSource());
    m_canPay->setDataField(u"CANPAY"_s);
    m_canPay->setValueChecked(u"True"_s);
    m_canPay->setValueUnchecked(u"False"_s);
    layout->addWidget(m_canPay, 3, 1, 1, 2);

    auto *accountsLabel = new QLabel(u"Расчетные счета"_s, Fields());
    accountsLabel->setObjectName(u"Label4"_s);
    layout->addWidget(accountsLabel, 4, 0, 1, 3);
    m_grAccount = new TExtDBGrid(Fields());
    m_grAccount->setObjectName(u"grAccount"_s);
    accountsLabel->setBuddy(m_grAccount);
    layout->addWidget(m_grAccount, 5, 0, 1, 3);
    layout->setRowStretch(5, 1);
    m_grAccount->installEventFilter(this);

    m_btDebit = new QPushButton(u"Дебет"_s, Fields());
    m_btDebit->setObjectName(u"BitBtn1"_s);
    m_btCredit = new QPushButton(u"Кредит"_s, Fields());
    m_btCredit->setObjectName(u"BitBtn2"_s);
    for (QPushButton *button : {m_btDebit, m_btCredit}) {
        button->setAutoDefault(false);
        button->setEnabled(HasClientDocumentsOpener());
    }
    layout->addWidget(m_btDebit, 6, 1);
    layout->addWidget(m_btCredit, 6, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);

    connect(m_name, &QLineEdit::textChanged, this, [this] { DBEditBS1Change(); });
    connect(m_btDebit, &QPushButton::clicked, this, Guard([this] { BitBtn1Click(); }));
    connect(m_btCredit, &QPushButton::clicked, this, Guard([this] { BitBtn2Click(); }));
}

TClientData *TClientForm::ClientData() const {
    return qobject_cast<TClientData *>(DataModule());
}

void TClientForm::CreateDataModule() {
    TADOEditor::CreateDataModule();
    auto *data = new TClientData(MainData().Connection(), this);
    SetDataModule(data);
    MainSource()->setDataSet(&data->MainQuery());
    m_grAccount->setDataSource(&data->dsAccount);
    // The designed widths, widened where this font needs more for a whole number.
    const QFontMetrics metrics = m_grAccount->fontMetrics();
    auto digits = [&metrics](int count, int designed) {
        return std::max(designed, metrics.horizontalAdvance(QString(count, u'0')) + 12);
    };
    GridColumns columns;
    auto column = [&columns](const QString &field, const QString &title, int width) {
        GridColumn c;
        c.fieldName = field;
        c.titleCaption = title;
        c.width = width;
        columns << c;
    };
    column(u"ACCOUNT"_s, u"Расч. счет"_s, digits(20, 150));
    column(u"BIC"_s, u"БИК"_s, digits(9, 64));
    column(u"BANK"_s, u"Банк"_s, 64);
    m_grAccount->setColumns(columns);
    m_grAccount->horizontalHeader()->setStretchLastSection(true);
}

void TClientForm::DBEditBS1Change() {
    setWindowTitle(u"Клиент - "_s + m_name->text());
}

void TClientForm::SaveRecord() {
    TClientData *data = ClientData();
    if (data) {
        if (!m_grAccount->CommitEdit())
            return;
        // An untouched new account row is given up, a typed one is written.
        TDataSet &accounts = data->tbAccount;
        if (accounts.state() == DataSetState::Insert && !accounts.modified())
            accounts.cancel();
        PostIfEditing(accounts);
    }
    TADOEditor::SaveRecord();
}

bool TClientForm::eventFilter(QObject *watched, QEvent *event) {
    // A new client starts its record when the user goes to its accounts first, so
    // that an account typed there already belongs to it.
    if (watched == m_grAccount && event->type() == QEvent::FocusIn) {
        TDataSet *client = MainDataSet();
        if (client && client->active() && client->isEmpty() && !client->isEditing())
            Guarded([this] { MainSource()->edit(); });
    }
    return TADOEditor::eventFilter(watched, event);
}

void TClientForm::BitBtn1Click() {
    OpenClientDocuments(this, m_inn->text(), m_name->text(), false);
}

void TClientForm::BitBtn2Click() {
    OpenClientDocuments(this, m_inn->text(), m_name->text(), true);
}

// --- TClientBrowser ---

TClientBrowser::TClientBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"ClientBrowser"_s);
    setWindowTitle(u"Клиенты"_s);
    SetHelpContext(clientBrowserHelpContext);

    struct Item {
        const char *name;
        const char16_t *caption;
        QKeyCombination shortcut;
        bool isCredit;
    };
    const Item items[] = {
        {"N1", u"&Дебетовые платежи", QKeyCombination(Qt::ShiftModifier, Qt::Key_F1), false},
        {"N2", u"К&редитовые платежи", QKeyCombination(Qt::ShiftModifier, Qt::Key_F2), true},
    };
    QMenu *menu = ActionsMenu();
    for (const Item &item : items) {
        QAction *action = menu->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(QKeySequence(item.shortcut));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        const bool isCredit = item.isCredit;
        connect(action, &QAction::triggered, this,
                Guard([this, isCredit] { openDocuments(isCredit); }));
    }
    menu->addSeparator()->setObjectName(u"N3"_s);
    // A client is corrected in its editor, with its accounts: Enter opens it there.
    MainGrid()->setOptions(MainGrid()->Options() & ~GridOptions(dgEditing));
    // The name first; the internal key at the end.
    MainGrid()->setLeadingColumns({}, {u"CLIENT_ID"_s});
    MainGrid()->OnEditFormCreate = [this](TExtDBGrid &grid) {
        MainGridEditFormCreate(grid);
    };
    updateDocumentCommands();
}

void TClientBrowser::CreateDataModule() {
    TADOBrowser::CreateDataModule();
    MainSource()->setDataSet(&MainData().qrClient);
    connect(MainSource(), &TDataSource::stateChanged, this, [this] { updateDocumentCommands(); });
    connect(MainSource(), &TDataSource::dataSetChanged, this, [this] { updateDocumentCommands(); });
}

void TClientBrowser::FormActivate() {
    TADOBrowser::FormActivate();
    updateDocumentCommands();
}

void TClientBrowser::MainGridEditFormCreate(TExtDBGrid &grid) {
    auto *form = new TClientForm;
    grid.EditForm = form;
    if (MainForm())
        MainForm()->AddForm(form);
}

void TClientBrowser::updateDocumentCommands() {
    TDataSet *ds = MainSource()->dataSet();
    const bool enabled = HasClientDocumentsOpener() && ds && ds->active() && !ds->isEmpty();
    for (const QString &name : {u"N1"_s, u"N2"_s}) {
        if (QAction *action = MenuItem(name))
            action->setEnabled(enabled);
    }
}

void TClientBrowser::openDocuments(bool isCredit) {
    TDataSet *ds = MainSource()->dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return;
    OpenClientDocuments(this, ds->fieldByName(u"INN"_s).asString(),
                        ds->fieldByName(u"NAME"_s).asString(), isCredit);
}

void TClientBrowser::N1Click() {
    openDocuments(false);
}

void TClientBrowser::N2Click() {
    openDocuments(true);
}
