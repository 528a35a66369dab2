#include "listwindowfixture.h"

#include "framework/data/gridsearch.h"
#include "framework/ui/adosearchform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using fixture::ListWindowFixture;

namespace {

template <class T> T *child(QWidget *dialog, const QString &name) {
    auto *w = dialog->findChild<T *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

} // namespace

class TestGridSearch : public QObject {
    Q_OBJECT

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void findsInTurn_data();
    void findsInTurn();
    void wrongFieldAndEmptyText();
    void dialogKeepsWhatWasTyped();
    void enterFindsAtOnce_data();
    void enterFindsAtOnce();
    void valuesAsTheListShowsThem_data();
    void valuesAsTheListShowsThem();
    void relations_data();
    void relations();
    void walkOverManyRows();
    void plainNumbersInBothForms();

private:
    // Opens the search of the list with Ctrl+F and runs the step in it.
    void search(TItemBrowser *form, const std::function<void(QWidget *)> &step) {
        fixture::onNextModal(step);
        QTest::keyClick(form->MainGrid(), Qt::Key_F, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void setRows(const QStringList &names, const QStringList &codes) {
        f.data->exec(u"DELETE FROM ITEMS"_s);
        for (int i = 0; i < names.size(); ++i)
            f.data->exec(u"INSERT INTO ITEMS VALUES (?, ?, ?, ?)"_s,
                         {i + 1, codes.value(i), names[i], 37988 + i});
    }
    ListWindowFixture f;
};

void TestGridSearch::findsInTurn_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("start");         // record number the grid stands on
    QTest::addColumn<QStringList>("found"); // per press: "record field: value", or "-"

    const QStringList codes{u"C1"_s, u"C2"_s, u"C3"_s, u"C4"_s, u"C5"_s};
    const QStringList bank{u"Альфа"_s, u"Бета"_s, u"КОММЕРЧЕСКИЙ БАНК"_s, u"Гамма"_s, u"Дельта"_s};
    const QString name = u"Наименование"_s;
    QTest::newRow("case ignored, single match stays")
        << bank << codes << name << u"содержит"_s << u"банк"_s << false << 1
        << QStringList{u"3 Наименование: КОММЕРЧЕСКИЙ БАНК"_s,
                       u"3 Наименование: КОММЕРЧЕСКИЙ БАНК"_s};
    QTest::newRow("case counts") << bank << codes << name << u"содержит"_s << u"банк"_s << true << 2
                                 << QStringList{u"-"_s};
    const QStringList two{u"Банк один"_s, u"Банк два"_s, u"Касса"_s, u"банк три"_s, u"Касса"_s};
    QTest::newRow("next match, then wraps to the first")
        << two << codes << name << u"начинается с"_s << u"БАНК"_s << false << 1
        << QStringList{u"2 Наименование: Банк два"_s, u"4 Наименование: банк три"_s,
                       u"1 Наименование: Банк один"_s};
    QTest::newRow("from the last record to the first")
        << two << codes << name << u"равно"_s << u"банк один"_s << false << 5
        << QStringList{u"1 Наименование: Банк один"_s};
    QTest::newRow("ends with") << bank << QStringList{u"A"_s, u"ABAB"_s, u"A"_s, u"B"_s, u"AB A"_s}
                               << u"Шифр"_s << u"заканчивается на"_s << u"AB"_s << false << 1
                               << QStringList{u"2 Шифр: ABAB"_s, u"2 Шифр: ABAB"_s};
    QTest::newRow("greater by character code")
        << bank << QStringList{u"1"_s, u"100"_s, u"5"_s, u"95"_s, u"3"_s} << u"Шифр"_s
        << u"больше"_s << u"9"_s << false << 1 << QStringList{u"4 Шифр: 95"_s};
    QTest::newRow("any field: two fields of one record in turn")
        << QStringList{u"Альфа"_s, u"Бета"_s, u"Икс"_s, u"Гамма"_s, u"Дельта"_s}
        << QStringList{u"C1"_s, u"C2"_s, u"икс"_s, u"C4"_s, u"C5"_s} << u"<любое поле>"_s
        << u"равно"_s << u"ИКС"_s << false << 1
        << QStringList{u"3 Шифр: икс"_s, u"3 Наименование: Икс"_s, u"3 Шифр: икс"_s};
    QTest::newRow("any field: dates as shown")
        << bank << codes << u"<любое поле>"_s << u"содержит"_s << u"03/01/2004"_s << false << 1
        << QStringList{u"2 Дата: 03.01.2004"_s};
    QTest::newRow("any field: a digit in dates, numbers and texts")
        << bank << codes << u"<любое поле>"_s << u"содержит"_s << u"5"_s << false << 1
        << QStringList{u"4 Дата: 05.01.2004"_s, u"5 Код: 5"_s, u"5 Шифр: C5"_s};
    QTest::newRow("empty list") << QStringList() << QStringList() << u"<любое поле>"_s
                                << u"содержит"_s << u"а"_s << false << 0 << QStringList{u"-"_s};
}

void TestGridSearch::findsInTurn() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, codes);
    QFETCH(QString, field);
    QFETCH(QString, relation);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, start);
    QFETCH(QStringList, found);
    setRows(names, codes);
    auto *form = f.open();
    if (start > 0)
        f.query->setRecNo(start);
    QStringList seen;
    search(form, [&](QWidget *d) {
        QCOMPARE(d->windowTitle(), u"Предметы - Поиск"_s);
        QCOMPARE(child<QComboBox>(d, u"Action1"_s)->currentText(), u"содержит"_s);
        auto *fieldBox = child<QComboBox>(d, u"Field1"_s);
        fieldBox->setCurrentIndex(fieldBox->findText(field));
        auto *action = child<QComboBox>(d, u"Action1"_s);
        action->setCurrentIndex(action->findText(relation));
        child<QComboBox>(d, u"Value1"_s)->setEditText(text);
        child<QCheckBox>(d, u"cbRegister"_s)->setChecked(matchCase);
        for (int i = 0; i < found.size(); ++i) {
            QTest::mouseClick(child<QPushButton>(d, u"Button1"_s), Qt::LeftButton);
            const QString label = child<QLabel>(d, u"lbField"_s)->text();
            const QString result = child<QLabel>(d, u"lbResult"_s)->text();
            if (label.isEmpty()) {
                QCOMPARE(result, u"<значение не найдено>"_s);
                QCOMPARE(f.query->recNo(), start); // back where it was
                seen << u"-"_s;
            } else {
                seen << QString::number(f.query->recNo()) + u' ' + label + u' ' + result;
            }
            // The grid follows while the dialog stays open.
            QCOMPARE(form->MainGrid()->currentIndex().row(), f.query->currentRow());
        }
        QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
    });
    QCOMPARE(seen, found);
    QVERIFY(f.messages.isEmpty());
}

