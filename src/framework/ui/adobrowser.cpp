#include "framework/ui/adobrowser.h"

#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct MenuItemDef {
    const char *name;
    const char16_t *caption;
    QKeyCombination shortcut;
};

// The "&Действия" items in their order; an empty name is a separator. The grid binds
// miOpen to miExport when it becomes active.
const MenuItemDef menuItems[] = {
    {"miSelect", u"&Выбрать", QKeyCombination(Qt::Key_F12)},
    {"miOpen", u"&Открыть", QKeyCombination(Qt::Key_F4)},
    {"miNew", u"&Создать", QKeyCombination(Qt::ShiftModifier, Qt::Key_F4)},
    {"miCopy", u"&Копировать",
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F4)},
    {"miDelete", u"&Удалить", QKeyCombination(Qt::Key_F8)},
    {"", u"-", QKeyCombination()},
    {"miSearch", u"&Поиск", QKeyCombination(Qt::Key_F7)},
    {"miSetup", u"&Настройка", QKeyCombination(Qt::Key_F11)},
    {"miRefresh", u"&Обновить", QKeyCombination(Qt::Key_F5)},
    {"miExport", u"&Экспорт в Excel", QKeyCombination()},
};

} // namespace

TADOBrowser::TADOBrowser(QWidget *parent) : TADOForm(parent), m_grid(new TExtDBGrid) {
    setObjectName(u"ADOBrowser"_s);
    setWindowTitle(u"ADOBrowser"_s);
    resize(736, 518);
    pnBottom2()->setFixedWidth(165);
    m_grid->setParent(Client());
    m_grid->setDataSource(MainSource());
    auto *layout = new QVBoxLayout(Client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    setFocusProxy(m_grid);
    buildMenu();

    connect(m_grid, &TExtDBGrid::entered, this, [this] { Guarded([this] { MainGridEnter(); }); });
    connect(Timer1(), &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    pnBottom3()->installEventFilter(this);
}

TADOBrowser::~TADOBrowser() = default;

void TADOBrowser::buildMenu() {
    QMenu *menu = ActionsMenu();
    for (const MenuItemDef &def : menuItems) {
        if (!*def.name) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(QString::fromUtf16(def.caption));
        item->setObjectName(QString::fromLatin1(def.name));
        if (def.shortcut.key() != Qt::Key_unknown)
            item->setShortcut(QKeySequence(def.shortcut));
        // Each list window has its own F4, F5 and F8: the keys work inside this window.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        item->setEnabled(false);
        addAction(item);
    }
    QAction *select = MenuItem(u"miSelect"_s);
    select->setVisible(false);
    select->setEnabled(true);
    connect(select, &QAction::triggered, this, Guard([this] { Select(); }));
}

QAction *TADOBrowser::MenuItem(const QString &name) const {
    return ActionsMenu()->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TADOBrowser::SetSelectMode(QObject *owner, TField *selectField) {
    m_selectMode = true;
    m_selectOwner = owner;
    m_selectDataSet = selectField ? &selectField->dataSet() : nullptr;
    m_selectFieldName = selectField ? selectField->fieldName() : QString();
    // The chooser closes before its owner goes, while the owner's window is still whole:
    // closing walks the main window's children, which a window halfway through its
    // deletion would break. An owner outside any window closes it after it has gone.
    for (QObject *object = owner; object; object = object->parent()) {
        if (auto *form = qobject_cast<TADOForm *>(object)) {
            connect(form, &TADOForm::Going, this, [this] {
                if (!IsDestroyed())
                    close();
            });
            break;
        }
    }
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!IsDestroyed())
                        close();
                },
                Qt::QueuedConnection);
        });
    MenuItem(u"miSelect"_s)->setVisible(true);
    // A chooser is for choosing: its reference rows are never edited, added or deleted
    // from it; typing moves to a row instead.
    m_grid->setReadOnly(true);
    m_grid->installEventFilter(this);
}

void TADOBrowser::CreateSelect(QObject *owner, TField *selectField) {
    SetSelectMode(owner, selectField);
    if (MainForm())
        MainForm()->AddForm(this);
}

TField *TADOBrowser::SelectField() const {
    if (!m_selectMode || !m_selectDataSet)
        return nullptr;
    return m_selectDataSet->findField(m_selectFieldName);
}

