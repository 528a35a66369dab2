#pragma once

#include <QString>
#include <functional>

class SchemaDefinition;
class TADOConnection;

// The files of one workplace, all in one folder: the settings database (named after
// the program file, extension ".wpl"), the default data database, the folder offered
// for reference imports and the export file of the lists. The folder is the program
// folder when it is writable (a portable install, the build tree), otherwise the
// per-user application data folder; an installed program (its desktop entry in
// <prefix>/share/applications beside its <prefix>/bin) always takes the per-user one.
// A folder given explicitly wins.
class Workplace {
public:
    // An empty folder chooses the default one (and creates the per-user folder when
    // that is the choice).
    explicit Workplace(const QString &folder = QString());

    static QString defaultFolder();

    QString folder() const { return m_folder; } // with a trailing "/"
    QString settingsPath() const;               // <folder><program base name>.wpl
    QString filePath(const QString &fileName) const { return m_folder + fileName; }
    QString importFolder() const;       // <folder>Import/
    QString exportFilePath() const;     // <folder>~file.txt
    QString exportWorkbookPath() const; // <folder>~file.xlsx, the workbook of the export

    // The settings database password: an installation setting taken from the
    // environment variable ORVEX_SETTINGS_PASSWORD, never from the database it opens.
    // SQLite files carry none, so it only reaches drivers that take one.
    static QString settingsPassword();

private:
    QString m_folder;
};

// The tables of the settings database (params and Grids), compiled in.
const SchemaDefinition &SettingsSchema();

// Opens the settings database of the workplace on the connection; a missing file is
// created with its tables first. Throws DatabaseError naming the file when it cannot
// be opened (not a database, locked, no access).
void OpenSettingsDatabase(TADOConnection &connection, const Workplace &workplace);

// Opens the data database at path. When the file is missing and path is the default
// path, the file is created and fill runs on it inside one transaction (the schema and
// initial rows); until it succeeds the file does not exist under its name, so a
// failure leaves nothing half made. A missing file at any other path, an empty path,
// a file that is not a database or a locked one throw DatabaseError naming the file,
// and no file is created or changed.
using DatabaseFill = std::function<void(TADOConnection &)>;
void OpenDataDatabase(TADOConnection &connection, const QString &path, const QString &defaultPath,
                      const DatabaseFill &fill);

// Creates a new SQLite database file at path with fill run in one transaction, built
// under a temporary name and renamed into place only when complete. Throws
// DatabaseError naming the file; an existing file is never overwritten.
void CreateDatabaseFile(const QString &path, const DatabaseFill &fill);
