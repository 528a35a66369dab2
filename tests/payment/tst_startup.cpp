#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/paramstore.h"
#include "framework/data/schemadef.h"
#include "framework/data/workplace.h"
#include "payment/orvexmaindata.h"
#include "payment/schema.h"
#include "payment/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList connectingStatus = {u"Соединение с базой данных"_s};
const QStringList referenceStatuses = {
    u"Открытие таблицы констант"_s,
    u"Открытие справочника ОКАТО"_s,
    u"Открытие справочника бюджетной классификации"_s,
    u"Открытие справочника статусов налогового агента"_s,
    u"Открытие справочника оснований налогового платежа"_s,
    u"Открытие справочника типов налогового платежа"_s,
    u"Открытие справочника налоговых периодов"_s,
    u"Открытие справочника типов населенных пунктов"_s,
    u"Открытие справочника очередностей платежа"_s,
    u"Открытие справочника участников платежей"_s,
    u"Открытие справочника видов операций"_s,
    u"Открытие справочника банков"_s,
};
const QStringList finishStatuses = {u"Завершение загрузки"_s, u"Загрузка завершена"_s};

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files);
}

// Runs a statement on a data file outside the program, as another tool would.
void execOn(const QString &path, const QString &sql) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    connection.exec(sql);
}

int countOn(const QString &path, const QString &sql) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    QSqlQuery query = connection.exec(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

// Writes the data path parameter into the settings file of the workplace.
void setDataPath(const Workplace &workplace, const QString &path) {
    TADOConnection settings;
    OpenSettingsDatabase(settings, workplace);
    ParamStore(settings).SaveParam(DataPathParam(), path);
}

// A data file as the first delivered version of the program made it, with its rows.
void makeVersionOneFile(const QString &path) {
    CreateDatabaseFile(path, [](TADOConnection &created) {
        RunSqlScript(created, ReadTextFile(QStringLiteral(ORVEX_TEST_DATA "/orvex-v1.sql")));
    });
}

// Every row of every table of the file as text, the columns as the file has them now.
QMap<QString, QStringList> rowsOf(const QString &path, const QMap<QString, QStringList> &columns) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    QMap<QString, QStringList> rows;
    for (auto table = columns.begin(); table != columns.end(); ++table) {
        const QString list = table.value().join(u", "_s);
        QSqlQuery query =
            connection.exec(u"SELECT %1 FROM %2 ORDER BY %1"_s.arg(list, table.key()));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < table.value().size(); ++i)
                values << (query.isNull(i) ? u"NULL"_s : query.value(i).toString());
            rows[table.key()] << values.join(u'|');
        }
    }
    return rows;
}

QMap<QString, QStringList> columnsOf(const QString &path) {
    TADOConnection connection;
    ConnectionSettings settings;
    settings.databasePath = path;
    connection.open(settings);
    QMap<QString, QStringList> columns;
    for (const TableDef &table : OrvexSchema().tables())
        if (connection.hasTable(table.name))
            columns[table.name] = connection.columns(table.name);
    return columns;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void freshWorkplaceOpensFromNothing();
    void existingWorkplaceOpensUnchanged();
    void missingSettingsFileBesideExistingData();
    void blankAccountsAreClearedLast();
    void dataPathFailures_data();
    void dataPathFailures();
    void oldDataFileIsUpgradedKeepingEveryRow();
    void versionTwoFileGainsDocumentStates();
    void upgradeRefusals_data();
    void upgradeRefusals();
    void failingReferenceQueryStopsTheSequence();
    void queriesCarryTheirDesign();
    void stepsRunOneByOne();
    void dataConnectionFromParameters_data();
    void dataConnectionFromParameters();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QStringList statuses;
    StartupStatus record = [this](const QString &text) {
        statuses.append(text);
    };
};

void TestStartup::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    statuses.clear();
}

