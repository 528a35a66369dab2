#pragma once

#include "framework/data/connection.h"

#include <QString>
#include <optional>

class QTextStream;
struct OrvexWorkplace;

// orvex --check ID: the document check of one document of the workplace's data
// database, without windows. Its message lines are written one per line, or
// "Результат проверки: OK" when there is none.
inline constexpr int kCheckCommandDone = 0;    // checked, with or without faults
inline constexpr int kCheckCommandFailed = 1;  // the workplace could not be used
inline constexpr int kCheckCommandUnknown = 2; // no such document

// On a workplace that is already open. documentId is the ORVEX_ID as typed; messages
// about the command itself go to errors, in Russian.
int RunCheckCommand(const QString &documentId, OrvexWorkplace &workplace, QTextStream &out,
                    QTextStream &errors);

// Opens the workplace in folder (the default one when empty), on database when given
// (the --database of the run), and runs the command.
int RunCheckCommand(const QString &documentId, const QString &workplaceFolder, QTextStream &out,
                    QTextStream &errors,
                    const std::optional<ConnectionSettings> &database = std::nullopt);
