#include "adomainform.h"

#include "adoapplication.h"
#include "adoform.h"
#include "common/errors.h"
#include "errorhandler.h"
#include "framework/data/connection.h"
#include "framework/data/datamodule.h"
#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "helpwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TADOMainForm *theMainForm = nullptr;

const char *const HelpContextProperty = "helpContext";
const char *const MenuGroupProperty = "menuGroup";

struct ToolButtonDef {
    const char16_t *panel;
    const char16_t *name;
    int left;
    const char16_t *hint;
    const char16_t *icon;
    bool visible;
};

// The toolbar: three panels, each button at its left edge, with its hint and picture.
const ToolButtonDef toolButtons[] = {
    {u"pnBrowserTools", u"btOpen", 12, u"Открыть", u"open", true},
    {u"pnBrowserTools", u"btNew", 37, u"Создать", u"new", true},
    {u"pnBrowserTools", u"btCopy", 62, u"Копировать", u"copy", true},
    {u"pnBrowserTools", u"btDelete", 87, u"Удалить", u"delete", true},
    {u"pnBrowserTools", u"btSearch", 121, u"Поиск", u"search", true},
    {u"pnBrowserTools", u"btFields", 146, u"Вид", u"fields", true},
    {u"pnBrowserTools", u"btRefresh", 171, u"Обновить данные", u"refresh", true},
    {u"pnBrowserTools", u"btToExcel", 196, u"Экспорт в Excel", u"excel", true},
    {u"pnBrowserTools", u"btSearchDown", 242, u"Поиск ниже", u"searchdown", false},
    {u"pnBrowserTools", u"btSearchUp", 267, u"Поиск выше", u"searchup", false},
    {u"pnFormTools", u"btSave", 12, u"Сохранить", u"save", true},
    {u"pnFormTools", u"btPreview", 37, u"Предварительный просмотр", u"preview", true},
    {u"pnFormTools", u"btPrint", 62, u"Печать", u"print", true},
    {u"pnFormTools", u"btSaveClose", 87, u"Сохранить и закрыть", u"saveclose", true},
    {u"pnCommonTools", u"btExit", 12, u"Выход", u"exit", true},
};

struct PanelDef {
    const char16_t *name;
    int width; // 0: the rest
};
const PanelDef toolPanels[] = {
    {u"pnBrowserTools", 225},
    {u"pnFormTools", 120},
    {u"pnCommonTools", 0},
};

QFrame *raisedGrip(QWidget *parent) {
    auto *grip = new QFrame(parent);
    grip->setFrameShape(QFrame::Panel);
    grip->setFrameShadow(QFrame::Raised);
    grip->setGeometry(3, 4, 4, 25);
    return grip;
}

QFrame *sunken(const QString &name, int width, QWidget *parent) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (width > 0)
        panel->setFixedWidth(width);
    return panel;
}

int windowStateCode(const QWidget *window) {
    if (window->isMinimized())
        return 1;
    if (window->isMaximized())
        return 2;
    return 0;
}

// The class of the window whose position it is: a child window is its own frame.
QString positionKey(const QWidget *window, const QString &suffix) {
    return QString::fromLatin1(window->metaObject()->className()) + suffix;
}

} // namespace

TADOMainForm *MainForm() {
    return theMainForm;
}

TADOMainForm::TADOMainForm(QWidget *parent) : QMainWindow(parent) {
    if (!theMainForm)
        theMainForm = this;
    m_connection = std::make_unique<TADOConnection>();
    m_workplace = std::make_unique<Workplace>();
    m_helpFile = u":/help"_s;
    setObjectName(u"ADOMainForm"_s);
    setWindowTitle(ApplicationTitle());
    resize(696, 480);
    SetHelpContext(this, 10);

    auto *central = new QWidget(this);
    central->setObjectName(u"MainClient"_s);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(m_ptTools);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(u"ClientArea"_s);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Like the platform's frame: parts of child windows beyond the client area are
    // reached by scrolling, and child windows never widen the main window.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);
    buildStatusBar();

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TADOMainForm::subWindowActivated);
    // Returning to the program from another one shows the main topic until a child
    // window is activated again; closing a dialog of the program does not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_currentHelpContext = 10;
            });
    menuBar()->installEventFilter(this);
    // The end of a walk through the windows with Ctrl+Tab: Ctrl let go anywhere.
    qApp->installEventFilter(this);
}

