#include "listwindowfixture.h"

#include "framework/data/gridviewstore.h"
#include "framework/ui/adogridformat.h"
#include "framework/ui/adosetupform.h"
#include "framework/ui/datasetmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using fixture::ListWindowFixture;

namespace {

const QString viewKey = u"TItemBrowser.MainGrid"_s;

// One condition as the user sets it on the "Записи" page.
struct Condition {
    QString field; // display label
    QString action;
    QString value;
};

} // namespace

// Declared before the data tables use it: declared after its first use, it fails to
// compile where the compiler has already instantiated the type's id (optimised builds).
Q_DECLARE_METATYPE(Condition)

namespace {

template <class T> T *child(QWidget *dialog, const QString &name) {
    auto *w = dialog->findChild<T *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

void setCondition(QWidget *d, int n, const Condition &c) {
    const QString s = QString::number(n);
    child<QCheckBox>(d, u"Filtered"_s + s)->setChecked(true);
    auto *field = child<QComboBox>(d, u"Field"_s + s);
    field->setCurrentIndex(field->findText(c.field));
    auto *action = child<QComboBox>(d, u"Action"_s + s);
    action->setCurrentIndex(action->findText(c.action));
    child<QComboBox>(d, u"Value"_s + s)->setEditText(c.value);
}

void setSort(QWidget *d, int n, const QString &label, bool descending) {
    const QString s = QString::number(n);
    auto *box = child<QComboBox>(d, u"SortField"_s + s);
    box->setCurrentIndex(box->findText(label));
    child<QCheckBox>(d, u"cbDescending"_s + s)->setChecked(descending);
}

void ok(QWidget *d) {
    QTest::mouseClick(child<QPushButton>(d, u"ApplyButton"_s), Qt::LeftButton);
}

void cancel(QWidget *d) {
    QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
}

QStringList items(QListWidget *box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->item(i)->text();
    return list;
}

QStringList items(QComboBox *box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

QStringList fieldNames(const GridColumns &columns) {
    QStringList names;
    for (const GridColumn &c : columns)
        names << c.fieldName;
    return names;
}

} // namespace

class TestGridSetup : public QObject {
    Q_OBJECT

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void composedFilterAndSort_data();
    void composedFilterAndSort();
    void firstOpeningShowsEmptyConditionsAndOkCreatesRow();
    void cancelKeepsAppliedFilter();
    void refusedConditions_data();
    void refusedConditions();
    void textTheDatabaseRefusesKeepsTheList();
    void valueHistoryIsSortedAndOnce();
    void columnsAndOptionsReachTheGrid();
    void autoKeyColumnStaysReadOnly();
    void viewSurvivesClosingTheWindow();
    void storedViewTheDatabaseRefuses();
    void dialogIsReusedWithItsPage();
    void columnFormatOkCancelAndLiveWidth();
    void columnFormatRestore();

private:
    // Opens the view setup of the list with Ctrl+U and runs the step in it.
    void setup(TItemBrowser *form, const std::function<void(QWidget *)> &step) {
        fixture::onNextModal(step);
        QTest::keyClick(form->MainGrid(), Qt::Key_U, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QString stored(const QString &column) {
        QSqlQuery q = f.gridsRow(viewKey, column);
        return q.next() ? q.value(0).toString() : u"<no row>"_s;
    }
    ListWindowFixture f;
};

void TestGridSetup::composedFilterAndSort_data() {
    QTest::addColumn<QList<Condition>>("conditions"); // an empty field: not applied
    QTest::addColumn<QList<int>>("joins");            // Add1, Add2
    QTest::addColumn<QStringList>("sorts");           // "label" or "label DESC"
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("rows");

    const QList<int> and2{0, 0};
    const QString name = u"Наименование"_s;
    QTest::newRow("contains") << QList<Condition>{{name, u"содержит"_s, u"мет 2"_s}} << and2
                              << QStringList() << u"NAME LIKE '%мет 2%'"_s << QString() << 1;
    QTest::newRow("begins") << QList<Condition>{{name, u"начинается с"_s, u"abc"_s}} << and2
                            << QStringList() << u"NAME LIKE 'abc%'"_s << QString() << 0;
    QTest::newRow("ends") << QList<Condition>{{name, u"заканчивается на"_s, u"3"_s}} << and2
                          << QStringList() << u"NAME LIKE '%3'"_s << QString() << 1;
    QTest::newRow("doubled quote") << QList<Condition>{{name, u"равно"_s, u"ab'c"_s}} << and2
                                   << QStringList() << u"NAME='ab''c'"_s << QString() << 0;
    QTest::newRow("date serial") << QList<Condition>{{u"Дата"_s, u"больше"_s, u"01.02.2005"_s}}
                                 << and2 << QStringList() << u"DD>38384"_s << QString() << 0;
    QTest::newRow("date on or after")
        << QList<Condition>{{u"Дата"_s, u"больше или равно"_s, u"04/01/2004"_s}} << and2
        << QStringList() << u"DD>=37990"_s << QString() << 3;
    QTest::newRow("number or text")
        << QList<Condition>{{u"Код"_s, u"равно"_s, u"1"_s}, {u"Шифр"_s, u"не равно"_s, u"x"_s}}
        << QList<int>{1, 0} << QStringList() << u"ID=1 or CODE<>'x'"_s << QString() << 5;
    QTest::newRow("1 and 3 joined by Add2")
        << QList<Condition>{{u"Код"_s, u"меньше"_s, u"2"_s}, {}, {u"Шифр"_s, u"равно"_s, u"C4"_s}}
        << QList<int>{0, 1} << QStringList() << u"ID<2 or CODE='C4'"_s << QString() << 2;
    QTest::newRow("sorts") << QList<Condition>() << and2
                           << QStringList{name + u" DESC"_s, u"Шифр"_s} << QString()
                           << u"ORDER BY NAME DESC, CODE"_s << 5;
}

void TestGridSetup::composedFilterAndSort() {
    QFETCH(QList<Condition>, conditions);
    QFETCH(QList<int>, joins);
    QFETCH(QStringList, sorts);
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(int, rows);
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        for (int i = 0; i < conditions.size(); ++i) {
            if (!conditions[i].field.isEmpty())
                setCondition(d, i + 1, conditions[i]);
        }
        for (int i = 0; i < 2; ++i)
            child<QComboBox>(d, u"Add"_s + QString::number(i + 1))->setCurrentIndex(joins[i]);
        for (int i = 0; i < sorts.size(); ++i) {
            QString label = sorts[i];
            const bool desc = label.endsWith(u" DESC"_s);
            label.remove(u" DESC"_s);
            setSort(d, i + 1, label, desc);
        }
        ok(d);
    });
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    QCOMPARE(f.query->WherePart(), where);
    QCOMPARE(f.query->OrderPart(), order);
    QVERIFY(f.query->active());
    QCOMPARE(f.query->recordCount(), rows);
    const QString sql = f.query->statementText();
    QCOMPARE(sql.contains(u"WHERE "_s + where), !where.isEmpty());
    QCOMPARE(sql.contains(u"ORDER BY"_s), !order.isEmpty());
    // The saved view holds the same texts, and the SQL as applied.
    QCOMPARE(stored(u"WHERESTR"_s), where);
    QCOMPARE(stored(u"ORDERSTR"_s), order);
    QCOMPARE(stored(u"SQL"_s), sql);
    if (!order.isEmpty()) {
        // Read back from the SQL text, the sort boxes show what was chosen.
        setup(form, [&](QWidget *d) {
            QCOMPARE(child<QComboBox>(d, u"SortField1"_s)->currentText(), u"Наименование"_s);
            QVERIFY(child<QCheckBox>(d, u"cbDescending1"_s)->isChecked());
            QCOMPARE(child<QComboBox>(d, u"SortField2"_s)->currentText(), u"Шифр"_s);
            QVERIFY(!child<QCheckBox>(d, u"cbDescending2"_s)->isChecked());
            QCOMPARE(child<QComboBox>(d, u"SortField3"_s)->currentText(), QString());
            // All three at "(не сортировать)": no ORDER BY line at all.
            for (int i = 1; i <= 3; ++i)
                child<QComboBox>(d, u"SortField"_s + QString::number(i))->setCurrentIndex(0);
            ok(d);
        });
        QCOMPARE(f.query->OrderPart(), QString());
        QVERIFY(!f.query->statementText().contains(u"ORDER BY"_s));
        QCOMPARE(stored(u"ORDERSTR"_s), QString());
    }
}

void TestGridSetup::firstOpeningShowsEmptyConditionsAndOkCreatesRow() {
    auto *form = f.open();
    QCOMPARE(f.gridsRowCount(), 0);
    QStringList shown;
    setup(form, [&](QWidget *d) {
        QCOMPARE(d->windowTitle(), u"Предметы - Настройка"_s);
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            QVERIFY(!child<QCheckBox>(d, u"Filtered"_s + n)->isChecked());
            QCOMPARE(child<QComboBox>(d, u"Action"_s + n)->currentText(), u"равно"_s);
            QCOMPARE(child<QComboBox>(d, u"Field"_s + n)->currentText(), QString());
        }
        shown = items(child<QComboBox>(d, u"Field1"_s));
        QCOMPARE(items(child<QComboBox>(d, u"SortField1"_s)).first(), u"(не сортировать)"_s);
        QCOMPARE(child<QPlainTextEdit>(d, u"Memo1"_s)->toPlainText(), f.query->statementText());
        ok(d);
    });
    QCOMPARE(shown, (QStringList{u"Код"_s, u"Шифр"_s, u"Наименование"_s, u"Дата"_s}));
    QCOMPARE(f.gridsRowCount(), 1);
    QCOMPARE(stored(u"WHERESTR"_s), QString());
}

void TestGridSetup::cancelKeepsAppliedFilter() {
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Шифр"_s, u"равно"_s, u"C2"_s});
        ok(d);
    });
    QCOMPARE(f.query->recordCount(), 1);
    setup(form, [&](QWidget *d) {
        QCOMPARE(child<QComboBox>(d, u"Value1"_s)->currentText(), u"C2"_s);
        child<QComboBox>(d, u"Value1"_s)->setEditText(u"C3"_s);
        cancel(d);
    });
    QCOMPARE(f.query->WherePart(), u"CODE='C2'"_s);
    ListWindowFixture::close(form);
    // The applied filter stays; the conditions are stored as the controls stood.
    QCOMPARE(stored(u"WHERESTR"_s), u"CODE='C2'"_s);
    QCOMPARE(stored(u"FVALUE1"_s), u"C3"_s);
}

