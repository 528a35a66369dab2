#pragma once

#include "editor/rules/documentcheck.h"
#include "payment/bankexchange.h"

#include <QVariantMap>

class QObject;
class TDataSet;
class TOrvexMainData;

// What the check, the VAT line and the print form read besides the document: taken
// from the main data module's shared queries (opened when closed).
CheckReferences CheckReferencesOf(TOrvexMainData &data);
// The same without the bank states: the code lists and the VAT texts only.
CheckReferences CodeReferencesOf(TOrvexMainData &data);
// The state of each bank in the directory table, for the check; empty while the
// directory has no rows.
std::function<BankState(const QString &bic)> BankStatesOf(TOrvexMainData &data);
VatTexts VatTextsOf(TOrvexMainData &data);
// The constants row (CONST_ID 1) by column name; empty when there is none.
QVariantMap ConstantsOf(TOrvexMainData &data);

// The current record of a document data set: the values the check reads, and every
// column by name for the print form.
DocumentValues DocumentValuesOf(const TDataSet &document);
DocumentValues DocumentValuesOf(const QVariantMap &document);
DocumentValues DocumentValuesOf(const BankDocument &document);
QVariantMap DocumentRecordOf(const TDataSet &document);

// The list window a document editor was opened from, when it lists one client's
// documents: a new document starts with that client as payer (debit list) or as
// receiver (credit list).
class OrvexClientDocuments {
public:
    virtual ~OrvexClientDocuments() = default;
    virtual QString ClientINN() const = 0;
    virtual bool IsCredit() const = 0;
};

// The first object, from `from` up its parent chain, that lists one client's documents.
OrvexClientDocuments *FindOrvexClientDocuments(QObject *from);
