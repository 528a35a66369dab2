#include "common/amountwords.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestAmountWords : public QObject {
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void numberInWords_data();
    void numberInWords();
    void groupInWords_data();
    void groupInWords();
    void badInput_data();
    void badInput();
};

void TestAmountWords::amounts_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("figures");
    const QString nines =
        u"Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
        "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек"_s;
    const struct {
        double amount;
        QString words;
        QString figures;
    } rows[] = {
        {0, u"Ноль рублей 00 копеек"_s, u"0-00"_s},
        {0.01, u"Ноль рублей 01 копейка"_s, u"0-01"_s},
        {1, u"Один рубль 00 копеек"_s, u"1-00"_s},
        {2.02, u"Два рубля 02 копейки"_s, u"2-02"_s},
        {5, u"Пять рублей 00 копеек"_s, u"5-00"_s},
        {11.11, u"Одиннадцать рублей 11 копеек"_s, u"11-11"_s},
        {21.21, u"Двадцать один рубль 21 копейка"_s, u"21-21"_s},
        {1000, u"Одна тысяча рублей 00 копеек"_s, u"1000-00"_s},
        {1001, u"Одна тысяча один рубль 00 копеек"_s, u"1001-00"_s},
        {2000, u"Две тысячи рублей 00 копеек"_s, u"2000-00"_s},
        {21000, u"Двадцать одна тысяча рублей 00 копеек"_s, u"21000-00"_s},
        {1000000, u"Один миллион рублей 00 копеек"_s, u"1000000-00"_s},
        {1002003.04, u"Один миллион две тысячи три рубля 04 копейки"_s, u"1002003-04"_s},
        {12345.678, u"Двенадцать тысяч триста сорок пять рублей 68 копеек"_s, u"12345-68"_s},
        {1.999, u"Два рубля 00 копеек"_s, u"2-00"_s},
        {3000000000, u"Три миллиарда рублей 00 копеек"_s, u"3000000000-00"_s},
        {999999999999.99, nines, u"999999999999-99"_s},
        {1000000000000, u"Слишком большое число"_s, u"1000000000000-00"_s},
        // Half a kopeck rounds up as typed, though the double lies a hair below it.
        {74.315, u"Семьдесят четыре рубля 32 копейки"_s, u"74-32"_s},
        {2351.895, u"Две тысячи триста пятьдесят один рубль 90 копеек"_s, u"2351-90"_s},
        {0.005, u"Ноль рублей 01 копейка"_s, u"0-01"_s},
        {1.005, u"Один рубль 01 копейка"_s, u"1-01"_s},
        {0.994999, u"Ноль рублей 99 копеек"_s, u"0-99"_s},
        {999999999999.994, nines, u"999999999999-99"_s},
        // At the bound the amount rounds to a whole trillion: no longer written out.
        {999999999999.995, u"Слишком большое число"_s, u"1000000000000-00"_s},
        {std::nextafter(999999999999.995, 2e12), u"Слишком большое число"_s, u"1000000000000-00"_s},
        {1234.56, u"Одна тысяча двести тридцать четыре рубля 56 копеек"_s, u"1234-56"_s},
        {112.13, u"Сто двенадцать рублей 13 копеек"_s, u"112-13"_s},
        {1000001, u"Один миллион один рубль 00 копеек"_s, u"1000001-00"_s},
        {2000000002.22, u"Два миллиарда два рубля 22 копейки"_s, u"2000000002-22"_s},
        {0.999, u"Один рубль 00 копеек"_s, u"1-00"_s},
        {0.004, u"Ноль рублей 00 копеек"_s, u"0-00"_s},
        // Exactly half a kopeck (0.125 is exact in binary) rounds up.
        {1.125, u"Один рубль 13 копеек"_s, u"1-13"_s},
        {1e17, u"Слишком большое число"_s, u"100000000000000000-00"_s},
    };
    for (const auto &row : rows)
        QTest::addRow("%.17g", row.amount) << row.amount << row.words << row.figures;
}

void TestAmountWords::amounts() {
    QFETCH(double, amount);
    QFETCH(QString, words);
    QFETCH(QString, figures);
    QCOMPARE(SumInWords(amount), words);
    QCOMPARE(FormatSum(amount), figures);
}

