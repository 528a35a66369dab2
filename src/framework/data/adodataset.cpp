#include "framework/data/adodataset.h"

#include "common/errors.h"
#include "framework/data/recordkeys.h"

using namespace Qt::StringLiterals;

void TADODataSet::AssignAutoKey() {
    TField *field = m_extAutoKeyField.trimmed().isEmpty() ? nullptr : findField(m_extAutoKeyField);
    if (!field)
        return;
    if (!connection())
        throw DatabaseError(u"Набор данных не связан с базой данных."_s);
    const qint64 key = DrawKey(*connection(), m_extAutoKeyField.trimmed());
    EnsureEditing(*this);
    assignFieldValue(*field, key);
}

void TADODataSet::doNewRecord() {
    TDataSet::doNewRecord();
    AssignAutoKey();
}