void TestGridSetup::refusedConditions_data() {
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<int>("number"); // the condition's place
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rowSaved");
    QTest::newRow("number field") << Condition{u"Код"_s, u"равно"_s, u"abc"_s} << 1
                                  << u"«abc» не является правильным числом"_s << false;
    QTest::newRow("date field") << Condition{u"Дата"_s, u"равно"_s, u"32.01.2005"_s} << 1
                                << u"«32.01.2005» не является правильной датой и временем"_s
                                << false;
    QTest::newRow("no field") << Condition{QString(), u"равно"_s, u"1"_s} << 2
                              << u"Неверное построение фильтра в условии 2"_s << true;
}

// A condition that cannot be built leaves the list and its applied filter as they were;
// the columns and options are applied all the same.
void TestGridSetup::refusedConditions() {
    QFETCH(Condition, condition);
    QFETCH(int, number);
    QFETCH(QString, message);
    QFETCH(bool, rowSaved);
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Шифр"_s, u"не равно"_s, u"C1"_s});
        ok(d);
    });
    const QString sql = f.query->statementText();
    const int rowsBefore = f.query->recordCount();
    QCOMPARE(rowsBefore, 4);
    setup(form, [&](QWidget *d) {
        child<QCheckBox>(d, u"cbTitles"_s)->setChecked(false);
        if (number == 1)
            setCondition(d, 1, condition);
        else
            setCondition(d, number, condition);
        ok(d);
    });
    QCOMPARE(f.messages, QStringList{message});
    QCOMPARE(f.query->statementText(), sql);
    QCOMPARE(f.query->WherePart(), u"CODE<>'C1'"_s);
    QVERIFY(f.query->active());
    QCOMPARE(f.query->recordCount(), rowsBefore);
    QVERIFY(!(form->MainGrid()->Options() & dgTitles));
    QCOMPARE(stored(u"WHERESTR"_s), u"CODE<>'C1'"_s);
    QCOMPARE(stored(u"DGTITLES"_s) == u"0"_s, rowSaved);
}

