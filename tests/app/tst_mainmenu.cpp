// The main window's menus on a started workplace: windows bound to items, one window
// per class, the window commands, the "&Действия" menu merged while a child is active,
// and the help topic.

#include "apptestsupport.h"

#include "app/bdpathdlg.h"
#include "app/orvexmainform.h"
#include "editor/orvexform.h"
#include "framework/data/extquery.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/helpwindow.h"
#include "payment/orvexdata.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class TBankBrowser : public TADOForm {
    Q_OBJECT
public:
    TBankBrowser() {
        setWindowTitle(u"Банки"_s);
        SetHelpContext(40);
    }
};

class TClientForm : public TADOEditor {
    Q_OBJECT
public:
    TClientForm() { SetHelpContext(1); }
};

QStringList menuBarTitles(QMenuBar *bar) {
    QStringList titles;
    for (QAction *action : bar->actions())
        titles.append(action->text());
    return titles;
}

const QStringList windowItems = {u"WindowCascadeItem"_s, u"WindowTileItem"_s,
                                 u"WindowArrangeItem"_s, u"WindowMinimizeItem"_s};

} // namespace

class TstMainMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unboundItemsStayDisabled();
    void boundItemOpensOneWindow();
    void documentListFromMenuAndQuickStart();
    void windowItemsFollowChildren();
    void minimiseAll();
    void actionsMenuMergedAfterFile();
    void helpTopicFollowsWindows();
    void helpTopicAfterReturningToProgram();
    void f1OnHighlightedItemShowsItsTopic();
    void helpFromModalDialogIsUsable();

private:
    bool windowItemsEnabled() const;

    std::unique_ptr<CollectedMessages> m_messages;
    std::unique_ptr<TestWorkplace> m_workplace;
    std::unique_ptr<TOrvexMainForm> m_main;
};

