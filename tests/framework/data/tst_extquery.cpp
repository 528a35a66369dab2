#include "common/errors.h"
#include "datafixture.h"
#include "framework/data/datamodule.h"
#include "framework/data/extquery.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void fillClients(TestDatabase &db) {
    db.createCommonTables();
    db.exec(
        u"INSERT INTO CLIENT VALUES (1, 'Альфа', '1', NULL, TRUE), (2, 'Бета', '2', NULL, FALSE), "
        "(3, 'Гамма', '3', NULL, FALSE)"_s);
}

void prepare(TADOExtQuery &q, TestDatabase &db, const QString &table, const QString &autoKey) {
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM "_s + table});
    q.setExtKeyFields(autoKey);
    q.setExtAutoKeyField(autoKey);
}

FieldDef def(const QString &name, FieldType type, int size = 0) {
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

QString lastKey(TestDatabase &db, const QString &name) {
    return db.scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME='"_s + name + u"'"_s);
}

} // namespace

class TstExtQuery : public QObject {
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
    void longConditionRule();
    void onBuildSqlSetsTheCondition();
    void oneLineDesignIsRejectedByTheDatabase();
    void composingAgainJoinsBothConditions();
    void clauseWordsInValues_data();
    void clauseWordsInValues();
    void sameStatementKeepsTheOpenQuery();
    void newRecordForFalseCondition();
    void saveAndLocateKeyValues();
    void requery_data();
    void requery();
    void newRecordDrawsKeyAfterItsHandler();
    void cancelledRecordsLeaveGaps();
    void missingAutoKeyFieldDrawsNothing();
    void brokenCounterAbandonsTheNewRecord();
    void appendCopyDrawsTwoKeys();
    void appendCopyWithoutAutoKeyCopiesTheKey();
    void sharedCounterAcrossDataSets();
    void afterPostRefreshesTheList();
    void savedRecordShowsAsReadAgain_data();
    void savedRecordShowsAsReadAgain();
    void nextKeyOfTheMainModule();
};

void TstExtQuery::compose_data() {
    QTest::addColumn<QStringList>("design");
    QTest::addColumn<QString>("extWhere");
    QTest::addColumn<QString>("wherePart"); // set after ParseSQL when not "-"
    QTest::addColumn<QStringList>("composed");
    QTest::addColumn<QString>("extWhereAfter");
    QTest::addColumn<QString>("mainTable"); // of the design
    QTest::newRow("program condition")
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s} << u"CLIENT_ID=5"_s << u"-"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE CLIENT_ID=5"_s} << u"CLIENT_ID=5"_s
        << u"CLIENT"_s;
    QTest::newRow("both conditions")
        << QStringList{u"SELECT ND, DD, NKOR"_s, u"FROM RKCDOF"_s} << u"(ND=7)"_s << u"NAMKL='A'"_s
        << QStringList{u"SELECT ND, DD, NKOR"_s, u"FROM RKCDOF"_s,
                       u"WHERE ((ND=7)) and (NAMKL='A')"_s}
        << u"(ND=7)"_s << u"RKCDOF"_s;
    QTest::newRow("keyword stripped from ExtWhere")
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s} << u"WHERE A=1"_s << u"-"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE A=1"_s} << u"A=1"_s << u"CLIENT"_s;
    QTest::newRow("design filter and order kept")
        << QStringList{u"select *"_s, u"from client"_s, u"where CANPAY=1"_s, u"order by NAME"_s}
        << u""_s << u"-"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE CANPAY=1"_s, u"ORDER BY NAME"_s}
        << u""_s << u"client"_s;
    QTest::newRow("Cyrillic keeps its case")
        << QStringList{u"select *"_s, u"from client"_s, u"where name='Альфа' or name='b'"_s}
        << u""_s << u"-"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE NAME='Альфа' OR NAME='B'"_s}
        << u""_s << u"client"_s;
    QTest::newRow("view filter only")
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY NAME"_s} << u""_s << u"INN='1'"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"WHERE INN='1'"_s, u"ORDER BY NAME"_s}
        << u""_s << u"CLIENT"_s;
    QTest::newRow("no condition at all")
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s, u"comment line"_s} << u""_s << u"-"_s
        << QStringList{u"SELECT *"_s, u"FROM CLIENT"_s} << u""_s << u"CLIENT"_s;
    QTest::newRow("select from on one line")
        << QStringList{u"select * from X"_s} << u""_s << u"-"_s
        << QStringList{u"SELECT * FROM X"_s, u"SELECT * FROM X"_s} << u""_s << u"X"_s;
    QTest::newRow("later line replaces earlier")
        << QStringList{u"SELECT A"_s, u"SELECT B"_s, u"FROM T"_s} << u""_s << u"-"_s
        << QStringList{u"SELECT B"_s, u"FROM T"_s} << u""_s << u"T"_s;
    QTest::newRow("underscores in the table name")
        << QStringList{u"SELECT D.*"_s, u"FROM PAY_DOC_2024 D"_s} << u""_s << u"-"_s
        << QStringList{u"SELECT D.*"_s, u"FROM PAY_DOC_2024 D"_s} << u""_s << u"PAY_DOC_2024"_s;
}

