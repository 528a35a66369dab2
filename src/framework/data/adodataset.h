#pragma once

#include "framework/data/dataset.h"

// What the extended query and the extended table share: a connection and the field
// that receives a key from LastKey when a new record starts.
class TADODataSet : public TDataSet {
    Q_OBJECT
public:
    using TDataSet::TDataSet;

    QString ExtAutoKeyField() const { return m_extAutoKeyField; }
    void setExtAutoKeyField(const QString &name) { m_extAutoKeyField = name; }

    // Draws the next key for ExtAutoKeyField into that field of the current record
    // (nothing when the data set has no such field). Throws ConversionError or
    // DatabaseError; LastKey is then unchanged.
    void AssignAutoKey();

protected:
    // Master link fields and OnNewRecord, then AssignAutoKey.
    void doNewRecord() override;

private:
    QString m_extAutoKeyField;
};
