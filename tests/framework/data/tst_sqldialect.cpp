#include "common/errors.h"
#include "framework/data/sqldialect.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstSqlDialect : public QObject {
    Q_OBJECT
private slots:
    void literals_data();
    void literals();
    void serialNumbers_data();
    void serialNumbers();
    void columnTypes();
    void conversionFromDatabase();
    void badValuesNameTheText_data();
    void badValuesNameTheText();
    void unknownDriver();
};

void TstSqlDialect::literals_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const auto text = int(FieldType::Text);
    QTest::newRow("plain text") << u"QSQLITE"_s << text << QVariant(u"ООО Ромашка"_s)
                                << u"'ООО Ромашка'"_s;
    QTest::newRow("inner quotes doubled")
        << u"QSQLITE"_s << text << QVariant(u"O'Brien ''x'"_s) << u"'O''Brien ''''x'''"_s;
    QTest::newRow("injection stays text")
        << u"QSQLITE"_s << text << QVariant(u"'; DROP TABLE CLIENT; --"_s)
        << u"'''; DROP TABLE CLIENT; --'"_s;
    QTest::newRow("empty text") << u"QSQLITE"_s << text << QVariant(u""_s) << u"''"_s;
    QTest::newRow("null") << u"QSQLITE"_s << text << QVariant() << u"NULL"_s;
    QTest::newRow("float with full stop")
        << u"QSQLITE"_s << int(FieldType::Float) << QVariant(1234.56) << u"1234.56"_s;
    QTest::newRow("whole float") << u"QSQLITE"_s << int(FieldType::Float) << QVariant(100.0)
                                 << u"100"_s;
    QTest::newRow("negative float")
        << u"QPSQL"_s << int(FieldType::Float) << QVariant(-0.5) << u"-0.5"_s;
    QTest::newRow("integer") << u"QSQLITE"_s << int(FieldType::Int32) << QVariant(42) << u"42"_s;
    QTest::newRow("date 1 Jan 2004")
        << u"QSQLITE"_s << int(FieldType::Date) << QVariant(QDateTime(QDate(2004, 1, 1), QTime()))
        << u"37987"_s;
    QTest::newRow("date 31 Dec 2004")
        << u"QSQLITE"_s << int(FieldType::Date) << QVariant(QDate(2004, 12, 31)) << u"38352"_s;
    QTest::newRow("date with noon")
        << u"QSQLITE"_s << int(FieldType::Date)
        << QVariant(QDateTime(QDate(2004, 1, 1), QTime(12, 0))) << u"37987.5"_s;
    QTest::newRow("date postgres")
        << u"QPSQL"_s << int(FieldType::Date) << QVariant(QDate(2004, 1, 1))
        << u"TIMESTAMP '2004-01-01 00:00:00'"_s;
    QTest::newRow("date odbc") << u"QODBC"_s << int(FieldType::Date) << QVariant(QDate(2004, 1, 1))
                               << u"{ts '2004-01-01 00:00:00'}"_s;
    QTest::newRow("bool sqlite") << u"QSQLITE"_s << int(FieldType::Bool) << QVariant(true)
                                 << u"1"_s;
    QTest::newRow("bool postgres")
        << u"QPSQL"_s << int(FieldType::Bool) << QVariant(false) << u"FALSE"_s;
}

void TstSqlDialect::literals() {
    QFETCH(QString, driver);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(SqlDialect::forDriver(driver).literal(FieldType(type), value), expected);
}