void TstExtQuery::compose() {
    QFETCH(QStringList, design);
    QFETCH(QString, extWhere);
    QFETCH(QString, wherePart);
    QFETCH(QStringList, composed);
    QFETCH(QString, extWhereAfter);
    QFETCH(QString, mainTable);
    struct : TADOExtQuery {
        using TADOExtQuery::mainTableName;
    } q;
    q.setSQL(design);
    QCOMPARE(q.mainTableName(), mainTable);
    q.ParseSQL();
    if (wherePart != "-"_L1)
        q.setWherePart(wherePart);
    q.setExtWhere(extWhere);
    q.BuildSQL();
    QCOMPARE(q.SQL(), composed);
    QCOMPARE(q.ExtWhere(), extWhereAfter);
}

void TstExtQuery::longConditionRule() {
    TADOExtQuery q;
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    q.ParseSQL();
    const QString body = QString(300, u'x');
    q.setExtWhere(body); // without the keyword nothing is cut
    q.BuildSQL();
    QCOMPARE(q.ExtWhere(), body);
    q.setExtWhere(u"WHERE "_s + body); // with it, at most 255 characters follow
    q.BuildSQL();
    QCOMPARE(q.ExtWhere(), body.left(255));
    QCOMPARE(q.SQL().last(), u"WHERE "_s + body.left(255));
    q.setExtWhere(u"where A=1"_s); // only the capital keyword counts
    q.BuildSQL();
    QCOMPARE(q.SQL().last(), u"WHERE where A=1"_s);
}

void TstExtQuery::onBuildSqlSetsTheCondition() {
    TADOExtQuery q;
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    q.ParseSQL();
    int calls = 0;
    q.OnBuildSQL = [&calls](TADOExtQuery &sender) {
        ++calls;
        QVERIFY(sender.SQL().isEmpty()); // the text is emptied first
        sender.setExtWhere(u"WHERE INN='1'"_s);
    };
    q.BuildSQL();
    QCOMPARE(calls, 1);
    QCOMPARE(q.SQL().last(), u"WHERE INN='1'"_s);
    QCOMPARE(q.ExtWhere(), u"INN='1'"_s);
}

void TstExtQuery::oneLineDesignIsRejectedByTheDatabase() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"select * from CLIENT"_s});
    q.ParseSQL();
    QCOMPARE(q.SelectPart(), u"SELECT * FROM CLIENT"_s);
    QCOMPARE(q.FromPart(), u"SELECT * FROM CLIENT"_s);
    q.BuildSQL();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    QVERIFY(!q.active());
}

