#include "payment/schema.h"

#include "framework/data/connection.h"
#include "framework/data/schemadef.h"

#include <QDir>

using namespace Qt::StringLiterals;

const SchemaDefinition &OrvexSchema() {
    static const SchemaDefinition schema = SchemaDefinition::fromFile(u":/schema/orvex.json"_s);
    return schema;
}

FieldDefs schemaFieldDefs(const QString &table) {
    return OrvexSchema().fieldDefs(table);
}

void CreateOrvexDatabase(TADOConnection &connection) {
    for (const QString &statement : OrvexSchema().createStatements(connection.dialect()))
        connection.exec(statement);
    RunSqlScript(connection, ReadTextFile(u":/schema/initial-rows.sql"_s));
    WriteSchemaVersion(connection, OrvexSchema());
}

int UpgradeOrvexDatabase(TADOConnection &connection) {
    return UpgradeSchema(connection, OrvexSchema(),
                         QDir::toNativeSeparators(connection.databaseDescription()));
}

QString DefaultDataFileName() {
    return u"Orvex.dat"_s;
}
