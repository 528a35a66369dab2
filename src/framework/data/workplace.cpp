#include "framework/data/workplace.h"

#include "common/errors.h"
#include "common/textutil.h"
#include "framework/data/connection.h"
#include "framework/data/databaseurl.h"
#include "framework/data/schemadef.h"
#include "framework/data/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

QString withSlash(const QString &folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// Whether a file can be made in the folder: permission bits alone do not tell (a
// read-only mount, a folder of another user seen by root).
bool canWriteIn(const QString &folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + u".orvex-write-test-XXXXXX"_s);
    return probe.open();
}

// An installed program: its folder is <prefix>/bin beside the desktop entry that the
// install put in <prefix>/share/applications. It never keeps files there, even when it
// may write there (as root): every user has a workplace of their own.
bool isInstalledProgramFolder(const QString &folder) {
    return !folder.isEmpty() &&
           QFileInfo::exists(folder + u"../share/applications/orvex.desktop"_s);
}

bool samePath(const QString &a, const QString &b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool takesPassword(const ConnectionSettings &settings) {
    return SqlDialect::forDriver(settings.driver).engine() != SqlEngine::SQLite;
}

ConnectionSettings fileSettings(const QString &path) {
    ConnectionSettings settings;
    settings.databasePath = path;
    return settings;
}

void openExisting(TADOConnection &connection, const ConnectionSettings &settings,
                  const QString &password) {
    connection.open(settings, takesPassword(settings) ? password : QString());
}

// What a server database holds of the description: nothing of it (Empty), the tables
// of a version of it (Ready: one that records its version is judged by the version),
// or only some of the tables (the missing ones are named).
struct DatabaseContents {
    enum { Empty, Ready, Partial } state = Empty;
    QStringList missing;
};

DatabaseContents contentsOf(const TADOConnection &connection, const SchemaDefinition &schema) {
    const QStringList present = connection.database().tables(QSql::Tables);
    const QString &versionTable = schema.versionTable();
    if (!versionTable.isEmpty() && present.contains(versionTable, Qt::CaseInsensitive))
        return {DatabaseContents::Ready, {}};
    // Without the version table the database is of the first version, which lacks the
    // tables that later upgrades make.
    QStringList madeByUpgrades;
    for (const SchemaUpgrade &upgrade : schema.upgrades())
        for (const UpgradeStep &step : upgrade.steps)
            if (step.kind == UpgradeStep::Kind::CreateTable)
                madeByUpgrades << step.table;
    QStringList expected;
    QStringList missing;
    for (const TableDef &table : schema.tables()) {
        if (table.isView() || table.name.compare(versionTable, Qt::CaseInsensitive) == 0 ||
            madeByUpgrades.contains(table.name, Qt::CaseInsensitive))
            continue;
        expected << table.name;
        if (!present.contains(table.name, Qt::CaseInsensitive))
            missing << table.name;
    }
    if (missing.isEmpty())
        return {DatabaseContents::Ready, {}};
    if (missing.size() == expected.size())
        return {DatabaseContents::Empty, {}};
    return {DatabaseContents::Partial, missing};
}

} // namespace

Workplace::Workplace(const QString &folder)
    : m_folder(withSlash(folder.isEmpty() ? defaultFolder() : folder)) {}

QString Workplace::defaultFolder() {
    const QString programFolder = ProgramFolder();
    if (!isInstalledProgramFolder(programFolder) && canWriteIn(programFolder))
        return programFolder;
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userFolder);
    return withSlash(userFolder);
}

QString Workplace::settingsPath() const {
    const QString program = QFileInfo(ProgramFile()).completeBaseName();
    return m_folder + (program.isEmpty() ? u"orvex"_s : program) + u".wpl"_s;
}

QString Workplace::importFolder() const {
    return m_folder + u"Import/"_s;
}

QString Workplace::exportFilePath() const {
    return m_folder + u"~file.txt"_s;
}

QString Workplace::exportWorkbookPath() const {
    return m_folder + u"~file.xlsx"_s;
}

QString Workplace::settingsPassword() {
    return qEnvironmentVariable("ORVEX_SETTINGS_PASSWORD");
}

const SchemaDefinition &SettingsSchema() {
    static const SchemaDefinition schema = SchemaDefinition::fromFile(u":/schema/settings.json"_s);
    return schema;
}