// A composed text the database does not take (here through the window's own condition,
// which follows the filter) is reported, and the list comes back with what it showed.
void TestGridSetup::textTheDatabaseRefusesKeepsTheList() {
    f.query->OnBuildSQL = [](TADOExtQuery &q) {
        q.setExtWhere(q.WherePart().contains(u"C3"_s) ? u"NOSUCH=1"_s : QString());
    };
    auto *form = f.open();
    f.query->setRecNo(2);
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Шифр"_s, u"не равно"_s, u"C1"_s});
        ok(d);
    });
    QCOMPARE(f.query->recordCount(), 4);
    QCOMPARE(f.query->fieldByName(u"ID"_s).asInteger(), 2);
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Шифр"_s, u"равно"_s, u"C3"_s});
        setSort(d, 1, u"Наименование"_s, true);
        ok(d);
    });
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().startsWith(u"Условия отбора и сортировки не применены"_s),
             qPrintable(f.messages.first()));
    QVERIFY(f.query->active());
    QCOMPARE(f.query->WherePart(), u"CODE<>'C1'"_s);
    QCOMPARE(f.query->OrderPart(), QString());
    QCOMPARE(f.query->recordCount(), 4);
    QCOMPARE(f.query->fieldByName(u"ID"_s).asInteger(), 2);
    QCOMPARE(stored(u"WHERESTR"_s), u"CODE<>'C1'"_s);
    QCOMPARE(stored(u"FVALUE1"_s), u"C3"_s);
}

