#include "common/errors.h"
#include "editor/rules/vatline.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// T and Z of the worked examples: the lead-in of a VAT amount and the whole no-VAT line.
const VatTexts Texts{u"НДС не облагается"_s, u"В т.ч. НДС"_s};
const QString T = u"В т.ч. НДС"_s;
const QString Z = u"НДС не облагается"_s;

} // namespace

class TestVatLine : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void found_data();
    void found();
    void addNDS_data();
    void addNDS();
    void rateInTheLocaleNotation();
    void rateThatIsNotANumber_data();
    void rateThatIsNotANumber();
    void emptyConstantsAppendEveryTime();
};

void TestVatLine::found_data() {
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty purpose") << QString() << -1;
    QTest::newRow("no VAT line") << u"Оплата по счету 12"_s << -1;
    QTest::newRow("third line, CR LF") << u"Оплата\r\nпо счету 12\r\n"_s + T + u" 180-00"_s << 2;
    QTest::newRow("first line") << T + u" 180-00\r\nОплата"_s << 0;
    QTest::newRow("no-VAT line, LF") << u"Оплата\n"_s + Z << 1;
    QTest::newRow("CR alone breaks a line") << u"Оплата\r"_s + Z << 1;
    QTest::newRow("first of two VAT lines") << u"a\r\n"_s + Z + u"\r\n"_s + T + u" 1-00"_s << 1;
    QTest::newRow("VAT words after other words") << u"Оплата, "_s + T + u" 180-00"_s << -1;
    QTest::newRow("letter case counts") << u"Оплата\r\nв т.ч. ндс 180-00"_s << -1;
    QTest::newRow("leading space is not the text") << u"Оплата\r\n "_s + T << -1;
    QTest::newRow("after an empty line") << u"Оплата\r\n\r\n"_s + T << 2;
}

void TestVatLine::found() {
    QFETCH(QString, purpose);
    QFETCH(int, expected);
    QCOMPARE(NDSFound(purpose, Texts), expected);
}

void TestVatLine::addNDS_data() {
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected");

    const QString p = u"Оплата по счету 12"_s;
    QTest::newRow("1180 at 18 appended")
        << p << 1180.0 << u"18"_s << p + u"\r\n"_s + T + u" 180-00"_s;
    QTest::newRow("1000 at 20 rounds to 166-67")
        << p << 1000.0 << u"20"_s << p + u"\r\n"_s + T + u" 166-67"_s;
    QTest::newRow("kopecks of the amount")
        << p << 100.01 << u"20"_s << p + u"\r\n"_s + T + u" 16-67"_s;
    QTest::newRow("rate 0 writes the no-VAT line") << p << 500.0 << u"0"_s << p + u"\r\n"_s + Z;
    QTest::newRow("amount 0 writes the no-VAT line") << p << 0.0 << u"20"_s << p + u"\r\n"_s + Z;
    QTest::newRow("third line replaced") << u"a\r\nb\r\n"_s + T + u" 1-00\r\nc"_s << 1180.0
                                         << u"18"_s << u"a\r\nb\r\n"_s + T + u" 180-00\r\nc"_s;
    QTest::newRow("only the first VAT line is replaced")
        << T + u" 1-00\r\n"_s + T + u" 2-00"_s << 1180.0 << u"18"_s
        << T + u" 180-00\r\n"_s + T + u" 2-00"_s;
    QTest::newRow("no-VAT line replaced by an amount line")
        << p + u"\r\n"_s + Z << 1000.0 << u"20"_s << p + u"\r\n"_s + T + u" 166-67"_s;
    QTest::newRow("VAT words inside a line: appended")
        << u"Оплата, "_s + T + u" 5-00"_s << 1180.0 << u"18"_s
        << u"Оплата, "_s + T + u" 5-00\r\n"_s + T + u" 180-00"_s;
    QTest::newRow("empty purpose") << QString() << 1180.0 << u"18"_s << T + u" 180-00"_s;
    QTest::newRow("purpose ending with a break")
        << p + u"\r\n"_s << 1180.0 << u"18"_s << p + u"\r\n"_s + T + u" 180-00"_s;
    QTest::newRow("LF purpose keeps LF")
        << u"a\nb"_s << 1180.0 << u"18"_s << u"a\nb\n"_s + T + u" 180-00"_s;
    QTest::newRow("empty rate removes a middle line")
        << u"a\r\n"_s + T + u" 1-00\r\nb"_s << 1180.0 << QString() << u"a\r\nb"_s;
    QTest::newRow("empty rate removes the last line")
        << u"a\r\n"_s + T + u" 1-00"_s << 1180.0 << QString() << u"a"_s;
    QTest::newRow("empty rate removes the first line")
        << Z + u"\r\nb"_s << 1180.0 << QString() << u"b"_s;
    QTest::newRow("empty rate removes the only line")
        << T + u" 1-00"_s << 1180.0 << QString() << QString();
    QTest::newRow("empty rate removes only the first VAT line")
        << u"a\r\n"_s + Z + u"\r\n"_s + T + u" 1-00"_s << 1180.0 << QString()
        << u"a\r\n"_s + T + u" 1-00"_s;
    QTest::newRow("empty rate without a VAT line changes nothing")
        << u"a\r\nb"_s << 1180.0 << QString() << u"a\r\nb"_s;
}

void TestVatLine::addNDS() {
    QFETCH(QString, purpose);
    QFETCH(double, amount);
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    QCOMPARE(AddNDS(purpose, amount, rate, Texts), expected);
    // Pressing again with the same rate changes nothing more.
    if (!rate.isEmpty())
        QCOMPARE(AddNDS(expected, amount, rate, Texts), expected);
}

void TestVatLine::rateInTheLocaleNotation() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(ParseVatRate(u"18,5"_s), 18.5);
    QCOMPARE(ParseVatRate(u"18.5"_s), 18.5);
    QCOMPARE(ParseVatRate(u" 18.5 "_s), 18.5);
    QCOMPARE(AddNDS(u"a"_s, 1185.0, u"18,5"_s, Texts), u"a\r\n"_s + T + u" 185-00"_s);
}

void TestVatLine::rateThatIsNotANumber_data() {
    QTest::addColumn<QString>("rate");
    QTest::newRow("letters") << u"двадцать"_s;
    QTest::newRow("percent sign") << u"20%"_s;
    QTest::newRow("space only") << u" "_s;
    QTest::newRow("infinity") << u"inf"_s;
    QTest::newRow("beyond double") << u"1e400"_s;
    QTest::newRow("minus one hundred divides by zero") << u"-100"_s;
}

void TestVatLine::rateThatIsNotANumber() {
    QFETCH(QString, rate);
    try {
        AddNDS(u"a\r\n"_s + T + u" 1-00"_s, 1180.0, rate, Texts);
        QFAIL("no error for a rate that is not a number");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(rate.trimmed().isEmpty() ? rate : rate.trimmed()),
                 qPrintable(error.message()));
    }
}

void TestVatLine::emptyConstantsAppendEveryTime() {
    const VatTexts none;
    QCOMPARE(NDSFound(u" 180-00"_s, none), -1);
    const QString once = AddNDS(u"a"_s, 1180.0, u"18"_s, none);
    QCOMPARE(once, u"a\r\n 180-00"_s);
    QCOMPARE(AddNDS(once, 1180.0, u"18"_s, none), u"a\r\n 180-00\r\n 180-00"_s);
    QCOMPARE(AddNDS(once, 1180.0, QString(), none), once);
}

QTEST_GUILESS_MAIN(TestVatLine)
#include "tst_vatline.moc"
