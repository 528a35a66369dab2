#pragma once

#include <QString>
#include <functional>
#include <memory>

class ParamStore;
class TADOConnection;
class TOrvexMainData;
class Workplace;

// The start-up of the program without its windows. The main window runs the steps
// one by one (showing each status text in its status window and repainting it); the
// command-line tools run them in a row through OpenOrvexWorkplace. Every step throws
// the layer's error after reporting its status, and a failed step ends the sequence:
// what follows it does not run.
using StartupStatus = std::function<void(const QString &text)>;

// The parameter that holds the path of the data database.
QString DataPathParam(); // "Connection.DBQ"

// The data database path: the parameter, with the default data file of the workplace
// when it has no row. A stored empty value wins (and then fails to open).
QString ReadDataPath(const ParamStore &params, const Workplace &workplace);

// Reports "Соединение с базой данных", sets DatabasePath and opens the data database
// on the module's connection. A missing file at the workplace's default path is created
// with the schema and initial rows; anywhere else it is an error.
void OpenOrvexDataDatabase(TOrvexMainData &data, const QString &path, const Workplace &workplace,
                           const StartupStatus &status);

// Opens the twelve reference queries in their order, reporting each one's status text
// before opening it; a query already open stays as it is.
void OpenReferenceQueries(TOrvexMainData &data, const StartupStatus &status);

// Whether the data database is a file that cannot be written (an archive, a read-only
// share): it opens for viewing, and nothing is cleared at start.
bool IsReadOnlyDataFile(TOrvexMainData &data);

// Reports "Завершение загрузки", runs beforeClear (the main window sets its help file
// there), deletes the blank accounts unless the data file is read-only, and reports
// "Загрузка завершена".
void FinishLoading(TOrvexMainData &data, const StartupStatus &status,
                   const std::function<void()> &beforeClear = {});

// A workplace opened from start to end, for the command-line tools.
struct OrvexWorkplace {
    OrvexWorkplace();
    ~OrvexWorkplace();
    OrvexWorkplace(OrvexWorkplace &&) noexcept;
    OrvexWorkplace &operator=(OrvexWorkplace &&) noexcept;

    std::unique_ptr<Workplace> workplace;
    std::unique_ptr<TADOConnection> settings;
    std::unique_ptr<ParamStore> params;
    std::unique_ptr<TOrvexMainData> data;
};

// What the workplace is opened for. Start: the whole start-up of the program. Tool: a
// command-line tool, which opens the reference lists it uses itself and writes nothing at
// start (so that it also reads a data file it may not change).
enum class WorkplaceUse { Start, Tool };

// Opens the settings database of the folder (the default workplace folder when empty),
// creates the main data module, reads the data path and opens the data database; for
// Start also opens the reference queries and clears the blank accounts, reporting every
// status text.
OrvexWorkplace OpenOrvexWorkplace(const QString &folder = QString(),
                                  const StartupStatus &status = {},
                                  WorkplaceUse use = WorkplaceUse::Start);