void TstExtQuery::composingAgainJoinsBothConditions() {
    TADOExtQuery q;
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    q.ParseSQL();
    q.setExtWhere(u"CLIENT_ID=5"_s);
    q.BuildSQL();
    q.ParseSQL(); // takes the composed condition as the view's filter
    QCOMPARE(q.WherePart(), u"CLIENT_ID=5"_s);
    q.setExtWhere(u"INN='7'"_s);
    q.BuildSQL();
    QCOMPARE(q.SQL().last(), u"WHERE (INN='7') and (CLIENT_ID=5)"_s);
    QCOMPARE(q.WherePart(), u"CLIENT_ID=5"_s);
    // A caller composing a fresh condition empties the filter after parsing.
    q.ParseSQL();
    q.setWherePart(QString());
    q.setExtWhere(u"INN='8'"_s);
    q.BuildSQL();
    QCOMPARE(q.SQL().last(), u"WHERE INN='8'"_s);
}

void TstExtQuery::clauseWordsInValues_data() {
    QTest::addColumn<QStringList>("design");
    QTest::addColumn<QString>("name"); // a client's name, filtered for with "="
    const QStringList plain{u"SELECT *"_s, u"FROM CLIENT"_s};
    const QStringList ordered{u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY NAME"_s};
    QTest::newRow("select") << plain << u"Select Motors"_s;
    QTest::newRow("from") << plain << u"x from y"_s;
    QTest::newRow("where") << ordered << u"Склад where 2"_s;
    QTest::newRow("order by") << plain << u"a order by b"_s;
    QTest::newRow("Latin letters keep their case") << ordered << u"Bank Kazan"_s;
}

// A value holding clause words, parsed again by every other user of the query (a list
// opened again, a look-up, the view setup), keeps the statement whole and its letters
// as typed; emptied, the filter is gone.
void TstExtQuery::clauseWordsInValues() {
    QFETCH(QStringList, design);
    QFETCH(QString, name);
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO CLIENT VALUES (4, "_s + db.connection().dialect().textLiteral(name) +
            u", '4', NULL, TRUE)"_s);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL(design);
    q.ParseSQL();
    const QString filter = u"NAME="_s + db.connection().dialect().textLiteral(name);
    q.setWherePart(filter);
    q.BuildSQL();
    const QStringList composed = q.SQL();
    for (int pass = 0; pass < 2; ++pass) {
        q.ParseSQL();
        QCOMPARE(q.SelectPart(), u"SELECT *"_s);
        QCOMPARE(q.FromPart(), u"FROM CLIENT"_s);
        QCOMPARE(q.WherePart(), filter);
        QCOMPARE(q.OrderPart(), q.DesignOrderPart());
        QCOMPARE(q.StatementOrderPart(), q.DesignOrderPart());
        q.BuildSQL();
        QCOMPARE(q.SQL(), composed);
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(u"NAME"_s).asString(), name);
    }
    // A look-up's own condition on the same query.
    q.ParseSQL();
    q.setWherePart(QString());
    q.setExtWhere(u"CLIENT_ID=2"_s);
    q.BuildSQL();
    q.open();
    QCOMPARE(q.recordCount(), 1);
    // The filter removed: the design statement again.
    q.ParseSQL();
    q.setWherePart(QString());
    q.setExtWhere(QString());
    q.BuildSQL();
    QCOMPARE(q.SQL(), design);
    q.open();
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.DesignWherePart(), QString());
}

// Composing the statement the query is open with keeps its rows (a row added since is not
// read); another statement closes it.
void TstExtQuery::sameStatementKeepsTheOpenQuery() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"CLIENT_ID"_s);
    q.open();
    q.ParseSQL();
    db.exec(u"INSERT INTO CLIENT VALUES (4, 'Дельта', '4', NULL, FALSE)"_s);
    int calls = 0;
    q.OnBuildSQL = [&calls](TADOExtQuery &sender) {
        ++calls;
        QVERIFY(sender.SQL().isEmpty());
    };
    q.BuildSQL();
    QCOMPARE(calls, 1);
    QVERIFY(q.active());
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.SQL(), (QStringList{u"SELECT *"_s, u"FROM CLIENT"_s}));
    q.setWherePart(u"CLIENT_ID>1"_s);
    q.BuildSQL();
    QVERIFY(!q.active());
    q.open();
    QCOMPARE(q.recordCount(), 3);
}