void TestGridSetup::valueHistoryIsSortedAndOnce() {
    auto *form = f.open();
    for (const QString &value : {u"b"_s, u"a"_s, u"B"_s, u"в"_s, u"А"_s}) {
        setup(form, [&](QWidget *d) {
            child<QComboBox>(d, u"Value2"_s)->setEditText(value);
            ok(d);
        });
    }
    QStringList history;
    setup(form, [&](QWidget *d) {
        history = items(child<QComboBox>(d, u"Value2"_s));
        cancel(d);
    });
    // In the order of the Russian locale, Cyrillic first.
    QCOMPARE(history, (QStringList{u"А"_s, u"в"_s, u"a"_s, u"b"_s}));
}

void TestGridSetup::columnsAndOptionsReachTheGrid() {
    auto *form = f.open();
    TExtDBGrid *g = form->MainGrid();
    setup(form, [&](QWidget *d) {
        auto *box1 = child<QListWidget>(d, u"Box1"_s);
        auto *box2 = child<QListWidget>(d, u"Box2"_s);
        QCOMPARE(items(box1), (QStringList{u"Код"_s, u"Шифр"_s, u"Наименование"_s, u"Дата"_s}));
        QVERIFY(items(box2).isEmpty());
        // Up on the first and down on the last change nothing.
        box1->setCurrentRow(0);
        QTest::mouseClick(child<QPushButton>(d, u"BitBtn3"_s), Qt::LeftButton);
        box1->setCurrentRow(3);
        QTest::mouseClick(child<QPushButton>(d, u"BitBtn4"_s), Qt::LeftButton);
        QCOMPARE(items(box1), (QStringList{u"Код"_s, u"Шифр"_s, u"Наименование"_s, u"Дата"_s}));
        // Hide "Шифр", move "Дата" up to the top, add "Шифр" back as the last column.
        box1->setCurrentRow(1);
        QTest::mouseClick(child<QPushButton>(d, u"btDelete"_s), Qt::LeftButton);
        QCOMPARE(items(box2), QStringList{u"Шифр"_s});
        QCOMPARE(box1->currentRow(), 1);
        box1->setCurrentRow(2);
        QTest::mouseClick(child<QPushButton>(d, u"BitBtn3"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(d, u"BitBtn3"_s), Qt::LeftButton);
        QCOMPARE(box1->currentRow(), 0);
        QTest::mouseClick(child<QPushButton>(d, u"btAdd"_s), Qt::LeftButton);
        QCOMPARE(items(box1), (QStringList{u"Дата"_s, u"Код"_s, u"Наименование"_s, u"Шифр"_s}));
        QCOMPARE(box1->currentRow(), 3);
        child<QCheckBox>(d, u"cbIndicator"_s)->setChecked(false);
        child<QCheckBox>(d, u"cbRowSelect"_s)->setChecked(true);
        ok(d);
    });
    QCOMPARE(fieldNames(g->Columns()), (QStringList{u"DD"_s, u"ID"_s, u"NAME"_s, u"CODE"_s}));
    QCOMPARE(g->Options(), GridOptions((defaultGridOptions & ~dgIndicator) | dgRowSelect));
    QCOMPARE(stored(u"DGINDICAT"_s), u"0"_s);
    QCOMPARE(stored(u"DGROWSEL"_s), u"1"_s);
}

void TestGridSetup::autoKeyColumnStaysReadOnly() {
    f.query->setExtAutoKeyField(u"ID"_s);
    auto *form = f.open();
    TExtDBGrid *g = form->MainGrid();
    for (int pass = 0; pass < 2; ++pass) {
        setup(form, [&](QWidget *d) {
            auto *box1 = child<QListWidget>(d, u"Box1"_s);
            box1->setCurrentRow(0);
            QTest::mouseClick(child<QPushButton>(d, u"btDelete"_s), Qt::LeftButton);
            auto *box2 = child<QListWidget>(d, u"Box2"_s);
            box2->setCurrentRow(0);
            QTest::mouseClick(child<QPushButton>(d, u"btAdd"_s), Qt::LeftButton);
            ok(d);
        });
        const int column = g->Model()->columnOfField(u"ID"_s);
        QVERIFY(column >= 0);
        QVERIFY(!(g->model()->flags(g->model()->index(0, column)) & Qt::ItemIsEditable));
    }
}

void TestGridSetup::viewSurvivesClosingTheWindow() {
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Код"_s, u"больше"_s, u"2"_s});
        setSort(d, 1, u"Шифр"_s, true);
        auto *box1 = child<QListWidget>(d, u"Box1"_s);
        box1->setCurrentRow(3);
        QTest::mouseClick(child<QPushButton>(d, u"btDelete"_s), Qt::LeftButton);
        ok(d);
    });
    ListWindowFixture::close(form);
    auto query = f.makeQuery();
    form = f.open(query.get());
    QCOMPARE(query->recordCount(), 3);
    QCOMPARE(query->fieldByName(u"CODE"_s).asString(), u"C5"_s);
    QCOMPARE(fieldNames(form->MainGrid()->Columns()), (QStringList{u"ID"_s, u"CODE"_s, u"NAME"_s}));
    setup(form, [&](QWidget *d) {
        QVERIFY(child<QCheckBox>(d, u"Filtered1"_s)->isChecked());
        QCOMPARE(child<QComboBox>(d, u"Field1"_s)->currentText(), u"Код"_s);
        QCOMPARE(child<QComboBox>(d, u"Action1"_s)->currentText(), u"больше"_s);
        QCOMPARE(child<QComboBox>(d, u"Value1"_s)->currentText(), u"2"_s);
        QCOMPARE(child<QComboBox>(d, u"SortField1"_s)->currentText(), u"Шифр"_s);
        QVERIFY(child<QCheckBox>(d, u"cbDescending1"_s)->isChecked());
        cancel(d);
    });
    ListWindowFixture::close(form);
}

