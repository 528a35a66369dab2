#include "common/errors.h"
#include "datafixture.h"
#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/exttable.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FieldDef def(const QString &name, FieldType type, int size = 0, const QString &label = {}) {
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.displayLabel = label;
    return d;
}

void fillClients(TestDatabase &db) {
    db.createCommonTables();
    db.exec(
        u"INSERT INTO CLIENT VALUES (1, 'ООО Альфа', '7701000001', '770101001', TRUE), "
        "(2, 'ЗАО Бета', '7702000002', NULL, FALSE), (3, 'ИП Гамма', '7703000003', NULL, FALSE), "
        "(4, 'ооо альфа', '7704000004', NULL, TRUE)"_s);
}

std::unique_ptr<TADOExtQuery> clientQuery(TestDatabase &db) {
    auto query = std::make_unique<TADOExtQuery>();
    query->setConnection(&db.connection());
    query->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY CLIENT_ID"_s});
    query->setExtKeyFields(u"CLIENT_ID"_s);
    return query;
}

} // namespace

class TstDataSet : public QObject {
    Q_OBJECT
private slots:
    void navigationFlags();
    void locate_data();
    void locate();
    void bookmarksSurviveInsertsAndDeletes();
    void defaultAndDeclaredFields();
    void formulaFieldFollowsItsSource();
    void missingDeclaredFieldFailsToOpen();
    void gridReadsRowsWithoutMovingTheCursor();
    void postWritesBoundValues_data();
    void postWritesBoundValues();
    void postUpdatesOnlyByKey();
    void secondSaveOfOneRowIsRefused();
    void emptyTextStaysEmptyText();
    void cellsAsStored_data();
    void cellsAsStored();
    void typedColumnsAsTheDriverGivesThem_data();
    void typedColumnsAsTheDriverGivesThem();
    void rejectedPostKeepsTheUsersValues();
    void cancelAndDelete();
    void readOnlyDataSetsRefuse();
    void datesAreDaySerialsInTheFile();
    void calculatedAndLookupFields();
    void dataSourceAutoEdit();
    void disabledControlsGetOneRefresh();
    void detailFollowsItsMaster();
    void routines();
};

void TstDataSet::navigationFlags() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(q->recNo(), 1);
    QVERIFY(q->bof());
    QVERIFY(!q->eof());
    QStringList names;
    while (!q->eof()) {
        names << q->fieldByName(u"name"_s).asString();
        q->next();
    }
    QCOMPARE(names.size(), 4);
    QCOMPARE(names.first(), u"ООО Альфа"_s);
    QCOMPARE(q->recNo(), 4); // stays on the last record
    q->prior();
    QCOMPARE(q->recNo(), 3);
    QVERIFY(!q->eof());
    q->first();
    q->prior();
    QVERIFY(q->bof());
    QCOMPARE(q->recNo(), 1);
    q->last();
    QVERIFY(q->eof());
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), 4);
    q->setRecNo(2);
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), 2);
    QCOMPARE(q->moveBy(10), 2);

    q->close();
    QVERIFY(q->fieldByName(u"NAME"_s).isNull());
    q->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE CLIENT_ID=0"_s});
    q->open();
    QVERIFY(q->isEmpty());
    QVERIFY(q->eof() && q->bof());
    QCOMPARE(q->recNo(), 0);
    QVERIFY(q->fieldByName(u"NAME"_s).isNull());
}

void TstDataSet::locate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("found"); // CLIENT_ID, 0 when not found
    QTest::newRow("one text field") << u"NAME"_s << QVariantList{u"ИП Гамма"_s} << 3;
    QTest::newRow("letter case counts") << u"NAME"_s << QVariantList{u"ооо альфа"_s} << 4;
    QTest::newRow("no partial match") << u"NAME"_s << QVariantList{u"ИП"_s} << 0;
    QTest::newRow("integer key as text") << u"CLIENT_ID"_s << QVariantList{u"2"_s} << 2;
    QTest::newRow("two fields") << u"NAME; CANPAY"_s << QVariantList{u"ооо альфа"_s, true} << 4;
    QTest::newRow("two fields, one differs")
        << u"NAME;CANPAY"_s << QVariantList{u"ЗАО Бета"_s, true} << 0;
    QTest::newRow("null matches null")
        << u"KPP;INN"_s << QVariantList{QVariant(), u"7703000003"_s} << 3;
    QTest::newRow("value of another type") << u"CLIENT_ID"_s << QVariantList{u"два"_s} << 0;
}

void TstDataSet::locate() {
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, found);
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    q->setRecNo(2);
    QCOMPARE(q->locate(fields, values), found != 0);
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), found != 0 ? found : 2);
    QCOMPARE(q->lookup(fields, values, u"CLIENT_ID"_s),
             found != 0 ? QVariant(qint64(found)) : QVariant());
}