TADOMainForm::~TADOMainForm() {
    // Children go while this object is still a main window; the main window's own
    // position is saved only by a close (its class is no longer known here).
    if (!m_destroyed) {
        m_destroyed = true;
        destroyChildren();
    }
    QList<QPointer<TADOForm>> remaining;
    for (TADOForm *form : findChildren<TADOForm *>())
        remaining.append(form);
    for (const QPointer<TADOForm> &form : remaining)
        delete form.data();
    if (theMainForm == this)
        theMainForm = nullptr;
}

void TADOMainForm::buildToolbar() {
    m_ptTools = new QFrame(this);
    m_ptTools->setObjectName(u"ptTools"_s);
    m_ptTools->setFixedHeight(33);
    m_ptTools->setFrameShape(QFrame::NoFrame);
    auto *line = new QFrame(m_ptTools);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *bar = new QHBoxLayout(m_ptTools);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    QHash<QString, QFrame *> panels;
    for (const PanelDef &def : toolPanels) {
        auto *panel = new QFrame(m_ptTools);
        panel->setObjectName(QString::fromUtf16(def.name));
        panel->setFrameShape(QFrame::NoFrame);
        raisedGrip(panel);
        if (def.width > 0) {
            panel->setFixedWidth(def.width);
            bar->addWidget(panel);
        } else {
            bar->addWidget(panel, 1);
        }
        panels.insert(panel->objectName(), panel);
    }
    auto *separator = new QFrame(panels.value(u"pnBrowserTools"_s));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(114, 6, 2, 21);
    line->setGeometry(0, 0, 4000, 2);
    line->raise();

    for (const ToolButtonDef &def : toolButtons) {
        auto *button = new QToolButton(panels.value(QString::fromUtf16(def.panel)));
        const QString name = QString::fromUtf16(def.name);
        const QString hint = QString::fromUtf16(def.hint);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setGeometry(def.left, 4, 25, 25);
        button->setIconSize(QSize(16, 16));
        button->setIcon(QIcon(u":/icons/"_s + QString::fromUtf16(def.icon) + u".png"_s));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setEnabled(name == u"btExit"_s);
        button->setVisible(def.visible);
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.insert(name, button);
    }
    // Выход on the toolbar closes the program like the menu's "&Выход".
    connect(m_buttons.value(u"btExit"_s), &QToolButton::clicked, this,
            Guard([this] { ExitItemClick(); }));
}

void TADOMainForm::buildStatusBar() {
    auto *bottom = new QWidget(this);
    bottom->setObjectName(u"pnBottom"_s);
    bottom->setFixedHeight(22);
    auto *layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(1);

    QFrame *pnBottom1 = sunken(u"pnBottom1"_s, 249, bottom);
    m_lbHint = new QLabel(u"Программа готова к работе"_s, pnBottom1);
    m_lbHint->setObjectName(u"lbHint"_s);
    auto *hintLayout = new QHBoxLayout(pnBottom1);
    hintLayout->setContentsMargins(3, 0, 3, 0);
    hintLayout->addWidget(m_lbHint);

    QFrame *pnBottom2 = sunken(u"pnBottom2"_s, 168, bottom);
    m_gauge = new QProgressBar(pnBottom2);
    m_gauge->setObjectName(u"Gauge1"_s);
    m_gauge->setTextVisible(true);
    m_gauge->hide();
    auto *gaugeLayout = new QHBoxLayout(pnBottom2);
    gaugeLayout->setContentsMargins(2, 2, 2, 2);
    gaugeLayout->addWidget(m_gauge);

    QFrame *pnBottom3 = sunken(u"pnBottom3"_s, 0, bottom);
    layout->addWidget(pnBottom1);
    layout->addWidget(pnBottom2);
    layout->addWidget(pnBottom3, 1);
    centralWidget()->layout()->addWidget(bottom);
}

void TADOMainForm::Create() {
    Guarded([this] { FormCreate(); });
}

// --- start-up and shutdown ---

void TADOMainForm::FormCreate() {
    m_params.reset();
    m_connection->close();
    OpenSettingsDatabase(*m_connection, *m_workplace);
    m_params = std::make_unique<ParamStore>(*m_connection);
    CreateMainDataModule();
    ValidateHelpSystem();
}

void TADOMainForm::CreateMainDataModule() {
    SetMainDataModule(new TADOMainDataModule(this));
}

void TADOMainForm::SetMainDataModule(TADOMainDataModule *module) {
    delete m_mainDataModule;
    m_mainDataModule = module;
    if (module)
        module->setParent(this);
}