void TstExtQuery::newRecordForFalseCondition() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"CLIENT_ID"_s);
    q.ParseSQL();
    q.setExtWhere(u"FALSE"_s);
    q.BuildSQL();
    QCOMPARE(q.SQL().last(), u"WHERE FALSE"_s);
    q.open();
    QVERIFY(q.isEmpty());
    QVERIFY(lastKey(db, u"CLIENT_ID"_s).isEmpty()); // nothing started, nothing drawn
}

void TstExtQuery::saveAndLocateKeyValues() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO ACCOUNT VALUES (7, 2, 'A', 'B'), (8, 3, 'C', 'D')"_s);
    TADOExtQuery full;
    full.setConnection(&db.connection());
    full.setSQL({u"SELECT *"_s, u"FROM FULLACCOUNT"_s});
    full.setExtKeyFields(u" ACCOUNT_ID ; NOSUCH; CLIENT_ID "_s);
    full.open();
    TADOExtQuery editor;
    prepare(editor, db, u"ACCOUNT"_s, u"ACCOUNT_ID"_s);
    editor.setSQL({u"SELECT *"_s, u"FROM ACCOUNT"_s, u"WHERE ACCOUNT_ID=8"_s});
    editor.open();
    full.SaveKeyValues(editor); // names the list lacks or the source lacks are skipped
    QCOMPARE(full.KeyCount(), 2);
    QCOMPARE(full.KeyFieldList(), u"ACCOUNT_ID;CLIENT_ID"_s);
    QVERIFY(full.LocateKeyValues());
    QCOMPARE(full.fieldByName(u"ACCOUNT"_s).asString(), u"C"_s);

    full.setExtKeyFields(u"NOSUCH"_s);
    full.SaveKeyValues(full);
    QCOMPARE(full.KeyCount(), 0);
    QVERIFY(!full.LocateKeyValues());
    full.close();
    full.setExtKeyFields(u"ACCOUNT_ID"_s);
    full.SaveKeyValues(editor); // a closed query remembers nothing
    QCOMPARE(full.KeyCount(), 0);
}

void TstExtQuery::requery_data() {
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<bool>("deleteCurrent");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("currentId");
    QTest::newRow("found again") << u"CLIENT_ID"_s << false << true << 2;
    QTest::newRow("deleted meanwhile") << u"CLIENT_ID"_s << true << false << 1;
    QTest::newRow("no usable key field") << u"NOSUCH"_s << false << false << 1;
    QTest::newRow("no key fields") << u""_s << false << false << 1;
}

void TstExtQuery::requery() {
    QFETCH(QString, keyFields);
    QFETCH(bool, deleteCurrent);
    QFETCH(bool, found);
    QFETCH(int, currentId);
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY CLIENT_ID"_s});
    q.setExtKeyFields(keyFields);
    q.open();
    q.setRecNo(2);
    db.exec(u"INSERT INTO CLIENT VALUES (4, 'Дельта', '4', NULL, FALSE)"_s); // another workplace
    if (deleteCurrent)
        db.exec(u"DELETE FROM CLIENT WHERE CLIENT_ID=2"_s);
    QCOMPARE(q.Requery(), found);
    QCOMPARE(q.fieldByName(u"CLIENT_ID"_s).asInteger(), currentId);
    QCOMPARE(q.recordCount(), deleteCurrent ? 3 : 4);
}

