#include "framework/data/dataset.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/datasetprivate.h"
#include "framework/data/datasource.h"
#include "framework/data/libpq.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

FieldDef defaultDefinition(const QSqlField &column, const SqlDialect &dialect) {
    FieldDef def;
    def.name = dialect.columnNameFromDatabase(column.name());
    switch (column.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
        def.type = FieldType::Int16;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        def.type = FieldType::Int32;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        def.type = FieldType::Float;
        break;
    case QMetaType::Bool:
        def.type = FieldType::Bool;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        def.type = FieldType::Date;
        break;
    default:
        def.type = FieldType::Text;
        def.size = column.length() > 0 ? column.length() : 0;
        break;
    }
    return def;
}

// Appends a value read from the database; the common types take the short way.
void appendValue(ColumnStore &store, const SqlDialect &dialect, const QVariant &value) {
    if (value.isNull()) {
        store.appendNull();
        return;
    }
    const int id = value.metaType().id();
    switch (store.type()) {
    case FieldType::Text:
    case FieldType::Memo:
        if (id == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            store.appendText(text.constData(), text.size());
            return;
        }
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        if (id == QMetaType::LongLong || id == QMetaType::Int) {
            store.appendInteger(value.toLongLong());
            return;
        }
        break;
    case FieldType::Float:
        if (id == QMetaType::Double) {
            store.appendReal(value.toDouble());
            return;
        }
        break;
    case FieldType::Date:
        if (id == QMetaType::Double && dialect.engine() == SqlEngine::SQLite) {
            store.appendReal(value.toDouble());
            return;
        }
        break;
    case FieldType::Bool:
        break;
    }
    store.append(dialect.fromDatabase(store.type(), value));
}

// The SQLite handle behind a connection, or nullptr for another engine.
sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The value of a cell as the Qt SQLite driver gives it.
QVariant sqliteValue(sqlite3_stmt *statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
        return {};
    default:
        return QString(static_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                       sqlite3_column_bytes16(statement, column) / 2);
    }
}

// UTF-8 of one- and two-byte sequences (Latin and Cyrillic text) into UTF-16; -1 for
// anything else, which the full decoder takes.
qsizetype decodeShortUtf8(const char *in, qsizetype bytes, QChar *out) {
    const auto *byte = reinterpret_cast<const unsigned char *>(in);
    const auto *end = byte + bytes;
    QChar *start = out;
    while (byte < end) {
        const unsigned char lead = *byte;
        if (lead < 0x80) {
            *out++ = QChar(char16_t(lead));
            ++byte;
        } else if (lead >= 0xC2 && lead < 0xE0 && byte + 1 < end && (byte[1] & 0xC0) == 0x80) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (byte[1] & 0x3F)));
            byte += 2;
        } else {
            return -1;
        }
    }
    return out - start;
}

// A read that SQLite refused, in its own words.
DatabaseError ReadFailure(sqlite3 *db) {
    return DatabaseError(u"Не удалось прочитать строки из базы данных: %1"_s.arg(
        QString::fromUtf8(sqlite3_errmsg(db))));
}

using ReadStatement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

// The statement prepared for reading; throws ReadFailure when SQLite refuses it.
ReadStatement PrepareRead(sqlite3 *db, const QString &sql) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        throw ReadFailure(db);
    }
    return ReadStatement(statement, &sqlite3_finalize);
}

