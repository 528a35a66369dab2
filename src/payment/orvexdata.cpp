#include "payment/orvexdata.h"

#include "common/textutil.h"
#include "framework/data/field.h"
#include "payment/schema.h"

using namespace Qt::StringLiterals;

TOrvexData::TOrvexData(TADOConnection &connection, QObject *owner)
    : TADODataModule(connection, owner) {
    setObjectName(u"OrvexData"_s);
    TADOExtQuery &query = MainQuery();
    query.setSQL({u"SELECT *"_s, u"FROM RKCDOF"_s});
    query.setExtKeyFields(u"ORVEX_ID"_s);
    query.setExtMainTable(u"RKCDOF"_s);
    query.setExtAutoKeyField(u"ORVEX_ID"_s);
    query.setFieldDefs(schemaFieldDefs(u"RKCDOF"_s));
    query.OnNewRecord = [this](TDataSet &dataSet) {
        MainQueryNewRecord(dataSet);
    };
    // The one-line purpose of the list is formed when it is shown: kept beside the memo
    // it would hold every purpose twice.
    query.setFieldFormula(u"NKORSTR"_s, u"NKOR"_s, [](const QVariant &purpose) -> QVariant {
        return OneLinePurpose(purpose.toString());
    });
}

void TOrvexData::MainQueryNewRecord(TDataSet &dataSet) {
    dataSet.fieldByName(u"DD"_s).setValue(QDateTime(Today(), QTime(0, 0)));
}

QString TOrvexData::OneLinePurpose(const QString &memo) {
    // Memo lines are separated by CR LF; a bare LF or CR (text pasted from elsewhere)
    // is a line break too, so the list column always shows one line.
    QString purpose = ReplaceAll(memo, u"\r\n"_s, u" "_s);
    purpose.replace(u'\n', u' ').replace(u'\r', u' ');
    return purpose;
}

void TOrvexData::MainQueryAfterOpen(TDataSet &dataSet) {
    TADODataModule::MainQueryAfterOpen(dataSet);
    if (OwnerCheck)
        OwnerCheck();
}

TOrvexDataBC::TOrvexDataBC(TADOConnection &connection, QObject *owner)
    : TOrvexData(connection, owner) {
    setObjectName(u"OrvexDataBC"_s);
    MainQuery().OnBuildSQL = [this](TADOExtQuery &query) {
        MainQueryBuildSQL(query);
    };
}

void TOrvexDataBC::setClient(const QString &clientName, bool isCredit) {
    m_clientName = clientName;
    m_isCredit = isCredit;
}

void TOrvexDataBC::MainQueryBuildSQL(TADOExtQuery &query) {
    query.setExtWhere((m_isCredit ? u"NAMKOR="_s : u"NAMKL="_s) +
                      connection().dialect().textLiteral(m_clientName));
}
