#include "app/checkcommand.h"
#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"
#include "payment/orvexmaindata.h"
#include "payment/startup.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

class TestCheckCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checksDocument_data();
    void checksDocument();
    void unknownDocument_data();
    void unknownDocument();
    void opensTheWorkplaceFolder();

private:
    QTemporaryDir m_dir;
    OrvexWorkplace m_workplace;
};

void TestCheckCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_workplace = OpenOrvexWorkplace(m_dir.filePath(u"workplace"_s));
    TADOConnection &data = m_workplace.data->Connection();
    const QVariant date =
        data.dialect().toDatabase(FieldType::Date, QDateTime(QDate(2025, 3, 1), QTime()));
    const QString insert =
        u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, VO, PRIOR, INNMFKB, KPPA, NAMKL, MFKB, KRKB, "
        "LSKL, NAMMFKB, INNMF, KPPB, NAMKOR, MF, KR, LSKOR, NAMMF, NKOR, SSTATUS, CODBCLAS, "
        "CODOKATO, NALPLAT, NALPER, NDNAL, DDNAL, TYPNAL) "
        "VALUES (?, ?, ?, ?, 1, 5, '7707083893', '770101001', 'ООО Ромашка', '041234567', "
        "'30101810500000000567', '40702810500000000001', 'АКБ ПРИМЕР, г. МОСКВА', ?, '0', "
        "'ИФНС № 1', '041234000', NULL, '40101810800000010001', 'ГУ БАНКА РОССИИ, г. МОСКВА', ?, "
        "?, ?, ?, ?, ?, ?, ?, ?)"_s;
    const QVariant none;
    // A stored payment order dated in the past: viewed, not edited, so no date message.
    data.exec(insert, {1, date, 3, 1000.0, u"7707654321"_s, u"Оплата\r\nВ т.ч. НДС 166-67"_s, none,
                       none, none, none, none, none, none, none});
    data.exec(insert,
              {2, date, 4, 0.0, none, u"Оплата"_s, none, none, none, none, none, none, none, none});
    // A budget payment: the codes come from the lists of the data database.
    data.exec(insert, {3, date, 5, 10.0, u"7707654321"_s, u"Налог\r\nНДС не облагается"_s, u"01"_s,
                       u"32111601191010005140"_s, u"45286555000"_s, u"XX"_s, u"МС.03.2025"_s,
                       u"0"_s, u"0"_s, u"НС"_s});
}

void TestCheckCommand::checksDocument_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("output");
    QTest::newRow("no fault") << u"1"_s << u"Результат проверки: OK\n"_s;
    QTest::newRow("faults one per line")
        << u" 2 "_s << u"Отсутствует ИНН получателя\nНулевая сумма\n"_s;
    QTest::newRow("codes of the data database")
        << u"3"_s
        << u"Неизвестный код основания налогового платежа\nВ налоговом платеже указан НДС\n"_s;
}

void TestCheckCommand::checksDocument() {
    QFETCH(QString, id);
    QFETCH(QString, output);
    QString out, errors;
    QTextStream outStream(&out), errorStream(&errors);
    QCOMPARE(RunCheckCommand(id, m_workplace, outStream, errorStream), kCheckCommandDone);
    QCOMPARE(out, output);
    QCOMPARE(errors, QString());
}

void TestCheckCommand::unknownDocument_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such key") << u"999"_s << u"Документ с кодом 999 не найден"_s;
    QTest::newRow("not a number") << u"1; DELETE FROM RKCDOF"_s << u"Неверный код документа"_s;
    QTest::newRow("empty") << QString() << u"Неверный код документа"_s;
}

void TestCheckCommand::unknownDocument() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    QString out, errors;
    QTextStream outStream(&out), errorStream(&errors);
    QCOMPARE(RunCheckCommand(id, m_workplace, outStream, errorStream), kCheckCommandUnknown);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QCOMPARE(out, QString());
}

void TestCheckCommand::opensTheWorkplaceFolder() {
    QTemporaryDir folder;
    QString out, errors;
    QTextStream outStream(&out), errorStream(&errors);
    // A new workplace has no documents yet.
    QCOMPARE(RunCheckCommand(u"1"_s, folder.path(), outStream, errorStream), kCheckCommandUnknown);
    QVERIFY2(errors.contains(u"Документ с кодом 1 не найден"_s), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