void TestGridSearch::wrongFieldAndEmptyText() {
    auto *form = f.open();
    f.query->setRecNo(2);
    search(form, [&](QWidget *d) {
        auto *fieldBox = child<QComboBox>(d, u"Field1"_s);
        fieldBox->setEditText(u"Нет такого поля"_s);
        child<QComboBox>(d, u"Value1"_s)->setEditText(u"1"_s);
        QTest::mouseClick(child<QPushButton>(d, u"Button1"_s), Qt::LeftButton);
        QCOMPARE(f.messages, QStringList{u"Неверное условие поиска"_s});
        QCOMPARE(f.query->recNo(), 2);
        // "содержит" with an empty text matches nothing.
        fieldBox->setCurrentIndex(0);
        child<QComboBox>(d, u"Value1"_s)->setEditText(QString());
        QTest::mouseClick(child<QPushButton>(d, u"Button1"_s), Qt::LeftButton);
        QCOMPARE(child<QLabel>(d, u"lbResult"_s)->text(), u"<значение не найдено>"_s);
        QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
    });
}

// Opened again, the dialog keeps the field, the relation and the values searched, and
// its field list is not read again.
void TestGridSearch::dialogKeepsWhatWasTyped() {
    auto *form = f.open();
    QPointer<QWidget> first;
    search(form, [&](QWidget *d) {
        first = d;
        auto *fieldBox = child<QComboBox>(d, u"Field1"_s);
        QCOMPARE(fieldBox->count(), 5);
        QCOMPARE(fieldBox->itemText(0), u"<любое поле>"_s);
        QCOMPARE(fieldBox->itemText(3), u"Наименование"_s);
        fieldBox->setCurrentIndex(3);
        for (const QString &text : {u"мет 4"_s, u"МЕТ 4"_s, u"мет 2"_s}) {
            child<QComboBox>(d, u"Value1"_s)->setEditText(text);
            QTest::mouseClick(child<QPushButton>(d, u"Button1"_s), Qt::LeftButton);
        }
        QCOMPARE(f.query->recNo(), 2);
        QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
    });
    search(form, [&](QWidget *d) {
        QCOMPARE(d, first.data());
        QCOMPARE(child<QComboBox>(d, u"Field1"_s)->currentText(), u"Наименование"_s);
        auto *value = child<QComboBox>(d, u"Value1"_s);
        QCOMPARE(value->count(), 2);
        QCOMPARE(value->itemText(0), u"мет 4"_s);
        QCOMPARE(value->itemText(1), u"мет 2"_s);
        QCOMPARE(child<QLabel>(d, u"lbResult"_s)->text(), QString()); // cleared on show
        QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
    });
}