void TestStartup::freshWorkplaceOpensFromNothing() {
    OrvexWorkplace opened = OpenOrvexWorkplace(dir->path(), record);
    QCOMPARE(statuses, connectingStatus + referenceStatuses + finishStatuses);

    const Workplace &workplace = *opened.workplace;
    QStringList expected = {QFileInfo(workplace.settingsPath()).fileName(), u"Orvex.dat"_s};
    expected.sort();
    QCOMPARE(filesIn(dir->path()), expected);
    TOrvexMainData &data = *opened.data;
    QCOMPARE(data.DatabasePath(), workplace.filePath(u"Orvex.dat"_s));
    QVERIFY(data.qrConst.active());
    QCOMPARE(data.qrConst.recordCount(), 1);
    QCOMPARE(data.qrConst.fieldByName(u"CONST_ID"_s).asInteger(), 1);
    QCOMPARE(data.qrConst.fieldByName(u"BANKPLACEDEVIDER"_s).asString(), u", "_s);
    QVERIFY(data.qrTaxPeriod.locate(u"CODE"_s, u"МС"_s));
    QCOMPARE(data.qrTaxPeriod.fieldByName(u"MASK"_s).asString(), u"МС.00.0000;1;_"_s);
    QCOMPARE(data.qrTNP.recordCount(), 7);
    QCOMPARE(data.qrVO.fieldByName(u"CODE"_s).displayLabel(), u"Код"_s);
    QVERIFY(data.qrBank.active());
    QCOMPARE(data.qrBank.recordCount(), 0);
    // Opened later by their first user.
    for (TADOExtQuery *later : {&data.qrVP, &data.qrClient, &data.qrAccount, &data.qrFullAcc,
                                &data.qrFullClient, &data.qrLastNum})
        QVERIFY2(!later->active(), qPrintable(later->objectName()));
    // Nothing about the path was written: the default stays a default.
    QVERIFY(!opened.params->find(DataPathParam()).found);
}

void TestStartup::existingWorkplaceOpensUnchanged() {
    QString settingsPath, dataPath;
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(dir->path());
        opened.params->SaveParam(u"PercentNDS"_s, u"22"_s);
        settingsPath = opened.workplace->settingsPath();
        dataPath = opened.data->DatabasePath();
    }
    execOn(dataPath,
           u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN) VALUES (5, 'Клиент', '7707083893')"_s);
    const QByteArray settingsBefore = readAll(settingsPath);
    const QByteArray dataBefore = readAll(dataPath);
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(dir->path(), record);
        QCOMPARE(statuses, connectingStatus + referenceStatuses + finishStatuses);
        QCOMPARE(opened.params->LoadStrParam(u"PercentNDS"_s, u"20"_s), u"22"_s);
        OpenIfClosed(opened.data->qrClient);
        QCOMPARE(opened.data->qrClient.recordCount(), 1);
    }
    QCOMPARE(readAll(settingsPath), settingsBefore);
    QCOMPARE(readAll(dataPath), dataBefore);
}

void TestStartup::missingSettingsFileBesideExistingData() {
    const Workplace workplace(dir->path());
    CreateDatabaseFile(workplace.filePath(u"Orvex.dat"_s), &CreateOrvexDatabase);
    execOn(workplace.filePath(u"Orvex.dat"_s),
           u"UPDATE CONST SET NDS0 = 'Без налога (НДС)' WHERE CONST_ID = 1"_s);
    const QByteArray dataBefore = readAll(workplace.filePath(u"Orvex.dat"_s));
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(dir->path());
        QVERIFY(QFileInfo::exists(workplace.settingsPath()));
        QCOMPARE(opened.data->qrConst.fieldByName(u"NDS0"_s).asString(), u"Без налога (НДС)"_s);
    }
    QCOMPARE(readAll(workplace.filePath(u"Orvex.dat"_s)), dataBefore);
}

void TestStartup::blankAccountsAreClearedLast() {
    const Workplace workplace(dir->path());
    const QString path = workplace.filePath(u"Orvex.dat"_s);
    CreateDatabaseFile(path, &CreateOrvexDatabase);
    execOn(path, u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES "
                 "(1, 1, NULL, NULL), (2, 1, '40702810938120061991', NULL), "
                 "(3, 1, NULL, '044525225'), (4, 2, NULL, NULL), "
                 // erased texts are as blank as nulls; a space is not erased
                 "(5, 2, '', ''), (6, 2, '', NULL), (7, 2, ' ', '')"_s);
    OrvexWorkplace opened = OpenOrvexWorkplace(dir->path());
    QSqlQuery query =
        opened.data->Connection().exec(u"SELECT ACCOUNT_ID FROM ACCOUNT ORDER BY 1"_s);
    QList<int> left;
    while (query.next())
        left.append(query.value(0).toInt());
    QCOMPARE(left, (QList<int>{2, 3, 7}));
}

