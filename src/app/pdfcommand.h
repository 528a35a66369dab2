#pragma once

#include "framework/data/connection.h"

#include <QString>
#include <optional>

class QTextStream;
struct OrvexWorkplace;

// orvex --pdf ID FILE [--layout 01|02|06|09|16]: one document of the workplace's data
// database written to a PDF file, without windows.
struct PdfCommand {
    QString documentId; // ORVEX_ID as typed
    QString fileName;
    QString layoutCode; // empty: the layout the document's operation kind selects
};

inline constexpr int kPdfCommandDone = 0;
inline constexpr int kPdfCommandFailed = 1;  // workplace or file could not be used
inline constexpr int kPdfCommandUnknown = 2; // no such document or layout

// Needs a QGuiApplication (fonts); a headless run can use the offscreen platform.
// Opens the workplace in folder (the default one when empty) and runs the command.
// Returns the exit code; every message goes to errors, in Russian.
// database, when given, is the data database of the run (--database).
int RunPdfCommand(const PdfCommand &command, const QString &workplaceFolder, QTextStream &errors,
                  const std::optional<ConnectionSettings> &database = std::nullopt);

// The same on a workplace that is already open.
int RunPdfCommand(const PdfCommand &command, OrvexWorkplace &workplace, QTextStream &errors);
