#include "listwindowfixture.h"

#include "framework/data/gridfilter.h"
#include "framework/data/gridviewstore.h"
#include "framework/ui/adogridformat.h"
#include "framework/ui/adosetupform.h"
#include "framework/ui/datasetmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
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
    void clauseWordsInValues_data();
    void clauseWordsInValues();
    void relationOfAViewStoredWithoutConditions();
    void longValueIsTypedAsItIsKept();
    void relationsOfferedByFieldType();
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
                              << QStringList() << u"UPPER(NAME) LIKE UPPER('%мет 2%')"_s
                              << QString() << 1;
    QTest::newRow("contains, capitals")
        << QList<Condition>{{name, u"содержит"_s, u"ПРЕДМЕТ 2"_s}} << and2 << QStringList()
        << u"UPPER(NAME) LIKE UPPER('%ПРЕДМЕТ 2%')"_s << QString() << 1;
    QTest::newRow("equal, small letters")
        << QList<Condition>{{u"Шифр"_s, u"равно"_s, u"c3"_s}} << and2 << QStringList()
        << u"UPPER(CODE)=UPPER('c3')"_s << QString() << 1;
    QTest::newRow("begins") << QList<Condition>{{name, u"начинается с"_s, u"abc"_s}} << and2
                            << QStringList() << u"UPPER(NAME) LIKE UPPER('abc%')"_s << QString()
                            << 0;
    QTest::newRow("ends") << QList<Condition>{{name, u"заканчивается на"_s, u"3"_s}} << and2
                          << QStringList() << u"UPPER(NAME) LIKE UPPER('%3')"_s << QString() << 1;
    QTest::newRow("doubled quote")
        << QList<Condition>{{name, u"равно"_s, u"ab'c"_s}} << and2 << QStringList()
        << u"UPPER(NAME)=UPPER('ab''c')"_s << QString() << 0;
    QTest::newRow("date serial") << QList<Condition>{{u"Дата"_s, u"больше"_s, u"01.02.2005"_s}}
                                 << and2 << QStringList() << u"DD>38384"_s << QString() << 0;
    QTest::newRow("date on or after")
        << QList<Condition>{{u"Дата"_s, u"больше или равно"_s, u"04/01/2004"_s}} << and2
        << QStringList() << u"DD>=37990"_s << QString() << 3;
    QTest::newRow("number or text")
        << QList<Condition>{{u"Код"_s, u"равно"_s, u"1"_s}, {u"Шифр"_s, u"не равно"_s, u"x"_s}}
        << QList<int>{1, 0} << QStringList() << u"ID=1 or UPPER(CODE)<>UPPER('x')"_s << QString()
        << 5;
    QTest::newRow("1 and 3 joined by Add2")
        << QList<Condition>{{u"Код"_s, u"меньше"_s, u"2"_s}, {}, {u"Шифр"_s, u"равно"_s, u"C4"_s}}
        << QList<int>{0, 1} << QStringList() << u"ID<2 or UPPER(CODE)=UPPER('C4')"_s << QString()
        << 2;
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
    QCOMPARE(f.query->WherePart(), u"UPPER(CODE)=UPPER('C2')"_s);
    ListWindowFixture::close(form);
    // The applied filter stays; the conditions are stored as the controls stood.
    QCOMPARE(stored(u"WHERESTR"_s), u"UPPER(CODE)=UPPER('C2')"_s);
    QCOMPARE(stored(u"FVALUE1"_s), u"C3"_s);
}

void TestGridSetup::refusedConditions_data() {
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<int>("number");    // the condition's place
    QTest::addColumn<QString>("focus"); // the box left to mend
    QTest::addColumn<QString>("message");
    QTest::newRow("number field") << Condition{u"Код"_s, u"равно"_s, u"abc"_s} << 1 << u"Value"_s
                                  << u"«abc» не является правильным числом"_s;
    QTest::newRow("date field") << Condition{u"Дата"_s, u"равно"_s, u"32.01.2005"_s} << 3
                                << u"Value"_s
                                << u"«32.01.2005» не является правильной датой и временем"_s;
    QTest::newRow("no field") << Condition{QString(), u"равно"_s, u"1"_s} << 2 << u"Field"_s
                              << u"Неверное построение фильтра в условии 2"_s;
    QTest::newRow("no relation") << Condition{u"Шифр"_s, QString(), u"C2"_s} << 1 << u"Action"_s
                                 << u"Неверное построение фильтра в условии 1"_s;
    QTest::newRow("pattern on a number")
        << Condition{u"Код"_s, u"содержит"_s, u"7"_s} << 2 << u"Action"_s
        << u"Условие 2: отношение «содержит» применимо только к текстовым полям, а «Код» — не "
           u"текст."_s;
    QTest::newRow("pattern on a date")
        << Condition{u"Дата"_s, u"начинается с"_s, u"01"_s} << 1 << u"Action"_s
        << u"Условие 1: отношение «начинается с» применимо только к текстовым полям, а «Дата» — "
           u"не текст."_s;
    QTest::newRow("NUL in a text")
        << Condition{u"Наименование"_s, u"равно"_s, u"a\0b"_s} << 1 << u"Value"_s
        << u"В значении есть недопустимый знак (код U+0000): уберите его."_s;
    QTest::newRow("lone surrogate in a text")
        << Condition{u"Шифр"_s, u"содержит"_s, QString(QChar(0xD83D) + u"'"_s)} << 3 << u"Value"_s
        << u"В значении есть недопустимый знак (код U+D83D): уберите его."_s;
}