void TestStartup::dataPathFailures_data() {
    QTest::addColumn<QString>("storedPath"); // relative to the folder; "<empty>" for ""
    QTest::addColumn<QByteArray>("content"); // written at that path first unless empty
    QTest::addColumn<QString>("named");
    QTest::newRow("stored empty path wins and fails")
        << u"<empty>"_s << QByteArray() << u"не задан"_s;
    QTest::newRow("missing file elsewhere is not created")
        << u"elsewhere/Data.dat"_s << QByteArray() << u"Data.dat"_s;
    QTest::newRow("file that is not a database")
        << u"Orvex.dat"_s << QByteArray("Платежи за декабрь\n") << u"Orvex.dat"_s;
}

void TestStartup::dataPathFailures() {
    QFETCH(QString, storedPath);
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    const Workplace workplace(dir->path());
    QDir(dir->path()).mkpath(u"elsewhere"_s);
    const QString path = storedPath == u"<empty>"_s ? QString() : workplace.filePath(storedPath);
    setDataPath(workplace, path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QStringList before = filesIn(dir->path()) + filesIn(dir->filePath(u"elsewhere"_s));
    try {
        OpenOrvexWorkplace(dir->path(), record);
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
    // The status window keeps the connection text; nothing after it ran.
    QCOMPARE(statuses, connectingStatus);
    QCOMPARE(filesIn(dir->path()) + filesIn(dir->filePath(u"elsewhere"_s)), before);
    if (!content.isEmpty())
        QCOMPARE(readAll(path), content);
}

void TestStartup::oldDataFileIsUpgradedKeepingEveryRow() {
    const Workplace workplace(dir->path());
    const QString path = workplace.filePath(u"Orvex.dat"_s);
    makeVersionOneFile(path);
    const QMap<QString, QStringList> oldColumns = columnsOf(path);
    QVERIFY(!oldColumns.contains(u"DBVERSION"_s));
    const QMap<QString, QStringList> before = rowsOf(path, oldColumns);
    QCOMPARE(before.value(u"RKCDOF"_s).size(), 2);
    QCOMPARE(before.value(u"BNKSEEK"_s).size(), 2);
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(dir->path(), record);
        QCOMPARE(statuses, connectingStatus + referenceStatuses + finishStatuses);
        TADOConnection &connection = opened.data->Connection();
        QCOMPARE(StoredSchemaVersion(connection, OrvexSchema()), OrvexSchema().version());
        QVERIFY(connection.columns(u"RKCDOF"_s).contains(u"UIN"_s));
        QVERIFY(connection.columns(u"BNKSEEK"_s).contains(u"URRS"_s));
        // The directory's columns are widened in the file itself, its index kept.
        QSqlQuery table = connection.exec(
            u"SELECT sql FROM sqlite_master WHERE name = 'BNKSEEK' OR name = 'BNKSEEK_NEWNUM'"_s);
        QStringList definitions;
        while (table.next())
            definitions << table.value(0).toString();
        QCOMPARE(definitions.size(), 2);
        for (const QString &column :
             {u"VKEY VARCHAR(9)"_s, u"PZN VARCHAR(3)"_s, u"TNP VARCHAR(2)"_s, u"ADR VARCHAR(160)"_s,
              u"NAMEP VARCHAR(160)"_s})
            QVERIFY2(definitions.join(u' ').contains(column), qPrintable(definitions.join(u' ')));
        // The views read the rebuilt table.
        OpenIfClosed(opened.data->qrFullAcc);
        QCOMPARE(opened.data->qrFullAcc.recordCount(), 2);
        QVERIFY(opened.data->qrFullAcc.locate(u"BIC"_s, u"044525225"_s));
        QCOMPARE(opened.data->qrFullAcc.fieldByName(u"KSNP"_s).asString(),
                 u"30101810400000000225"_s);
        QCOMPARE(opened.data->BankNamePlace(u"044525225"_s).bank, u"ПАО СБЕРБАНК, г. МОСКВА"_s);
    }
    // Every row of the old file is there with every old value, the new column empty.
    QCOMPARE(rowsOf(path, oldColumns), before);
    QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM RKCDOF WHERE UIN IS NULL"_s), 2);
    QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM BNKSEEK WHERE URRS IS NULL"_s), 2);
    // The next start finds the file current and leaves it as it is.
    const QByteArray upgraded = readAll(path);
    OpenOrvexWorkplace(dir->path());
    QCOMPARE(readAll(path), upgraded);
}

// A file of version 2 (the payment identifier and the XML directory) gains the
// documents' state and the bank statements, every row kept.
void TestStartup::versionTwoFileGainsDocumentStates() {
    const Workplace workplace(dir->path());
    const QString path = workplace.filePath(u"Orvex.dat"_s);
    makeVersionOneFile(path);
    for (const QString &sql : {u"ALTER TABLE RKCDOF ADD COLUMN UIN VARCHAR(25)"_s,
                               u"UPDATE RKCDOF SET UIN='18810000000000000001' WHERE ORVEX_ID=1"_s,
                               u"CREATE TABLE DBVERSION (VERSION INTEGER, PRIMARY KEY (VERSION))"_s,
                               u"INSERT INTO DBVERSION (VERSION) VALUES (2)"_s})
        execOn(path, sql);
    QMap<QString, QStringList> oldColumns = columnsOf(path);
    oldColumns.remove(u"DBVERSION"_s); // the one row that changes
    const QMap<QString, QStringList> before = rowsOf(path, oldColumns);
    {
        OrvexWorkplace opened = OpenOrvexWorkplace(dir->path(), record);
        TADOConnection &connection = opened.data->Connection();
        QCOMPARE(StoredSchemaVersion(connection, OrvexSchema()), OrvexSchema().version());
        QCOMPARE(connection.columns(u"RKCDOF"_s).mid(oldColumns.value(u"RKCDOF"_s).size()),
                 (QStringList{u"SOST"_s, u"D_SOST"_s}));
        // The new tables as the description has them, with their indexes, and the index the
        // matching of a statement reads.
        for (const QString &table : {u"BANKSTMT"_s, u"BANKSTMTDOC"_s}) {
            QStringList declared;
            for (const FieldDef &def : OrvexSchema().find(table)->dataColumns())
                declared << def.name;
            QCOMPARE(connection.columns(table), declared);
        }
        QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND "
                               u"name IN ('BANKSTMT_ACCOUNT', 'BANKSTMTDOC_STMT', "
                               u"'BANKSTMTDOC_KEY', 'RKCDOF_NUMBER_DATE')"_s),
                 4);
    }
    QCOMPARE(rowsOf(path, oldColumns), before);
    QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM RKCDOF WHERE SOST IS NULL AND D_SOST IS NULL"_s),
             2);
    QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM RKCDOF WHERE UIN='18810000000000000001'"_s), 1);
}

