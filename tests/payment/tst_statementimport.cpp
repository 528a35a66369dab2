#include "common/errors.h"
#include "framework/data/sqldialect.h"
#include "payment/lookupfixture.h"
#include "payment/statementimport.h"
#include "support/statementfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

const QDate Day(2026, 12, 18);

QVariant DateValue(TADOConnection &connection, const QDate &date) {
    return connection.dialect().toDatabase(FieldType::Date, QDateTime(date, QTime(0, 0)));
}

QDate DateOf(TADOConnection &connection, const QVariant &stored) {
    return connection.dialect().fromDatabase(FieldType::Date, stored).toDateTime().date();
}

// A stored order as the editor saves it and the upload leaves it.
void StoreOrder(Database &db, int id, int number, double amount, const QString &receiverAccount,
                const QString &state = kStateUploaded) {
    db.connection().exec(u"INSERT INTO RKCDOF (ORVEX_ID, DD, ND, SU, LSKL, LSKOR, INNMFKB, NAMKL, "
                         u"SOST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                         {id, DateValue(db.connection(), Day), number, amount,
                          statement::FirmAccount, receiverAccount, RomashkaInn, RomashkaName,
                          state.isEmpty() ? QVariant() : QVariant(state)});
}

struct Stored {
    QString state;
    QDate date;
};

Stored StateOf(Database &db, int id) {
    QSqlQuery query =
        db.connection().exec(u"SELECT SOST, D_SOST FROM RKCDOF WHERE ORVEX_ID=?"_s, {id});
    if (!query.next())
        return {u"<нет документа>"_s, {}};
    return {query.value(0).toString(), DateOf(db.connection(), query.value(1))};
}

// Rows of each table an import writes.
QList<int> Counts(Database &db) {
    QList<int> counts;
    for (const QString &table :
         {u"RKCDOF"_s, u"CLIENT"_s, u"ACCOUNT"_s, u"BANKSTMT"_s, u"BANKSTMTDOC"_s})
        counts.append(db.scalar(u"SELECT COUNT(*) FROM "_s + table).toInt());
    return counts;
}

// Debits: one order that matches, two alike (which to mark is not for the program to
// guess), one the database lacks; and a payment that came in.
BankStatement FourDocuments() {
    statement::Document twin;
    twin.number = u"16"_s;
    twin.amount = u"700.00"_s;
    statement::Document stranger;
    stranger.number = u"17"_s;
    return ReadBankStatement(statement::Encode(
        statement::Lines({statement::Balance()},
                         {statement::Document(), twin, stranger, statement::Incoming()}),
        "windows-1251"));
}

} // namespace

class TestStatementImport : public QObject {
    Q_OBJECT
private slots:
    void matchesStoresAndImportsOnce();
    void failedImportChangesNothing();
    void uploadSetsTheState_data();
    void uploadSetsTheState();
};

