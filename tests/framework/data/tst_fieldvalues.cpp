#include "common/errors.h"
#include "framework/data/field.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FieldDef def(FieldType type, const QString &format = {}) {
    FieldDef d;
    d.name = u"F"_s;
    d.type = type;
    d.displayFormat = format;
    return d;
}

} // namespace

class TstFieldValues : public QObject {
    Q_OBJECT
private slots:
    void displayText_data();
    void displayText();
    void typedText_data();
    void typedText();
    void badTypedText_data();
    void badTypedText();
    void datesInTheRussianLocale();
};

void TstFieldValues::displayText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const QString money = u"# ### ### ##0.00"_s;
    const auto f = int(FieldType::Float);
    QTest::newRow("amount") << f << money << QVariant(1234567.5) << u"1 234 567,50"_s;
    QTest::newRow("zero amount") << f << money << QVariant(0.0) << u"0,00"_s;
    QTest::newRow("small amount") << f << money << QVariant(0.07) << u"0,07"_s;
    QTest::newRow("negative amount") << f << money << QVariant(-1500.0) << u"-1 500,00"_s;
    QTest::newRow("rounded away") << f << money << QVariant(-0.001) << u"0,00"_s;
    QTest::newRow("billions") << f << money << QVariant(9876543210.12) << u"9 876 543 210,12"_s;
    QTest::newRow("edit format") << f << u"#.##"_s << QVariant(1234.5) << u"1234,5"_s;
    // Rounded as typed, as the printed form rounds it (12345-68), not as the double below.
    QTest::newRow("half a kopeck as typed") << f << money << QVariant(12345.675) << u"12 345,68"_s;
    QTest::newRow("carry through the point") << f << money << QVariant(9.995) << u"10,00"_s;
    QTest::newRow("operation kind") << int(FieldType::Int16) << u"00"_s << QVariant(1) << u"01"_s;
    QTest::newRow("plain integer") << int(FieldType::Int32) << QString() << QVariant(42) << u"42"_s;
    QTest::newRow("plain float") << f << QString() << QVariant(2.5) << u"2,5"_s;
    const QDateTime moment(QDate(2004, 3, 7), QTime(9, 5));
    QTest::newRow("date") << int(FieldType::Date) << u"dd/mm/yyyy"_s << QVariant(moment)
                          << u"07.03.2004"_s;
    QTest::newRow("date and time") << int(FieldType::Date) << u"dd/mm/yyyy hh:mm"_s
                                   << QVariant(moment) << u"07.03.2004 09:05"_s;
    QTest::newRow("default date") << int(FieldType::Date) << QString()
                                  << QVariant(QDateTime(QDate(2004, 3, 7), QTime(0, 0)))
                                  << u"07.03.2004"_s;
    QTest::newRow("flag") << int(FieldType::Bool) << QString() << QVariant(true) << u"Да"_s;
    QTest::newRow("null") << f << money << QVariant() << u""_s;
}

void TstFieldValues::displayText() {
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFieldValue(def(FieldType(type), format), value), expected);
}

void TstFieldValues::typedText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("amount with comma")
        << int(FieldType::Float) << u"1 234,56"_s << QVariant(1234.56);
    QTest::newRow("amount with full stop") << int(FieldType::Float) << u"0.5"_s << QVariant(0.5);
    QTest::newRow("empty number is null") << int(FieldType::Int32) << u" "_s << QVariant();
    QTest::newRow("empty text stays text") << int(FieldType::Text) << u""_s << QVariant(u""_s);
    QTest::newRow("date") << int(FieldType::Date) << u"29/02/2004"_s
                          << QVariant(QDateTime(QDate(2004, 2, 29), QTime(0, 0)));
    QTest::newRow("date with dots") << int(FieldType::Date) << u"01.01.2004"_s
                                    << QVariant(QDateTime(QDate(2004, 1, 1), QTime(0, 0)));
    // A two-digit year is one of 1950 to 2049.
    QTest::newRow("two-digit year 50") << int(FieldType::Date) << u"01.01.50"_s
                                       << QVariant(QDateTime(QDate(1950, 1, 1), QTime(0, 0)));
    QTest::newRow("two-digit year 49") << int(FieldType::Date) << u"31/12/49"_s
                                       << QVariant(QDateTime(QDate(2049, 12, 31), QTime(0, 0)));
    QTest::newRow("two-digit year with a time")
        << int(FieldType::Date) << u"05.03.21 10:15:00"_s
        << QVariant(QDateTime(QDate(2021, 3, 5), QTime(10, 15)));
    QTest::newRow("small integer")
        << int(FieldType::Int16) << u"-32768"_s << QVariant(qint64(-32768));
    QTest::newRow("largest small integer")
        << int(FieldType::Int16) << u"32767"_s << QVariant(qint64(32767));
    QTest::newRow("lowest integer")
        << int(FieldType::Int32) << u"-2147483648"_s << QVariant(qint64(-2147483648LL));
    QTest::newRow("largest integer")
        << int(FieldType::Int32) << u"2147483647"_s << QVariant(qint64(2147483647LL));
}

void TstFieldValues::typedText() {
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QCOMPARE(ConvertFieldValue(def(FieldType(type)), text), expected);
}

void TstFieldValues::badTypedText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters for a number") << int(FieldType::Float) << u"12р"_s;
    QTest::newRow("two separators") << int(FieldType::Float) << u"1,2,3"_s;
    QTest::newRow("too large for int16") << int(FieldType::Int16) << u"40000"_s;
    QTest::newRow("too small for int16") << int(FieldType::Int16) << u"-32769"_s;
    QTest::newRow("too large for int32") << int(FieldType::Int32) << u"2147483648"_s;
    QTest::newRow("too small for int32") << int(FieldType::Int32) << u"-2147483649"_s;
    QTest::newRow("no such day") << int(FieldType::Date) << u"30/02/2004"_s;
}

void TstFieldValues::badTypedText() {
    QFETCH(int, type);
    QFETCH(QString, text);
    try {
        ConvertFieldValue(def(FieldType(type)), text);
        QFAIL("converted");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
    }
}

void TstFieldValues::datesInTheRussianLocale() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QCOMPARE(DateSeparator(), u'.');
    const QDateTime moment(QDate(2004, 3, 7), QTime(9, 5));
    const QDateTime day(QDate(2004, 3, 7), QTime(0, 0));
    QCOMPARE(FormatFieldValue(def(FieldType::Date, u"dd/mm/yyyy"_s), moment), u"07.03.2004"_s);
    QCOMPARE(FormatFieldValue(def(FieldType::Date, u"dd/mm/yyyy hh:mm"_s), moment),
             u"07.03.2004 09:05"_s);
    QCOMPARE(FormatFieldValue(def(FieldType::Date), day), u"07.03.2004"_s);
    QCOMPARE(ConvertFieldValue(def(FieldType::Date), u"07.03.2004"_s), QVariant(day));
    QCOMPARE(ConvertFieldValue(def(FieldType::Date), u"07/03/2004"_s), QVariant(day));
    // What is stored in a text column does not follow the locale.
    QCOMPARE(ConvertFieldValue(def(FieldType::Text), QVariant(day)), QVariant(u"07/03/2004"_s));
}

QTEST_GUILESS_MAIN(TstFieldValues)
#include "tst_fieldvalues.moc"
