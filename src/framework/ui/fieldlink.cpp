#include "fieldlink.h"

#include "framework/data/datasource.h"
#include "framework/data/extquery.h"
#include "framework/data/field.h"

TFieldLink::TFieldLink(QObject *parent) : QObject(parent) {}

void TFieldLink::setDataSource(TDataSource *source) {
    m_source = source;
    bind();
}

void TFieldLink::setDataField(const QString &name) {
    m_fieldName = name;
    show();
}

TField *TFieldLink::field() const {
    if (!m_source || !m_source->dataSet() || !m_source->dataSet()->active() ||
        m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

bool TFieldLink::editing() const {
    return m_source && m_source->dataSet() && m_source->dataSet()->isEditing();
}

bool TFieldLink::canModify() const {
    return m_source && m_source->canModify() && field() && !field()->isReadOnly();
}

void TFieldLink::edit() {
    if (m_source && !editing() && m_source->autoEdit())
        m_source->edit();
}

void TFieldLink::clearField() {
    edit();
    setValue(QVariant());
}

void TFieldLink::setValue(const QVariant &value) {
    if (!m_source)
        return;
    m_writing = true;
    try {
        m_source->setFieldValue(m_fieldName, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

void TFieldLink::bind() {
    for (const QMetaObject::Connection &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    if (m_source) {
        m_connections << connect(
            m_source, &TDataSource::dataChanged, this, [this](TField *changed) {
                if (m_writing && changed &&
                    changed->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                    return;
                if (!changed || changed->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                    show();
            });
        m_connections << connect(m_source, &TDataSource::stateChanged, this, [this] {
            if (onStateChange)
                onStateChange();
            if (!editing())
                show();
        });
        m_connections << connect(m_source, &TDataSource::dataSetReplaced, this, [this] { show(); });
        m_connections << connect(m_source, &TDataSource::updateData, this, [this] {
            if (onUpdate)
                onUpdate();
        });
    }
    show();
}

void TFieldLink::show() {
    if (onShow)
        onShow();
}
