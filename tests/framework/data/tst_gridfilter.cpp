#include "framework/data/gridfilter.h"
#include "framework/data/sqldialect.h"

#include "common/errors.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FieldType)

// The condition texts of the view filter on each engine the data layer reaches: the
// forms the saved views hold, literals in the engine's own notation.
class TestGridFilter : public QObject {
    Q_OBJECT

private slots:
    void conditionText_data();
    void conditionText();
    void refusedValues_data();
    void refusedValues();
};

void TestGridFilter::conditionText_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    const QString sqlite = u"QSQLITE"_s;
    const QString pg = u"QPSQL"_s;
    QTest::newRow("contains") << sqlite << FieldType::Text << u"содержит"_s << u"Банк"_s
                              << u"F LIKE '%Банк%'"_s;
    QTest::newRow("quote doubled in a pattern")
        << sqlite << FieldType::Memo << u"начинается с"_s << u"a'b"_s << u"F LIKE 'a''b%'"_s;
    QTest::newRow("number, comma typed")
        << sqlite << FieldType::Float << u"больше"_s << u"12,5"_s << u"F>12.5"_s;
    QTest::newRow("integer") << sqlite << FieldType::Int32 << u"не равно"_s << u" 7 "_s
                             << u"F<>7"_s;
    QTest::newRow("date serial") << sqlite << FieldType::Date << u"больше"_s << u"01.02.2005"_s
                                 << u"F>38384"_s;
    QTest::newRow("date and time") << sqlite << FieldType::Date << u"меньше или равно"_s
                                   << u"01/01/2004 12:00"_s << u"F<=37987.5"_s;
    QTest::newRow("two-digit year 50 is 1950")
        << sqlite << FieldType::Date << u"равно"_s << u"01.01.50"_s << u"F=18264"_s;
    QTest::newRow("two-digit year 49 is 2049")
        << sqlite << FieldType::Date << u"равно"_s << u"31.12.49"_s << u"F=54788"_s;
    QTest::newRow("date, PostgreSQL") << pg << FieldType::Date << u"равно"_s << u"01.02.2005"_s
                                      << u"F=TIMESTAMP '2005-02-01 00:00:00'"_s;
    QTest::newRow("logical word") << sqlite << FieldType::Bool << u"равно"_s << u"true"_s
                                  << u"F=1"_s;
    QTest::newRow("logical, PostgreSQL")
        << pg << FieldType::Bool << u"равно"_s << u"0"_s << u"F=FALSE"_s;
    QTest::newRow("pattern on a number is not quoted")
        << sqlite << FieldType::Int32 << u"заканчивается на"_s << u"5"_s << u"F LIKE %5"_s;
}

void TestGridFilter::conditionText() {
    QFETCH(QString, driver);
    QFETCH(FieldType, type);
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(QString, text);
    const int index = int(FilterRelationCaptions().indexOf(relation));
    QVERIFY(index >= 0);
    QCOMPARE(FilterConditionText(u"F"_s, type, index, value, SqlDialect::forDriver(driver)), text);
}

void TestGridFilter::refusedValues_data() {
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("number") << FieldType::Int32 << u"1a"_s
                            << u"«1a» не является правильным числом"_s;
    QTest::newRow("empty number") << FieldType::Float << QString()
                                  << u"«» не является правильным числом"_s;
    QTest::newRow("no such day") << FieldType::Date << u"30.02.2005"_s
                                 << u"«30.02.2005» не является правильной датой и временем"_s;
    QTest::newRow("logical word") << FieldType::Bool << u"да"_s
                                  << u"«да» не является правильным числом"_s;
}

void TestGridFilter::refusedValues() {
    QFETCH(FieldType, type);
    QFETCH(QString, value);
    QFETCH(QString, message);
    try {
        FilterConditionText(u"F"_s, type, 0, value, SqlDialect::sqlite());
        QFAIL("accepted");
    } catch (const ConversionError &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
