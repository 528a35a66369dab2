#include "adoform.h"

#include "adomainform.h"
#include "errorhandler.h"
#include "framework/data/datamodule.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *sunkenPanel(const QString &name, QWidget *parent) {
    auto *panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setIndent(2);
    return panel;
}

} // namespace

TADOForm::TADOForm(QWidget *parent) : QMdiSubWindow(parent) {
    setObjectName(u"ADOForm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"ADOForm"_s);
    resize(696, 480);

    auto *body = new QWidget;
    body->setObjectName(u"FormBody"_s);
    body->setAutoFillBackground(true);
    body->setBackgroundRole(QPalette::Button);
    m_client = new QWidget(body);
    m_client->setObjectName(u"ClientPanel"_s);

    auto *pnBottom0 = new QWidget(body);
    pnBottom0->setObjectName(u"pnBottom0"_s);
    pnBottom0->setFixedHeight(22);
    auto *pnBottom = new QWidget(pnBottom0);
    pnBottom->setObjectName(u"pnBottom"_s);
    pnBottom->setFixedHeight(20);
    m_pnBottom1 = sunkenPanel(u"pnBottom1"_s, pnBottom);
    m_pnBottom1->setFixedWidth(100);
    m_pnBottom2 = sunkenPanel(u"pnBottom2"_s, pnBottom);
    m_pnBottom2->setFixedWidth(100);
    m_pnBottom3 = sunkenPanel(u"pnBottom3"_s, pnBottom);
    auto *panels = new QHBoxLayout(pnBottom);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(1);
    panels->addWidget(m_pnBottom1);
    panels->addWidget(m_pnBottom2);
    panels->addWidget(m_pnBottom3, 1);
    auto *outer = new QVBoxLayout(pnBottom0);
    outer->setContentsMargins(0, 1, 0, 1);
    outer->addWidget(pnBottom);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client, 1);
    layout->addWidget(pnBottom0);
    setWidget(body);

    m_timer = new QTimer(this);
    m_timer->setObjectName(u"Timer1"_s);
    m_timer->setInterval(100);
    m_timer->start();

    m_miActions = new QMenu(u"&Действия"_s, this);
    m_miActions->setObjectName(u"miActions"_s);
    TADOMainForm::SetHelpContext(m_miActions->menuAction(), 10);

    m_mainSource = new TDataSource(this);
    m_mainSource->setObjectName(u"MainSource"_s);

    // Ctrl+F4 is the frame's "Закрыть" of the active child: the window's own menu keeps
    // its other keys, so that the two never make the key ambiguous.
    if (QMenu *system = systemMenu()) {
        const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
        for (QAction *action : system->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeKey) > 0)
                action->setShortcuts(keys);
        }
    }
}

TADOForm::~TADOForm() {
    if (!m_destroyed) {
        m_destroyed = true;
        emit Going();
    }
    if (MainForm())
        MainForm()->ChildDestroyed(this);
}

bool TADOForm::Create() {
    return Guarded([this] { FormCreate(); });
}

void TADOForm::Destroy() {
    runDestroy();
    delete this;
}

void TADOForm::Activated() {
    Guarded([this] { FormActivate(); });
}

void TADOForm::Deactivated() {
    Guarded([this] { FormDeactivate(); });
}

void TADOForm::FormCreate() {
    LoadPosition();
    CreateDataModule();
}

void TADOForm::LoadPosition() {
    if (MainForm())
        MainForm()->LoadPosition(this);
}

void TADOForm::FormClose() {
    DisableButtons();
}

void TADOForm::CreateDataModule() {}

void TADOForm::EnableButtons() {}

void TADOForm::DisableButtons() {
    if (MainForm())
        MainForm()->UnbindButtons(this);
}

void TADOForm::FormActivate() {
    EnableButtons();
    if (m_helpContext != 0 && MainForm())
        MainForm()->SetCurrentHelpContext(m_helpContext);
}

void TADOForm::FormDeactivate() {
    DisableButtons();
}

void TADOForm::FormDestroy() {
    if (MainForm())
        MainForm()->SavePosition(this);
    DisableButtons();
}

void TADOForm::SetDataModule(TADODataModule *module) {
    if (m_dataModule == module)
        return;
    delete m_dataModule;
    m_dataModule = module;
    if (module)
        module->setParent(this);
}

void TADOForm::closeEvent(QCloseEvent *event) {
    if (!m_destroyed) {
        Guarded([this] { FormClose(); });
        runDestroy();
    }
    QMdiSubWindow::closeEvent(event);
}

void TADOForm::runDestroy() {
    if (m_destroyed)
        return;
    // Marked first, so the frame no longer counts the window while it goes.
    m_destroyed = true;
    emit Going();
    if (!Guarded([this] { FormDestroy(); }))
        DisableButtons();
    if (MainForm())
        MainForm()->ChildDestroyed(this);
}