void TestGridSearch::enterFindsAtOnce_data() {
    QTest::addColumn<QString>("field"); // typed into the field box
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // per Enter: "record field: value"
    QTest::newRow("a field") << u"Шифр"_s << u"c"_s
                             << QStringList{u"2 Шифр: C2"_s, u"3 Шифр: C3"_s, u"4 Шифр: C4"_s};
    QTest::newRow("any field typed in capitals")
        << u"<ЛЮБОЕ ПОЛЕ>"_s << u"2"_s
        << QStringList{u"1 Дата: 02.01.2004"_s, u"2 Код: 2"_s, u"2 Шифр: C2"_s};
}

// Enter in the value box finds at once, also the first Enter after the dialog was
// closed and opened again (its text then selected); "<любое поле>" in any letter case
// searches all fields.
void TestGridSearch::enterFindsAtOnce() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    auto *form = f.open();
    QStringList seen;
    const auto enter = [&](QWidget *d) {
        QWidget *focused = d->focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_Return);
        // The default button is clicked as a key press animates it.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(d, u"lbResult"_s)->text().isEmpty(), 2000);
        const QString label = child<QLabel>(d, u"lbField"_s)->text();
        seen << QString::number(f.query->recNo()) + u' ' + label + u' ' +
                    child<QLabel>(d, u"lbResult"_s)->text();
    };
    search(form, [&](QWidget *d) {
        auto *fieldBox = child<QComboBox>(d, u"Field1"_s);
        fieldBox->setEditText(field); // typed: no item is chosen
        auto *value = child<QComboBox>(d, u"Value1"_s);
        value->setFocus();
        QTest::keyClicks(value->lineEdit(), text);
        enter(d);
        enter(d);
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    for (int i = 2; i < found.size(); ++i) {
        search(form, [&](QWidget *d) {
            enter(d);
            QVERIFY(d->isVisible());
            QTest::mouseClick(child<QPushButton>(d, u"CancelButton"_s), Qt::LeftButton);
        });
    }
    QCOMPARE(seen, found);
    QVERIFY(f.messages.isEmpty());
}

void TestGridSearch::valuesAsTheListShowsThem_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found"); // the record found after the first, 0 for none
    const QString equal = u"равно"_s;
    QTest::newRow("amount as shown") << u"SUMMA"_s << equal << u"1 500,50"_s << 2;
    QTest::newRow("amount, part of it") << u"SUMMA"_s << u"содержит"_s << u"500,5"_s << 2;
    QTest::newRow("amount as before") << u"SUMMA"_s << equal << u"1500,5"_s << 2;
    QTest::newRow("grouped integer") << u"NUM"_s << u"начинается с"_s << u"123 4"_s << 3;
    QTest::newRow("logical as shown") << u"FLAG"_s << equal << u"да"_s << 3;
    QTest::newRow("logical as before") << u"FLAG"_s << equal << u"TRUE"_s << 3;
    QTest::newRow("logical, not equal") << u"FLAG"_s << u"не равно"_s << u"Да"_s << 2;
    QTest::newRow("date as shown") << u"DD"_s << equal << u"03.01.2004"_s << 3;
    QTest::newRow("date, month and year") << u"DD"_s << u"заканчивается на"_s << u".02.2005"_s << 2;
    QTest::newRow("date as before") << u"DD"_s << equal << u"03/01/2004"_s << 3;
    QTest::newRow("nowhere") << u"DD"_s << equal << u"03-01-2004"_s << 0;
    QTest::newRow("date and time, formatted as a date")
        << u"PAID"_s << equal << u"01.02.2005"_s << 2;
    QTest::newRow("date and time as before")
        << u"PAID"_s << u"начинается с"_s << u"01/02/2005 12:00"_s << 2;
    QTest::newRow("date and time as shown") << u"AT"_s << equal << u"05.03.2021 10:15:00"_s << 2;
    // The day alone is the date without a time (the first record), not the one at 10:15.
    QTest::newRow("date and time, the day alone") << u"AT"_s << equal << u"05.03.2021"_s << 1;
}

