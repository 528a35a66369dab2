#include "datafixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

ConnectionSettings SqliteSettings(const QString &path) {
    ConnectionSettings settings;
    settings.databasePath = path;
    settings.createIfMissing = true;
    return settings;
}

TestDatabase::TestDatabase() : m_path(m_dir.filePath(u"test.dat"_s)) {
    if (TestOnPostgres())
        m_server = std::make_unique<TestServerDatabase>();
    m_connection.open(settings());
}

ConnectionSettings TestDatabase::settings() const {
    return m_server ? m_server->settings() : SqliteSettings(m_path);
}

void TestDatabase::exec(const QString &sql) {
    m_connection.exec(sql);
}

QString TestDatabase::scalar(const QString &sql) {
    QSqlQuery query = m_connection.exec(sql);
    return query.next() ? query.value(0).toString() : QString();
}

void TestDatabase::createCommonTables() {
    exec(u"CREATE TABLE LastKey (KEYNAME VARCHAR(50) PRIMARY KEY, KEYVALUE VARCHAR(20))"_s);
    exec(u"CREATE TABLE CLIENT (CLIENT_ID INTEGER PRIMARY KEY, NAME VARCHAR(160) NOT NULL "
         "DEFAULT '', INN VARCHAR(12), KPP VARCHAR(9), CANPAY BOOLEAN)"_s);
    exec(u"CREATE TABLE ACCOUNT (ACCOUNT_ID INTEGER PRIMARY KEY, CLIENT_ID INTEGER, "
         "ACCOUNT VARCHAR(20), BIC VARCHAR(9))"_s);
    exec(u"CREATE VIEW FULLACCOUNT AS SELECT ACCOUNT_ID, CLIENT_ID, ACCOUNT, BIC FROM ACCOUNT"_s);
}
