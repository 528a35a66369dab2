#include "listwindowfixture.h"

#include "framework/data/gridcolumns.h"
#include "framework/data/gridviewstore.h"
#include "framework/ui/adoeditor.h"
#include "framework/ui/datasetmodel.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using fixture::ListWindowFixture;

namespace {

const QString viewKey = u"TItemBrowser.MainGrid"_s;

// An editor that only records what the grid asked of it.
class TRecordingEditor : public TADOEditor {
    Q_OBJECT
public:
    QString openedWhere;
    bool newRecord = false;
    void OpenRecord(const QString &where) override { openedWhere = where; }
    void NewRecord() override { newRecord = true; }
};

GridColumn column(const QString &fieldName) {
    GridColumn c;
    c.fieldName = fieldName;
    return c;
}

QVariantList row(const QVariant &a, const QVariant &b, const QVariant &c) {
    return {a, b, c};
}

} // namespace

class TestExtDBGrid : public QObject {
    Q_OBJECT

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void showsRowsWithLabelsWithoutCopying();
    void keyWhereText_data();
    void keyWhereText();
    void editRecordOpensEditorOnKey();
    void firstCloseCreatesRowWithNullFilter();
    void ctrlSWritesAtOnceAndCloseAgain();
    void loadViewAppliesOptionsColumnsAndProtectsKey();
    void keyProtectedOnFirstOpening();
    void damagedColumnListKeepsDesignedColumns_data();
    void damagedColumnListKeepsDesignedColumns();
    void closingWithoutSetupKeepsFilterColumns();
    void twoWindowsOfOneClassLastClosedWins();
    void deleteAsksUnlessConfirmIsOff_data();
    void deleteAsksUnlessConfirmIsOff();
    void deleteSelectedRows();
    void refreshKeepsRecordAndColumn();
    void refreshWhenRecordIsGone();
    void refreshThatFailsIsReportedOnce();
    void refreshSavesTheTypedRowFirst_data();
    void refreshSavesTheTypedRowFirst();
    void refusedTextStaysInTheCell_data();
    void refusedTextStaysInTheCell();
    void copyAppendsCopyOfCurrentRecord();
    void inPlaceEditingPostsThroughDataSet();
    void insertedUntouchedRowIsCancelledOnLeaving_data();
    void insertedUntouchedRowIsCancelledOnLeaving();
    void gridBindsListCommandsOnFocus();
    void dialogKeysAreConsumed_data();
    void dialogKeysAreConsumed();
    void optionsSwitchTheGrid_data();
    void optionsSwitchTheGrid();
    void columnDisplayProperties();
    void lastColumnTakesTheFreeWidth();
    void movedAndResizedColumnsSurviveRereading();

private:
    TExtDBGrid *grid(TADOBrowser *form) { return form->MainGrid(); }
    ListWindowFixture f;
};

void TestExtDBGrid::showsRowsWithLabelsWithoutCopying() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QCOMPARE(g->model()->rowCount(), 5);
    QCOMPARE(g->model()->columnCount(), 4);
    QCOMPARE(g->model()->headerData(2, Qt::Horizontal).toString(), u"Наименование"_s);
    QCOMPARE(g->model()->index(2, 3).data().toString(), u"04.01.2004"_s);
    // A change of the data set is what the grid shows, with no copy of its own.
    f.query->setRecNo(2);
    f.query->edit();
    f.query->fieldByName(u"NAME"_s).setValue(u"Новое"_s);
    QCOMPARE(g->model()->index(1, 2).data().toString(), u"Новое"_s);
    QCOMPARE(g->currentIndex().row(), 1);
    f.query->cancel();
    QCOMPARE(g->model()->index(1, 2).data().toString(), u"Предмет 2"_s);
    QCOMPARE(g->windowTitle(), QString());
    QCOMPARE(g->Caption(), u"Предметы"_s);
    QCOMPARE(g->ViewKey(), viewKey);
    // A code column is wide enough for its whole width in digits.
    const int codeWidth = g->fontMetrics().horizontalAdvance(u"0123456789"_s);
    QVERIFY2(g->horizontalHeader()->sectionSize(1) > codeWidth,
             qPrintable(QString::number(g->horizontalHeader()->sectionSize(1))));
}

