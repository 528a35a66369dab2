#include "framework/data/field.h"

#include "common/errors.h"
#include "framework/data/datasetprivate.h"
#include "framework/data/sqldialect.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isTextType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo;
}

// A number typed by a user: spaces as group separators, a comma or a full stop
// before the fraction.
QString normalisedNumber(const QString &text) {
    QString result;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        result += c == u',' ? u'.' : c;
    }
    return result;
}

QString conversionMessage(const QString &text, const QString &what) {
    return u"Значение «%1» не является %2."_s.arg(text, what);
}

// A Delphi-style date format ("dd/mm/yyyy hh:nn", "mm" after "hh" being minutes, "/" the
// date separator) in Qt's notation.
QString qtDateFormat(const QString &format) {
    QString result;
    bool afterHours = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        if (c == u'h') {
            result += QString(n, u'H');
            afterHours = true;
        } else if (c == u'm') {
            result += QString(n, afterHours ? u'm' : u'M');
            afterHours = false;
        } else if (c == u'n') {
            result += QString(n, u'm');
        } else if (c == u'd' || c == u'y' || c == u's') {
            result += QString(n, c);
            afterHours = false;
        } else if (c == u'/') {
            result += QString(n, DateSeparator());
        } else {
            result += format.mid(i, n);
        }
        i += n;
    }
    return result;
}

// FormatFloat-style: "# ### ### ##0.00" (grouping by the spaces, decimals by the
// digits after the full stop) and "00" (at least that many digits).
QString formatNumber(double value, const QString &format) {
    const qsizetype point = format.indexOf(u'.');
    const QString integerPart = point < 0 ? format : format.left(point);
    const QString fractionPart = point < 0 ? QString() : format.mid(point + 1);
    const int maxDecimals = int(fractionPart.count(u'0') + fractionPart.count(u'#'));
    const int minDecimals = int(fractionPart.count(u'0'));
    const int minDigits = int(integerPart.count(u'0'));
    const bool grouping = integerPart.contains(u' ') || integerPart.contains(u',');

    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString whole = digits;
    QString fraction;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == "0"_L1 && minDigits == 0 && !fraction.isEmpty())
        whole.clear();
    while (whole.size() < minDigits)
        whole.prepend(u'0');
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u' ');
    }
    QString result = whole;
    if (!fraction.isEmpty())
        result += u',' + fraction;
    const bool zero =
        value == 0 || result.count(u'0') + result.count(u' ') + result.count(u',') == result.size();
    if (value < 0 && !zero)
        result.prepend(u'-');
    return result;
}

FieldDef definitionOfType(const FieldDef &def, FieldType type) {
    FieldDef result = def;
    result.type = type;
    return result;
}

} // namespace

TField::TField(TDataSet &dataSet, FieldDef def) : m_dataSet(&dataSet), m_def(std::move(def)) {}

QString TField::displayLabel() const {
    return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel;
}

QVariant TField::value() const {
    return m_dataSet->d->recordValue(index());
}

bool TField::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString TField::asString() const {
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    switch (m_def.type) {
    case FieldType::Date: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? ShortDateFormat()
                                                    : ShortDateFormat() + u" HH:mm:ss"_s);
    }
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    default:
        return v.toString();
    }
}

qint64 TField::asInteger() const {
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (isTextType(m_def.type)) {
        bool ok = false;
        const qint64 number = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw ConversionError(conversionMessage(v.toString(), u"целым числом"_s));
        return number;
    }
    if (m_def.type == FieldType::Float)
        return qRound64(v.toDouble());
    if (m_def.type == FieldType::Date)
        return qint64(std::floor(DateTimeToSerial(v.toDateTime())));
    return v.toLongLong();
}

double TField::asFloat() const {
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (isTextType(m_def.type)) {
        bool ok = false;
        const double number = normalisedNumber(v.toString()).toDouble(&ok);
        if (!ok)
            throw ConversionError(conversionMessage(v.toString(), u"числом"_s));
        return number;
    }
    if (m_def.type == FieldType::Date)
        return DateTimeToSerial(v.toDateTime());
    return v.toDouble();
}

QDateTime TField::asDateTime() const {
    const QVariant v = value();
    if (!v.isValid())
        return QDateTime();
    if (m_def.type == FieldType::Date)
        return v.toDateTime();
    return ConvertFieldValue(definitionOfType(m_def, FieldType::Date), v).toDateTime();
}

QDate TField::asDate() const {
    return asDateTime().date();
}

bool TField::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid())
        return false;
    if (m_def.type == FieldType::Bool)
        return v.toBool();
    return ConvertFieldValue(definitionOfType(m_def, FieldType::Bool), v).toBool();
}

QString TField::displayText() const {
    return FormatFieldValue(m_def, value());
}

void TField::setValue(const QVariant &value) {
    TDataSetData &d = *m_dataSet->d;
    const int at = index();
    if (d.calculating) {
        if (m_def.kind != FieldKind::Calculated)
            throw DatabaseError(
                u"При вычислении полей можно задавать только вычисляемые поля, а «%1» — не такое."_s
                    .arg(m_def.name));
        QVariant typed = ConvertFieldValue(m_def, value);
        // A calculated text is cut to its size, as a stored one could not be.
        if (m_def.type == FieldType::Text && m_def.size > 0 && typed.isValid() &&
            typed.toString().size() > m_def.size)
            typed = typed.toString().left(m_def.size);
        if (d.calcRow < 0)
            d.editValues[at] = typed;
        else
            d.columns[size_t(at)].set(d.calcRow, typed);
        return;
    }
    if (!m_dataSet->isEditing())
        throw DatabaseError(
            u"Набор данных не находится в режиме изменения: поле «%1» изменить нельзя."_s.arg(
                displayLabel()));
    if (m_def.readOnly || m_def.kind != FieldKind::Data)
        throw DatabaseError(u"Поле «%1» только для чтения."_s.arg(displayLabel()));
    const QVariant typed = ConvertFieldValue(m_def, value);
    CheckFieldLimits(m_def, typed);
    d.setRecordValue(at, typed);
}