void TestStatementImport::matchesStoresAndImportsOnce() {
    Database db;
    StoreOrder(db, 101, 15, 20000.50, statement::OtherAccount);
    StoreOrder(db, 102, 16, 700.0, statement::OtherAccount);
    StoreOrder(db, 103, 16, 700.0, statement::OtherAccount);
    // The same number, date and amount to another receiver is another order.
    StoreOrder(db, 104, 15, 20000.50, u"40702810000000000999"_s);
    const QDateTime loaded(QDate(2026, 12, 19), QTime(10, 0));

    const StatementImportResult first =
        ImportBankStatement(*db.data, FourDocuments(), u"kl_to_1c.txt"_s, loaded);
    QCOMPARE(first.Summary(), u"Выписка: документов 4, сопоставлено 1, новых 1, без пары 2"_s);
    QVERIFY2(first.warnings.join(u'\n').contains(u"коды 102, 103"_s),
             qPrintable(first.warnings.join(u'\n')));

    QCOMPARE(StateOf(db, 101).state, kStateExecuted);
    QCOMPARE(StateOf(db, 101).date, Day);
    for (int untouched : {102, 103, 104})
        QCOMPARE(StateOf(db, untouched).state, kStateUploaded);

    // The payment that came in is a document of its own, its payer in the client book.
    QSqlQuery received = db.connection().exec(
        u"SELECT ORVEX_ID, DD, ND, SU, VO, NAMKL, INNMFKB, LSKL, MFKB, NAMMFKB, NAMKOR, LSKOR, "
        u"NKOR, PRIOR, D_SOST, NAMMF, KR FROM RKCDOF WHERE SOST=?"_s,
        {kStateReceived});
    QVERIFY(received.next());
    QCOMPARE(DateOf(db.connection(), received.value(1)), QDate(2026, 12, 17));
    QCOMPARE(received.value(2).toInt(), 301);
    QCOMPARE(received.value(3).toDouble(), 5000.0);
    QCOMPARE(received.value(4).toInt(), 1);
    QCOMPARE(received.value(5).toString(), u"ООО Покупатель"_s);
    QCOMPARE(received.value(6).toString(), u"7730000333"_s);
    QCOMPARE(received.value(7).toString(), u"40702810700000000333"_s);
    QCOMPARE(received.value(8).toString(), u"044525225"_s);
    QCOMPARE(received.value(9).toString(), u"АКБ ПРИМЕР г. МОСКВА"_s);
    QCOMPARE(received.value(10).toString(), RomashkaName);
    QCOMPARE(received.value(11).toString(), statement::FirmAccount);
    QCOMPARE(received.value(12).toString(), u"Оплата по договору 7"_s);
    QCOMPARE(received.value(13).toInt(), 5);
    QCOMPARE(DateOf(db.connection(), received.value(14)), Day);
    // The statement names no receiver's bank: the directory gives its name and account.
    QCOMPARE(received.value(15).toString(), u"АКБ ПРИМЕР, г. МОСКВА"_s);
    QCOMPARE(received.value(16).toString(), u"30101810500000000567"_s);
    QVERIFY(!received.next());
    QCOMPARE(db.scalar(u"SELECT CANPAY FROM CLIENT WHERE INN='7730000333'"_s).toBool(), true);
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT='40702810700000000333' "
                       u"AND BIC='044525225'"_s)
                 .toInt(),
             1);

    QSqlQuery balances = db.connection().exec(
        u"SELECT ACCOUNT, DFROM, OPENBAL, CREDIT, DEBIT, CLOSEBAL, FILENAME FROM BANKSTMT"_s);
    QVERIFY(balances.next());
    QCOMPARE(balances.value(0).toString(), statement::FirmAccount);
    QCOMPARE(DateOf(db.connection(), balances.value(1)), Day);
    QCOMPARE(balances.value(2).toDouble(), 100000.0);
    QCOMPARE(balances.value(3).toDouble(), 5000.0);
    QCOMPARE(balances.value(4).toDouble(), 20000.5);
    QCOMPARE(balances.value(5).toDouble(), 84999.5);
    QCOMPARE(balances.value(6).toString(), u"kl_to_1c.txt"_s);
    QVERIFY(!balances.next());
    QSqlQuery outcomes = db.connection().exec(
        u"SELECT DOCNUM, OUTCOME, ORVEX_ID FROM BANKSTMTDOC ORDER BY STMTDOC_ID"_s);
    QStringList seen;
    while (outcomes.next())
        seen << outcomes.value(0).toString() + u' ' + outcomes.value(1).toString() + u' ' +
                    (outcomes.value(2).isNull() ? u"-"_s : u"+"_s);
    QCOMPARE(seen, (QStringList{u"15 Сопоставлен +"_s, u"16 Без пары -"_s, u"17 Без пары -"_s,
                                u"301 Новый +"_s}));

    // The same statement again changes nothing: what was found is found again.
    const QList<int> before = Counts(db);
    const StatementImportResult again =
        ImportBankStatement(*db.data, FourDocuments(), u"kl_to_1c.txt"_s, loaded.addDays(1));
    QCOMPARE(again.Summary(), u"Выписка: документов 4, сопоставлено 2, новых 0, без пары 2"_s);
    QCOMPARE(Counts(db), before);
    QCOMPARE(StateOf(db, 101).state, kStateExecuted);
}

void TestStatementImport::failedImportChangesNothing() {
    Database db;
    StoreOrder(db, 101, 15, 20000.50, statement::OtherAccount);
    const QList<int> before = Counts(db);
    // The payment that came in is stored and its payer saved before the write that fails.
    const BankStatement incomingFirst = ReadBankStatement(statement::Encode(
        statement::Lines({statement::Balance()}, {statement::Incoming(), statement::Document()}),
        "windows-1251"));
    RefuseEvery(db.connection(), u"INSERT"_s, u"BANKSTMTDOC"_s);
    QVERIFY_THROWS_EXCEPTION(OrvexError,
                             ImportBankStatement(*db.data, incomingFirst, u"kl_to_1c.txt"_s,
                                                 QDateTime::currentDateTime()));
    DropRefusal(db.connection(), u"BANKSTMTDOC"_s);
    QCOMPARE(Counts(db), before);
    QCOMPARE(StateOf(db, 101).state, kStateUploaded);
    // The client book's list shows no payer that the rollback took away.
    OpenIfClosed(db.data->qrClient);
    QVERIFY(!db.data->qrClient.locate(u"INN"_s, u"7730000333"_s));
}

void TestStatementImport::uploadSetsTheState_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("newDate");
    QTest::newRow("new document") << QString() << kStateUploaded << true;
    QTest::newRow("uploaded again: the new date") << kStateUploaded << kStateUploaded << true;
    // What the bank reported is not undone by sending the file again.
    QTest::newRow("executed stays") << kStateExecuted << kStateExecuted << false;
    QTest::newRow("received stays") << kStateReceived << kStateReceived << false;
}

void TestStatementImport::uploadSetsTheState() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, newDate);
    Database db;
    StoreOrder(db, 101, 15, 10.0, statement::OtherAccount, before);
    db.connection().exec(u"UPDATE RKCDOF SET D_SOST=? WHERE ORVEX_ID=101"_s,
                         {DateValue(db.connection(), Day)});
    StoreOrder(db, 102, 16, 10.0, statement::OtherAccount, QString());
    const QDate upload(2026, 12, 20);
    MarkDocumentsUploaded(db.connection(), {BankDocument{{u"ORVEX_ID"_s, 101}}}, upload);
    QCOMPARE(StateOf(db, 101).state, after);
    QCOMPARE(StateOf(db, 101).date, newDate ? upload : Day);
    QVERIFY(StateOf(db, 102).state.isEmpty()); // not in the file
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statementimport.moc"