void TstDataSet::bookmarksSurviveInsertsAndDeletes() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->setExtAutoKeyField(u"CLIENT_ID"_s);
    db.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', '4')"_s);
    q->open();
    q->setRecNo(3);
    const TBookmark mark = q->bookmark();
    q->first();
    q->insert();
    q->fieldByName(u"NAME"_s).setValue(u"Новый"_s);
    q->post();
    q->setRecNo(2);
    q->deleteRecord();
    QVERIFY(q->bookmarkValid(mark));
    q->gotoBookmark(mark);
    QCOMPARE(q->fieldByName(u"NAME"_s).asString(), u"ИП Гамма"_s);
    q->deleteRecord();
    QVERIFY(!q->bookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->gotoBookmark(mark));
    const TBookmark other = q->bookmark();
    q->close();
    q->open();
    QVERIFY(!q->bookmarkValid(other));
}

void TstDataSet::defaultAndDeclaredFields() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    QCOMPARE(q->fieldCount(), 5);
    QCOMPARE(q->field(1)->displayLabel(), u"NAME"_s);
    QCOMPARE(q->field(0)->dataType(), FieldType::Int32);
    QVERIFY(q->findField(u"client_id"_s));
    QVERIFY(!q->findField(u"NOPE"_s));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->fieldByName(u"NOPE"_s));

    // Declared fields win: their order, types and labels; other columns are left out.
    q->setFieldDefs({def(u"NAME"_s, FieldType::Text, 160, u"Наименование"_s),
                     def(u"CLIENT_ID"_s, FieldType::Int32, 0, u"Код"_s),
                     def(u"CANPAY"_s, FieldType::Bool, 0, u"Плательщик?"_s)});
    TField *name = q->findField(u"NAME"_s);
    QVERIFY(name); // declared fields exist before opening
    q->open();
    QCOMPARE(q->fieldCount(), 3);
    QCOMPARE(q->field(0)->displayLabel(), u"Наименование"_s);
    QCOMPARE(q->findField(u"NAME"_s), name); // the same field object after opening
    QVERIFY(!q->findField(u"INN"_s));
    QCOMPARE(q->fieldByName(u"CANPAY"_s).asBoolean(), true);
    QCOMPARE(q->fieldByName(u"CANPAY"_s).displayText(), u"Да"_s);
}

void TstDataSet::missingDeclaredFieldFailsToOpen() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->setFieldDefs({def(u"NAME"_s, FieldType::Text, 160), def(u"NOSUCH"_s, FieldType::Text, 5)});
    try {
        q->open();
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"NOSUCH"_s), qPrintable(error.message()));
    }
    QVERIFY(!q->active());
}

void TstDataSet::gridReadsRowsWithoutMovingTheCursor() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    const int name = q->fieldByName(u"NAME"_s).index();
    QCOMPARE(q->cellValue(2, name).toString(), u"ИП Гамма"_s);
    QVERIFY(q->isCellNull(1, q->fieldByName(u"KPP"_s).index()));
    QCOMPARE(q->recNo(), 1);
    q->edit();
    q->fieldByName(u"NAME"_s).setValue(u"Правка"_s);
    QCOMPARE(q->cellText(0, name), u"Правка"_s); // the current row shows the edit
    QCOMPARE(q->cellText(1, name), u"ЗАО Бета"_s);
    QVERIFY(!q->cellValue(99, name).isValid());
}

void TstDataSet::postWritesBoundValues_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << u"ООО \"Рога и копыта\" O'Neil ''"_s;
    QTest::newRow("statement text") << u"x'); DELETE FROM CLIENT; --"_s;
    QTest::newRow("empty text") << u""_s;
}

void TstDataSet::postWritesBoundValues() {
    QFETCH(QString, name);
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    q->append();
    q->fieldByName(u"CLIENT_ID"_s).setValue(10);
    q->fieldByName(u"NAME"_s).setValue(name);
    q->fieldByName(u"INN"_s).setValue(u"500100732259"_s);
    q->post();
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=10"_s), name);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM CLIENT"_s), u"5"_s);
    q->edit();
    q->fieldByName(u"NAME"_s).setValue(name + u" (2)"_s);
    q->post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=10"_s), name + u" (2)"_s);
    QCOMPARE(q->recordCount(), 5);
}

