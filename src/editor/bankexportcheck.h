#pragma once

#include "editor/rules/documentcheck.h"
#include "payment/bankexchange.h"

class TOrvexMainData;

// A document that may not go to the bank unseen: its name ("№ 5 от 01.12.2026") and the
// first message of its check.
struct BankExportFault {
    qint64 key = 0;
    QString document;
    QString message;
};

// The check of the documents of an upload, one at a time: the faults in their order.
class BankDocumentCheck {
public:
    explicit BankDocumentCheck(TOrvexMainData &data);
    void add(const BankDocument &document);
    const QList<BankExportFault> &faults() const { return m_faults; }

private:
    CheckReferences m_references;
    QDate m_today;
    QList<BankExportFault> m_faults;
};

// The documents whose check finds a fault, in their order.
QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data, const BankDocumentRows &documents);
QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data,
                                          const QList<BankDocument> &documents);

// The file's options from the program and its constants: sender, now, the bank place
// divider.
BankExchangeOptions BankExportOptionsOf(TOrvexMainData &data);
