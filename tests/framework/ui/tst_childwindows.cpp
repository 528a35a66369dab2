// The child window base on a real main window: the toolbar protocol, one window per
// class, positions of a class, and the help topic after an editor closes.

#include "uitestsupport.h"

#include "framework/data/paramstore.h"
#include "framework/data/workplace.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/adomainform.h"

#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QStringList listButtons = {u"btOpen"_s,   u"btNew"_s,     u"btDelete"_s, u"btCopy"_s,
                                 u"btSearch"_s, u"btToExcel"_s, u"btFields"_s, u"btRefresh"_s};
const QStringList editorButtons = {u"btSave"_s, u"btSaveClose"_s};
} // namespace

class TstChildWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initialToolbar();
    void toolbarButtons_data();
    void toolbarButtons();
    void switchingBetweenListAndEditor();
    void closingLastChildDisablesEverything();
    void closingEditorRebindsListBehindIt();
    void closingBackgroundWindowKeepsActiveBinding();
    void buttonRunsActiveChildCommand();
    void oneWindowPerClass();
    void helpTopicAfterEditorCloses();

    void positionNewClassThenStored();
    void positionNewClassesPlacedByFrame();
    void positionLargeWindowStartsInView();
    void positionStoredIntoView_data();
    void positionStoredIntoView();
    void mainWindowFitsTheScreen();
    void positionStates_data();
    void positionStates();
    void positionSharedPerClass();
    void positionsSavedAtShutdownChildrenFirst();
    void exitButtonClosesProgram();

private:
    QString param(const QString &key) const;
    bool hasParam(const QString &key) const;
    void reopenMainForm();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TADOMainForm> m_main;
    std::unique_ptr<MessageCollector> m_messages;
};

void TstChildWindows::init() {
    m_messages = std::make_unique<MessageCollector>();
    m_dir = std::make_unique<QTemporaryDir>();
    reopenMainForm();
}

void TstChildWindows::reopenMainForm() {
    m_main.reset();
    m_main = std::make_unique<TADOMainForm>();
    m_main->SetWorkplace(Workplace(m_dir->path()));
    m_main->Create();
    m_main->resize(900, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QVERIFY2(m_messages->errors.isEmpty(), qPrintable(m_messages->errors.join(u'\n')));
}

void TstChildWindows::cleanup() {
    m_main.reset();
    m_dir.reset();
    m_messages.reset();
}

QString TstChildWindows::param(const QString &key) const {
    return m_main->Params()->find(key).value;
}

bool TstChildWindows::hasParam(const QString &key) const {
    return m_main->Params()->find(key).found;
}

void TstChildWindows::initialToolbar() {
    QVERIFY(EnabledButtons(*m_main).isEmpty());
    QVERIFY(m_main->Button(u"btExit"_s)->isEnabled());
    QVERIFY(m_main->Button(u"btSearchDown"_s)->isHidden());
    QVERIFY(m_main->Button(u"btSearchUp"_s)->isHidden());
    QCOMPARE(m_main->Button(u"btToExcel"_s)->toolTip(), u"Экспорт в Excel"_s);
    // The hint line shows the hint under the pointer.
    QCOMPARE(m_main->HintLabel()->text(), u"Программа готова к работе"_s);
    QTest::mouseMove(m_main->Button(u"btExit"_s));
    QTRY_COMPARE(m_main->HintLabel()->text(), u"Выход"_s);
}

void TstChildWindows::toolbarButtons_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("shown");
    const struct {
        const char *button;
        QString panel;
        int left;
        QString hint;
        bool shown;
    } rows[] = {
        {"btOpen", u"pnBrowserTools"_s, 12, u"Открыть"_s, true},
        {"btNew", u"pnBrowserTools"_s, 37, u"Создать"_s, true},
        {"btCopy", u"pnBrowserTools"_s, 62, u"Копировать"_s, true},
        {"btDelete", u"pnBrowserTools"_s, 87, u"Удалить"_s, true},
        {"btSearch", u"pnBrowserTools"_s, 121, u"Поиск"_s, true},
        {"btFields", u"pnBrowserTools"_s, 146, u"Вид"_s, true},
        {"btRefresh", u"pnBrowserTools"_s, 171, u"Обновить данные"_s, true},
        {"btToExcel", u"pnBrowserTools"_s, 196, u"Экспорт в Excel"_s, true},
        {"btSearchDown", u"pnBrowserTools"_s, 242, u"Поиск ниже"_s, false},
        {"btSearchUp", u"pnBrowserTools"_s, 267, u"Поиск выше"_s, false},
        {"btSave", u"pnFormTools"_s, 12, u"Сохранить"_s, true},
        {"btPreview", u"pnFormTools"_s, 37, u"Предварительный просмотр"_s, true},
        {"btPrint", u"pnFormTools"_s, 62, u"Печать"_s, true},
        {"btSaveClose", u"pnFormTools"_s, 87, u"Сохранить и закрыть"_s, true},
        {"btExit", u"pnCommonTools"_s, 12, u"Выход"_s, true},
    };
    for (const auto &row : rows)
        QTest::newRow(row.button) << row.panel << row.left << row.hint << row.shown;
}

