#include "framework/data/datamodule.h"

#include "framework/data/recordkeys.h"

using namespace Qt::StringLiterals;

TADODataModule::TADODataModule(TADOConnection &connection, QObject *owner)
    : QObject(owner), m_connection(&connection), m_mainQuery(this) {
    m_mainQuery.setObjectName(u"MainQuery"_s);
    m_mainQuery.setConnection(&connection);
    m_mainQuery.AfterOpen = [this](TDataSet &dataSet) {
        MainQueryAfterOpen(dataSet);
    };
    m_mainQuery.AfterPost = [this](TDataSet &dataSet) {
        MainQueryAfterPost(dataSet);
    };
}

TADODataModule::~TADODataModule() = default;

void TADODataModule::MainQueryAfterOpen(TDataSet &dataSet) {
    Q_UNUSED(dataSet);
}

void TADODataModule::MainQueryAfterPost(TDataSet &dataSet) {
    Q_UNUSED(dataSet);
    TADOExtQuery *list = m_listDataSet;
    if (!list)
        return;
    list->SaveKeyValues(m_mainQuery);
    if (list->RefreshKeyRecord())
        return;
    list->close();
    list->open();
    list->LocateKeyValues();
}

TADOMainDataModule::TADOMainDataModule(QObject *owner) : QObject(owner) {}

TADOMainDataModule::~TADOMainDataModule() = default;

void TADOMainDataModule::NextKey(TField &field) {
    const qint64 key = DrawKey(m_connection, field.fieldName());
    EnsureEditing(field.dataSet());
    field.setValue(key);
}
