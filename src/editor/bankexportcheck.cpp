#include "editor/bankexportcheck.h"

#include "editor/orvexdocument.h"
#include "payment/orvexmaindata.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>

using namespace Qt::StringLiterals;

BankDocumentCheck::BankDocumentCheck(TOrvexMainData &data, bool forUpload)
    : m_references(CheckReferencesOf(data)), m_today(QDate::currentDate()), m_forUpload(forUpload) {
}

void BankDocumentCheck::add(const BankDocument &document) {
    if (std::optional<BankExportFault> found = fault(document, m_references))
        m_faults.append(std::move(*found));
}

std::optional<BankExportFault> BankDocumentCheck::fault(const BankDocument &document,
                                                        const CheckReferences &references) const {
    QStringList messages = CheckDocument(DocumentValuesOf(document), false, m_today, references);
    if (m_forUpload) {
        if (const QString bankMade = BankMadeDocumentText(document.value(BankColumn::VO));
            !bankMade.isEmpty())
            messages.prepend(bankMade);
    }
    if (messages.isEmpty())
        return std::nullopt;
    const QDate date = document.value(BankColumn::DD).toDateTime().date();
    return BankExportFault{document.value(BankColumn::ORVEX_ID).toLongLong(),
                           u"№ %1 от %2"_s.arg(document.value(BankColumn::ND).toString(),
                                               date.toString(u"dd.MM.yyyy"_s)),
                           messages.first()};
}

CheckReferences BankDocumentCheck::referencesFor(const BankDocumentRows &documents) {
    CheckReferences references = m_references;
    if (!m_references.bankState)
        return references;
    // The banks the check asks about: a BIC of nine characters, as the document holds it.
    auto states = std::make_shared<QHash<QString, BankState>>();
    for (qsizetype i = 0; i < documents.size(); ++i) {
        for (const BankColumn column : {BankColumn::MFKB, BankColumn::MF}) {
            const QVariant value = documents.value(i, column);
            const QString bic = value.isNull() ? QString() : value.toString();
            if (bic.size() == 9 && !states->contains(bic))
                states->insert(bic, m_references.bankState(bic));
        }
    }
    references.bankState = [states = std::shared_ptr<const QHash<QString, BankState>>(
                                std::move(states))](const QString &bic) {
        return states->value(bic);
    };
    return references;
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
