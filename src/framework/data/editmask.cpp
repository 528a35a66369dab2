#include "framework/data/editmask.h"

#include <QStringList>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Characters Qt reads as mask commands; as literals they need a backslash.
bool isQtMaskCommand(QChar c) {
    return u"AaNnXx90DdHhBb#><![]{}\\;"_s.contains(c);
}

void appendLiteral(QString &out, QChar c) {
    if (isQtMaskCommand(c))
        out += u'\\';
    out += c;
}

// The mask part ends at the first ';' that is not escaped.
qsizetype maskPartEnd(const QString &mask) {
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'\\')
            ++i;
        else if (mask[i] == u';')
            return i;
    }
    return mask.size();
}

// The mask commands that have one Qt counterpart: digits (0 required, 9 optional, #
// with a sign), letters (L, l), letters or digits (A, a), any character (C, c), upper
// case (>).
constexpr char16_t CommandPairs[][2] = {{u'0', u'9'}, {u'9', u'0'}, {u'#', u'#'}, {u'L', u'A'},
                                        {u'l', u'a'}, {u'A', u'N'}, {u'a', u'n'}, {u'C', u'X'},
                                        {u'c', u'x'}, {u'>', u'>'}};

std::optional<QChar> qtCommandFor(QChar c) {
    for (const auto &[ours, qt] : CommandPairs) {
        if (ours == c.unicode())
            return QChar(qt);
    }
    return std::nullopt;
}

} // namespace

EditMask translateEditMask(const QString &mask, QChar dateSeparator, QChar timeSeparator) {
    EditMask result;
    if (mask.isEmpty())
        return result;
    const qsizetype end = maskPartEnd(mask);
    const QStringList options = mask.mid(end + 1).split(u';');
    if (end < mask.size()) {
        if (!options.value(0).isEmpty())
            result.saveLiterals = options[0] != u"0"_s;
        if (options.size() > 1 && !options[1].isEmpty())
            result.blank = options[1][0];
    }

    QString out;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = mask[i];
        if (const std::optional<QChar> command = qtCommandFor(c)) {
            out += *command;
            continue;
        }
        switch (c.unicode()) {
        case u'<':
            if (i + 1 < end && mask[i + 1] == u'>') {
                out += u'!';
                ++i;
            } else {
                out += u'<';
            }
            break;
        case u'!':
            break; // Qt keeps blanks where they are typed; nothing to translate
        case u'/':
            appendLiteral(out, dateSeparator);
            break;
        case u':':
            appendLiteral(out, timeSeparator);
            break;
        case u'_':
            out += u' ';
            break;
        case u'\\':
            if (i + 1 < end)
                appendLiteral(out, mask[++i]);
            break;
        default:
            appendLiteral(out, c);
            break;
        }
    }
    if (!out.isEmpty())
        out += u';' + QString(result.blank);
    result.inputMask = out;
    return result;
}

QString qtInputMask(const QString &mask) {
    return translateEditMask(mask).inputMask;
}
