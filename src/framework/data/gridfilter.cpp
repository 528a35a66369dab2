#include "framework/data/gridfilter.h"

#include "framework/data/sqldialect.h"

#include "common/errors.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isTextType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo;
}

// A number as the user types it or a list shows it: either decimal separator, spaces
// (ordinary or non-breaking) between the groups of digits.
bool readNumber(const QString &text, double *value) {
    QString t;
    for (const QChar c : text) {
        if (!c.isSpace())
            t.append(c == u',' ? u'.' : c);
    }
    bool ok = false;
    *value = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*value);
}

// A date in the application's short form, day first ("01/02/2005", "01.02.2005"),
// with an optional time of day.
bool readDateTime(const QString &text, QDateTime *value) {
    static const QRegularExpression pattern(u"^\\s*(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})"
                                            u"(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    *value = QDateTime(date, time);
    return true;
}

[[noreturn]] void notANumber(const QString &text) {
    throw ConversionError(u"«%1» не является правильным числом"_s.arg(text));
}

} // namespace

const QStringList &FilterRelationCaptions() {
    static const QStringList captions = {
        u"равно"_s,
        u"не равно"_s,
        u"больше"_s,
        u"больше или равно"_s,
        u"меньше"_s,
        u"меньше или равно"_s,
        u"начинается с"_s,
        u"содержит"_s,
        u"заканчивается на"_s,
    };
    return captions;
}

QString FilterValueLiteral(FieldType type, const QString &text, const SqlDialect &dialect) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return text;
    case FieldType::Date: {
        QDateTime value;
        if (!readDateTime(text, &value))
            throw ConversionError(u"«%1» не является правильной датой и временем"_s.arg(text));
        return dialect.dateLiteral(value);
    }
    case FieldType::Bool: {
        // The words of the list ("Да", "Нет") and of the data layer ("True", "False").
        const QString word = text.trimmed().toUpper();
        if (word == u"TRUE"_s || word == u"ДА"_s)
            return dialect.boolLiteral(true);
        if (word == u"FALSE"_s || word == u"НЕТ"_s)
            return dialect.boolLiteral(false);
        double number = 0;
        if (!readNumber(text, &number))
            notANumber(text);
        return dialect.boolLiteral(number != 0);
    }
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Float:
        break;
    }
    double number = 0;
    if (!readNumber(text, &number))
        notANumber(text);
    return dialect.numberLiteral(number);
}

bool FilterRelationFits(FieldType type, int relation) {
    return relation >= 0 && relation <= 8 && (relation < 6 || isTextType(type));
}

QString FilterConditionText(const QString &fieldName, FieldType type, int relation,
                            const QString &text, const SqlDialect &dialect) {
    static const QStringList operators = {u"="_s, u"<>"_s, u">"_s, u">="_s, u"<"_s, u"<="_s};
    if (relation < 0 || relation > 8)
        return QString();
    if (!FilterRelationFits(type, relation))
        throw ConversionError(u"Отношение «%1» применимо только к текстовым полям."_s.arg(
            FilterRelationCaptions().at(relation)));
    const QString value = FilterValueLiteral(type, text, dialect);
    if (!isTextType(type))
        return fieldName + operators[relation] + value;
    // Texts compare without letter case, every letter of them: both sides in capitals.
    const QString field = dialect.upperCase(fieldName);
    if (relation < 6)
        return field + operators[relation] + dialect.upperCase(dialect.textLiteral(value));
    QString like = value;
    if (relation != 6)
        like.prepend(u'%');
    if (relation != 8)
        like.append(u'%');
    return field + u" LIKE "_s + dialect.upperCase(dialect.textLiteral(like)) +
           dialect.likeSuffix();
}