void TstExtQuery::newRecordDrawsKeyAfterItsHandler() {
    TestDatabase db;
    db.createCommonTables(); // an empty database
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"CLIENT_ID"_s);
    q.open();
    QVariant keyInHandler = u"not run"_s;
    q.OnNewRecord = [&keyInHandler](TDataSet &d) {
        keyInHandler = d.fieldByName(u"CLIENT_ID"_s).value();
        d.fieldByName(u"NAME"_s).setValue(u"Новый клиент"_s);
    };
    q.append();
    QVERIFY(!keyInHandler.isValid()); // the handler ran before the key was drawn
    QCOMPARE(q.fieldByName(u"CLIENT_ID"_s).asInteger(), 1);
    QCOMPARE(db.scalar(u"SELECT KEYNAME || '=' || KEYVALUE FROM LastKey"_s), u"CLIENT_ID=1"_s);
    q.post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=1"_s), u"Новый клиент"_s);
}

void TstExtQuery::cancelledRecordsLeaveGaps() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', '3')"_s);
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"CLIENT_ID"_s);
    q.open();
    q.insert();
    QCOMPARE(q.fieldByName(u"CLIENT_ID"_s).asInteger(), 4);
    q.cancel();
    QCOMPARE(lastKey(db, u"CLIENT_ID"_s), u"4"_s);
    q.append();
    QCOMPARE(q.fieldByName(u"CLIENT_ID"_s).asInteger(), 5);
    q.fieldByName(u"NAME"_s).setValue(u"Пятый"_s);
    q.post();
    QCOMPARE(db.scalar(u"SELECT NAME FROM CLIENT WHERE CLIENT_ID=5"_s), u"Пятый"_s);
}

void TstExtQuery::missingAutoKeyFieldDrawsNothing() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"NOSUCH_ID"_s);
    q.setExtKeyFields(u"CLIENT_ID"_s);
    q.open();
    q.append();
    QVERIFY(q.fieldByName(u"CLIENT_ID"_s).isNull());
    q.cancel();
    q.setExtAutoKeyField(QString());
    q.append();
    q.cancel();
    QCOMPARE(db.scalar(u"SELECT count(*) FROM LastKey"_s), u"0"_s);
}

void TstExtQuery::brokenCounterAbandonsTheNewRecord() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', 'десять')"_s);
    TADOExtQuery q;
    prepare(q, db, u"CLIENT"_s, u"CLIENT_ID"_s);
    q.open();
    q.setRecNo(2);
    try {
        q.insert();
        QFAIL("no error");
    } catch (const ConversionError &error) {
        QVERIFY2(error.message().contains(u"«десять»"_s), qPrintable(error.message()));
    }
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName(u"CLIENT_ID"_s).asInteger(), 2);
    QCOMPARE(lastKey(db, u"CLIENT_ID"_s), u"десять"_s);
}

void TstExtQuery::appendCopyDrawsTwoKeys() {
    TestDatabase db;
    fillClients(db);
    db.exec(u"INSERT INTO ACCOUNT VALUES (10, 2, '40702810900000000001', '044525225')"_s);
    db.exec(u"INSERT INTO LastKey VALUES ('ACCOUNT_ID', '10')"_s);
    TADOExtQuery q;
    prepare(q, db, u"ACCOUNT"_s, u"account_id"_s);
    q.open();
    q.edit();
    q.fieldByName(u"BIC"_s).setValue(u"044525999"_s); // posted before copying
    q.AppendCopy();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(lastKey(db, u"ACCOUNT_ID"_s), u"12"_s);
    QCOMPARE(q.fieldByName(u"ACCOUNT_ID"_s).asInteger(), 12);
    QCOMPARE(db.scalar(u"SELECT CLIENT_ID || ' ' || ACCOUNT || ' ' || BIC FROM ACCOUNT "
                       "WHERE ACCOUNT_ID=12"_s),
             u"2 40702810900000000001 044525999"_s);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM ACCOUNT"_s), u"2"_s);
}

