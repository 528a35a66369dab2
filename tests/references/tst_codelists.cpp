#include "framework/data/datasource.h"
#include "framework/data/extquery.h" // datasource.h needs the complete query type
#include "framework/data/workplace.h"
#include "framework/ui/adomainform.h"
#include "framework/ui/datasetmodel.h"
#include "framework/ui/dbcontrols.h"
#include "framework/ui/errorhandler.h"
#include "framework/ui/extdbgrid.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"
#include "references/codelistbrowsers.h"
#include "references/constform.h"
#include "references/referencewindows.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A main window whose data module is the program's, on a fresh data file of the
// workplace with the initial code lists.
class TTestMainForm : public TADOMainForm {
    Q_OBJECT
protected:
    void CreateMainDataModule() override {
        auto *data = new TOrvexMainData(this);
        SetMainDataModule(data);
        OpenOrvexDataDatabase(*data, CurrentWorkplace().filePath(DefaultDataFileName()),
                              CurrentWorkplace(), {});
        OpenReferenceQueries(*data, {});
    }
};

} // namespace

class TestCodeLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyCodeListOpensOnItsSharedQuery_data();
    void everyCodeListOpensOnItsSharedQuery();
    void kindOfPaymentAddedIsOfferedAtOnce();
    void rowTypedByKeyboardShowsWhatWasSaved_data();
    void rowTypedByKeyboardShowsWhatWasSaved();
    void rowsAreChangedAndDeletedInTheGrid();
    void viewFilterStaysOnTheSharedQuery();
    void budgetCodeChooserFillsTheDocument();
    void constantsPenWidth_data();
    void constantsPenWidth();
    void constantsCheckBoxesAndReopening();
    void constantsCancelLeavesSharedRowUnchanged();

private:
    TADOForm *openWindow(const QString &className);
    TConstForm *openConstants();
    TExtDBGrid *gridOf(TADOForm *form) { return static_cast<TADOBrowser *>(form)->MainGrid(); }
    int tableCount(const QString &table);
    void typeIntoCell(TExtDBGrid *grid, int row, int column, const QString &text);
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TTestMainForm> main;
    QStringList messages;
};

void TestCodeLists::init() {
    dir = std::make_unique<QTemporaryDir>();
    messages.clear();
    SetMessageSink([this](MessageKind, const QString &text) { messages.append(text); });
    main = std::make_unique<TTestMainForm>();
    main->SetWorkplace(Workplace(dir->path()));
    main->Create();
    QVERIFY2(main->MainDataModule(), qPrintable(messages.join(u"; "_s)));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
}

void TestCodeLists::cleanup() {
    main.reset();
    dir.reset();
    SetMessageSink({});
}

TADOForm *TestCodeLists::openWindow(const QString &className) {
    for (const ReferenceWindow &w : ReferenceWindows()) {
        if (w.className == className) {
            TADOForm *form = main->ShowForm(className, w.create);
            if (auto *browser = qobject_cast<TADOBrowser *>(form))
                browser->MainGrid()->setFocus();
            QApplication::processEvents();
            return form;
        }
    }
    return nullptr;
}

TConstForm *TestCodeLists::openConstants() {
    // As the menu command does: one window, opened on its record every time.
    auto *form = qobject_cast<TConstForm *>(openWindow(u"TConstForm"_s));
    if (form)
        form->OpenRecord(u"CONST_ID=1"_s);
    return form;
}

int TestCodeLists::tableCount(const QString &table) {
    QSqlQuery q = MainData().Connection().exec(u"SELECT COUNT(*) FROM "_s + table);
    return q.next() ? q.value(0).toInt() : -1;
}

