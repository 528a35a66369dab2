#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/editmask.h"
#include "framework/data/schemadef.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::StringLiterals;

// The schema description, the script runner and the one translation of edit masks.
class TestSchemaDef : public QObject {
    Q_OBJECT

private slots:
    void editMaskTranslation_data();
    void editMaskTranslation();
    void editMaskOptions();

    void scriptSplitsOutsideQuotes();

    void describedTablesCreateAndDeclare();
    void brokenDescriptionsFail_data();
    void brokenDescriptionsFail();
    void upgradesRunInOrder();
    void upgradeTakesOnlyWhatIsMissing();
    void versionRaisedMeanwhileIsRefused();
};

void TestSchemaDef::editMaskTranslation_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("qt");
    QTest::newRow("date") << u"!99/99/0000;1;_"_s << u"00/00/9999;_"_s;
    QTest::newRow("monthly period") << u"МС.00.0000;1;_"_s << u"МС.99.9999;_"_s;
    QTest::newRow("escaped zeros") << u"ГД.\\0\\0.0000;1;_"_s << u"ГД.\\0\\0.9999;_"_s;
    QTest::newRow("letters and any") << u"LlAaCc"_s << u"AaNnXx;_"_s;
    QTest::newRow("case switches") << u">L<l<>L"_s << u">A<a!A;_"_s;
    QTest::newRow("Qt command letters as literals") << u"\\9XDhb"_s << u"\\9\\X\\D\\h\\b;_"_s;
    QTest::newRow("other blank") << u"000;0;*"_s << u"999;*"_s;
    QTest::newRow("time") << u"!90:00;1;_"_s << u"09:99;_"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestSchemaDef::editMaskTranslation() {
    QFETCH(QString, mask);
    QFETCH(QString, qt);
    QCOMPARE(qtInputMask(mask), qt);
}

void TestSchemaDef::editMaskOptions() {
    QCOMPARE(translateEditMask(u"000;0;*"_s).saveLiterals, false);
    QCOMPARE(translateEditMask(u"000;0;*"_s).blank, u'*');
    QCOMPARE(translateEditMask(u"000"_s).saveLiterals, true);
    QCOMPARE(translateEditMask(u"!99/99/0000;1;_"_s, u'.').inputMask, u"00.00.9999;_"_s);
}

void TestSchemaDef::scriptSplitsOutsideQuotes() {
    const QString script = u"-- a comment; with a semicolon\n"
                           "INSERT INTO T VALUES ('a;b', 'it''s -- not a comment');\n"
                           "\n"
                           "INSERT INTO T VALUES (\"x;y\"); -- trailing\n"
                           "INSERT INTO T VALUES (2)"_s;
    QCOMPARE(SplitSqlScript(script),
             (QStringList{u"INSERT INTO T VALUES ('a;b', 'it''s -- not a comment')"_s,
                          u"INSERT INTO T VALUES (\"x;y\")"_s, u"INSERT INTO T VALUES (2)"_s}));
    QCOMPARE(SplitSqlScript(u"  ;\n-- only a comment\n"_s), QStringList());
}