// Two workplaces read the same client; the second one to save a change of the same
// field is refused and keeps what its user typed, and a re-read shows the first one's.
void TstDataSet::secondSaveOfOneRowIsRefused() {
    TestDatabase db;
    fillClients(db);
    TADOConnection other;
    other.open(db.settings());
    auto first = clientQuery(db);
    TADOExtQuery second;
    second.setConnection(&other);
    second.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY CLIENT_ID"_s});
    second.setExtKeyFields(u"CLIENT_ID"_s);
    first->open();
    second.open();
    first->edit();
    first->fieldByName(u"NAME"_s).setValue(u"Первая"_s);
    first->post();
    second.edit();
    second.fieldByName(u"NAME"_s).setValue(u"Вторая"_s);
    try {
        second.post();
        QFAIL("the second save was not refused");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"изменила или удалила другая программа"_s),
                 qPrintable(error.message()));
    }
    QCOMPARE(second.state(), DataSetState::Edit);
    QCOMPARE(second.fieldByName(u"NAME"_s).asString(), u"Вторая"_s);
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s), u"Первая"_s);
    // Another field of the same row is no conflict; a re-read shows both changes.
    second.cancel();
    second.edit();
    second.fieldByName(u"KPP"_s).setValue(u"770201001"_s);
    second.post();
    second.close();
    second.open();
    QCOMPARE(second.fieldByName(u"NAME"_s).asString(), u"Первая"_s);
    QCOMPARE(second.fieldByName(u"KPP"_s).asString(), u"770201001"_s);
    // A logical value stored in an older spelling still changes.
    db.exec(u"UPDATE CLIENT SET CANPAY='True' WHERE CLIENT_ID=1"_s);
    second.close();
    second.open();
    QVERIFY(second.fieldByName(u"CANPAY"_s).asBoolean());
    second.edit();
    second.fieldByName(u"CANPAY"_s).setValue(false);
    second.post();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE CLIENT_ID=1 AND NOT CANPAY"_s), u"1"_s);
}

void TstDataSet::postUpdatesOnlyByKey() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    q->setRecNo(2);
    q->edit();
    q->fieldByName(u"CLIENT_ID"_s).setValue(20); // a changed key: the row is found by its old one
    q->fieldByName(u"NAME"_s).setValue(u"Бета-2"_s);
    q->post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=20"_s), u"Бета-2"_s);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM CLIENT WHERE NAME='ООО Альфа'"_s), u"1"_s);

    // A key field without a value finds its row as IS NULL.
    auto byInn = clientQuery(db);
    byInn->setExtKeyFields(u"INN;KPP"_s);
    byInn->open();
    QVERIFY(byInn->locate(u"INN"_s, u"7703000003"_s));
    byInn->edit();
    byInn->fieldByName(u"NAME"_s).setValue(u"Гамма-1"_s);
    byInn->post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=3"_s), u"Гамма-1"_s);

    // A key given to a new row stays, whatever row number the database gave it (INT is
    // not the row number in SQLite, INTEGER would be).
    db.exec(u"CREATE TABLE KIND (CODE INT PRIMARY KEY, NAME VARCHAR(20))"_s);
    TADOExtQuery kinds;
    kinds.setConnection(&db.connection());
    kinds.setSQL({u"SELECT *"_s, u"FROM KIND"_s});
    kinds.open();
    kinds.append();
    kinds.fieldByName(u"CODE"_s).setValue(500);
    kinds.post();
    QCOMPARE(kinds.fieldByName(u"CODE"_s).asInteger(), 500);
    QCOMPARE(db.scalar(u"SELECT CODE FROM KIND"_s), u"500"_s);

    // Another program deleted the row meanwhile: the post fails, the edit stays.
    db.exec(u"DELETE FROM CLIENT WHERE CLIENT_ID=3"_s);
    q->setRecNo(3);
    q->edit();
    q->fieldByName(u"NAME"_s).setValue(u"Гамма-2"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->post());
    QCOMPARE(q->state(), DataSetState::Edit);
}

void TstDataSet::cellsAsStored_data() {
    QTest::addColumn<QString>("stored"); // an SQL literal, into a column of no affinity
    QTest::addColumn<int>("type");       // the field's declared type
    QTest::addColumn<QVariant>("value"); // what the field gives; invalid: refused
    QTest::newRow("Cyrillic text")
        << u"'Ёлкино, пгт. ЁЛКИНО'"_s << int(FieldType::Text) << QVariant(u"Ёлкино, пгт. ЁЛКИНО"_s);
    QTest::newRow("three-byte text")
        << u"'№ 5 — ₽'"_s << int(FieldType::Text) << QVariant(u"№ 5 — ₽"_s);
    QTest::newRow("broken UTF-8") << u"CAST(X'41C328D0' AS TEXT)"_s << int(FieldType::Text)
                                  << QVariant(u"A\uFFFD(\uFFFD"_s);
    QTest::newRow("four-byte text") << u"'a😀b'"_s << int(FieldType::Text) << QVariant(u"a😀b"_s);
    QTest::newRow("empty text") << u"''"_s << int(FieldType::Text) << QVariant(u""_s);
    QTest::newRow("integer into text") << u"42"_s << int(FieldType::Text) << QVariant(u"42"_s);
    QTest::newRow("integer") << u"-7"_s << int(FieldType::Int32) << QVariant(qint64(-7));
    QTest::newRow("real") << u"2.5"_s << int(FieldType::Float) << QVariant(2.5);
    QTest::newRow("integer into real") << u"3"_s << int(FieldType::Float) << QVariant(3.0);
    QTest::newRow("digits into integer")
        << u"'15'"_s << int(FieldType::Int32) << QVariant(qint64(15));
    QTest::newRow("text into integer") << u"'abc'"_s << int(FieldType::Int32) << QVariant();
}

