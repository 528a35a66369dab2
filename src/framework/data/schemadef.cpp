#include "framework/data/schemadef.h"

#include "common/errors.h"
#include "framework/data/connection.h"
#include "framework/data/sqldialect.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultTextSize = 20;

struct TypeName {
    QStringView name;
    FieldType type;
};
constexpr TypeName typeNames[] = {
    {u"text", FieldType::Text},   {u"int16", FieldType::Int16}, {u"int32", FieldType::Int32},
    {u"float", FieldType::Float}, {u"date", FieldType::Date},   {u"bool", FieldType::Bool},
    {u"memo", FieldType::Memo},   {u"blob", FieldType::Memo},
};

struct KindName {
    QStringView name;
    FieldKind kind;
};
constexpr KindName kindNames[] = {{u"data", FieldKind::Data},
                                  {u"calculated", FieldKind::Calculated},
                                  {u"lookup", FieldKind::Lookup}};

[[noreturn]] void fail(const QString &source, const QString &what) {
    throw OrvexError(u"Ошибка в описании базы данных %1: %2"_s.arg(source, what));
}

// Names go into SQL unquoted, so only plain identifiers are accepted.
void checkIdentifier(const QString &source, const QString &name) {
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!plain.match(name).hasMatch())
        fail(source, u"недопустимое имя «%1»"_s.arg(name));
}

QStringList stringList(const QJsonValue &value) {
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result.append(item.toString());
    return result;
}

FieldDef readColumn(const QString &source, const QString &table, const QJsonObject &json,
                    bool *binary) {
    FieldDef def;
    def.name = json.value("name"_L1).toString();
    checkIdentifier(source, def.name);
    const QString typeName = json.value("type"_L1).toString();
    const auto type = std::find_if(std::begin(typeNames), std::end(typeNames),
                                   [&](const TypeName &t) { return t.name == typeName; });
    if (type == std::end(typeNames))
        fail(source, u"у столбца %1.%2 неизвестный тип «%3»"_s.arg(table, def.name, typeName));
    def.type = type->type;
    *binary = typeName == u"blob"_s;
    def.size = def.type == FieldType::Text ? json.value("size"_L1).toInt(defaultTextSize) : 0;
    if (def.size <= 0 && def.type == FieldType::Text)
        fail(source, u"у столбца %1.%2 неверный размер"_s.arg(table, def.name));
    def.displayLabel = json.value("label"_L1).toString();
    def.displayFormat = json.value("format"_L1).toString();
    def.editFormat = json.value("editFormat"_L1).toString();
    def.editMask = json.value("mask"_L1).toString();
    const QString kindName = json.value("kind"_L1).toString(u"data"_s);
    const auto kind = std::find_if(std::begin(kindNames), std::end(kindNames),
                                   [&](const KindName &k) { return k.name == kindName; });
    if (kind == std::end(kindNames))
        fail(source, u"у столбца %1.%2 неизвестный вид «%3»"_s.arg(table, def.name, kindName));
    def.kind = kind->kind;
    def.readOnly = json.value("readOnly"_L1).toBool(false);
    def.copied = json.value("copy"_L1).toBool(true);
    def.keyFields = json.value("keyFields"_L1).toString();
    def.lookupDataSet = json.value("lookupDataSet"_L1).toString();
    def.lookupKeyFields = json.value("lookupKeyFields"_L1).toString();
    def.lookupResultField = json.value("lookupResultField"_L1).toString();
    return def;
}

