#pragma once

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

QList<QCommandLineOption> BankExportCommandOptions();
bool BankExportRequested(const QCommandLineParser &parser);
// The command as asked for, or a Russian message saying what is wrong with the call.
std::optional<BankExportCommand> BankExportCommandOf(const QCommandLineParser &parser,
                                                     QString &wrongCall);

int RunBankExportCommand(const BankExportCommand &command, const QString &workplaceFolder,
                         QTextStream &out, QTextStream &errors);