// Reads every row of a statement without bound values straight from SQLite into the
// column stores: the same values as through the Qt driver, without a QVariant per cell
// for the common types. Returns the rows read; throws as the driver's path does.
int readSqliteRows(sqlite3 *db, const QString &sql, std::vector<ColumnStore> &columns,
                   const std::vector<int> &columnOf, const SqlDialect &dialect,
                   const std::function<QString(size_t)> &fieldName) {
    const ReadStatement guard = PrepareRead(db, sql);
    sqlite3_stmt *statement = guard.get();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> buffer(256);
    int row = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (size_t f = 0; f < columns.size(); ++f) {
            ColumnStore &store = columns[f];
            const int column = columnOf[f];
            if (column < 0) {
                store.appendNull();
                continue;
            }
            const int kind = sqlite3_column_type(statement, column);
            const FieldType type = store.type();
            if (kind == SQLITE_NULL) {
                store.appendNull();
            } else if (kind == SQLITE_TEXT &&
                       (type == FieldType::Text || type == FieldType::Memo)) {
                // The text as SQLite keeps it, decoded straight into a reused buffer.
                const auto *utf8 =
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                const qsizetype bytes = sqlite3_column_bytes(statement, column);
                if (buffer.size() < size_t(bytes))
                    buffer.resize(size_t(bytes));
                qsizetype length = decodeShortUtf8(utf8, bytes, buffer.data());
                if (length < 0)
                    length = decoder.appendToBuffer(buffer.data(), QByteArrayView(utf8, bytes)) -
                             buffer.data();
                store.appendText(buffer.data(), length);
            } else if (kind == SQLITE_INTEGER &&
                       (type == FieldType::Int16 || type == FieldType::Int32)) {
                store.appendInteger(sqlite3_column_int64(statement, column));
            } else if (kind == SQLITE_FLOAT &&
                       (type == FieldType::Float || type == FieldType::Date)) {
                store.appendReal(sqlite3_column_double(statement, column));
            } else {
                try {
                    appendValue(store, dialect, sqliteValue(statement, column));
                } catch (const ConversionError &error) {
                    throw DatabaseError(u"Поле «%1», запись %2: %3"_s.arg(
                        fieldName(f), QString::number(row + 1), error.message()));
                }
            }
        }
        ++row;
    }
    if (step != SQLITE_DONE)
        throw ReadFailure(db);
    return row;
}

// The rows of a PostgreSQL result read from the driver's own result, the common types
// straight from their text: the driver's value() builds a QVariant for every cell and
// each timestamp through the time zone's rules. What has no short way (or does not
// parse) is taken from value(), so every cell comes out as the driver gives it.
class PostgresRows {
public:
    PostgresRows(const QSqlQuery &query, const std::vector<ColumnStore> &columns,
                 const std::vector<int> &columnOf)
        : m_query(query) {
        m_kinds.resize(columns.size(), Kind::Value);
        PGresult *result = handle();
        if (!result)
            return;
        m_direct = true;
        const int count = m_pq->nfields(result);
        for (size_t f = 0; f < columns.size(); ++f) {
            const int column = columnOf[f];
            if (column < 0 || column >= count)
                continue;
            const Oid type = m_pq->ftype(result, column);
            switch (columns[f].type()) {
            case FieldType::Text:
            case FieldType::Memo:
                if (type == kText || type == kVarchar || type == kChar)
                    m_kinds[f] = Kind::Text;
                break;
            case FieldType::Int16:
            case FieldType::Int32:
                if (type == kInt2 || type == kInt4 || type == kInt8)
                    m_kinds[f] = Kind::Integer;
                break;
            case FieldType::Float:
                if (type == kFloat4 || type == kFloat8 || type == kNumeric)
                    m_kinds[f] = Kind::Real;
                break;
            case FieldType::Date:
                if (type == kTimestamp || type == kTimestampTz || type == kDate)
                    m_kinds[f] = Kind::Date;
                break;
            case FieldType::Bool:
                break;
            }
        }
    }

    bool direct() const { return m_direct; }

