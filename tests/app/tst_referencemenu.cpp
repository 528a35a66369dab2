// The reference book windows opened from the main menu of the started program: every
// code list, the bank and client lists and the constants window from its item, one
// window per class; the choosers of the document editor installed at start-up.

#include "apptestsupport.h"

#include "app/mainmenu.h"
#include "app/orvexmainform.h"
#include "editor/orvexchoosers.h"
#include "framework/data/dataset.h"
#include "framework/ui/adobrowser.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTest>

using namespace Qt::StringLiterals;

class TstReferenceMenu : public QObject {
    Q_OBJECT
private slots:
    void everyReferenceItemOpensItsWindow_data();
    void everyReferenceItemOpensItsWindow();
    void choosersAreInstalledAtStartUp();
    void windowKeysOnOpenLists();
    void listOpensOnTheRowsReadAtStart();
};

void TstReferenceMenu::everyReferenceItemOpensItsWindow_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    const QHash<QString, QString> captions = {
        {u"TBankBrowser"_s, u"Банки"_s},
        {u"TClientBrowser"_s, u"Клиенты"_s},
        {u"TVOBrowser"_s, u"Виды операций"_s},
        {u"TVPBrowser"_s, u"Виды платежей"_s},
        {u"TCBCBrowser"_s, u"Коды бюджетной классификации"_s},
        {u"TOKATOBrowser"_s, u"ОКАТО"_s},
        {u"TTaxPerBrowser"_s, u"Налоговые периоды"_s},
        {u"TTaxBaseBrowser"_s, u"Основания налогового платежа"_s},
        {u"TPayOrdBrowser"_s, u"Очередность платежа"_s},
        {u"TStatusBrowser"_s, u"Статус составителя"_s},
        {u"TTaxTypeBrowser"_s, u"Типы налогового платежа"_s},
        {u"TTNPBrowser"_s, u"Типы населенных пунктов"_s},
        {u"TConstForm"_s, u"Константы"_s},
        {u"TStatementBrowser"_s, u"Выписки банка"_s},
    };
    int rows = 0;
    for (const MainMenuItemDef &item : MainMenuItems()) {
        if (!captions.contains(item.windowClass))
            continue;
        QTest::newRow(qPrintable(item.windowClass))
            << item.name << item.windowClass << captions.value(item.windowClass);
        ++rows;
    }
    QCOMPARE(rows, captions.size());
}

void TstReferenceMenu::everyReferenceItemOpensItsWindow() {
    QFETCH(QString, item);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    CollectedMessages messages;
    TestWorkplace workplace;
    auto main = StartMainForm(workplace);
    QVERIFY(main->MenuItem(item)->isEnabled());
    main->RunMenuItem(item);
    main->RunMenuItem(item);
    QApplication::processEvents();
    QCOMPARE(main->Children().size(), 1);
    TADOForm *form = main->Children().constFirst();
    QCOMPARE(QString::fromLatin1(form->metaObject()->className()), windowClass);
    QCOMPARE(form->windowTitle(), caption);
    if (auto *list = qobject_cast<TADOBrowser *>(form))
        QVERIFY(list->MainGrid()->DataSet()->active());
    if (auto *editor = qobject_cast<TADOEditor *>(form))
        QCOMPARE(editor->MainDataSet()->fieldByName(u"CONST_ID"_s).asInteger(), 1);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u"; "_s)));
}

void TstReferenceMenu::choosersAreInstalledAtStartUp() {
    CollectedMessages messages;
    TestWorkplace workplace;
    auto main = StartMainForm(workplace);
    QVERIFY(main->OrvexMainData()->OnChooseAccount);
    // A request without a field to fill opens nothing, but it reaches an opener.
    QVERIFY(OpenOrvexChooser({OrvexChooserKind::PayerClient, main.get(), nullptr, QString()}));
    QVERIFY(main->Children().isEmpty());
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u"; "_s)));
}

