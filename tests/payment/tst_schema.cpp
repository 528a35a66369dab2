#include "framework/data/connection.h"
#include "framework/data/editmask.h"
#include "framework/data/schemadef.h"
#include "framework/data/workplace.h"
#include "payment/schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A new data database made from the description: every declared table and view, the
// initial rows, and the views' joins.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyDeclaredColumnExists();
    void declaredFields_data();
    void declaredFields();
    void initialRows_data();
    void initialRows();
    void constantsRowAndItsKeys();
    void taxPeriodMasksTranslate_data();
    void taxPeriodMasksTranslate();
    void lookUpsHaveIndexes_data();
    void lookUpsHaveIndexes();
    void viewsJoinAccountsAndBanks();

private:
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    QTemporaryDir dir;
    TADOConnection connection;
};

void TestSchema::initTestCase() {
    QVERIFY(dir.isValid());
    CreateDatabaseFile(dir.filePath(u"Orvex.dat"_s), &CreateOrvexDatabase);
    ConnectionSettings settings;
    settings.databasePath = dir.filePath(u"Orvex.dat"_s);
    connection.open(settings);
}

void TestSchema::cleanupTestCase() {
    connection.close();
}

QVariant TestSchema::scalar(const QString &sql, const QVariantList &values) {
    QSqlQuery query = connection.exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void TestSchema::everyDeclaredColumnExists() {
    const QStringList expected = {
        u"RKCDOF"_s,       u"CLIENT"_s,     u"ACCOUNT"_s,     u"BNKSEEK"_s,   u"CONST"_s,
        u"VP"_s,           u"TNP"_s,        u"TAXSTATUS"_s,   u"CBC"_s,       u"OKATO"_s,
        u"TAXBASE"_s,      u"TAXPAYMENT"_s, u"TAXPERIOD"_s,   u"PAYDOC"_s,    u"PAYORD"_s,
        u"PARTICIPIANT"_s, u"BANKSTMT"_s,   u"BANKSTMTDOC"_s, u"DBVERSION"_s, u"LastKey"_s,
        u"FULLACCOUNT"_s,  u"FULLCLIENT"_s};
    QStringList described;
    for (const TableDef &table : OrvexSchema().tables())
        described.append(table.name);
    QCOMPARE(described, expected);
    for (const TableDef &table : OrvexSchema().tables()) {
        QStringList declared;
        for (const FieldDef &def : table.dataColumns())
            declared.append(def.name);
        QCOMPARE(connection.columns(table.name), declared);
        QCOMPARE(connection.isView(table.name), table.isView());
        if (!table.isView())
            QCOMPARE(connection.primaryKey(table.name), table.primaryKey);
    }
    QCOMPARE(connection.columns(u"RKCDOF"_s).size(), 45); // NKORSTR is computed
    QCOMPARE(StoredSchemaVersion(connection, OrvexSchema()), OrvexSchema().version());
}

void TestSchema::declaredFields_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("kind");
    const int text = int(FieldType::Text), data = int(FieldKind::Data);
    QTest::newRow("document date")
        << u"RKCDOF"_s << u"DD"_s << int(FieldType::Date) << 0 << u"Дата"_s << data;
    QTest::newRow("document number")
        << u"RKCDOF"_s << u"ND"_s << int(FieldType::Int16) << 0 << u"№ док-та"_s << data;
    QTest::newRow("budget code in documents, 20 digits")
        << u"RKCDOF"_s << u"CODBCLAS"_s << text << 20 << u"КБК"_s << data;
    QTest::newRow("budget code list, 20 digits")
        << u"CBC"_s << u"CODE"_s << text << 20 << u"Код"_s << data;
    QTest::newRow("purpose on one line") << u"RKCDOF"_s << u"NKORSTR"_s << text << 255
                                         << u"Назначение платежа"_s << int(FieldKind::Calculated);
    QTest::newRow("purpose") << u"RKCDOF"_s << u"NKOR"_s << int(FieldType::Memo) << 0
                             << u"Назначение платежа (memo)"_s << data;
    QTest::newRow("client may pay")
        << u"CLIENT"_s << u"CANPAY"_s << int(FieldType::Bool) << 0 << u"Плательщик?"_s << data;
    QTest::newRow("account without label")
        << u"ACCOUNT"_s << u"BIC"_s << text << 9 << QString() << data;
    QTest::newRow("bank text of the account view")
        << u"FULLACCOUNT"_s << u"BANK"_s << text << 160 << u"Банк"_s << int(FieldKind::Calculated);
    QTest::newRow("settlement type of the client view")
        << u"FULLCLIENT"_s << u"NP"_s << text << 20 << QString() << int(FieldKind::Lookup);
    QTest::newRow("bank name as the directory has it")
        << u"FULLCLIENT"_s << u"NAMEP"_s << text << 160 << QString() << data;
    QTest::newRow("payment identifier (field 22)")
        << u"RKCDOF"_s << u"UIN"_s << text << 25 << u"Код (УИН)"_s << data;
    QTest::newRow("mask column") << u"TAXPERIOD"_s << u"MASK"_s << text << 50 << u"Маска ввода"_s
                                 << data;
    QTest::newRow("key counter") << u"LastKey"_s << u"KEYVALUE"_s << text << 20 << QString()
                                 << data;
}