void TstExtQuery::appendCopyWithoutAutoKeyCopiesTheKey() {
    TestDatabase db;
    db.createCommonTables();
    db.exec(u"CREATE TABLE TAXBASE (CODE VARCHAR(2), NAME VARCHAR(255))"_s);
    db.exec(u"INSERT INTO TAXBASE VALUES ('ТП', 'Текущий платёж')"_s);
    TADOExtQuery q;
    q.setConnection(&db.connection());
    q.setSQL({u"SELECT *"_s, u"FROM TAXBASE"_s});
    q.setExtKeyFields(u"CODE"_s);
    q.open();
    q.AppendCopy();
    QCOMPARE(db.scalar(u"SELECT count(*) FROM TAXBASE WHERE CODE='ТП' AND NAME='Текущий платёж'"_s),
             u"2"_s);
    QCOMPARE(db.scalar(u"SELECT count(*) FROM LastKey"_s), u"0"_s);

    // With a unique key the copy's post fails and the copy stays in insert state.
    db.exec(u"CREATE TABLE VP (VP_ID INTEGER PRIMARY KEY, VP VARCHAR(20))"_s);
    db.exec(u"INSERT INTO VP VALUES (1, 'почтой')"_s);
    TADOExtQuery vp;
    vp.setConnection(&db.connection());
    vp.setSQL({u"SELECT *"_s, u"FROM VP"_s});
    vp.open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, vp.AppendCopy());
    QCOMPARE(vp.state(), DataSetState::Insert);
    QCOMPARE(vp.fieldByName(u"VP"_s).asString(), u"почтой"_s);
}

void TstExtQuery::sharedCounterAcrossDataSets() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery accounts;
    prepare(accounts, db, u"ACCOUNT"_s, u"ACCOUNT_ID"_s);
    TADOExtQuery other;
    prepare(other, db, u"ACCOUNT"_s, u"ACCOUNT_ID"_s);
    accounts.open();
    other.open();
    accounts.append();
    other.append();
    accounts.append(); // posts the first one
    QCOMPARE(other.fieldByName(u"ACCOUNT_ID"_s).asInteger(), 2);
    QCOMPARE(accounts.fieldByName(u"ACCOUNT_ID"_s).asInteger(), 3);
    QCOMPARE(lastKey(db, u"ACCOUNT_ID"_s), u"3"_s);
}

void TstExtQuery::afterPostRefreshesTheList() {
    TestDatabase db;
    fillClients(db);
    TADOExtQuery list;
    list.setConnection(&db.connection());
    list.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s, u"ORDER BY NAME"_s});
    list.setExtKeyFields(u"CLIENT_ID"_s);
    list.open();
    db.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', '3')"_s);

    TADODataModule module(db.connection());
    int opened = 0;
    struct Module : TADODataModule {
        using TADODataModule::TADODataModule;
        int *opened = nullptr;
        void MainQueryAfterOpen(TDataSet &) override { ++*opened; }
    } derived(db.connection());
    derived.opened = &opened;
    TADOExtQuery &editor = derived.MainQuery();
    editor.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    editor.setExtAutoKeyField(u"CLIENT_ID"_s);
    editor.setExtKeyFields(u"CLIENT_ID"_s);
    derived.setListDataSet(&list);
    editor.ParseSQL();
    editor.setExtWhere(u"FALSE"_s);
    editor.BuildSQL();
    editor.open();
    QCOMPARE(opened, 1);
    editor.append();
    editor.fieldByName(u"NAME"_s).setValue(u"Бвк"_s); // sorts between Альфа and Бета
    editor.post();
    QCOMPARE(list.recordCount(), 4);
    QCOMPARE(list.fieldByName(u"CLIENT_ID"_s).asInteger(), 4);
    QCOMPARE(list.recNo(), 2);
    QCOMPARE(module.MainQuery().objectName(), u"MainQuery"_s);
}