void TestCodeLists::typeIntoCell(TExtDBGrid *grid, int row, int column, const QString &text) {
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(text); // the test keyboard types Latin letters only
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

void TestCodeLists::everyCodeListOpensOnItsSharedQuery_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("labels");
    const QStringList codeName = {u"Код"_s, u"Наименование"_s};
    QTest::newRow("VP") << u"TVPBrowser"_s << u"Виды платежей"_s << u"VP"_s
                        << QStringList{u"Код"_s, u"Вид платежа"_s};
    QTest::newRow("TNP") << u"TTNPBrowser"_s << u"Типы населенных пунктов"_s << u"TNP"_s
                         << QStringList{u"Код"_s, u"Обозначение"_s};
    QTest::newRow("TAXSTATUS") << u"TStatusBrowser"_s << u"Статус составителя"_s << u"TAXSTATUS"_s
                               << QStringList{u"Код"_s, u"Статус"_s};
    QTest::newRow("CBC") << u"TCBCBrowser"_s << u"Коды бюджетной классификации"_s << u"CBC"_s
                         << codeName;
    QTest::newRow("OKATO") << u"TOKATOBrowser"_s << u"ОКАТО"_s << u"OKATO"_s << codeName;
    QTest::newRow("TAXBASE") << u"TTaxBaseBrowser"_s << u"Основания налогового платежа"_s
                             << u"TAXBASE"_s << codeName;
    QTest::newRow("TAXPAYMENT") << u"TTaxTypeBrowser"_s << u"Типы налогового платежа"_s
                                << u"TAXPAYMENT"_s << codeName;
    QTest::newRow("TAXPERIOD") << u"TTaxPerBrowser"_s << u"Налоговые периоды"_s << u"TAXPERIOD"_s
                               << QStringList{u"Код"_s, u"Наименование"_s, u"Маска ввода"_s};
    QTest::newRow("PAYDOC") << u"TVOBrowser"_s << u"Виды операций"_s << u"PAYDOC"_s << codeName;
    QTest::newRow("PAYORD") << u"TPayOrdBrowser"_s << u"Очередность платежа"_s << u"PAYORD"_s
                            << codeName;
}

void TestCodeLists::everyCodeListOpensOnItsSharedQuery() {
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    QFETCH(QStringList, labels);
    TADOForm *form = openWindow(className);
    QVERIFY(form);
    QCOMPARE(QString::fromLatin1(form->metaObject()->className()), className);
    QCOMPARE(form->windowTitle(), caption);
    TExtDBGrid *grid = gridOf(form);
    const CodeListDefinition &def = CodeListDefinitionOf(className);
    QCOMPARE(grid->DataSet(), &(MainData().*def.query));
    QCOMPARE(grid->model()->columnCount(), labels.size());
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(), labels[i]);
    QCOMPARE(grid->model()->rowCount(), tableCount(table));
    QCOMPARE(grid->ViewKey(), className + u".MainGrid"_s);

    form->Activated();
    QCOMPARE(main->CurrentHelpContext(), 50);
    // The menu opens one window per class.
    QCOMPARE(openWindow(className), form);
    QCOMPARE(main->Children().size(), 1);
    // Open and new do nothing: no record editor.
    grid->EditRecord();
    grid->InsertRecord();
    QCOMPARE(main->Children().size(), 1);
    QVERIFY(messages.isEmpty());

    TADOForm *other = openWindow(className == u"TVPBrowser"_s ? u"TTNPBrowser"_s : u"TVPBrowser"_s);
    QVERIFY(other && other != form);
    main->ClientArea()->closeAllSubWindows();
    settle();
    // The shared query stays open for the document editor's lists.
    QVERIFY((MainData().*def.query).active());
    QCOMPARE(main->CurrentHelpContext(), 10);
}

void TestCodeLists::kindOfPaymentAddedIsOfferedAtOnce() {
    TDBLookupComboBox dropDown; // the editor's kind-of-payment list reads the same query
    dropDown.setListSource(&MainData().dsVP);
    dropDown.setListField(u"VP"_s);
    dropDown.setKeyField(u"VP"_s);

    TADOForm *form = openWindow(u"TVPBrowser"_s);
    TExtDBGrid *grid = gridOf(form);
    TADOExtQuery &vp = MainData().qrVP;
    const int before = vp.recordCount();
    vp.last();
    QTest::keyClick(grid, Qt::Key_Down); // a new row after the last one
    QCOMPARE(vp.state(), DataSetState::Insert);
    QVERIFY(!vp.fieldByName(u"VP_ID"_s).isNull()); // the key is drawn at once
    typeIntoCell(grid, grid->currentIndex().row(), 1, u"курьером"_s);
    QTest::keyClick(grid, Qt::Key_Up); // leaving the row posts it
    QCOMPARE(vp.state(), DataSetState::Browse);
    QVERIFY(messages.isEmpty());
    QCOMPARE(vp.recordCount(), before + 1);
    QVERIFY(vp.locate(u"VP"_s, u"курьером"_s));
    QCOMPARE(tableCount(u"VP WHERE VP = 'курьером'"_s), 1);
    QVERIFY(dropDown.findText(u"курьером"_s) >= 0);
}