QVariant ConvertFieldValue(const FieldDef &def, const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.metaType().id() != QMetaType::QString || isTextType(def.type))
        return SqlDialect::sqlite().fromDatabase(def.type, value);
    // A text typed by a user.
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (def.type) {
    case FieldType::Int16:
    case FieldType::Int32: {
        bool ok = false;
        const qint64 number = normalisedNumber(text).toLongLong(&ok);
        if (!ok)
            throw ConversionError(conversionMessage(text, u"целым числом"_s));
        CheckFieldLimits(def, number);
        return number;
    }
    case FieldType::Float: {
        bool ok = false;
        const double number = normalisedNumber(text).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            throw ConversionError(conversionMessage(text, u"числом"_s));
        return number;
    }
    case FieldType::Date: {
        const QString trimmed = text.trimmed();
        const QString shortDate = ShortDateFormat();
        for (const QString &format :
             {QString(shortDate + u" HH:mm:ss"_s), shortDate, u"dd/MM/yyyy HH:mm:ss"_s,
              u"dd/MM/yyyy HH:mm"_s, u"dd/MM/yyyy"_s, u"dd.MM.yyyy HH:mm:ss"_s, u"dd.MM.yyyy"_s,
              u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd"_s}) {
            const QDateTime parsed = QDateTime::fromString(trimmed, format);
            if (parsed.isValid())
                return parsed;
        }
        // A year of two digits: one of 1950 to 2049, as the desktop takes it.
        for (const QString &format :
             {u"dd.MM.yy HH:mm:ss"_s, u"dd.MM.yy"_s, u"dd/MM/yy HH:mm:ss"_s, u"dd/MM/yy"_s}) {
            const QDateTime parsed = QDateTime::fromString(trimmed, format); // 1900 to 1999
            if (parsed.isValid())
                return parsed.date().year() < 1950 ? parsed.addYears(100) : parsed;
        }
        throw ConversionError(conversionMessage(text, u"датой"_s));
    }
    default:
        return SqlDialect::sqlite().fromDatabase(def.type, value);
    }
}

void CheckFieldLimits(const FieldDef &def, const QVariant &typed) {
    if (!typed.isValid() || typed.isNull())
        return;
    const auto field = [&def] {
        return def.displayLabel.isEmpty() || def.displayLabel == def.name
                   ? u"«%1»"_s.arg(def.name)
                   : u"«%1» (%2)"_s.arg(def.displayLabel, def.name);
    };
    auto shown = [](QString text) {
        constexpr qsizetype shownLength = 60;
        return text.size() > shownLength ? text.left(shownLength) + u"…"_s : text;
    };
    switch (def.type) {
    case FieldType::Text: {
        const QString text = typed.toString();
        if (def.size > 0 && text.size() > def.size)
            throw ConversionError(
                u"Значение «%1» не помещается в поле %2: в поле не более %3 знаков, в значении — %4."_s
                    .arg(shown(text), field(), QString::number(def.size),
                         QString::number(text.size())));
        return;
    }
    case FieldType::Int16:
    case FieldType::Int32: {
        const qint64 low = def.type == FieldType::Int16 ? -32768 : -2147483648LL;
        const qint64 high = def.type == FieldType::Int16 ? 32767 : 2147483647LL;
        const qint64 number = typed.toLongLong();
        if (number < low || number > high)
            throw ConversionError(
                u"Значение «%1» не помещается в поле %2: допустимы целые числа от %3 до %4."_s.arg(
                    QString::number(number), field(), QString::number(low), QString::number(high)));
        return;
    }
    default:
        return;
    }
}

QChar DateSeparator() {
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'')
            return c;
    }
    return u'/';
}

QString ShortDateFormat() {
    const QChar separator = DateSeparator();
    return u"dd"_s + separator + u"MM"_s + separator + u"yyyy"_s;
}

QString FormatFieldValue(const FieldDef &def, const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (def.type) {
    case FieldType::Int16:
    case FieldType::Int32:
        if (!def.displayFormat.isEmpty())
            return formatNumber(value.toDouble(), def.displayFormat);
        return QString::number(value.toLongLong());
    case FieldType::Float:
        if (!def.displayFormat.isEmpty())
            return formatNumber(value.toDouble(), def.displayFormat);
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    case FieldType::Date: {
        const QDateTime dt = value.toDateTime();
        if (!def.displayFormat.isEmpty())
            return dt.toString(qtDateFormat(def.displayFormat));
        return dt.toString(dt.time() == QTime(0, 0) ? ShortDateFormat()
                                                    : ShortDateFormat() + u" HH:mm:ss"_s);
    }
    case FieldType::Bool:
        return value.toBool() ? u"Да"_s : u"Нет"_s;
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    }
    return value.toString();
}

FieldDef &AddFieldDef(FieldDefs &defs, const QString &name, FieldType type, int size,
                      const QString &label) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.displayLabel = label;
    defs << def;
    return defs.last();
}
