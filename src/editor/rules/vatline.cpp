#include "editor/rules/vatline.h"

#include "common/amountwords.h"
#include "common/errors.h"
#include "common/textutil.h"

#include <QList>
#include <QLocale>
#include <QStringView>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Memo columns keep CR LF between lines; a text without any break gets that one.
const QString DefaultBreak = u"\r\n"_s;

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype breakLength = 0; // the break after the line: 0 for the last line
};

QList<Line> SplitLines(const QString &text) {
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength =
            (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ? 2 : 1;
        lines.append({start, i - start, breakLength});
        i += breakLength - 1;
        start = i + 1;
    }
    // A break at the very end closes the last line; it opens no empty one.
    if (start < size || lines.isEmpty())
        lines.append({start, size - start, 0});
    return lines;
}

bool IsVatLine(QStringView line, const VatTexts &texts) {
    return (!texts.ndsNot0.isEmpty() && line.startsWith(texts.ndsNot0)) ||
           (!texts.nds0.isEmpty() && line.startsWith(texts.nds0));
}

int FindVatLine(const QString &purpose, const QList<Line> &lines, const VatTexts &texts) {
    for (int i = 0; i < lines.size(); ++i) {
        if (IsVatLine(QStringView(purpose).mid(lines[i].start, lines[i].length), texts))
            return i;
    }
    return -1;
}

QString LineBreakOf(const QString &purpose, const QList<Line> &lines) {
    for (const Line &line : lines) {
        if (line.breakLength > 0)
            return purpose.mid(line.start + line.length, line.breakLength);
    }
    return DefaultBreak;
}

QString VatLine(double amount, double rate, const VatTexts &texts) {
    const double net = RoundDigits(2, amount / (rate / 100 + 1));
    const double vat = RoundDigits(2, amount - net);
    if (!std::isfinite(vat))
        throw ConversionError(u"Недопустимая ставка НДС: %1"_s.arg(rate));
    if (vat == 0)
        return texts.nds0;
    return texts.ndsNot0 + u' ' + FormatSum(vat);
}

QString RemoveLine(QString purpose, const QList<Line> &lines, int index) {
    const Line &line = lines[index];
    if (line.breakLength == 0 && index > 0) {
        // The last line goes together with the break in front of it.
        const qsizetype breakLength = lines[index - 1].breakLength;
        return purpose.remove(line.start - breakLength, line.length + breakLength);
    }
    return purpose.remove(line.start, line.length + line.breakLength);
}

QString AppendLine(const QString &purpose, const QList<Line> &lines, const QString &text) {
    if (purpose.isEmpty())
        return text;
    const QChar last = purpose.back();
    if (last == u'\r' || last == u'\n')
        return purpose + text;
    return purpose + LineBreakOf(purpose, lines) + text;
}

} // namespace

int NDSFound(const QString &purpose, const VatTexts &texts) {
    return FindVatLine(purpose, SplitLines(purpose), texts);
}

QString VatLineOf(const QString &purpose, const VatTexts &texts) {
    const QList<Line> lines = SplitLines(purpose);
    const int pos = FindVatLine(purpose, lines, texts);
    return pos < 0 ? QString() : purpose.mid(lines[pos].start, lines[pos].length);
}

std::optional<double> VatRateOf(const QString &rateText) {
    bool ok = false;
    double rate = QLocale().toDouble(rateText, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        rate = c.toDouble(rateText.trimmed(), &ok);
    }
    if (!ok || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

double ParseVatRate(const QString &rateText) {
    const std::optional<double> rate = VatRateOf(rateText);
    if (!rate)
        throw ConversionError(u"«%1» не является правильным числом"_s.arg(rateText));
    return *rate;
}

QString AddNDS(const QString &purpose, double amount, const QString &rateText,
               const VatTexts &texts) {
    const QList<Line> lines = SplitLines(purpose);
    const int pos = FindVatLine(purpose, lines, texts);
    if (rateText.isEmpty())
        return pos < 0 ? purpose : RemoveLine(purpose, lines, pos);

    const QString line = VatLine(amount, ParseVatRate(rateText), texts);
    if (pos < 0)
        return AppendLine(purpose, lines, line);
    QString result = purpose;
    return result.replace(lines[pos].start, lines[pos].length, line);
}
