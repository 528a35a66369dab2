/*
 * Checks the payment document list and the read of a single document against a fixture database.
 * Tests that need rows build their own Database, put a TOrvexData or TOrvexDataBC over its
 * connection and work through MainQuery(). The client tests name a client with setClient() first,
 * then let Compose() rebuild and open the statement and Ids() read the keys back. The refusal test
 * looks in three places after a rejected value: the field, the row count and the stored table.
 */
#include "common/errors.h"
#include "framework/data/field.h"
#include "framework/data/schemadef.h"
#include "payment/lookupfixture.h"
#include "payment/orvexdata.h"
#include "payment/orvexdocument.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// Keys come in the order of the result, so comparing two lists checks order as well as content. An
// empty result gives an empty list. The cursor is left past the last row.
QList<int> Ids(TADOExtQuery &query) {
    QList<int> ids;
    for (query.first(); !query.eof(); query.next())
        ids << int(query.fieldByName(u"ORVEX_ID"_s).asInteger());
    return ids;
}

// Composes the list's statement as its window does when it opens or applies a view.
void Compose(TADOExtQuery &query, const QString &viewFilter = QString()) {
    // The view's part goes in between parsing and building, and the statement is complete before
    // open() runs it. An empty filter removes the previous view's condition: after ND>5, composing
    // with an empty string brings all four payer documents back.
    query.close();
    query.ParseSQL();
    query.setWherePart(viewFilter);
    query.BuildSQL();
    query.open();
}

} // namespace

class TestOrvexData : public QObject {
    Q_OBJECT

private slots:
    void documentQueryHasEveryColumn();
    void newDocumentGetsToday();
    void onePurposeLine_data();
    void onePurposeLine();
    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void ownerCheckRunsOnEveryOpen();
    void clientDocuments_data();
    void clientDocuments();
    void clientConditionWithViewFilter();
    void twoClientListsKeepTheirOwnConditions();
    void documentKey_data();
    void documentKey();
    void readsOneDocument();
};

void TestOrvexData::documentQueryHasEveryColumn() {
    Database db;
    TOrvexData documents(db.connection());
    TADOExtQuery &query = documents.MainQuery();
    query.open();
    QStringList names;
    for (const TField *field : query.fields())
        names << field->fieldName();
    QStringList expected;
    // The schema's definition is the expected list, order included: a column declared there but
    // absent from the opened query, or placed elsewhere, fails the comparison.
    for (const FieldDef &def : OrvexSchema().find(u"RKCDOF"_s)->columns)
        expected << def.name;
    QCOMPARE(names, expected);
    QVERIFY(names.contains(u"NKORSTR"_s));
    QCOMPARE(query.fieldByName(u"NKORSTR"_s).displayLabel(), u"Назначение платежа"_s);
    QCOMPARE(query.recordCount(), Documents().size());
    QCOMPARE(query.ExtKeyFields(), u"ORVEX_ID"_s);
    QCOMPARE(query.ExtAutoKeyField(), u"ORVEX_ID"_s);
}

void TestOrvexData::newDocumentGetsToday() {
    Database db;
    TOrvexData documents(db.connection());
    TADOExtQuery &query = documents.MainQuery();
    query.open();
    query.append();
    const QDateTime date = query.fieldByName(u"DD"_s).asDateTime();
    QCOMPARE(date.time(), QTime(0, 0));
    // Midnight may pass between append() and this line, so yesterday's date is accepted too.
    QVERIFY(date.date() == QDate::currentDate() || date.date() == QDate::currentDate().addDays(-1));
    QCOMPARE(query.fieldByName(u"ORVEX_ID"_s).asInteger(), 8);

    // Replaced after the first append, so the second one must ask the function again instead of
    // keeping an earlier date.
    documents.Today = [] {
        return QDate(2026, 2, 28);
    };
    query.cancel();
    query.append();
    QCOMPARE(query.fieldByName(u"DD"_s).asDate(), QDate(2026, 2, 28));
}

void TestOrvexData::onePurposeLine_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("purpose"); // stored first when not empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("three lines") << 1 << QString() << u"Оплата по счету 1 В т.ч. НДС 180-00"_s;
    QTest::newRow("one line unchanged") << 2 << QString() << u"Оплата по счету 2"_s;
    QTest::newRow("bare line feed") << 4 << QString() << u"Оплата по счету 4"_s;
    // The line break becomes one blank, so 200 letters and the blank leave room for 54 letters of
    // the second line: 255 in all.
    QTest::newRow("cut to its 255 characters")
        << 2 << QString(200, u'а') + u"\r\n"_s + QString(200, u'б')
        << QString(200, u'а') + u' ' + QString(54, u'б');
}

void TestOrvexData::onePurposeLine() {
    QFETCH(int, id);
    QFETCH(QString, purpose);
    QFETCH(QString, expected);
    Database db;
    // An empty purpose leaves the fixture's own text of that document in place.
    if (!purpose.isEmpty())
        Exec(db.connection(), u"UPDATE RKCDOF SET NKOR=? WHERE ORVEX_ID=?"_s, {purpose, id});
    TOrvexData documents(db.connection());
    TADOExtQuery &query = documents.MainQuery();
    query.open();
    QVERIFY(query.locate(u"ORVEX_ID"_s, id));
    QCOMPARE(query.fieldByName(u"NKORSTR"_s).asString(), expected);
}

