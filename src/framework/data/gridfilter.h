#pragma once

#include "framework/data/fielddef.h"

#include <QString>
#include <QStringList>

class SqlDialect;

// The conditions of a grid's view filter turned into SQL text. The texts are part of
// the saved views: "UPPER(NAME) LIKE UPPER('%Банк%')", "A=1 or UPPER(B)<>UPPER('x')".

// The nine relations of the view setup dialog, in the order of its relation boxes; the
// index selects the SQL form.
const QStringList &FilterRelationCaptions();

// The value typed for a condition as an SQL literal of the field's type: a text in
// quotes with inner quotes doubled, a date as the engine stores it, a logical or other
// value as a number or word. Throws ConversionError naming the text when it does not
// read as the type requires.
QString FilterValueLiteral(FieldType type, const QString &text, const SqlDialect &dialect);

// Whether a field of the type can take the relation: the patterns (begins, contains,
// ends) only a text.
bool FilterRelationFits(FieldType type, int relation);

// One condition: field name, the relation's operator and the value. A relation outside
// 0..8 gives an empty text. A text compares without letter case ("UPPER(NAME) LIKE
// UPPER('%Банк%')"); a pattern on any other type is refused with ConversionError.
QString FilterConditionText(const QString &fieldName, FieldType type, int relation,
                            const QString &text, const SqlDialect &dialect);