// A condition that cannot be built keeps the dialog open on it, with its message and
// what was typed; nothing reaches the list or the stored view until it is mended or
// the dialog is cancelled.
void TestGridSetup::refusedConditions() {
    QFETCH(Condition, condition);
    QFETCH(int, number);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Шифр"_s, u"не равно"_s, u"C1"_s});
        ok(d);
    });
    const QString sql = f.query->statementText();
    const QString where = f.query->WherePart();
    QCOMPARE(f.query->recordCount(), 4);
    setup(form, [&](QWidget *d) {
        child<QCheckBox>(d, u"cbTitles"_s)->setChecked(false);
        setCondition(d, number, condition);
        child<QTabWidget>(d, u"PageControl1"_s)->setCurrentIndex(0);
        ok(d);
        QVERIFY(d->isVisible());
        QCOMPARE(f.messages, QStringList{message});
        QCOMPARE(child<QTabWidget>(d, u"PageControl1"_s)->currentIndex(), 1);
        auto *box = child<QWidget>(d, focus + QString::number(number));
        QVERIFY(d->focusWidget() == box || box->isAncestorOf(d->focusWidget()));
        // What was typed is all there to be mended.
        QVERIFY(child<QCheckBox>(d, u"Filtered"_s + QString::number(number))->isChecked());
        QCOMPARE(child<QComboBox>(d, u"Value"_s + QString::number(number))->currentText(),
                 condition.value);
        QCOMPARE(child<QComboBox>(d, u"Field"_s + QString::number(number))->currentText(),
                 condition.field);
        cancel(d);
    });
    QCOMPARE(f.query->statementText(), sql);
    QCOMPARE(f.query->WherePart(), where);
    QVERIFY(f.query->active());
    QCOMPARE(f.query->recordCount(), 4);
    QVERIFY(form->MainGrid()->Options() & dgTitles);
    QCOMPARE(stored(u"WHERESTR"_s), where);
    QCOMPARE(stored(u"DGTITLES"_s), u"1"_s);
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
    QCOMPARE(f.query->WherePart(), u"UPPER(CODE)<>UPPER('C1')"_s);
    QCOMPARE(f.query->OrderPart(), QString());
    QCOMPARE(f.query->recordCount(), 4);
    QCOMPARE(f.query->fieldByName(u"ID"_s).asInteger(), 2);
    QCOMPARE(stored(u"WHERESTR"_s), u"UPPER(CODE)<>UPPER('C1')"_s);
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

void TestGridSetup::clauseWordsInValues_data() {
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shared"); // both windows on one query, as the reference lists
    QTest::newRow("select, shared") << u"равно"_s << u"Select Motors"_s << true;
    QTest::newRow("select, own") << u"равно"_s << u"Select Motors"_s << false;
    QTest::newRow("from, own") << u"содержит"_s << u"x from y"_s << false;
    QTest::newRow("from, shared") << u"содержит"_s << u"x from y"_s << true;
    QTest::newRow("where, shared") << u"начинается с"_s << u"Склад where"_s << true;
    QTest::newRow("order by, own") << u"заканчивается на"_s << u"order by b"_s << false;
}

// A value holding clause words: the list opens again with its filter, the query keeps
// serving its other users, and unticking the condition removes the filter.
void TestGridSetup::clauseWordsInValues() {
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(bool, shared);
    const QString name = u"Склад where 2 — Select Motors, x from y, a order by b"_s;
    f.data->exec(u"INSERT INTO ITEMS VALUES (6, 'C6', ?, 37990)"_s, {name});
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Наименование"_s, relation, value});
        setSort(d, 1, u"Шифр"_s, true);
        ok(d);
    });
    const int matching = relation == u"равно"_s ? 0 : 1;
    QCOMPARE(f.query->recordCount(), matching);
    ListWindowFixture::close(form);
    auto own = f.makeQuery();
    TADOExtQuery *query = shared ? f.query.get() : own.get();
    form = f.open(query);
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    QVERIFY(query->active());
    QCOMPARE(query->recordCount(), matching);
    QVERIFY(query->statementText().contains(value)); // its letters as typed
    // A record of the list is saved through the same query.
    if (matching) {
        query->edit();
        query->fieldByName(u"CODE"_s).setValue(u"C66"_s);
        query->post();
        QSqlQuery saved = f.data->exec(u"SELECT CODE FROM ITEMS WHERE ID=6"_s);
        QVERIFY(saved.next());
        QCOMPARE(saved.value(0).toString(), u"C66"_s);
    }
    setup(form, [&](QWidget *d) {
        QVERIFY(child<QCheckBox>(d, u"Filtered1"_s)->isChecked());
        QCOMPARE(child<QComboBox>(d, u"SortField1"_s)->currentText(), u"Шифр"_s);
        QCOMPARE(child<QComboBox>(d, u"Value1"_s)->currentText(), value);
        child<QCheckBox>(d, u"Filtered1"_s)->setChecked(false);
        ok(d);
    });
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    QCOMPARE(query->recordCount(), 6);
    QCOMPARE(query->fieldByName(u"ID"_s).asInteger(), 6); // sorted by code, descending
    QCOMPARE(stored(u"WHERESTR"_s), QString());
    // A look-up of its own on the query the list leaves.
    ListWindowFixture::close(form);
    query->ParseSQL();
    QCOMPARE(query->FromPart(), u"FROM ITEMS"_s);
    query->setWherePart(QString());
    query->setExtWhere(u"ID=2"_s);
    query->BuildSQL();
    query->open();
    QCOMPARE(query->recordCount(), 1);
}