void TestSchemaDef::describedTablesCreateAndDeclare() {
    const QByteArray json = R"({
      "tables": [
        {"name": "PARTY", "primaryKey": ["ID"], "autoKey": "ID", "columns": [
          {"name": "ID", "type": "int32", "label": "Код"},
          {"name": "NAME", "type": "text", "size": 160, "label": "Наименование"},
          {"name": "CODE", "type": "text"},
          {"name": "DD", "type": "date", "format": "dd/mm/yyyy", "mask": "!99/99/0000;1;_"},
          {"name": "SUM", "type": "float", "format": "# ### ### ##0.00", "editFormat": "#.##"},
          {"name": "SHORT", "type": "text", "size": 30, "kind": "calculated"},
          {"name": "DATA", "type": "blob"}]}
      ],
      "views": [
        {"name": "PARTYVIEW", "select": ["SELECT ID, NAME", "FROM PARTY"], "columns": [
          {"name": "ID", "type": "int32"}, {"name": "NAME", "type": "text", "size": 160},
          {"name": "TYPE", "type": "text", "size": 10, "kind": "lookup", "keyFields": "ID",
           "lookupDataSet": "qrType", "lookupKeyFields": "TYPE_ID", "lookupResultField": "NAME"}]}
      ],
      "indexes": [{"name": "PARTY_CODE", "table": "PARTY", "columns": ["CODE", "DD"]}]
    })";
    const SchemaDefinition schema = SchemaDefinition::fromJson(json, u"test"_s);

    const FieldDefs party = schema.fieldDefs(u"party"_s);
    QCOMPARE(party.size(), 7);
    QCOMPARE(party[1].displayLabel, u"Наименование"_s);
    QCOMPARE(party[1].size, 160);
    QCOMPARE(party[2].size, 20); // a text without a size
    QCOMPARE(party[3].type, FieldType::Date);
    QCOMPARE(party[3].editMask, u"!99/99/0000;1;_"_s);
    QCOMPARE(party[4].editFormat, u"#.##"_s);
    QCOMPARE(party[5].kind, FieldKind::Calculated);
    QCOMPARE(schema.find(u"PARTY"_s)->autoKey, u"ID"_s);
    const FieldDef lookup = schema.fieldDefs(u"PARTYVIEW"_s)[2];
    QCOMPARE(lookup.kind, FieldKind::Lookup);
    QCOMPARE(lookup.lookupDataSet, u"qrType"_s);
    QVERIFY_THROWS_EXCEPTION(OrvexError, schema.fieldDefs(u"NOSUCH"_s));

    QTemporaryDir dir;
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = dir.filePath(u"t.dat"_s);
    settings.createIfMissing = true;
    connection.open(settings);
    for (const QString &statement : schema.createStatements(connection.dialect()))
        connection.exec(statement);
    QCOMPARE(connection.columns(u"PARTY"_s),
             (QStringList{u"ID"_s, u"NAME"_s, u"CODE"_s, u"DD"_s, u"SUM"_s, u"DATA"_s}));
    QCOMPARE(connection.primaryKey(u"PARTY"_s), QStringList{u"ID"_s});
    QVERIFY(connection.isView(u"PARTYVIEW"_s));
    QSqlQuery index = connection.exec(u"SELECT name FROM pragma_index_list('PARTY')"_s);
    QStringList indexes;
    while (index.next())
        indexes.append(index.value(0).toString());
    QVERIFY2(indexes.contains(u"PARTY_CODE"_s), qPrintable(indexes.join(u' ')));
}

void TestSchemaDef::brokenDescriptionsFail_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("named");
    QTest::newRow("not JSON") << QByteArray("{") << u"test"_s;
    QTest::newRow("unknown type")
        << QByteArray(R"({"tables":[{"name":"T","columns":[{"name":"A","type":"money"}]}]})")
        << u"money"_s;
    QTest::newRow("name that is no identifier")
        << QByteArray(R"({"tables":[{"name":"T; DROP","columns":[{"name":"A","type":"int32"}]}]})")
        << u"T; DROP"_s;
    QTest::newRow("key that is no column")
        << QByteArray(
               R"({"tables":[{"name":"T","primaryKey":["B"],"columns":[{"name":"A","type":"int32"}]}]})")
        << u"T.B"_s;
    QTest::newRow("column twice")
        << QByteArray(
               R"({"tables":[{"name":"T","columns":[{"name":"A","type":"int32"},{"name":"a","type":"text"}]}]})")
        << u"T.a"_s;
    QTest::newRow("view without statement")
        << QByteArray(R"({"views":[{"name":"V","columns":[{"name":"A","type":"int32"}]}]})")
        << u"V"_s;
    const QByteArray table = R"("tables":[{"name":"T","columns":[{"name":"A","type":"int32"}]},
        {"name":"VER","columns":[{"name":"VERSION","type":"int32"}]}])";
    QTest::newRow("version without its table")
        << QByteArray("{" + table + R"(,"version":2,"upgrades":[{"to":2,"steps":[]}]})")
        << u"таблица версии"_s;
    QTest::newRow("upgrade missing")
        << QByteArray("{" + table + R"(,"version":3,"versionTable":"VER","upgrades":[{"to":2}]})")
        << u"нет обновлений до версии 3"_s;
    QTest::newRow("upgrades out of order")
        << QByteArray("{" + table +
                      R"(,"version":3,"versionTable":"VER","upgrades":[{"to":3},{"to":2}]})")
        << u"по порядку"_s;
    QTest::newRow("step of no kind")
        << QByteArray("{" + table +
                      R"(,"version":2,"versionTable":"VER","upgrades":[{"to":2,"steps":[{}]}]})")
        << u"шаг обновления до версии 2"_s;
}