void TADOBrowser::FormCreate() {
    TADOForm::FormCreate();
    m_grid->LoadView();
    m_grid->OpenDataSet();
    LocateFirst();
    // A double click selects in select mode and opens the record otherwise.
    connect(m_grid, &TExtDBGrid::doubleClicked, this, Guard([this] {
                if (m_selectMode)
                    Select();
                else
                    m_grid->EditRecord();
            }));
}

void TADOBrowser::FormActivate() {
    if (m_grid->hasFocus() || isAncestorOf(QApplication::focusWidget()))
        m_grid->ActivateCommands();
    TADOForm::FormActivate();
}

void TADOBrowser::FormDestroy() {
    // At shutdown the window goes without being closed: the typed row is saved here
    // too (a row the database refuses is reported; the window cannot stay then).
    SaveTypedRow();
    TADOForm::FormDestroy();
    if (MainForm())
        MainForm()->SetCurrentHelpContext(10);
}

void TADOBrowser::LocateFirst() {}

void TADOBrowser::DoOnSelect() {}

void TADOBrowser::Select() {
    if (!m_selectMode)
        return;
    DoOnSelect();
    close();
}

void TADOBrowser::MainGridEnter() {
    m_grid->ActivateCommands();
}

void TADOBrowser::Timer1Timer() {
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->active())
        return;
    pnBottom1()->setText(u" "_s + QString::number(ds->recNo()) + u"/"_s +
                         QString::number(ds->recordCount()));
    if (TField *field = m_grid->SelectedField()) {
        // The column as its title names it: a table without labels is titled by the list.
        const QModelIndex current = m_grid->currentIndex();
        QString title =
            current.isValid()
                ? m_grid->model()->headerData(current.column(), Qt::Horizontal).toString()
                : QString();
        if (title.isEmpty())
            title = field->displayLabel();
        pnBottom2()->setText(u" "_s + title);
    }
}

QString TADOBrowser::ListSQL() const {
    if (auto *query = qobject_cast<TADOExtQuery *>(m_grid->DataSet()))
        return query->statementText();
    if (auto *source = qobject_cast<TExtDataSource *>(m_grid->DataSource())) {
        if (source->Query())
            return source->Query()->statementText();
    }
    return {};
}

void TADOBrowser::pnBottom3DblClick() {
    const QString sql = ListSQL();
    if (!sql.isEmpty())
        ShowText(sql);
}

bool TADOBrowser::TypeAhead(const QString &text) {
    QAbstractItemModel *model = m_grid->model();
    if (!model || model->rowCount() == 0)
        return false;
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_typedAt.start();
    const QString wanted = m_typed + text;
    const QModelIndex current = m_grid->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (index.data(Qt::DisplayRole).toString().startsWith(wanted, Qt::CaseInsensitive)) {
            m_typed = wanted;
            m_grid->setCurrentIndex(index);
            return true;
        }
    }
    // Nothing starts so: the list stays where it is and the letter is dropped.
    QApplication::beep();
    return false;
}

bool TADOBrowser::selectModeKey(const QKeyEvent *key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a row chooses it, as a double click does.
        if (mods != Qt::NoModifier)
            return false;
        Guarded([this] { Select(); });
        return true;
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier)
            return false;
        close();
        return true;
    case Qt::Key_Backspace:
        if (mods != Qt::NoModifier || m_typed.isEmpty())
            return false;
        m_typed.chop(1);
        m_typedAt.start();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty() || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (!text.at(0).isPrint() || (text.at(0).isSpace() && m_typed.isEmpty()))
        return false;
    TypeAhead(text);
    return true;
}

bool TADOBrowser::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_grid && m_selectMode && event->type() == QEvent::KeyPress &&
        selectModeKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == pnBottom3() && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { pnBottom3DblClick(); });
        return true;
    }
    return TADOForm::eventFilter(watched, event);
}

bool TADOBrowser::SaveTypedRow() {
    if (!m_grid->CommitEdit())
        return false;
    TDataSet *ds = m_grid->DataSet();
    if (!ds)
        return true;
    if (ds->state() == DataSetState::Insert && !ds->modified() &&
        (m_grid->Options() & dgCancelOnExit))
        Guarded([ds] { ds->cancel(); });
    return !ds->isEditing() || Guarded([ds] { ds->post(); });
}

void TADOBrowser::closeEvent(QCloseEvent *event) {
    // A row typed in the grid is saved before the window goes; if the database refuses
    // it, the window stays open with the row so that nothing typed is lost.
    if (!IsDestroyed() && !SaveTypedRow()) {
        event->ignore();
        return;
    }
    TADOForm::closeEvent(event);
}
