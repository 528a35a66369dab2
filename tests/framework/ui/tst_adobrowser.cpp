#include "listwindowfixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;
using fixture::ListWindowFixture;

namespace {

// A chooser of the test list: writes the chosen CODE into the caller's field.
class TItemSelect : public TItemBrowser {
    Q_OBJECT
public:
    using TItemBrowser::TItemBrowser;
    int located = 0;

protected:
    void LocateFirst() override {
        ++located;
        if (TField *target = SelectField())
            MainGrid()->DataSet()->locate(u"CODE"_s, target->value());
    }
    void DoOnSelect() override {
        TField *target = SelectField();
        EnsureEditing(target->dataSet());
        target->setValue(MainGrid()->DataSet()->fieldByName(u"CODE"_s).value());
    }
};

} // namespace

class TestADOBrowser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionMenuItems();
    void statusPanelsFollowTheRecord();
    void sqlOnDoubleClickOfThirdPanel();
    void doubleClickSelectsAndCloses();
    void f12SelectsOnlyInSelectMode();
    void closingOtherwiseLeavesFieldUntouched();
    void doubleClickOutsideSelectModeOpensRecord();
    void closingResetsHelpContext();
    void closingPostsTypedRowOrStaysOpen();
    void shutdownSavesTypedRow_data();
    void shutdownSavesTypedRow();
    void exitStopsWhileATypedRowIsRefused();
    void commandsFollowTheActiveList();
    void commandsFollowWhatTheListHolds_data();
    void commandsFollowWhatTheListHolds();

private:
    TItemSelect *openSelect();
    void doubleClickRow(TADOBrowser *form, int row);

    ListWindowFixture f;
    std::unique_ptr<TADOExtQuery> document; // the caller's record: DOCS with CODE
};

void TestADOBrowser::init() {
    f.setUp();
    f.data->exec(u"CREATE TABLE DOCS (ID INTEGER PRIMARY KEY, CODE VARCHAR(10))"_s);
    f.data->exec(u"INSERT INTO DOCS VALUES (1, 'C3')"_s);
    document = std::make_unique<TADOExtQuery>();
    document->setConnection(f.data.get());
    document->setSQL({u"SELECT *"_s, u"FROM DOCS"_s});
    document->setExtKeyFields(u"ID"_s);
    document->open();
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
}

void TestADOBrowser::cleanup() {
    f.main.reset();
    document.reset();
    f.tearDown();
}

TItemSelect *TestADOBrowser::openSelect() {
    auto *form = new TItemSelect(f.query.get());
    form->CreateSelect(document.get(), &document->fieldByName(u"CODE"_s));
    form->MainGrid()->setFocus();
    QApplication::processEvents();
    return form;
}

void TestADOBrowser::doubleClickRow(TADOBrowser *form, int row) {
    TExtDBGrid *g = form->MainGrid();
    const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestADOBrowser::actionMenuItems() {
    auto *form = f.open();
    struct Item {
        const char *name;
        QString caption;
        QKeySequence shortcut;
    };
    const QList<Item> expected = {
        {"miSelect", u"&Выбрать"_s, QKeySequence(Qt::Key_F12)},
        {"miOpen", u"&Открыть"_s, QKeySequence(Qt::Key_F4)},
        {"miNew", u"&Создать"_s, QKeySequence(Qt::SHIFT | Qt::Key_F4)},
        {"miCopy", u"&Копировать"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4)},
        {"miDelete", u"&Удалить"_s, QKeySequence(Qt::Key_F8)},
        {"", u""_s, QKeySequence()},
        {"miSearch", u"&Поиск"_s, QKeySequence(Qt::Key_F7)},
        {"miSetup", u"&Настройка"_s, QKeySequence(Qt::Key_F11)},
        {"miRefresh", u"&Обновить"_s, QKeySequence(Qt::Key_F5)},
        {"miExport", u"&Экспорт в Excel"_s, QKeySequence()},
    };
    const QList<QAction *> actions = form->ActionsMenu()->actions();
    QCOMPARE(form->ActionsMenu()->title(), u"&Действия"_s);
    QCOMPARE(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        const Item &e = expected[i];
        if (!*e.name) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(actions[i]->objectName(), QString::fromLatin1(e.name));
        QCOMPARE(actions[i]->text(), e.caption);
        QCOMPARE(actions[i]->shortcut(), e.shortcut);
    }
    QVERIFY(!form->MenuItem(u"miSelect"_s)->isVisible());
    // Bound by the grid with the focus.
    for (const char *item : {"miRefresh", "miSetup", "miSearch", "miExport"})
        QVERIFY2(form->MenuItem(QString::fromLatin1(item))->isEnabled(), item);
    f.query->setRecNo(2);
    f.data->exec(u"UPDATE ITEMS SET NAME = 'Другое' WHERE ID = 2"_s);
    form->MenuItem(u"miRefresh"_s)->trigger();
    QCOMPARE(f.query->fieldByName(u"NAME"_s).asString(), u"Другое"_s);

    QVERIFY(openSelect()->MenuItem(u"miSelect"_s)->isVisible());
}

