#pragma once

#include "framework/data/connection.h"
#include "payment/bankexchange.h"
#include "payment/bankstatement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TADOConnection;
class TOrvexMainData;

// What the bank did with a document, kept in RKCDOF.SOST with its date in D_SOST.
inline const QString kStateUploaded = QStringLiteral("Выгружен"); // written to the upload file
inline const QString kStateExecuted = QStringLiteral("Исполнен"); // debited by the bank
inline const QString kStateReceived = QStringLiteral("Получен");  // a payment that came in

// After a successful upload: the documents written to the file are "Выгружен" on that
// date. A document the bank already executed, or a received one, keeps its state.
void MarkDocumentsUploaded(TADOConnection &connection, const BankDocumentRows &documents,
                           const QDate &date);
void MarkDocumentsUploaded(TADOConnection &connection, const QList<qint64> &keys,
                           const QDate &date);
// The same mark made ahead of the file's end and kept only when the file is written:
// the states are changed in a transaction that commit() ends; without commit() (the
// file failed) it is rolled back. Throws DatabaseError.
class UploadedMark {
public:
    UploadedMark(TADOConnection &connection, const QList<qint64> &keys, const QDate &date);
    void commit();

private:
    WriteTransaction m_transaction;
};
void MarkDocumentsUploaded(TADOConnection &connection, const QList<BankDocument> &documents,
                           const QDate &date);

// The outcome of a statement document's import, kept in BANKSTMTDOC.OUTCOME.
inline const QString kOutcomeMatched = QStringLiteral("Сопоставлен");
inline const QString kOutcomeNew = QStringLiteral("Новый");
inline const QString kOutcomeUnmatched = QStringLiteral("Без пары");

struct StatementImportResult {
    bool read = false; // the file held balances or documents
    int documents = 0; // N: the documents of the file that could be read
    int matched = 0;   // M: found their stored document (an order we sent, or a
                       //    received document stored by an earlier import)
    int added = 0;     // K: received documents stored by this import
    int unmatched = 0; // L: debits without a stored document, or with several
    QStringList warnings;
    // "Выписка: документов N, сопоставлено M, новых K, без пары L"
    QString Summary() const;
};

// Imports a statement in one transaction:
// - every account and period ("СекцияРасчСчет") is stored with its balances (the same
//   account and period read again updates the figures of its row);
// - a document debited from one of the firm's accounts ("ДатаСписано") is matched to
//   the stored document of the same number, date, amount, payer account and receiver
//   account that is not yet executed; exactly one such document is marked "Исполнен"
//   on the debit date; none, or two and more (named in a warning), leave it without
//   a pair and no document is touched;
// - a document credited to one of the firm's accounts ("ДатаПоступило") is stored as a
//   received document ("Получен") with its kind, parties and purpose, and its payer is
//   written to the client book as a save writes it;
// - a statement document imported before (the same kind, number, date, amount,
//   accounts and bank date) is not imported again.
// The firm's accounts are the "РасчСчет" of the header and of the balance sections;
// without any, the bank's date alone tells a debit from a credit. A database error
// undoes the whole import and is thrown on.
StatementImportResult ImportBankStatement(TOrvexMainData &data, const BankStatement &statement,
                                          const QString &fileName, const QDateTime &loaded);
// Reads the file and imports it; a file that cannot be opened throws OrvexError.
StatementImportResult ImportBankStatementFile(TOrvexMainData &data, const QString &path);

// The balance check of a stored statement: empty when opening + credits - debits =
// closing, else the message naming the difference.
QString StatementBalanceFault(double opening, double credit, double debit, double closing);
