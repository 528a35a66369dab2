#include "references/orvexbrowser.h"

#include "editor/orvexform.h"
#include "framework/data/datasource.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexdata.h"
#include "payment/orvexmaindata.h"
#include "references/bankupload.h"
#include "references/codelistbrowsers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

TOrvexBrowser::TOrvexBrowser(QWidget *parent) : TADOBrowser(parent) {
    setObjectName(u"OrvexBrowser"_s);
    setWindowTitle(QApplication::applicationDisplayName());
    SetHelpContext(20);
    // Documents are typed in their editor, not in the grid: Enter opens the editor.
    MainGrid()->setOptions(MainGrid()->Options() & ~GridOptions(dgEditing));
    // The date, number and amount first; the internal key at the end.
    MainGrid()->setLeadingColumns({}, {u"ORVEX_ID"_s});
    MainGrid()->OnEditFormCreate = [this](TExtDBGrid &grid) {
        MainGridEditFormCreate(grid);
    };

    // No shortcut: the list's keys are taken, and the menu reaches it by its letter.
    ActionsMenu()->addSeparator();
    QAction *upload = ActionsMenu()->addAction(u"Выгрузить в &банк..."_s);
    upload->setObjectName(u"miBankUpload"_s);
    connect(upload, &QAction::triggered, this, Guard([this] { UploadToBank(); }));
    connect(MainSource(), &TDataSource::stateChanged, this, [this] { updateUploadCommand(); });
    connect(MainSource(), &TDataSource::dataSetChanged, this, [this] { updateUploadCommand(); });
    updateUploadCommand();
}

void TOrvexBrowser::updateUploadCommand() {
    const TDataSet *ds = MainSource()->dataSet();
    if (QAction *upload = MenuItem(u"miBankUpload"_s))
        upload->setEnabled(ds && ds->active() && !ds->isEmpty());
}

QList<qint64> TOrvexBrowser::ChosenKeys() const {
    QList<qint64> keys;
    const TDataSet *ds = MainGrid()->DataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return keys;
    QList<int> rows = MainGrid()->SelectedRows();
    if (rows.isEmpty()) {
        rows.reserve(ds->recordCount());
        for (int row = 0; row < ds->recordCount(); ++row)
            rows.append(row);
    }
    const int key = ds->fieldByName(u"ORVEX_ID"_s).index();
    keys.reserve(rows.size());
    for (const int row : rows)
        keys.append(ds->cellValue(row, key).toLongLong());
    return keys;
}

void TOrvexBrowser::UploadToBank() {
    const QList<qint64> keys = ChosenKeys();
    if (!keys.isEmpty())
        UploadDocumentsToBank(this, keys);
}

void TOrvexBrowser::CreateDataModule() {
    auto *module = new TOrvexData(MainData().Connection(), this);
    SetDataModule(module);
    MainSource()->setDataSet(&module->MainQuery());
}

void TOrvexBrowser::MainGridEditFormCreate(TExtDBGrid &grid) {
    auto *form = new TOrvexForm(this);
    if (MainForm())
        MainForm()->AddForm(form);
    grid.EditForm = form;
}

QList<TOrvexForm *> TOrvexBrowser::Editors() const {
    QList<TOrvexForm *> editors;
    if (!MainForm())
        return editors;
    for (TADOForm *child : MainForm()->Children()) {
        auto *editor = qobject_cast<TOrvexForm *>(child);
        if (editor && editor->OwnerWindow() == this && !editor->IsDestroyed())
            editors.append(editor);
    }
    return editors;
}

void TOrvexBrowser::closeEvent(QCloseEvent *event) {
    // The editors go with their list; one that keeps unsaved changes keeps the list open.
    if (!IsDestroyed()) {
        for (TOrvexForm *editor : Editors()) {
            if (!editor->close()) {
                event->ignore();
                return;
            }
        }
    }
    TADOBrowser::closeEvent(event);
}

TOrvexByClientBrowser::TOrvexByClientBrowser(const QString &clientINN, const QString &clientName,
                                             bool isCredit, QWidget *parent)
    : TOrvexBrowser(parent), m_clientINN(clientINN), m_clientName(clientName),
      m_isCredit(isCredit) {
    setObjectName(u"OrvexByClientBrowser"_s);
}

void TOrvexByClientBrowser::CreateDataModule() {
    auto *module = new TOrvexDataBC(MainData().Connection(), this);
    module->setClient(m_clientName, m_isCredit);
    SetDataModule(module);
    MainSource()->setDataSet(&module->MainQuery());
}

TOrvexByPayerBrowser::TOrvexByPayerBrowser(const QString &clientINN, const QString &clientName,
                                           QWidget *parent)
    : TOrvexByClientBrowser(clientINN, clientName, false, parent) {
    setObjectName(u"OrvexByPayerBrowser"_s);
    setWindowTitle(clientName + u" - Дебетовые платежи"_s);
}

TOrvexByPayerBrowser *TOrvexByPayerBrowser::Open(const QString &clientINN,
                                                 const QString &clientName) {
    auto *list = new TOrvexByPayerBrowser(clientINN, clientName);
    if (MainForm())
        MainForm()->AddForm(list);
    return list;
}

TOrvexByReceiverBrowser::TOrvexByReceiverBrowser(const QString &clientINN,
                                                 const QString &clientName, QWidget *parent)
    : TOrvexByClientBrowser(clientINN, clientName, true, parent) {
    setObjectName(u"OrvexByReceiverBrowser"_s);
    setWindowTitle(clientName + u" - Кредитовые платежи"_s);
}

TOrvexByReceiverBrowser *TOrvexByReceiverBrowser::Open(const QString &clientINN,
                                                       const QString &clientName) {
    auto *list = new TOrvexByReceiverBrowser(clientINN, clientName);
    if (MainForm())
        MainForm()->AddForm(list);
    return list;
}
