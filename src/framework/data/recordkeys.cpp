#include "framework/data/recordkeys.h"

#include "common/errors.h"
#include "framework/data/connection.h"

using namespace Qt::StringLiterals;

qint64 DrawKey(TADOConnection &connection, const QString &keyName) {
    // Read, increment and write under one write lock: a second program waits for the
    // first one's commit and then reads the value it wrote.
    WriteTransaction transaction(connection);
    // Key names are column names: their letter case does not count.
    QSqlQuery read =
        connection.exec(u"SELECT KEYNAME, KEYVALUE FROM LastKey WHERE UPPER(KEYNAME)=UPPER(?)"_s +
                            connection.dialect().lockRowsClause(),
                        {keyName});
    qint64 key = 1;
    if (read.next()) {
        const QString storedName = read.value(0).toString();
        const QString text = read.value(1).toString();
        bool ok = false;
        const qint64 last = text.toLongLong(&ok);
        if (!ok)
            throw ConversionError(
                u"Значение «%1» счётчика ключей %2 не является целым числом."_s.arg(text, keyName));
        key = last + 1;
        read = QSqlQuery();
        connection.exec(u"UPDATE LastKey SET KEYVALUE=? WHERE KEYNAME=?"_s,
                        {QString::number(key), storedName});
    } else {
        read = QSqlQuery();
        connection.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES (?, ?)"_s,
                        {keyName, QString::number(key)});
    }
    transaction.commit();
    return key;
}
