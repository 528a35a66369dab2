#include "framework/data/gridsearch.h"

#include "framework/data/dataset.h"
#include "framework/data/field.h"

#include <QLocale>

#include <cmath>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum Relation {
    Equal,
    NotEqual,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    Contains,
    StartsWith,
    EndsWith
};

// By character code, after folding to capitals when the case does not count.
int compareCodes(QStringView value, QStringView text, bool matchCase) {
    if (matchCase)
        return value.compare(text, Qt::CaseSensitive);
    return QString::compare(value.toString().toUpper(), text.toString().toUpper(),
                            Qt::CaseSensitive);
}

// "dd/mm/yyyy" (with " hh:mm:ss" when there is a time of day), formed digit by digit:
// the walk forms the text of every date cell it examines.
QString dateText(const QDate &date, const QTime &time) {
    if (date.year() < 0 || date.year() > 9999)
        return QDateTime(date, time).toString(u"dd/MM/yyyy HH:mm:ss"_s);
    char16_t text[19];
    qsizetype size = 0;
    const auto put = [&](int number, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[size + i] = char16_t(u'0' + number % 10);
            number /= 10;
        }
        size += digits;
    };
    put(date.day(), 2);
    text[size++] = u'/';
    put(date.month(), 2);
    text[size++] = u'/';
    put(date.year(), 4);
    if (time != QTime(0, 0)) {
        text[size++] = u' ';
        put(time.hour(), 2);
        text[size++] = u':';
        put(time.minute(), 2);
        text[size++] = u':';
        put(time.second(), 2);
    }
    return QString(reinterpret_cast<const QChar *>(text), size);
}

