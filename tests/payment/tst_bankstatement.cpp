#include "payment/bankstatement.h"
#include "payment/statementimport.h"
#include "support/statementfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace statement;

class TestBankStatement : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void keepsWhatItRead();
    void amounts_data();
    void amounts();
    void balanceCheck_data();
    void balanceCheck();
};

namespace {

const QList<Document> TwoDocuments = {Document(), Incoming()};

QStringList Without(QStringList lines, const QString &line) {
    lines.removeAll(line);
    return lines;
}

QStringList Replaced(QStringList lines, const QString &from, const QString &to) {
    lines.replace(lines.indexOf(from), to);
    return lines;
}

QStringList Inserted(QStringList lines, const QString &after, const QString &line) {
    lines.insert(lines.indexOf(after) + 1, line);
    return lines;
}

} // namespace

void TestBankStatement::reads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("balances");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QStringList>("warnings"); // a part of each warning, in order

    const QStringList file = Lines({Balance()}, TwoDocuments);
    QTest::newRow("Windows-1251, CR LF")
        << Encode(file, "windows-1251") << u"Windows-1251"_s << 1 << 2 << QStringList();
    QTest::newRow("CP866, LF") << Encode(Lines({Balance()}, TwoDocuments, u"DOS"_s), "IBM866",
                                         u"\n"_s)
                               << u"CP866"_s << 1 << 2 << QStringList();
    QTest::newRow("UTF-8 with BOM")
        << Encode(file, "UTF-8", u"\r\n"_s, true) << u"UTF-8"_s << 1 << 2 << QStringList();
    // Real files contradict their header: the content decides, and the user is told.
    QTest::newRow("UTF-8 under a Windows header")
        << Encode(file, "UTF-8") << u"UTF-8"_s << 1 << 2
        << QStringList{u"кодировке UTF-8, хотя в заголовке указано «Кодировка=Windows»"_s};
    QTest::newRow("Windows-1251 under a DOS header")
        << Encode(Lines({Balance()}, TwoDocuments, u"DOS"_s), "windows-1251") << u"Windows-1251"_s
        << 1 << 2 << QStringList{u"кодировке Windows-1251, хотя в заголовке указано"_s};
    QTest::newRow("CP866 without a header encoding")
        << Encode(Lines({Balance()}, TwoDocuments, {}), "IBM866") << u"CP866"_s << 1 << 2
        << QStringList();
    // The end marks missing at the end of the file: the last section reads as it stands.
    QTest::newRow("missing end marks at the end")
        << Encode(Without(Without(file, u"КонецФайла"_s), u"КонецДокумента"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 2
        << QStringList{u"Строка 45: раздел со строки 19 не закрыт"_s};
    QTest::newRow("missing КонецРасчСчет before a document")
        << Encode(Without(file, u"КонецРасчСчет"_s), "windows-1251") << u"Windows-1251"_s << 1 << 2
        << QStringList{u"Строка 18: раздел со строки 10 не закрыт строкой «КонецРасчСчет»"_s};
    QTest::newRow("repeated key: the last value, reported")
        << Encode(Inserted(file, u"Сумма=20000.50"_s, u"Сумма=20000.75"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 2
        << QStringList{u"Строка 23: ключ «Сумма» повторяется в разделе со строки 19"_s};
    // A damaged section is left out, named by its line; the rest is read.
    QTest::newRow("amount that is no amount")
        << Encode(Replaced(file, u"Сумма=5000"_s, u"Сумма=пять тысяч"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 1
        << QStringList{u"Раздел со строки 46 не прочитан («Сумма» — не сумма: «пять тысяч»)"_s};
    QTest::newRow("garbage line inside a section")
        << Encode(Inserted(file, u"Номер=15"_s, u"\x01\x02 мусор"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 1
        << QStringList{u"Раздел со строки 19 не прочитан (строка 21: строка без ключа"_s};
    QTest::newRow("balance without its account")
        << Encode(Without(file, u"РасчСчет="_s + FirmAccount), "windows-1251") << u"Windows-1251"_s
        << 0 << 2 << QStringList{u"Раздел со строки 9 не прочитан (нет ключа «РасчСчет»)"_s};
    QTest::newRow("date that is no date")
        << Encode(Replaced(file, u"Дата=17.12.2026"_s, u"Дата=31.02.2026"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 1 << QStringList{u"«Дата» — не дата: «31.02.2026»"_s};
    QTest::newRow("end mark without a section")
        << Encode(Inserted(file, u"КонецРасчСчет"_s, u"КонецДокумента"_s), "windows-1251")
        << u"Windows-1251"_s << 1 << 2
        << QStringList{u"Строка 19: «КонецДокумента» без начала раздела"_s};
    QTest::newRow("not an exchange file")
        << QByteArray("Hello\r\nСумма=1\r\n") << u"UTF-8"_s << 0 << 0
        << QStringList{u"Строка 1: файл не начинается со строки «1CClientBankExchange»"_s};
    QTest::newRow("header only") << Encode(Lines({}, {}), "windows-1251") << u"Windows-1251"_s << 0
                                 << 0 << QStringList{u"нет ни остатков по счету, ни документов"_s};
    QTest::newRow("empty file") << QByteArray() << u"Windows-1251"_s << 0 << 0
                                << QStringList{u"Файл пуст"_s};
}

void TestBankStatement::reads() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(int, balances);
    QFETCH(int, documents);
    QFETCH(QStringList, warnings);
    const BankStatement read = ReadBankStatement(bytes);
    QCOMPARE(read.encoding, encoding);
    QCOMPARE(read.balances.size(), balances);
    QCOMPARE(read.documents.size(), documents);
    QCOMPARE(read.ok(), balances + documents > 0);
    QVERIFY2(read.warnings.size() == warnings.size(), qPrintable(read.warnings.join(u'\n')));
    for (qsizetype i = 0; i < warnings.size(); ++i)
        QVERIFY2(read.warnings.at(i).contains(warnings.at(i)), qPrintable(read.warnings.at(i)));
}

void TestBankStatement::keepsWhatItRead() {
    Document incoming = Incoming();
    incoming.extra = {u"НовыйКлючБанка=значение"_s, u"ПоказательКБК="_s};
    const BankStatement read =
        ReadBankStatement(Encode(Inserted(Lines({Balance()}, {Document(), incoming}),
                                          u"Сумма=20000.50"_s, u"Сумма=20000.75"_s),
                                 "IBM866"));
    QCOMPARE(read.accounts, QStringList{FirmAccount});
    QCOMPARE(read.header.value(u"Отправитель"_s), u"Банк-Клиент"_s);
    const StatementBalance &balance = read.balances.first();
    QCOMPARE(balance.account, FirmAccount);
    QCOMPARE(balance.from, QDate(2026, 12, 18));
    QCOMPARE(balance.opening, 10000000);
    QCOMPARE(balance.credit, 500000);
    QCOMPARE(balance.debit, 2000050);
    QCOMPARE(balance.closing, 8499950);
    QVERIFY(balance.balances());

    const StatementDocument &debit = read.documents.at(0);
    QCOMPARE(debit.section.kind, u"Платежное поручение"_s);
    QCOMPARE(debit.amount, 2000075); // the last of the two
    QCOMPARE(debit.debited, QDate(2026, 12, 18));
    QVERIFY(debit.credited.isNull());
    QCOMPARE(debit.payerAccount, FirmAccount);
    QCOMPARE(debit.receiverAccount, OtherAccount);

    const StatementDocument &credit = read.documents.at(1);
    QCOMPARE(credit.number, u"301"_s);
    QCOMPARE(credit.amount, 500000);
    QCOMPARE(credit.credited, QDate(2026, 12, 18));
    QCOMPARE(credit.section.value(u"Плательщик1"_s), u"ООО Покупатель"_s);
    // Unknown keys are kept aside; an empty value is absent.
    QCOMPARE(credit.section.unknown.value(u"НовыйКлючБанка"_s), u"значение"_s);
    QVERIFY(!credit.section.values.contains(u"ПоказательКБК"_s));
    QVERIFY(!credit.section.values.contains(u"ДатаСписано"_s));
}

void TestBankStatement::amounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("kopecks"); // -1: no amount
    QTest::newRow("point") << u"175000.00"_s << qint64(17500000);
    QTest::newRow("whole roubles") << u"1000"_s << qint64(100000);
    QTest::newRow("comma, one digit") << u"12,5"_s << qint64(1250);
    QTest::newRow("trailing zeros") << u"0.100"_s << qint64(10);
    QTest::newRow("negative balance") << u"-15.01"_s << qint64(-1501);
    QTest::newRow("grouped") << u"1 000 000.01"_s << qint64(100000001);
    QTest::newRow("fraction of a kopeck") << u"0.015"_s << qint64(-1);
    QTest::newRow("words") << u"сто"_s << qint64(-1);
    QTest::newRow("exponent") << u"1e5"_s << qint64(-1);
    QTest::newRow("too long") << u"1234567890123456"_s << qint64(-1);
}

void TestBankStatement::amounts() {
    QFETCH(QString, text);
    QFETCH(qint64, kopecks);
    const std::optional<Kopecks> amount = ParseStatementAmount(text);
    QCOMPARE(amount.has_value(), kopecks != -1);
    if (amount)
        QCOMPARE(*amount, kopecks);
}

void TestBankStatement::balanceCheck_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<double>("credit");
    QTest::addColumn<double>("debit");
    QTest::addColumn<double>("closing");
    QTest::addColumn<QString>("fault"); // a part of the message; empty when it balances
    QTest::newRow("balances") << 100000.0 << 5000.0 << 20000.5 << 84999.5 << QString();
    // Sums of tenths that a double does not hold exactly still balance.
    QTest::newRow("kopecks exact") << 0.1 << 0.2 << 0.0 << 0.3 << QString();
    QTest::newRow("one kopeck off")
        << 100000.0 << 5000.0 << 20000.5 << 84999.51 << u"(расхождение 0,01)"_s;
    QTest::newRow("overdraft") << -10.0 << 0.0 << 5.0 << -15.0 << QString();
}

void TestBankStatement::balanceCheck() {
    QFETCH(double, opening);
    QFETCH(double, credit);
    QFETCH(double, debit);
    QFETCH(double, closing);
    QFETCH(QString, fault);
    const QString message = StatementBalanceFault(opening, credit, debit, closing);
    QCOMPARE(message.isEmpty(), fault.isEmpty());
    QVERIFY2(message.contains(fault), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestBankStatement)
#include "tst_bankstatement.moc"