// Every kind of cell SQLite may hold reaches the field of its declared type as the
// database driver gives it; one that the type does not admit is refused, naming the field
// and the record.
void TstDataSet::cellsAsStored() {
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    if (TestOnPostgres())
        QSKIP("A column without a type, holding values of any type, is SQLite's own");
    TestDatabase db;
    db.exec(u"CREATE TABLE MIXED (ID INTEGER PRIMARY KEY, V)"_s);
    db.exec(u"INSERT INTO MIXED VALUES (1, NULL), (2, "_s + stored + u")"_s);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM MIXED"_s, u"ORDER BY ID"_s});
    FieldDef id;
    id.name = u"ID"_s;
    id.type = FieldType::Int32;
    FieldDef v;
    v.name = u"V"_s;
    v.type = FieldType(type);
    q.setFieldDefs({id, v});
    if (!value.isValid()) {
        try {
            q.open();
            QFAIL("the value was taken");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().startsWith(u"Поле «V», запись 2: "_s),
                     qPrintable(error.message()));
        }
        QVERIFY(!q.active());
        return;
    }
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QVERIFY(q.fieldByName(u"V"_s).isNull());
    q.next();
    QCOMPARE(q.fieldByName(u"V"_s).value(), value);
}

void TstDataSet::typedColumnsAsTheDriverGivesThem_data() {
    QTest::addColumn<QString>("column"); // the column's SQL type
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::addColumn<int>("type");       // the field's declared type
    QTest::addColumn<QVariant>("value"); // what the field gives
    QTest::addColumn<bool>("serverOnly");
    QTest::newRow("Cyrillic text")
        << u"VARCHAR(40)"_s << u"'Ёлкино, пгт. ЁЛКИНО'"_s << int(FieldType::Text)
        << QVariant(u"Ёлкино, пгт. ЁЛКИНО"_s) << false;
    QTest::newRow("four-byte text")
        << u"VARCHAR(40)"_s << u"'a😀b'"_s << int(FieldType::Text) << QVariant(u"a😀b"_s) << false;
    QTest::newRow("backslash, quote, tab")
        << u"VARCHAR(40)"_s << u"'C:\\dir ''x''\t\\N'"_s << int(FieldType::Text)
        << QVariant(u"C:\\dir 'x'\t\\N"_s) << false;
    QTest::newRow("long text") << u"TEXT"_s << u"'"_s + QString(700, u'ж') + u"'"_s
                               << int(FieldType::Memo) << QVariant(QString(700, u'ж')) << false;
    QTest::newRow("padded characters")
        << u"CHAR(5)"_s << u"'ab'"_s << int(FieldType::Text) << QVariant(u"ab   "_s) << true;
    QTest::newRow("integer") << u"INTEGER"_s << u"-7"_s << int(FieldType::Int32)
                             << QVariant(qint64(-7)) << false;
    QTest::newRow("big integer") << u"BIGINT"_s << u"9007199254740993"_s << int(FieldType::Int32)
                                 << QVariant(qint64(9007199254740993)) << false;
    QTest::newRow("digits into integer")
        << u"VARCHAR(10)"_s << u"'15'"_s << int(FieldType::Int32) << QVariant(qint64(15)) << false;
    QTest::newRow("money") << u"NUMERIC(15,2)"_s << u"1234567.89"_s << int(FieldType::Float)
                           << QVariant(1234567.89) << false;
    QTest::newRow("negative money")
        << u"NUMERIC(15,2)"_s << u"-0.01"_s << int(FieldType::Float) << QVariant(-0.01) << false;
    QTest::newRow("real") << u"DOUBLE PRECISION"_s << u"0.1"_s << int(FieldType::Float)
                          << QVariant(0.1) << false;
    QTest::newRow("tiny real") << u"DOUBLE PRECISION"_s << u"1e-300"_s << int(FieldType::Float)
                               << QVariant(1e-300) << false;
    QTest::newRow("integer into real")
        << u"INTEGER"_s << u"3"_s << int(FieldType::Float) << QVariant(3.0) << false;
    QTest::newRow("timestamp") << u"TIMESTAMP"_s << u"'2025-05-18 13:45:10'"_s
                               << int(FieldType::Date)
                               << QVariant(QDateTime(QDate(2025, 5, 18), QTime(13, 45, 10)))
                               << false;
    QTest::newRow("timestamp of a day")
        << u"TIMESTAMP"_s << u"'1999-12-31 00:00:00'"_s << int(FieldType::Date)
        << QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0))) << false;
    QTest::newRow("timestamp with milliseconds")
        << u"TIMESTAMP"_s << u"'2025-05-18 13:45:10.25'"_s << int(FieldType::Date)
        << QVariant(QDateTime(QDate(2025, 5, 18), QTime(13, 45, 10, 250))) << true;
    QTest::newRow("date") << u"DATE"_s << u"'2025-05-18'"_s << int(FieldType::Date)
                          << QVariant(QDateTime(QDate(2025, 5, 18), QTime(0, 0))) << false;
    QTest::newRow("boolean") << u"BOOLEAN"_s << u"TRUE"_s << int(FieldType::Bool) << QVariant(true)
                             << true;
}