// The search takes a number, a logical value and a date as the list shows them (the
// Russian forms), and still as the data layer writes them.
void TestGridSearch::valuesAsTheListShowsThem() {
    QFETCH(QString, field);
    QFETCH(QString, relation);
    QFETCH(QString, text);
    QFETCH(int, found);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    f.data->exec(u"CREATE TABLE SUMS (ID INTEGER, SUMMA REAL, NUM INTEGER, FLAG INTEGER, "
                 "DD REAL, PAID REAL, AT REAL)"_s);
    f.data->exec(u"INSERT INTO SUMS VALUES (1, 7, 5, 1, 37987, 37987, 44260), "
                 "(2, 1500.5, 44, 0, 38384, 38384.5, 44260.42708333333), "
                 "(3, 2, 123456, 1, 37989, NULL, NULL)"_s);
    TADOExtQuery q;
    q.setConnection(f.data.get());
    q.setSQL({u"SELECT *"_s, u"FROM SUMS"_s});
    q.setFieldDefs(
        {fixture::fieldDef(u"ID"_s, FieldType::Int32),
         fixture::fieldDef(u"SUMMA"_s, FieldType::Float, 0, u"Сумма"_s, u"# ### ### ##0.00"_s),
         fixture::fieldDef(u"NUM"_s, FieldType::Int32, 0, u"Номер"_s, u"# ##0"_s),
         fixture::fieldDef(u"FLAG"_s, FieldType::Bool, 0, u"Плательщик?"_s),
         fixture::fieldDef(u"DD"_s, FieldType::Date, 0, u"Дата"_s),
         fixture::fieldDef(u"PAID"_s, FieldType::Date, 0, u"Оплачено"_s, u"dd/mm/yyyy"_s),
         fixture::fieldDef(u"AT"_s, FieldType::Date, 0, u"Время"_s)});
    q.open();
    const int index = q.fieldByName(field).index();
    const auto hit = FindNextCell(q, 0, index, false,
                                  int(SearchRelationCaptions().indexOf(relation)), text, false);
    QCOMPARE(hit ? hit->row + 1 : 0, found);
}

void TestGridSearch::relations_data() {
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matches");
    QTest::newRow("equal, case folded (Cyrillic)")
        << u"равно"_s << u"Ёлка"_s << u"ёЛКА"_s << false << true;
    QTest::newRow("equal, case counts") << u"равно"_s << u"Ёлка"_s << u"ёлка"_s << true << false;
    QTest::newRow("not equal") << u"не равно"_s << u"a"_s << u"b"_s << false << true;
    QTest::newRow("9 after 10") << u"больше"_s << u"9"_s << u"10"_s << false << true;
    QTest::newRow("greater or equal")
        << u"больше или равно"_s << u"abc"_s << u"ABC"_s << false << true;
    QTest::newRow("less") << u"меньше"_s << u"100"_s << u"9"_s << false << true;
    QTest::newRow("less, case counts") << u"меньше"_s << u"a"_s << u"B"_s << true << false;
    QTest::newRow("less or equal") << u"меньше или равно"_s << u"б"_s << u"Б"_s << false << true;
    QTest::newRow("contains nothing empty")
        << u"содержит"_s << u"abc"_s << QString() << false << false;
    QTest::newRow("begins") << u"начинается с"_s << u"Банк"_s << u"БА"_s << false << true;
    QTest::newRow("ends, too short")
        << u"заканчивается на"_s << u"A"_s << u"AB"_s << false << false;
    QTest::newRow("contains, a match after a false start")
        << u"содержит"_s << u"абабв"_s << u"АБВ"_s << false << true;
    QTest::newRow("contains, the Kelvin sign folds to k")
        << u"содержит"_s << u"5 \u212Am"_s << u"KM"_s << false << true;
    QTest::newRow("contains, rounded ve folds to ve")
        << u"содержит"_s << u"\u1C80ода"_s << u"ВОДА"_s << false << true;
    QTest::newRow("contains, not there")
        << u"содержит"_s << u"Оплата"_s << u"счет"_s << false << false;
    QTest::newRow("contains beyond the Basic Multilingual Plane")
        << u"содержит"_s << u"a\U0001F600b"_s << u"\U0001F600B"_s << false << true;
    QTest::newRow("ends, folded") << u"заканчивается на"_s << u"Счёт"_s << u"ЁТ"_s << false << true;
    QTest::newRow("equal, longer value") << u"равно"_s << u"Ёлки"_s << u"ёлк"_s << false << false;
}