void TestADOBrowser::statusPanelsFollowTheRecord() {
    auto *form = f.open();
    QCOMPARE(form->pnBottom2()->width(), 165);
    f.query->setRecNo(3);
    form->MainGrid()->setSelectedIndex(2);
    QTRY_COMPARE(form->pnBottom1()->text(), u" 3/5"_s);
    QTRY_COMPARE(form->pnBottom2()->text(), u" Наименование"_s);
    // A closed data set leaves the panels as they were.
    f.query->close();
    QTest::qWait(250);
    QCOMPARE(form->pnBottom1()->text(), u" 3/5"_s);
}

void TestADOBrowser::sqlOnDoubleClickOfThirdPanel() {
    auto *form = f.open();
    QTest::mouseDClick(form->pnBottom3(), Qt::LeftButton);
    QCOMPARE(f.messages, QStringList{u"SELECT *\nFROM ITEMS"_s});
}

void TestADOBrowser::doubleClickSelectsAndCloses() {
    QPointer<TItemSelect> form = openSelect();
    QCOMPARE(form->located, 1);
    QCOMPARE(f.query->fieldByName(u"CODE"_s).asString(), u"C3"_s); // located on the value
    doubleClickRow(form, 4);
    QVERIFY(!form);
    QCOMPARE(document->state(), DataSetState::Edit);
    QCOMPARE(document->fieldByName(u"CODE"_s).asString(), u"C5"_s);
}

void TestADOBrowser::f12SelectsOnlyInSelectMode() {
    QPointer<TItemBrowser> plain = f.open();
    QTest::keyClick(plain->MainGrid(), Qt::Key_F12);
    QApplication::processEvents();
    QVERIFY(plain);
    QVERIFY(plain->isVisible());
    plain->Select(); // outside select mode the command itself does nothing
    QVERIFY(plain);

    QPointer<TItemSelect> chooser = openSelect();
    f.query->setRecNo(2);
    QTest::keyClick(chooser->MainGrid(), Qt::Key_F12);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!chooser);
    QCOMPARE(document->fieldByName(u"CODE"_s).asString(), u"C2"_s);
    QVERIFY(plain);
}

void TestADOBrowser::closingOtherwiseLeavesFieldUntouched() {
    QPointer<TItemSelect> form = openSelect();
    f.query->setRecNo(1);
    ListWindowFixture::close(form);
    QVERIFY(!form);
    QCOMPARE(document->state(), DataSetState::Browse);
    QCOMPARE(document->fieldByName(u"CODE"_s).asString(), u"C3"_s);

    // A chooser whose caller goes closes with it.
    QPointer<TItemSelect> orphan = openSelect();
    document.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!orphan);
}

