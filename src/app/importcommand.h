#pragma once

#include "framework/data/connection.h"
#include "payment/referenceimport.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;
struct OrvexWorkplace;

// orvex --import-banks FILE, --import-cbc FILE, --import-okato FILE: the reference
// import of the "&Сервис" menu without windows, for refreshing workplaces by script.
struct ImportCommand {
    ReferenceBook book;
    QString fileName; // as typed; relative to the current folder
};

inline constexpr int kImportCommandDone = 0;
inline constexpr int kImportCommandFailed = 1;

// The three options, for the program's parser.
QList<QCommandLineOption> ImportCommandOptions();
// The imports the parsed command line asks for: banks, then budget codes, then OKATO.
// Empty when it asks for none (the desktop program starts).
QList<ImportCommand> ImportCommandsOf(const QCommandLineParser &parser);

// Opens the workplace in folder (the default one when empty) and runs the imports in
// order. Each import's status texts and its final "N записей загружено" go to output;
// a failure's message goes to errors, the imports after it do not run, and the result
// is kImportCommandFailed.
// database, when given, is the data database of the run (--database).
int RunImportCommands(const QList<ImportCommand> &commands, const QString &workplaceFolder,
                      QTextStream &output, QTextStream &errors,
                      const std::optional<ConnectionSettings> &database = std::nullopt);
// The same on a workplace that is already open.
int RunImportCommands(const QList<ImportCommand> &commands, OrvexWorkplace &workplace,
                      QTextStream &output, QTextStream &errors);
