#pragma once

#include "framework/data/connection.h"
#include "support/testengine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A fresh database open on a connection, with the tables a test creates through exec():
// an SQLite file in a temporary folder, or a database of its own on the test cluster
// when the program runs on PostgreSQL.
class TestDatabase {
public:
    TestDatabase();
    QString path() const { return m_path; }
    TADOConnection &connection() { return m_connection; }
    void exec(const QString &sql);
    // The first column of the first row of the statement, as text.
    QString scalar(const QString &sql);
    // Creates LastKey and a few tables the tests share:
    //   CLIENT(CLIENT_ID pk, NAME, INN, KPP, CANPAY), ACCOUNT(ACCOUNT_ID pk, CLIENT_ID, ACCOUNT,
    //   BIC), FULLACCOUNT view over ACCOUNT.
    void createCommonTables();

    // The settings that open this database again, from another connection.
    ConnectionSettings settings() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TestServerDatabase> m_server;
    TADOConnection m_connection;
};

ConnectionSettings SqliteSettings(const QString &path);