void TestSchemaDef::brokenDescriptionsFail() {
    QFETCH(QByteArray, json);
    QFETCH(QString, named);
    try {
        SchemaDefinition::fromJson(json, u"test"_s);
        QFAIL("accepted");
    } catch (const OrvexError &error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
}

// A file of version 1 brought to version 3 in one call: each upgrade in its turn, the
// rows, the index and the view kept, the column types changed in the file itself.
void TestSchemaDef::upgradesRunInOrder() {
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.databasePath = dir.filePath(u"old.db"_s);
    settings.createIfMissing = true;
    TADOConnection connection;
    connection.open(settings);
    connection.exec(u"CREATE TABLE T (K INTEGER, B VARCHAR(5), PRIMARY KEY (K))"_s);
    connection.exec(u"CREATE INDEX T_B ON T (B)"_s);
    connection.exec(u"CREATE VIEW V AS SELECT K, B FROM T"_s);
    connection.exec(u"INSERT INTO T VALUES (1, 'один'), (2, NULL)"_s);

    const SchemaDefinition schema = SchemaDefinition::fromJson(R"({
        "version": 3, "versionTable": "VER",
        "tables": [
          {"name": "T", "primaryKey": ["K"], "columns": [{"name": "K", "type": "int32"},
            {"name": "B", "type": "text", "size": 50}, {"name": "C", "type": "text", "size": 3}]},
          {"name": "VER", "columns": [{"name": "VERSION", "type": "int32"}]}],
        "upgrades": [
          {"to": 2, "steps": [{"addColumn": "T", "column": {"name": "C", "type": "text", "size": 3}}]},
          {"to": 3, "steps": [{"alterColumns": "T", "columns": [{"name": "B", "type": "text", "size": 50}]},
                              {"sql": "UPDATE T SET C = 'new' WHERE K = 2"}]}]
        })",
                                                               u"test"_s);
    QCOMPARE(StoredSchemaVersion(connection, schema), 1);
    QCOMPARE(UpgradeSchema(connection, schema, u"old.db"_s), 1);
    QCOMPARE(StoredSchemaVersion(connection, schema), 3);
    QCOMPARE(UpgradeSchema(connection, schema, u"old.db"_s), 3); // nothing left to do

    QSqlQuery rows =
        connection.exec(u"SELECT V.K, V.B, T.C FROM V JOIN T ON T.K = V.K ORDER BY V.K"_s);
    QStringList seen;
    while (rows.next())
        seen << u"%1 %2 %3"_s.arg(rows.value(0).toString(), rows.value(1).toString(),
                                  rows.value(2).toString());
    QCOMPARE(seen, (QStringList{u"1 один "_s, u"2  new"_s}));
    QSqlQuery definitions =
        connection.exec(u"SELECT group_concat(sql, ' ') FROM sqlite_master WHERE tbl_name = 'T'"_s);
    QVERIFY(definitions.next());
    const QString text = definitions.value(0).toString();
    QVERIFY2(text.contains(u"VARCHAR(50)"_s) && text.contains(u"PRIMARY KEY"_s) &&
                 text.contains(u"CREATE INDEX T_B"_s),
             qPrintable(text));
    QCOMPARE(connection.primaryKey(u"T"_s), QStringList{u"K"_s});
}