    // Appends the current row's cell of column to store.
    void append(size_t f, int column, ColumnStore &store, const SqlDialect &dialect) {
        PGresult *result = m_row;
        const int row = m_rowIndex;
        if (m_kinds[f] == Kind::Value || !result) {
            appendValue(store, dialect, m_query.value(column));
            return;
        }
        if (m_pq->getisnull(result, row, column)) {
            store.appendNull();
            return;
        }
        const char *text = m_pq->getvalue(result, row, column);
        const qsizetype bytes = m_pq->getlength(result, row, column);
        switch (m_kinds[f]) {
        case Kind::Text: {
            if (m_buffer.size() < size_t(bytes))
                m_buffer.resize(size_t(bytes));
            qsizetype length = decodeShortUtf8(text, bytes, m_buffer.data());
            if (length < 0)
                length = m_decoder.appendToBuffer(m_buffer.data(), QByteArrayView(text, bytes)) -
                         m_buffer.data();
            store.appendText(m_buffer.data(), length);
            return;
        }
        case Kind::Integer: {
            bool ok = false;
            const qint64 number = QByteArrayView(text, bytes).toLongLong(&ok);
            if (ok) {
                store.appendInteger(number);
                return;
            }
            break;
        }
        case Kind::Real: {
            // Digits only: the words of NaN and infinity go the driver's way.
            bool plain = bytes > 0;
            for (qsizetype i = 0; i < bytes && plain; ++i)
                plain = (text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == '-' ||
                        text[i] == '+' || text[i] == 'e' || text[i] == 'E';
            bool ok = false;
            const double number = plain ? QByteArrayView(text, bytes).toDouble(&ok) : 0.0;
            if (ok) {
                store.appendReal(number);
                return;
            }
            break;
        }
        case Kind::Date: {
            // A list holds a few hundred distinct dates: each is converted once, the
            // driver's way, and its serial reused.
            const QByteArray key = QByteArray::fromRawData(text, bytes);
            const auto known = m_dates.constFind(key);
            if (known != m_dates.constEnd()) {
                store.appendReal(known.value());
                return;
            }
            const QVariant value = m_query.value(column);
            if (value.metaType().id() == QMetaType::QDateTime ||
                value.metaType().id() == QMetaType::QDate) {
                const double serial =
                    DateTimeToSerial(dialect.fromDatabase(FieldType::Date, value).toDateTime());
                m_dates.insert(QByteArray(text, bytes), serial);
                store.appendReal(serial);
                return;
            }
            appendValue(store, dialect, value);
            return;
        }
        case Kind::Value:
            break;
        }
        appendValue(store, dialect, m_query.value(column));
    }

    // Called after each next(): the driver's result holds the current row.
    void nextRow() {
        m_row = handle();
        m_rowIndex = m_query.isForwardOnly() ? 0 : m_query.at();
        if (m_row && (m_rowIndex < 0 || m_rowIndex >= m_pq->ntuples(m_row)))
            m_row = nullptr;
    }

private:
    enum class Kind { Value, Text, Integer, Real, Date };
    // The type codes of the server's catalogue (pg_type), fixed since its first releases.
    static constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
                         kFloat8 = 701, kChar = 1042, kVarchar = 1043, kDate = 1082,
                         kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

    PGresult *handle() const {
        const QSqlResult *result = m_query.result();
        const QVariant handle = result ? result->handle() : QVariant();
        // The driver declares the pointer under the structure's own name.
        if (!m_pq || !handle.isValid() ||
            (qstrcmp(handle.typeName(), "PGresult*") != 0 &&
             qstrcmp(handle.typeName(), "pg_result*") != 0))
            return nullptr;
        return *static_cast<PGresult *const *>(handle.constData());
    }

    const LibPq *const m_pq = LoadedLibPq();
    const QSqlQuery &m_query;
    std::vector<Kind> m_kinds;
    bool m_direct = false;
    PGresult *m_row = nullptr;
    int m_rowIndex = 0;
    std::vector<QChar> m_buffer = std::vector<QChar>(256);
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QHash<QByteArray, double> m_dates;
};

// The statement's column of each declared field, -1 for a calculated one; a data field
// the statement lacks is refused naming it.
std::vector<int> DeclaredColumns(const FieldDefs &defs, const QSqlRecord &record,
                                 const QString &sql) {
    std::vector<int> columnOf;
    for (const FieldDef &def : defs) {
        int column = -1;
        if (def.kind == FieldKind::Data) {
            column = record.indexOf(def.name);
            if (column < 0)
                throw DatabaseError(
                    u"В результате запроса нет поля «%1».\n%2"_s.arg(def.name, sql));
        }
        columnOf.push_back(column);
    }
    return columnOf;
}

} // namespace

