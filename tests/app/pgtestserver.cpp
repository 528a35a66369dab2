#include "pgtestserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// initdb is not on the PATH of Debian's package: it lives in the version's own folder.
QString serverBinFolder() {
    const QString onPath = QStandardPaths::findExecutable(u"initdb"_s);
    if (!onPath.isEmpty())
        return QFileInfo(onPath).canonicalPath();
    QStringList versions =
        QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions) {
        const QString bin = u"/usr/lib/postgresql/%1/bin"_s.arg(version);
        if (QFileInfo(bin + u"/initdb"_s).isExecutable())
            return bin;
    }
    return {};
}

} // namespace

PgTestServer::~PgTestServer() {
    stop();
}

bool PgTestServer::run(const QString &program, const QStringList &arguments,
                       QString *reason) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0)
        process.start(u"runuser"_s,
                      QStringList{u"-u"_s, u"postgres"_s, u"--"_s, program} + arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (reason)
            *reason = u"%1 failed: %2"_s.arg(QFileInfo(program).fileName(),
                                             QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool PgTestServer::start(QString *reason) {
    m_bin = serverBinFolder();
    if (m_bin.isEmpty()) {
        *reason = u"PostgreSQL is not installed (no initdb): the server tests are skipped"_s;
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s)) {
        *reason = u"Qt's QPSQL driver is not installed: the server tests are skipped"_s;
        return false;
    }
    if (!m_dir.isValid()) {
        *reason = u"no temporary folder for the cluster"_s;
        return false;
    }
    if (geteuid() == 0) {
        const passwd *user = getpwnam("postgres");
        if (!user) {
            *reason = u"no \"postgres\" system user to run the server as"_s;
            return false;
        }
        if (chown(QFile::encodeName(m_dir.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            *reason = u"cannot hand the cluster folder to the postgres user"_s;
            return false;
        }
    }
    const QString data = m_dir.filePath(u"data"_s);
    if (!run(m_bin + u"/initdb"_s,
             {u"-D"_s, data, u"-A"_s, u"trust"_s, u"-U"_s, u"postgres"_s, u"-E"_s, u"UTF8"_s,
              u"--locale=C.UTF-8"_s, u"--no-sync"_s},
             reason))
        return false;
    QFile hba(data + u"/pg_hba.conf"_s);
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all postgres trust\nlocal all all scram-sha-256\n") < 0) {
        *reason = u"cannot write pg_hba.conf: "_s + hba.errorString();
        return false;
    }
    hba.close();
    if (!run(m_bin + u"/pg_ctl"_s,
             {u"-D"_s, data, u"-l"_s, m_dir.filePath(u"server.log"_s), u"-w"_s, u"-o"_s,
              u"-k %1 -c listen_addresses='' -c fsync=off"_s.arg(m_dir.path()), u"start"_s},
             reason))
        return false;
    m_started = true;
    return true;
}

void PgTestServer::stop() {
    if (!m_started)
        return;
    m_started = false;
    run(m_bin + u"/pg_ctl"_s,
        {u"-D"_s, m_dir.filePath(u"data"_s), u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s}, nullptr);
}

ConnectionSettings PgTestServer::settings(const QString &database) const {
    ConnectionSettings settings;
    settings.driver = u"QPSQL"_s;
    settings.hostName = m_dir.path();
    settings.databaseName = database;
    settings.userName = u"postgres"_s;
    return settings;
}

QString PgTestServer::url(const QString &database) const {
    return u"postgresql://postgres@/%1?host=%2"_s.arg(database, m_dir.path());
}

void PgTestServer::createDatabase(const QString &name, const QString &owner) const {
    TADOConnection connection;
    connection.open(settings(u"postgres"_s));
    connection.exec(u"CREATE DATABASE "_s + name +
                    (owner.isEmpty() ? QString() : u" OWNER "_s + owner));
}

void PgTestServer::createRole(const QString &name, const QString &password) const {
    TADOConnection connection;
    connection.open(settings(u"postgres"_s));
    // Test names and passwords only: letters and digits, no quoting needed.
    connection.exec(u"CREATE ROLE %1 LOGIN PASSWORD '%2'"_s.arg(name, password));
}