void TADOMainForm::FormShow() {
    // The design size is for the child windows: without a stored position the frame takes
    // most of the screen's available area, centred; a stored position wins.
    if (m_params && !m_params->find(positionKey(this, u".Left"_s)).found) {
        if (const QScreen *shown = screen()) {
            const QRect area = shown->availableGeometry();
            const QSize frame = frameGeometry().size() - geometry().size();
            const QSize size = (area.size() * 0.9 - frame).expandedTo(minimumSizeHint());
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
        }
    }
    LoadPosition(this);
}

void TADOMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TADOMainForm::closeEvent(QCloseEvent *event) {
    // Nothing typed may be lost at exit: a child that cannot save what it holds stays
    // open, and so does the program.
    if (!m_destroyed && !closeChildren()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && !m_destroyed)
        FormDestroy();
}

void TADOMainForm::FormDestroy() {
    m_destroyed = true;
    destroyChildren();
    Guarded([this] { SavePosition(this); });
    disconnect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TADOMainForm::subWindowActivated);
    delete m_helpSystem;
    m_helpSystem = nullptr;
}

bool TADOMainForm::closeChildren() {
    const QList<TADOForm *> children = Children();
    QList<QPointer<TADOForm>> open(children.cbegin(), children.cend());
    for (const QPointer<TADOForm> &child : std::as_const(open)) {
        // A child may have gone with another one (a selection list with its caller).
        if (child && !child->IsDestroyed() && !child->close())
            return false;
    }
    return true;
}

void TADOMainForm::destroyChildren() {
    for (QList<TADOForm *> children = Children(); !children.isEmpty(); children = Children())
        children.first()->Destroy();
}

// --- parameters and positions ---

bool TADOMainForm::HasSettings() const {
    return m_params != nullptr;
}

void TADOMainForm::SetWorkplace(const Workplace &workplace) {
    m_workplace = std::make_unique<Workplace>(workplace);
}

void TADOMainForm::SaveParam(const QString &key, const QVariant &value) {
    if (!m_params)
        throw DatabaseError(u"База данных настроек не открыта."_s);
    m_params->SaveParam(key, value);
}

int TADOMainForm::LoadIntParam(const QString &key, int defaultValue) {
    if (!m_params)
        throw DatabaseError(u"База данных настроек не открыта."_s);
    return m_params->LoadIntParam(key, defaultValue);
}

bool TADOMainForm::LoadBoolParam(const QString &key, bool defaultValue) {
    if (!m_params)
        throw DatabaseError(u"База данных настроек не открыта."_s);
    return m_params->LoadBoolParam(key, defaultValue);
}

QString TADOMainForm::LoadStrParam(const QString &key, const QString &defaultValue) {
    if (!m_params)
        throw DatabaseError(u"База данных настроек не открыта."_s);
    return m_params->LoadStrParam(key, defaultValue);
}

void TADOMainForm::SavePosition(QWidget *window) {
    if (!m_params)
        return;
    SaveParam(positionKey(window, u".WindowState"_s), windowStateCode(window));
    if (windowStateCode(window) != 0)
        return;
    // The inner area of a top-level window, which is also where it is put back: the
    // frame the window manager adds is not known until the window shows.
    const QRect bounds = window->geometry();
    SaveParam(positionKey(window, u".Left"_s), bounds.x());
    SaveParam(positionKey(window, u".Top"_s), bounds.y());
    SaveParam(positionKey(window, u".Width"_s), bounds.width());
    SaveParam(positionKey(window, u".Height"_s), bounds.height());
}

void TADOMainForm::LoadPosition(QWidget *window) {
    if (!m_params)
        return;
    const Qt::WindowStates others =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (LoadIntParam(positionKey(window, u".WindowState"_s), 0)) {
    case 0:
        window->setWindowState(others);
        break;
    case 1:
        window->setWindowState(others | Qt::WindowMinimized);
        break;
    case 2:
        window->setWindowState(others | Qt::WindowMaximized);
        break;
    default:
        break;
    }
    if (windowStateCode(window) != 0)
        return;
    const QRect now = window->geometry();
    const QRect stored(LoadIntParam(positionKey(window, u".Left"_s), now.x()),
                       LoadIntParam(positionKey(window, u".Top"_s), now.y()),
                       LoadIntParam(positionKey(window, u".Width"_s), now.width()),
                       LoadIntParam(positionKey(window, u".Height"_s), now.height()));
    if (!window->isWindow()) {
        window->move(stored.topLeft());
        window->resize(stored.size());
        return;
    }
    // A top-level window comes back whole on the available area of its screen, also when
    // the screen became smaller; the frame is checked again once it is known.
    const QScreen *screen = QGuiApplication::screenAt(stored.center());
    if (!screen)
        screen = window->screen();
    if (screen)
        window->setGeometry(FitOnScreen(stored, FrameMargins(window), screen->availableGeometry()));
    else
        window->setGeometry(stored);
    if (window == this)
        m_keepFrameInView = true;
}

