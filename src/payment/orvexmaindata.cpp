#include "payment/orvexmaindata.h"

#include "common/errors.h"
#include "framework/data/schemadef.h"
#include "payment/schema.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The design of the reference queries: each lists all rows of its table or view, whose
// keys come from the schema.
struct QueryDesign {
    TADOExtQuery TOrvexMainData::*query;
    QStringView name;
    QStringView table;
    bool declaresFields;
    TDataSource TOrvexMainData::*source;
};

constexpr QueryDesign queryDesigns[] = {
    {&TOrvexMainData::qrBank, u"qrBank", u"BNKSEEK", false, nullptr},
    {&TOrvexMainData::qrVP, u"qrVP", u"VP", true, &TOrvexMainData::dsVP},
    {&TOrvexMainData::qrTNP, u"qrTNP", u"TNP", true, &TOrvexMainData::dsTNP},
    {&TOrvexMainData::qrConst, u"qrConst", u"CONST", true, nullptr},
    {&TOrvexMainData::qrClient, u"qrClient", u"CLIENT", true, &TOrvexMainData::dsClient},
    {&TOrvexMainData::qrAccount, u"qrAccount", u"ACCOUNT", false, &TOrvexMainData::dsAccount},
    {&TOrvexMainData::qrFullAcc, u"qrFullAcc", u"FULLACCOUNT", true, nullptr},
    {&TOrvexMainData::qrFullClient, u"qrFullClient", u"FULLCLIENT", true, nullptr},
    {&TOrvexMainData::qrTaxStatus, u"qrTaxStatus", u"TAXSTATUS", true,
     &TOrvexMainData::dsTaxStatus},
    {&TOrvexMainData::qrCBC, u"qrCBC", u"CBC", true, &TOrvexMainData::dsCBC},
    {&TOrvexMainData::qrOKATO, u"qrOKATO", u"OKATO", true, &TOrvexMainData::dsOKATO},
    {&TOrvexMainData::qrTaxBase, u"qrTaxBase", u"TAXBASE", true, &TOrvexMainData::dsTaxBase},
    {&TOrvexMainData::qrTaxType, u"qrTaxType", u"TAXPAYMENT", true, &TOrvexMainData::dsTaxType},
    {&TOrvexMainData::qrTaxPeriod, u"qrTaxPeriod", u"TAXPERIOD", true,
     &TOrvexMainData::dsTaxPeriod},
    {&TOrvexMainData::qrVO, u"qrVO", u"PAYDOC", true, &TOrvexMainData::dsVO},
    {&TOrvexMainData::qrPayOrd, u"qrPayOrd", u"PAYORD", true, &TOrvexMainData::dsPayOrd},
    {&TOrvexMainData::qrParticipiant, u"qrParticipiant", u"PARTICIPIANT", true,
     &TOrvexMainData::dsParticipiant},
};

// The tables a statement of the schema reads: the table itself, or those named after
// FROM and JOIN in the statement of a view.
QStringList TablesRead(const QString &name) {
    const TableDef *def = OrvexSchema().find(name);
    if (!def || !def->isView())
        return {name};
    static const QRegularExpression source(u"\\b(?:FROM|JOIN)\\s+\\(*\\s*(\\w+)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto match = source.globalMatch(def->select.join(u' ')); match.hasNext();)
        tables << match.next().captured(1);
    return tables;
}

} // namespace

TOrvexMainData::TOrvexMainData(QObject *owner) : TADOMainDataModule(owner) {
    setObjectName(u"OrvexMainData"_s);
    setUpQueries();
    setUpLookups();
    Connection().OnTablesWritten = [this](const QList<TADOConnection::TableWrite> &writes) {
        RereadLists(writes);
    };
}

void TOrvexMainData::RereadLists(const QList<TADOConnection::TableWrite> &writes) {
    // Each list once, in the order of the design; the one that wrote holds the rows.
    QList<TADOExtQuery *> stale;
    for (const QueryDesign &design : queryDesigns) {
        TADOExtQuery &query = this->*design.query;
        const QStringList read = TablesRead(design.table.toString());
        for (const TADOConnection::TableWrite &write : writes) {
            if (write.writer != &query && read.contains(write.table, Qt::CaseInsensitive)) {
                stale.append(&query);
                break;
            }
        }
    }
    // A list closed is read when it is next opened; one being typed in keeps its record.
    for (TADOExtQuery *query : std::as_const(stale)) {
        if (query->active() && !query->isEditing())
            query->Requery();
    }
}

TOrvexMainData::~TOrvexMainData() {
    // The lists go before the connection: nothing written from here on reaches them.
    Connection().OnTablesWritten = nullptr;
}

void TOrvexMainData::setUpQueries() {
    for (const QueryDesign &design : queryDesigns) {
        TADOExtQuery &query = this->*design.query;
        query.setObjectName(design.name.toString());
        query.setConnection(&Connection());
        query.setSQL({u"SELECT *"_s, u"FROM "_s + design.table.toString()});
        const TableDef *table = OrvexSchema().find(design.table.toString());
        if (!table)
            throw OrvexError(u"В описании базы данных нет таблицы %1."_s.arg(design.table));
        query.setExtKeyFields(table->primaryKey.join(u';'));
        query.setExtAutoKeyField(table->autoKey);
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