void TestExtDBGrid::keyWhereText_data() {
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QVariantList>("values"); // ACCOUNT_ID, CLIENT_ID, NAME
    QTest::addColumn<QString>("expected");
    QTest::newRow("null key") << u"ACCOUNT_ID;CLIENT_ID"_s << row(12, QVariant(), u"x"_s)
                              << u"(ACCOUNT_ID=12) and (CLIENT_ID is Null)"_s;
    QTest::newRow("spaces and an unknown name")
        << u" ACCOUNT_ID ; NOPE;CLIENT_ID"_s << row(12, 5, u"x"_s)
        << u"(ACCOUNT_ID=12) and (CLIENT_ID=5)"_s;
    QTest::newRow("quoted string") << u"NAME"_s << row(1, 2, u"O'Neil"_s) << u"(NAME='O''Neil')"_s;
    QTest::newRow("no usable name") << u"NOPE"_s << row(1, 2, u"x"_s) << QString();
    // 15/01/2024 12:00 is day 45306 and a half since 30/12/1899.
    QTest::newRow("date as a day number")
        << u"DD;ACCOUNT_ID"_s << QVariantList{12, 5, u"x"_s, 45306.5}
        << u"(DD=45306.5) and (ACCOUNT_ID=12)"_s;
    QTest::newRow("date without time")
        << u"DD"_s << QVariantList{12, 5, u"x"_s, 45306} << u"(DD=45306)"_s;
}

void TestExtDBGrid::keyWhereText() {
    QFETCH(QString, keyFields);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    f.data->exec(u"CREATE TABLE ACC (ACCOUNT_ID INTEGER, CLIENT_ID INTEGER, NAME TEXT, DD REAL)"_s);
    if (values.size() < 4)
        values.append(QVariant());
    f.data->exec(u"INSERT INTO ACC VALUES (?, ?, ?, ?)"_s, values);
    TADOExtQuery q;
    q.setConnection(f.data.get());
    q.setSQL({u"SELECT *"_s, u"FROM ACC"_s});
    q.setFieldDefs({fixture::fieldDef(u"ACCOUNT_ID"_s, FieldType::Int32),
                    fixture::fieldDef(u"CLIENT_ID"_s, FieldType::Int32),
                    fixture::fieldDef(u"NAME"_s, FieldType::Text, 20),
                    fixture::fieldDef(u"DD"_s, FieldType::Date)});
    q.setExtKeyFields(keyFields);
    q.open();
    QCOMPARE(TExtDBGrid::KeyWhereText(q), expected);
}

void TestExtDBGrid::editRecordOpensEditorOnKey() {
    f.query->setExtKeyFields(u"ID;DD;CODE"_s);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QPointer<TRecordingEditor> editor;
    g->OnEditFormCreate = [&](TExtDBGrid &) {
        editor = new TRecordingEditor;
        g->EditForm = editor.data();
    };
    f.query->setRecNo(2);
    g->EditRecord();
    QVERIFY(editor);
    // The date key is the day serial number of 3 January 2004.
    QCOMPARE(editor->openedWhere, u"(ID=2) and (DD=37989) and (CODE='C2')"_s);
    delete editor;
    g->InsertRecord();
    QVERIFY(editor && editor->newRecord);
    delete editor;

    // Without a handler there is no editor and nothing happens.
    g->OnEditFormCreate = nullptr;
    g->EditForm = nullptr;
    g->EditRecord();
    QVERIFY(f.messages.isEmpty());
}

void TestExtDBGrid::firstCloseCreatesRowWithNullFilter() {
    QCOMPARE(f.gridsRowCount(), 0);
    ListWindowFixture::close(f.open());
    QSqlQuery q =
        f.gridsRow(viewKey, u"NAME, WHERESTR, ORDERSTR, SQL, FFILTERED1, FFIELD1, "
                            "FVALUE3, SORTBY1, DESCEND1, DGEDITING, DGMULTISEL, GRIDDATA"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), viewKey);
    for (int i = 1; i <= 8; ++i)
        QVERIFY2(q.value(i).isNull(), qPrintable(QString::number(i)));
    QCOMPARE(q.value(9).toInt(), 1);
    QCOMPARE(q.value(10).toInt(), 0);
    const auto columns = decodeGridColumns(q.value(11).toByteArray());
    QVERIFY(columns);
    QCOMPARE(columns->size(), 4);
    QCOMPARE(columns->at(0).fieldName, u"ID"_s);
    QVERIFY(!columns->at(0).width); // widths not set by anyone follow the field again
}