void TstMainMenu::init() {
    m_messages = std::make_unique<CollectedMessages>();
    m_workplace = std::make_unique<TestWorkplace>();
    m_workplace->setParams({{u"CurrentUser.Info3"_s, u"1"_s}});
    m_main = StartMainForm(*m_workplace);
    m_main->resize(900, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QVERIFY(m_main->Children().isEmpty());
}

void TstMainMenu::cleanup() {
    m_main.reset();
    m_workplace.reset();
    m_messages.reset();
}

bool TstMainMenu::windowItemsEnabled() const {
    int enabled = 0;
    for (const QString &item : windowItems)
        enabled += m_main->MenuItem(item)->isEnabled() ? 1 : 0;
    if (enabled != 0 && enabled != windowItems.size())
        qWarning("the window items disagree");
    return enabled == windowItems.size();
}

void TstMainMenu::unboundItemsStayDisabled() {
    // The lists are bound by the windows that provide them; until then their items do
    // nothing (the document list, the code lists and the constants window are bound
    // already).
    QVERIFY(m_main->MenuItem(u"N1"_s)->isEnabled());
    for (const QString &item : {u"N2"_s, u"N9"_s}) {
        QVERIFY2(!m_main->MenuItem(item)->isEnabled(), qPrintable(item));
        m_main->RunMenuItem(item);
    }
    QVERIFY(m_main->Children().isEmpty());
    QVERIFY(m_main->MenuItem(u"miWhereToPress"_s)->isEnabled());
    QCOMPARE(m_main->MenuItem(u"N27"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(m_main->MenuItem(u"ExitItem"_s)->statusTip(), u"Закрытие программы"_s);
}

void TstMainMenu::documentListFromMenuAndQuickStart() {
    auto editors = [this] {
        QList<TOrvexForm *> found;
        for (TADOForm *child : m_main->Children())
            if (auto *editor = qobject_cast<TOrvexForm *>(child))
                found.append(editor);
        return found;
    };
    m_main->RunMenuItem(u"N1"_s);
    TADOForm *list = m_main->FindForm(u"TOrvexBrowser"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QApplication::applicationDisplayName());
    QVERIFY(m_messages->errors.isEmpty());

    m_main->MenuItem(u"miWhereToPress"_s)->trigger();
    TADOForm *quickStart = m_main->FindForm(u"TWhereToPressForm"_s);
    QVERIFY(quickStart);
    // "изменить существующее": the one document list comes to the front.
    emit quickStart->findChild<QLabel *>(u"lbLink2"_s)->linkActivated(u"260"_s);
    QCOMPARE(m_main->FindForm(u"TOrvexBrowser"_s), list);
    QCOMPARE(m_main->ActiveChild(), list);
    QVERIFY(editors().isEmpty());
    // "набрать новое": a new document in its editor, opened from that list.
    emit quickStart->findChild<QLabel *>(u"lbLink1"_s)->linkActivated(u"150"_s);
    QCOMPARE(editors().size(), 1);
    TOrvexForm *editor = editors().first();
    QCOMPARE(editor->OwnerWindow(), list);
    QCOMPARE(editor->OrvexData()->MainQuery().state(), DataSetState::Insert);
    QVERIFY(m_messages->errors.isEmpty());
}

void TstMainMenu::boundItemOpensOneWindow() {
    int created = 0;
    m_main->RegisterMenuWindow(u"N2"_s, [&created] {
        ++created;
        return new TBankBrowser;
    });
    QVERIFY(m_main->MenuItem(u"N2"_s)->isEnabled());
    m_main->MenuItem(u"N2"_s)->trigger();
    m_main->MenuItem(u"miWhereToPress"_s)->trigger();
    QCOMPARE(m_main->ActiveChild()->windowTitle(), u"Куда нажать?"_s);
    m_main->MenuItem(u"N2"_s)->trigger();
    QCOMPARE(created, 1);
    QCOMPARE(m_main->Children().size(), 2);
    QCOMPARE(m_main->ActiveChild()->windowTitle(), u"Банки"_s);
}

void TstMainMenu::windowItemsFollowChildren() {
    QVERIFY(!windowItemsEnabled());
    m_main->MenuItem(u"miWhereToPress"_s)->trigger();
    QVERIFY(windowItemsEnabled());
    // The window menu lists the open windows.
    QMenu *windowMenu = m_main->findChild<QMenu *>(u"miWindow"_s);
    emit windowMenu->aboutToShow();
    QStringList listed;
    for (QAction *action : windowMenu->actions())
        listed.append(action->text());
    QVERIFY(listed.contains(u"&1 Куда нажать?"_s));
    m_main->ActiveChild()->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    QVERIFY(!windowItemsEnabled());
}

void TstMainMenu::minimiseAll() {
    m_main->RegisterMenuWindow(u"N2"_s, [] { return new TBankBrowser; });
    m_main->MenuItem(u"N2"_s)->trigger();
    m_main->MenuItem(u"miWhereToPress"_s)->trigger();
    m_main->AddForm(new TClientForm);
    QCOMPARE(m_main->Children().size(), 3);
    m_main->MenuItem(u"WindowMinimizeItem"_s)->trigger();
    for (TADOForm *form : m_main->Children())
        QVERIFY2(form->isMinimized(), qPrintable(form->windowTitle()));
    m_main->MenuItem(u"WindowCascadeItem"_s)->trigger();
    m_main->MenuItem(u"WindowTileItem"_s)->trigger();
    QVERIFY(m_messages->errors.isEmpty());
}

void TstMainMenu::actionsMenuMergedAfterFile() {
    const QStringList plain = menuBarTitles(m_main->menuBar());
    QCOMPARE(plain, (QStringList{u"&Файл"_s, u"&Сервис"_s, u"&Окно"_s, u"С&правка"_s}));
    auto *editor = new TClientForm;
    m_main->AddForm(editor);
    QCOMPARE(menuBarTitles(m_main->menuBar()),
             (QStringList{u"&Файл"_s, u"&Действия"_s, u"&Сервис"_s, u"&Окно"_s, u"С&правка"_s}));
    QStringList actions;
    for (QAction *action : editor->ActionsMenu()->actions())
        actions.append(action->text() + u' ' + action->shortcut().toString());
    QCOMPARE(actions, (QStringList{u"&Сохранить F11"_s, u"П&редварительный просмотр Shift+F9"_s,
                                   u"&Печать F9"_s, u"Сохранить и &закрыть F12"_s}));
    m_main->MenuItem(u"miWhereToPress"_s)->trigger();
    // The quick-start window has no commands: no empty "&Действия" while it is active.
    QCOMPARE(menuBarTitles(m_main->menuBar()), plain);
    m_main->ActiveChild()->close();
    editor->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(menuBarTitles(m_main->menuBar()), plain);
}

void TstMainMenu::helpTopicFollowsWindows() {
    QCOMPARE(m_main->CurrentHelpContext(), 10);
    m_main->RegisterMenuWindow(u"N2"_s, [] { return new TBankBrowser; });
    m_main->MenuItem(u"N2"_s)->trigger();
    QCOMPARE(m_main->CurrentHelpContext(), 40);
    auto *editor = new TClientForm;
    m_main->AddForm(editor);
    QCOMPARE(m_main->CurrentHelpContext(), 1);
    m_main->MenuItem(u"N27"_s)->trigger();
    THelpWindow *help = m_main->HelpSystem();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->CurrentTopic(), 1);
    for (TADOForm *form : m_main->Children())
        form->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(m_main->CurrentHelpContext(), 10);
    m_main->MenuItem(u"N27"_s)->trigger();
    QCOMPARE(help->CurrentTopic(), 10);
}

void TstMainMenu::helpTopicAfterReturningToProgram() {
    m_main->RegisterMenuWindow(u"N2"_s, [] { return new TBankBrowser; });
    m_main->MenuItem(u"N2"_s)->trigger();
    QCOMPARE(m_main->CurrentHelpContext(), 40);
    // A dialog of the program opened and closed over the list keeps the list's topic.
    QTimer::singleShot(0, this, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            static_cast<QDialog *>(dialog)->reject();
    });
    m_main->MenuItem(u"N21"_s)->trigger();
    QCOMPARE(m_main->CurrentHelpContext(), 40);
    // Back from another program: the main topic until a child window is activated.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(m_main->CurrentHelpContext(), 10);
    auto *editor = new TClientForm;
    m_main->AddForm(editor);
    QCOMPARE(m_main->CurrentHelpContext(), 1);
    m_main->ClientArea()->setActiveSubWindow(m_main->FindForm(u"TBankBrowser"_s));
    QCOMPARE(m_main->CurrentHelpContext(), 40);
}

void TstMainMenu::f1OnHighlightedItemShowsItsTopic() {
    QMenu *service = m_main->findChild<QMenu *>(u"miService"_s);
    service->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(service));
    service->setActiveAction(m_main->MenuItem(u"N25"_s));
    QTest::keyClick(service, Qt::Key_F1);
    QVERIFY(m_main->HelpSystem()->isVisible());
    QCOMPARE(m_main->HelpSystem()->CurrentTopic(), 230);
    QVERIFY(!service->isVisible());
}

void TstMainMenu::helpFromModalDialogIsUsable() {
    bool shownOverDialog = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TBDPathDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_F1);
        THelpWindow *help = m_main->HelpSystem();
        shownOverDialog = help->isVisible() && help->CurrentTopic() == 230 &&
                          help->windowModality() == Qt::ApplicationModal;
        // Escape closes help and leaves the dialog open.
        QTest::keyClick(help, Qt::Key_Escape);
        shownOverDialog = shownOverDialog && !help->isVisible() && dialog->isVisible();
        dialog->reject();
    });
    m_main->MenuItem(u"N25"_s)->trigger();
    QVERIFY(shownOverDialog);
    // Asked from the main window, help does not block it.
    m_main->MenuItem(u"N27"_s)->trigger();
    QCOMPARE(m_main->HelpSystem()->windowModality(), Qt::NonModal);
    QVERIFY(!m_workplace->hasParam(u"Connection.DBQ"_s));
}

QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