// A column of a declared type reaches the field as the database driver gives it, the
// same value in every row that holds it and NULL as NULL, whatever way the rows are read.
void TstDataSet::typedColumnsAsTheDriverGivesThem() {
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, serverOnly);
    if (serverOnly && !TestOnPostgres())
        QSKIP("A type of the server's own");
    TestDatabase db;
    db.exec(u"CREATE TABLE TYPED (ID INTEGER PRIMARY KEY, V "_s + column + u")"_s);
    db.exec(u"INSERT INTO TYPED VALUES (1, "_s + stored + u"), (2, NULL), (3, "_s + stored +
            u"), (4, "_s + stored + u")"_s);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM TYPED"_s, u"ORDER BY ID"_s});
    FieldDef id;
    id.name = u"ID"_s;
    id.type = FieldType::Int32;
    FieldDef v;
    v.name = u"V"_s;
    v.type = FieldType(type);
    q.setFieldDefs({id, v});
    q.open();
    QCOMPARE(q.recordCount(), 4);
    for (int row = 1; row <= 4; ++row) {
        q.setRecNo(row);
        QCOMPARE(q.fieldByName(u"ID"_s).asInteger(), row);
        if (row == 2)
            QVERIFY(q.fieldByName(u"V"_s).isNull());
        else
            QCOMPARE(q.fieldByName(u"V"_s).value(), value);
    }
}

void TstDataSet::emptyTextStaysEmptyText() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO CLIENT VALUES (5, '', '', NULL, FALSE)"_s);
    auto q = clientQuery(db);
    q->open();
    QVERIFY(q->locate(u"CLIENT_ID"_s, 5));
    for (const QString &name : {u"NAME"_s, u"INN"_s}) {
        const TField &field = q->fieldByName(name);
        QVERIFY(!field.isNull());
        // Bound into a statement (a look-up by the value) it is '', never NULL.
        QSqlQuery count = db.connection().exec(
            u"SELECT COUNT(*) FROM CLIENT WHERE "_s + name + u"=?"_s, {field.value()});
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // A copy keeps the empty texts of its original.
    db.exec(u"INSERT INTO ACCOUNT VALUES (1, 5, '', '044525225')"_s);
    TADOExtQuery accounts;
    accounts.setConnection(&db.connection());
    accounts.setSQL({u"SELECT *"_s, u"FROM ACCOUNT"_s});
    accounts.setExtKeyFields(u"ACCOUNT_ID"_s);
    accounts.setExtAutoKeyField(u"ACCOUNT_ID"_s);
    accounts.open();
    accounts.AppendCopy();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM ACCOUNT WHERE ACCOUNT=''"_s), u"2"_s);

    // A field typed and cleared in a new row is left to the column's default; what the
    // new-record handler set is written.
    auto q2 = clientQuery(db);
    q2->OnNewRecord = [](TDataSet &dataSet) {
        dataSet.fieldByName(u"INN"_s).setValue(u"7706000006"_s);
    };
    q2->open();
    q2->append();
    q2->fieldByName(u"CLIENT_ID"_s).setValue(6);
    q2->fieldByName(u"NAME"_s).setValue(u"Черновик"_s);
    q2->fieldByName(u"NAME"_s).clear();
    q2->post();
    QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM CLIENT WHERE CLIENT_ID=6 AND NAME='' AND "
                       "INN='7706000006'"_s),
             u"1"_s);
}

void TstDataSet::rejectedPostKeepsTheUsersValues() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    q->append();
    q->fieldByName(u"CLIENT_ID"_s).setValue(1); // a duplicate key
    q->fieldByName(u"NAME"_s).setValue(u"Дубль"_s);
    try {
        q->post();
        QFAIL("posted a duplicate key");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"CLIENT"_s), qPrintable(error.message()));
    }
    QCOMPARE(q->state(), DataSetState::Insert);
    QCOMPARE(q->fieldByName(u"NAME"_s).asString(), u"Дубль"_s);
    QCOMPARE(q->recordCount(), 5);
    q->fieldByName(u"CLIENT_ID"_s).setValue(5);
    q->post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=5"_s), u"Дубль"_s);

    q->edit();
    q->fieldByName(u"NAME"_s).clear(); // NOT NULL in the table
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->post());
    QCOMPARE(q->state(), DataSetState::Edit);
    QVERIFY(q->fieldByName(u"NAME"_s).isNull());
    q->cancel();
    QCOMPARE(q->fieldByName(u"NAME"_s).asString(), u"Дубль"_s);
}