// The frame's keys from the grid of an open list: Ctrl+Tab and Ctrl+Shift+Tab go through
// the lists in the order they were used, Ctrl+F4 closes the active one.
void TstReferenceMenu::windowKeysOnOpenLists() {
    CollectedMessages messages;
    TestWorkplace workplace;
    workplace.setParams({{u"CurrentUser.Info3"_s, u"1"_s}}); // no quick-start window
    auto main = StartMainForm(workplace);
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    const QStringList items = {u"N16"_s, u"N4"_s, u"N12"_s};
    for (const QString &item : items)
        main->RunMenuItem(item);
    QCOMPARE(main->Children().size(), 3);
    const auto activeClass = [&main] {
        return QString::fromLatin1(main->ActiveChild()->metaObject()->className());
    };
    const auto press = [&main](Qt::KeyboardModifiers modifiers, Qt::Key key) {
        auto *list = qobject_cast<TADOBrowser *>(main->ActiveChild());
        QVERIFY(list);
        list->MainGrid()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
    };
    // Tab pressed while Ctrl stays down (a click lets Ctrl go as well).
    const auto held = [&main](Qt::KeyboardModifiers modifiers, Qt::Key key) {
        qobject_cast<TADOBrowser *>(main->ActiveChild())->MainGrid()->setFocus();
        QTest::keyPress(QApplication::focusWidget(), key, modifiers);
        QTest::keyRelease(QApplication::focusWidget(), key);
        QApplication::processEvents();
    };
    const auto letCtrlGo = [] {
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    };
    // In the order the windows were last used: Ctrl+Tab goes back to the one before and,
    // Ctrl let go, back again; held, on to the ones used before that.
    QCOMPARE(activeClass(), u"TOKATOBrowser"_s);
    press(Qt::ControlModifier, Qt::Key_Tab);
    QCOMPARE(activeClass(), u"TVPBrowser"_s);
    press(Qt::ControlModifier, Qt::Key_Tab);
    QCOMPARE(activeClass(), u"TOKATOBrowser"_s);
    held(Qt::ControlModifier, Qt::Key_Tab);
    held(Qt::ControlModifier, Qt::Key_Tab);
    QCOMPARE(activeClass(), u"TVOBrowser"_s);
    held(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
    QCOMPARE(activeClass(), u"TVPBrowser"_s);
    held(Qt::ControlModifier, Qt::Key_Tab);
    letCtrlGo();
    press(Qt::ControlModifier, Qt::Key_Tab);
    QCOMPARE(activeClass(), u"TOKATOBrowser"_s);
    // Ctrl+Shift+Tab goes the other way: to the window used longest ago.
    press(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
    QCOMPARE(activeClass(), u"TVPBrowser"_s);
    main->ClientArea()->setActiveSubWindow(main->FindForm(u"TOKATOBrowser"_s));
    press(Qt::ControlModifier, Qt::Key_F4);
    QTRY_COMPARE(main->Children().size(), 2);
    QVERIFY(!main->FindForm(u"TOKATOBrowser"_s));
    press(Qt::ControlModifier, Qt::Key_F4);
    press(Qt::ControlModifier, Qt::Key_F4);
    QTRY_VERIFY(main->Children().isEmpty());
    QVERIFY(!main->MenuItem(u"WindowCloseItem"_s)->isEnabled());
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u"; "_s)));
}

// The OKATO list shows the rows start-up read: opening it does not read them again.
void TstReferenceMenu::listOpensOnTheRowsReadAtStart() {
    CollectedMessages messages;
    TestWorkplace workplace;
    auto main = StartMainForm(workplace);
    TDataSet &okato = main->OrvexMainData()->qrOKATO;
    QVERIFY(okato.active());
    const int read = okato.recordCount();
    main->OrvexMainData()->Connection().exec(
        u"INSERT INTO OKATO (CODE, NAME) VALUES ('99999999999', 'Добавлен после запуска')"_s);
    main->RunMenuItem(u"N12"_s);
    auto *list = qobject_cast<TADOBrowser *>(main->FindForm(u"TOKATOBrowser"_s));
    QVERIFY(list);
    QCOMPARE(list->MainGrid()->DataSet(), &okato);
    QVERIFY(okato.active());
    QCOMPARE(okato.recordCount(), read);
    QVERIFY2(messages.errors.isEmpty(), qPrintable(messages.errors.join(u"; "_s)));
}

QTEST_MAIN(TstReferenceMenu)
#include "tst_referencemenu.moc"