void TestAmountWords::numberInWords_data() {
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("few");
    QTest::addColumn<QString>("many");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("expected");
    const QString t1 = u"тысяча"_s, t2 = u"тысячи"_s, t5 = u"тысяч"_s;
    const QString r1 = u"рубль"_s, r2 = u"рубля"_s, r5 = u"рублей"_s;
    const QString s1 = u"окно"_s, s2 = u"окна"_s, s5 = u"окон"_s;
    QTest::newRow("feminine one") << t1 << t2 << t5 << 1.0 << 2 << u"Одна тысяча"_s;
    QTest::newRow("zero") << r1 << r2 << r5 << 0.0 << 1 << u"Ноль рублей"_s;
    QTest::newRow("neuter") << s1 << s2 << s5 << 2001.0 << 3 << u"Две тысячи одно окно"_s;
    QTest::newRow("neuter two") << s1 << s2 << s5 << 2.0 << 0 << u"Два окна"_s;
    QTest::newRow("half rounds up") << r1 << r2 << r5 << 4.5 << 1 << u"Пять рублей"_s;
    QTest::newRow("below half") << r1 << r2 << r5 << 4.49 << 1 << u"Четыре рубля"_s;
    QTest::newRow("teens plural") << r1 << r2 << r5 << 3014.0 << 1
                                  << u"Три тысячи четырнадцать рублей"_s;
    QTest::newRow("rounds to the limit")
        << r1 << r2 << r5 << 999999999999.6 << 1 << u"Слишком большое число"_s;
    QTest::newRow("negative") << r1 << r2 << r5 << -21.0 << 1 << u"Минус двадцать один рубль"_s;
}

void TestAmountWords::numberInWords() {
    QFETCH(QString, one);
    QFETCH(QString, few);
    QFETCH(QString, many);
    QFETCH(double, value);
    QFETCH(int, gender);
    QFETCH(QString, expected);
    QCOMPARE(NumberInWords(one, few, many, value, gender), expected);
}

void TestAmountWords::groupInWords_data() {
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << 1 << QString();
    QTest::newRow("100") << 100 << 1 << u"сто рублей "_s;
    QTest::newRow("111") << 111 << 1 << u"сто одиннадцать рублей "_s;
    QTest::newRow("342 feminine") << 342 << 2 << u"триста сорок две рубля "_s;
    QTest::newRow("999") << 999 << 1 << u"девятьсот девяносто девять рублей "_s;
    QTest::newRow("out of range") << 1000 << 1 << QString();
    QTest::newRow("negative") << -5 << 1 << QString();
}

void TestAmountWords::groupInWords() {
    QFETCH(int, group);
    QFETCH(int, gender);
    QFETCH(QString, expected);
    QCOMPARE(GroupInWords(group, u"рубль"_s, u"рубля"_s, u"рублей"_s, gender), expected);
}

void TestAmountWords::badInput_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("figures");
    const QString tooLarge = u"Слишком большое число"_s;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << tooLarge << tooLarge;
    QTest::newRow("+inf") << inf << tooLarge << tooLarge;
    QTest::newRow("-inf") << -inf << tooLarge << tooLarge;
    QTest::newRow("max") << std::numeric_limits<double>::max() << tooLarge << tooLarge;
    QTest::newRow("2^63") << 9223372036854775808.0 << tooLarge << tooLarge;
    QTest::newRow("below 2^63") << 9223372036854774784.0 << tooLarge << u"9223372036854774784-00"_s;
    QTest::newRow("negative") << -5.5 << u"Минус пять рублей 50 копеек"_s << u"-5-50"_s;
    QTest::newRow("negative kopecks") << -0.01 << u"Минус ноль рублей 01 копейка"_s << u"-0-01"_s;
    QTest::newRow("negative zero") << -0.0 << u"Ноль рублей 00 копеек"_s << u"0-00"_s;
    QTest::newRow("negative rounds to zero") << -0.001 << u"Ноль рублей 00 копеек"_s << u"0-00"_s;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min()
                              << u"Ноль рублей 00 копеек"_s << u"0-00"_s;
}

void TestAmountWords::badInput() {
    QFETCH(double, amount);
    QFETCH(QString, words);
    QFETCH(QString, figures);
    QCOMPARE(SumInWords(amount), words);
    QCOMPARE(FormatSum(amount), figures);
}

QTEST_GUILESS_MAIN(TestAmountWords)
#include "tst_amountwords.moc"
