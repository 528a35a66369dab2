#include "framework/data/gridsearch.h"

#include "framework/data/dataset.h"
#include "framework/data/field.h"

#include <QLocale>

#include <algorithm>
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

// "dd/mm/yyyy" (with " hh:mm:ss" when there is a time of day), formed digit by digit
// into text (19 units at most): the walk forms the text of every date cell it examines.
// -1 for a year of more or less than four digits.
qsizetype dateUnits(const QDate &date, const QTime &time, char16_t *text) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // the calendar's parts at once, not one by one
    if (year < 0 || year > 9999)
        return -1;
    qsizetype size = 0;
    const auto put = [&](int number, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[size + i] = char16_t(u'0' + number % 10);
            number /= 10;
        }
        size += digits;
    };
    put(day, 2);
    text[size++] = u'/';
    put(month, 2);
    text[size++] = u'/';
    put(year, 4);
    if (time != QTime(0, 0)) {
        text[size++] = u' ';
        put(time.hour(), 2);
        text[size++] = u':';
        put(time.minute(), 2);
        text[size++] = u':';
        put(time.second(), 2);
    }
    return size;
}

QString dateText(const QDate &date, const QTime &time) {
    char16_t text[19];
    const qsizetype size = dateUnits(date, time, text);
    if (size < 0)
        return QDateTime(date, time).toString(u"dd/MM/yyyy HH:mm:ss"_s);
    return QString(reinterpret_cast<const QChar *>(text), size);
}

