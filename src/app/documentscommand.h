#pragma once

#include "framework/data/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class QTextStream;
struct OrvexWorkplace;

// orvex --pdf FILE (--ids 1,2,3 | --from dd.MM.yyyy --to dd.MM.yyyy) [--layout L]: the
// documents in one PDF file, one document a page, each on the layout of its operation
// kind (or on L). orvex --register FILE (--ids … | --from … --to …): the register of
// those documents as a PDF file. Without windows.
struct DocumentsCommand {
    enum class Output { Forms, Register };
    Output output = Output::Forms;
    QString file;
    QList<qint64> keys; // by keys when not empty, else by dates
    QDate from;
    QDate to;
    QString layoutCode; // forms only; empty: by the operation kind
};

// The exit codes of the upload (--bank-export).
inline constexpr int kDocumentsDone = 0;
inline constexpr int kDocumentsRefused = 1;   // nothing written: a document failed, or the file
inline constexpr int kDocumentsWrongCall = 2; // a document or layout that does not exist

// Needs a QGuiApplication (fonts). Messages go to errors, in Russian; the count of the
// documents written goes to out.
int RunDocumentsCommand(const DocumentsCommand &command, OrvexWorkplace &workplace,
                        QTextStream &out, QTextStream &errors);
int RunDocumentsCommand(const DocumentsCommand &command, const QString &workplaceFolder,
                        QTextStream &out, QTextStream &errors,
                        const std::optional<ConnectionSettings> &database = std::nullopt);