void TestExtDBGrid::ctrlSWritesAtOnceAndCloseAgain() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    g->horizontalHeader()->resizeSection(2, 333);
    g->horizontalHeader()->moveSection(2, 0);
    QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.gridsRowCount(), 1);
    QSqlQuery q = f.gridsRow(viewKey, u"GRIDDATA"_s);
    QVERIFY(q.next());
    auto columns = decodeGridColumns(q.value(0).toByteArray());
    QVERIFY(columns);
    QCOMPARE(columns->at(0).fieldName, u"NAME"_s);
    QCOMPARE(columns->at(0).width, std::optional<int>(333));

    g->horizontalHeader()->resizeSection(0, 77);
    ListWindowFixture::close(form);
    QCOMPARE(f.gridsRowCount(), 1);
    q = f.gridsRow(viewKey, u"GRIDDATA"_s);
    QVERIFY(q.next());
    columns = decodeGridColumns(q.value(0).toByteArray());
    QCOMPARE(columns->at(1).fieldName, u"ID"_s);
    QCOMPARE(columns->at(1).width, std::optional<int>(77));

    // The next window of the class opens with that layout.
    auto *again = f.open();
    QCOMPARE(grid(again)->Columns().at(0).fieldName, u"NAME"_s);
    QCOMPARE(grid(again)->horizontalHeader()->sectionSize(0), 333);
}

void TestExtDBGrid::loadViewAppliesOptionsColumnsAndProtectsKey() {
    f.query->setExtAutoKeyField(u"ID"_s);
    GridColumn id = column(u"ID"_s);
    GridColumn name = column(u"NAME"_s);
    name.titleCaption = u"Название"_s;
    name.alignment = ColumnAlign::Right;
    GridViewStore(f.main->Connection()->database())
        .save(viewKey, dgTitles | dgRowSelect | dgMultiSelect, encodeGridColumns({name, id}),
              nullptr);
    f.main->Connection()->exec(u"UPDATE Grids SET WHERESTR = 'ID>2', ORDERSTR = 'ORDER BY ID "
                               "DESC'"_s);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QCOMPARE(g->Options(), GridOptions(dgTitles | dgRowSelect | dgMultiSelect));
    QCOMPARE(g->model()->columnCount(), 2);
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), u"Название"_s);
    QVERIFY(!g->verticalHeader()->isVisible());
    QCOMPARE(g->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(g->Columns().at(1).readOnly.value_or(false));
    QCOMPARE(f.query->statementText(), u"SELECT *\nFROM ITEMS\nWHERE ID>2\nORDER BY ID DESC"_s);
    QCOMPARE(g->model()->rowCount(), 3);
    QCOMPARE(g->model()->index(0, 1).data().toString(), u"5"_s);
    // Editing is off in this view: no cell can be edited.
    QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
}

// On the first opening, before any view is stored, the auto-key column is read-only.
void TestExtDBGrid::keyProtectedOnFirstOpening() {
    f.query->setExtAutoKeyField(u"ID"_s);
    QCOMPARE(f.gridsRowCount(), 0);
    TExtDBGrid *g = grid(f.open());
    int keyColumn = -1;
    for (int i = 0; i < g->Columns().size(); ++i) {
        if (g->Columns().at(i).fieldName == u"ID"_s)
            keyColumn = i;
    }
    QVERIFY(keyColumn >= 0);
    QVERIFY(g->Columns().at(keyColumn).readOnly.value_or(false));
    QVERIFY(!(g->model()->flags(g->model()->index(0, keyColumn)) & Qt::ItemIsEditable));
    const int other = keyColumn == 0 ? 1 : 0;
    QVERIFY(g->model()->flags(g->model()->index(0, other)) & Qt::ItemIsEditable);
}

void TestExtDBGrid::damagedColumnListKeepsDesignedColumns_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("shown");
    const QByteArray good = encodeGridColumns({column(u"NAME"_s), column(u"GONE"_s)});
    const QStringList designed = {u"ID"_s, u"CODE"_s, u"NAME"_s, u"DD"_s};
    QTest::newRow("truncated") << good.left(9) << designed;
    QTest::newRow("garbage") << QByteArray("not a column list") << designed;
    QTest::newRow("a field that is gone") << good << QStringList{u"NAME"_s};
    QTest::newRow("only fields that are gone")
        << encodeGridColumns({column(u"GONE"_s)}) << designed;
}

