#pragma once

#include "framework/data/fielddef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

// One field of a data set: reads and writes the value of the current record (the
// record being edited while the data set edits or inserts). Owned by its data set;
// a field object stays the same while the data set keeps a field of that name, so
// controls may hold it across re-opening.
class TField {
public:
    TField(TDataSet &dataSet, FieldDef def);

    const QString &fieldName() const { return m_def.name; }
    const FieldDef &def() const { return m_def; }
    FieldType dataType() const { return m_def.type; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    // The display label, or the field name when the label is empty.
    QString displayLabel() const;
    bool isReadOnly() const { return m_def.readOnly; }
    bool isVisible() const { return m_def.visible; }
    bool isDataField() const { return m_def.kind == FieldKind::Data; }
    TDataSet &dataSet() const { return *m_dataSet; }
    int index() const { return m_index; } // position among the data set's fields

    // Value of the current record: QString, qint64, double, QDateTime or bool; an
    // invalid QVariant when null (and when the data set is closed or empty).
    QVariant value() const;
    bool isNull() const;
    // Empty for null; dates in ShortDateFormat (and "hh:mm:ss" after it with a time).
    QString asString() const;
    qint64 asInteger() const;     // 0 for null; ConversionError naming a text that is no integer
    double asFloat() const;       // 0 for null; ConversionError naming a text that is no number
    QDateTime asDateTime() const; // invalid for null
    QDate asDate() const;
    bool asBoolean() const; // false for null
    // The value as shown: formatted by the display format ("# ### ### ##0.00",
    // "dd/mm/yyyy", "dd/mm/yyyy hh:mm", "00"), empty for null.
    QString displayText() const;

    // Writes the value into the current record; the data set must be editing or
    // inserting (or computing calculated fields, for a calculated field). The value
    // is converted to the field's type; a text that does not convert raises
    // ConversionError naming it. An invalid QVariant makes the field null, and so does
    // an empty text for a field that is not a text (a text field keeps the empty text).
    void setValue(const QVariant &value);
    void setValue(const QString &value) { setValue(QVariant(value)); }
    void setAsString(const QString &value) { setValue(value); }
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    friend class TDataSet;
    friend struct TDataSetData;
    TDataSet *m_dataSet;
    FieldDef m_def;
    int m_index = -1;
};

// The date separator of the application's locale (of its short date format), "/" when
// that format has none; "/" in date formats and masks stands for it.
QChar DateSeparator();
// "dd/MM/yyyy" with that separator, in Qt's notation: how dates are shown and read.
QString ShortDateFormat();

// A field's value converted to its type, as setValue does it; throws ConversionError.
QVariant ConvertFieldValue(const FieldDef &def, const QVariant &value);
// Throws ConversionError naming the field and the value when a value of the field's type
// does not fit the field's definition: a text longer than its size, an integer outside
// its type's range. The database may not refuse such a value itself (SQLite keeps it).
void CheckFieldLimits(const FieldDef &def, const QVariant &typed);
// A field's value as text shown to the user, by its display format; empty for null.
QString FormatFieldValue(const FieldDef &def, const QVariant &value);