void TstDataSet::cancelAndDelete() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    q->setRecNo(3);
    q->insert();
    QCOMPARE(q->recNo(), 3);
    QCOMPARE(q->recordCount(), 5);
    q->cancel();
    QCOMPARE(q->recordCount(), 4);
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), 3);
    q->edit();
    q->fieldByName(u"NAME"_s).setValue(u"Другое"_s);
    QVERIFY(q->modified());
    q->cancel();
    QCOMPARE(q->fieldByName(u"NAME"_s).asString(), u"ИП Гамма"_s);

    bool refuse = true;
    q->BeforeDelete = [&refuse](TDataSet &) {
        if (refuse)
            throw OrvexError(u"нельзя"_s);
    };
    QVERIFY_THROWS_EXCEPTION(OrvexError, q->deleteRecord());
    QCOMPARE(db.scalar(u"SELECT count(*) FROM CLIENT"_s), u"4"_s);
    refuse = false;
    q->deleteRecord();
    QCOMPARE(db.scalar(u"SELECT count(*) FROM CLIENT WHERE CLIENT_ID=3"_s), u"0"_s);
    QCOMPARE(q->recordCount(), 3);
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), 4);
    q->deleteRecord();
    QCOMPARE(q->fieldByName(u"CLIENT_ID"_s).asInteger(), 2); // the last record left
}

void TstDataSet::readOnlyDataSetsRefuse() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO ACCOUNT VALUES (1, 1, '40702810000000000001', '044525225')"_s);
    TADOExtQuery view;
    view.setConnection(&db.connection());
    view.setSQL({u"SELECT *"_s, u"FROM FULLACCOUNT"_s});
    view.open();
    QVERIFY(view.isReadOnly());
    for (const auto &attempt :
         std::initializer_list<std::function<void()>>{[&] { view.edit(); }, [&] { view.append(); },
                                                      [&] {
                                                          view.deleteRecord();
                                                      }}) {
        try {
            attempt();
            QFAIL("a view was changed");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(u"только для чтения"_s), qPrintable(error.message()));
        }
    }
    QCOMPARE(view.state(), DataSetState::Browse);

    auto q = clientQuery(db);
    q->setReadOnly(true);
    q->open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->edit());
    q->setReadOnly(false);
    q->edit();
    QVERIFY(q->isEditing());
}

void TstDataSet::datesAreDaySerialsInTheFile() {
    TestDatabase db;
    const SqlDialect &dialect = db.connection().dialect();
    db.exec(u"CREATE TABLE DOC (DOC_ID INTEGER PRIMARY KEY, DD "_s +
            dialect.columnType(FieldType::Date, 0) + u", SU "_s +
            dialect.columnType(FieldType::Float, 0) + u')');
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM DOC"_s});
    FieldDef date = def(u"DD"_s, FieldType::Date);
    date.displayFormat = u"dd/mm/yyyy"_s;
    FieldDef sum = def(u"SU"_s, FieldType::Float);
    sum.displayFormat = u"# ### ### ##0.00"_s;
    q.setFieldDefs({def(u"DOC_ID"_s, FieldType::Int32), date, sum});
    q.open();
    q.append();
    q.fieldByName(u"DOC_ID"_s).setValue(1);
    q.fieldByName(u"DD"_s).setValue(u"01/01/2004"_s);
    q.fieldByName(u"SU"_s).setValue(u"1234567,5"_s);
    q.post();
    if (dialect.engine() == SqlEngine::SQLite)
        QCOMPARE(db.scalar(u"SELECT typeof(DD) || ' ' || DD FROM DOC"_s), u"real 37987.0"_s);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM DOC WHERE DD>="_s +
                       dialect.dateLiteral(QDate(2004, 1, 1)) + u" AND DD<="_s +
                       dialect.dateLiteral(QDate(2004, 12, 31))),
             u"1"_s);
    QCOMPARE(q.fieldByName(u"DD"_s).displayText(), u"01.01.2004"_s);
    QCOMPARE(q.fieldByName(u"SU"_s).displayText(), u"1 234 567,50"_s);
    q.close();
    q.open();
    QCOMPARE(q.fieldByName(u"DD"_s).asDate(), QDate(2004, 1, 1));
    q.edit();
    QVERIFY_THROWS_EXCEPTION(ConversionError, q.fieldByName(u"DD"_s).setValue(u"31/02/2004"_s));
    QVERIFY_THROWS_EXCEPTION(ConversionError, q.fieldByName(u"SU"_s).setValue(u"сто"_s));
    QCOMPARE(q.fieldByName(u"SU"_s).asFloat(), 1234567.5);
}

