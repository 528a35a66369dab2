#pragma once

// Private state of TDataSet, shared by its source files.

#include "framework/data/dataset.h"
#include "framework/data/rowbuffer.h"

#include <QHash>
#include <QPointer>
#include <QSqlQuery>
#include <memory>
#include <vector>

struct TDataSetData {
    explicit TDataSetData(TDataSet &owner) : q(owner) {}

    TDataSet &q;
    TADOConnection *connection = nullptr;
    FieldDefs declared;
    std::vector<std::unique_ptr<TField>> fields;
    QHash<QString, int> fieldIndex; // upper-case name → index
    QHash<QString, QPointer<TDataSet>> lookupSources;
    struct Formula {
        QString source;
        TDataSet::FieldFormula compute;
    };
    QHash<QString, Formula> formulas;       // upper-case field name → its formula
    std::vector<const Formula *> formulaOf; // by field index (null: none)
    std::vector<int> formulaSource;         // by field index: the source field's index
    bool readOnly = false;
    bool onView = false; // the main table is a view of the database

    DataSetState state = DataSetState::Inactive;
    quint64 generation = 1;
    std::vector<ColumnStore> columns; // one per field (unused for look-up fields)
    std::vector<int> order;           // record number - 1 → physical row
    std::vector<int> columnOf;        // field → column of the statement's result (-1: none)
    int current = -1;                 // index into order
    bool eof = true;
    bool bof = true;

    // The record being edited or inserted.
    QVariantList editValues;
    std::vector<bool> changed;
    bool modified = false;
    int insertReturn = -1; // current record before an insert, for cancel

    // While OnCalcFields runs: the physical row computed (-1: the edited record).
    bool calculating = false;
    int calcRow = -1;

    // Writing: columns of the main table (upper-case), found on first post.
    QString writeTable;
    QHash<QString, QString> tableColumns;

    int disableCount = 0;
    bool heldChange = false;
    DataSetState stateWhenDisabled = DataSetState::Inactive;

    QPointer<TDataSource> master;
    QStringList masterFields;
    QStringList linkFields;
    QList<QMetaObject::Connection> masterConnections;

    // Helpers (datasetcore.cpp)
    void rebuildFieldIndex();
    void adoptFields(const FieldDefs &defs);
    int physicalCurrent() const;
    QVariant storedValue(int physicalRow, int field) const;
    QVariant lookupValue(const TField &field, int physicalRow, bool fromEdit) const;
    QVariant recordValue(int field) const; // the current record, as TField reads it
    // A formula field's value over the source value.
    QVariant formulaValue(int field, const QVariant &source) const;
    void setRecordValue(int field, const QVariant &value);
    void calculate(int physicalRow); // -1: the edited record
    bool hasCalculatedFields() const;
    int findRow(const QList<int> &fieldIndexes, const QVariantList &values) const;
    QList<int> resolveFields(const QString &names) const;

    // Reads the rows of an executed statement into new column stores of the fields;
    // direct: straight from SQLite by its text (a statement without bound values).
    // Returns the rows read; throws DatabaseError.
    int readRows(QSqlQuery &query, const QString &sql, bool direct,
                 const std::vector<int> &columnOf, std::vector<ColumnStore> &columns) const;

    void checkActive() const;
    void checkWritable() const;
    void setState(DataSetState newState);
    void notifyDataSet();
    void notifyCurrent();
    void notifyField(TField *field);
    void notifyRow(int row);
    void afterScroll();
    void beginEdit(DataSetState editState);
    void endEdit();
    // insert() (before the current record) and append() (at the end), with the
    // new-record handling; a failing handler abandons the record.
    void startNewRecord(bool atEnd);
    // The fields that identify the row to write; refusal ends the message without keys.
    QStringList writeKeys(const QString &table, const QString &refusal) const;
    // "K1=? AND K2 IS NULL" by the stored (original) values of the row, bound into values.
    QString keyCondition(const QStringList &keys, int physicalRow, QVariantList &values) const;
    // A new row posted without its integer key got one from the database (the row's
    // number): the record takes it, so it shows and finds the row it was saved as.
    void takeAssignedKey(TADOConnection &connection, const QString &table,
                         const QVariant &assigned);
};

QString FieldListText(const QStringList &names);
QStringList SplitFieldNames(const QString &names);