// A stored date as SerialToDateTime reads it, without the time zone a date-time needs.
std::pair<QDate, QTime> serialDate(double serial) {
    const double whole = std::trunc(serial);
    qint64 msecs = qRound64(std::fabs(serial - whole) * 86400000.0);
    qint64 days = qint64(whole);
    if (msecs >= 86400000) {
        msecs = 0;
        days += serial >= 0 ? 1 : -1;
    }
    return {QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

// The search text of a date or an integer cell formed in place; false for other cells
// and for what only SearchCellText forms.
bool shortCellText(const TDataSet &dataSet, int row, int field, char16_t *text, QStringView *out) {
    if (double serial = 0; dataSet.cellDateSerial(row, field, &serial)) {
        const auto [date, time] = serialDate(serial);
        const qsizetype size = dateUnits(date, time, text);
        if (size < 0)
            return false;
        *out = QStringView(text, size);
        return true;
    }
    qint64 number = 0;
    if (!dataSet.cellInteger(row, field, &number)) {
        if (!dataSet.isCellNull(row, field))
            return false;
        *out = QStringView(); // as SearchCellText gives a null cell
        return true;
    }
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    char16_t digits[20];
    qsizetype count = 0;
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    qsizetype size = 0;
    if (number < 0)
        text[size++] = u'-';
    while (count > 0)
        text[size++] = digits[--count];
    *out = QStringView(text, size);
    return true;
}

// The two texts of a number of whole kopecks (an amount), formed digit by digit: the
// data layer's shortest decimal text with the locale's point, and the list's text of 15
// significant digits with a comma. The same digits in both when the number is a decimal
// of at most 15 digits that the double holds exactly as typed (no other decimal of 15
// digits reads as the same double, so it is the shortest text, and rounding to 15 digits
// gives it back), shown without an exponent. False for the rest, which take the
// general way: no kopecks as typed, more than 15 digits, zero, and whole numbers ending in
// a zero (whose shortest text may be written with an exponent).
bool amountUnits(double number, char16_t point, char16_t *data, char16_t *list, qsizetype *size) {
    if (!std::isfinite(number) || std::fabs(number) >= 1e13)
        return false;
    const double scaled = std::nearbyint(number * 100.0);
    const qint64 kopecks = qint64(scaled);
    if (kopecks == 0 || double(kopecks) / 100.0 != number)
        return false;
    quint64 whole = quint64(kopecks < 0 ? -kopecks : kopecks) / 100;
    const int cents = int(quint64(kopecks < 0 ? -kopecks : kopecks) % 100);
    if (cents == 0 && whole % 10 == 0)
        return false;
    char16_t digits[20];
    qsizetype count = 0;
    do {
        digits[count++] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    qsizetype at = 0;
    const auto put = [&](char16_t dataUnit, char16_t listUnit) {
        data[at] = dataUnit;
        list[at] = listUnit;
        ++at;
    };
    if (kopecks < 0)
        put(u'-', u'-');
    while (count > 0) {
        const char16_t digit = digits[--count];
        put(digit, digit);
    }
    if (cents != 0) {
        put(point, u',');
        put(char16_t(u'0' + cents / 10), char16_t(u'0' + cents / 10));
        if (cents % 10 != 0)
            put(char16_t(u'0' + cents % 10), char16_t(u'0' + cents % 10));
    }
    *size = at;
    return true;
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
        const auto [date, time] = serialDate(serial);
        return dateText(date, time);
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

SearchMatcher::SearchMatcher(int relation, const QString &text, bool matchCase)
    : m_relation(relation), m_text(text), m_matchCase(matchCase) {
    const bool looksForText =
        relation == Equal || relation == Contains || relation == StartsWith || relation == EndsWith;
    const bool surrogates =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    // Folding unit by unit is the case-insensitive comparison's own rule for texts of the
    // Basic Multilingual Plane; a text with a character beyond it takes the general way.
    m_folding = !matchCase && looksForText && !text.isEmpty() && !surrogates;
    if (!m_folding)
        return;
    m_folded.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        m_folded[i] = QChar(QChar::toCaseFolded(text[i].unicode()));
    const qsizetype known = std::min<qsizetype>(m_folded.size(), 8);
    m_units.assign(0x10000, 0);
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit < 0xE000)
            continue;
        const char32_t folded = QChar::toCaseFolded(unit);
        for (qsizetype j = 0; j < known; ++j) {
            if (folded == m_folded[j].unicode())
                m_units[unit] |= quint8(1u << j);
        }
    }
}

bool SearchMatcher::foldedAt(QStringView value, qsizetype at) const {
    const char16_t *units = value.utf16() + at;
    const quint8 *bits = m_units.data();
    const qsizetype known = std::min<qsizetype>(m_folded.size(), 8);
    for (qsizetype j = 1; j < known; ++j) {
        if (!(bits[units[j]] & (1u << j)))
            return false;
    }
    for (qsizetype j = known; j < m_folded.size(); ++j) {
        if (QChar::toCaseFolded(char32_t(units[j])) != m_folded[j].unicode())
            return false;
    }
    return true;
}

bool SearchMatcher::operator()(QStringView value) const {
    if (!m_folding)
        return SearchMatches(m_relation, value, m_text, m_matchCase);
    const qsizetype size = m_folded.size();
    if (value.size() < size)
        return false;
    switch (Relation(m_relation)) {
    case Equal:
        return value.size() == size && (m_units[value[0].unicode()] & 1) && foldedAt(value, 0);
    case StartsWith:
        return (m_units[value[0].unicode()] & 1) && foldedAt(value, 0);
    case EndsWith:
        return (m_units[value[value.size() - size].unicode()] & 1) &&
               foldedAt(value, value.size() - size);
    case Contains: {
        const char16_t *units = value.utf16();
        const quint8 *bits = m_units.data();
        const qsizetype last = value.size() - size;
        for (qsizetype at = 0; at <= last; ++at) {
            if ((bits[units[at]] & 1) && foldedAt(value, at))
                return true;
        }
        return false;
    }
    default:
        return SearchMatches(m_relation, value, m_text, m_matchCase);
    }
}

std::optional<SearchHit> FindNextCell(const TDataSet &dataSet, int row, int field, bool allFields,
                                      int relation, const QString &text, bool matchCase) {
    const qint64 rows = dataSet.recordCount();
    const qint64 fields = dataSet.fieldCount();
    if (rows <= 0 || fields <= 0 || relation < 0 || relation >= SearchRelationCaptions().size())
        return std::nullopt;
    row = qBound(0, row, int(rows - 1));
    field = qBound(0, field, int(fields - 1));
    // For the relations that look for the text, the fields whose texts cannot hold it
    // (a word in a number field) need not be read.
    const bool looksForText =
        relation == Equal || relation == Contains || relation == StartsWith || relation == EndsWith;
    std::vector<bool> possible(size_t(fields), true);
    if (looksForText) {
        for (int f = 0; f < fields; ++f) {
            const QStringView alphabet = alphabetOf(dataSet.field(f)->dataType());
            possible[size_t(f)] = alphabet.isEmpty() || mayHold(text, alphabet, matchCase);
        }
    }
    std::vector<ShownForm> shown;
    shown.reserve(size_t(fields));
    for (int f = 0; f < fields; ++f)
        shown.push_back(shownFormOf(*dataSet.field(f)));
    const QString typed = plainSpaces(text);
    const SearchMatcher matches(relation, text, matchCase);
    const SearchMatcher typedMatches(relation, typed, matchCase);
    // A cell in both its forms, as cellMatches judges them.
    const auto either = [&](QStringView value, QStringView listed) {
        if (relation == NotEqual)
            return matches(value) && typedMatches(listed);
        return matches(value) || (listed != value && typedMatches(listed));
    };
    // The number fields the list shows by their plain text (no format of their own).
    std::vector<bool> plainNumber(size_t(fields), false);
    for (int f = 0; f < fields; ++f)
        plainNumber[size_t(f)] = dataSet.field(f)->dataType() == FieldType::Float &&
                                 dataSet.field(f)->def().displayFormat.isEmpty();
    // A date's text in either form has no more than four digits in a row (with a year
    // of four digits): a text with a longer run of digits is in no such cell.
    qsizetype run = 0, longestRun = 0;
    for (const QChar c : text) {
        run = c >= u'0' && c <= u'9' ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    std::vector<bool> noDate(size_t(fields), false);
    if (looksForText && longestRun > 4) {
        for (int f = 0; f < fields; ++f)
            noDate[size_t(f)] = dataSet.field(f)->dataType() == FieldType::Date &&
                                shown[size_t(f)].kind == ShownForm::Date;
    }
    // The stored days of the years 1 to 9999, with a day to spare at each end.
    const double firstDay = double(QDate(1899, 12, 30).daysTo(QDate(1, 1, 2)));
    const double lastDay = double(QDate(1899, 12, 30).daysTo(QDate(9999, 12, 30)));
    const QString localePoint = QLocale().decimalPoint();
    const char16_t point = localePoint.size() == 1 ? localePoint[0].unicode() : 0;
    char16_t formed[24];
    char16_t listed[24];
    const auto hit = [&](int r, int f) {
        if (!possible[size_t(f)])
            return false;
        QStringView stored;
        if (dataSet.cellTextView(r, f, &stored))
            return matches(stored);
        const ShownForm &form = shown[size_t(f)];
        if (noDate[size_t(f)]) {
            if (double serial = 0;
                dataSet.cellDateSerial(r, f, &serial) && serial >= firstDay && serial <= lastDay)
                return false;
        }
        if (plainNumber[size_t(f)] && point != 0) {
            const QVariant number = dataSet.cellValue(r, f);
            qsizetype size = 0;
            if (number.typeId() == QMetaType::Double &&
                amountUnits(number.toDouble(), point, formed, listed, &size))
                return either(QStringView(formed, size), QStringView(listed, size));
        }
        if (form.kind != ShownForm::Formatted && shortCellText(dataSet, r, f, formed, &stored)) {
            if (form.kind == ShownForm::Same)
                return either(stored, stored);
            // The list's form of a date: its separator, and no time when its format has none.
            const qsizetype size =
                form.dateOnly ? std::min<qsizetype>(stored.size(), 10) : stored.size();
            for (qsizetype i = 0; i < size; ++i)
                listed[i] = stored[i] == u'/' ? char16_t(form.separator.unicode())
                                              : char16_t(stored[i].unicode());
            return either(stored, QStringView(listed, size));
        }
        return cellMatches(dataSet, r, f, form, relation, text, typed, matchCase);
    };
    // The walk: the fields after the start in its row, the following rows (wrapping),
    // then the start row up to the start cell. The rows are read in blocks, a column
    // at a time, which keeps to the memory of each column; the first hit of a block in
    // the order of the walk is the answer.
    const int firstField = allFields ? 0 : field;
    const int endField = allFields ? int(fields) : field + 1;
    if (allFields) {
        for (int f = field + 1; f < endField; ++f) {
            if (hit(row, f))
                return SearchHit{row, f};
        }
    }
    constexpr int block = 256;
    const auto scanRows = [&](int from, int to) -> std::optional<SearchHit> {
        for (int a = from; a < to; a += block) {
            const int b = std::min(to, a + block);
            int bestRow = b;
            int bestField = endField;
            for (int f = firstField; f < endField; ++f) {
                if (!possible[size_t(f)])
                    continue;
                // A hit of this field comes first only in a row before the best so far.
                for (int r = a; r < bestRow; ++r) {
                    if (hit(r, f)) {
                        bestRow = r;
                        bestField = f;
                        break;
                    }
                }
            }
            if (bestRow < b)
                return SearchHit{bestRow, bestField};
        }
        return std::nullopt;
    };
    if (const auto found = scanRows(row + 1, int(rows)))
        return found;
    if (const auto found = scanRows(0, row))
        return found;
    for (int f = firstField; f <= field; ++f) {
        if (hit(row, f))
            return SearchHit{row, f};
    }
    return std::nullopt;
}