void TestExtDBGrid::damagedColumnListKeepsDesignedColumns() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, shown);
    GridViewStore(f.main->Connection()->database())
        .save(viewKey, defaultGridOptions & ~dgIndicator, stored, nullptr);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QStringList names;
    for (const GridColumn &c : g->Columns())
        names.append(c.fieldName);
    QCOMPARE(names, shown);
    QVERIFY(!(g->Options() & dgIndicator)); // the options of the row still apply
    QVERIFY(f.messages.isEmpty());
}

void TestExtDBGrid::closingWithoutSetupKeepsFilterColumns() {
    f.main->Connection()->exec(
        u"INSERT INTO Grids (NAME, SQL, WHERESTR, ORDERSTR, FFILTERED1, FFIELD1, SORTBY1) "
        "VALUES (?, 'SELECT 1', 'ID<4', 'ORDER BY NAME', 1, 'Код', 'Наименование')"_s,
        {viewKey.toUpper()});
    ListWindowFixture::close(f.open());
    QCOMPARE(f.gridsRowCount(), 1);
    QSqlQuery q = f.gridsRow(viewKey, u"SQL, WHERESTR, ORDERSTR, FFILTERED1, FFIELD1, SORTBY1"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"SELECT 1"_s);
    QCOMPARE(q.value(1).toString(), u"ID<4"_s);
    QCOMPARE(q.value(2).toString(), u"ORDER BY NAME"_s);
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toString(), u"Код"_s);
    QCOMPARE(q.value(5).toString(), u"Наименование"_s);
}

void TestExtDBGrid::twoWindowsOfOneClassLastClosedWins() {
    auto second = f.makeQuery();
    auto *a = f.open();
    auto *b = f.open(second.get());
    grid(a)->horizontalHeader()->resizeSection(1, 111);
    grid(b)->horizontalHeader()->resizeSection(1, 222);
    ListWindowFixture::close(b);
    ListWindowFixture::close(a);
    QSqlQuery q = f.gridsRow(viewKey, u"GRIDDATA"_s);
    QVERIFY(q.next());
    QCOMPARE(decodeGridColumns(q.value(0).toByteArray())->at(1).width, std::optional<int>(111));
    QCOMPARE(f.gridsRowCount(), 1);
}

void TestExtDBGrid::deleteAsksUnlessConfirmIsOff_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("confirmed") << true << int(QMessageBox::Ok) << 4;
    QTest::newRow("cancelled") << true << int(QMessageBox::Cancel) << 5;
    QTest::newRow("confirm-delete off") << false << int(QMessageBox::Cancel) << 4;
}

void TestExtDBGrid::deleteAsksUnlessConfirmIsOff() {
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    g->setOptions(confirm ? g->Options() | dgConfirmDelete : g->Options() & ~dgConfirmDelete);
    int deleteEvents = 0;
    g->OnDeleteRecord = [&](TExtDBGrid &) {
        ++deleteEvents;
    };
    f.query->setRecNo(3);
    QString asked;
    QStringList buttons;
    fixture::answerNextBox(QMessageBox::StandardButton(answer), &asked, &buttons);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(asked, confirm ? u"Удалить запись?"_s : QString());
    QCOMPARE(buttons, confirm ? (QStringList{u"OK"_s, u"Отмена"_s}) : QStringList());
    QCOMPARE(deleteEvents, 1);
    QSqlQuery q = f.data->exec(u"SELECT COUNT(*), SUM(ID = 3) FROM ITEMS"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), rowsLeft);
    QCOMPARE(q.value(1).toInt(), rowsLeft == 5 ? 1 : 0);
}