void TestSchema::declaredFields() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, label);
    QFETCH(int, kind);
    const FieldDefs defs = schemaFieldDefs(table);
    const auto def =
        std::find_if(defs.begin(), defs.end(), [&](const FieldDef &d) { return d.name == field; });
    QVERIFY(def != defs.end());
    QCOMPARE(int(def->type), type);
    QCOMPARE(def->size, size);
    QCOMPARE(def->displayLabel, label);
    QCOMPARE(int(def->kind), kind);
}

void TestSchema::initialRows_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("kinds of payment") << u"SELECT COUNT(*) FROM VP"_s << QVariant(4);
    QTest::newRow("electronic payment")
        << u"SELECT VP_ID FROM VP WHERE VP = 'электронно'"_s << QVariant(2);
    QTest::newRow("town designation")
        << u"SELECT TNP FROM TNP WHERE TNP_ID = 1"_s << QVariant(u"г."_s);
    QTest::newRow("settlement types") << u"SELECT COUNT(*) FROM TNP"_s << QVariant(7);
    QTest::newRow("tax agent") << u"SELECT NAME FROM TAXSTATUS WHERE TAXSTATUS_ID = '02'"_s
                               << QVariant(u"Налоговый агент"_s);
    QTest::newRow("long status name kept whole")
        << u"SELECT LENGTH(NAME) FROM TAXSTATUS WHERE TAXSTATUS_ID = '29'"_s << QVariant(460);
    QTest::newRow("current year basis")
        << u"SELECT NAME FROM TAXBASE WHERE CODE = 'ТП'"_s << QVariant(u"Платежи текущего года"_s);
    QTest::newRow("tax payment types") << u"SELECT COUNT(*) FROM TAXPAYMENT"_s << QVariant(11);
    QTest::newRow("payment order")
        << u"SELECT NAME FROM PAYDOC WHERE CODE = 1"_s << QVariant(u"Платежное поручение"_s);
    QTest::newRow("five priorities") << u"SELECT COUNT(*) FROM PAYORD"_s << QVariant(5);
    QTest::newRow("priority name with a semicolon")
        << u"SELECT NAME FROM PAYORD WHERE CODE = 3"_s
        << QVariant(u"Оплата труда; поручения налоговых органов"_s);
    QTest::newRow("branch of a bank")
        << u"SELECT SHORTNAME FROM PARTICIPIANT WHERE CODE = 30"_s << QVariant(u"ФБ"_s);
    QTest::newRow("code 00 of the directory") << u"SELECT NAME FROM PARTICIPIANT WHERE CODE = 0"_s
                                              << QVariant(u"Главное управление/Отделение (НБ)"_s);
    QTest::newRow("participant kinds") << u"SELECT COUNT(*) FROM PARTICIPIANT"_s << QVariant(33);
    QTest::newRow("no documents") << u"SELECT COUNT(*) FROM RKCDOF"_s << QVariant(0);
    QTest::newRow("no banks until imported") << u"SELECT COUNT(*) FROM BNKSEEK"_s << QVariant(0);
}

void TestSchema::initialRows() {
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    QCOMPARE(scalar(sql).toString(), expected.toString());
}