QStringList SplitFieldNames(const QString &names) {
    QStringList result;
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

QString FieldListText(const QStringList &names) {
    return names.join(u';');
}

TDataSet::TDataSet(QObject *parent) : QObject(parent), d(std::make_unique<TDataSetData>(*this)) {}

TDataSet::~TDataSet() {
    for (const auto &connection : std::as_const(d->masterConnections))
        disconnect(connection);
}

void TDataSet::setConnection(TADOConnection *connection) {
    close();
    d->connection = connection;
}

TADOConnection *TDataSet::connection() const {
    return d->connection;
}

void TDataSet::setFieldDefs(const FieldDefs &defs) {
    close();
    d->declared = defs;
    d->adoptFields(defs);
}

const FieldDefs &TDataSet::fieldDefs() const {
    return d->declared;
}

void TDataSet::setFieldFormula(const QString &field, const QString &sourceField,
                               FieldFormula formula) {
    d->formulas.insert(field.trimmed().toUpper(), {sourceField.trimmed(), std::move(formula)});
    d->rebuildFieldIndex();
}

void TDataSet::setLookupSource(const QString &lookupDataSetName, TDataSet *source) {
    d->lookupSources.insert(lookupDataSetName.toUpper(), source);
}

void TDataSet::setReadOnly(bool readOnly) {
    d->readOnly = readOnly;
}

bool TDataSet::isReadOnly() const {
    return d->readOnly || d->onView;
}

QVariantList TDataSet::selectBindValues() const {
    return {};
}

QStringList TDataSet::keyFieldNames() const {
    return {};
}

QString TDataSet::statementText() const {
    return selectStatement();
}

int TDataSetData::readRows(QSqlQuery &query, const QString &sql, bool direct,
                           const std::vector<int> &columnOf,
                           std::vector<ColumnStore> &columns) const {
    columns.clear();
    columns.reserve(fields.size());
    for (const auto &field : fields)
        columns.emplace_back(field->dataType());
    const SqlDialect &dialect = connection->dialect();
    int row = 0;
    sqlite3 *handle = direct ? sqliteHandle(connection->database()) : nullptr;
    if (handle) {
        query = QSqlQuery();
        return readSqliteRows(handle, sql, columns, columnOf, dialect,
                              [this](size_t f) { return fields[f]->fieldName(); });
    }
    std::optional<PostgresRows> server;
    if (dialect.engine() == SqlEngine::PostgreSQL) {
        server.emplace(query, columns, columnOf);
        if (!server->direct())
            server.reset();
    }
    while (query.next()) {
        if (server)
            server->nextRow();
        for (size_t f = 0; f < columns.size(); ++f) {
            if (columnOf[f] < 0) {
                columns[f].appendNull();
                continue;
            }
            try {
                if (server)
                    server->append(f, columnOf[f], columns[f], dialect);
                else
                    appendValue(columns[f], dialect, query.value(columnOf[f]));
            } catch (const ConversionError &error) {
                throw DatabaseError(u"Поле «%1», запись %2: %3"_s.arg(
                    fields[f]->fieldName(), QString::number(row + 1), error.message()));
            }
        }
        ++row;
    }
    if (query.lastError().isValid())
        throw DatabaseError(DatabaseErrorText(query.lastError()));
    query = QSqlQuery();
    return row;
}

// The cells of a block as SQLite gave them; the common kinds kept as they are (texts as
// their UTF-8), the others as the driver's value.
struct SqliteRowBlock::Data {
    enum class Kind : quint8 { Null, Text, Integer, Real, Other };
    // Sixteen bytes a cell: the reading thread writes as little as it can.
    struct Cell {
        Kind kind = Kind::Null;
        quint32 size = 0; // Text: the length of its bytes
        union {
            qint64 integer = 0; // Integer; Other: the index of its value
            double real;        // Real
            qint64 at;          // Text: its bytes in texts
        };
    };
    static_assert(sizeof(Cell) == 16);
    std::shared_ptr<const std::vector<FieldType>> types;
    std::shared_ptr<const QStringList> names;
    const SqlDialect *dialect = nullptr;
    int firstRow = 0;
    int rows = 0;
    std::vector<Cell> cells; // row by row, a cell per field
    QByteArray texts;
    QVariantList others;

    // Appends one cell to its store as readSqliteRows would; buffer is reused.
    void store(const Cell &cell, size_t field, int row, ColumnStore &column,
               std::vector<QChar> &buffer, QStringDecoder &decoder) const {
        switch (cell.kind) {
        case Kind::Null:
            column.appendNull();
            return;
        case Kind::Text: {
            const char *utf8 = texts.constData() + cell.at;
            const qsizetype bytes = qsizetype(cell.size);
            if (buffer.size() < size_t(bytes))
                buffer.resize(size_t(bytes));
            qsizetype length = decodeShortUtf8(utf8, bytes, buffer.data());
            if (length < 0)
                length = decoder.appendToBuffer(buffer.data(), QByteArrayView(utf8, bytes)) -
                         buffer.data();
            column.appendText(buffer.data(), length);
            return;
        }
        case Kind::Integer:
            column.appendInteger(cell.integer);
            return;
        case Kind::Real:
            column.appendReal(cell.real);
            return;
        case Kind::Other:
            try {
                appendValue(column, *dialect, others.at(qsizetype(cell.integer)));
            } catch (const ConversionError &error) {
                throw DatabaseError(u"Поле «%1», запись %2: %3"_s.arg(
                    names->value(qsizetype(field)), QString::number(firstRow + row + 1),
                    error.message()));
            }
            return;
        }
    }
};

int SqliteRowBlock::rowCount() const {
    return d ? d->rows : 0;
}

int SqliteRowBlock::firstRow() const {
    return d ? d->firstRow : 0;
}

std::vector<ColumnStore> SqliteRowBlock::stores() const {
    std::vector<ColumnStore> columns;
    if (!d)
        return columns;
    const size_t fields = d->types->size();
    columns.reserve(fields);
    for (const FieldType type : *d->types) {
        columns.emplace_back(type);
        columns.back().reserve(d->rows, 0);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> buffer(256);
    for (int row = 0; row < d->rows; ++row)
        for (size_t f = 0; f < fields; ++f)
            d->store(d->cells[size_t(row) * fields + f], f, row, columns[f], buffer, decoder);
    return columns;
}

QVariant SqliteRowBlock::value(int row, int field) const {
    if (!d || row < 0 || row >= d->rows || field < 0 || size_t(field) >= d->types->size())
        return {};
    const FieldType type = (*d->types)[size_t(field)];
    const Data::Cell &cell = d->cells[size_t(row) * d->types->size() + size_t(field)];
    if (cell.kind == Data::Kind::Text && (type == FieldType::Text || type == FieldType::Memo)) {
        // A text decoded straight into its value, as a text column stores and gives it (a
        // store of its own for one cell costs more than the text).
        const char *utf8 = d->texts.constData() + cell.at;
        const qsizetype bytes = qsizetype(cell.size);
        if (bytes == 0)
            return QString(u""_s);
        QString text(bytes, Qt::Uninitialized);
        qsizetype length = decodeShortUtf8(utf8, bytes, text.data());
        if (length < 0) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            length = decoder.appendToBuffer(text.data(), QByteArrayView(utf8, bytes)) - text.data();
        }
        if (length == 0)
            return QString(u""_s);
        text.truncate(length);
        return text;
    }
    ColumnStore column(type);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::vector<QChar> buffer(256);
    try {
        d->store(d->cells[size_t(row) * d->types->size() + size_t(field)], size_t(field), row,
                 column, buffer, decoder);
    } catch (const DatabaseError &) {
        return {};
    }
    return column.value(0);
}

std::optional<qint64> SqliteRowBlock::integerAt(int row, int field) const {
    if (!d || row < 0 || row >= d->rows || field < 0 || size_t(field) >= d->types->size())
        return std::nullopt;
    const Data::Cell &cell = d->cells[size_t(row) * d->types->size() + size_t(field)];
    if (cell.kind != Data::Kind::Integer)
        return std::nullopt;
    return cell.integer;
}

bool TDataSet::readBlocks(int rows, const std::function<void(SqliteRowBlock &&)> &sink) {
    if (active() || !d->connection || d->master || !selectBindValues().isEmpty() ||
        d->declared.isEmpty() || rows < 1)
        return false;
    TADOConnection &connection = *d->connection;
    sqlite3 *db = sqliteHandle(connection.database());
    if (!db)
        return false;
    const QString sql = selectStatement();
    // The declared fields as open() sets them up, found among the statement's columns.
    std::vector<int> columnOf;
    {
        QSqlQuery query = connection.exec(u"SELECT * FROM ("_s + sql + u") LIMIT 0"_s);
        const FieldDefs defs = d->declared;
        columnOf = DeclaredColumns(defs, query.record(), sql);
        d->adoptFields(defs);
    }
    auto types = std::make_shared<std::vector<FieldType>>();
    auto names = std::make_shared<QStringList>();
    for (const auto &field : d->fields) {
        types->push_back(field->dataType());
        names->append(field->fieldName());
    }
    const size_t fields = types->size();

    const ReadStatement guard = PrepareRead(db, sql);
    sqlite3_stmt *statement = guard.get();
    using Data = SqliteRowBlock::Data;
    qsizetype textBytes = 0;
    const auto fresh = [&](int firstRow) {
        auto data = std::make_shared<Data>();
        data->types = types;
        data->names = names;
        data->dialect = &connection.dialect();
        data->firstRow = firstRow;
        data->cells.reserve(size_t(rows) * fields);
        // Room for the texts of a block like the one before.
        data->texts.reserve(textBytes + textBytes / 8);
        return data;
    };
    std::shared_ptr<Data> block = fresh(0);
    const auto handOver = [&](int nextRow) {
        textBytes = block->texts.size();
        SqliteRowBlock ready;
        ready.d = std::move(block);
        block = fresh(nextRow);
        sink(std::move(ready));
    };
    int row = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (size_t f = 0; f < fields; ++f) {
            Data::Cell cell;
            const int column = columnOf[f];
            const int kind = column < 0 ? SQLITE_NULL : sqlite3_column_type(statement, column);
            const FieldType type = (*types)[f];
            if (kind == SQLITE_NULL) {
                cell.kind = Data::Kind::Null;
            } else if (kind == SQLITE_TEXT &&
                       (type == FieldType::Text || type == FieldType::Memo)) {
                const auto *utf8 =
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
                cell.kind = Data::Kind::Text;
                cell.size = quint32(sqlite3_column_bytes(statement, column));
                cell.at = block->texts.size();
                block->texts.append(utf8, qsizetype(cell.size));
            } else if (kind == SQLITE_INTEGER &&
                       (type == FieldType::Int16 || type == FieldType::Int32)) {
                cell.kind = Data::Kind::Integer;
                cell.integer = sqlite3_column_int64(statement, column);
            } else if (kind == SQLITE_FLOAT &&
                       (type == FieldType::Float || type == FieldType::Date)) {
                cell.kind = Data::Kind::Real;
                cell.real = sqlite3_column_double(statement, column);
            } else {
                cell.kind = Data::Kind::Other;
                cell.integer = block->others.size();
                block->others.append(sqliteValue(statement, column));
            }
            block->cells.push_back(cell);
        }
        ++row;
        if (++block->rows >= rows)
            handOver(row);
    }
    if (step != SQLITE_DONE)
        throw ReadFailure(db);
    if (block->rows > 0)
        handOver(row);
    return true;
}