// A view whose filter the database no longer takes does not keep the user out of the
// list: it opens without it, says so, and the stored view is kept for the user to mend.
void TestGridSetup::storedViewTheDatabaseRefuses() {
    f.main->Connection()->exec(
        u"INSERT INTO Grids (NAME, WHERESTR, ORDERSTR, FFILTERED1, FFIELD1, FACTION1, FVALUE1, "
        "DGTITLES) VALUES (?, 'GONE=1', 'ORDER BY NAME', 1, 'Старое поле', 'равно', '1', 1)"_s,
        {viewKey});
    auto *form = f.open();
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().contains(u"не применены"_s), qPrintable(f.messages.first()));
    QVERIFY(f.query->active());
    QCOMPARE(f.query->recordCount(), 5);
    QVERIFY(form->MainGrid()->Model()->rowCount() == 5);
    ListWindowFixture::close(form);
    QCOMPARE(stored(u"WHERESTR"_s), u"GONE=1"_s);
    // Opened and confirmed, the dialog replaces it with what its controls build.
    f.messages.clear();
    auto query = f.makeQuery();
    form = f.open(query.get());
    setup(form, [&](QWidget *d) {
        QVERIFY(child<QCheckBox>(d, u"Filtered1"_s)->isChecked());
        QCOMPARE(child<QComboBox>(d, u"Field1"_s)->currentText(), QString());
        child<QCheckBox>(d, u"Filtered1"_s)->setChecked(false);
        ok(d);
    });
    QCOMPARE(stored(u"WHERESTR"_s), QString());
    QCOMPARE(query->recordCount(), 5);
    ListWindowFixture::close(form);
}