namespace {

// Version 4 of a table T: C came with version 2, D with 3, its filling with 4; the view
// reads both.
const QByteArray kFourthVersion = R"({
    "version": 4, "versionTable": "VER",
    "tables": [
      {"name": "T", "primaryKey": ["K"], "columns": [{"name": "K", "type": "int32"},
        {"name": "C", "type": "text", "size": 3}, {"name": "D", "type": "text", "size": 3}]},
      {"name": "VER", "columns": [{"name": "VERSION", "type": "int32"}]}],
    "views": [
      {"name": "V", "select": ["SELECT K, C, D FROM T"], "columns": [
        {"name": "K", "type": "int32"}, {"name": "C", "type": "text", "size": 3},
        {"name": "D", "type": "text", "size": 3}]}],
    "upgrades": [
      {"to": 2, "steps": [{"addColumn": "T", "column": {"name": "C", "type": "text", "size": 3}}]},
      {"to": 3, "steps": [{"addColumn": "T", "column": {"name": "D", "type": "text", "size": 3}}]},
      {"to": 4, "steps": [{"sql": "UPDATE T SET D = 'new'"}]}]
    })";

// A file of version 2 of that table, without its view.
void makeSecondVersion(TADOConnection &connection, const QString &path) {
    ConnectionSettings settings;
    settings.databasePath = path;
    settings.createIfMissing = true;
    connection.open(settings);
    connection.exec(u"CREATE TABLE T (K INTEGER, C VARCHAR(3), PRIMARY KEY (K))"_s);
    connection.exec(u"INSERT INTO T VALUES (1, 'old')"_s);
    connection.exec(u"CREATE TABLE VER (VERSION INTEGER)"_s);
    connection.exec(u"INSERT INTO VER VALUES (2)"_s);
}

} // namespace

// A file two versions behind gets the two missing upgrades only (the second one again
// would add C twice), and a view it lacks is made, not looked for.
void TestSchemaDef::upgradeTakesOnlyWhatIsMissing() {
    QTemporaryDir dir;
    TADOConnection connection;
    makeSecondVersion(connection, dir.filePath(u"old.db"_s));
    const SchemaDefinition schema = SchemaDefinition::fromJson(kFourthVersion, u"test"_s);
    QCOMPARE(UpgradeSchema(connection, schema, u"old.db"_s), 2);
    QCOMPARE(StoredSchemaVersion(connection, schema), 4);
    QSqlQuery row = connection.exec(u"SELECT K, C, D FROM V"_s);
    QVERIFY(row.next());
    QCOMPARE(row.value(1).toString(), u"old"_s);
    QCOMPARE(row.value(2).toString(), u"new"_s);
    QVERIFY(!row.next());
}

// Another program raises the file's version while this one waits for the write lock:
// the file is refused as a newer one's, and its version is not written over.
void TestSchemaDef::versionRaisedMeanwhileIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.db"_s);
    {
        TADOConnection made;
        makeSecondVersion(made, path);
    }
    TADOConnection other;
    ConnectionSettings settings;
    settings.databasePath = path;
    other.open(settings);
    other.beginWriteTransaction();
    other.exec(u"UPDATE VER SET VERSION = 9"_s);

    QString refusal;
    std::thread upgrading([&] {
        try {
            TADOConnection connection;
            connection.open(settings);
            UpgradeSchema(connection, SchemaDefinition::fromJson(kFourthVersion, u"test"_s),
                          u"old.db"_s);
        } catch (const OrvexError &error) {
            refusal = error.message();
        }
    });
    // The upgrade has read version 2 and waits for the lock the other program holds.
    QThread::msleep(500);
    other.commit();
    upgrading.join();
    QVERIFY2(refusal.contains(u"более новой версией программы"_s), qPrintable(refusal));
    QSqlQuery version = other.exec(u"SELECT VERSION FROM VER"_s);
    QVERIFY(version.next());
    QCOMPARE(version.value(0).toInt(), 9);
    QVERIFY(!other.columns(u"T"_s).contains(u"D"_s));
}

QTEST_GUILESS_MAIN(TestSchemaDef)
#include "tst_schemadef.moc"