void TestExtDBGrid::deleteSelectedRows() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    g->setOptions(g->Options() | dgMultiSelect);
    g->selectionModel()->select(g->model()->index(1, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g->selectionModel()->select(g->model()->index(3, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(g->SelectedRows(), (QList<int>{1, 3}));
    // Rows picked by Ctrl+click once multi-select is on, the current one among them.
    g->setOptions(g->Options() & ~GridOptions(dgMultiSelect));
    g->setOptions(g->Options() | dgMultiSelect);
    QCOMPARE(g->SelectedRows(), QList<int>{});
    for (const int row : {g->currentIndex().row(), 3, 1}) {
        const QRect cell = g->visualRect(g->model()->index(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    QCOMPARE(g->SelectedRows(), (QList<int>{0, 1, 3}));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      g->visualRect(g->model()->index(0, 0)).center());
    QCOMPARE(g->SelectedRows(), (QList<int>{1, 3}));
    QString asked;
    fixture::answerNextBox(QMessageBox::Ok, &asked);
    g->DeleteRecord();
    QCOMPARE(asked, u"Удалить все выделенные записи?"_s);
    QSqlQuery q =
        f.data->exec(u"SELECT GROUP_CONCAT(ID) FROM (SELECT ID FROM ITEMS ORDER BY ID)"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"1,3,5"_s);
    QCOMPARE(f.query->recordCount(), 3);
}

void TestExtDBGrid::refreshKeepsRecordAndColumn() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    f.query->setRecNo(4);
    g->setSelectedIndex(2);
    f.data->exec(u"INSERT INTO ITEMS VALUES (0, 'Z', 'Первый', 0)"_s);
    QTest::keyClick(g, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.query->recordCount(), 6);
    QCOMPARE(f.query->fieldByName(u"ID"_s).asInteger(), 4);
    QCOMPARE(g->currentIndex().row(), f.query->currentRow());
    QCOMPARE(g->SelectedIndex(), 2);
}

void TestExtDBGrid::refreshWhenRecordIsGone() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    f.query->setRecNo(4);
    g->setSelectedIndex(2);
    f.data->exec(u"DELETE FROM ITEMS WHERE ID = 4"_s);
    g->RefreshData();
    QCOMPARE(f.query->recNo(), 1);
    QCOMPARE(g->currentIndex().row(), 0);
    QCOMPARE(g->SelectedIndex(), 0);
}

void TestExtDBGrid::refreshThatFailsIsReportedOnce() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    f.data->exec(u"ALTER TABLE ITEMS RENAME TO ITEMS_OLD"_s);
    QTest::keyClick(g, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(!f.query->controlsDisabled());
    QCOMPARE(g->model()->rowCount(), 0);
    // Once the table is back, the next refresh reads it again.
    f.data->exec(u"ALTER TABLE ITEMS_OLD RENAME TO ITEMS"_s);
    QTest::keyClick(g, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(g->model()->rowCount(), 5);
    QVERIFY(form->isVisible());
}

void TestExtDBGrid::refreshSavesTheTypedRowFirst_data() {
    QTest::addColumn<bool>("editorOpen"); // the text is still in the cell editor
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("committed cell") << false << 2 << u"Правка"_s << true;
    QTest::newRow("open cell editor") << true << 2 << u"Правка"_s << true;
    QTest::newRow("refused: a duplicate key") << true << 0 << u"1"_s << false;
}

void TestExtDBGrid::refreshSavesTheTypedRowFirst() {
    QFETCH(bool, editorOpen);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QLineEdit *line = fixture::typeIntoOpenCell(g, 1, column, typed);
    QVERIFY(line);
    if (!editorOpen) {
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Ctrl+R typed in the cell editor reaches the grid.
    QTest::keyClick(editorOpen ? static_cast<QWidget *>(line) : g, Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
    QSqlQuery q = f.data->exec(u"SELECT COUNT(*) FROM ITEMS WHERE ID = 2"_s);
    QVERIFY(q.next());
    if (saved) {
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(f.query->state(), DataSetState::Browse);
        q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 2"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), typed);
        QCOMPARE(g->model()->index(1, column).data().toString(), typed);
    } else {
        // The row stays as typed, with the database's message, and is not re-read.
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.query->state(), DataSetState::Edit);
        QCOMPARE(f.query->fieldByName(u"ID"_s).asInteger(), 1);
        QCOMPARE(q.value(0).toInt(), 1);
        f.query->cancel();
    }
}

void TestExtDBGrid::refusedTextStaysInTheCell_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestExtDBGrid::refusedTextStaysInTheCell() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QLineEdit *line = fixture::typeIntoOpenCell(g, 1, 0, u"abc"_s); // not a number
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key(key), modifiers);
    QApplication::processEvents();
    QCOMPARE(f.messages.size(), 1);
    QCOMPARE(g->indexWidget(g->currentIndex()), line); // the editor is still open
    QCOMPARE(QApplication::focusWidget(), line);
    QCOMPARE(line->text(), u"abc"_s);
    QCOMPARE(f.query->recNo(), 2);
    // Nor does the window close over it.
    QPointer<TItemBrowser> guard(form);
    ListWindowFixture::close(form);
    QVERIFY(guard);
    QCOMPARE(f.messages.size(), 2);
    QTest::keyClick(line, Qt::Key_Escape); // the editor goes, the cell keeps its value
    QApplication::processEvents();
    QCOMPARE(g->model()->index(1, 0).data().toString(), u"2"_s);
}

void TestExtDBGrid::copyAppendsCopyOfCurrentRecord() {
    auto *form = f.open();
    f.query->setRecNo(2);
    f.query->setExtKeyFields(u"ID"_s);
    // Without an auto key the copy carries every field: give ID no primary key here.
    f.data->exec(u"CREATE TABLE ITEMS2 (ID INTEGER, CODE TEXT, NAME TEXT, DD REAL)"_s);
    f.data->exec(u"INSERT INTO ITEMS2 SELECT * FROM ITEMS"_s);
    auto copyQuery = f.makeQuery();
    copyQuery->setSQL({u"SELECT *"_s, u"FROM ITEMS2"_s});
    auto *other = f.open(copyQuery.get());
    copyQuery->setRecNo(2);
    grid(other)->CopyRecord();
    QSqlQuery q =
        f.data->exec(u"SELECT COUNT(*) FROM ITEMS2 WHERE ID = 2 AND NAME = 'Предмет 2'"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(grid(other)->model()->rowCount(), 6);
    Q_UNUSED(form);
}

void TestExtDBGrid::inPlaceEditingPostsThroughDataSet() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    g->setCurrentIndex(g->model()->index(1, 2));
    QCOMPARE(f.query->recNo(), 2);
    QTest::keyClick(g, Qt::Key_Return); // Enter opens the cell, as F2 does
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != g);
    auto *line = qobject_cast<QLineEdit *>(editor);
    QVERIFY(line);
    QCOMPARE(line->maxLength(), 40); // as long as the text field
    line->setText(u"Правка"_s);      // the test keyboard types Latin letters only
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits the editor's text queued
    QCOMPARE(f.query->state(), DataSetState::Edit);
    QTest::keyClick(g, Qt::Key_Down); // leaving the row posts it
    QCOMPARE(f.query->state(), DataSetState::Browse);
    QCOMPARE(f.query->recNo(), 3);
    QSqlQuery q = f.data->exec(u"SELECT NAME FROM ITEMS WHERE ID = 2"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Правка"_s);
}

void TestExtDBGrid::insertedUntouchedRowIsCancelledOnLeaving_data() {
    QTest::addColumn<int>("startRow");     // 1-based
    QTest::addColumn<int>("newKey");       // the key that starts the new row
    QTest::addColumn<int>("leaveKey");     // the key that leaves it
    QTest::addColumn<int>("endRecNo");     // the row below the new one is the one it stood before
    QTest::addColumn<bool>("handlerSets"); // the new-record handler fills a field
    QTest::newRow("down on the last row, up")
        << 5 << int(Qt::Key_Down) << int(Qt::Key_Up) << 5 << false;
    QTest::newRow("insert, escape")
        << 3 << int(Qt::Key_Insert) << int(Qt::Key_Escape) << 3 << false;
    QTest::newRow("insert, down") << 3 << int(Qt::Key_Insert) << int(Qt::Key_Down) << 3 << false;
    QTest::newRow("insert with a default, down")
        << 3 << int(Qt::Key_Insert) << int(Qt::Key_Down) << 3 << true;
    QTest::newRow("last row with a default, up")
        << 5 << int(Qt::Key_Down) << int(Qt::Key_Up) << 5 << true;
}

void TestExtDBGrid::insertedUntouchedRowIsCancelledOnLeaving() {
    QFETCH(int, startRow);
    QFETCH(int, newKey);
    QFETCH(int, leaveKey);
    QFETCH(int, endRecNo);
    QFETCH(bool, handlerSets);
    if (handlerSets)
        f.query->OnNewRecord = [](TDataSet &dataSet) {
            dataSet.fieldByName(u"CODE"_s).setValue(u"НОВ"_s);
        };
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    f.query->setRecNo(startRow);
    QTest::keyClick(g, Qt::Key(newKey));
    QCOMPARE(f.query->state(), DataSetState::Insert);
    QCOMPARE(g->model()->rowCount(), 6);
    QCOMPARE(g->currentIndex().row(), f.query->currentRow());
    QCOMPARE(g->model()->headerData(f.query->currentRow(), Qt::Vertical).toString(), u"*"_s);
    QTest::keyClick(g, Qt::Key(leaveKey));
    QCOMPARE(f.query->state(), DataSetState::Browse);
    QCOMPARE(g->model()->rowCount(), 5);
    QCOMPARE(f.query->recordCount(), 5);
    QCOMPARE(f.query->recNo(), endRecNo);
    QCOMPARE(g->currentIndex().row(), f.query->currentRow());
    QSqlQuery q = f.data->exec(u"SELECT COUNT(*) FROM ITEMS"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 5);
}

void TestExtDBGrid::gridBindsListCommandsOnFocus() {
    auto *form = f.open();
    form->MainGrid()->clearFocus();
    form->MainGrid()->setFocus();
    QApplication::processEvents();
    for (const char *name : {"btOpen", "btNew", "btCopy", "btDelete", "btRefresh", "btSearch",
                             "btFields", "btToExcel"})
        QVERIFY2(f.main->Button(QString::fromLatin1(name))->isEnabled(), name);
    for (const char *name : {"btSave"})
        QVERIFY2(!f.main->Button(QString::fromLatin1(name))->isEnabled(), name);
    QCOMPARE(f.main->ButtonOwner(u"btRefresh"_s), form);
    ListWindowFixture::close(form);
    for (const QString &name : TADOMainForm::BoundButtonNames())
        QVERIFY2(!f.main->Button(name)->isEnabled(), qPrintable(name));
}

void TestExtDBGrid::dialogKeysAreConsumed_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Ctrl+F search") << int(Qt::Key_F) << u"ADOSearchForm"_s;
    QTest::newRow("Ctrl+U view setup") << int(Qt::Key_U) << u"ADOSetupForm"_s;
}

// The keys open their dialogs, closing the dialog leaves the list as it was, and
// nothing else gets the keys.
void TestExtDBGrid::dialogKeysAreConsumed() {
    QFETCH(int, key);
    QFETCH(QString, dialog);
    QString shown;
    if (!dialog.isEmpty())
        fixture::onNextModal([&shown](QWidget *modal) {
            shown = modal->objectName();
            static_cast<QDialog *>(modal)->reject();
        });
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    f.query->setRecNo(3);
    int reachedParent = 0;
    struct KeyCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override {
            // The test keyboard presses Ctrl on its own first.
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(event)->key() != Qt::Key_Control)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &reachedParent;
    g->parentWidget()->installEventFilter(&counter);
    QTest::keyClick(g, Qt::Key(key), Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(shown, dialog);
    QCOMPARE(reachedParent, 0);
    QCOMPARE(QApplication::focusWidget(), g); // no cell editor
    QCOMPARE(f.query->state(), DataSetState::Browse);
    QCOMPARE(f.query->recNo(), 3);
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestExtDBGrid::optionsSwitchTheGrid_data() {
    QTest::addColumn<int>("option");
    QTest::newRow("editing") << int(dgEditing);
    QTest::newRow("titles") << int(dgTitles);
    QTest::newRow("indicator") << int(dgIndicator);
    QTest::newRow("column resize") << int(dgColumnResize);
    QTest::newRow("tabs") << int(dgTabs);
    QTest::newRow("row select") << int(dgRowSelect);
    QTest::newRow("multi-select") << int(dgMultiSelect);
    QTest::newRow("always show editor") << int(dgAlwaysShowEditor);
    QTest::newRow("always show selection") << int(dgAlwaysShowSelection);
}

void TestExtDBGrid::optionsSwitchTheGrid() {
    QFETCH(int, option);
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QCOMPARE(g->Options(), defaultGridOptions);
    const auto state = [g](int o) -> bool {
        switch (o) {
        case dgEditing:
            return g->model()->flags(g->model()->index(0, 1)) & Qt::ItemIsEditable;
        case dgTitles:
            return !g->horizontalHeader()->isHidden();
        case dgIndicator:
            return !g->verticalHeader()->isHidden();
        case dgColumnResize:
            return g->horizontalHeader()->sectionsMovable() &&
                   g->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Interactive;
        case dgTabs:
            return g->tabKeyNavigation();
        case dgRowSelect:
            return g->selectionBehavior() == QAbstractItemView::SelectRows;
        case dgMultiSelect:
            return g->selectionMode() == QAbstractItemView::ExtendedSelection;
        case dgAlwaysShowEditor: {
            // Moving to a cell opens its editor at once.
            const int row = g->currentIndex().row() == 1 ? 2 : 1;
            g->setCurrentIndex(g->model()->index(row, 1));
            auto *editor = g->viewport()->findChild<QLineEdit *>();
            const bool editing = editor && editor->isVisible();
            if (editing)
                QTest::keyClick(editor, Qt::Key_Escape);
            return editing;
        }
        case dgAlwaysShowSelection:
            return g->palette().color(QPalette::Inactive, QPalette::Highlight) ==
                   g->palette().color(QPalette::Active, QPalette::Highlight);
        }
        return false;
    };
    const bool initially = defaultGridOptions & option;
    QCOMPARE(state(option), initially);
    g->setOptions(g->Options() ^ GridOptions(option));
    QCOMPARE(state(option), !initially);
}

void TestExtDBGrid::columnDisplayProperties() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    GridColumn name = column(u"NAME"_s);
    name.alignment = ColumnAlign::Center;
    name.color = 0xffffff00;
    name.font = ColumnFont{u"Liberation Serif"_s, 12, ColumnFont::Bold, 0xffff0000, 204};
    name.readOnly = true;
    name.titleCaption = u"Имя"_s;
    name.titleAlignment = ColumnAlign::Right;
    name.titleFont = ColumnFont{u"Liberation Sans"_s, 9, ColumnFont::Italic, 0xff0000ff, 1};
    g->setColumns({column(u"ID"_s), name});
    QAbstractItemModel *m = g->model();
    const QModelIndex cell = m->index(0, 1);
    QCOMPARE(cell.data().toString(), u"Предмет 1"_s);
    QCOMPARE(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    const QFont font = cell.data(Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), u"Liberation Serif"_s);
    QCOMPARE(font.pointSize(), 12);
    QVERIFY(font.bold());
    QVERIFY(!(m->flags(cell) & Qt::ItemIsEditable));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), u"Имя"_s);
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(m->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
    // Properties that are not set follow the field: numbers right, the field's label.
    QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), u"Код"_s);
    QVERIFY(!m->index(0, 0).data(Qt::FontRole).isValid());
    QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    QCOMPARE(g->Columns(), (GridColumns{column(u"ID"_s), name}));
}