TableDef readTable(const QString &source, const QJsonObject &json, bool view) {
    TableDef table;
    table.name = json.value("name"_L1).toString();
    checkIdentifier(source, table.name);
    table.primaryKey = stringList(json.value("primaryKey"_L1));
    table.autoKey = json.value("autoKey"_L1).toString();
    if (view) {
        table.select = stringList(json.value("select"_L1));
        if (table.select.isEmpty())
            fail(source, u"у представления %1 нет запроса"_s.arg(table.name));
    }
    for (const QJsonValue &value : json.value("columns"_L1).toArray()) {
        bool binary = false;
        FieldDef def = readColumn(source, table.name, value.toObject(), &binary);
        for (const FieldDef &other : std::as_const(table.columns))
            if (other.name.compare(def.name, Qt::CaseInsensitive) == 0)
                fail(source, u"столбец %1.%2 описан дважды"_s.arg(table.name, def.name));
        if (binary)
            table.binaryColumns.append(def.name);
        table.columns.append(def);
    }
    if (table.columns.isEmpty())
        fail(source, u"у таблицы %1 нет столбцов"_s.arg(table.name));
    const FieldDefs stored = table.dataColumns();
    auto isStored = [&](const QString &name) {
        return std::any_of(stored.begin(), stored.end(), [&](const FieldDef &def) {
            return def.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QString &key : std::as_const(table.primaryKey))
        if (!isStored(key))
            fail(source, u"ключ %1.%2 не является столбцом"_s.arg(table.name, key));
    if (!table.autoKey.isEmpty() && !isStored(table.autoKey))
        fail(source, u"автоключ %1.%2 не является столбцом"_s.arg(table.name, table.autoKey));
    return table;
}

UpgradeStep readStep(const QString &source, int to, const QJsonObject &json) {
    UpgradeStep step;
    bool binary = false;
    if (json.contains("addColumn"_L1)) {
        step.kind = UpgradeStep::Kind::AddColumn;
        step.table = json.value("addColumn"_L1).toString();
        step.columns.append(
            readColumn(source, step.table, json.value("column"_L1).toObject(), &binary));
    } else if (json.contains("alterColumns"_L1)) {
        step.kind = UpgradeStep::Kind::AlterColumns;
        step.table = json.value("alterColumns"_L1).toString();
        for (const QJsonValue &value : json.value("columns"_L1).toArray())
            step.columns.append(readColumn(source, step.table, value.toObject(), &binary));
    } else if (json.contains("createTable"_L1)) {
        step.kind = UpgradeStep::Kind::CreateTable;
        step.table = json.value("createTable"_L1).toString();
    } else if (json.contains("createIndex"_L1)) {
        step.kind = UpgradeStep::Kind::CreateIndex;
        step.table = json.value("createIndex"_L1).toString();
    } else if (json.contains("sql"_L1)) {
        step.sql = json.value("sql"_L1).toString();
    }
    const bool needsColumns =
        step.kind == UpgradeStep::Kind::AddColumn || step.kind == UpgradeStep::Kind::AlterColumns;
    if (step.kind != UpgradeStep::Kind::Statement)
        checkIdentifier(source, step.table);
    if (binary || (needsColumns && step.columns.isEmpty()) ||
        (step.kind == UpgradeStep::Kind::Statement && step.sql.trimmed().isEmpty()))
        fail(source, u"шаг обновления до версии %1 описан неверно"_s.arg(to));
    return step;
}

void readVersions(const QString &source, const QJsonObject &root, SchemaDefinition &schema,
                  int &version, QString &versionTable, QList<SchemaUpgrade> &upgrades) {
    version = root.value("version"_L1).toInt(1);
    versionTable = root.value("versionTable"_L1).toString();
    if (version < 1)
        fail(source, u"неверная версия %1"_s.arg(version));
    if (version > 1 || !versionTable.isEmpty()) {
        const TableDef *table = schema.find(versionTable);
        if (!table || table->isView() || table->dataColumns().size() != 1 ||
            table->dataColumns().first().type != FieldType::Int32)
            fail(source, u"таблица версии «%1» описана неверно"_s.arg(versionTable));
    }
    for (const QJsonValue &value : root.value("upgrades"_L1).toArray()) {
        const QJsonObject object = value.toObject();
        SchemaUpgrade upgrade;
        upgrade.to = object.value("to"_L1).toInt();
        if (upgrade.to != int(upgrades.size()) + 2 || upgrade.to > version)
            fail(source, u"обновления должны идти по порядку версий от 2 до %1"_s.arg(version));
        for (const QJsonValue &step : object.value("steps"_L1).toArray()) {
            upgrade.steps.append(readStep(source, upgrade.to, step.toObject()));
            const UpgradeStep &added = upgrade.steps.constLast();
            const TableDef *table = schema.find(added.table);
            if (added.kind == UpgradeStep::Kind::CreateTable && (!table || table->isView()))
                fail(source, u"шаг обновления до версии %1 создает таблицу %2, которой нет в "
                             u"описании"_s.arg(upgrade.to)
                                 .arg(added.table));
            const auto &indexes = schema.indexes();
            if (added.kind == UpgradeStep::Kind::CreateIndex &&
                std::none_of(indexes.cbegin(), indexes.cend(),
                             [&added](const IndexDef &index) { return index.name == added.table; }))
                fail(source, u"шаг обновления до версии %1 создает индекс %2, которого нет в "
                             u"описании"_s.arg(upgrade.to)
                                 .arg(added.table));
        }
        upgrades.append(upgrade);
    }
    if (int(upgrades.size()) != version - 1)
        fail(source, u"нет обновлений до версии %1"_s.arg(version));
}

QString createTableStatement(const TableDef &table, const SqlDialect &dialect) {
    QStringList parts;
    for (const FieldDef &def : table.dataColumns()) {
        const QString type = table.binaryColumns.contains(def.name)
                                 ? dialect.binaryColumnType()
                                 : dialect.columnType(def.type, def.size);
        parts.append(def.name + u' ' + type);
    }
    if (!table.primaryKey.isEmpty())
        parts.append(u"PRIMARY KEY ("_s + table.primaryKey.join(u", "_s) + u')');
    return u"CREATE TABLE "_s + table.name + u" ("_s + parts.join(u", "_s) + u')';
}

QString createViewStatement(const TableDef &view) {
    return u"CREATE VIEW "_s + view.name + u" AS\n"_s + view.select.join(u'\n');
}

// SQLite cannot change a column's type in place: the table is made anew with the new
// definitions and every row copied, as its manual prescribes. The views (any of them
// may read the table) and the table's own indexes and triggers are dropped first and
// made again from their stored text at the end.
void rebuildSqliteTable(TADOConnection &connection, const QString &table,
                        const FieldDefs &changed) {
    const SqlDialect &dialect = connection.dialect();
    const QString quoted = dialect.quoteIdentifier(table);
    QStringList recreate;
    QStringList dropViews;
    QSqlQuery dependants = connection.exec(
        u"SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
        u"(type = 'view' OR (type IN ('index', 'trigger') AND lower(tbl_name) = lower(?)))"_s,
        {table});
    while (dependants.next()) {
        if (dependants.value(0).toString() == u"view"_s)
            dropViews.append(dependants.value(1).toString());
        recreate.append(dependants.value(2).toString());
    }
    for (const QString &view : std::as_const(dropViews))
        connection.exec(u"DROP VIEW "_s + dialect.quoteIdentifier(view));

    QStringList declarations;
    QStringList names;
    QMap<int, QString> key;
    QSqlQuery info = connection.exec(u"PRAGMA table_info("_s + quoted + u')');
    while (info.next()) {
        const QString name = info.value(1).toString();
        QString type = info.value(2).toString();
        for (const FieldDef &def : changed)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0)
                type = dialect.columnType(def.type, def.size);
        QString declaration = dialect.quoteIdentifier(name) + u' ' + type;
        if (info.value(3).toInt() != 0)
            declaration += u" NOT NULL"_s;
        if (!info.value(4).isNull())
            declaration += u" DEFAULT "_s + info.value(4).toString();
        declarations.append(declaration);
        names.append(dialect.quoteIdentifier(name));
        if (info.value(5).toInt() > 0)
            key.insert(info.value(5).toInt(), dialect.quoteIdentifier(name));
    }
    if (declarations.isEmpty())
        throw DatabaseError(u"в базе данных нет таблицы %1"_s.arg(table));
    for (const FieldDef &def : changed)
        if (!std::any_of(names.begin(), names.end(), [&](const QString &name) {
                return name.compare(dialect.quoteIdentifier(def.name), Qt::CaseInsensitive) == 0;
            }))
            throw DatabaseError(u"в таблице %1 нет столбца %2"_s.arg(table, def.name));
    if (!key.isEmpty())
        declarations.append(u"PRIMARY KEY ("_s + QStringList(key.values()).join(u", "_s) + u')');

    const QString rebuilt = dialect.quoteIdentifier(table + u"_UPGRADE"_s);
    connection.exec(u"CREATE TABLE "_s + rebuilt + u" ("_s + declarations.join(u", "_s) + u')');
    connection.exec(u"INSERT INTO "_s + rebuilt + u" ("_s + names.join(u", "_s) + u") SELECT "_s +
                    names.join(u", "_s) + u" FROM "_s + quoted);
    connection.exec(u"DROP TABLE "_s + quoted);
    connection.exec(u"ALTER TABLE "_s + rebuilt + u" RENAME TO "_s + quoted);
    for (const QString &statement : std::as_const(recreate))
        connection.exec(statement);
}

QString createIndexStatement(const IndexDef &index) {
    return u"CREATE INDEX "_s + index.name + u" ON "_s + index.table + u" ("_s +
           index.columns.join(u", "_s) + u')';
}

void runStep(TADOConnection &connection, const SchemaDefinition &schema, const UpgradeStep &step) {
    const SqlDialect &dialect = connection.dialect();
    const QString table = dialect.quoteIdentifier(step.table);
    switch (step.kind) {
    case UpgradeStep::Kind::AddColumn: {
        const FieldDef &def = step.columns.first();
        connection.exec(u"ALTER TABLE "_s + table + u" ADD COLUMN "_s +
                        dialect.quoteIdentifier(def.name) + u' ' +
                        dialect.columnType(def.type, def.size));
        break;
    }
    case UpgradeStep::Kind::AlterColumns:
        if (dialect.engine() == SqlEngine::SQLite) {
            rebuildSqliteTable(connection, step.table, step.columns);
            break;
        }
        for (const FieldDef &def : step.columns)
            connection.exec(u"ALTER TABLE "_s + table + u" ALTER COLUMN "_s +
                            dialect.quoteIdentifier(def.name) +
                            (dialect.engine() == SqlEngine::PostgreSQL ? u" TYPE "_s : u" "_s) +
                            dialect.columnType(def.type, def.size));
        break;
    case UpgradeStep::Kind::CreateTable:
        // A table made by hand under that name is kept: it is no upgrade's to replace.
        if (connection.hasTable(step.table))
            throw DatabaseError(u"в базе данных уже есть таблица %1"_s.arg(step.table));
        connection.exec(createTableStatement(*schema.find(step.table), dialect));
        for (const IndexDef &index : schema.indexes())
            if (index.table.compare(step.table, Qt::CaseInsensitive) == 0)
                connection.exec(createIndexStatement(index));
        break;
    case UpgradeStep::Kind::CreateIndex:
        for (const IndexDef &index : schema.indexes())
            if (index.name == step.table)
                connection.exec(createIndexStatement(index));
        break;
    case UpgradeStep::Kind::Statement:
        connection.exec(step.sql);
        break;
    }
}

} // namespace

