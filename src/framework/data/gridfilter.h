#pragma once

#include "framework/data/fielddef.h"

#include <QString>
#include <QStringList>

class SqlDialect;

// The conditions of a grid's view filter turned into SQL text. The texts are part of
// the saved views, so their form is fixed: "NAME LIKE '%Банк%'", "A=1 or B<>'x'".

// The nine relations of the view setup dialog, in the order of its relation boxes; the
// index selects the SQL form.
const QStringList &FilterRelationCaptions();

// The value typed for a condition as an SQL literal of the field's type: a text in
// quotes with inner quotes doubled, a date as the engine stores it, a logical or other
// value as a number or word. Throws ConversionError naming the text when it does not
// read as the type requires.
QString FilterValueLiteral(FieldType type, const QString &text, const SqlDialect &dialect);

// One condition: field name, the relation's operator and the value. A relation outside
// 0..8 gives an empty text.
QString FilterConditionText(const QString &fieldName, FieldType type, int relation,
                            const QString &text, const SqlDialect &dialect);
