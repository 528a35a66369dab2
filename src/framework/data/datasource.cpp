#include "framework/data/datasource.h"

#include "common/errors.h"
#include "framework/data/extquery.h"

using namespace Qt::StringLiterals;

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::~TDataSource() = default;

TDataSet *TDataSource::dataSet() const {
    return m_dataSet;
}

void TDataSource::setDataSet(TDataSet *dataSet) {
    if (m_dataSet == dataSet)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    emit dataSetReplaced();
    emit stateChanged();
    emit dataSetChanged();
    emit dataChanged(nullptr);
}

void TDataSource::connectDataSet() {
    if (!m_dataSet)
        return;
    TDataSet *set = m_dataSet;
    const auto recordChanged = [this](TField *field) {
        if (OnDataChange)
            OnDataChange(*this, field);
        emit dataChanged(field);
    };
    m_connections << connect(set, &TDataSet::stateChanged, this,
                             [this] {
                                 if (OnStateChange)
                                     OnStateChange(*this);
                                 emit stateChanged();
                             })
                  << connect(set, &TDataSet::dataSetChanged, this,
                             [this, recordChanged] {
                                 emit dataSetChanged();
                                 recordChanged(nullptr);
                             })
                  << connect(set, &TDataSet::currentChanged, this,
                             [recordChanged] { recordChanged(nullptr); })
                  << connect(set, &TDataSet::fieldChanged, this, recordChanged)
                  << connect(set, &TDataSet::rowChanged, this, &TDataSource::rowChanged)
                  << connect(set, &TDataSet::updatingRecord, this, &TDataSource::updateData)
                  << connect(set, &QObject::destroyed, this, [this] {
                         m_connections.clear();
                         emit dataSetReplaced();
                         emit stateChanged();
                         emit dataSetChanged();
                     });
}

DataSetState TDataSource::state() const {
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

bool TDataSource::canModify() const {
    return m_dataSet && m_dataSet->active() && !m_dataSet->isReadOnly() &&
           (m_dataSet->isEditing() || m_autoEdit);
}

void TDataSource::edit() {
    if (m_dataSet && !m_dataSet->isEditing())
        EnsureEditing(*m_dataSet);
}

void TDataSource::setFieldValue(TField &field, const QVariant &value) {
    TDataSet &set = field.dataSet();
    if (!set.isEditing()) {
        if (!m_autoEdit)
            throw DatabaseError(
                u"Набор данных не находится в режиме изменения: поле «%1» изменить нельзя."_s.arg(
                    field.displayLabel()));
        EnsureEditing(set);
    }
    field.setValue(value);
}

void TDataSource::setFieldValue(const QString &fieldName, const QVariant &value) {
    if (!m_dataSet)
        throw DatabaseError(u"Источник данных не связан с набором данных."_s);
    setFieldValue(m_dataSet->fieldByName(fieldName), value);
}

TADOExtQuery *TExtDataSource::Query() const {
    return static_cast<TADOExtQuery *>(m_query.data());
}

void TExtDataSource::setQuery(TADOExtQuery *query) {
    m_query = query;
}
