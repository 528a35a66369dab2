#pragma once

#include "framework/data/fielddef.h"

#include <QString>
#include <functional>

class TADOConnection;

// What an import shows while it runs. The main window binds these to its hint line,
// its progress bar and its cursor; the command line to its output. Any may be empty.
struct ImportCallbacks {
    // The hint line; an empty text gives the line back to the window's own text.
    std::function<void(const QString &text)> showStatus;
    // Shows the progress from 0 to maximum (the source's record count), at position 0.
    std::function<void(int maximum)> showProgress;
    // Moves the progress; called at least every 1,000 records and at the end.
    std::function<void(int position)> setProgress;
    // Sets the progress back to 0 and hides it.
    std::function<void()> hideProgress;
    // The hourglass cursor on (true) and back off (false).
    std::function<void(bool busy)> setBusy;
};

// Replaces every row of targetTable of the data database by the rows of the dBase
// table sourceTable, the file "<sourceTable>.dbf" (any letter case) in the folder of
// chosenFile (or in chosenFile itself when it names a folder). Fields are copied by name, letter
// case ignored: source fields the target lacks are skipped, target columns the source lacks stay
// empty. The column types come from targetFields where it defines them, else from the database's
// catalogue. Emptying and loading form one transaction: when anything fails (the file, the table in
// the folder, a damaged record, a row the database refuses) the table keeps all its previous rows,
// the status and the progress are reset, and an OrvexError whose Russian message names the file is
// thrown. On success the status reads "N записей загружено" and N is returned.
int ImportTable(TADOConnection &connection, const QString &statusText, const QString &chosenFile,
                const QString &sourceTable, const QString &targetTable,
                const ImportCallbacks &callbacks, const FieldDefs &targetFields = {});

// The three reference books reloaded from dBase files, and what the main window's
// file dialog needs for each.
enum class ReferenceBook { Banks, BudgetCodes, Okato };

struct ReferenceImport {
    ReferenceBook book;
    QString operation;    // "ImportBNKSEEK"
    QString menuCaption;  // "Импорт &справочника банков"
    QString fileName;     // the dialog's initial file, in the workplace's Import folder
    QString dialogTitle;  // "Открытие файла - справочник банков"
    QString dialogFilter; // one entry, the exact file name as the mask (Qt notation); the
                          // banks also offer the ED807 file and its archive
    QString statusText;   // "Импорт справочника банков"
    QString table;        // the dBase table and the database table, "BNKSEEK"
};

const ReferenceImport &referenceImport(ReferenceBook book);
const QList<ReferenceImport> &referenceImports();
// The dialog's initial file: the book's file in importFolder, in the letter case of the
// file that is there (importFolder + "/" + the book's file name when there is none).
QString initialImportFile(const ReferenceImport &import, const QString &importFolder);

// The import of one book from the file the user chose (the dialog confirmed);
// ImportTable(status text, table, table), or ImportEd807 for the banks when the file is
// an ED807 file or its archive. The column types are targetFields, or the
// schema's when it is empty. Returns the row count; throws as ImportTable.
int ImportReference(ReferenceBook book, TADOConnection &connection, const QString &chosenFile,
                    const ImportCallbacks &callbacks, const FieldDefs &targetFields = {});
int ImportBNKSEEK(TADOConnection &connection, const QString &chosenFile,
                  const ImportCallbacks &callbacks, const FieldDefs &targetFields = {});
int ImportCBC(TADOConnection &connection, const QString &chosenFile,
              const ImportCallbacks &callbacks, const FieldDefs &targetFields = {});
int ImportOKATO(TADOConnection &connection, const QString &chosenFile,
                const ImportCallbacks &callbacks, const FieldDefs &targetFields = {});