void TestGridSetup::dialogIsReusedWithItsPage() {
    auto *form = f.open();
    QPointer<QWidget> first;
    setup(form, [&](QWidget *d) {
        first = d;
        auto *pages = child<QTabWidget>(d, u"PageControl1"_s);
        QCOMPARE(pages->currentIndex(), 0);
        pages->setCurrentIndex(3);
        cancel(d);
    });
    setup(form, [&](QWidget *d) {
        QCOMPARE(d, first.data());
        QCOMPARE(child<QTabWidget>(d, u"PageControl1"_s)->currentIndex(), 3);
        cancel(d);
    });
}

void TestGridSetup::columnFormatOkCancelAndLiveWidth() {
    TADOGridFormat format;
    auto *form = f.open();
    TExtDBGrid *g = form->MainGrid();
    const GridColumns before = g->Columns();
    const auto run = [&](const std::function<void(QWidget *)> &step) {
        fixture::onNextModal(step);
        return format.Execute(u"Предметы - Настройка"_s, g, 2);
    };
    // OK without changes.
    QCOMPARE(run([](QWidget *d) {
                 QCOMPARE(d->windowTitle(), u"Предметы - Настройка - Формат столбца"_s);
                 QCOMPARE(child<QLineEdit>(d, u"edTitle"_s)->text(), u"Наименование"_s);
                 QCOMPARE(child<QComboBox>(d, u"cbAlignment"_s)->currentText(),
                          u"По левому краю"_s);
                 QTest::mouseClick(child<QPushButton>(d, u"btOK"_s), Qt::LeftButton);
             }),
             int(QDialog::Accepted));
    QCOMPARE(g->Columns(), before);
    // Changes shown at once on the sample, dropped by Cancel.
    run([&](QWidget *d) {
        auto *example = child<TExtDBGrid>(d, u"Example"_s);
        QCOMPARE(example->model()->index(0, 0).data().toString(), u"Предмет 1"_s);
        auto *width = child<QLineEdit>(d, u"edWidth"_s);
        width->clear();
        QTest::keyClicks(width, u"120"_s);
        QCOMPARE(example->horizontalHeader()->sectionSize(0), 120);
        width->clear();
        QTest::keyClicks(width, u"12a"_s);
        QCOMPARE(example->horizontalHeader()->sectionSize(0), 12);
        child<QComboBox>(d, u"cbAlignment"_s)->setCurrentText(u"По правому краю"_s);
        QCOMPARE(example->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        child<QLineEdit>(d, u"edTitle"_s)->setText(u"Имя"_s);
        QCOMPARE(example->model()->headerData(0, Qt::Horizontal).toString(), u"Имя"_s);
        QTest::mouseClick(child<QPushButton>(d, u"btCancel"_s), Qt::LeftButton);
    });
    QCOMPARE(g->Columns(), before);
    // The same changes confirmed reach the grid's column.
    run([&](QWidget *d) {
        child<QLineEdit>(d, u"edWidth"_s)->setText(u"120"_s);
        child<QComboBox>(d, u"cbTitleAlignment"_s)->setCurrentText(u"По центру"_s);
        child<QLineEdit>(d, u"edTitle"_s)->setText(u"Имя"_s);
        QTest::mouseClick(child<QPushButton>(d, u"btOK"_s), Qt::LeftButton);
    });
    const GridColumn c = g->Columns().at(2);
    QCOMPARE(c.width, std::optional<int>(120));
    QCOMPARE(c.titleCaption, std::optional<QString>(u"Имя"_s));
    QCOMPARE(c.titleAlignment, std::optional<ColumnAlign>(ColumnAlign::Center));
    QCOMPARE(g->horizontalHeader()->sectionSize(2), 120);
}

// Through the view setup: the format of the working copy reaches the grid with OK and
// keeps its width when restored.
void TestGridSetup::columnFormatRestore() {
    TADOGridFormat format;
    auto *form = f.open();
    const auto formatStep = [](const std::function<void(QWidget *)> &inFormat) {
        return [inFormat](QWidget *d) {
            child<QListWidget>(d, u"Box1"_s)->setCurrentRow(2);
            fixture::onNextModal(inFormat);
            QTest::mouseClick(child<QPushButton>(d, u"BitBtn5"_s), Qt::LeftButton);
            ok(d);
        };
    };
    setup(form, formatStep([](QWidget *fd) {
              child<QLineEdit>(fd, u"edWidth"_s)->setText(u"150"_s);
              child<QLineEdit>(fd, u"edTitle"_s)->setText(u"Имя"_s);
              QTest::mouseClick(child<QPushButton>(fd, u"btOK"_s), Qt::LeftButton);
          }));
    QCOMPARE(form->MainGrid()->Columns().at(2).titleCaption, std::optional<QString>(u"Имя"_s));
    setup(form, formatStep([](QWidget *fd) {
              QCOMPARE(child<QLineEdit>(fd, u"edTitle"_s)->text(), u"Имя"_s);
              QTest::mouseClick(child<QPushButton>(fd, u"BitBtn1"_s), Qt::LeftButton);
              QCOMPARE(child<QLineEdit>(fd, u"edTitle"_s)->text(), u"Наименование"_s);
              QCOMPARE(child<QLineEdit>(fd, u"edWidth"_s)->text(), u"150"_s);
              QTest::mouseClick(child<QPushButton>(fd, u"btOK"_s), Qt::LeftButton);
          }));
    const GridColumn c = form->MainGrid()->Columns().at(2);
    QCOMPARE(c.titleCaption, std::nullopt);
    QCOMPARE(c.width, std::optional<int>(150));
    QCOMPARE(form->MainGrid()->model()->headerData(2, Qt::Horizontal).toString(),
             u"Наименование"_s);
}

QTEST_MAIN(TestGridSetup)
#include "tst_gridsetup.moc"