QMargins TADOMainForm::FrameMargins(const QWidget *window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

QRect TADOMainForm::FitOnScreen(const QRect &inner, const QMargins &frame, const QRect &area) {
    const QRect outer = inner.marginsAdded(frame);
    const QSize size = outer.size().boundedTo(area.size());
    const QRect fitted(qBound(area.left(), outer.left(), area.right() + 1 - size.width()),
                       qBound(area.top(), outer.top(), area.bottom() + 1 - size.height()),
                       size.width(), size.height());
    return fitted.marginsRemoved(frame);
}

void TADOMainForm::keepFrameInView() {
    // Once the window manager has framed the window: the frame, title bar first, must
    // be on the screen, which the place put back before could only assume.
    const QMargins margins = FrameMargins(this);
    if (!m_keepFrameInView || !isVisible() || margins.isNull() || windowStateCode(this) != 0)
        return;
    m_keepFrameInView = false;
    if (const QScreen *shown = screen()) {
        const QRect fitted = FitOnScreen(geometry(), margins, shown->availableGeometry());
        if (fitted != geometry())
            setGeometry(fitted);
    }
}

// --- child windows ---

QList<TADOForm *> TADOMainForm::Children() const {
    QList<TADOForm *> result;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto *form = qobject_cast<TADOForm *>(window);
        if (form && !form->IsDestroyed())
            result.append(form);
    }
    return result;
}

TADOForm *TADOMainForm::ActiveChild() const {
    return m_activeChild;
}

TADOForm *TADOMainForm::FindForm(const QString &className) const {
    for (TADOForm *form : Children()) {
        if (QString::fromLatin1(form->metaObject()->className()) == className)
            return form;
    }
    return nullptr;
}

bool TADOMainForm::ExistForm(const QString &className) const {
    return FindForm(className) != nullptr;
}

TADOForm *TADOMainForm::ShowForm(const QString &className,
                                 const std::function<TADOForm *()> &create) {
    if (TADOForm *form = FindForm(className)) {
        if (form->isMinimized())
            form->showNormal();
        else
            form->show();
        m_mdiArea->setActiveSubWindow(form);
        return form;
    }
    TADOForm *form = create();
    AddForm(form);
    return form;
}

void TADOMainForm::AddForm(TADOForm *form) {
    m_mdiArea->addSubWindow(form);
    form->Create();
    if (form->IsDestroyed())
        return;
    // The stored position, or the default placement, as it stands when it fits the client
    // area; otherwise moved and shrunk into it, caption and close box in view (the frame
    // itself would place a larger window partly left of or above it).
    if (!form->isMaximized() && !form->isMinimized()) {
        const QRect stored = form->geometry();
        QSize size = stored.size();
        const QSize area = m_mdiArea->viewport()->size();
        if (m_mdiArea->isVisible())
            size = size.boundedTo(area).expandedTo(form->minimumSizeHint().boundedTo(area));
        form->resize(size);
        // Placed by the size it took: its minimum may be larger than asked for.
        form->move(qBound(0, stored.x(), qMax(0, area.width() - form->width())),
                   qBound(0, stored.y(), qMax(0, area.height() - form->height())));
    }
    form->show();
    m_mdiArea->setActiveSubWindow(form);
    UpdateMenuItems();
}

void TADOMainForm::subWindowActivated(QMdiSubWindow *window) {
    auto *form = qobject_cast<TADOForm *>(window);
    if (form && form->IsDestroyed())
        form = nullptr;
    // The frame reports no active child also when the application loses the focus;
    // the child stays the active one then, as long as it is open.
    if (!form && m_activeChild && !m_activeChild->IsDestroyed())
        return;
    if (form == m_activeChild) {
        UpdateMenuItems();
        return;
    }
    if (m_activeChild) {
        TADOForm *previous = m_activeChild;
        previous->Deactivated();
        menuBar()->removeAction(previous->ActionsMenu()->menuAction());
    }
    m_activeChild = form;
    if (!m_walkingWindows)
        noteRecentChild(form);
    if (form) {
        QAction *before = nullptr;
        for (QAction *action : menuBar()->actions()) {
            if (action->property(MenuGroupProperty).toInt() > 1) {
                before = action;
                break;
            }
        }
        // A window without commands of its own shows no empty "&Действия".
        QMenu *actions = form->ActionsMenu();
        if (!actions->actions().isEmpty())
            menuBar()->insertAction(before, actions->menuAction());
        form->Activated();
    }
    UpdateMenuItems();
}

