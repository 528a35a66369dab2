#include "framework/data/sqldialect.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/databaseurl.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <array>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QDate serialBase(1899, 12, 30);
constexpr double millisecondsPerDay = 86400000.0;

QString conversionMessage(const QVariant &value, const QString &what) {
    return u"Значение «%1» не является %2."_s.arg(value.toString(), what);
}

// The date-time a serial number stands for, made anew.
QDateTime serialDateTime(double serial) {
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    qint64 msecs = qRound64(fraction * millisecondsPerDay);
    qint64 days = qint64(whole);
    if (msecs >= qint64(millisecondsPerDay)) {
        msecs = 0;
        days += serial >= 0 ? 1 : -1;
    }
    return QDateTime(serialBase.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

} // namespace

double DateTimeToSerial(const QDateTime &value) {
    const double days = double(serialBase.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / millisecondsPerDay;
    // Before the base day the fraction still counts forward within the day.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime SerialToDateTime(double serial) {
    // A local date-time costs a time-zone look-up to make; the dates of a list repeat
    // (a day's documents), so the last ones made are kept, each under its serial.
    struct Made {
        bool filled = false;
        quint64 bits = 0;
        QDateTime value;
    };
    thread_local std::array<Made, 256> made;
    quint64 bits = 0;
    std::memcpy(&bits, &serial, sizeof bits);
    Made &slot = made[(bits * 0x9E3779B97F4A7C15ull) >> 56];
    if (slot.filled && slot.bits == bits)
        return slot.value;
    slot.filled = true;
    slot.bits = bits;
    slot.value = serialDateTime(serial);
    return slot.value;
}

const SqlDialect &SqlDialect::sqlite() {
    static const SqlDialect dialect(SqlEngine::SQLite);
    return dialect;
}

const SqlDialect &SqlDialect::forDriver(const QString &driverName) {
    static const SqlDialect postgres(SqlEngine::PostgreSQL);
    static const SqlDialect odbc(SqlEngine::ODBC);
    if (driverName == "QSQLITE"_L1)
        return sqlite();
    if (driverName == "QPSQL"_L1)
        return postgres;
    if (driverName == "QODBC"_L1)
        return odbc;
    throw DatabaseError(u"Драйвер базы данных «%1» не поддерживается."_s.arg(driverName));
}

QString UpperCaseText(QStringView text) {
    QString result = text.toString();
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        if (c.isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, result[i + 1]));
            if (QChar::requiresSurrogates(upper)) {
                result[i] = QChar(QChar::highSurrogate(upper));
                result[i + 1] = QChar(QChar::lowSurrogate(upper));
            }
            ++i;
        } else {
            result[i] = c.toUpper();
        }
    }
    return result;
}

