#include "orvexmainform.h"

#include "aboutbox.h"
#include "bdpathdlg.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/memodlg.h"
#include "mainmenu.h"
#include "payment/bankdirectoryimport.h"
#include "payment/orvexmaindata.h"
#include "payment/referenceimport.h"
#include "payment/startup.h"
#include "payment/statementimport.h"
#include "references/orvexchooseropener.h"
#include "statuswindow.h"
#include "wheretopressform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString ReadyHint = u"Программа готова к работе"_s;

// The query of the main data module whose table an import reloads.
const TADOExtQuery &importTarget(const TOrvexMainData &data, ReferenceBook book) {
    switch (book) {
    case ReferenceBook::Banks:
        return data.qrBank;
    case ReferenceBook::BudgetCodes:
        return data.qrCBC;
    case ReferenceBook::Okato:
        break;
    }
    return data.qrOKATO;
}

} // namespace

TOrvexMainForm::TOrvexMainForm(QWidget *parent) : TADOMainForm(parent) {
    setObjectName(u"OrvexMainForm"_s);
    QIcon icon;
    for (int size : {16, 32, 64, 128})
        icon.addFile(u":/icons/orvex%1.png"_s.arg(size), QSize(size, size));
    // Every window without an icon of its own shows the program's.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    buildMenus();
    RegisterOrvexWindows(*this);
    updateCommands();

    // What to do first, in the free part of the status bar; the whole text in its tip.
    if (auto *panel = findChild<QFrame *>(u"pnBottom3"_s)) {
        m_lbNotice = new QLabel(panel);
        m_lbNotice->setObjectName(u"lbNotice"_s);
        m_lbNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(3, 0, 3, 0);
        layout->addWidget(m_lbNotice);
    }
}

TOrvexMainForm::~TOrvexMainForm() = default;

void TOrvexMainForm::buildMenus() {
    QHash<QString, QMenu *> menus;
    for (const MainMenuDef &def : MainMenus()) {
        QMenu *menu = nullptr;
        if (def.group >= 0) {
            menu = AddMainMenu(def.caption, def.name, def.group);
        } else {
            menu = new QMenu(def.caption, this);
            menu->setObjectName(def.name);
            menu->menuAction()->setObjectName(def.name);
            menu->installEventFilter(this);
        }
        SetHelpContext(menu->menuAction(), def.help);
        menus.insert(def.name, menu);
    }
    for (const MainMenuItemDef &item : MainMenuItems()) {
        QMenu *menu = menus.value(item.menu);
        if (item.command == MenuCommand::Separator) {
            menu->addSeparator()->setObjectName(item.name);
            continue;
        }
        if (item.command == MenuCommand::Submenu) {
            QMenu *submenu = menus.value(item.name);
            menu->addMenu(submenu);
            m_items.insert(item.name, submenu->menuAction());
            continue;
        }
        QAction *action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        if (!item.shortcut.isEmpty())
            action->setShortcut(item.shortcut);
        if (!item.hint.isEmpty())
            action->setStatusTip(item.hint);
        SetHelpContext(action, item.help);
        m_items.insert(item.name, action);
        const QString name = item.name;
        auto run = [this, name] {
            Guarded([this, name] { RunMenuItem(name); });
        };
        connect(action, &QAction::triggered, this, run);
    }
    SetWindowMenu(menus.value(u"miWindow"_s));
}

QAction *TOrvexMainForm::MenuItem(const QString &itemName) const {
    return m_items.value(itemName);
}

void TOrvexMainForm::RegisterMenuWindow(const QString &itemName, FormFactory create) {
    m_factories.insert(itemName, std::move(create));
    updateCommands();
}

TOrvexMainData *TOrvexMainForm::OrvexMainData() const {
    return qobject_cast<TOrvexMainData *>(MainDataModule());
}

