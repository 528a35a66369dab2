#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class TADOConnection;

// Writes the rows of an import into one table, many at a time: one statement per row
// costs a round trip each on a server. On PostgreSQL the rows stream through COPY, on
// the other engines they go as INSERTs of many rows. A batch the database refuses is
// rolled back to its savepoint and sent again row by row, so that the message names the
// row and the reason. The caller's transaction holds it all.
class RowWriter {
public:
    // The message for a row the database refused: the row's key as add() was given it
    // and the database's reason.
    using Refusal = std::function<QString(int key, const QString &reason)>;

    RowWriter(TADOConnection &connection, const QString &table, const QStringList &columns,
              Refusal refusal);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // One row, its values in the order of the columns, as the driver binds them.
    void add(int key, QVariantList values);
    // Writes what is held; throws OrvexError with the refusal of the first bad row.
    void flush();

private:
    struct Copy;

    void insertHeld();
    void insertRows(qsizetype from, qsizetype to);
    void insertOneByOne(qsizetype from, qsizetype to);
    void clear();
    QSqlQuery &batchQuery(int rows);

    TADOConnection &m_connection;
    int m_columns;
    Refusal m_refusal;
    QString m_head;
    QString m_row;
    int m_batchRows = 1;
    int m_tailRows = 0;
    QSqlQuery m_single;
    std::optional<QSqlQuery> m_full;
    std::optional<QSqlQuery> m_tail;
    std::unique_ptr<Copy> m_copy; // PostgreSQL only
    QList<int> m_keys;
    QList<QVariantList> m_values;
};