void TestOrvexData::valuesThatDoNotFitAreRefused_data() {
    QTest::addColumn<bool>("newRow"); // a new document, or document 1 changed
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown"); // the value as the message names it
    QTest::newRow("BIC of 13 characters, new")
        << true << u"MFKB"_s << QVariant(u"0412345670000"_s) << u"0412345670000"_s;
    QTest::newRow("INN of 13 digits, changed")
        << false << u"INNMFKB"_s << QVariant(u"7701234567890"_s) << u"7701234567890"_s;
    // The ND cases lie outside a signed 16-bit number, -32768 to 32767; 32768 and -32769 are the
    // nearest values beyond each end.
    QTest::newRow("number 40000, new") << true << u"ND"_s << QVariant(40000) << u"40000"_s;
    QTest::newRow("number 32768 typed, changed")
        << false << u"ND"_s << QVariant(u"32768"_s) << u"32768"_s;
    QTest::newRow("number -32769, changed") << false << u"ND"_s << QVariant(-32769) << u"-32769"_s;
    // 3000000000 is above 2147483647, the largest signed 32-bit number; qint64 carries it to the
    // field whole.
    QTest::newRow("key beyond int32, new")
        << true << u"ORVEX_ID"_s << QVariant(qint64(3000000000)) << u"3000000000"_s;
}

void TestOrvexData::valuesThatDoNotFitAreRefused() {
    QFETCH(bool, newRow);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    Database db;
    TOrvexData documents(db.connection());
    TADOExtQuery &query = documents.MainQuery();
    query.open();
    // Document 1 as stored, read without the list's query. It is compared again at the end in both
    // cases, so refusing a value in a new row may not touch it either.
    const QVariant before = db.scalar(u"SELECT "_s + field + u" FROM RKCDOF WHERE ORVEX_ID=1"_s);
    if (newRow) {
        query.append();
    } else {
        QVERIFY(query.locate(u"ORVEX_ID"_s, 1));
        query.edit();
    }
    TField &target = query.fieldByName(field);
    // For a new row this is what append() left in the field, for example the next key; a refusal
    // must leave exactly that.
    const QVariant kept = target.value();
    try {
        target.setValue(value);
        QFAIL("a value that does not fit was taken");
    } catch (const ConversionError &error) {
        // The message must quote the value and give both the column's name and its label.
        QVERIFY2(error.message().contains(u"«"_s + shown + u"»"_s), qPrintable(error.message()));
        QVERIFY2(error.message().contains(field), qPrintable(error.message()));
        QVERIFY2(error.message().contains(target.displayLabel()), qPrintable(error.message()));
    }
    QCOMPARE(target.value(), kept);
    // What the record holds is saved; the refused value is not.
    query.post();
    // In the new-row cases the row is still posted, without the refused value, so the count grows
    // by one; an edit leaves it unchanged.
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM RKCDOF"_s).toInt(),
             Documents().size() + (newRow ? 1 : 0));
    // The cast lets one comparison with the shown text serve text and number columns alike.
    QCOMPARE(
        db.scalar(u"SELECT COUNT(*) FROM RKCDOF WHERE CAST("_s + field + u" AS TEXT)=?"_s, {shown})
            .toInt(),
        0);
    QCOMPARE(db.scalar(u"SELECT "_s + field + u" FROM RKCDOF WHERE ORVEX_ID=1"_s), before);
}

void TestOrvexData::ownerCheckRunsOnEveryOpen() {
    Database db;
    TOrvexData documents(db.connection());
    int checks = 0;
    // No row count is -1, so a check that never ran is told apart from one that saw an empty
    // result.
    int rowsSeen = -1;
    documents.OwnerCheck = [&] {
        ++checks;
        rowsSeen = documents.MainQuery().recordCount();
    };
    TADOExtQuery &query = documents.MainQuery();
    query.ParseSQL();
    query.setExtWhere(u"ORVEX_ID=2"_s);
    query.BuildSQL();
    query.open();
    QCOMPARE(checks, 1);
    QCOMPARE(rowsSeen, 1); // the document is loaded before the check runs
    query.edit();
    query.fieldByName(u"SU"_s).setValue(5.0);
    query.post();
    // Editing and posting must not count as another open.
    QCOMPARE(checks, 1);
}

void TestOrvexData::clientDocuments_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isCredit");
    QTest::addColumn<QList<int>>("expected");

    // isCredit chooses the side: true compares the receiver's name, false the payer's.
    QTest::newRow("payer, exact name only") << RomashkaName << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("receiver") << RomashkaName << true << QList<int>{5, 7};
    QTest::newRow("receiver name with apostrophes") << QuoteName << true << QList<int>{2, 4};
    QTest::newRow("payer name with apostrophes") << QuoteName << false << QList<int>{7};
    // Names are compared whole, blanks included: document 6 appears only under the name with the
    // trailing blank.
    QTest::newRow("extra space is another name") << RomashkaName + u' ' << false << QList<int>{6};
    // Pasted in unescaped, this name would give NAMKL='x' OR NAMKL<>'' and match every non-empty
    // payer name. With its quotes doubled it is one literal that matches nothing.
    QTest::newRow("quote cannot widen the condition")
        << u"x' OR NAMKL<>'"_s << false << QList<int>{};
}