void TestStartup::upgradeRefusals_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    // A later program recorded its version: this one must not guess at the file.
    QTest::newRow("file of a newer program")
        << u"UPDATE DBVERSION SET VERSION = 99"_s << u"более новой версией программы"_s;
    // A step that fails midway undoes the steps before it.
    QTest::newRow("failing upgrade step")
        << u"ALTER TABLE RKCDOF ADD COLUMN UIN VARCHAR(25)"_s << u"с версии 1 до версии"_s;
}

void TestStartup::upgradeRefusals() {
    QFETCH(QString, change);
    QFETCH(QString, named);
    const Workplace workplace(dir->path());
    const QString path = workplace.filePath(u"Orvex.dat"_s);
    if (change.startsWith(u"UPDATE"_s))
        CreateDatabaseFile(path, &CreateOrvexDatabase);
    else
        makeVersionOneFile(path);
    execOn(path, change);
    const QByteArray before = readAll(path);
    try {
        OpenOrvexWorkplace(dir->path(), record);
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"Файл не изменен"_s, Qt::CaseInsensitive),
                 qPrintable(error.message()));
    }
    QCOMPARE(statuses, connectingStatus);
    QCOMPARE(readAll(path), before);
}

void TestStartup::failingReferenceQueryStopsTheSequence() {
    const Workplace workplace(dir->path());
    const QString path = workplace.filePath(u"Orvex.dat"_s);
    CreateDatabaseFile(path, &CreateOrvexDatabase);
    execOn(path, u"DROP TABLE TAXBASE"_s);
    execOn(path, u"INSERT INTO ACCOUNT (ACCOUNT_ID) VALUES (1)"_s);

    TADOConnection settings;
    OpenSettingsDatabase(settings, workplace);
    ParamStore params(settings);
    TOrvexMainData data;
    OpenOrvexDataDatabase(data, ReadDataPath(params, workplace), workplace, record);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, OpenReferenceQueries(data, record));
    QCOMPARE(statuses, connectingStatus + referenceStatuses.mid(0, 5));
    QVERIFY(data.qrTaxStatus.active());
    QVERIFY(!data.qrTaxBase.active());
    for (TADOExtQuery *skipped : {&data.qrTaxType, &data.qrTaxPeriod, &data.qrTNP, &data.qrPayOrd,
                                  &data.qrParticipiant, &data.qrVO, &data.qrBank})
        QVERIFY2(!skipped->active(), qPrintable(skipped->objectName()));
    // The blank account survives: the clean-up comes after the reference lists.
    data.Connection().close();
    QCOMPARE(countOn(path, u"SELECT COUNT(*) FROM ACCOUNT"_s), 1);
}