void TDataSet::open() {
    if (active())
        return;
    if (!d->connection)
        throw DatabaseError(u"Набор данных не связан с базой данных."_s);
    TADOConnection &connection = *d->connection;
    QString sql = selectStatement();
    QVariantList binds = selectBindValues();
    if (d->master) {
        // A detail holds the rows of the master's record only.
        QStringList conditions;
        for (int i = 0; i < d->linkFields.size(); ++i) {
            conditions << u"orvex_detail."_s +
                              connection.dialect().quoteIdentifier(d->linkFields[i]) + u"=?"_s;
            TDataSet *masterSet = d->master->dataSet();
            TField *masterField =
                masterSet ? masterSet->findField(d->masterFields.value(i)) : nullptr;
            binds << (masterField ? connection.dialect().toDatabase(masterField->dataType(),
                                                                    masterField->value())
                                  : QVariant());
        }
        sql = u"SELECT * FROM ("_s + sql + u") orvex_detail WHERE "_s + conditions.join(u" AND "_s);
    }
    QSqlQuery query = connection.exec(sql, binds);
    const QSqlRecord record = query.record();

    FieldDefs defs = d->declared;
    std::vector<int> columnOf;
    if (defs.isEmpty()) {
        for (int i = 0; i < record.count(); ++i) {
            defs << defaultDefinition(record.field(i), connection.dialect());
            columnOf.push_back(i);
        }
    } else {
        columnOf = DeclaredColumns(defs, record, sql);
    }
    d->adoptFields(defs);

    std::vector<ColumnStore> columns;
    const int row = d->readRows(query, sql, binds.isEmpty(), columnOf, columns);
    d->columnOf = std::move(columnOf);

    d->columns = std::move(columns);
    d->order.resize(size_t(row));
    for (int i = 0; i < row; ++i)
        d->order[size_t(i)] = i;
    const QString table = mainTableName();
    d->onView = !table.isEmpty() && connection.isView(table);
    d->writeTable.clear();
    d->tableColumns.clear();
    ++d->generation;
    d->current = row > 0 ? 0 : -1;
    d->bof = true;
    d->eof = row == 0;
    if (d->hasCalculatedFields()) {
        for (int i = 0; i < row; ++i)
            d->calculate(i);
    }
    d->setState(DataSetState::Browse);
    d->notifyDataSet();
    if (AfterOpen)
        AfterOpen(*this);
}