// A row the list stored on closing, before its conditions were ever set, holds no
// relation: the dialog shows "равно", and a ticked condition is applied.
void TestGridSetup::relationOfAViewStoredWithoutConditions() {
    auto *form = f.open();
    ListWindowFixture::close(form);
    QCOMPARE(f.gridsRowCount(), 1);
    auto query = f.makeQuery();
    form = f.open(query.get());
    setup(form, [&](QWidget *d) {
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(child<QComboBox>(d, u"Action"_s + QString::number(i))->currentText(),
                     u"равно"_s);
        child<QCheckBox>(d, u"Filtered1"_s)->setChecked(true);
        auto *field = child<QComboBox>(d, u"Field1"_s);
        field->setCurrentIndex(field->findText(u"Наименование"_s));
        child<QComboBox>(d, u"Value1"_s)->setEditText(u"Предмет 4"_s);
        ok(d);
    });
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(u"; "_s)));
    QCOMPARE(query->recordCount(), 1);
    QCOMPARE(stored(u"FACTION1"_s), u"равно"_s);
}

// The value box takes no more than the stored view keeps, so the filter applied, the
// condition stored and the filter rebuilt from it on the next OK are the same text.
void TestGridSetup::longValueIsTypedAsItIsKept() {
    f.data->exec(u"INSERT INTO ITEMS VALUES (6, 'C6', ?, 37990)"_s, {QString(60, u'я')});
    auto *form = f.open();
    QString typed;
    setup(form, [&](QWidget *d) {
        setCondition(d, 1, {u"Наименование"_s, u"начинается с"_s, QString()});
        auto *value = child<QComboBox>(d, u"Value1"_s);
        QTest::keyClicks(value->lineEdit(),
                         u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s);
        typed = value->currentText();
        ok(d);
    });
    QCOMPARE(typed.size(), 50);
    QCOMPARE(stored(u"FVALUE1"_s), typed);
    // A long field title leaves the value box room for a name typed in it.
    setup(form, [&](QWidget *d) {
        auto *field = child<QComboBox>(d, u"Field1"_s);
        auto *value = child<QComboBox>(d, u"Value1"_s);
        field->addItem(u"Назначение платежа (memo), очень длинное название поля"_s);
        d->findChild<QTabWidget *>()->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(value->isVisible(), 2000);
        d->layout()->activate();
        QVERIFY2(value->width() >= value->fontMetrics().horizontalAdvance(u"Казначейство России"_s),
                 qPrintable(QString::number(value->width())));
        QVERIFY(value->width() >= field->width());
        cancel(d);
    });
    const QString where = stored(u"WHERESTR"_s);
    QVERIFY2(where.contains(u"'"_s + typed + u"%'"_s), qPrintable(where));
    setup(form, [&](QWidget *d) { ok(d); });
    QCOMPARE(stored(u"WHERESTR"_s), where);
}

// A pattern is offered only for a text field.
void TestGridSetup::relationsOfferedByFieldType() {
    auto *form = f.open();
    setup(form, [&](QWidget *d) {
        auto *field = child<QComboBox>(d, u"Field2"_s);
        auto *action = child<QComboBox>(d, u"Action2"_s);
        const auto offered = [action] {
            QStringList list;
            auto *model = qobject_cast<QStandardItemModel *>(action->model());
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->item(r)->isEnabled())
                    list << model->item(r)->text();
            }
            return list;
        };
        const QStringList comparisons{u"равно"_s,  u"не равно"_s,
                                      u"больше"_s, u"больше или равно"_s,
                                      u"меньше"_s, u"меньше или равно"_s};
        for (const QString &label : {u"Код"_s, u"Дата"_s}) {
            field->setCurrentIndex(field->findText(label));
            QCOMPARE(offered(), comparisons);
        }
        field->setCurrentIndex(field->findText(u"Шифр"_s));
        QCOMPARE(offered(), FilterRelationCaptions());
        cancel(d);
    });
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
