#include "editor/bankexportcheck.h"

#include "editor/orvexdocument.h"
#include "payment/orvexmaindata.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

BankDocumentCheck::BankDocumentCheck(TOrvexMainData &data, bool forUpload)
    : m_references(CheckReferencesOf(data)), m_today(QDate::currentDate()), m_forUpload(forUpload) {
}

void BankDocumentCheck::add(const BankDocument &document) {
    QStringList messages = CheckDocument(DocumentValuesOf(document), false, m_today, m_references);
    if (m_forUpload) {
        if (const QString bankMade = BankMadeDocumentText(document.value(u"VO"_s));
            !bankMade.isEmpty())
            messages.prepend(bankMade);
    }
    if (messages.isEmpty())
        return;
    const QDate date = document.value(u"DD"_s).toDateTime().date();
    m_faults.append(
        {document.value(u"ORVEX_ID"_s).toLongLong(),
         u"№ %1 от %2"_s.arg(document.value(u"ND"_s).toString(), date.toString(u"dd.MM.yyyy"_s)),
         messages.first()});
}

QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data, const BankDocumentRows &documents,
                                          bool forUpload) {
    BankDocumentCheck check(data, forUpload);
    for (qsizetype i = 0; i < documents.size(); ++i)
        check.add(documents.at(i));
    return check.faults();
}

QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data,
                                          const QList<BankDocument> &documents, bool forUpload) {
    return CheckBankDocuments(data, BankDocumentRows(documents), forUpload);
}

BankExchangeOptions BankExportOptionsOf(TOrvexMainData &data) {
    BankExchangeOptions options;
    options.sender =
        QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
    options.created = QDateTime::currentDateTime();
    OpenIfClosed(data.qrConst);
    options.bankPlaceDivider =
        data.qrConst.lookup(u"CONST_ID"_s, {1}, u"BANKPLACEDEVIDER"_s).toString();
    return options;
}
