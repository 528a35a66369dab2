#pragma once

#include <QList>
#include <QString>

// What a data set knows of one of its fields before it opens: the declared
// (persistent) definition. Columns a statement returns without a definition get a
// default one from the result.
enum class FieldType { Text, Int16, Int32, Float, Date, Bool, Memo };
enum class FieldKind { Data, Calculated, Lookup };

struct FieldDef {
    QString name; // column name as the statement returns it
    FieldType type = FieldType::Text;
    int size = 0;          // characters, for Text; 0 otherwise
    QString displayLabel;  // column title in grids and dialogs
    QString displayFormat; // e.g. "# ### ### ##0.00" for amounts, empty for the default
    QString editFormat;    // e.g. "#.##": how a number is shown while it is edited
    QString editMask;      // in the notation "!99/99/0000;1;_" (0 required, 9 optional digit)
    FieldKind kind = FieldKind::Data;
    bool readOnly = false;
    bool visible = true;
    // A copy of the record (TADOExtQuery::AppendCopy) takes the value; false for what
    // belongs to the one record, not to its content (what became of it since).
    bool copied = true;
    // Look-up fields (the look-up data set is bound at run time by name, see
    // TDataSet::setLookupSource): the value is lookupResultField of the first record
    // of lookupDataSet whose lookupKeyFields equal this record's keyFields (several
    // names separated by ";").
    QString lookupKeyFields; // fields of the look-up data set
    QString lookupDataSet;
    QString lookupResultField; // field of the look-up data set
    QString keyFields;         // fields of this data set
};

using FieldDefs = QList<FieldDef>;

// Appends the definition of a data field to the list and returns it for further
// properties (valid until the list changes).
FieldDef &AddFieldDef(FieldDefs &defs, const QString &name, FieldType type, int size,
                      const QString &label);
