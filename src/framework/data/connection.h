#pragma once

#include <functional>

#include "framework/data/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// How a database is reached. The password is not part of the settings: the caller
// passes it to open() from the installation's setting, and it is neither kept nor
// logged nor shown in a message.
struct ConnectionSettings {
    QString driver = QStringLiteral("QSQLITE"); // QSQLITE, QPSQL or QODBC
    QString databasePath; // SQLite file; for QODBC a DSN or a driver connection text
    QString hostName;     // QPSQL
    int port = 0;         // QPSQL; 0 for the default
    QString databaseName; // QPSQL
    QString userName;
    QString serviceName; // QPSQL: a service of the connection service file, or empty
    int connectTimeoutSeconds = 15;
    int pageTimeoutSeconds = 5;   // how long a statement waits for a lock (SQLite busy timeout)
    int localeId = 1049;          // Russian
    bool createIfMissing = false; // SQLite: create a missing file instead of failing
};

class QSqlError;

// The driver's error in words a user understands: the common failures of the engines
// (a locked or read-only file, a full disk, a missing table, a duplicate or missing
// required value) in Russian, with the driver's own text in brackets for support.
QString DatabaseErrorText(const QSqlError &error);

// One database connection over Qt SQL with a name of its own. Every error is thrown as
// a DatabaseError carrying the driver's text.
class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    // Opens the database; a connection already open is closed first. Throws
    // DatabaseError naming the file when it is missing (unless createIfMissing), is
    // not a database or is locked.
    void open(const ConnectionSettings &settings, const QString &password = QString());
    void close();
    bool isOpen() const;

    const ConnectionSettings &settings() const { return m_settings; }
    // The SQLite file path, or the address of a server database (no password).
    QString databaseDescription() const;
    const SqlDialect &dialect() const { return *m_dialect; }
    QString connectionName() const { return m_name; }
    // The Qt connection; valid while this object lives. Throws when not open.
    QSqlDatabase database() const;

    // Runs one statement with positional bound values; throws DatabaseError.
    QSqlQuery exec(const QString &sql, const QVariantList &bindValues = {});
    // A forward-only query prepared on this connection; throws DatabaseError.
    QSqlQuery prepare(const QString &sql);

    // Transactions; nested calls use save points.
    void beginWriteTransaction(); // takes the write lock at once (SQLite: BEGIN IMMEDIATE)
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Rows of a table were written (or deleted) through this connection, by the data set
    // writer (null: a statement of its own). Whoever keeps lists of the table hears of it
    // through OnTablesWritten: at once outside a transaction, else once the outermost
    // transaction is committed, and never for writes that were rolled back.
    struct TableWrite {
        QString table;
        const void *writer = nullptr;
    };
    void TableWritten(const QString &table, const void *writer = nullptr);
    std::function<void(const QList<TableWrite> &writes)> OnTablesWritten;

    // Schema questions, answered from the database's catalogue.
    bool hasTable(const QString &name) const; // table or view, letter case ignored
    bool isView(const QString &name) const;
    QStringList columns(const QString &table) const;    // names as the table has them
    QStringList primaryKey(const QString &table) const; // empty when none

private:
    void ensureOpen() const;

    QString m_name;
    ConnectionSettings m_settings;
    const SqlDialect *m_dialect;
    int m_transactionDepth = 0;
    QList<TableWrite> m_pendingWrites;
};

// Begins a write transaction and rolls it back unless commit() was called.
class WriteTransaction {
public:
    explicit WriteTransaction(TADOConnection &connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    void commit();

private:
    TADOConnection &m_connection;
    bool m_done = false;
};
