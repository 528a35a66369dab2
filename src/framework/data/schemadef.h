#pragma once

#include "framework/data/fielddef.h"

#include <QList>
#include <QString>
#include <QStringList>

class SqlDialect;
class TADOConnection;

// A database described as data: tables and views with their columns (type, size,
// display label, formats, mask), keys and indexes. The same description creates an
// empty database through a dialect and declares the field definitions of the data
// sets, so the two never drift apart.
struct TableDef {
    QString name;
    QStringList primaryKey;
    QString autoKey;           // the column that draws its keys from LastKey, if any
    FieldDefs columns;         // in table order; calculated and look-up ones too
    QStringList binaryColumns; // columns of raw bytes (no field type of their own)
    QStringList select;        // a view's statement, one clause per line; empty for a table
    bool isView() const { return !select.isEmpty(); }
    // The stored columns, in table order.
    FieldDefs dataColumns() const;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
};

// One change of an upgrade: a column added to a table, columns of a table given a new
// type or size (the rest of the table kept as it is), a new table made as the
// description has it (with its indexes), a new index of the description, or a plain
// statement.
struct UpgradeStep {
    enum class Kind { AddColumn, AlterColumns, CreateTable, CreateIndex, Statement };
    Kind kind = Kind::Statement;
    QString table;     // CreateTable: a table of the description; CreateIndex: the index
    FieldDefs columns; // AddColumn: the one column; AlterColumns: the new definitions
    QString sql;       // Statement
};

// The steps that bring a database of version `to` - 1 to version `to`.
struct SchemaUpgrade {
    int to = 0;
    QList<UpgradeStep> steps;
};

class SchemaDefinition {
public:
    // Reads a description in JSON (see resources/schema); throws OrvexError naming what
    // is wrong, so that a broken description fails at once and not in a query.
    static SchemaDefinition fromJson(const QByteArray &json, const QString &sourceName);
    static SchemaDefinition fromFile(const QString &path); // a file or a ":/" resource

    const QList<TableDef> &tables() const { return m_tables; } // views follow the tables
    const QList<IndexDef> &indexes() const { return m_indexes; }
    // The version of this description (1 when it names none), the table that records
    // a database's version (empty when it has none) and the upgrades from each earlier
    // version, in ascending order without gaps. A database without the version table
    // is of version 1, the first one ever delivered.
    int version() const { return m_version; }
    const QString &versionTable() const { return m_versionTable; }
    const QList<SchemaUpgrade> &upgrades() const { return m_upgrades; }
    // The table or view of that name, letter case ignored; nullptr when absent.
    const TableDef *find(const QString &name) const;
    // Its declared fields; throws OrvexError for a name the description lacks.
    FieldDefs fieldDefs(const QString &name) const;

    // CREATE TABLE, CREATE INDEX and CREATE VIEW statements, in that order.
    QStringList createStatements(const SqlDialect &dialect) const;

private:
    QList<TableDef> m_tables;
    QList<IndexDef> m_indexes;
    int m_version = 1;
    QString m_versionTable;
    QList<SchemaUpgrade> m_upgrades;
};

// The schema version a database records (1 without the version table).
int StoredSchemaVersion(TADOConnection &connection, const SchemaDefinition &schema);
// Records the description's version in a database made from it; the caller holds the
// transaction.
void WriteSchemaVersion(TADOConnection &connection, const SchemaDefinition &schema);
// Brings an open database to the description's version: every upgrade above the
// recorded version runs, with the new version recorded, in one transaction, so a
// failure leaves the database as it was. A database newer than the description is
// refused with a DatabaseError and left untouched; shownName names it in messages.
// Returns the version the database had.
int UpgradeSchema(TADOConnection &connection, const SchemaDefinition &schema,
                  const QString &shownName);

// The statements of an SQL script: split at semicolons outside quoted text, "--"
// comments and blank lines dropped.
QStringList SplitSqlScript(const QString &script);
// Runs the statements of a script one by one; throws the layer's DatabaseError.
void RunSqlScript(TADOConnection &connection, const QString &script);
// The text of a file or ":/" resource in UTF-8; throws OrvexError naming it.
QString ReadTextFile(const QString &path);
