#include "testengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QString ClusterFolder() {
    return qEnvironmentVariable("ORVEX_TEST_PG");
}

// Runs before the tests: a server variant without its server is skipped as a whole.
const bool serverChecked = [] {
    const QString folder = ClusterFolder();
    if (!folder.isEmpty() && !QFileInfo::exists(folder + u"/.s.PGSQL.5432"_s)) {
        std::fprintf(stderr, "SKIP: no PostgreSQL test cluster in %s\n", qPrintable(folder));
        std::_Exit(77);
    }
    return true;
}();

void OnMaintenance(const QString &sql) {
    TADOConnection maintenance;
    maintenance.open(TestServerSettings(u"postgres"_s));
    maintenance.exec(sql);
}

} // namespace

bool TestOnPostgres() {
    return serverChecked && !ClusterFolder().isEmpty();
}

ConnectionSettings TestServerSettings(const QString &name) {
    ConnectionSettings settings;
    settings.driver = u"QPSQL"_s;
    settings.hostName = ClusterFolder();
    settings.databaseName = name;
    settings.userName = u"postgres"_s;
    return settings;
}

TestServerDatabase::TestServerDatabase()
    : m_name(u"orvex_test_"_s + QUuid::createUuid().toString(QUuid::Id128)) {
    OnMaintenance(u"CREATE DATABASE "_s + m_name);
}

TestServerDatabase::~TestServerDatabase() {
    try {
        OnMaintenance(u"DROP DATABASE IF EXISTS "_s + m_name + u" WITH (FORCE)"_s);
    } catch (...) {
        // The cluster goes at the end of the run anyway.
    }
}

ConnectionSettings TestServerDatabase::settings() const {
    return TestServerSettings(m_name);
}