FieldDefs TableDef::dataColumns() const {
    FieldDefs result;
    for (const FieldDef &def : columns)
        if (def.kind == FieldKind::Data)
            result.append(def);
    return result;
}

SchemaDefinition SchemaDefinition::fromJson(const QByteArray &json, const QString &sourceName) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        fail(sourceName, error.errorString());
    const QJsonObject root = doc.object();
    SchemaDefinition schema;
    for (const QJsonValue &value : root.value("tables"_L1).toArray())
        schema.m_tables.append(readTable(sourceName, value.toObject(), false));
    for (const QJsonValue &value : root.value("views"_L1).toArray())
        schema.m_tables.append(readTable(sourceName, value.toObject(), true));
    for (const QJsonValue &value : root.value("indexes"_L1).toArray()) {
        const QJsonObject object = value.toObject();
        IndexDef index{object.value("name"_L1).toString(), object.value("table"_L1).toString(),
                       stringList(object.value("columns"_L1))};
        checkIdentifier(sourceName, index.name);
        const TableDef *table = schema.find(index.table);
        if (!table || table->isView() || index.columns.isEmpty())
            fail(sourceName, u"индекс %1 описан неверно"_s.arg(index.name));
        schema.m_indexes.append(index);
    }
    for (qsizetype i = 0; i < schema.m_tables.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (schema.m_tables[i].name.compare(schema.m_tables[j].name, Qt::CaseInsensitive) == 0)
                fail(sourceName, u"таблица %1 описана дважды"_s.arg(schema.m_tables[i].name));
    readVersions(sourceName, root, schema, schema.m_version, schema.m_versionTable,
                 schema.m_upgrades);
    return schema;
}

