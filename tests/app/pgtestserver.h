#pragma once

#include "framework/data/connection.h"

#include <QString>
#include <QTemporaryDir>

// A private PostgreSQL cluster for one test: initdb into a temporary folder, a Unix
// socket in that folder and no TCP port, stopped and removed with the object.
// PostgreSQL refuses to run as root, so under root it runs as the "postgres" system
// user that Debian's package creates. The superuser "postgres" connects without a
// password; every other role must give its password (scram-sha-256).
class PgTestServer {
public:
    PgTestServer() = default;
    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

    // Starts the cluster; on failure returns false with the reason (PostgreSQL not
    // installed, no "postgres" user, initdb or pg_ctl failed with their output).
    bool start(QString *reason);
    void stop();

    QString socketFolder() const { return m_dir.path(); }
    // A new empty database of that name, owned by owner (by "postgres" when empty).
    void createDatabase(const QString &name, const QString &owner = QString()) const;
    // A role that may log in with that password and owns the databases made for it.
    void createRole(const QString &name, const QString &password) const;
    // How the program reaches a database of the cluster (as "postgres").
    ConnectionSettings settings(const QString &database) const;
    QString url(const QString &database) const; // postgresql://postgres@/db?host=<socket>

private:
    bool run(const QString &program, const QStringList &arguments, QString *reason) const;

    QTemporaryDir m_dir{QStringLiteral("/tmp/orvex-pg-XXXXXX")};
    QString m_bin;
    bool m_started = false;
};
