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
#include "references/documentprint.h"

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
    // Many documents at once. Ctrl+P and Ctrl+Shift+P / Ctrl+Shift+R are free in the lists
    // (the grid takes Ctrl+R, Ctrl+S, Ctrl+E, Ctrl+F and Ctrl+U; the editor F9).
    ActionsMenu()->addSeparator();
    const struct {
        const char *name;
        QString text;
        QKeySequence key;
        void (*run)(QWidget *, const QList<qint64> &);
    } batch[] = {
        {"miPrintDocuments", u"Печать &документов..."_s, QKeySequence(Qt::CTRL | Qt::Key_P),
         &PrintDocuments},
        {"miDocumentsPdf", u"Документы в &PDF..."_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
         &DocumentsToPdf},
        {"miDocumentRegister", u"&Реестр документов..."_s,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &ShowDocumentRegister},
    };
    for (const auto &item : batch) {
        QAction *action = ActionsMenu()->addAction(item.text);
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        const auto run = item.run;
        connect(action, &QAction::triggered, this, Guard([this, run] {
                    const QList<qint64> keys = ChosenKeys();
                    if (!keys.isEmpty())
                        run(this, keys);
                }));
    }
    connect(MainSource(), &TDataSource::stateChanged, this, [this] { updateUploadCommand(); });
    connect(MainSource(), &TDataSource::dataSetChanged, this, [this] { updateUploadCommand(); });
    updateUploadCommand();
}

void TOrvexBrowser::updateUploadCommand() {
    const TDataSet *ds = MainSource()->dataSet();
    const bool rows = ds && ds->active() && !ds->isEmpty();
    for (const QString &name :
         {u"miBankUpload"_s, u"miPrintDocuments"_s, u"miDocumentsPdf"_s, u"miDocumentRegister"_s}) {
        if (QAction *item = MenuItem(name))
            item->setEnabled(rows);
    }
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
    if (keys.isEmpty())
        return;
    UploadDocumentsToBank(this, keys);
    // The upload writes the documents' state: the list shows it.
    if (auto *query = qobject_cast<TADOExtQuery *>(MainSource()->dataSet());
        query && query->active() && !query->isEditing())
        query->Requery();
}

namespace {

// What the bank did with a document is what the list is read for after a statement:
// its state and date stand next to the amount, not past the last column.
void StateNextToAmount(TADOExtQuery &query) {
    FieldDefs defs = query.fieldDefs();
    FieldDefs state;
    for (const QString &name : {u"SOST"_s, u"D_SOST"_s})
        for (qsizetype i = 0; i < defs.size(); ++i)
            if (defs.at(i).name == name)
                state.append(defs.takeAt(i--));
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (defs.at(i).name == u"SU"_s) {
            for (qsizetype j = 0; j < state.size(); ++j)
                defs.insert(i + 1 + j, state.at(j));
            query.setFieldDefs(defs);
            return;
        }
}

} // namespace

void TOrvexBrowser::CreateDataModule() {
    auto *module = new TOrvexData(MainData().Connection(), this);
    StateNextToAmount(module->MainQuery());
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
    StateNextToAmount(module->MainQuery());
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