void TOrvexMainForm::updateCommands() {
    const bool data = OrvexMainData() != nullptr;
    for (const MainMenuItemDef &item : MainMenuItems()) {
        QAction *action = m_items.value(item.name);
        if (!action)
            continue;
        switch (item.command) {
        case MenuCommand::OpenWindow:
        case MenuCommand::OpenRecord:
            action->setEnabled(data && m_factories.contains(item.name));
            break;
        case MenuCommand::WhereToPress:
            action->setEnabled(m_factories.contains(item.name));
            break;
        case MenuCommand::DatabasePath:
            action->setEnabled(data && HasSettings());
            break;
        case MenuCommand::ImportBanks:
        case MenuCommand::ImportBudgetCodes:
        case MenuCommand::ImportOkato:
        case MenuCommand::ImportStatement:
            action->setEnabled(data);
            break;
        default:
            break;
        }
    }
    UpdateMenuItems();
}

void TOrvexMainForm::RunMenuItem(const QString &itemName) {
    const MainMenuItemDef *def = nullptr;
    for (const MainMenuItemDef &item : MainMenuItems()) {
        if (item.name == itemName)
            def = &item;
    }
    QAction *action = m_items.value(itemName);
    if (!def || !action || !action->isEnabled())
        return;
    switch (def->command) {
    case MenuCommand::OpenWindow:
    case MenuCommand::OpenRecord:
        openMenuWindow(itemName);
        break;
    case MenuCommand::DatabasePath:
        N25Click();
        break;
    case MenuCommand::ImportBanks:
        ImportReferenceBook(ReferenceBook::Banks);
        break;
    case MenuCommand::ImportBudgetCodes:
        ImportReferenceBook(ReferenceBook::BudgetCodes);
        break;
    case MenuCommand::ImportOkato:
        ImportReferenceBook(ReferenceBook::Okato);
        break;
    case MenuCommand::ImportStatement:
        ImportStatement();
        break;
    case MenuCommand::WindowCascade:
        WindowCascadeItemClick();
        break;
    case MenuCommand::WindowTile:
        WindowTileItemClick();
        break;
    case MenuCommand::WindowArrange:
        WindowArrangeItemClick();
        break;
    case MenuCommand::WindowMinimize:
        WindowMinimizeItemClick();
        break;
    case MenuCommand::WindowClose:
        WindowCloseItemClick();
        break;
    case MenuCommand::WindowNext:
        WindowNextItemClick();
        break;
    case MenuCommand::WindowPrevious:
        WindowPreviousItemClick();
        break;
    case MenuCommand::Help:
        N27Click();
        break;
    case MenuCommand::WhereToPress:
        miWhereToPressClick();
        break;
    case MenuCommand::About:
        N21Click();
        break;
    case MenuCommand::Exit:
        ExitItemClick();
        break;
    case MenuCommand::Submenu:
    case MenuCommand::Separator:
        break;
    }
}

void TOrvexMainForm::openMenuWindow(const QString &itemName) {
    const MainMenuItemDef *def = nullptr;
    for (const MainMenuItemDef &item : MainMenuItems()) {
        if (item.name == itemName)
            def = &item;
    }
    const FormFactory create = m_factories.value(itemName);
    if (!def || !create)
        return;
    TADOForm *form = ShowForm(def->windowClass, create);
    if (def->command == MenuCommand::OpenRecord) {
        if (auto *editor = qobject_cast<TADOEditor *>(form))
            editor->OpenRecord(def->where);
    }
}

// --- start-up ---

void TOrvexMainForm::CreateMainDataModule() {
    auto *data = new TOrvexMainData(this);
    SetMainDataModule(data);
    InstallOrvexChoosers(*data);
}

void TOrvexMainForm::setStatus(const QString &text) {
    if (m_statusWindow)
        m_statusWindow->SetStatus(text);
}

