#include "common/errors.h"
#include "common/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestTextUtil : public QObject {
    Q_OBJECT

private slots:
    void digitsToInt_data();
    void digitsToInt();
    void digitsToIntFails_data();
    void digitsToIntFails();
    void replaceAll_data();
    void replaceAll();
    void removeAll_data();
    void removeAll();
    void smallRoutines();
    void messageParts();
    void roundDigits_data();
    void roundDigits();
    void minFloat();
    void programFolder();
    void decimalText_data();
    void decimalText();
};

void TestTextUtil::digitsToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("digit") << u"3"_s << qint64(3);
    QTest::newRow("with letters") << u"г. 1"_s << qint64(1);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("no digits") << u"абв"_s << qint64(0);
    QTest::newRow("negative") << u"-42 руб"_s << qint64(-42);
    QTest::newRow("spaces inside") << u"1 000"_s << qint64(1000);
    QTest::newRow("largest") << u"9223372036854775807"_s << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << u"-9223372036854775808"_s << std::numeric_limits<qint64>::min();
}

void TestTextUtil::digitsToInt() {
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(DigitsToInt(text), expected);
}

void TestTextUtil::digitsToIntFails_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << u"1,2"_s;
    QTest::newRow("trailing minus") << u"5-"_s;
    QTest::newRow("minus alone") << u"г. -"_s;
    QTest::newRow("too long") << u"9223372036854775808"_s;
    QTest::newRow("far too long") << u"123456789012345678901234567890"_s;
}

void TestTextUtil::digitsToIntFails() {
    QFETCH(QString, text);
    try {
        DigitsToInt(text);
        QFAIL("no error raised");
    } catch (const ConversionError &error) {
        QCOMPARE(error.message(), u"\"%1\" не является целым числом"_s.arg(text));
    }
}

void TestTextUtil::replaceAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oldPart");
    QTest::addColumn<QString>("newPart");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line breaks") << u"a\r\nb\r\nc"_s << u"\r\n"_s << u" "_s << u"a b c"_s;
    QTest::newRow("created occurrences go too") << u"aab"_s << u"ab"_s << u"ba"_s << u"baa"_s;
    QTest::newRow("double spaces") << u"a    b"_s << u"  "_s << u" "_s << u"a b"_s;
    QTest::newRow("new contains old") << u"a-b-c"_s << u"-"_s << u"--"_s << u"a--b--c"_s;
    QTest::newRow("new equals old") << u"xx"_s << u"x"_s << u"x"_s << u"xx"_s;
    QTest::newRow("endless growth") << u"aab"_s << u"ab"_s << u"bbaa"_s << u"abbaa"_s;
    QTest::newRow("empty old part") << u"abc"_s << QString() << u"x"_s << u"abc"_s;
    QTest::newRow("absent") << u"abc"_s << u"d"_s << u"x"_s << u"abc"_s;
}

void TestTextUtil::replaceAll() {
    QFETCH(QString, text);
    QFETCH(QString, oldPart);
    QFETCH(QString, newPart);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceAll(text, oldPart, newPart), expected);
}

void TestTextUtil::removeAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nested") << u"aabb"_s << u"ab"_s << QString();
    QTest::newRow("plain") << u"1 234 567"_s << u" "_s << u"1234567"_s;
    QTest::newRow("empty part") << u"abc"_s << QString() << u"abc"_s;
}

void TestTextUtil::removeAll() {
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    QCOMPARE(RemoveAll(text, part), expected);
}

void TestTextUtil::smallRoutines() {
    QCOMPARE(PadLeft(u"1"_s, 2, u'0'), u"01"_s);
    QCOMPARE(PadLeft(u"12"_s, 2, u'0'), u"12"_s);
    QCOMPARE(PadLeft(u"123"_s, 2, u'0'), u"123"_s);
    QCOMPARE(PadLeft(QString(), 3, u'*'), u"***"_s);
    QCOMPARE(JoinNonEmpty(QString(), u"(INNMF='1')"_s, u" AND "_s), u"(INNMF='1')"_s);
    QCOMPARE(JoinNonEmpty(u"A"_s, u"B"_s, u" AND "_s), u"A AND B"_s);
    QCOMPARE(JoinNonEmpty(u"A"_s, QString(), u", "_s), u"A"_s);
    QCOMPARE(PrefixIfNotEmpty(u"Плательщик:"_s, QString()), QString());
    QCOMPARE(PrefixIfNotEmpty(u"Плательщик:"_s, u"Отсутствует БИК"_s),
             u"Плательщик: Отсутствует БИК"_s);
    QVERIFY(IsAllDigits(QString()));
    QVERIFY(IsAllDigits(u"0123456789"_s));
    QVERIFY(!IsAllDigits(u"12 3"_s));
    QVERIFY(!IsAllDigits(u"١٢"_s)); // digits of another script do not count
}

