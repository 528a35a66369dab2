#pragma once

#include "framework/data/connection.h"

#include <QCommandLineOption>
#include <QString>
#include <optional>

class QTextStream;

// orvex --import-statement FILE: the bank's statement into the data database, without
// windows. The one line of the result goes to the output, the reader's and the
// import's warnings to errors.
inline constexpr int kStatementImported = 0;
inline constexpr int kStatementNotRead = 1; // nothing could be read, or the database failed
inline constexpr int kStatementWrongCall = 2;

QCommandLineOption StatementCommandOption();

int RunStatementCommand(const QString &file, const QString &workplaceFolder, QTextStream &out,
                        QTextStream &errors,
                        const std::optional<ConnectionSettings> &database = std::nullopt);