QString SqlDialect::textLiteral(const QString &text) const {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paired = c.isHighSurrogate()
                                ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                : !c.isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
        if (c.isNull() || !paired)
            throw ConversionError(
                u"В значении есть недопустимый знак (код U+%1): уберите его."_s.arg(
                    QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
    }
    QString quoted = text;
    quoted.replace(u'\'', "''"_L1);
    return u'\'' + quoted + u'\'';
}

QString SqlDialect::upperCase(const QString &expression) const {
    if (m_engine == SqlEngine::ODBC)
        return u"{fn UCASE("_s + expression + u")}"_s;
    return u"UPPER("_s + expression + u')';
}

QString SqlDialect::likeSuffix() const {
    return m_engine == SqlEngine::PostgreSQL ? u" ESCAPE ''"_s : QString();
}

QString SqlDialect::numberLiteral(double value) const {
    if (!std::isfinite(value))
        throw ConversionError(u"Значение «%1» не является числом."_s.arg(value));
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SqlDialect::integerLiteral(qint64 value) const {
    return QString::number(value);
}

QString SqlDialect::dateLiteral(const QDateTime &value) const {
    switch (m_engine) {
    case SqlEngine::SQLite:
        return numberLiteral(DateTimeToSerial(value));
    case SqlEngine::PostgreSQL:
        return u"TIMESTAMP '"_s + value.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u'\'';
    case SqlEngine::ODBC:
        return u"{ts '"_s + value.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"'}"_s;
    }
    return {};
}

QString SqlDialect::dateLiteral(const QDate &value) const {
    return dateLiteral(QDateTime(value, QTime(0, 0)));
}

QString SqlDialect::boolLiteral(bool value) const {
    if (m_engine == SqlEngine::PostgreSQL)
        return value ? u"TRUE"_s : u"FALSE"_s;
    return value ? u"1"_s : u"0"_s;
}

QString SqlDialect::literal(FieldType type, const QVariant &value) const {
    const QVariant typed = fromDatabase(type, value);
    if (!typed.isValid())
        return u"NULL"_s;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return textLiteral(typed.toString());
    case FieldType::Int16:
    case FieldType::Int32:
        return integerLiteral(typed.toLongLong());
    case FieldType::Float:
        return numberLiteral(typed.toDouble());
    case FieldType::Date:
        return dateLiteral(typed.toDateTime());
    case FieldType::Bool:
        return boolLiteral(typed.toBool());
    }
    return {};
}

QString SqlDialect::columnType(FieldType type, int size) const {
    const int length = size > 0 ? size : 20;
    switch (type) {
    case FieldType::Text:
        return u"VARCHAR(%1)"_s.arg(length);
    case FieldType::Int16:
        return u"SMALLINT"_s;
    case FieldType::Int32:
        return u"INTEGER"_s;
    case FieldType::Float:
        return m_engine == SqlEngine::SQLite ? u"REAL"_s : u"DOUBLE PRECISION"_s;
    case FieldType::Date:
        switch (m_engine) {
        case SqlEngine::SQLite:
            return u"REAL"_s; // day serial number
        case SqlEngine::PostgreSQL:
            return u"TIMESTAMP"_s;
        case SqlEngine::ODBC:
            return u"DATETIME"_s;
        }
        break;
    case FieldType::Bool:
        return m_engine == SqlEngine::ODBC ? u"BIT"_s : u"BOOLEAN"_s;
    case FieldType::Memo:
        return m_engine == SqlEngine::ODBC ? u"MEMO"_s : u"TEXT"_s;
    }
    return {};
}

QString SqlDialect::binaryColumnType() const {
    switch (m_engine) {
    case SqlEngine::SQLite:
        return u"BLOB"_s;
    case SqlEngine::PostgreSQL:
        return u"BYTEA"_s;
    case SqlEngine::ODBC:
        return u"LONGBINARY"_s;
    }
    return u"BLOB"_s;
}

QString SqlDialect::quoteIdentifier(const QString &name) const {
    // A plain name stays as it is, so that every engine folds its letter case as it
    // folded it when the table was created.
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(u'"', "\"\""_L1);
    return u'"' + quoted + u'"';
}

QVariant SqlDialect::toDatabase(FieldType type, const QVariant &value) const {
    const QVariant typed = fromDatabase(type, value);
    if (!typed.isValid())
        return QVariant(); // NULL of no particular type: every driver binds it
    if (type == FieldType::Date && m_engine == SqlEngine::SQLite)
        return DateTimeToSerial(typed.toDateTime());
    if (type == FieldType::Bool && m_engine == SqlEngine::SQLite)
        return typed.toBool() ? 1 : 0;
    return typed;
}

QVariant SqlDialect::fromDatabase(FieldType type, const QVariant &value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.metaType().id();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (id == QMetaType::QDateTime || id == QMetaType::QDate)
            return value.toDateTime().toString(u"dd/MM/yyyy"_s);
        return value.toString();
    case FieldType::Int16:
    case FieldType::Int32: {
        bool ok = false;
        qint64 number = value.toLongLong(&ok);
        if (!ok && id == QMetaType::QString) {
            const double d = value.toString().trimmed().toDouble(&ok);
            ok = ok && d == std::trunc(d);
            number = qint64(d);
        } else if (ok && (id == QMetaType::Double || id == QMetaType::Float)) {
            ok = value.toDouble() == std::trunc(value.toDouble());
        }
        if (!ok)
            throw ConversionError(conversionMessage(value, u"целым числом"_s));
        return number;
    }
    case FieldType::Float: {
        bool ok = false;
        const double number = id == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                       : value.toDouble(&ok);
        if (!ok)
            throw ConversionError(conversionMessage(value, u"числом"_s));
        return number;
    }
    case FieldType::Date: {
        if (id == QMetaType::QDateTime)
            return value;
        if (id == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        bool ok = false;
        const double serial =
            id == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
        if (ok)
            return SerialToDateTime(serial);
        const QString text = value.toString().trimmed();
        for (const QString &format :
             {u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s, u"dd/MM/yyyy"_s,
              u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s}) {
            const QDateTime parsed = QDateTime::fromString(text, format);
            if (parsed.isValid())
                return parsed;
        }
        throw ConversionError(conversionMessage(value, u"датой"_s));
    }
    case FieldType::Bool:
        if (id == QMetaType::QString) {
            const QString text = value.toString().trimmed().toLower();
            if (text == "1"_L1 || text == "true"_L1 || text == "-1"_L1 || text == "t"_L1)
                return true;
            if (text == "0"_L1 || text == "false"_L1 || text == "f"_L1)
                return false;
            throw ConversionError(conversionMessage(value, u"логическим значением"_s));
        }
        return value.toBool();
    }
    return value;
}

void SqlDialect::setUpConnection(QSqlDatabase &db, const ConnectionSettings &settings,
                                 const QString &password) const {
    QStringList options;
    switch (m_engine) {
    case SqlEngine::SQLite:
        db.setDatabaseName(settings.databasePath);
        options << u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(settings.pageTimeoutSeconds * 1000);
        break;
    case SqlEngine::PostgreSQL:
        db.setHostName(settings.hostName);
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.userName);
        db.setPassword(password);
        options << u"connect_timeout=%1"_s.arg(settings.connectTimeoutSeconds);
        // The driver adds the options to the connection text as they stand: the
        // connection checked the name first.
        if (!settings.serviceName.isEmpty())
            options << u"service="_s + settings.serviceName;
        break;
    case SqlEngine::ODBC:
        db.setDatabaseName(settings.databasePath);
        db.setUserName(settings.userName);
        db.setPassword(password);
        options << u"SQL_ATTR_LOGIN_TIMEOUT=%1"_s.arg(settings.connectTimeoutSeconds)
                << u"SQL_ATTR_CONNECTION_TIMEOUT=%1"_s.arg(settings.connectTimeoutSeconds);
        break;
    }
    db.setConnectOptions(options.join(u';'));
}