void TstDataSet::calculatedAndLookupFields() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"CREATE TABLE TNP (TNP_ID INTEGER PRIMARY KEY, TNP VARCHAR(10))"_s);
    db.exec(u"INSERT INTO TNP VALUES (1, 'г.'), (2, 'п.')"_s);
    db.exec(u"CREATE TABLE BANK (BIC VARCHAR(9) PRIMARY KEY, NAMEP VARCHAR(40), TNP "
            "VARCHAR(1), NNP VARCHAR(25))"_s);
    db.exec(u"INSERT INTO BANK VALUES ('044525225', 'БАНК', '1', 'МОСКВА'), "
            "('040000000', 'ЦЕНТР', '7', 'ОМСК')"_s);
    TADOExtQuery tnp;
    tnp.setConnection(&db.connection());
    tnp.setSQL({u"SELECT *"_s, u"FROM TNP"_s});
    tnp.open();

    TADOExtQuery banks;
    banks.setConnection(&db.connection());
    banks.setSQL({u"SELECT *"_s, u"FROM BANK"_s});
    FieldDef np = def(u"NP"_s, FieldType::Text, 20);
    np.kind = FieldKind::Lookup;
    np.keyFields = u"TNP"_s;
    np.lookupDataSet = u"qrTNP"_s;
    np.lookupKeyFields = u"TNP_ID"_s;
    np.lookupResultField = u"TNP"_s;
    FieldDef bank = def(u"BANK"_s, FieldType::Text, 160);
    bank.kind = FieldKind::Calculated;
    banks.setFieldDefs({def(u"BIC"_s, FieldType::Text, 9), def(u"NAMEP"_s, FieldType::Text, 40),
                        def(u"TNP"_s, FieldType::Text, 1), def(u"NNP"_s, FieldType::Text, 25), np,
                        bank});
    banks.setLookupSource(u"qrTNP"_s, &tnp);
    banks.OnCalcFields = [](TDataSet &d) {
        d.fieldByName(u"BANK"_s).setValue(d.fieldByName(u"NAMEP"_s).asString() + u" "_s +
                                          d.fieldByName(u"NP"_s).asString() + u" "_s +
                                          d.fieldByName(u"NNP"_s).asString());
    };
    banks.open();
    QCOMPARE(banks.fieldByName(u"NP"_s).asString(), u"г."_s);
    QCOMPARE(banks.fieldByName(u"BANK"_s).asString(), u"БАНК г. МОСКВА"_s);
    const int bankField = banks.fieldByName(u"BANK"_s).index();
    QCOMPARE(banks.cellText(1, bankField), u"ЦЕНТР  ОМСК"_s); // unknown type: two spaces
    QVERIFY(banks.locate(u"BANK"_s, u"ЦЕНТР  ОМСК"_s));

    banks.edit();
    banks.fieldByName(u"TNP"_s).setValue(u"2"_s);
    QCOMPARE(banks.fieldByName(u"BANK"_s).asString(), u"ЦЕНТР п. ОМСК"_s);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, banks.fieldByName(u"BANK"_s).setValue(u"x"_s));
    banks.post();
    QCOMPARE(db.scalar(u"SELECT TNP FROM BANK WHERE BIC='040000000'"_s), u"2"_s);
    QCOMPARE(banks.cellText(1, bankField), u"ЦЕНТР п. ОМСК"_s);
}

void TstDataSet::dataSourceAutoEdit() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    TDataSource source;
    source.setDataSet(q.get());
    QSignalSpy states(&source, &TDataSource::stateChanged);
    QSignalSpy changes(&source, &TDataSource::dataChanged);
    source.setFieldValue(u"NAME"_s, u"Правка"_s);
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(states.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().value<TField *>(), q->findField(u"NAME"_s));
    q->post();

    q->close();
    q->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE FALSE"_s});
    q->open();
    source.setFieldValue(u"NAME"_s, u"Новый"_s);
    QCOMPARE(q->state(), DataSetState::Insert);
    q->cancel();

    source.setAutoEdit(false);
    QVERIFY(!source.canModify());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, source.setFieldValue(u"NAME"_s, u"x"_s));
    QCOMPARE(q->state(), DataSetState::Browse);
}

void TstDataSet::disabledControlsGetOneRefresh() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    q->open();
    TDataSource source;
    source.setDataSet(q.get());
    QSignalSpy changes(&source, &TDataSource::dataChanged);
    QSignalSpy wholeSet(&source, &TDataSource::dataSetChanged);
    int scrolls = 0;
    q->AfterScroll = [&scrolls](TDataSet &) {
        ++scrolls;
    };
    q->disableControls();
    q->disableControls();
    while (!q->eof())
        q->next();
    q->first();
    q->enableControls();
    QCOMPARE(changes.count(), 0); // still disabled once
    q->enableControls();
    QCOMPARE(wholeSet.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(scrolls, 4); // the data set's own handlers still run
    q->enableControls();  // unbalanced: nothing
    QCOMPARE(wholeSet.count(), 1);
    q->disableControls();
    q->enableControls(); // nothing happened meanwhile: no refresh
    QCOMPARE(wholeSet.count(), 1);
}