SchemaDefinition SchemaDefinition::fromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(u"Не удалось прочитать файл «%1»: %2"_s.arg(path, file.errorString()));
    return fromJson(file.readAll(), path);
}

const TableDef *SchemaDefinition::find(const QString &name) const {
    for (const TableDef &table : m_tables)
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

FieldDefs SchemaDefinition::fieldDefs(const QString &name) const {
    const TableDef *table = find(name);
    if (!table)
        throw OrvexError(u"В описании базы данных нет таблицы %1"_s.arg(name));
    return table->columns;
}

QStringList SchemaDefinition::createStatements(const SqlDialect &dialect) const {
    QStringList statements;
    for (const TableDef &table : m_tables) {
        if (!table.isView())
            statements.append(createTableStatement(table, dialect));
    }
    for (const IndexDef &index : m_indexes)
        statements.append(createIndexStatement(index));
    for (const TableDef &table : m_tables)
        if (table.isView())
            statements.append(createViewStatement(table));
    return statements;
}

int StoredSchemaVersion(TADOConnection &connection, const SchemaDefinition &schema) {
    if (schema.versionTable().isEmpty() || !connection.hasTable(schema.versionTable()))
        return 1;
    const TableDef *table = schema.find(schema.versionTable());
    const SqlDialect &dialect = connection.dialect();
    QSqlQuery query = connection.exec(u"SELECT MAX("_s +
                                      dialect.quoteIdentifier(table->dataColumns().first().name) +
                                      u") FROM "_s + dialect.quoteIdentifier(table->name));
    return query.next() && !query.value(0).isNull() ? query.value(0).toInt() : 1;
}

void WriteSchemaVersion(TADOConnection &connection, const SchemaDefinition &schema) {
    const TableDef *table = schema.find(schema.versionTable());
    if (!table)
        return;
    const SqlDialect &dialect = connection.dialect();
    const QString quoted = dialect.quoteIdentifier(table->name);
    connection.exec(u"DELETE FROM "_s + quoted);
    connection.exec(u"INSERT INTO "_s + quoted + u" ("_s +
                        dialect.quoteIdentifier(table->dataColumns().first().name) +
                        u") VALUES (?)"_s,
                    {schema.version()});
}

int UpgradeSchema(TADOConnection &connection, const SchemaDefinition &schema,
                  const QString &shownName) {
    auto refuseNewer = [&](int stored) {
        if (stored > schema.version())
            throw DatabaseError(
                u"База данных «%1» создана более новой версией программы (версия базы данных "
                u"%2, эта программа знает версии до %3). Установите новую версию программы; "
                u"файл не изменен."_s.arg(shownName)
                    .arg(stored)
                    .arg(schema.version()));
    };
    int stored = StoredSchemaVersion(connection, schema);
    refuseNewer(stored);
    if (stored == schema.version())
        return stored;
    try {
        WriteTransaction transaction(connection);
        // A server's transaction takes no lock by beginning: the schema lock makes a
        // second workplace wait here.
        if (const QString lock = connection.dialect().schemaLockStatement(); !lock.isEmpty())
            connection.exec(lock);
        // Another workplace may have upgraded the file while this one waited for the lock.
        stored = StoredSchemaVersion(connection, schema);
        if (stored < schema.version()) {
            if (!connection.hasTable(schema.versionTable()))
                connection.exec(createTableStatement(*schema.find(schema.versionTable()),
                                                     connection.dialect()));
            // The views go first and come back from the description at the end: an engine
            // may refuse to change a column a view reads, and a view may change too.
            for (const TableDef &view : schema.tables())
                if (view.isView() && connection.hasTable(view.name))
                    connection.exec(u"DROP VIEW "_s +
                                    connection.dialect().quoteIdentifier(view.name));
            for (const SchemaUpgrade &upgrade : schema.upgrades()) {
                if (upgrade.to <= stored)
                    continue;
                for (const UpgradeStep &step : upgrade.steps)
                    runStep(connection, schema, step);
            }
            for (const TableDef &view : schema.tables())
                if (view.isView())
                    connection.exec(createViewStatement(view));
            WriteSchemaVersion(connection, schema);
        }
        transaction.commit();
    } catch (const OrvexError &error) {
        QString reason = error.message();
        while (reason.endsWith(u'.'))
            reason.chop(1);
        throw DatabaseError(u"Не удалось обновить базу данных «%1» с версии %2 до версии %3: %4. "
                            u"Файл не изменен."_s.arg(shownName)
                                .arg(stored)
                                .arg(schema.version())
                                .arg(reason));
    }
    refuseNewer(stored);
    return stored;
}

QStringList SplitSqlScript(const QString &script) {
    QStringList statements;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar(); // a doubled quote re-opens at once on the next character
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n')
                ++i;
            current += u'\n';
        } else if (c == u';') {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void RunSqlScript(TADOConnection &connection, const QString &script) {
    const QStringList statements = SplitSqlScript(script);
    for (const QString &statement : statements)
        connection.exec(statement);
}

QString ReadTextFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrvexError(u"Не удалось прочитать файл «%1»: %2"_s.arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}
