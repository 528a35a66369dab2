#include "framework/data/gridsearch.h"

#include "framework/data/dataset.h"

#include <QLocale>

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
int compareCodes(const QString &value, const QString &text, bool matchCase) {
    if (matchCase)
        return QString::compare(value, text, Qt::CaseSensitive);
    return QString::compare(value.toUpper(), text.toUpper(), Qt::CaseSensitive);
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
    const QVariant v = dataSet.cellValue(row, field);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd/MM/yyyy"_s)
                                        : dt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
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

bool SearchMatches(int relation, const QString &value, const QString &text, bool matchCase) {
    // Case folding by the Unicode rules (Cyrillic included) where only equality counts.
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (Relation(relation)) {
    case Equal:
        return QString::compare(value, text, cs) == 0;
    case NotEqual:
        return QString::compare(value, text, cs) != 0;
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
    for (qint64 k = 1; k <= cells; ++k) {
        const qint64 cell = (start + k) % cells;
        const int r = int(cell / width);
        const int f = allFields ? int(cell % width) : field;
        if (SearchMatches(relation, SearchCellText(dataSet, r, f), text, matchCase))
            return SearchHit{r, f};
    }
    return std::nullopt;
}
