#pragma once

#include "framework/data/adodataset.h"

// All rows of one table (or, with a master source, those of the master's record).
class TADOExtTable : public TADODataSet {
    Q_OBJECT
public:
    using TADODataSet::TADODataSet;

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name); // closes the table
    QString statementText() const override;

protected:
    QString selectStatement() const override;
    QString mainTableName() const override { return m_tableName; }

private:
    QString m_tableName;
};