void TADOMainForm::noteRecentChild(TADOForm *form) {
    m_recentChildren.removeIf(
        [form](const QPointer<TADOForm> &known) { return !known || known == form; });
    if (form)
        m_recentChildren.prepend(form);
}

void TADOMainForm::ChildDestroyed(TADOForm *form) {
    if (m_activeChild == form) {
        menuBar()->removeAction(form->ActionsMenu()->menuAction());
        m_activeChild = nullptr;
    }
    UnbindButtons(form);
    UpdateMenuItems();
}

// --- toolbar protocol ---

const QStringList &TADOMainForm::BoundButtonNames() {
    static const QStringList names = {
        u"btOpen"_s,       u"btNew"_s,      u"btDelete"_s,  u"btCopy"_s,     u"btSearch"_s,
        u"btSearchDown"_s, u"btSearchUp"_s, u"btToExcel"_s, u"btFields"_s,   u"btRefresh"_s,
        u"btSave"_s,       u"btPreview"_s,  u"btPrint"_s,   u"btSaveClose"_s};
    return names;
}

QToolButton *TADOMainForm::Button(const QString &name) const {
    return m_buttons.value(name);
}

void TADOMainForm::BindButton(const QString &name, TADOForm *owner, std::function<void()> command) {
    QToolButton *button = m_buttons.value(name);
    if (!button || !BoundButtonNames().contains(name))
        return;
    Binding &binding = m_bindings[name];
    QObject::disconnect(binding.connection);
    binding.owner = owner;
    binding.connection = connect(button, &QToolButton::clicked, owner, Guard(std::move(command)));
    button->setEnabled(true);
}

void TADOMainForm::UnbindButtons(TADOForm *owner) {
    for (auto it = m_bindings.begin(); it != m_bindings.end();) {
        if (it->owner && it->owner != owner) {
            ++it;
            continue;
        }
        QObject::disconnect(it->connection);
        if (QToolButton *button = m_buttons.value(it.key()))
            button->setEnabled(false);
        it = m_bindings.erase(it);
    }
}

TADOForm *TADOMainForm::ButtonOwner(const QString &name) const {
    return m_bindings.value(name).owner;
}

// --- status bar ---

void TADOMainForm::ShowHint(const QString &hint) {
    m_lbHint->setText(hint);
}

bool TADOMainForm::event(QEvent *event) {
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    const bool result = QMainWindow::event(event);
    if (m_keepFrameInView &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Expose || event->type() == QEvent::WindowActivate))
        keepFrameInView();
    return result;
}

// --- menus ---

QMenu *TADOMainForm::AddMainMenu(const QString &title, const QString &name, int group) {
    QMenu *menu = menuBar()->addMenu(title);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setProperty(MenuGroupProperty, group);
    menu->installEventFilter(this);
    return menu;
}

void TADOMainForm::SetWindowMenu(QMenu *menu) {
    m_windowMenu = menu;
    connect(menu, &QMenu::aboutToShow, this, &TADOMainForm::fillWindowMenu);
    UpdateMenuItems();
}

void TADOMainForm::fillWindowMenu() {
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<TADOForm *> children = Children();
    if (children.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int number = 1;
    for (TADOForm *form : children) {
        const QString prefix = number < 10 ? u"&%1 "_s.arg(number) : u"%1 "_s.arg(number);
        QAction *action = m_windowMenu->addAction(prefix + form->windowTitle());
        action->setCheckable(true);
        action->setChecked(form == m_activeChild);
        QPointer<TADOForm> target = form;
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target || target->IsDestroyed())
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.append(action);
        ++number;
    }
}

void TADOMainForm::UpdateMenuItems() {
    const bool any = !Children().isEmpty();
    static const char16_t *const items[] = {
        u"WindowCascadeItem", u"WindowTileItem", u"WindowArrangeItem", u"WindowMinimizeItem",
        u"WindowCloseItem",   u"WindowNextItem", u"WindowPreviousItem"};
    for (const char16_t *item : items) {
        if (auto *action = findChild<QAction *>(QString::fromUtf16(item)))
            action->setEnabled(any);
    }
}