// What messages quote: long texts and lists are cut, a full disk is named.
void TestTextUtil::messageParts() {
    QCOMPARE(ShortText(u"abcdef"_s, 6), u"abcdef"_s);
    QCOMPARE(ShortText(u"abcdefg"_s, 6), u"abcde…"_s);
    QCOMPARE(ShortText(u"abcd😀xyz"_s, 6), u"abcd…"_s); // a pair is not split
    QCOMPARE(ShortList({u"a"_s, u"b"_s, u"c"_s}), u"a, b, c"_s);
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QString::number(i);
    QCOMPARE(ShortList(many), u"0, 1, 2 и ещё 9\u00A0997"_s);
    QCOMPARE(ShortList({QString(100, u'x')}, 3), QString(59, u'x') + u"…"_s);

    const QString here = QDir::tempPath() + u"/file.txt"_s; // a disk with room
    QCOMPARE(WriteFailureReason(here, u"No space left on device"_s), u"На диске нет места"_s);
    QCOMPARE(WriteFailureReason(here, u"На устройстве не осталось свободного места"_s),
             u"На диске нет места"_s);
    QCOMPARE(WriteFailureReason(here, u"Permission denied"_s), u"Permission denied"_s);
    QCOMPARE(WriteFailureReason(here, QString()), u"ошибка записи"_s);
}

void TestTextUtil::roundDigits_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("tie to even") << 2 << 0.125 << 0.12;
    QTest::newRow("tie to even up") << 2 << 0.375 << 0.38;
    QTest::newRow("stored below half") << 2 << 12.345 << 12.34;
    QTest::newRow("plain") << 2 << 18.0 / 118.0 * 100.0 << 15.25;
    QTest::newRow("negative") << 2 << -0.125 << -0.12;
    QTest::newRow("zero digits tie") << 0 << 2.5 << 2.0;
    QTest::newRow("zero digits") << 0 << 3.5 << 4.0;
    QTest::newRow("five digits") << 5 << 1.234565 << 1.23456;
    QTest::newRow("more than five") << 9 << 1.2345678 << 1.23457;
    QTest::newRow("huge") << 5 << 1e300 << 1e300;
}

void TestTextUtil::roundDigits() {
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundDigits(digits, value), expected);
}

void TestTextUtil::decimalText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("as typed, half up") << 12345.675 << 2 << u"12345.68"_s << 3;
    QTest::newRow("half a kopeck up") << 74.315 << 2 << u"74.32"_s << 3;
    QTest::newRow("below half") << 1000.554 << 2 << u"1000.55"_s << 3;
    QTest::newRow("whole") << 5.0 << 2 << u"5.00"_s << 0;
    QTest::newRow("carry through the point") << 9.995 << 2 << u"10.00"_s << 3;
    QTest::newRow("carry to a new digit") << 999.999 << 2 << u"1000.00"_s << 3;
    QTest::newRow("no decimals") << 2.5 << 0 << u"3"_s << 1;
    QTest::newRow("negative") << -5.505 << 2 << u"-5.51"_s << 3;
    QTest::newRow("negative rounding to zero") << -0.004 << 2 << u"0.00"_s << 3;
    QTest::newRow("largest amount") << 9999999999999.99 << 2 << u"9999999999999.99"_s << 2;
    QTest::newRow("large") << 1e20 << 2 << u"100000000000000000000.00"_s << 0;
    QTest::newRow("tiny") << 5e-324 << 2 << u"0.00"_s << 324;
    QTest::newRow("NaN") << nan << 2 << QString() << -1;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << QString() << -1;
}

void TestTextUtil::decimalText() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(int, places);
    QCOMPARE(DecimalText(value, decimals), text);
    QCOMPARE(DecimalPlaces(value), places);
}

void TestTextUtil::minFloat() {
    QCOMPARE(MinFloat(1.0, 2.0), 1.0);
    QCOMPARE(MinFloat(2.0, 1.0), 1.0);
    // Equal values: the second one, which tells 0.0 from -0.0.
    QVERIFY(std::signbit(MinFloat(0.0, -0.0)));
    QVERIFY(!std::signbit(MinFloat(-0.0, 0.0)));
}

void TestTextUtil::programFolder() {
    const QString folder = ProgramFolder();
    QVERIFY(folder.endsWith(u'/'));
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + u'/');
    QVERIFY(
        QFileInfo::exists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

QTEST_GUILESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