// Whether a cell's text, made only of these characters, can satisfy a relation that
// looks for the text in it (equal, contains, begins, ends): it cannot when the text
// holds another character. Saves forming the texts of numbers and dates that could
// never match.
bool mayHold(const QString &text, QStringView alphabet, bool matchCase) {
    for (const QChar c : text) {
        if (!alphabet.contains(c, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The characters a field's text is made of, by its type; empty for texts, which may
// hold any.
QStringView alphabetOf(FieldType type) {
    // Both forms of a cell: the data layer's and the list's (see cellMatches).
    switch (type) {
    case FieldType::Date:
        return u"0123456789/.-: ";
    case FieldType::Float:
        return u"0123456789-+.,e \u00a0\u202finfa";
    case FieldType::Int16:
    case FieldType::Int32:
        return u"0123456789-+., \u00a0\u202f";
    case FieldType::Bool:
        return u"TrueFalsДаНет";
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return {};
}

// The spaces between groups of digits as one plain space: "1 500,50" typed finds the
// list's "1 500,50" whichever space the format put there.
QString plainSpaces(QString text) {
    for (QChar &c : text) {
        if (c == QChar(0x00a0) || c == QChar(0x202f))
            c = u' ';
    }
    return text;
}

// How the list shows a field's cells beside the data layer's form: the same text, the
// date with the list's separator (and without its time when the format has none), or
// only through the field's format (read per cell, which costs more).
struct ShownForm {
    enum Kind { Same, Date, Formatted } kind = Same;
    QChar separator;
    bool dateOnly = false;
};

ShownForm shownFormOf(const TField &field) {
    const QString format = field.def().displayFormat.toLower();
    switch (field.dataType()) {
    case FieldType::Text:
    case FieldType::Memo:
        return {};
    case FieldType::Int16:
    case FieldType::Int32:
        return format.isEmpty() ? ShownForm{} : ShownForm{ShownForm::Formatted, {}, false};
    case FieldType::Date:
        if (format.isEmpty())
            return {ShownForm::Date, DateSeparator(), false};
        if (format.size() == 10 && format.startsWith(u"dd"_s) && format.mid(3, 2) == u"mm"_s &&
            format.endsWith(u"yyyy"_s) && format[2] == format[5] && !format[2].isLetterOrNumber())
            return {ShownForm::Date, format[2] == u'/' ? DateSeparator() : format[2], true};
        break;
    case FieldType::Float:
    case FieldType::Bool:
        break;
    }
    return {ShownForm::Formatted, {}, false};
}

// A cell that is not a stored text matches in either of its forms: as the data layer
// gives it ("01/02/2005", "1500,5", "True") or as the list shows it ("01.02.2005",
// "1 500,50", "Да"); "не равно" only when it differs from both. typed is the text with
// plain spaces.
bool cellMatches(const TDataSet &dataSet, int row, int field, const ShownForm &form, int relation,
                 const QString &text, const QString &typed, bool matchCase) {
    const QString value = SearchCellText(dataSet, row, field);
    QString shown;
    switch (form.kind) {
    case ShownForm::Same:
        shown = value;
        break;
    case ShownForm::Date:
        shown = value;
        shown.replace(u'/', form.separator);
        if (form.dateOnly)
            shown.truncate(10);
        break;
    case ShownForm::Formatted:
        shown = plainSpaces(dataSet.cellText(row, field));
        break;
    }
    if (relation == NotEqual)
        return SearchMatches(NotEqual, value, text, matchCase) &&
               SearchMatches(NotEqual, shown, typed, matchCase);
    return SearchMatches(relation, value, text, matchCase) ||
           (shown != value && SearchMatches(relation, shown, typed, matchCase));
}

} // namespace

const QStringList &SearchRelationCaptions() {
    static const QStringList captions = {
        u"равно"_s,
        u"не равно"_s,
        u"больше"_s,
        u"больше или равно"_s,
        u"меньше"_s,
        u"меньше или равно"_s,
        u"содержит"_s,
        u"начинается с"_s,
        u"заканчивается на"_s,
    };
    return captions;
}

QString SearchCellText(const TDataSet &dataSet, int row, int field) {
    if (double serial = 0; dataSet.cellDateSerial(row, field, &serial)) {
        // As SerialToDateTime reads it, without the time zone a date-time would need.
        const double whole = std::trunc(serial);
        qint64 msecs = qRound64(std::fabs(serial - whole) * 86400000.0);
        qint64 days = qint64(whole);
        if (msecs >= 86400000) {
            msecs = 0;
            days += serial >= 0 ? 1 : -1;
        }
        return dateText(QDate(1899, 12, 30).addDays(days),
                        QTime::fromMSecsSinceStartOfDay(int(msecs)));
    }
    const QVariant v = dataSet.cellValue(row, field);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date(), dt.time());
    }
    case QMetaType::Double: {
        QString text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        const QString point = QLocale().decimalPoint();
        if (point != u"."_s)
            text.replace(u'.', point);
        return text;
    }
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    default:
        return v.toString();
    }
}

bool SearchMatches(int relation, QStringView value, QStringView text, bool matchCase) {
    // Case folding by the Unicode rules (Cyrillic included) where only equality counts.
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (Relation(relation)) {
    case Equal:
        return value.compare(text, cs) == 0;
    case NotEqual:
        return value.compare(text, cs) != 0;
    case Greater:
        return compareCodes(value, text, matchCase) > 0;
    case GreaterOrEqual:
        return compareCodes(value, text, matchCase) >= 0;
    case Less:
        return compareCodes(value, text, matchCase) < 0;
    case LessOrEqual:
        return compareCodes(value, text, matchCase) <= 0;
    case Contains:
        return !text.isEmpty() && value.contains(text, cs);
    case StartsWith:
        return !text.isEmpty() && value.startsWith(text, cs);
    case EndsWith:
        return !text.isEmpty() && value.endsWith(text, cs);
    }
    return false;
}

std::optional<SearchHit> FindNextCell(const TDataSet &dataSet, int row, int field, bool allFields,
                                      int relation, const QString &text, bool matchCase) {
    const qint64 rows = dataSet.recordCount();
    const qint64 fields = dataSet.fieldCount();
    if (rows <= 0 || fields <= 0 || relation < 0 || relation >= SearchRelationCaptions().size())
        return std::nullopt;
    row = qBound(0, row, int(rows - 1));
    field = qBound(0, field, int(fields - 1));
    const qint64 width = allFields ? fields : 1;
    const qint64 cells = rows * width;
    const qint64 start = qint64(row) * width + (allFields ? field : 0);
    // For the relations that look for the text, the fields whose texts cannot hold it
    // (a word in a number field) need not be read.
    const bool looksForText =
        relation == Equal || relation == Contains || relation == StartsWith || relation == EndsWith;
    std::vector<bool> possible(size_t(fields), true);
    std::vector<ShownForm> shown;
    shown.reserve(size_t(fields));
    for (int f = 0; f < fields; ++f)
        shown.push_back(shownFormOf(*dataSet.field(f)));
    const QString typed = plainSpaces(text);
    if (looksForText) {
        for (int f = 0; f < fields; ++f) {
            const QStringView alphabet = alphabetOf(dataSet.field(f)->dataType());
            possible[size_t(f)] = alphabet.isEmpty() || mayHold(text, alphabet, matchCase);
        }
    }
    for (qint64 k = 1; k <= cells; ++k) {
        const qint64 cell = (start + k) % cells;
        const int r = int(cell / width);
        const int f = allFields ? int(cell % width) : field;
        if (!possible[size_t(f)])
            continue;
        QStringView stored;
        const bool matches =
            dataSet.cellTextView(r, f, &stored)
                ? SearchMatches(relation, stored, text, matchCase)
                : cellMatches(dataSet, r, f, shown[size_t(f)], relation, text, typed, matchCase);
        if (matches)
            return SearchHit{r, f};
    }
    return std::nullopt;
}