void TstChildWindows::toolbarButtons() {
    QFETCH(QString, panel);
    QFETCH(int, left);
    QFETCH(QString, hint);
    QFETCH(bool, shown);
    QToolButton *button = m_main->Button(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(button);
    QCOMPARE(button->parentWidget()->objectName(), panel);
    QCOMPARE(button->geometry().left(), left);
    QCOMPARE(button->size(), QSize(25, 25));
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(!button->isHidden(), shown);
    QVERIFY(button->autoRaise());
    // The panels stand left to right in this order, the first two of fixed width.
    QWidget *browser = button->window()->findChild<QWidget *>(u"pnBrowserTools"_s);
    QWidget *form = button->window()->findChild<QWidget *>(u"pnFormTools"_s);
    QWidget *common = button->window()->findChild<QWidget *>(u"pnCommonTools"_s);
    QVERIFY(browser && form && common);
    QCOMPARE(browser->width(), 225);
    QCOMPARE(form->width(), 120);
    QVERIFY(browser->x() < form->x() && form->x() < common->x());
}

void TstChildWindows::switchingBetweenListAndEditor() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    QCOMPARE(EnabledButtons(*m_main).size(), listButtons.size());

    auto *editor = new TADOEditor;
    m_main->AddForm(editor);
    QCOMPARE(m_main->ActiveChild(), editor);
    QCOMPARE(EnabledButtons(*m_main), (QStringList{u"btSave"_s, u"btSaveClose"_s}));
    QCOMPARE(m_main->ButtonOwner(u"btSave"_s), editor);

    m_main->ClientArea()->setActiveSubWindow(list);
    QCOMPARE(m_main->ActiveChild(), list);
    QStringList expected = EnabledButtons(*m_main);
    expected.sort();
    QStringList wanted = listButtons;
    wanted.sort();
    QCOMPARE(expected, wanted);
    QVERIFY(!m_main->Button(u"btSave"_s)->isEnabled());
}

void TstChildWindows::closingLastChildDisablesEverything() {
    auto *editor = new TADOEditor;
    m_main->AddForm(editor);
    QVERIFY(m_main->Button(u"btSave"_s)->isEnabled());
    editor->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    QVERIFY(EnabledButtons(*m_main).isEmpty());
    QVERIFY(m_main->Button(u"btExit"_s)->isEnabled());
}

void TstChildWindows::closingEditorRebindsListBehindIt() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    auto *editor = new TADOEditor;
    m_main->AddForm(editor);
    editor->close();
    QTRY_COMPARE(m_main->ActiveChild(), list);
    QCOMPARE(m_main->ButtonOwner(u"btOpen"_s), list);
    QCOMPARE(EnabledButtons(*m_main).size(), listButtons.size());
}