// The last column, without a width of its own, reaches the grid's right edge; the width
// is not stored, and a narrow grid keeps the column's own width.
void TestExtDBGrid::lastColumnTakesTheFreeWidth() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    QHeaderView *header = g->horizontalHeader();
    const int last = header->logicalIndex(header->count() - 1);
    const auto rightEdge = [&] {
        return header->sectionViewportPosition(last) + header->sectionSize(last);
    };
    form->resize(1200, 500);
    QApplication::processEvents();
    QCOMPARE(rightEdge(), g->viewport()->width());
    QVERIFY(!g->Columns().last().width);
    const int narrowWidth = header->sectionSize(header->logicalIndex(0));
    header->resizeSection(header->logicalIndex(0), narrowWidth + 40); // the user widens one
    QCOMPARE(rightEdge(), g->viewport()->width());
    QVERIFY(!g->Columns().last().width);
    form->resize(200, 300);
    QApplication::processEvents();
    QVERIFY(header->sectionSize(last) >= 40);
    QVERIFY(rightEdge() > g->viewport()->width());
}

void TestExtDBGrid::movedAndResizedColumnsSurviveRereading() {
    auto *form = f.open();
    TExtDBGrid *g = grid(form);
    g->horizontalHeader()->moveSection(2, 0); // as a drag of the title does
    g->horizontalHeader()->resizeSection(g->horizontalHeader()->logicalIndex(0), 250);
    QApplication::processEvents();
    const GridColumns before = g->Columns();
    QCOMPARE(before.at(0).fieldName, u"NAME"_s);
    QCOMPARE(before.at(0).width, std::optional<int>(250));
    QTest::keyClick(g, Qt::Key_Insert); // the rows are re-read as a whole twice
    QTest::keyClick(g, Qt::Key_Escape);
    g->RefreshData();
    QApplication::processEvents();
    QCOMPARE(g->Columns(), before);
    QCOMPARE(g->horizontalHeader()->sectionSize(g->horizontalHeader()->logicalIndex(0)), 250);
}

QTEST_MAIN(TestExtDBGrid)
#include "tst_extdbgrid.moc"