void TstExtQuery::savedRecordShowsAsReadAgain_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("clientId"); // the record the editor opens; 0: a new record
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("textOrder"); // a server sorts texts: the list is read again
    const QString select = u"SELECT *"_s;
    const QString from = u"FROM CLIENT"_s;
    const QString filter = u"WHERE INN<'7706'"_s;
    QTest::newRow("changed value keeps its place") << QStringList{select, from, u"ORDER BY NAME"_s}
                                                   << 3 << u"INN"_s << QVariant(u"9999"_s) << true;
    QTest::newRow("renamed moves down") << QStringList{select, from, u"ORDER BY NAME"_s} << 1
                                        << u"NAME"_s << QVariant(u"Юпитер"_s) << true;
    QTest::newRow("renamed moves up a descending order")
        << QStringList{select, from, u"ORDER BY NAME DESC"_s} << 8 << u"NAME"_s
        << QVariant(u"Ягуар"_s) << true;
    QTest::newRow("renamed among equals") << QStringList{select, from, u"ORDER BY NAME, INN"_s} << 6
                                          << u"NAME"_s << QVariant(u"Бета"_s) << true;
    QTest::newRow("new record in the order") << QStringList{select, from, u"ORDER BY NAME ASC"_s}
                                             << 0 << u"NAME"_s << QVariant(u"Вега"_s) << true;
    QTest::newRow("new record without an order")
        << QStringList{select, from} << 0 << u"NAME"_s << QVariant(u"Вега"_s) << false;
    QTest::newRow("new record first in descending keys")
        << QStringList{select, from, u"ORDER BY CLIENT_ID DESC"_s} << 0 << u"NAME"_s
        << QVariant(u"Вега"_s) << false;
    QTest::newRow("emptied flag among the nulls")
        << QStringList{select, from, u"ORDER BY CANPAY, CLIENT_ID"_s} << 5 << u"CANPAY"_s
        << QVariant() << false;
    QTest::newRow("emptied flag in a descending order")
        << QStringList{select, from, u"ORDER BY CANPAY DESC, CLIENT_ID DESC"_s} << 2 << u"CANPAY"_s
        << QVariant() << false;
    QTest::newRow("leaves the filter") << QStringList{select, from, filter, u"ORDER BY NAME"_s} << 3
                                       << u"INN"_s << QVariant(u"7790"_s) << true;
    QTest::newRow("enters the filter") << QStringList{select, from, filter, u"ORDER BY CLIENT_ID"_s}
                                       << 7 << u"INN"_s << QVariant(u"7700"_s) << false;
    QTest::newRow("new record outside the filter")
        << QStringList{select, from, filter, u"ORDER BY CLIENT_ID"_s} << 0 << u"INN"_s
        << QVariant(u"7799"_s) << false;
    QTest::newRow("order by an expression")
        << QStringList{select, from, u"ORDER BY LENGTH(NAME), CLIENT_ID"_s} << 1 << u"NAME"_s
        << QVariant(u"Я"_s) << true;
}

