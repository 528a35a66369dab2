#include "datafixture.h"
#include "framework/data/gridfilter.h"
#include "framework/data/gridsearch.h"
#include "framework/data/sqldialect.h"

#include "common/errors.h"

#include <QSqlQuery>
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
    void acceptedOddText();
    void caseOnTheDatabase_data();
    void caseOnTheDatabase();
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
                              << u"UPPER(F) LIKE UPPER('%Банк%')"_s;
    QTest::newRow("quote doubled in a pattern") << sqlite << FieldType::Memo << u"начинается с"_s
                                                << u"a'b"_s << u"UPPER(F) LIKE UPPER('a''b%')"_s;
    QTest::newRow("text equal") << sqlite << FieldType::Text << u"равно"_s << u"Bank Kazan"_s
                                << u"UPPER(F)=UPPER('Bank Kazan')"_s;
    QTest::newRow("backslash plain, PostgreSQL")
        << pg << FieldType::Text << u"заканчивается на"_s << u"a\\"_s
        << u"UPPER(F) LIKE UPPER('%a\\') ESCAPE ''"_s;
    QTest::newRow("number, comma typed")
        << sqlite << FieldType::Float << u"больше"_s << u"12,5"_s << u"F>12.5"_s;
    QTest::newRow("number as the list shows it")
        << sqlite << FieldType::Float << u"меньше"_s << u"1\u00a0500,50"_s << u"F<1500.5"_s;
    QTest::newRow("number, plain spaces")
        << sqlite << FieldType::Float << u"равно"_s << u"1 234 500,00"_s << u"F=1234500"_s;
    QTest::newRow("integer") << sqlite << FieldType::Int32 << u"не равно"_s << u" 7 "_s
                             << u"F<>7"_s;
    QTest::newRow("date serial") << sqlite << FieldType::Date << u"больше"_s << u"01.02.2005"_s
                                 << u"F>38384"_s;
    QTest::newRow("date with slashes")
        << sqlite << FieldType::Date << u"равно"_s << u"01/02/2005"_s << u"F=38384"_s;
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
    QTest::newRow("logical as the list shows it")
        << sqlite << FieldType::Bool << u"равно"_s << u"Да"_s << u"F=1"_s;
    QTest::newRow("logical, small letters")
        << sqlite << FieldType::Bool << u"не равно"_s << u"нет"_s << u"F<>0"_s;
    QTest::newRow("logical, PostgreSQL")
        << pg << FieldType::Bool << u"равно"_s << u"0"_s << u"F=FALSE"_s;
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
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString equal = u"равно"_s;
    QTest::newRow("number") << FieldType::Int32 << equal << u"1a"_s
                            << u"«1a» не является правильным числом"_s;
    QTest::newRow("empty number") << FieldType::Float << equal << QString()
                                  << u"«» не является правильным числом"_s;
    QTest::newRow("no such day") << FieldType::Date << equal << u"30.02.2005"_s
                                 << u"«30.02.2005» не является правильной датой и временем"_s;
    QTest::newRow("logical word") << FieldType::Bool << equal << u"может быть"_s
                                  << u"«может быть» не является правильным числом"_s;
    const QString onlyTexts = u"Отношение «%1» применимо только к текстовым полям."_s;
    for (const auto &[type, relation] : {std::pair{FieldType::Int32, u"содержит"_s},
                                         std::pair{FieldType::Float, u"начинается с"_s},
                                         std::pair{FieldType::Date, u"заканчивается на"_s},
                                         std::pair{FieldType::Bool, u"содержит"_s}})
        QTest::addRow("%s on a non-text field", qPrintable(relation))
            << type << relation << u"7"_s << onlyTexts.arg(relation);
    QTest::newRow("NUL") << FieldType::Text << equal << u"ab\0c"_s
                         << u"В значении есть недопустимый знак (код U+0000): уберите его."_s;
    QTest::newRow("lone high surrogate before a quote")
        << FieldType::Text << u"содержит"_s << QString(u"x"_s + QChar(0xD800) + u"' OR 1=1 --"_s)
        << u"В значении есть недопустимый знак (код U+D800): уберите его."_s;
    QTest::newRow("lone low surrogate")
        << FieldType::Memo << equal << QString(QChar(0xDC00))
        << u"В значении есть недопустимый знак (код U+DC00): уберите его."_s;
}

