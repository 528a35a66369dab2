#include "framework/data/connection.h"

#include "common/errors.h"
#include "framework/data/databaseurl.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <atomic>
#include <utility>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> connectionCounter{0};

// SQLite result codes that the driver reports as the native error code.
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;

QString driverText(const QSqlError &error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

// Driver texts (SQLite's, PostgreSQL's and the ODBC drivers' wording) and what they
// mean to the user. The first part of the driver text that matches wins.
struct KnownError {
    const char16_t *pattern; // regular expression, case-insensitive
    const char16_t *message; // %1: the first capture, when the pattern has one
};

constexpr KnownError knownErrors[] = {
    {u"database is locked|database table is locked|could not obtain lock|deadlock",
     u"База данных занята другой программой. Повторите действие немного позже."},
    {u"readonly database|read-only|read only",
     u"Файл базы данных открыт только для чтения: изменения сохранить нельзя."},
    {u"database or disk is full|disk full|no space",
     u"На диске нет места: изменения не сохранены."},
    {u"disk I/O error", u"Ошибка чтения или записи файла базы данных."},
    {u"no such table: ([^\\s]+)|relation \"([^\"]+)\" does not exist",
     u"В базе данных нет таблицы %1."},
    {u"no such column: ([^\\s]+)|column \"([^\"]+)\" does not exist",
     u"В базе данных нет поля %1."},
    {u"UNIQUE constraint failed: ([^\\s,]+)|duplicate key value",
     u"Такое значение уже есть: поле %1 не может повторяться."},
    {u"NOT NULL constraint failed: ([^\\s,]+)|null value in column \"([^\"]+)\"",
     u"Не заполнено обязательное поле %1."},
    {u"file is not a database|file is encrypted", u"Файл не является базой данных."},
    {u"database disk image is malformed|malformed database schema",
     u"Файл базы данных поврежден: восстановите его из резервной копии."},
    {u"duplicate column name: ([^\\s]+)|column \"([^\"]+)\" of relation \"[^\"]+\" already exists",
     u"Поле %1 уже есть в таблице базы данных."},
};

// Why a server refused the connection, in the server's (libpq's) wording.
constexpr KnownError serverOpenErrors[] = {
    {u"no password supplied",
     u"Сервер требует пароль, а он не найден: укажите его в файле ~/.pgpass, файле служб "
     u"PostgreSQL или переменной окружения PGPASSWORD."},
    {u"password authentication failed",
     u"Сервер не принял пароль: проверьте ~/.pgpass, файл служб PostgreSQL или PGPASSWORD."},
    {u"role \"([^\"]+)\" does not exist", u"На сервере нет пользователя %1."},
    {u"database \"([^\"]+)\" does not exist", u"На сервере нет базы данных %1."},
    {u"definition of service \"([^\"]+)\" not found", u"В файле служб PostgreSQL нет службы %1."},
    {u"could not connect|connection refused|No such file or directory|could not translate host "
     u"name|timeout expired|Connection timed out|No route to host",
     u"Сервер базы данных недоступен: проверьте имя сервера и порт и запущен ли сервер."},
};

// The known meaning of the driver text with the text itself in brackets, else the text.
template <std::size_t N>
QString explained(const QString &text, const KnownError (&table)[N], bool *found = nullptr) {
    if (found)
        *found = false;
    for (const KnownError &known : table) {
        const QRegularExpression pattern(QString::fromUtf16(known.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        QString message = QString::fromUtf16(known.message);
        if (message.contains(u"%1"_s)) {
            QString subject;
            for (int i = 1; i <= match.lastCapturedIndex() && subject.isEmpty(); ++i)
                subject = match.captured(i);
            message = message.arg(subject.isEmpty() ? u"таблицы"_s : subject);
        }
        if (found)
            *found = true;
        return message + u" ("_s + text + u')';
    }
    return text;
}

} // namespace

QString DatabaseErrorText(const QSqlError &error) {
    bool found = false;
    const QString text = explained(driverText(error), knownErrors, &found);
    return found ? text : u"Ошибка базы данных: "_s + text;
}

namespace {

int nativeCode(const QSqlError &error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

// UPPER by the Unicode rules in place of SQLite's own, which changes the Latin letters
// only: the view filters compare UPPER(field) with UPPER(value), so that "ромашка"
// finds "Ромашка" as "romashka" finds "Romashka".
void unicodeUpper(sqlite3_context *context, int, sqlite3_value **arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(arguments[0]));
    const int bytes = sqlite3_value_bytes16(arguments[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const QString upper = UpperCaseText(QStringView(text, bytes / 2));
    sqlite3_result_text16(context, upper.utf16(), int(upper.size() * 2), SQLITE_TRANSIENT);
}

void registerSqliteFunctions(const QSqlDatabase &db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(u"Драйвер SQLite не дал доступа к своему соединению."_s);
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (sqlite3_create_function_v2(connection, "upper", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC,
                                   nullptr, &unicodeUpper, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(u"Не удалось подготовить соединение с базой данных: %1"_s.arg(
            QString::fromUtf8(sqlite3_errmsg(connection))));
}

// SQLite's busy and locked (also as extended codes), PostgreSQL's lock not available
// and deadlock.
bool isBusy(const QSqlError &error) {
    const QString code = error.nativeErrorCode();
    if (code == u"55P03"_s || code == u"40P01"_s)
        return true;
    const int sqlite = nativeCode(error);
    return sqlite >= 0 && ((sqlite & 0xFF) == sqliteBusy || (sqlite & 0xFF) == sqliteLocked);
}

[[noreturn]] void throwError(const QSqlError &error) {
    if (isBusy(error))
        throw DatabaseBusyError(DatabaseErrorText(error));
    throw DatabaseError(DatabaseErrorText(error));
}

} // namespace

TADOConnection::TADOConnection()
    : m_name(u"orvex-connection-%1"_s.arg(++connectionCounter)), m_dialect(&SqlDialect::sqlite()) {}

TADOConnection::~TADOConnection() {
    close();
}

void TADOConnection::open(const ConnectionSettings &settings, const QString &password) {
    close();
    const SqlDialect &dialect = SqlDialect::forDriver(settings.driver);
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        throw DatabaseError(u"Драйвер базы данных «%1» не установлен."_s.arg(settings.driver));

    const QString path = settings.databasePath;
    if (dialect.engine() == SqlEngine::SQLite) {
        if (path.trimmed().isEmpty())
            throw DatabaseError(u"Путь к файлу базы данных не задан."_s);
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            throw DatabaseError(u"«%1» не является файлом базы данных: это папка."_s.arg(path));
        if (!info.exists() && !settings.createIfMissing)
            throw DatabaseError(u"Файл базы данных «%1» не найден."_s.arg(path));
    }

    // The driver adds its options to the connection text as they stand.
    if (dialect.engine() == SqlEngine::PostgreSQL && !settings.serviceName.isEmpty() &&
        !IsValidServiceName(settings.serviceName))
        throw DatabaseError(u"Неверное имя службы PostgreSQL «%1»."_s.arg(settings.serviceName));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
        dialect.setUpConnection(db, settings, password);
        const bool opened = db.open();
        // The driver keeps no copy of the password beyond the open call.
        db.setPassword(QString());
        const QString where = u"«%1»"_s.arg(dialect.databaseTitle(settings));
        if (!opened) {
            QString text = driverText(db.lastError()).simplified();
            if (dialect.engine() == SqlEngine::PostgreSQL)
                text = explained(text, serverOpenErrors);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DatabaseError(u"Не удалось открыть базу данных %1: %2"_s.arg(where, text));
        }
        m_settings = settings;
        m_dialect = &dialect;
        if (dialect.engine() == SqlEngine::SQLite) {
            // SQLite opens lazily: read the schema now, so that a file that is not a
            // database, or one that another program keeps locked, fails here.
            QSqlQuery probe(db);
            if (!probe.exec(u"PRAGMA schema_version"_s) || !probe.next()) {
                const QSqlError error = probe.lastError();
                probe = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                const int code = nativeCode(error);
                if (code == sqliteNotADatabase)
                    throw DatabaseError(
                        u"Файл %1 не является базой данных или повреждён."_s.arg(where));
                if (code == sqliteBusy || code == sqliteLocked)
                    throw DatabaseError(
                        u"Файл базы данных %1 заблокирован другой программой."_s.arg(where));
                if (code == sqliteCantOpen)
                    throw DatabaseError(u"Не удалось открыть файл базы данных %1."_s.arg(where));
                throw DatabaseError(
                    u"Не удалось открыть базу данных %1: %2"_s.arg(where, driverText(error)));
            }
            registerSqliteFunctions(db);
        }
    }
}

void TADOConnection::close() {
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_transactionDepth = 0;
}

bool TADOConnection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QString TADOConnection::databaseDescription() const {
    return m_dialect->databaseTitle(m_settings);
}

void TADOConnection::ensureOpen() const {
    if (!isOpen())
        throw DatabaseError(u"Соединение с базой данных не открыто."_s);
}

QSqlDatabase TADOConnection::database() const {
    ensureOpen();
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery TADOConnection::prepare(const QString &sql) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwError(query.lastError());
    return query;
}

QSqlQuery TADOConnection::exec(const QString &sql, const QVariantList &bindValues) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool ok;
    if (bindValues.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &value : bindValues)
                query.addBindValue(value);
            ok = query.exec();
        }
    }
    if (!ok)
        throwError(query.lastError());
    return query;
}

void TADOConnection::beginWriteTransaction() {
    ensureOpen();
    if (m_transactionDepth > 0) {
        exec(u"SAVEPOINT orvex_%1"_s.arg(m_transactionDepth));
    } else {
        const QString begin = m_dialect->beginWriteTransaction();
        if (begin.isEmpty()) {
            QSqlDatabase db = database();
            if (!db.transaction())
                throwError(db.lastError());
        } else {
            exec(begin);
        }
    }
    ++m_transactionDepth;
}

void TADOConnection::commit() {
    if (m_transactionDepth == 0)
        return;
    if (m_transactionDepth > 1) {
        exec(u"RELEASE SAVEPOINT orvex_%1"_s.arg(m_transactionDepth - 1));
    } else if (m_dialect->beginWriteTransaction().isEmpty()) {
        QSqlDatabase db = database();
        if (!db.commit())
            throwError(db.lastError());
    } else {
        exec(u"COMMIT"_s);
    }
    --m_transactionDepth;
    if (m_transactionDepth == 0 && !m_pendingWrites.isEmpty()) {
        const QList<TableWrite> writes = std::exchange(m_pendingWrites, {});
        if (OnTablesWritten)
            OnTablesWritten(writes);
    }
}

void TADOConnection::TableWritten(const QString &table, const void *writer) {
    if (m_transactionDepth > 0) {
        for (const TableWrite &write : std::as_const(m_pendingWrites)) {
            if (write.writer == writer && write.table.compare(table, Qt::CaseInsensitive) == 0)
                return;
        }
        m_pendingWrites.append({table, writer});
        return;
    }
    if (OnTablesWritten)
        OnTablesWritten({{table, writer}});
}

void TADOConnection::rollback() {
    if (m_transactionDepth == 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth > 0) {
        exec(u"ROLLBACK TO SAVEPOINT orvex_%1"_s.arg(m_transactionDepth));
        exec(u"RELEASE SAVEPOINT orvex_%1"_s.arg(m_transactionDepth));
    } else {
        m_pendingWrites.clear();
        if (m_dialect->beginWriteTransaction().isEmpty())
            database().rollback();
        else
            exec(u"ROLLBACK"_s);
    }
}

bool TADOConnection::hasTable(const QString &name) const {
    const QStringList all = database().tables(QSql::AllTables);
    return all.contains(name, Qt::CaseInsensitive);
}

bool TADOConnection::isView(const QString &name) const {
    return database().tables(QSql::Views).contains(name, Qt::CaseInsensitive);
}

QStringList TADOConnection::columns(const QString &table) const {
    QSqlRecord record = database().record(m_dialect->catalogueName(table));
    if (record.isEmpty()) {
        // The driver answers a table it could not read (locked, gone) with no columns;
        // reading no row of it tells which, with the engine's own reason.
        QSqlQuery probe(database());
        if (!probe.exec(u"SELECT * FROM "_s + m_dialect->quoteIdentifier(table) + u" WHERE 1=0"_s))
            throwError(probe.lastError());
        record = probe.record();
    }
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << m_dialect->columnNameFromDatabase(record.fieldName(i));
    return names;
}

QStringList TADOConnection::primaryKey(const QString &table) const {
    const QSqlIndex index = database().primaryIndex(m_dialect->catalogueName(table));
    QStringList names;
    for (int i = 0; i < index.count(); ++i)
        names << m_dialect->columnNameFromDatabase(index.fieldName(i));
    return names;
}

WriteTransaction::WriteTransaction(TADOConnection &connection) : m_connection(connection) {
    m_connection.beginWriteTransaction();
}

WriteTransaction::~WriteTransaction() {
    if (!m_done) {
        try {
            m_connection.rollback();
        } catch (const DatabaseError &) {
            // A failed rollback leaves nothing to undo: the transaction is gone.
        }
    }
}

void WriteTransaction::commit() {
    m_connection.commit();
    m_done = true;
}
