#include "framework/data/recordkeys.h"

#include "common/errors.h"
#include "framework/data/connection.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct StoredKey {
    QString name; // as the row spells it
    qint64 value = 0;
};

// The counter's row, locked until the transaction ends; none when it does not exist.
std::optional<StoredKey> ReadLocked(TADOConnection &connection, const QString &keyName) {
    // Key names are column names: their letter case does not count.
    QSqlQuery read =
        connection.exec(u"SELECT KEYNAME, KEYVALUE FROM LastKey WHERE UPPER(KEYNAME)=UPPER(?)"_s +
                            connection.dialect().lockRowsClause(),
                        {keyName});
    if (!read.next())
        return std::nullopt;
    const QString text = read.value(1).toString();
    bool ok = false;
    const qint64 last = text.toLongLong(&ok);
    if (!ok)
        throw ConversionError(
            u"Значение «%1» счётчика ключей %2 не является целым числом."_s.arg(text, keyName));
    return StoredKey{read.value(0).toString(), last};
}

qint64 DrawOnce(TADOConnection &connection, const QString &keyName) {
    // Read, increment and write under one write lock: a second program waits for the
    // first one's commit and then reads the value it wrote.
    WriteTransaction transaction(connection);
    std::optional<StoredKey> stored = ReadLocked(connection, keyName);
    if (!stored) {
        if (connection.dialect().engine() == SqlEngine::ODBC) {
            connection.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES (?, ?)"_s,
                            {keyName, u"1"_s});
            transaction.commit();
            return 1;
        }
        // On a server two programs may both find no row: the second one's insert waits
        // for the first one's and then leaves it, and both go on from the row.
        connection.exec(
            u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES (?, ?) ON CONFLICT DO NOTHING"_s,
            {keyName, u"0"_s});
        stored = ReadLocked(connection, keyName);
        if (!stored)
            throw DatabaseError(u"Не удалось создать счётчик ключей %1."_s.arg(keyName));
    }
    const qint64 key = stored->value + 1;
    connection.exec(u"UPDATE LastKey SET KEYVALUE=? WHERE KEYNAME=?"_s,
                    {QString::number(key), stored->name});
    transaction.commit();
    return key;
}

} // namespace

qint64 DrawKey(TADOConnection &connection, const QString &keyName) {
    // Under contention SQLite may refuse the lock at once, before its busy timeout: a draw
    // of its own is tried again until the key is drawn or a minute has passed. Inside an
    // outer transaction the whole transaction has to be tried again, so the refusal is
    // passed on.
    const QDeadlineTimer patience(std::chrono::minutes(1));
    for (int attempt = 1;; ++attempt) {
        try {
            return DrawOnce(connection, keyName);
        } catch (const DatabaseBusyError &) {
            if (connection.inTransaction() || patience.hasExpired())
                throw;
            QThread::msleep(std::min(attempt * 10, 200));
        }
    }
}
