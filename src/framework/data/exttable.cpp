#include "framework/data/exttable.h"

#include "framework/data/connection.h"

using namespace Qt::StringLiterals;

void TADOExtTable::setTableName(const QString &name) {
    close();
    m_tableName = name.trimmed();
}

QString TADOExtTable::statementText() const {
    return selectStatement();
}

QString TADOExtTable::selectStatement() const {
    const SqlDialect &dialect = connection() ? connection()->dialect() : SqlDialect::sqlite();
    return u"SELECT * FROM "_s + dialect.quoteIdentifier(m_tableName);
}