void TOrvexMainForm::FormCreate() {
    // The commands follow what start-up achieved, also when a step fails.
    struct CommandsUpdate {
        TOrvexMainForm *form;
        ~CommandsUpdate() { form->updateCommands(); }
    } commandsUpdate{this};

    TADOMainForm::FormCreate();
    TOrvexMainData *data = OrvexMainData();
    if (!m_statusWindow)
        m_statusWindow = new TForm1(this);
    m_statusWindow->show();
    m_statusWindow->SetStatus(u"Соединение с базой данных"_s);
    const auto status = [this](const QString &text) {
        setStatus(text);
    };
    data->Connection().close();
    OpenOrvexDataDatabase(
        *data, m_dataDatabase ? *m_dataDatabase : ReadDataConnection(*Params(), CurrentWorkplace()),
        CurrentWorkplace(), status);
    OpenReferenceQueries(*data, status);
    FinishLoading(*data, status, [this] { SetHelpFile(u":/help"_s); });
    if (IsReadOnlyDataFile(*data)) {
        // Said over the main window, once it shows.
        const QString file = QDir::toNativeSeparators(data->DatabasePath());
        QTimer::singleShot(0, this, [file] {
            ShowText(u"Файл базы данных «%1» доступен только для чтения.\nДанные можно "
                     "просматривать и печатать, но изменения сохранить нельзя."_s.arg(file));
        });
    }
}

void TOrvexMainForm::FormShow() {
    // The status window stays on top of everything: it goes also when a stored value
    // read here is wrong and stops the rest of the first show.
    struct StatusWindowHide {
        TForm1 *window;
        ~StatusWindowHide() {
            if (window)
                window->hide();
        }
    } statusWindowHide{m_statusWindow};

    TADOMainForm::FormShow();
    UpdateNotice();
    if (HasSettings() && LoadIntParam(TWhereToPressForm::InfoParam(), 0) != 1)
        miWhereToPressClick();
}

QString TOrvexMainForm::StartNotice() const {
    TOrvexMainData *data = OrvexMainData();
    if (!data || !data->Connection().isOpen())
        return QString();
    struct Book {
        const char16_t *table;
        const char16_t *source;
    };
    static const Book books[] = {
        {u"BNKSEEK", u"«Импорт справочника банков» — справочник БИК Банка России: файл ED807 "
                     u"(архив ZIP или XML) или BNKSEEK.DBF"},
        {u"CBC", u"«Импорт классификатора платежей в бюджет» — файл CBC.dbf"},
        {u"OKATO", u"«Импорт ОКАТО» — файл OKATO.dbf"},
    };
    QStringList missing;
    for (const Book &book : books) {
        QSqlQuery rows =
            data->Connection().exec(u"SELECT COUNT(*) FROM "_s + QString::fromUtf16(book.table));
        if (rows.next() && rows.value(0).toLongLong() == 0)
            missing << u"– "_s + QString::fromUtf16(book.source);
    }
    if (!missing.isEmpty())
        return u"С чего начать: загрузите справочники из меню «Сервис»:\n"_s +
               missing.join(u";\n"_s) + u'.';
    return BankDirectoryAgeWarning(BankDirectoryDate(data->Connection()), QDate::currentDate());
}

void TOrvexMainForm::UpdateNotice() {
    if (!m_lbNotice)
        return;
    const QString notice = StartNotice();
    m_lbNotice->setText(QString(notice).replace(u'\n', u' '));
    m_lbNotice->setToolTip(notice);
    // An open quick-start window says the same, not what held before an import.
    if (auto *quickStart = qobject_cast<TWhereToPressForm *>(FindForm(u"TWhereToPressForm"_s)))
        quickStart->ShowNotice(notice);
}

// --- commands ---

void TOrvexMainForm::N25Click() {
    TBDPathDlg dialog(this);
    dialog.exec();
}

void TOrvexMainForm::N27Click() {
    GetHelp(CurrentHelpContext());
}

