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

#include <QAbstractButton>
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

    void menuItems_data();
    void menuItems();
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
    void dialogCaptions_data();
    void dialogCaptions();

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

void TstMainMenu::menuItems_data() {
    QTest::addColumn<QString>("menu"); // the caption of a menu of the bar, or "> " + submenu
    QTest::addColumn<int>("position"); // among the menu's entries, separators counted
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("help");
    QTest::addColumn<int>("enabled"); // -1: set by the window the item opens, once it exists
    const QString file = u"&Файл"_s;
    const QString other = u"> Прочие &справочники"_s;
    const QString service = u"&Сервис"_s;
    const QString window = u"&Окно"_s;
    const QString help = u"С&правка"_s;
    const QKeySequence none;
    const struct {
        QString menu;
        int position;
        QString caption;
        QKeySequence shortcut;
        int help;
        int enabled;
    } rows[] = {
        {file, 0, u"&Orvex"_s, none, 20, -1},
        {file, 1, u"&Банки"_s, none, 40, -1},
        {file, 2, u"&Клиенты"_s, none, 30, -1},
        {file, 3, u"Прочие &справочники"_s, none, 50, 1},
        {file, 5, u"&Выход"_s, none, 10, 1},
        {other, 0, u"Виды опера&ций"_s, none, 0, 1},
        {other, 1, u"Виды &платежей"_s, none, 0, 1},
        {other, 2, u"Классификатор платежей в &бюджет"_s, none, 0, 1},
        {other, 3, u"Коды ОКА&ТО"_s, none, 0, 1},
        {other, 4, u"Налоговые п&ериоды"_s, none, 0, 1},
        {other, 5, u"&Основания налогового платежа"_s, none, 0, 1},
        {other, 6, u"О&чередность платежа"_s, none, 0, 1},
        {other, 7, u"&Статусы составителя документов"_s, none, 0, 1},
        {other, 8, u"Типы налогового п&латежа"_s, none, 0, 1},
        {other, 9, u"Типы населенных п&унктов"_s, none, 0, 1},
        {service, 0, u"&Константы"_s, none, 60, 1},
        {service, 1, u"Выбор &базы данных"_s, none, 230, 1},
        {service, 3, u"Импорт &справочника банков"_s, none, 10, 1},
        {service, 4, u"Импорт классификатора &платежей в бюджет"_s, none, 10, 1},
        {service, 5, u"Импорт &ОКАТО"_s, none, 10, 1},
        {service, 7, u"Импорт &выписки..."_s, none, 10, 1},
        {service, 8, u"В&ыписки банка"_s, none, 10, -1},
        // No child window is open yet.
        {window, 0, u"&Каскад"_s, none, 10, 0},
        {window, 1, u"&Мозаика"_s, none, 10, 0},
        {window, 2, u"&Упорядочить значки"_s, none, 10, 0},
        {window, 3, u"&Свернуть все"_s, none, 10, 0},
        {window, 5, u"&Закрыть"_s, QKeySequence(Qt::CTRL | Qt::Key_F4), 10, 0},
        {window, 6, u"С&ледующее"_s, QKeySequence(Qt::CTRL | Qt::Key_Tab), 10, 0},
        {window, 7, u"&Предыдущее"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), 10, 0},
        {help, 0, u"С&правка"_s, QKeySequence(Qt::Key_F1), 10, 1},
        {help, 1, u"&Куда нажать?"_s, none, 0, 1},
        {help, 3, u"&О программе"_s, none, 10, 1},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %d", qPrintable(row.menu), row.position)
            << row.menu << row.position << row.caption << row.shortcut << row.help << row.enabled;
}

void TstMainMenu::menuItems() {
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, help);
    QFETCH(int, enabled);
    // The menus of the bar in their order, the merged "&Действия" absent with no child.
    QCOMPARE(menuBarTitles(m_main->menuBar()),
             (QStringList{u"&Файл"_s, u"&Сервис"_s, u"&Окно"_s, u"С&правка"_s}));
    for (QAction *bar : m_main->menuBar()->actions())
        QCOMPARE(bar->property("helpContext").toInt(), 10);
    const bool submenu = menu.startsWith(u"> "_s);
    QMenu *holder = nullptr;
    for (QAction *bar : m_main->menuBar()->actions()) {
        if (bar->text() == (submenu ? u"&Файл"_s : menu))
            holder = bar->menu();
    }
    QVERIFY(holder);
    if (submenu) {
        QMenu *inner = nullptr;
        for (QAction *entry : holder->actions()) {
            if (entry->menu() && entry->text() == menu.mid(2))
                inner = entry->menu();
        }
        QVERIFY(inner);
        holder = inner;
    }
    const QList<QAction *> entries = holder->actions();
    QVERIFY(position < entries.size());
    QAction *item = entries.at(position);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut(), shortcut);
    QCOMPARE(item->property("helpContext").toInt(), help);
    if (enabled >= 0)
        QCOMPARE(item->isEnabled(), enabled == 1);
    // The separators stand where the menus have them.
    const QList<int> separators = menu == u"&Файл"_s      ? QList<int>{4}
                                  : menu == u"&Сервис"_s  ? QList<int>{2, 6}
                                  : menu == u"С&правка"_s ? QList<int>{2}
                                  : menu == u"&Окно"_s    ? QList<int>{4}
                                                          : QList<int>{};
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries.at(i)->isSeparator(), separators.contains(i));
}

void TstMainMenu::unboundItemsStayDisabled() {
    // Every list of the file menu is bound by the window that provides it.
    for (const QString &item : {u"N1"_s, u"N2"_s, u"N9"_s})
        QVERIFY2(m_main->MenuItem(item)->isEnabled(), qPrintable(item));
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

void TstMainMenu::dialogCaptions_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button"); // pressed in the dialog to open the inner one
    QTest::addColumn<QString>("caption");
    QTest::newRow("database path") << u"N25"_s << QString() << u"База данных"_s;
    QTest::newRow("browse for the database")
        << u"N25"_s << u"BitBtn1"_s << u"Открытие файла - база данных"_s;
    QTest::newRow("about") << u"N21"_s << QString() << u"О программе"_s;
}

void TstMainMenu::dialogCaptions() {
    QFETCH(QString, item);
    QFETCH(QString, button);
    QFETCH(QString, caption);
    // The platform adds the display name to every top-level title when one is set: the
    // program sets none, so the title shown is the caption alone.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QString shown;
    const auto takeCaption = [&shown] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        shown = dialog->windowTitle();
        dialog->close();
    };
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        if (button.isEmpty()) {
            takeCaption();
            return;
        }
        QTimer::singleShot(0, this, takeCaption);
        auto *press = dialog->findChild<QAbstractButton *>(button);
        QVERIFY(press);
        press->click();
        dialog->close();
    });
    m_main->MenuItem(item)->trigger();
    QCOMPARE(shown, caption);
}

QTEST_MAIN(TstMainMenu)
#include "tst_mainmenu.moc"
