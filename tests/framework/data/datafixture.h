#pragma once

#include "framework/data/connection.h"

#include <QStringList>
#include <QTemporaryDir>

// A fresh SQLite file in a temporary folder, open on a connection, with the tables a
// test creates through exec().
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

private:
    QTemporaryDir m_dir;
    QString m_path;
    TADOConnection m_connection;
};

ConnectionSettings SqliteSettings(const QString &path);