QString SqlDialect::databaseTitle(const ConnectionSettings &settings) const {
    if (m_engine == SqlEngine::PostgreSQL)
        return DatabaseUrlOf(settings);
    if (m_engine == SqlEngine::SQLite || settings.databaseName.isEmpty())
        return settings.databasePath;
    return settings.databaseName;
}

QString SqlDialect::beginWriteTransaction() const {
    switch (m_engine) {
    case SqlEngine::SQLite:
        return u"BEGIN IMMEDIATE"_s;
    case SqlEngine::PostgreSQL:
        return u"BEGIN"_s;
    case SqlEngine::ODBC:
        return QString(); // the driver's own transaction start
    }
    return {};
}

QString SqlDialect::lockRowsClause() const {
    return m_engine == SqlEngine::PostgreSQL ? u" FOR UPDATE"_s : QString();
}

QString SqlDialect::schemaLockStatement() const {
    // A transaction-scoped advisory lock; the number is the program's own.
    return m_engine == SqlEngine::PostgreSQL ? u"SELECT pg_advisory_xact_lock(7262301)"_s
                                             : QString();
}

QString SqlDialect::clientBookLockStatement() const {
    return m_engine == SqlEngine::PostgreSQL ? u"SELECT pg_advisory_xact_lock(7262302)"_s
                                             : QString();
}

QString SqlDialect::columnNameFromDatabase(const QString &name) const {
    return m_engine == SqlEngine::PostgreSQL ? name.toUpper() : name;
}

QString SqlDialect::catalogueName(const QString &table) const {
    return m_engine == SqlEngine::PostgreSQL ? table.toLower() : table;
}