void TstChildWindows::closingBackgroundWindowKeepsActiveBinding() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    auto *editor = new TADOEditor;
    m_main->AddForm(editor);
    list->close(); // e.g. a list closed by the program while the editor is in use
    QTRY_COMPARE(m_main->Children().size(), 1);
    QCOMPARE(m_main->ActiveChild(), editor);
    QCOMPARE(EnabledButtons(*m_main), editorButtons);
    QCOMPARE(m_main->ButtonOwner(u"btSaveClose"_s), editor);
}

void TstChildWindows::buttonRunsActiveChildCommand() {
    auto *first = new TTestList;
    m_main->AddForm(first);
    auto *second = new TOtherList;
    m_main->AddForm(second);
    QTest::mouseClick(m_main->Button(u"btOpen"_s), Qt::LeftButton);
    QCOMPARE(second->opened, 1);
    QCOMPARE(first->opened, 0);
    m_main->ClientArea()->setActiveSubWindow(first);
    QTest::mouseClick(m_main->Button(u"btOpen"_s), Qt::LeftButton);
    QCOMPARE(first->opened, 1);
    QCOMPARE(second->opened, 1);
}

void TstChildWindows::oneWindowPerClass() {
    int created = 0;
    const auto create = [&created]() -> TADOForm * {
        ++created;
        return new TTestList;
    };
    TADOForm *first = m_main->ShowForm(u"TTestList"_s, create);
    auto *other = new TOtherList;
    m_main->AddForm(other);
    QCOMPARE(m_main->ActiveChild(), other);
    TADOForm *again = m_main->ShowForm(u"TTestList"_s, create);
    QCOMPARE(again, first);
    QCOMPARE(created, 1);
    QCOMPARE(m_main->ActiveChild(), first);
    QVERIFY(m_main->ExistForm(u"TTestList"_s));
    QVERIFY(!m_main->ExistForm(u"ttestlist"_s));

    first->close();
    QTRY_VERIFY(!m_main->ExistForm(u"TTestList"_s));
    TADOForm *fresh = m_main->ShowForm(u"TTestList"_s, create);
    QCOMPARE(created, 2);
    QVERIFY(fresh != nullptr);
}

void TstChildWindows::helpTopicAfterEditorCloses() {
    auto *list = new TTestList;
    list->SetHelpContext(40);
    m_main->AddForm(list);
    QCOMPARE(m_main->CurrentHelpContext(), 40);
    auto *editor = new TADOEditor;
    editor->SetHelpContext(150);
    m_main->AddForm(editor);
    QCOMPARE(m_main->CurrentHelpContext(), 150);
    editor->close();
    QTRY_COMPARE(m_main->Children().size(), 1);
    // The list behind is active again and puts its own topic back.
    QCOMPARE(m_main->CurrentHelpContext(), 40);
}

void TstChildWindows::positionNewClassThenStored() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    QVERIFY(!hasParam(u"TTestList.WindowState"_s));
    list->setGeometry(31, 42, 333, 222);
    list->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    for (const auto &[key, value] : {std::pair{u"WindowState"_s, u"0"_s},
                                     {u"Left"_s, u"31"_s},
                                     {u"Top"_s, u"42"_s},
                                     {u"Width"_s, u"333"_s},
                                     {u"Height"_s, u"222"_s}})
        QCOMPARE(param(u"TTestList."_s + key), value);

    auto *again = new TTestList;
    m_main->AddForm(again);
    QCOMPARE(again->geometry(), QRect(31, 42, 333, 222));
}

void TstChildWindows::positionNewClassesPlacedByFrame() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    auto *other = new TOtherList;
    m_main->AddForm(other);
    // Without stored rows the frame places them, side by side rather than stacked.
    QVERIFY2(list->pos() != other->pos(), "both windows at the same place");
}