void TestADOBrowser::doubleClickOutsideSelectModeOpensRecord() {
    auto *form = f.open();
    int asked = 0;
    form->MainGrid()->OnEditFormCreate = [&](TExtDBGrid &) {
        ++asked;
    };
    doubleClickRow(form, 1);
    QCOMPARE(asked, 1);
    QVERIFY(form->isVisible());
}

void TestADOBrowser::closingResetsHelpContext() {
    auto *form = f.open();
    form->SetHelpContext(50);
    form->Activated();
    QCOMPARE(f.main->CurrentHelpContext(), 50);
    ListWindowFixture::close(form);
    QCOMPARE(f.main->CurrentHelpContext(), 10);
}

void TestADOBrowser::closingPostsTypedRowOrStaysOpen() {
    QPointer<TItemBrowser> form = f.open();
    f.query->setRecNo(2);
    f.query->edit();
    f.query->fieldByName(u"NAME"_s).setValue(u"Набрано"_s);
    ListWindowFixture::close(form);
    QVERIFY(!form);
    QSqlQuery q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 2"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Набрано"_s);

    // Text still in the cell editor when the window is closed is saved too.
    form = f.open();
    TExtDBGrid *g = form->MainGrid();
    QLineEdit *line = fixture::typeIntoOpenCell(g, 2, 2, u"В редакторе"_s);
    QVERIFY(line);
    ListWindowFixture::close(form);
    QVERIFY(!form);
    q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 3"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"В редакторе"_s);

    // A row the database refuses (a duplicate key) keeps the window open with the row.
    form = f.open();
    f.query->setRecNo(2);
    f.query->edit();
    f.query->fieldByName(u"ID"_s).setValue(1);
    ListWindowFixture::close(form);
    QVERIFY(form);
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(f.query->state(), DataSetState::Edit);
    f.query->cancel();
}

void TestADOBrowser::shutdownSavesTypedRow_data() {
    QTest::addColumn<bool>("editorOpen"); // the text is still in the cell editor
    QTest::newRow("row in edit") << false;
    QTest::newRow("open cell editor") << true;
}

// The main window destroys its children without closing them.
void TestADOBrowser::shutdownSavesTypedRow() {
    QFETCH(bool, editorOpen);
    QPointer<TItemBrowser> form = f.open();
    TExtDBGrid *g = form->MainGrid();
    QLineEdit *line = fixture::typeIntoOpenCell(g, 1, 2, u"При выходе"_s);
    QVERIFY(line);
    if (!editorOpen) {
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(f.query->state(), DataSetState::Edit);
    }
    form->Destroy();
    QVERIFY(!form);
    QVERIFY(f.messages.isEmpty());
    QSqlQuery q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 2"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"При выходе"_s);
}

// Файл → Выход and the main window's close box: each child is asked to close first.
void TestADOBrowser::exitStopsWhileATypedRowIsRefused() {
    QPointer<TItemBrowser> other = f.open(); // closes and saves its position
    auto query = f.makeQuery();
    QPointer<TItemBrowser> form = f.open(query.get());
    TExtDBGrid *g = form->MainGrid();
    g->setCurrentIndex(g->model()->index(1, 0));
    QTest::keyClick(g, Qt::Key_Insert);
    QLineEdit *line = fixture::typeIntoOpenCell(g, 1, 0, u"1"_s); // a duplicate key
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(fixture::typeIntoOpenCell(g, 1, 2, u"Typed at exit"_s)); // left open

    QVERIFY(!f.main->close());
    QVERIFY(f.main->isVisible());
    QVERIFY(form);
    QVERIFY(!form->IsDestroyed());
    QCOMPARE(f.messages.size(), 1); // the database's refusal, once
    QCOMPARE(query->state(), DataSetState::Insert);
    QCOMPARE(query->fieldByName(u"NAME"_s).asString(), u"Typed at exit"_s);
    QCOMPARE(query->fieldByName(u"ID"_s).asInteger(), 1);

    // With the key put right, the exit goes on and the row is saved.
    line = fixture::typeIntoOpenCell(g, 1, 0, u"77"_s);
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(f.main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
    QVERIFY(!other);
    QCOMPARE(f.messages.size(), 1);
    QSqlQuery q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 77"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Typed at exit"_s);
}