void TstSqlDialect::serialNumbers_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("exact"); // false: the serial reads as the moment, not back
    QTest::newRow("base day") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0 << true;
    QTest::newRow("1 Jan 1900") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 2.0 << true;
    QTest::newRow("1 Jan 2004") << QDateTime(QDate(2004, 1, 1), QTime(0, 0)) << 37987.0 << true;
    QTest::newRow("6 in the morning")
        << QDateTime(QDate(2004, 1, 1), QTime(6, 0)) << 37987.25 << true;
    QTest::newRow("leap day 2024") << QDateTime(QDate(2024, 2, 29), QTime(0, 0)) << 45351.0 << true;
    // Before the base day the whole days count back and the time still forward.
    QTest::newRow("6 in the morning of 29 Dec 1899")
        << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25 << true;
    QTest::newRow("a moment before midnight is the next day")
        << QDateTime(QDate(2004, 1, 2), QTime(0, 0)) << 37987.9999999999 << false;
}

void TstSqlDialect::serialNumbers() {
    QFETCH(QDateTime, moment);
    QFETCH(double, serial);
    QFETCH(bool, exact);
    if (exact)
        QCOMPARE(DateTimeToSerial(moment), serial);
    QCOMPARE(SerialToDateTime(serial), moment);
}

void TstSqlDialect::columnTypes() {
    const SqlDialect &sqlite = SqlDialect::sqlite();
    QCOMPARE(sqlite.columnType(FieldType::Text, 11), u"VARCHAR(11)"_s);
    QCOMPARE(sqlite.columnType(FieldType::Text, 0), u"VARCHAR(20)"_s);
    QCOMPARE(sqlite.columnType(FieldType::Date, 0), u"REAL"_s);
    QCOMPARE(sqlite.columnType(FieldType::Memo, 0), u"TEXT"_s);
    QCOMPARE(SqlDialect::forDriver(u"QPSQL"_s).columnType(FieldType::Date, 0), u"TIMESTAMP"_s);
    QCOMPARE(sqlite.beginWriteTransaction(), u"BEGIN IMMEDIATE"_s);
    QCOMPARE(sqlite.quoteIdentifier(u"CLIENT_ID"_s), u"CLIENT_ID"_s);
    QCOMPARE(sqlite.quoteIdentifier(u"Вид \"А\""_s), u"\"Вид \"\"А\"\"\""_s);
}

void TstSqlDialect::conversionFromDatabase() {
    const SqlDialect &sqlite = SqlDialect::sqlite();
    QCOMPARE(sqlite.fromDatabase(FieldType::Date, 37987.5),
             QVariant(QDateTime(QDate(2004, 1, 1), QTime(12, 0))));
    QCOMPARE(sqlite.toDatabase(FieldType::Date, QDate(2004, 1, 1)), QVariant(37987.0));
    QCOMPARE(sqlite.fromDatabase(FieldType::Int32, u"17"_s), QVariant(qint64(17)));
    QCOMPARE(sqlite.fromDatabase(FieldType::Bool, 1), QVariant(true));
    // Files of the earlier program hold True as -1.
    QCOMPARE(sqlite.fromDatabase(FieldType::Bool, u"-1"_s), QVariant(true));
    QCOMPARE(sqlite.fromDatabase(FieldType::Bool, -1), QVariant(true));
    QVERIFY(!sqlite.fromDatabase(FieldType::Int32, QVariant()).isValid());
}

void TstSqlDialect::badValuesNameTheText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << int(FieldType::Int32) << u"12а"_s;
    QTest::newRow("fraction for integer") << int(FieldType::Int16) << u"1.5"_s;
    QTest::newRow("float") << int(FieldType::Float) << u"сто"_s;
    QTest::newRow("date") << int(FieldType::Date) << u"32/13/2004"_s;
}

void TstSqlDialect::badValuesNameTheText() {
    QFETCH(int, type);
    QFETCH(QString, text);
    try {
        SqlDialect::sqlite().fromDatabase(FieldType(type), text);
        QFAIL("no error");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(u"«"_s + text + u"»"_s), qPrintable(error.message()));
    }
}

void TstSqlDialect::unknownDriver() {
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SqlDialect::forDriver(u"QMYSQL"_s));
}

QTEST_GUILESS_MAIN(TstSqlDialect)
#include "tst_sqldialect.moc"