void CreateDatabaseFile(const QString &path, const DatabaseFill &fill) {
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (target.exists())
        throw DatabaseError(u"Файл «%1» уже существует и не будет перезаписан"_s.arg(shown));
    if (!QFileInfo(target.absolutePath()).isDir())
        throw DatabaseError(u"Не удалось создать базу данных «%1»: папка «%2» не найдена"_s.arg(
            shown, QDir::toNativeSeparators(target.absolutePath())));
    QTemporaryFile temporary(target.absoluteFilePath() + u".XXXXXX.tmp"_s);
    if (!temporary.open())
        throw DatabaseError(
            u"Не удалось создать базу данных «%1»: %2"_s.arg(shown, temporary.errorString()));
    temporary.close();
    {
        TADOConnection connection;
        ConnectionSettings settings = fileSettings(temporary.fileName());
        settings.createIfMissing = true;
        try {
            connection.open(settings);
            WriteTransaction transaction(connection);
            if (fill)
                fill(connection);
            transaction.commit();
        } catch (const OrvexError &error) {
            throw DatabaseError(
                u"Не удалось создать базу данных «%1»: %2"_s.arg(shown, error.message()));
        }
        connection.close();
    }
    if (!temporary.rename(target.absoluteFilePath()))
        throw DatabaseError(
            u"Не удалось создать базу данных «%1»: %2"_s.arg(shown, temporary.errorString()));
    temporary.setAutoRemove(false);
}

void OpenSettingsDatabase(TADOConnection &connection, const Workplace &workplace) {
    connection.close();
    const QString path = workplace.settingsPath();
    // A folder named for the run may be new: a fresh workplace starts from nothing, with
    // the Import folder that the import dialogs start in.
    QDir().mkpath(workplace.folder());
    QDir().mkpath(workplace.importFolder());
    // An empty file (a copy or a disk fault left nothing in it) holds no settings: it is
    // made anew, as a missing one is.
    const QFileInfo file(path);
    if (file.isFile() && file.size() == 0 && !QFile::remove(path))
        throw DatabaseError(u"Файл настроек «%1» пуст, и заменить его не удалось: нет доступа к "
                            "нему."_s.arg(QDir::toNativeSeparators(path)));
    if (!QFileInfo::exists(path))
        CreateDatabaseFile(path, [](TADOConnection &created) {
            for (const QString &statement : SettingsSchema().createStatements(created.dialect()))
                created.exec(statement);
        });
    openExisting(connection, fileSettings(path), Workplace::settingsPassword());
}

void OpenDataDatabase(TADOConnection &connection, const QString &path, const QString &defaultPath,
                      const DatabaseFill &fill) {
    connection.close();
    // Only the default file is ever made; the layer names the file of every other
    // failure (empty path, missing file, a folder, not a database, locked).
    if (!path.trimmed().isEmpty() && !QFileInfo::exists(path) && samePath(path, defaultPath))
        CreateDatabaseFile(path, fill);
    // An empty file is no database of any version: it is neither upgraded nor filled,
    // since the data that should be in it may have been lost.
    if (const QFileInfo file(path); file.isFile() && file.size() == 0)
        throw DatabaseError(u"Файл базы данных «%1» пуст (0 байт): в нем нет данных программы. "
                            "Восстановите файл из резервной копии или укажите другой."_s.arg(
                                QDir::toNativeSeparators(file.absoluteFilePath())));
    openExisting(connection, fileSettings(path), QString());
}

bool OpenServerDatabase(TADOConnection &connection, const ConnectionSettings &settings,
                        const SchemaDefinition &schema, const DatabaseFill &fill) {
    connection.close();
    connection.open(settings);
    const QString where = DatabaseUrlOf(settings);
    const auto refuse = [&](const QStringList &missing) {
        connection.close();
        return DatabaseError(u"База данных «%1» не является базой данных программы: в ней "
                             u"нет таблиц %2. Укажите пустую базу данных или базу программы."_s.arg(
                                 where, missing.join(u", "_s)));
    };
    DatabaseContents contents = contentsOf(connection, schema);
    if (contents.state == DatabaseContents::Ready)
        return false;
    if (contents.state == DatabaseContents::Partial)
        throw refuse(contents.missing);
    try {
        WriteTransaction transaction(connection);
        const QString lock = connection.dialect().schemaLockStatement();
        if (!lock.isEmpty())
            connection.exec(lock);
        // Another workplace may have filled it while this one waited for the lock.
        contents = contentsOf(connection, schema);
        if (contents.state == DatabaseContents::Ready)
            return false;
        if (contents.state == DatabaseContents::Partial)
            throw refuse(contents.missing);
        if (fill)
            fill(connection);
        transaction.commit();
    } catch (const DatabaseError &error) {
        if (!connection.isOpen())
            throw;
        connection.close();
        throw DatabaseError(
            u"Не удалось создать таблицы в базе данных «%1»: %2"_s.arg(where, error.message()));
    }
    return true;
}