void TestGridFilter::refusedValues() {
    QFETCH(FieldType, type);
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(QString, message);
    for (const QString &driver : {u"QSQLITE"_s, u"QPSQL"_s}) {
        try {
            FilterConditionText(u"F"_s, type, int(FilterRelationCaptions().indexOf(relation)),
                                value, SqlDialect::forDriver(driver));
            QFAIL("accepted");
        } catch (const ConversionError &e) {
            QCOMPARE(e.message(), message);
        }
    }
}

void TestGridFilter::acceptedOddText() {
    // A pair of surrogates is one character and goes through.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QCOMPARE(FilterConditionText(u"F"_s, FieldType::Text, 0, emoji, SqlDialect::sqlite()),
             u"UPPER(F)=UPPER('"_s + emoji + u"')"_s);
}

void TestGridFilter::caseOnTheDatabase_data() {
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("Cyrillic, small letters")
        << u"содержит"_s << u"ромашка"_s << QStringList{u"ООО \"Ромашка\""_s};
    QTest::newRow("Cyrillic, capitals")
        << u"содержит"_s << u"ООО"_s << QStringList{u"ООО \"Ромашка\""_s, u"ооо \"строймаш-2\""_s};
    QTest::newRow("Latin") << u"начинается с"_s << u"ROMASHKA"_s << QStringList{u"Romashka Ltd"_s};
    QTest::newRow("equal, any case")
        << u"равно"_s << u"select MOTORS"_s << QStringList{u"Select Motors"_s};
    QTest::newRow("ё is its own letter") << u"равно"_s << u"ЁЛКА"_s << QStringList{u"ёлка"_s};
    QTest::newRow("е is not ё") << u"равно"_s << u"елка"_s << QStringList{u"Елка"_s};
    QTest::newRow("backslash is a plain character")
        << u"содержит"_s << u"a\\b"_s << QStringList{u"Путь a\\b"_s};
    QTest::newRow("not equal") << u"не равно"_s << u"ЁЛКА"_s << QStringList{u"ООО \"Ромашка\""_s,
                                                                            u"ооо \"строймаш-2\""_s,
                                                                            u"Romashka Ltd"_s,
                                                                            u"Select Motors"_s,
                                                                            u"Елка"_s,
                                                                            u"Путь a\\b"_s};
}

// The filter finds a word whatever its letter case on the engine the suite runs on, as
// the search dialog does over the same texts.
void TestGridFilter::caseOnTheDatabase() {
    QFETCH(QString, relation);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    TestDatabase db;
    db.createCommonTables();
    const QStringList names{u"ООО \"Ромашка\""_s,
                            u"ооо \"строймаш-2\""_s,
                            u"Romashka Ltd"_s,
                            u"Select Motors"_s,
                            u"ёлка"_s,
                            u"Елка"_s,
                            u"Путь a\\b"_s};
    TADOConnection &connection = db.connection();
    for (int i = 0; i < names.size(); ++i)
        connection.exec(u"INSERT INTO CLIENT (CLIENT_ID, NAME) VALUES (?, ?)"_s, {i + 1, names[i]});
    const QString condition = FilterConditionText(u"NAME"_s, FieldType::Text,
                                                  int(FilterRelationCaptions().indexOf(relation)),
                                                  value, connection.dialect());
    QSqlQuery q =
        connection.exec(u"SELECT NAME FROM CLIENT WHERE "_s + condition + u" ORDER BY CLIENT_ID"_s);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    QCOMPARE(rows, found);
    QStringList searched;
    const int searchRelation = int(SearchRelationCaptions().indexOf(relation));
    for (const QString &name : names) {
        if (SearchMatches(searchRelation, name, value.toUpper(), false))
            searched << name;
    }
    QCOMPARE(searched, found);
}

QTEST_GUILESS_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