void TestCodeLists::rowTypedByKeyboardShowsWhatWasSaved_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code"); // typed into the first column; empty: drawn
    QTest::addColumn<bool>("byMouse"); // the row is left by a click on another row
    QTest::newRow("PAYDOC, code typed") << u"TVOBrowser"_s << u"PAYDOC"_s << u"18"_s << false;
    QTest::newRow("PAYDOC, left by mouse") << u"TVOBrowser"_s << u"PAYDOC"_s << u"18"_s << true;
    QTest::newRow("TAXBASE, code typed")
        << u"TTaxBaseBrowser"_s << u"TAXBASE"_s << u"ZZ"_s << false;
    QTest::newRow("PAYORD, code typed") << u"TPayOrdBrowser"_s << u"PAYORD"_s << u"9"_s << false;
    QTest::newRow("VP, key drawn") << u"TVPBrowser"_s << u"VP"_s << QString() << false;
    // No code typed: the database gives the row the next number.
    QTest::newRow("PAYDOC, code left empty")
        << u"TVOBrowser"_s << u"PAYDOC"_s << QString() << false;
}

void TestCodeLists::rowTypedByKeyboardShowsWhatWasSaved() {
    QFETCH(QString, className);
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(bool, byMouse);
    // The second opening: the window has a saved view of its columns.
    openWindow(className);
    main->ClientArea()->closeAllSubWindows();
    settle();
    TADOForm *form = openWindow(className);
    TExtDBGrid *grid = gridOf(form);
    TDataSet *ds = grid->DataSet();
    const QString name = u"Typed row"_s;
    const QString nameColumn = table == u"VP"_s ? u"VP"_s : u"NAME"_s;
    const int keyColumn = 0;
    const int textColumn = grid->Model()->columnOfField(nameColumn);
    QVERIFY(textColumn > 0);
    if (!code.isEmpty())
        QCOMPARE(tableCount(table + u" WHERE CODE = '"_s + code + u"'"_s), 0);
    grid->setCurrentIndex(grid->model()->index(1, keyColumn));
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(ds->state(), DataSetState::Insert);
    const int row = grid->currentIndex().row();
    // As a bookkeeper types: the code, Tab to the name, the name, Up to leave the row
    // (the open cell is written by each key that leaves it).
    grid->setCurrentIndex(grid->model()->index(row, code.isEmpty() ? textColumn : keyColumn));
    const QString first = code.isEmpty() ? name : code;
    QTest::keyClick(grid, first.at(0).toLatin1()); // a key opens the cell with itself
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, first.mid(1));
    if (!code.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().column(), textColumn);
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget()); // Tab opens it
        QVERIFY(editor);
        QTest::keyClicks(editor, name);
    }
    if (byMouse) // leaving the row posts it
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row + 2, textColumn)).center());
    else
        QTest::keyClick(editor, Qt::Key_Up);
    QApplication::processEvents();
    QCOMPARE(ds->state(), DataSetState::Browse);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u"; "_s)));
    QSqlQuery saved =
        MainData().Connection().exec(u"SELECT "_s + ds->field(0)->fieldName() + u" FROM "_s +
                                     table + u" WHERE "_s + nameColumn + u" = 'Typed row'"_s);
    QVERIFY(saved.next());
    const QString stored = saved.value(0).toString();
    if (!code.isEmpty())
        QCOMPARE(stored, code);
    // The grid shows the row as it was saved, without re-reading the list.
    int shown = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, textColumn).data().toString() == name)
            shown = r;
    }
    QVERIFY(shown >= 0);
    QCOMPARE(grid->model()->index(shown, keyColumn).data().toString(), stored);
    QCOMPARE(ds->cellText(shown, 0), stored);
}