void TstChildWindows::positionLargeWindowStartsInView() {
    // A child window larger than the main window's client area, behind a smaller one.
    m_main->resize(696, 480);
    auto *small = new TTestList;
    small->resize(490, 278);
    m_main->AddForm(small);
    auto *large = new TOtherList;
    large->resize(760, 520);
    m_main->AddForm(large);
    // Without a stored position it is placed and sized inside the client area.
    const QRect area = m_main->ClientArea()->viewport()->rect();
    QVERIFY2(area.contains(large->geometry()), qPrintable(u"placed at %1,%2 %3×%4"_s.arg(large->x())
                                                              .arg(large->y())
                                                              .arg(large->width())
                                                              .arg(large->height())));
    // What does not fit is reached by scrolling; arranging never widens the main window.
    QCOMPARE(m_main->ClientArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    m_main->WindowTileItemClick();
    QCOMPARE(m_main->size(), QSize(696, 480));

    // A position stored off the client area is moved into view.
    large->move(-40, -30);
    large->close();
    QTRY_COMPARE(m_main->Children().size(), 1);
    auto *again = new TOtherList;
    m_main->AddForm(again);
    QCOMPARE(again->pos(), QPoint(0, 0));
}

void TstChildWindows::positionStoredIntoView_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("shown"); // width or height -1: the client area's
    QTest::newRow("fits") << QRect(15, 25, 350, 250) << QRect(15, 25, 350, 250);
    QTest::newRow("negative") << QRect(-40, -30, 350, 250) << QRect(0, 0, 350, 250);
    QTest::newRow("beyond the right edge")
        << QRect(5000, 30, 350, 250) << QRect(-350, 30, 350, 250);
    QTest::newRow("too wide") << QRect(100, 20, 5000, 250) << QRect(0, 20, -1, 250);
    QTest::newRow("larger than the screen") << QRect(-100, -100, 5000, 4000) << QRect(0, 0, -1, -1);
}

// A stored position is applied as stored when it fits the client area, and moved or
// shrunk into it when it does not.
void TstChildWindows::positionStoredIntoView() {
    QFETCH(QRect, stored);
    QFETCH(QRect, shown);
    m_main->SaveParam(u"TTestList.Left"_s, stored.x());
    m_main->SaveParam(u"TTestList.Top"_s, stored.y());
    m_main->SaveParam(u"TTestList.Width"_s, stored.width());
    m_main->SaveParam(u"TTestList.Height"_s, stored.height());
    auto *list = new TTestList;
    m_main->AddForm(list);
    const QSize area = m_main->ClientArea()->viewport()->size();
    QRect expected = shown;
    if (shown.width() < 0)
        expected.setWidth(area.width());
    if (shown.height() < 0)
        expected.setHeight(area.height());
    if (expected.x() < 0)
        expected.moveLeft(area.width() - expected.width());
    QCOMPARE(list->geometry(), expected);
}