void TDataSet::close() {
    if (!active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    d->state = DataSetState::Browse; // drop an unsaved edit without events
    d->columns.clear();
    d->order.clear();
    d->editValues.clear();
    d->current = -1;
    d->eof = d->bof = true;
    ++d->generation;
    d->setState(DataSetState::Inactive);
    d->notifyDataSet();
}

void TDataSet::setActive(bool active) {
    if (active)
        open();
    else
        close();
}

bool TDataSet::active() const {
    return d->state != DataSetState::Inactive;
}

DataSetState TDataSet::state() const {
    return d->state;
}

bool TDataSet::isEditing() const {
    return d->state == DataSetState::Edit || d->state == DataSetState::Insert;
}

int TDataSet::fieldCount() const {
    return int(d->fields.size());
}

TField *TDataSet::field(int index) const {
    if (index < 0 || size_t(index) >= d->fields.size())
        return nullptr;
    return d->fields[size_t(index)].get();
}

QList<TField *> TDataSet::fields() const {
    QList<TField *> result;
    for (const auto &field : d->fields)
        result << field.get();
    return result;
}

TField *TDataSet::findField(const QString &name) const {
    const auto it = d->fieldIndex.constFind(name.trimmed().toUpper());
    return it == d->fieldIndex.constEnd() ? nullptr : d->fields[size_t(*it)].get();
}

TField &TDataSet::fieldByName(const QString &name) const {
    TField *field = findField(name);
    if (!field) {
        const QString owner =
            objectName().isEmpty() ? QString() : u" набора «%1»"_s.arg(objectName());
        throw DatabaseError(u"Поле «%1»%2 не найдено."_s.arg(name, owner));
    }
    return *field;
}

void TDataSet::first() {
    d->checkActive();
    PostIfEditing(*this);
    d->current = d->order.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->order.empty();
    d->afterScroll();
}

void TDataSet::last() {
    d->checkActive();
    PostIfEditing(*this);
    d->current = int(d->order.size()) - 1;
    d->eof = true;
    d->bof = d->order.empty();
    d->afterScroll();
}

void TDataSet::next() {
    moveBy(1);
}

void TDataSet::prior() {
    moveBy(-1);
}

int TDataSet::moveBy(int distance) {
    d->checkActive();
    PostIfEditing(*this);
    const int count = int(d->order.size());
    if (count == 0) {
        d->eof = d->bof = true;
        return 0;
    }
    const int target = std::clamp(d->current + distance, 0, count - 1);
    const int moved = target - d->current;
    d->eof = distance > 0 && moved < distance;
    d->bof = distance < 0 && moved > distance;
    if (moved != 0) {
        d->current = target;
        d->afterScroll();
    }
    return moved;
}

bool TDataSet::eof() const {
    return d->eof;
}

bool TDataSet::bof() const {
    return d->bof;
}

bool TDataSet::isEmpty() const {
    return d->order.empty();
}

int TDataSet::recNo() const {
    return d->current + 1;
}

void TDataSet::setRecNo(int recNo) {
    d->checkActive();
    PostIfEditing(*this);
    if (d->order.empty())
        return;
    d->current = std::clamp(recNo - 1, 0, int(d->order.size()) - 1);
    d->eof = d->bof = false;
    d->afterScroll();
}

int TDataSet::recordCount() const {
    return int(d->order.size());
}

TBookmark TDataSet::bookmark() const {
    const int row = d->physicalCurrent();
    if (row < 0)
        return {};
    return {d->generation, row};
}

bool TDataSet::bookmarkValid(const TBookmark &bookmark) const {
    return bookmark.isValid() && bookmark.generation == d->generation &&
           std::find(d->order.begin(), d->order.end(), bookmark.row) != d->order.end();
}

void TDataSet::gotoBookmark(const TBookmark &bookmark) {
    d->checkActive();
    PostIfEditing(*this);
    const auto it = bookmark.generation == d->generation
                        ? std::find(d->order.begin(), d->order.end(), bookmark.row)
                        : d->order.end();
    if (!bookmark.isValid() || it == d->order.end())
        throw DatabaseError(u"Запись, на которую указывает закладка, не найдена."_s);
    d->current = int(it - d->order.begin());
    d->eof = d->bof = false;
    d->afterScroll();
}

bool TDataSet::locate(const QString &fieldNames, const QVariantList &values) {
    d->checkActive();
    PostIfEditing(*this);
    const int found = d->findRow(d->resolveFields(fieldNames), values);
    if (found < 0)
        return false;
    d->current = found;
    d->eof = d->bof = false;
    d->afterScroll();
    return true;
}

bool TDataSet::locate(const QString &fieldName, const QVariant &value) {
    return locate(fieldName, QVariantList{value});
}

QVariant TDataSet::lookup(const QString &fieldNames, const QVariantList &values,
                          const QString &resultField) const {
    if (!active())
        return QVariant();
    const int found = d->findRow(d->resolveFields(fieldNames), values);
    if (found < 0)
        return QVariant();
    return d->storedValue(d->order[size_t(found)], fieldByName(resultField).index());
}

void TDataSet::disableControls() {
    if (d->disableCount++ == 0) {
        d->heldChange = false;
        d->stateWhenDisabled = d->state;
    }
}

void TDataSet::enableControls() {
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    if (d->state != d->stateWhenDisabled)
        emit stateChanged();
    if (d->heldChange) {
        d->heldChange = false;
        emit dataSetChanged();
    }
}

bool TDataSet::controlsDisabled() const {
    return d->disableCount > 0;
}

QVariant TDataSet::cellValue(int row, int field) const {
    if (row < 0 || size_t(row) >= d->order.size() || field < 0 || size_t(field) >= d->fields.size())
        return QVariant();
    if (row == d->current && isEditing()) {
        if (d->fields[size_t(field)]->kind() == FieldKind::Lookup)
            return d->lookupValue(*d->fields[size_t(field)], -1, true);
        if (d->formulaOf[size_t(field)])
            return d->recordValue(field);
        return d->editValues.value(field);
    }
    return d->storedValue(d->order[size_t(row)], field);
}

bool TDataSet::isCellNull(int row, int field) const {
    const QVariant value = cellValue(row, field);
    return !value.isValid() || value.isNull();
}

QString TDataSet::cellText(int row, int field) const {
    if (field < 0 || size_t(field) >= d->fields.size())
        return QString();
    return FormatFieldValue(d->fields[size_t(field)]->def(), cellValue(row, field));
}

bool TDataSet::cellDateSerial(int row, int field, double *serial) const {
    if (row < 0 || size_t(row) >= d->order.size() || field < 0 ||
        size_t(field) >= d->fields.size() || size_t(field) >= d->columns.size())
        return false;
    const TField &f = *d->fields[size_t(field)];
    if ((row == d->current && isEditing()) || f.kind() != FieldKind::Data ||
        f.dataType() != FieldType::Date)
        return false;
    return d->columns[size_t(field)].serial(d->order[size_t(row)], serial);
}

bool TDataSet::cellInteger(int row, int field, qint64 *value) const {
    if (row < 0 || size_t(row) >= d->order.size() || field < 0 ||
        size_t(field) >= d->fields.size() || size_t(field) >= d->columns.size())
        return false;
    const TField &f = *d->fields[size_t(field)];
    if ((row == d->current && isEditing()) || f.kind() != FieldKind::Data)
        return false;
    return d->columns[size_t(field)].integer(d->order[size_t(row)], value);
}

bool TDataSet::cellTextView(int row, int field, QStringView *view) const {
    if (row < 0 || size_t(row) >= d->order.size() || field < 0 ||
        size_t(field) >= d->fields.size() || size_t(field) >= d->columns.size())
        return false;
    const TField &f = *d->fields[size_t(field)];
    if ((row == d->current && isEditing()) || f.kind() != FieldKind::Data ||
        (f.dataType() != FieldType::Text && f.dataType() != FieldType::Memo))
        return false;
    return d->columns[size_t(field)].textView(d->order[size_t(row)], view);
}

void TDataSet::prefetchRow(int row, bool texts) const {
    if (row < 0 || size_t(row) >= d->order.size())
        return;
    const int stored = d->order[size_t(row)];
    for (const ColumnStore &column : d->columns)
        column.prefetch(stored, texts);
}

int TDataSet::currentRow() const {
    return d->current;
}
