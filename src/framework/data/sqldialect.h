#pragma once

#include "framework/data/fielddef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates in the SQLite file are day serial numbers: days since 30 December 1899, the
// time of day as the fraction (1 January 2004 is 37987, noon of it 37987.5).
double DateTimeToSerial(const QDateTime &value);
QDateTime SerialToDateTime(double serial);

enum class SqlEngine { SQLite, PostgreSQL, ODBC };

// Everything that differs between database engines: literals of composed SQL, column
// types, value conversion to and from the database, and the start of a write
// transaction. One instance per engine; reach it through forDriver or a connection.
struct ConnectionSettings;
class QSqlDatabase;

// The text in capitals, code point by code point (the simple Unicode mapping: the text
// keeps its length), as the SQLite connection's UPPER gives it.
QString UpperCaseText(QStringView text);

class SqlDialect {
public:
    // "QSQLITE", "QPSQL" or "QODBC"; throws DatabaseError for any other driver.
    static const SqlDialect &forDriver(const QString &driverName);
    static const SqlDialect &sqlite();

    SqlEngine engine() const { return m_engine; }

    // 'text' with every inner quote doubled. Throws ConversionError for a text holding
    // a NUL or a lone UTF-16 surrogate, which would end the literal elsewhere.
    QString textLiteral(const QString &text) const;
    // An expression in capitals by the Unicode rules, so that a comparison of two such
    // expressions ignores letter case for every letter (UPPER; on SQLite the
    // connection's own Unicode-aware UPPER, see RegisterSqliteFunctions).
    QString upperCase(const QString &expression) const;
    // What follows a LIKE pattern so that only % and _ are special in it (PostgreSQL
    // would take a backslash as an escape).
    QString likeSuffix() const;
    // Full stop as decimal separator, no group separators, shortest exact form.
    QString numberLiteral(double value) const;
    QString integerLiteral(qint64 value) const;
    // SQLite: the day serial number ("37987", "37987.5"); others: the engine's form.
    QString dateLiteral(const QDateTime &value) const;
    QString dateLiteral(const QDate &value) const;
    QString boolLiteral(bool value) const;
    // A value of a field of that type as a literal; a null value is NULL.
    QString literal(FieldType type, const QVariant &value) const;

    // Column type for CREATE TABLE; size is the text length (0: the default of 20).
    QString columnType(FieldType type, int size) const;
    // Column type for raw bytes (saved grid views), which have no field type.
    QString binaryColumnType() const;
    // A table or column name from a definition (never from user text) as SQL writes
    // it: plain names as they are, any other in double quotes.
    QString quoteIdentifier(const QString &name) const;

    // A column name as the program spells it, from the name the engine reports: the
    // program's names are capitals, which PostgreSQL folds to small letters.
    QString columnNameFromDatabase(const QString &name) const;
    // A plain table name as the engine's catalogue keeps it (PostgreSQL: small letters).
    QString catalogueName(const QString &table) const;

    // A field value as it is bound for this engine (dates become day serials in SQLite).
    QVariant toDatabase(FieldType type, const QVariant &value) const;
    // A value read from the database as the field's type: QString, qint64, double,
    // QDateTime or bool; a null stays an invalid QVariant. Throws ConversionError
    // naming the value when it cannot be read as that type.
    QVariant fromDatabase(FieldType type, const QVariant &value) const;

    // Sets up a connection's database before it opens: the file or the server and
    // database, the login where the engine takes one, and the engine's timeouts.
    void setUpConnection(QSqlDatabase &db, const ConnectionSettings &settings,
                         const QString &password) const;
    // How messages name the database: the file path, or the server address (no password).
    QString databaseTitle(const ConnectionSettings &settings) const;

    // The statement that begins a transaction which takes the write lock at once.
    QString beginWriteTransaction() const;
    // What a SELECT ends with to lock the rows it reads until the transaction ends
    // (empty where the write transaction already holds the lock).
    QString lockRowsClause() const;
    // The statement, run inside a write transaction, that makes a second program
    // creating the schema of the same database wait until the first one has committed
    // (empty where the write transaction already holds the lock).
    QString schemaLockStatement() const;
    // The statement, run inside a write transaction, that makes a second program
    // writing a document's party into the client book wait until the first one has
    // committed, so that both do not find the party missing and add it twice (empty
    // where the write transaction already holds the lock).
    QString clientBookLockStatement() const;

private:
    explicit SqlDialect(SqlEngine engine) : m_engine(engine) {}
    SqlEngine m_engine;
};