void TOrvexMainForm::miWhereToPressClick() {
    const FormFactory create = m_factories.value(u"miWhereToPress"_s);
    if (create)
        ShowForm(u"TWhereToPressForm"_s, create);
}

void TOrvexMainForm::N21Click() {
    TAboutBox about(this);
    about.exec();
}

void TOrvexMainForm::ImportReferenceBook(ReferenceBook book) {
    TOrvexMainData *data = OrvexMainData();
    if (!data)
        return;
    const ReferenceImport &import = referenceImport(book);
    const QFileInfo initial(initialImportFile(import, CurrentWorkplace().importFolder()));
    QFileDialog dialog(this, import.dialogTitle, initial.absolutePath(), import.dialogFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The distribution's files come in any letter case: the filter lists them all.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.selectFile(initial.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();

    ImportCallbacks callbacks;
    callbacks.showStatus = [this](const QString &text) {
        ShowHint(text.isEmpty() ? ReadyHint : text);
        HintLabel()->repaint();
    };
    callbacks.showProgress = [this](int maximum) {
        Gauge()->setRange(0, maximum);
        Gauge()->setValue(0);
        Gauge()->show();
        Gauge()->repaint();
    };
    callbacks.setProgress = [this](int position) {
        Gauge()->setValue(position);
        Gauge()->repaint();
    };
    callbacks.hideProgress = [this] {
        Gauge()->setValue(0);
        Gauge()->hide();
    };
    callbacks.setBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Every open list of the tables it loaded is read again once it is committed.
    ImportReference(book, data->Connection(), file, callbacks,
                    importTarget(*data, book).fieldDefs());
    UpdateNotice();
    if (book == ReferenceBook::Banks) {
        const QString old =
            BankDirectoryAgeWarning(BankDirectoryDate(data->Connection()), QDate::currentDate());
        if (!old.isEmpty())
            ShowText(old);
    }
}

void TOrvexMainForm::ImportStatement() {
    if (!OrvexMainData())
        return;
    QFileDialog dialog(this, u"Открытие файла - выписка банка"_s, CurrentWorkplace().folder(),
                       u"Выписка банка (*.txt);;Все файлы (*)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(u"kl_to_1c.txt"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportStatementFile(dialog.selectedFiles().constFirst());
}

void TOrvexMainForm::ImportStatementFile(const QString &file) {
    TOrvexMainData *data = OrvexMainData();
    if (!data)
        return;
    ShowHint(u"Импорт выписки банка"_s);
    HintLabel()->repaint();
    StatementImportResult result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The cursor and the status line come back also when the import fails.
        struct Restore {
            TOrvexMainForm *form;
            ~Restore() {
                QApplication::restoreOverrideCursor();
                form->ShowHint(ReadyHint);
            }
        } restore{this};
        result = ImportBankStatementFile(*data, file);
    }
    ShowHint(result.read ? result.Summary() : ReadyHint);
    // The lists show the documents' new states and the statements.
    for (TADOForm *child : Children()) {
        auto *list = qobject_cast<TADOBrowser *>(child);
        auto *query = list ? qobject_cast<TADOExtQuery *>(list->MainSource()->dataSet()) : nullptr;
        if (query && query->active() && !query->isEditing())
            query->Requery();
    }
    if (!result.read) {
        ShowError(u"Выписка не загружена: в файле «%1» не найдено ни остатков по счету, ни "
                  u"документов.\n\n%2"_s.arg(QDir::toNativeSeparators(file),
                                             result.warnings.join(u'\n')));
        return;
    }
    if (!result.warnings.isEmpty() && MemoDlg()) {
        MemoDlg()->Clear();
        MemoDlg()->Add(result.Summary());
        for (const QString &warning : std::as_const(result.warnings))
            MemoDlg()->Add(warning);
        MemoDlg()->ShowNotEmpty();
        return;
    }
    ShowText(result.Summary());
}