void TestStartup::queriesCarryTheirDesign() {
    OrvexWorkplace opened = OpenOrvexWorkplace(dir->path());
    TOrvexMainData &data = *opened.data;
    QCOMPARE(data.objectName(), u"OrvexMainData"_s);
    QCOMPARE(data.qrFullClient.SQL(), (QStringList{u"SELECT *"_s, u"FROM FULLCLIENT"_s}));
    QCOMPARE(data.qrFullClient.ExtKeyFields(), u"ACCOUNT_ID;CLIENT_ID"_s);
    QCOMPARE(data.qrFullClient.ExtAutoKeyField(), u"ACCOUNT_ID"_s);
    QVERIFY(data.qrFullClient.isReadOnly());
    QCOMPARE(data.qrClient.ExtAutoKeyField(), u"CLIENT_ID"_s);
    QCOMPARE(data.qrTaxType.SQL(), (QStringList{u"SELECT *"_s, u"FROM TAXPAYMENT"_s}));
    QCOMPARE(data.qrLastNum.SQL(),
             (QStringList{u"SELECT MAX(ND)+1 as LASTNUM"_s, u"FROM RKCDOF"_s}));
    QVERIFY(data.qrBank.fieldDefs().isEmpty());
    QVERIFY(data.qrAccount.fieldDefs().isEmpty());
    QCOMPARE(data.dsTaxPeriod.dataSet(), &data.qrTaxPeriod);
    QCOMPARE(data.dsVO.objectName(), u"dsVO"_s);

    // The account views compute the bank text and look up the settlement type.
    data.Connection().exec(u"INSERT INTO BNKSEEK (VKEY, NEWNUM, NAMEP, KSNP, TNP, NNP) VALUES "
                           "('1', '044525225', 'ПАО СБЕРБАНК', '30101810400000000225', '1', "
                           "'МОСКВА')"_s);
    data.Connection().exec(u"INSERT INTO CLIENT (CLIENT_ID, NAME, INN) VALUES (1, 'А', '1'), "
                           "(2, 'Б', '2')"_s);
    data.Connection().exec(u"INSERT INTO ACCOUNT (ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC) VALUES "
                           "(1, 1, '40702810938120061991', '044525225')"_s);
    OpenIfClosed(data.qrFullClient);
    QCOMPARE(data.qrFullClient.recordCount(), 2);
    QVERIFY(data.qrFullClient.locate(u"CLIENT_ID"_s, 1));
    QCOMPARE(data.qrFullClient.fieldByName(u"NP"_s).asString(), u"г."_s);
    QCOMPARE(data.qrFullClient.fieldByName(u"NAME"_s).displayLabel(), u"Наименование"_s);
    QVERIFY_THROWS_EXCEPTION(OrvexError, data.qrFullClient.edit());
}

