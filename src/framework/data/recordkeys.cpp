#include "framework/data/recordkeys.h"

#include "common/errors.h"
#include "framework/data/connection.h"

using namespace Qt::StringLiterals;

qint64 DrawKey(TADOConnection &connection, const QString &keyName) {
    // Read, increment and write under one write lock: a second program waits for the
    // first one's commit and then reads the value it wrote.
    WriteTransaction transaction(connection);
    QSqlQuery read = connection.exec(u"SELECT KEYVALUE FROM LastKey WHERE KEYNAME=?"_s +
                                         connection.dialect().lockRowsClause(),
                                     {keyName});
    qint64 key = 1;
    if (read.next()) {
        const QString text = read.value(0).toString();
        bool ok = false;
        const qint64 last = text.toLongLong(&ok);
        if (!ok)
            throw ConversionError(
                u"Значение «%1» счётчика ключей %2 не является целым числом."_s.arg(text, keyName));
        key = last + 1;
        read = QSqlQuery();
        connection.exec(u"UPDATE LastKey SET KEYVALUE=? WHERE KEYNAME=?"_s,
                        {QString::number(key), keyName});
    } else {
        read = QSqlQuery();
        connection.exec(u"INSERT INTO LastKey (KEYNAME, KEYVALUE) VALUES (?, ?)"_s,
                        {keyName, QString::number(key)});
    }
    transaction.commit();
    return key;
}
