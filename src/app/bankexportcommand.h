#pragma once

#include "framework/data/connection.h"

#include <QCommandLineOption>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class QCommandLineParser;
class QTextStream;

// orvex --bank-export FILE (--ids 1,2,3 | --from dd.MM.yyyy --to dd.MM.yyyy)
// [--encoding Windows|DOS]: the documents in the bank exchange file, without windows.
inline constexpr int kBankExportDone = 0;    // the file is written
inline constexpr int kBankExportRefused = 1; // nothing written: a document failed, or the workplace
inline constexpr int kBankExportWrongCall = 2;

struct BankExportCommand {
    QString file;
    QList<qint64> keys; // by keys when not empty, else by dates
    QDate from;
    QDate to;
    bool dos = false;
};

// The documents a command works on: --ids 1,2,3 (in that order) or --from dd.MM.yyyy
// --to dd.MM.yyyy (by date and number). The upload, the PDF of many documents and the
// register of documents take them alike.
struct DocumentSelection {
    QList<qint64> keys; // by keys when not empty, else by dates
    QDate from;
    QDate to;
};
bool DocumentSelectionGiven(const QCommandLineParser &parser);
// The selection of the call, or a Russian message for command (e.g. "--pdf") saying what
// is wrong with it.
std::optional<DocumentSelection> DocumentSelectionOf(const QCommandLineParser &parser,
                                                     const QString &command, QString &wrongCall);

QList<QCommandLineOption> BankExportCommandOptions();
bool BankExportRequested(const QCommandLineParser &parser);
// The command as asked for, or a Russian message saying what is wrong with the call.
std::optional<BankExportCommand> BankExportCommandOf(const QCommandLineParser &parser,
                                                     QString &wrongCall);

// database, when given, is the data database of the run (--database).
int RunBankExportCommand(const BankExportCommand &command, const QString &workplaceFolder,
                         QTextStream &out, QTextStream &errors,
                         const std::optional<ConnectionSettings> &database = std::nullopt);