void TestSchema::constantsRowAndItsKeys() {
    QSqlQuery query = connection.exec(
        u"SELECT CONST_ID, NDS0, NDSNOT0, DEFAULTBIC, BANKPLACEDEVIDER, FARELECTRONICAL FROM CONST"_s);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QVERIFY(!query.value(1).toString().isEmpty());
    QVERIFY(!query.value(2).toString().isEmpty());
    QCOMPARE(query.value(3).toString().size(), 9);
    QCOMPARE(query.value(4).toString(), u", "_s);
    QCOMPARE(query.value(5).toInt(), 1);
    QVERIFY(!query.next());
    // The rows written with keys leave their counters at the last key used, so the next
    // row drawn gets a free key.
    QCOMPARE(scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME = 'CONST_ID'"_s).toString(),
             u"1"_s);
    QCOMPARE(scalar(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME = 'VP_ID'"_s).toString(),
             scalar(u"SELECT MAX(VP_ID) FROM VP"_s).toString());
}

void TestSchema::taxPeriodMasksTranslate_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("qtMask");
    QTest::newRow("monthly") << u"МС"_s << u"МС.99.9999;_"_s;
    QTest::newRow("quarterly") << u"КВ"_s << u"КВ.99.9999;_"_s;
    QTest::newRow("half-yearly") << u"ПЛ"_s << u"ПЛ.99.9999;_"_s;
    QTest::newRow("yearly, zeros literal") << u"ГД"_s << u"ГД.\\0\\0.9999;_"_s;
    QTest::newRow("date") << u"ДТ"_s << u"99.99.9999;_"_s;
    QTest::newRow("customs office") << u"ТК"_s << u"99999999;_"_s;
    QTest::newRow("no period") << u"0"_s << u"\\0;_"_s;
}

void TestSchema::taxPeriodMasksTranslate() {
    QFETCH(QString, code);
    QFETCH(QString, qtMask);
    const QString mask = scalar(u"SELECT MASK FROM TAXPERIOD WHERE CODE = ?"_s, {code}).toString();
    QCOMPARE(qtInputMask(mask), qtMask);
}

void TestSchema::lookUpsHaveIndexes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("client by INN") << u"CLIENT"_s << u"INN"_s;
    QTest::newRow("account by BIC and number") << u"ACCOUNT"_s << u"BIC,ACCOUNT"_s;
    QTest::newRow("accounts of a client") << u"ACCOUNT"_s << u"CLIENT_ID"_s;
    QTest::newRow("bank by BIC") << u"BNKSEEK"_s << u"NEWNUM"_s;
    QTest::newRow("payer's documents of a year") << u"RKCDOF"_s << u"INNMFKB,DD"_s;
}

void TestSchema::lookUpsHaveIndexes() {
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QSqlQuery indexes = connection.exec(u"SELECT name FROM pragma_index_list(?)"_s, {table});
    QStringList found;
    while (indexes.next()) {
        QSqlQuery info = connection.exec(u"SELECT name FROM pragma_index_info(?) ORDER BY seqno"_s,
                                         {indexes.value(0)});
        QStringList names;
        while (info.next())
            names.append(info.value(0).toString());
        found.append(names.join(u','));
    }
    QVERIFY2(found.contains(columns), qPrintable(found.join(u' ')));
}

void TestSchema::viewsJoinAccountsAndBanks() {
    connection.beginWriteTransaction();
    connection.exec(u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP, PZN) "
                    "VALUES ('1', '044525225', 'ПАО СБЕРБАНК', '30101810400000000225', '1', "
                    "'МОСКВА', '20')"_s);
    connection.exec(u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN) VALUES (1, 'С двумя счетами', "
                    "'7707083893'), (2, 'Без счетов', '500100732259')"_s);
    connection.exec(u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES "
                    "(1, 1, '40702810938120061991', '044525225'), "
                    "(2, 1, '40702810000000000001', '999999999')"_s);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM FULLACCOUNT"_s).toInt(), 2);
    QCOMPARE(scalar(u"SELECT NAMEP FROM FULLACCOUNT WHERE ACCOUNT_ID = 1"_s).toString(),
             u"ПАО СБЕРБАНК"_s);
    QVERIFY(scalar(u"SELECT NAMEP FROM FULLACCOUNT WHERE ACCOUNT_ID = 2"_s).isNull());
    // One row per client and account, and a client without accounts once, so that the
    // client chooser offers every client.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM FULLCLIENT"_s).toInt(), 3);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM FULLCLIENT WHERE CLIENT_ID = 2 AND ACCOUNT_ID IS NULL"_s)
                 .toInt(),
             1);
    QCOMPARE(scalar(u"SELECT KSNP FROM FULLCLIENT WHERE ACCOUNT_ID = 1"_s).toString(),
             u"30101810400000000225"_s);
    connection.rollback();
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