void TestOrvexData::clientDocuments() {
    QFETCH(QString, name);
    QFETCH(bool, isCredit);
    QFETCH(QList<int>, expected);
    Database db;
    TOrvexDataBC documents(db.connection());
    documents.setClient(name, isCredit);
    Compose(documents.MainQuery());
    QCOMPARE(Ids(documents.MainQuery()), expected);
}

void TestOrvexData::clientConditionWithViewFilter() {
    Database db;
    TOrvexDataBC documents(db.connection());
    documents.setClient(QuoteName, true);
    TADOExtQuery &query = documents.MainQuery();
    Compose(query);
    // Apostrophes in the name are doubled, so the three at the end are one doubled apostrophe and
    // the closing quote.
    QCOMPARE(query.SQL(),
             (QStringList{u"SELECT *"_s, u"FROM RKCDOF"_s, u"WHERE NAMKOR='ООО ''Кавычка'''"_s}));
    // With two parts each gets its own brackets, so an OR inside a view's filter cannot reach past
    // the client's condition.
    Compose(query, u"SU>300"_s);
    QCOMPARE(query.SQL(), (QStringList{u"SELECT *"_s, u"FROM RKCDOF"_s,
                                       u"WHERE (NAMKOR='ООО ''Кавычка''') and (SU>300)"_s}));
    QCOMPARE(Ids(query), QList<int>{4});
}

void TestOrvexData::twoClientListsKeepTheirOwnConditions() {
    Database db;
    TOrvexDataBC payer(db.connection());
    payer.setClient(RomashkaName, false);
    TOrvexDataBC receiver(db.connection());
    receiver.setClient(QuoteName, true);
    Compose(payer.MainQuery());
    Compose(receiver.MainQuery());
    // The payer list's view changes twice; each composition keeps its own client.
    Compose(payer.MainQuery(), u"ND>5"_s);
    // Document 1 has ND 3, so this view drops it and keeps the other three.
    QCOMPARE(Ids(payer.MainQuery()), (QList<int>{2, 3, 4}));
    Compose(payer.MainQuery(), QString());
    QCOMPARE(Ids(payer.MainQuery()), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(Ids(receiver.MainQuery()), (QList<int>{2, 4}));
}

void TestOrvexData::documentKey_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("key");
    QTest::newRow("digits") << u"12"_s << std::optional<qint64>(12);
    // Blanks around the digits are dropped; the cases below give no key at all rather than the
    // digits read so far.
    QTest::newRow("blanks around") << u" 7\t"_s << std::optional<qint64>(7);
    QTest::newRow("empty") << QString() << std::optional<qint64>();
    QTest::newRow("letters after") << u"12a"_s << std::optional<qint64>();
    QTest::newRow("fraction") << u"1.5"_s << std::optional<qint64>();
}

void TestOrvexData::documentKey() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, key);
    QCOMPARE(ParseDocumentKey(text), key);
}

// The one read of a document: typed values by schema name, the purpose line, and
// the constants as stored now (not as a query opened at start-up last saw them).
void TestOrvexData::readsOneDocument() {
    Database db;
    // The blanks around the slash belong to the value and must come back with it.
    Exec(db.connection(), u"UPDATE CONST SET BANKPLACEDEVIDER=' / ', DEVIDEBANKPLACE=TRUE"_s);
    const std::optional<OrvexDocument> document = ReadOrvexDocument(db.connection(), 1);
    QVERIFY(document);
    QCOMPARE(document->values.value(u"ORVEX_ID"_s).toLongLong(), 1);
    QCOMPARE(document->values.value(u"DD"_s), QVariant(QDateTime(QDate(2025, 3, 1), QTime(0, 0))));
    QCOMPARE(document->values.value(u"ND"_s).toInt(), 3);
    QCOMPARE(document->values.value(u"NKORSTR"_s),
             QVariant(u"Оплата по счету 1 В т.ч. НДС 180-00"_s));
    // An empty column still has its entry, holding an invalid QVariant, so it differs from a name
    // that is not there.
    QVERIFY(document->values.contains(u"SSTATUS"_s));
    QVERIFY(!document->values.value(u"SSTATUS"_s).isValid());
    QCOMPARE(document->constants.value(u"BANKPLACEDEVIDER"_s), QVariant(u" / "_s));
    QCOMPARE(document->constants.value(u"DEVIDEBANKPLACE"_s), QVariant(true));
    QCOMPARE(document->constants.value(u"DEFAULTBIC"_s), QVariant(u"041234000"_s));

    // A key without a row gives an empty optional, not an exception.
    QVERIFY(!ReadOrvexDocument(db.connection(), 99));
}

// Runs under QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOrvexData)
#include "tst_orvexdata.moc"
