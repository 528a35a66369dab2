#include "payment/orvexmaindata.h"

#include "payment/schema.h"

using namespace Qt::StringLiterals;

namespace {

// The design of the reference queries: each lists all rows of its table or view.
struct QueryDesign {
    TADOExtQuery TOrvexMainData::*query;
    QStringView name;
    QStringView table;
    QStringView keyFields;
    QStringView autoKey;
    bool declaresFields;
    TDataSource TOrvexMainData::*source;
};

constexpr QueryDesign queryDesigns[] = {
    {&TOrvexMainData::qrBank, u"qrBank", u"BNKSEEK", u"VKEY", u"", false, nullptr},
    {&TOrvexMainData::qrVP, u"qrVP", u"VP", u"VP_ID", u"VP_ID", true, &TOrvexMainData::dsVP},
    {&TOrvexMainData::qrTNP, u"qrTNP", u"TNP", u"TNP_ID", u"", true, &TOrvexMainData::dsTNP},
    {&TOrvexMainData::qrConst, u"qrConst", u"CONST", u"CONST_ID", u"CONST_ID", true, nullptr},
    {&TOrvexMainData::qrClient, u"qrClient", u"CLIENT", u"CLIENT_ID", u"CLIENT_ID", true,
     &TOrvexMainData::dsClient},
    {&TOrvexMainData::qrAccount, u"qrAccount", u"ACCOUNT", u"ACCOUNT_ID", u"ACCOUNT_ID", false,
     &TOrvexMainData::dsAccount},
    {&TOrvexMainData::qrFullAcc, u"qrFullAcc", u"FULLACCOUNT", u"ACCOUNT_ID", u"ACCOUNT_ID", true,
     nullptr},
    {&TOrvexMainData::qrFullClient, u"qrFullClient", u"FULLCLIENT", u"ACCOUNT_ID;CLIENT_ID",
     u"ACCOUNT_ID", true, nullptr},
    {&TOrvexMainData::qrTaxStatus, u"qrTaxStatus", u"TAXSTATUS", u"TAXSTATUS_ID", u"", true,
     &TOrvexMainData::dsTaxStatus},
    {&TOrvexMainData::qrCBC, u"qrCBC", u"CBC", u"CODE", u"", true, &TOrvexMainData::dsCBC},
    {&TOrvexMainData::qrOKATO, u"qrOKATO", u"OKATO", u"CODE", u"", true, &TOrvexMainData::dsOKATO},
    {&TOrvexMainData::qrTaxBase, u"qrTaxBase", u"TAXBASE", u"CODE", u"", true,
     &TOrvexMainData::dsTaxBase},
    {&TOrvexMainData::qrTaxType, u"qrTaxType", u"TAXPAYMENT", u"CODE", u"", true,
     &TOrvexMainData::dsTaxType},
    {&TOrvexMainData::qrTaxPeriod, u"qrTaxPeriod", u"TAXPERIOD", u"CODE", u"", true,
     &TOrvexMainData::dsTaxPeriod},
    {&TOrvexMainData::qrVO, u"qrVO", u"PAYDOC", u"CODE", u"", true, &TOrvexMainData::dsVO},
    {&TOrvexMainData::qrPayOrd, u"qrPayOrd", u"PAYORD", u"CODE", u"", true,
     &TOrvexMainData::dsPayOrd},
    {&TOrvexMainData::qrParticipiant, u"qrParticipiant", u"PARTICIPIANT", u"CODE", u"", true,
     &TOrvexMainData::dsParticipiant},
};

} // namespace

TOrvexMainData::TOrvexMainData(QObject *owner) : TADOMainDataModule(owner) {
    setObjectName(u"OrvexMainData"_s);
    setUpQueries();
    setUpLookups();
}

TOrvexMainData::~TOrvexMainData() = default;

void TOrvexMainData::setUpQueries() {
    for (const QueryDesign &design : queryDesigns) {
        TADOExtQuery &query = this->*design.query;
        query.setObjectName(design.name.toString());
        query.setConnection(&Connection());
        query.setSQL({u"SELECT *"_s, u"FROM "_s + design.table.toString()});
        query.setExtKeyFields(design.keyFields.toString());
        query.setExtAutoKeyField(design.autoKey.toString());
        if (design.declaresFields)
            query.setFieldDefs(schemaFieldDefs(design.table.toString()));
        if (design.source) {
            TDataSource &source = this->*design.source;
            source.setObjectName(u"ds"_s + design.name.mid(2).toString());
            source.setDataSet(&query);
        }
    }
    // The settlement-type designation of the account views comes from qrTNP.
    qrFullAcc.setLookupSource(u"qrTNP"_s, &qrTNP);
    qrFullClient.setLookupSource(u"qrTNP"_s, &qrTNP);
    qrFullClient.setReadOnly(true);

    qrLastNum.setObjectName(u"qrLastNum"_s);
    qrLastNum.setConnection(&Connection());
    qrLastNum.setSQL({u"SELECT MAX(ND)+1 as LASTNUM"_s, u"FROM RKCDOF"_s});
    FieldDef lastNum;
    lastNum.name = u"LASTNUM"_s;
    lastNum.type = FieldType::Int16;
    qrLastNum.setFieldDefs({lastNum});
    dsLastNum.setObjectName(u"dsLastNum"_s);
    dsLastNum.setDataSet(&qrLastNum);

    Query1.setObjectName(u"Query1"_s);
    Query1.setConnection(&Connection());
    Query1.setSQL({u"SELECT *"_s, u"FROM BNKSEEK"_s});
    ADOQuery1.setObjectName(u"ADOQuery1"_s);
    ADOQuery1.setConnection(&Connection());
}

void TOrvexMainData::ClearBlankAccounts() {
    ADOQuery1.close();
    // A text field keeps the empty text a user erased down to, so a blank account
    // saved from a document may hold empty texts instead of nulls.
    ADOQuery1.setSQL({u"DELETE FROM ACCOUNT"_s,
                      u"WHERE (ACCOUNT IS NULL OR ACCOUNT='') AND (BIC IS NULL OR BIC='')"_s});
    Connection().exec(ADOQuery1.statementText());
}
