#include "editor/bankexportcheck.h"

#include "editor/orvexdocument.h"
#include "payment/orvexmaindata.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QList<BankExportFault> CheckBankDocuments(TOrvexMainData &data,
                                          const QList<BankDocument> &documents, bool forUpload) {
    const CheckReferences references = CheckReferencesOf(data);
    const QDate today = QDate::currentDate();
    QList<BankExportFault> faults;
    for (const BankDocument &document : documents) {
        QStringList messages = CheckDocument(DocumentValuesOf(document), false, today, references);
        const QString bankMade =
            forUpload ? BankMadeDocumentText(document.value(u"VO"_s)) : QString();
        if (!bankMade.isEmpty())
            messages.prepend(bankMade);
        if (messages.isEmpty())
            continue;
        const QDate date = document.value(u"DD"_s).toDateTime().date();
        faults.append({document.value(u"ORVEX_ID"_s).toLongLong(),
                       u"№ %1 от %2"_s.arg(document.value(u"ND"_s).toString(),
                                           date.toString(u"dd.MM.yyyy"_s)),
                       messages.first()});
    }
    return faults;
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
