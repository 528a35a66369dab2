#pragma once

#include "framework/data/connection.h"

#include <QString>

// The engine a test program runs on. By default every storage test works on SQLite
// files; when ORVEX_TEST_PG names the socket folder of the private PostgreSQL cluster
// that the suite starts (scripts/pgcluster), the same cases run on that server. A
// program asked to run on a server that is not there exits with code 77, which the
// suite reports as skipped.
bool TestOnPostgres();

// A new empty database of its own on the test cluster, dropped when the object goes.
class TestServerDatabase {
public:
    TestServerDatabase();
    ~TestServerDatabase();
    TestServerDatabase(const TestServerDatabase &) = delete;
    TestServerDatabase &operator=(const TestServerDatabase &) = delete;

    QString name() const { return m_name; }
    ConnectionSettings settings() const;

private:
    QString m_name;
};

// The settings of the test cluster's database `name`.
ConnectionSettings TestServerSettings(const QString &name);