void TestCodeLists::rowsAreChangedAndDeletedInTheGrid() {
    TADOForm *form = openWindow(u"TTaxBaseBrowser"_s);
    TExtDBGrid *grid = gridOf(form);
    TADOExtQuery &q = MainData().qrTaxBase;
    QVERIFY(q.recordCount() >= 2);
    const QString code = q.fieldByName(u"CODE"_s).asString();
    typeIntoCell(grid, 0, 1, u"Изменено"_s);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(tableCount(u"TAXBASE WHERE NAME = 'Изменено' AND CODE = '"_s + code + u"'"_s), 1);

    const int before = tableCount(u"TAXBASE"_s);
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(tableCount(u"TAXBASE"_s), before - 1);
    QCOMPARE(grid->model()->rowCount(), before - 1);

    // A copy of a row whose code the user types collides with its original: the
    // database's message is shown and nothing else changes.
    static_cast<TADOBrowser *>(form)->MenuItem(u"miCopy"_s)->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(tableCount(u"TAXBASE"_s), before - 1);
    q.cancel();
}

void TestCodeLists::viewFilterStaysOnTheSharedQuery() {
    main->Connection()->exec(u"INSERT INTO Grids (NAME, WHERESTR, ORDERSTR, DGTITLES, "
                             "DGEDITING) VALUES ('TPayOrdBrowser.MainGrid', 'CODE>3', "
                             "'ORDER BY CODE DESC', 1, 1)"_s);
    TADOForm *form = openWindow(u"TPayOrdBrowser"_s);
    TADOExtQuery &q = MainData().qrPayOrd;
    QCOMPARE(q.statementText(), u"SELECT *\nFROM PAYORD\nWHERE CODE>3\nORDER BY CODE DESC"_s);
    QCOMPARE(gridOf(form)->model()->rowCount(), tableCount(u"PAYORD WHERE CODE>3"_s));
    form->close();
    settle();
    QVERIFY(q.active());
    QCOMPARE(q.recordCount(), tableCount(u"PAYORD WHERE CODE>3"_s));
    QVERIFY(q.statementText().contains(u"WHERE CODE>3"_s));
}

void TestCodeLists::budgetCodeChooserFillsTheDocument() {
    TADOExtQuery document;
    document.setConnection(&MainData().Connection());
    document.setSQL({u"SELECT *"_s, u"FROM RKCDOF"_s});
    document.setExtKeyFields(u"ORVEX_ID"_s);
    document.setFieldDefs(schemaFieldDefs(u"RKCDOF"_s));
    document.open();
    for (const QString &code : {u"1821010101101100011"_s, u"1821010201001100011"_s})
        MainData().Connection().exec(u"INSERT INTO CBC (CODE, NAME) VALUES (?, 'Налог')"_s,
                                     QVariantList{code});
    MainData().qrCBC.close();

    QPointer<TCBCSelect> chooser = new TCBCSelect;
    chooser->setWindowTitle(u"Платежное поручение - Выбор кода бюджетной классификации"_s);
    chooser->CreateSelect(&document, &document.fieldByName(u"CODBCLAS"_s));
    TADOExtQuery &cbc = MainData().qrCBC;
    QCOMPARE(cbc.recNo(), 1); // it starts at the first row
    QCOMPARE(QString::fromLatin1(chooser->metaObject()->className()), u"TCBCSelect"_s);
    cbc.setRecNo(2);
    const QString code = cbc.fieldByName(u"CODE"_s).asString();
    TExtDBGrid *grid = chooser->MainGrid();
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    settle();
    QVERIFY(!chooser);
    QCOMPARE(document.state(), DataSetState::Insert); // an empty document starts a record
    QCOMPARE(document.fieldByName(u"CODBCLAS"_s).asString(), code);
    document.cancel();
}

void TestCodeLists::constantsPenWidth_data() {
    QTest::addColumn<QString>("stored"); // empty: no row
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("action"); // "OK", "Отмена" or a key of "&Действия"
    QTest::addColumn<QString>("after");
    QTest::newRow("no row, OK") << QString() << 1 << u"OK"_s << u"4"_s;
    QTest::newRow("stored, OK") << u"3"_s << 3 << u"OK"_s << u"4"_s;
    QTest::newRow("stored, Отмена") << u"3"_s << 3 << u"Отмена"_s << u"3"_s;
    QTest::newRow("no row, Отмена") << QString() << 1 << u"Отмена"_s << QString();
    // Every save of the row stores the width, also those that keep the window open.
    QTest::newRow("stored, F12") << u"3"_s << 3 << u"F12"_s << u"4"_s;
    QTest::newRow("stored, F11") << u"3"_s << 3 << u"F11"_s << u"4"_s;
}