// Without a stored position the frame takes most of the screen's available area, centred;
// a stored position wins.
void TstChildWindows::mainWindowFitsTheScreen() {
    m_main.reset();
    m_main = std::make_unique<TADOMainForm>();
    m_main->SetWorkplace(Workplace(m_dir->path()));
    m_main->Create();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    const QRect area = m_main->screen()->availableGeometry();
    const QRect frame = m_main->frameGeometry();
    QVERIFY2(
        area.contains(frame),
        qPrintable(
            u"%1,%2 %3×%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY(frame.width() >= area.width() * 8 / 10);
    QVERIFY(frame.height() >= area.height() * 8 / 10);
    QVERIFY(std::abs(frame.center().x() - area.center().x()) <= 2);
    QVERIFY(std::abs(frame.center().y() - area.center().y()) <= 2);

    m_main->setGeometry(40, 50, 500, 400);
    m_main->close();
    m_main.reset();
    reopenMainForm();
    QCOMPARE(m_main->size(), QSize(500, 400));
}

void TstChildWindows::positionStates_data() {
    QTest::addColumn<QString>("storedState");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("boundsApplied");
    QTest::newRow("normal") << u"0"_s << false << true;
    QTest::newRow("maximised") << u"2"_s << true << false;
    QTest::newRow("unknown state 3") << u"3"_s << false << true;
}

void TstChildWindows::positionStates() {
    QFETCH(QString, storedState);
    QFETCH(bool, maximized);
    QFETCH(bool, boundsApplied);
    m_main->SaveParam(u"TTestList.WindowState"_s, storedState);
    m_main->SaveParam(u"TTestList.Left"_s, 15);
    m_main->SaveParam(u"TTestList.Top"_s, 25);
    m_main->SaveParam(u"TTestList.Width"_s, 350);
    m_main->SaveParam(u"TTestList.Height"_s, 250);
    auto *list = new TTestList;
    m_main->AddForm(list);
    QCOMPARE(list->isMaximized(), maximized);
    if (boundsApplied)
        QCOMPARE(list->geometry(), QRect(15, 25, 350, 250));
}

void TstChildWindows::positionSharedPerClass() {
    // A window closed maximised keeps the bounds of its last normal-state save.
    m_main->SaveParam(u"TTestList.Left"_s, 10);
    m_main->SaveParam(u"TTestList.Top"_s, 20);
    m_main->SaveParam(u"TTestList.Width"_s, 300);
    m_main->SaveParam(u"TTestList.Height"_s, 200);
    auto *list = new TTestList;
    m_main->AddForm(list);
    list->showMaximized();
    list->close();
    QTRY_VERIFY(m_main->Children().isEmpty());
    QCOMPARE(param(u"TTestList.WindowState"_s), u"2"_s);
    QCOMPARE(param(u"TTestList.Width"_s), u"300"_s);

    auto *again = new TTestList;
    m_main->AddForm(again);
    QVERIFY(again->isMaximized());
    again->showNormal();
    again->setGeometry(50, 60, 320, 210);
    again->close();
    QTRY_VERIFY(m_main->Children().isEmpty());

    // Two windows of one class, one after the other, share the stored place.
    auto *third = new TTestList;
    m_main->AddForm(third);
    QCOMPARE(third->geometry(), QRect(50, 60, 320, 210));
    // Another class keeps its own rows.
    auto *other = new TOtherList;
    m_main->AddForm(other);
    QVERIFY(!hasParam(u"TOtherList.Left"_s));
    other->showMinimized();
    other->close();
    QTRY_COMPARE(m_main->Children().size(), 1);
    QCOMPARE(param(u"TOtherList.WindowState"_s), u"1"_s);
    QVERIFY(!hasParam(u"TOtherList.Left"_s));
}

void TstChildWindows::positionsSavedAtShutdownChildrenFirst() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    list->setGeometry(5, 6, 301, 202);
    auto *other = new TOtherList;
    m_main->AddForm(other);
    other->setGeometry(7, 8, 303, 204);
    m_main->move(40, 50);
    m_main->resize(800, 600);
    QVERIFY(m_main->close());
    QVERIFY(m_main->Children().isEmpty());
    QCOMPARE(param(u"TTestList.Width"_s), u"301"_s);
    QCOMPARE(param(u"TOtherList.Height"_s), u"204"_s);
    QCOMPARE(param(u"TADOMainForm.Width"_s), u"800"_s);
    QCOMPARE(param(u"TADOMainForm.WindowState"_s), u"0"_s);
}

void TstChildWindows::exitButtonClosesProgram() {
    auto *list = new TTestList;
    m_main->AddForm(list);
    list->setGeometry(9, 9, 309, 209);
    QTest::mouseClick(m_main->Button(u"btExit"_s), Qt::LeftButton);
    QVERIFY(!m_main->isVisible());
    QVERIFY(m_main->Children().isEmpty());
    QCOMPARE(param(u"TTestList.Left"_s), u"9"_s);
}

QTEST_MAIN(TstChildWindows)
#include "tst_childwindows.moc"
