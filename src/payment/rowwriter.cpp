#include "payment/rowwriter.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/libpq.h"
#include "payment/importsupport.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Well within the bound parameters either engine takes in one statement.
constexpr int kBatchRows = 100;
constexpr int kBatchValues = 30000;
// Rows of one COPY: a refused one costs the batch's rows sent again as INSERTs.
constexpr int kCopyRows = 50000;
// What COPY gathers before it hands the data to the connection.
constexpr qsizetype kCopyChunk = 64 * 1024;

const QString kSavepoint = u"orvex_import_batch"_s;

// The PostgreSQL connection behind a Qt connection, or nullptr for another engine.
PGconn *postgresHandle(const QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver declares the pointer under the structure's own name.
    if (!LoadedLibPq() || !handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

void appendEscaped(QByteArray &out, const QByteArray &utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

// A COPY of the table from the client in PostgreSQL's text format, open between the
// first row of a batch and flush().
struct RowWriter::Copy {
    PGconn *connection = nullptr;
    QByteArray statement;
    QTimeZone zone; // the session's: a date goes in as the driver's INSERT stores it
    bool open = false;
    bool failed = false;
    QByteArray pending;

    // The row as a line of COPY text; false for a value the text form is not sure
    // to give as the driver would.
    bool encode(const QVariantList &values, QByteArray &line) const {
        line.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                line += '\t';
            const QVariant &value = values[i];
            if (!value.isValid() || value.isNull()) {
                line += "\\N";
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::QString:
                if (value.toString().contains(QChar(0)))
                    return false;
                appendEscaped(line, value.toString().toUtf8());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
                line += QByteArray::number(value.toLongLong());
                break;
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::UShort:
                line += QByteArray::number(value.toULongLong());
                break;
            case QMetaType::Double: {
                const double number = value.toDouble();
                if (!qIsFinite(number))
                    return false;
                line += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
                break;
            }
            case QMetaType::Bool:
                line += value.toBool() ? "t" : "f";
                break;
            case QMetaType::QDateTime: {
                const QDateTime when = value.toDateTime();
                if (!when.isValid()) {
                    line += "\\N";
                    break;
                }
                if (!zone.isValid())
                    return false;
                // The driver sends the instant; the server keeps it in its session's zone.
                line += when.toTimeZone(zone).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toLatin1();
                break;
            }
            default:
                return false;
            }
        }
        line += '\n';
        return true;
    }

    void send() {
        if (!failed && !pending.isEmpty() &&
            LoadedLibPq()->putCopyData(connection, pending.constData(), int(pending.size())) != 1)
            failed = true;
        pending.clear();
    }

    // Ends the COPY; whether the server took every row.
    bool finish(const char *abandoned = nullptr) {
        if (!abandoned)
            send();
        pending.clear();
        bool taken =
            LoadedLibPq()->putCopyEnd(connection, failed ? "the client failed" : abandoned) == 1;
        while (PGresult *result = LoadedLibPq()->getResult(connection)) {
            if (LoadedLibPq()->resultStatus(result) != PGRES_COMMAND_OK)
                taken = false;
            LoadedLibPq()->clear(result);
        }
        open = false;
        const bool ok = taken && !failed && !abandoned;
        failed = false;
        return ok;
    }
};

RowWriter::RowWriter(TADOConnection &connection, const QString &table, const QStringList &columns,
                     Refusal refusal)
    : m_connection(connection), m_columns(int(columns.size())), m_refusal(std::move(refusal)) {
    const SqlDialect &dialect = connection.dialect();
    QStringList names;
    QStringList marks;
    for (const QString &column : columns) {
        names << dialect.quoteIdentifier(column);
        marks << u"?"_s;
    }
    m_head =
        u"INSERT INTO %1 (%2) VALUES "_s.arg(dialect.quoteIdentifier(table), names.join(u", "_s));
    m_row = u"("_s + marks.join(u", "_s) + u")"_s;
    m_batchRows = std::max(1, std::min(kBatchRows, kBatchValues / std::max(1, m_columns)));
    m_single = connection.prepare(m_head + m_row);

    if (PGconn *handle = postgresHandle(connection.database())) {
        m_copy = std::make_unique<Copy>();
        m_copy->connection = handle;
        m_copy->statement =
            (u"COPY %1 (%2) FROM STDIN"_s.arg(dialect.quoteIdentifier(table), names.join(u", "_s)))
                .toUtf8();
        QSqlQuery zone = connection.exec(u"SHOW TimeZone"_s);
        if (zone.next())
            m_copy->zone = QTimeZone(zone.value(0).toString().toUtf8());
    }
}

RowWriter::~RowWriter() {
    // Left by an exception: the caller's transaction rolls back what was sent.
    if (m_copy && m_copy->open)
        m_copy->finish("the import stopped");
}

void RowWriter::add(int key, QVariantList values) {
    if (m_copy) {
        QByteArray line;
        if (m_copy->encode(values, line)) {
            if (!m_copy->open) {
                m_connection.exec(u"SAVEPOINT "_s + kSavepoint);
                PGresult *result =
                    LoadedLibPq()->exec(m_copy->connection, m_copy->statement.constData());
                const bool started = LoadedLibPq()->resultStatus(result) == PGRES_COPY_IN;
                LoadedLibPq()->clear(result);
                if (!started) {
                    // Not taken at all: the rows go as INSERTs, which say why.
                    m_connection.exec(u"ROLLBACK TO SAVEPOINT "_s + kSavepoint);
                    m_connection.exec(u"RELEASE SAVEPOINT "_s + kSavepoint);
                    m_copy.reset();
                    m_keys << key;
                    m_values << std::move(values);
                    flush();
                    return;
                }
                m_copy->open = true;
            }
            m_copy->pending += line;
            m_keys << key;
            m_values << std::move(values);
            if (m_copy->pending.size() >= kCopyChunk)
                m_copy->send();
            if (m_keys.size() == kCopyRows)
                flush();
            return;
        }
        // A value COPY's text may not give as the driver would: what came before goes
        // as it is, this row as an INSERT.
        flush();
        m_keys << key;
        m_values << std::move(values);
        insertHeld();
        return;
    }
    m_keys << key;
    m_values << std::move(values);
    if (m_keys.size() == m_batchRows)
        flush();
}

void RowWriter::flush() {
    if (m_copy && m_copy->open) {
        if (m_copy->finish()) {
            m_connection.exec(u"RELEASE SAVEPOINT "_s + kSavepoint);
            clear();
            return;
        }
        m_connection.exec(u"ROLLBACK TO SAVEPOINT "_s + kSavepoint);
        m_connection.exec(u"RELEASE SAVEPOINT "_s + kSavepoint);
    }
    insertHeld();
}

void RowWriter::insertHeld() {
    for (qsizetype from = 0; from < m_keys.size(); from += m_batchRows)
        insertRows(from, std::min(m_keys.size(), from + m_batchRows));
    clear();
}

void RowWriter::insertRows(qsizetype from, qsizetype to) {
    if (to - from > 1) {
        QSqlQuery &batch = batchQuery(int(to - from));
        int position = 0;
        for (qsizetype i = from; i < to; ++i)
            for (const QVariant &value : std::as_const(m_values[i]))
                batch.bindValue(position++, value);
        m_connection.exec(u"SAVEPOINT "_s + kSavepoint);
        if (batch.exec()) {
            m_connection.exec(u"RELEASE SAVEPOINT "_s + kSavepoint);
            return;
        }
        m_connection.exec(u"ROLLBACK TO SAVEPOINT "_s + kSavepoint);
        m_connection.exec(u"RELEASE SAVEPOINT "_s + kSavepoint);
    }
    insertOneByOne(from, to);
}

void RowWriter::insertOneByOne(qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        for (int column = 0; column < m_columns; ++column)
            m_single.bindValue(column, m_values[i][column]);
        if (!m_single.exec())
            throw OrvexError(
                m_refusal(m_keys[i], withoutFinalStop(DatabaseErrorText(m_single.lastError()))));
    }
}

void RowWriter::clear() {
    m_keys.clear();
    m_values.clear();
}

QSqlQuery &RowWriter::batchQuery(int rows) {
    const auto statement = [&] {
        return m_connection.prepare(m_head + QStringList(rows, m_row).join(u", "_s));
    };
    if (rows == m_batchRows) {
        if (!m_full)
            m_full = statement();
        return *m_full;
    }
    if (!m_tail || m_tailRows != rows) {
        m_tail = statement();
        m_tailRows = rows;
    }
    return *m_tail;
}
