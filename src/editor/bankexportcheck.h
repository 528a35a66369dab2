#pragma once

#include "editor/rules/documentcheck.h"
#include "payment/bankexchange.h"

#include <optional>

class TOrvexMainData;

// A document that may not go to the bank unseen: its name ("№ 5 от 01.12.2026") and the
// first message of its check.
struct BankExportFault {
    qint64 key = 0;
    QString document;
    QString message;
};

// The check of the documents of an upload or a print, one at a time: the faults in their
// order. For the upload, the bank's own documents (memorial orders, payment ordinances)
// are faults too; they print.
class BankDocumentCheck {
public:
    explicit BankDocumentCheck(TOrvexMainData &data, bool forUpload = true);
    void add(const BankDocument &document);
    const QList<BankExportFault> &faults() const { return m_faults; }

    // For a check of these documents on other threads: the references of their check,
    // what it reads from the database (the state of their banks) read here, once. The
    // check of any of them with these references may then run on any thread.
    CheckReferences referencesFor(const BankDocumentRows &documents);
    // The fault of one document; null when it is in order.
    std::optional<BankExportFault> fault(const BankDocument &document,
                                         const CheckReferences &references) const;

private:
    CheckReferences m_references;
    QDate m_today;
    bool m_forUpload;
    QList<BankExportFault> m_faults;
};

// The documents whose check finds a fault, in their order.
QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data, const BankDocumentRows &documents,
                                          bool forUpload = true);
QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data,
                                          const QList<BankDocument> &documents,
                                          bool forUpload = true);

// The file's options from the program and its constants: sender, now, the bank place
// divider.
BankExchangeOptions BankExportOptionsOf(TOrvexMainData &data);