void TestADOBrowser::commandsFollowTheActiveList() {
    auto other = f.makeQuery();
    auto *first = f.open();
    auto *second = f.open(other.get());
    QCOMPARE(f.main->ButtonOwner(u"btRefresh"_s), second);
    f.main->ClientArea()->setActiveSubWindow(first);
    first->MainGrid()->setFocus();
    QApplication::processEvents();
    QCOMPARE(f.main->ButtonOwner(u"btRefresh"_s), first);
    // The refresh button re-reads the list it is bound to.
    f.data->exec(u"DELETE FROM ITEMS WHERE ID = 5"_s);
    f.main->Button(u"btRefresh"_s)->click();
    QCOMPARE(f.query->recordCount(), 4);
    QCOMPARE(other->recordCount(), 5);
    // Closing the list in front leaves the commands bound to the one behind it.
    ListWindowFixture::close(first);
    QTRY_COMPARE(f.main->ButtonOwner(u"btRefresh"_s), second);
    QVERIFY(f.main->Button(u"btRefresh"_s)->isEnabled());
}

QTEST_MAIN(TestADOBrowser)
#include "tst_adobrowser.moc"

void TestADOBrowser::commandsFollowWhatTheListHolds_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("enabled"); // of open, new, copy, delete, refresh
    QTest::newRow("rows") << u"rows"_s
                          << QStringList{u"Open"_s, u"New"_s, u"Copy"_s, u"Delete"_s, u"Refresh"_s};
    QTest::newRow("empty") << u"empty"_s << QStringList{u"New"_s, u"Refresh"_s};
    QTest::newRow("not open") << u"closed"_s << QStringList{};
}

// A command that cannot work on the list is not offered, on the toolbar or in the menu.
void TestADOBrowser::commandsFollowWhatTheListHolds() {
    QFETCH(QString, list);
    QFETCH(QStringList, enabled);
    struct Command {
        QString name, button, item;
    };
    const QList<Command> commands = {{u"Open"_s, u"btOpen"_s, u"miOpen"_s},
                                     {u"New"_s, u"btNew"_s, u"miNew"_s},
                                     {u"Copy"_s, u"btCopy"_s, u"miCopy"_s},
                                     {u"Delete"_s, u"btDelete"_s, u"miDelete"_s},
                                     {u"Refresh"_s, u"btRefresh"_s, u"miRefresh"_s}};
    if (list == u"empty"_s)
        f.data->exec(u"DELETE FROM ITEMS"_s);
    auto query = f.makeQuery();
    if (list == u"closed"_s)
        query->setSQL({u"SELECT *"_s, u"FROM MISSING_TABLE"_s}); // the data file failed
    TItemBrowser *form = f.open(query.get());
    QCOMPARE(query->active(), list != u"closed"_s);
    f.messages.clear();
    auto check = [&](const QStringList &expected) {
        for (const Command &c : commands) {
            const bool on = expected.contains(c.name);
            QVERIFY2(f.main->Button(c.button)->isEnabled() == on, qPrintable(c.button));
            QVERIFY2(form->MenuItem(c.item)->isEnabled() == on, qPrintable(c.item));
        }
    };
    check(enabled);
    if (list != u"empty"_s)
        return;
    // The first row typed brings open, copy and delete; deleting the last takes them away.
    TExtDBGrid *g = form->MainGrid();
    QTest::keyClick(g, Qt::Key_Insert);
    QLineEdit *line = fixture::typeIntoOpenCell(g, 0, 0, u"1"_s);
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    query->post();
    const QStringList all = {u"Open"_s, u"New"_s, u"Copy"_s, u"Delete"_s, u"Refresh"_s};
    check(all);
    g->setOptions(g->Options() & ~dgConfirmDelete);
    f.main->Button(u"btDelete"_s)->click();
    QCOMPARE(query->recordCount(), 0);
    check(enabled);
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
}