void TestGridSearch::relations() {
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, matches);
    const int index = int(SearchRelationCaptions().indexOf(relation));
    QVERIFY(index >= 0);
    QCOMPARE(SearchMatches(index, value, text, matchCase), matches);
    // The matcher of the search over many cells answers the same.
    QCOMPARE(SearchMatcher(index, text, matchCase)(value), matches);
}

// The search over more rows than it reads at a time finds, hit after hit, what a walk
// of every cell in turn finds.
void TestGridSearch::walkOverManyRows() {
    QStringList names, codes;
    for (int i = 0; i < 700; ++i) {
        names << (i % 97 == 5 || i == 256 ? u"Банк Икс %1"_s.arg(i) : u"Банк %1"_s.arg(i));
        codes << (i % 131 == 7 || i == 255 ? u"ИКС%1"_s.arg(i) : u"К%1"_s.arg(i));
    }
    setRows(names, codes);
    f.open();
    const TDataSet &set = *f.query;
    const int contains = int(SearchRelationCaptions().indexOf(u"содержит"_s));
    const auto walk = [&](int row, int field, bool allFields) -> std::optional<SearchHit> {
        const qint64 width = allFields ? set.fieldCount() : 1;
        const qint64 cells = set.recordCount() * width;
        const qint64 start = row * width + (allFields ? field : 0);
        for (qint64 k = 1; k <= cells; ++k) {
            const qint64 cell = (start + k) % cells;
            const int r = int(cell / width);
            const int c = allFields ? int(cell % width) : field;
            if (SearchMatches(contains, SearchCellText(set, r, c), u"икс"_s, false))
                return SearchHit{r, c};
        }
        return std::nullopt;
    };
    for (const bool allFields : {true, false}) {
        for (const auto &[row, field] : {std::pair{0, 0}, {255, 2}, {600, 1}, {699, 3}}) {
            int r = row, c = allFields ? field : 2;
            for (int press = 0; press < 12; ++press) {
                const auto expected = walk(r, c, allFields);
                const auto found = FindNextCell(set, r, c, allFields, contains, u"икс"_s, false);
                QVERIFY(expected);
                QVERIFY(found);
                QCOMPARE(found->row, expected->row);
                QCOMPARE(found->field, expected->field);
                r = found->row;
                c = found->field;
            }
        }
    }
}

// A number field without a format of its own: each cell is found by the data layer's text
// and by the list's, whichever way the search forms them, under a point and a comma.
void TestGridSearch::plainNumbersInBothForms() {
    const QList<double> numbers = {7,     1500.5,    -1500.5,    0.05,     0.5,
                                   -0.07, 12345,     -3,         120,      1e8,
                                   1e-5,  0.1 + 0.2, 1.0 / 3.0,  125400.1, 99999999999.99,
                                   1e13,  2.675,     1234567.89, -0.01,    9999999999999.9};
    const QLocale previous;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    f.data->exec(u"CREATE TABLE NUMS (ID INTEGER, SU REAL)"_s);
    for (qsizetype i = 0; i < numbers.size(); ++i)
        f.data->exec(u"INSERT INTO NUMS VALUES (?, ?)"_s, {int(i), numbers[i]});
    TADOExtQuery q;
    q.setConnection(f.data.get());
    q.setSQL({u"SELECT *"_s, u"FROM NUMS ORDER BY ID"_s});
    q.setFieldDefs({fixture::fieldDef(u"ID"_s, FieldType::Int32),
                    fixture::fieldDef(u"SU"_s, FieldType::Float)});
    q.open();
    const int field = q.fieldByName(u"SU"_s).index();
    const int equal = int(SearchRelationCaptions().indexOf(u"равно"_s));
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(locale);
        for (int row = 0; row < q.recordCount(); ++row) {
            for (const QString &text : {SearchCellText(q, row, field), q.cellText(row, field)}) {
                const auto hit = FindNextCell(q, (row + q.recordCount() - 1) % q.recordCount(),
                                              field, false, equal, text, false);
                QVERIFY2(hit && hit->row == row, qPrintable(text));
            }
        }
    }
}

QTEST_MAIN(TestGridSearch)
#include "tst_gridsearch.moc"