void TestStartup::stepsRunOneByOne() {
    // As the main window runs them: each step on its own, the help file set in between.
    const Workplace workplace(dir->path());
    TADOConnection settings;
    OpenSettingsDatabase(settings, workplace);
    ParamStore params(settings);
    TOrvexMainData data;
    OpenOrvexDataDatabase(data, ReadDataPath(params, workplace), workplace, record);
    data.qrCBC.open(); // already open: stays as it is
    OpenReferenceQueries(data, record);
    bool helpSet = false;
    FinishLoading(data, record, [&] {
        helpSet = true;
        QCOMPARE(statuses.last(), u"Завершение загрузки"_s);
    });
    QVERIFY(helpSet);
    QCOMPARE(statuses, connectingStatus + referenceStatuses + finishStatuses);
}

void TestStartup::dataConnectionFromParameters_data() {
    QTest::addColumn<QStringList>("params"); // "Key=Value" of the Connection parameters
    // QSQLITE|path, or QPSQL|host|port|database|user|service ("%1": the workplace folder)
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error"); // the message when refused
    QTest::newRow("no parameters")
        << QStringList() << QStringList{u"QSQLITE"_s, u"%1Orvex.dat"_s} << QString();
    QTest::newRow("file driver in lower case")
        << QStringList{u"Driver=qsqlite"_s, u"DBQ=/srv/Orvex.dat"_s, u"Host=pg"_s}
        << QStringList{u"QSQLITE"_s, u"/srv/Orvex.dat"_s} << QString();
    QTest::newRow("server") << QStringList{u"Driver=QPSQL"_s, u"Host=pg.office.local"_s,
                                           u"Port=5433"_s,    u"Database=orvex"_s,
                                           u"User=buh1"_s,    u"DBQ=/srv/Orvex.dat"_s}
                            << QStringList{u"QPSQL"_s, u"pg.office.local"_s,
                                           u"5433"_s,  u"orvex"_s,
                                           u"buh1"_s,  {}}
                            << QString();
    QTest::newRow("server by a service")
        << QStringList{u"Driver=QPSQL"_s, u"Service=office"_s}
        << QStringList{u"QPSQL"_s, {}, u"0"_s, {}, {}, u"office"_s} << QString();
    QTest::newRow("server without a database")
        << QStringList{u"Driver=QPSQL"_s, u"Host=pg"_s} << QStringList()
        << u"Не указано имя базы данных на сервере PostgreSQL (параметр Connection.Database)."_s;
    QTest::newRow("port not a number")
        << QStringList{u"Driver=QPSQL"_s, u"Database=orvex"_s, u"Port=пять"_s} << QStringList()
        << u"'пять' не является целым числом (параметр Connection.Port)"_s;
    QTest::newRow("another driver")
        << QStringList{u"Driver=QODBC"_s, u"Database=orvex"_s} << QStringList()
        << u"Драйвер базы данных «QODBC» в параметре Connection.Driver не поддерживается: "
           u"укажите QSQLITE (файл) или QPSQL (сервер PostgreSQL)."_s;
}

void TestStartup::dataConnectionFromParameters() {
    QFETCH(QStringList, params);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    const Workplace workplace(dir->path());
    TADOConnection settings;
    OpenSettingsDatabase(settings, workplace);
    ParamStore store(settings);
    for (const QString &param : params)
        store.SaveParam(u"Connection."_s + param.section(u'=', 0, 0), param.section(u'=', 1));
    try {
        const ConnectionSettings read = ReadDataConnection(store, workplace);
        QVERIFY2(error.isEmpty(), "read");
        const QStringList actual =
            read.driver == u"QSQLITE"_s
                ? QStringList{read.driver, read.databasePath}
                : QStringList{read.driver,       read.hostName, QString::number(read.port),
                              read.databaseName, read.userName, read.serviceName};
        QCOMPARE(actual, expected.replaceInStrings(u"%1"_s, workplace.folder()));
    } catch (const OrvexError &failure) {
        QCOMPARE(failure.message(), error);
    }
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