void TstDataSet::detailFollowsItsMaster() {
    TestDatabase db;
    fillClients(db);
    db.exec(
        u"INSERT INTO ACCOUNT VALUES (1, 1, 'A1', 'B'), (2, 1, 'A2', 'B'), (3, 2, 'A3', 'B')"_s);
    auto clients = clientQuery(db);
    clients->open();
    TDataSource master;
    master.setDataSet(clients.get());
    TADOExtTable accounts;
    accounts.setConnection(&db.connection());
    accounts.setTableName(u"Account"_s);
    accounts.setExtAutoKeyField(u"ACCOUNT_ID"_s);
    accounts.setMasterSource(&master, u"CLIENT_ID"_s, u"CLIENT_ID"_s);
    accounts.open();
    QCOMPARE(accounts.recordCount(), 2);
    clients->next();
    QCOMPARE(accounts.recordCount(), 1);
    QCOMPARE(accounts.fieldByName(u"ACCOUNT"_s).asString(), u"A3"_s);
    clients->next();
    QVERIFY(accounts.isEmpty());

    db.exec(u"INSERT INTO LastKey VALUES ('ACCOUNT_ID', '3')"_s);
    accounts.append(); // takes the master's key into its link field and draws its own
    QCOMPARE(accounts.fieldByName(u"CLIENT_ID"_s).asInteger(), 3);
    QCOMPARE(accounts.fieldByName(u"ACCOUNT_ID"_s).asInteger(), 4);
    accounts.fieldByName(u"ACCOUNT"_s).setValue(u"A4"_s);
    clients->first(); // moving the master saves the detail's record first
    QCOMPARE(db.scalar(u"SELECT CLIENT_ID FROM ACCOUNT WHERE ACCOUNT='A4'"_s), u"3"_s);
    QCOMPARE(accounts.recordCount(), 2);
}

void TstDataSet::routines() {
    TestDatabase db;
    fillClients(db);
    auto q = clientQuery(db);
    QVERIFY(!IsEditing(*q));
    OpenIfClosed(*q);
    QVERIFY(q->active());
    EnsureEditing(*q);
    QCOMPARE(q->state(), DataSetState::Edit);
    EnsureEditing(*q);
    QCOMPARE(q->state(), DataSetState::Edit);
    q->fieldByName(u"KPP"_s).setValue(u"111"_s);
    PostIfEditing(*q);
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(db.scalar(u"SELECT KPP FROM CLIENT WHERE CLIENT_ID=1"_s), u"111"_s);
    PostIfEditing(*q);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->fieldByName(u"KPP"_s).setValue(u"2"_s));

    q->close();
    q->setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE FALSE"_s});
    OpenIfClosed(*q);
    EnsureEditing(*q);
    QCOMPARE(q->state(), DataSetState::Insert);
}

// A field computed from another whenever it is read: in the list, in the record being
// edited, after the post, by locate, and cut to its size as a stored one would be.
void TstDataSet::formulaFieldFollowsItsSource() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY CLIENT_ID"_s});
    FieldDef shout = def(u"SHOUT"_s, FieldType::Text, 12);
    shout.kind = FieldKind::Calculated;
    q.setFieldDefs(
        {def(u"CLIENT_ID"_s, FieldType::Int32), def(u"NAME"_s, FieldType::Text, 160), shout});
    int formed = 0;
    q.setFieldFormula(u"shout"_s, u"NAME"_s, [&formed](const QVariant &name) -> QVariant {
        ++formed;
        return name.isNull() ? QVariant() : QVariant(name.toString().toUpper() + u"!"_s);
    });
    q.open();
    QCOMPARE(formed, 0); // nothing is formed before it is read
    const int field = q.fieldByName(u"SHOUT"_s).index();
    QCOMPARE(q.cellValue(1, field).toString(), u"ЗАО БЕТА!"_s);
    QCOMPARE(q.fieldByName(u"SHOUT"_s).asString(), u"ООО АЛЬФА!"_s);
    QVERIFY(q.locate(u"SHOUT"_s, u"ИП ГАММА!"_s));
    QCOMPARE(q.recNo(), 3);
    q.edit();
    q.fieldByName(u"NAME"_s).setValue(u"Дельта-Омега"_s);
    QCOMPARE(q.fieldByName(u"SHOUT"_s).asString(), u"ДЕЛЬТА-ОМЕГА"_s); // cut to 12
    QCOMPARE(q.cellValue(2, field).toString(), u"ДЕЛЬТА-ОМЕГА"_s);
    q.cancel();
    QCOMPARE(q.fieldByName(u"SHOUT"_s).asString(), u"ИП ГАММА!"_s);
    q.edit();
    q.fieldByName(u"NAME"_s).setValue(u"Эра"_s);
    q.post();
    QCOMPARE(q.cellValue(2, field).toString(), u"ЭРА!"_s);
    q.close();
    q.open(); // the formula holds for the next opening
    QCOMPARE(q.cellValue(2, field).toString(), u"ЭРА!"_s);
}

QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