// The list after a save from the editor against the same statement read again.
void TstExtQuery::savedRecordShowsAsReadAgain() {
    QFETCH(QStringList, sql);
    QFETCH(int, clientId);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, textOrder);
    TestDatabase db;
    db.createCommonTables();
    db.exec(u"INSERT INTO CLIENT VALUES (1, 'Альфа', '7701', NULL, TRUE), "
            "(2, 'Бета', '7702', '770201001', FALSE), (3, 'Гамма', '7703', NULL, TRUE), "
            "(4, 'Бета', '7704', '770401001', TRUE), (5, 'Дельта', '7705', NULL, FALSE), "
            "(6, 'Альфа', '7706', NULL, NULL), (7, 'Ёж', '7707', '770701001', TRUE), "
            "(8, 'Жук', '7708', NULL, FALSE)"_s);
    db.exec(u"INSERT INTO LastKey VALUES ('CLIENT_ID', '8')"_s);
    FieldDef card = def(u"CARD"_s, FieldType::Text, 200);
    card.kind = FieldKind::Calculated;
    const FieldDefs defs{
        def(u"CLIENT_ID"_s, FieldType::Int32), def(u"NAME"_s, FieldType::Text, 160),
        def(u"INN"_s, FieldType::Text, 12),    def(u"KPP"_s, FieldType::Text, 9),
        def(u"CANPAY"_s, FieldType::Bool),     card};
    const auto makeList = [&](TADOExtQuery &list) {
        list.setConnection(&db.connection());
        list.setFieldDefs(defs);
        list.setSQL(sql);
        list.setExtKeyFields(u"CLIENT_ID"_s);
        list.OnCalcFields = [](TDataSet &d) {
            d.fieldByName(u"CARD"_s).setValue(d.fieldByName(u"NAME"_s).asString() + u" ИНН "_s +
                                              d.fieldByName(u"INN"_s).asString());
        };
    };
    TADOExtQuery list;
    makeList(list);
    list.open();
    int listOpens = 0;
    list.AfterOpen = [&listOpens](TDataSet &) {
        ++listOpens;
    };
    list.setRecNo(4); // the grid's current record is not the one edited

    TADODataModule module(db.connection());
    TADOExtQuery &editor = module.MainQuery();
    editor.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    editor.setExtAutoKeyField(u"CLIENT_ID"_s);
    editor.setExtKeyFields(u"CLIENT_ID"_s);
    module.setListDataSet(&list);
    editor.ParseSQL();
    editor.setExtWhere(clientId == 0 ? u"CLIENT_ID IS NULL"_s : u"CLIENT_ID=%1"_s.arg(clientId));
    editor.BuildSQL();
    editor.open();
    if (clientId == 0) {
        editor.append();
        editor.fieldByName(u"NAME"_s).setValue(u"Вега"_s);
        editor.fieldByName(u"INN"_s).setValue(u"7709"_s);
        editor.fieldByName(u"CANPAY"_s).setValue(true);
    } else {
        editor.edit();
    }
    editor.fieldByName(field).setValue(value);
    editor.post();
    const qint64 saved = editor.fieldByName(u"CLIENT_ID"_s).asInteger();

    TADOExtQuery again;
    makeList(again);
    again.open();
    if (!again.locate(u"CLIENT_ID"_s, saved))
        again.first();
    QCOMPARE(list.recordCount(), again.recordCount());
    QCOMPARE(list.recNo(), again.recNo());
    for (int row = 0; row < again.recordCount(); ++row) {
        for (int f = 0; f < again.fieldCount(); ++f)
            QCOMPARE(list.cellValue(row, f), again.cellValue(row, f));
    }
    for (int f = 0; f < again.fieldCount(); ++f)
        QCOMPARE(list.fields()[f]->value(), again.fields()[f]->value());
    const bool readAgain = sql.join(u' ').contains(u"LENGTH"_s) ||
                           (textOrder && db.connection().dialect().engine() != SqlEngine::SQLite);
    QCOMPARE(listOpens, readAgain ? 1 : 0);
}

void TstExtQuery::nextKeyOfTheMainModule() {
    TADOMainDataModule module;
    TestDatabase db;
    fillClients(db);
    module.Connection().open(db.settings());
    module.setDatabasePath(db.path());
    TADOExtQuery q;
    q.setConnection(&module.Connection());
    q.setSQL({u"SELECT *"_s, u"FROM CLIENT"_s});
    q.open(); // NextKey puts a browsing data set into edit and always draws
    module.NextKey(q.fieldByName(u"KPP"_s));
    QCOMPARE(q.state(), DataSetState::Edit);
    QCOMPARE(q.fieldByName(u"KPP"_s).asString(), u"1"_s);
    QCOMPARE(lastKey(db, u"KPP"_s), u"1"_s);
}

QTEST_GUILESS_MAIN(TstExtQuery)
#include "tst_extquery.moc"