void TestCodeLists::constantsPenWidth() {
    QFETCH(QString, stored);
    QFETCH(int, shown);
    QFETCH(QString, action);
    QFETCH(QString, after);
    if (!stored.isEmpty())
        main->SaveParam(TConstForm::PenWidthParam(), stored);
    QPointer<TConstForm> form = openConstants();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), u"Константы"_s);
    auto *spin = form->findChild<QSpinBox *>(u"edPenWidth"_s);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 20);
    QCOMPARE(spin->value(), shown);
    spin->setValue(4);
    if (action == u"OK"_s)
        form->OKButton()->click();
    else if (action == u"Отмена"_s)
        form->CancelButton()->click();
    else
        QTest::keyClick(spin, action == u"F12"_s ? Qt::Key_F12 : Qt::Key_F11);
    settle();
    QCOMPARE(form.isNull(), action != u"F11"_s);
    QCOMPARE(main->LoadStrParam(TConstForm::PenWidthParam(), QString()), after);
}

void TestCodeLists::constantsCheckBoxesAndReopening() {
    QPointer<TConstForm> form = openConstants();
    form->Activated();
    QCOMPARE(main->CurrentHelpContext(), 60);
    struct Control {
        const char *name;
        QString caption;
    };
    for (const Control &c :
         {Control{"cbFillBIC", u"заполнять БИК по образцу"_s},
          Control{"cbPlaceNewLine", u"местонахождение банка с новой строки"_s},
          Control{"cbFarElectronical", u"междугородние платежи - электронно"_s}}) {
        auto *box = form->findChild<TDBCheckBox *>(QString::fromLatin1(c.name));
        QVERIFY2(box, c.name);
        QCOMPARE(box->text(), c.caption);
    }
    for (const char *name : {"deDefaultBIC", "deBankPlaceDevider", "deNDS0", "deNDSnot0"})
        QVERIFY2(form->findChild<TDBEditBS *>(QString::fromLatin1(name)), name);
    QCOMPARE(form->findChild<QLabel *>(u"Label4"_s)->text(), u"Текст при НДС<>0"_s);

    auto *place = form->findChild<TDBCheckBox *>(u"cbPlaceNewLine"_s);
    QCOMPARE(place->isChecked(), false);
    QTest::mouseClick(place, Qt::LeftButton);
    auto *nds0 = form->findChild<TDBEditBS *>(u"deNDS0"_s);
    nds0->setFocus();
    nds0->selectAll();
    QTest::keyClicks(nds0, u"NDS 0%"_s);
    nds0->UpdateRecord();
    // Opening it again while it is open re-reads its record and keeps the one window.
    QCOMPARE(openConstants(), form.data());
    QCOMPARE(main->Children().size(), 1);
    form->OKButton()->click();
    settle();
    QVERIFY(!form);
    QVERIFY(messages.isEmpty());
    QSqlQuery q = MainData().Connection().exec(
        u"SELECT DEVIDEBANKPLACE, NDS0 FROM CONST WHERE CONST_ID = 1"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toBool(), true);
    QCOMPARE(q.value(1).toString(), u"NDS 0%"_s);
}

void TestCodeLists::constantsCancelLeavesSharedRowUnchanged() {
    QPointer<TConstForm> form = openConstants();
    TADOExtQuery &constants = MainData().qrConst;
    const QString before = constants.fieldByName(u"NDS0"_s).asString();
    auto *nds0 = form->findChild<TDBEditBS *>(u"deNDS0"_s);
    nds0->setFocus();
    nds0->selectAll();
    QTest::keyClicks(nds0, u"typed"_s);
    nds0->UpdateRecord();
    QCOMPARE(constants.state(), DataSetState::Edit);
    QTest::keyClick(form, Qt::Key_Escape);
    settle();
    QVERIFY(!form);
    QCOMPARE(constants.state(), DataSetState::Browse);
    QCOMPARE(constants.fieldByName(u"NDS0"_s).asString(), before);
}

QTEST_MAIN(TestCodeLists)
#include "tst_codelists.moc"