void TADOMainForm::WindowCascadeItemClick() {
    m_mdiArea->cascadeSubWindows();
}

void TADOMainForm::WindowTileItemClick() {
    m_mdiArea->tileSubWindows();
}

void TADOMainForm::WindowArrangeItemClick() {
    // Minimised child windows line up along the bottom of the frame.
    const QList<TADOForm *> children = Children();
    int left = 0;
    const int bottom = m_mdiArea->viewport()->height();
    for (TADOForm *form : children) {
        if (!form->isMinimized())
            continue;
        form->move(left, bottom - form->height());
        left += form->width();
    }
}

void TADOMainForm::WindowMinimizeItemClick() {
    const QList<TADOForm *> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->showMinimized();
}

void TADOMainForm::WindowCloseItemClick() {
    // Closing asks the window as its close box does: what cannot be saved keeps it open.
    if (m_activeChild && !m_activeChild->IsDestroyed())
        m_activeChild->close();
}

void TADOMainForm::WindowNextItemClick() {
    walkWindows(1);
}

void TADOMainForm::WindowPreviousItemClick() {
    walkWindows(-1);
}

void TADOMainForm::walkWindows(int step) {
    // Ctrl+Tab goes to the window used before this one, and on to the ones used before
    // it while Ctrl is held; letting Ctrl go ends the walk, so the next Ctrl+Tab comes
    // back. The order is that of the last activations, the most recent first.
    const bool walking = !m_windowWalk.isEmpty() && m_windowWalkIndex >= 0 &&
                         m_windowWalkIndex < m_windowWalk.size() &&
                         m_windowWalk[m_windowWalkIndex] == m_activeChild;
    if (!walking) {
        m_windowWalk.clear();
        for (const QPointer<TADOForm> &form : std::as_const(m_recentChildren)) {
            if (form && !form->IsDestroyed())
                m_windowWalk.append(form);
        }
        m_windowWalkIndex = int(m_windowWalk.indexOf(m_activeChild.data()));
        if (m_windowWalkIndex < 0) {
            m_windowWalk.prepend(nullptr);
            m_windowWalkIndex = 0;
        }
    }
    const int count = int(m_windowWalk.size());
    for (int tried = 1; tried < count; ++tried) {
        const int next = ((m_windowWalkIndex + step * tried) % count + count) % count;
        const QPointer<TADOForm> target = m_windowWalk[next];
        if (!target || target->IsDestroyed())
            continue;
        m_windowWalkIndex = next;
        // The windows passed on the way keep their place in the order.
        const QScopedValueRollback walking(m_walkingWindows, true);
        if (target->isMinimized())
            target->showNormal();
        m_mdiArea->setActiveSubWindow(target);
        return;
    }
}

void TADOMainForm::ExitItemClick() {
    close();
}

// --- help ---

void TADOMainForm::SetHelpContext(QObject *object, int context) {
    object->setProperty(HelpContextProperty, context);
}

bool TADOMainForm::ValidateHelpSystem() {
    if (!m_helpSystem) {
        m_helpSystem = new THelpWindow(this);
        m_helpSystem->SetHelpFile(m_helpFile);
    }
    return m_helpSystem != nullptr;
}

void TADOMainForm::SetHelpFile(const QString &folder) {
    m_helpFile = folder;
    if (m_helpSystem)
        m_helpSystem->SetHelpFile(folder);
}

void TADOMainForm::GetHelp(int context) {
    if (!m_helpSystem || m_helpFile.isEmpty())
        return;
    m_helpSystem->ShowTopic(context);
}

bool TADOMainForm::eventFilter(QObject *watched, QEvent *event) {
    // Seen for every object of the program (an application filter).
    if (event->type() == QEvent::KeyRelease && !m_windowWalk.isEmpty() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control) {
        // The walk ends on the window reached: it is the one used last.
        m_windowWalk.clear();
        noteRecentChild(m_activeChild);
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        // F1 on a highlighted menu item shows that item's topic.
        QAction *item = nullptr;
        if (auto *menu = qobject_cast<QMenu *>(watched))
            item = menu->activeAction();
        else if (auto *bar = qobject_cast<QMenuBar *>(watched))
            item = bar->activeAction();
        if (item) {
            const QVariant context = item->property(HelpContextProperty);
            if (context.isValid() && context.toInt() != 0) {
                if (auto *menu = qobject_cast<QMenu *>(watched))
                    menu->close();
                GetHelp(context.toInt());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
