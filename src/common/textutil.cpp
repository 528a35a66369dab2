#include "common/textutil.h"

#include "common/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The shortest decimal text of a finite double without exponent: "1000.555", "5", "-0.1".
std::string ShortestText(double value) {
    // The longest such text, that of the smallest denormal, has fewer than 400 characters.
    std::array<char, 400> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return std::string(text.data(), written.ptr);
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The left-to-right single pass: every occurrence in the original text replaced once.
QString ReplaceOnce(const QString &text, const QString &oldPart, const QString &newPart) {
    QString result = text;
    return result.replace(oldPart, newPart);
}

} // namespace

bool IsAllDigits(const QString &text) {
    for (const QChar c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

qint64 DigitsToInt(const QString &text) {
    QString kept;
    for (const QChar c : text)
        if (IsDigit(c) || c == u',' || c == u'-')
            kept += c;
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = kept.toLongLong(&ok, 10);
    if (!ok)
        throw ConversionError(u"\"%1\" не является целым числом"_s.arg(text));
    return value;
}

QString RemoveAll(const QString &text, const QString &part) {
    return ReplaceAll(text, part, QString());
}

QString ReplaceAll(const QString &text, const QString &oldPart, const QString &newPart) {
    if (oldPart.isEmpty())
        return text;
    if (newPart.contains(oldPart))
        return ReplaceOnce(text, oldPart, newPart);
    // A replacement that does not shorten the text can still create new occurrences
    // without end (for example "ab" by "bbaa" in "aab"); past this many steps it is taken
    // as one that never ends.
    const bool shortens = newPart.size() < oldPart.size();
    const qsizetype budget = 10000 + 10 * text.size();
    QString result = text;
    qsizetype steps = 0;
    // No occurrence can start before the last replacement minus the old part's length.
    qsizetype from = 0;
    for (qsizetype at = result.indexOf(oldPart, from); at >= 0;
         at = result.indexOf(oldPart, from)) {
        if (!shortens && ++steps > budget)
            return ReplaceOnce(text, oldPart, newPart);
        result.replace(at, oldPart.size(), newPart);
        from = qMax<qsizetype>(0, at - oldPart.size() + 1);
    }
    return result;
}

QString PadLeft(const QString &text, int length, QChar fill) {
    if (text.size() >= length)
        return text;
    return QString(length - text.size(), fill) + text;
}

QString PrefixIfNotEmpty(const QString &prefix, const QString &text) {
    return text.isEmpty() ? QString() : prefix + u' ' + text;
}

QString JoinNonEmpty(const QString &first, const QString &second, const QString &separator) {
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + separator + second;
}

double RoundDigits(int digits, double value) {
    static constexpr std::array<double, 6> Scale = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
    // Every double of this size or more is a whole number already, and scaling it could
    // overflow.
    if (!std::isfinite(value) || std::fabs(value) >= 4503599627370496.0)
        return value;
    const double scale = Scale[static_cast<size_t>(qBound(0, digits, 5))];
    return std::nearbyint(value * scale) / scale;
}

double MinFloat(double a, double b) {
    return a < b ? a : b;
}

namespace {
QString &ProgramFileSet() {
    static QString path;
    return path;
}
} // namespace

QString ProgramFile() {
    if (!ProgramFileSet().isEmpty())
        return ProgramFileSet();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void SetProgramFile(const QString &path) {
    ProgramFileSet() = path;
}

QString ProgramFolder() {
    const QString file = ProgramFile();
    if (file.isEmpty())
        return {};
    const QString folder = QFileInfo(file).absolutePath();
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString DecimalText(double value, int decimals) {
    if (!std::isfinite(value))
        return {};
    decimals = std::clamp(decimals, 0, 9);
    const std::string text = ShortestText(std::fabs(value));
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    const bool up =
        fraction.size() > std::size_t(decimals) && fraction[std::size_t(decimals)] >= '5';
    fraction.resize(std::size_t(decimals), '0');
    // The digits as one number, so that a carry runs through the point.
    std::string digits = whole + fraction;
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    whole = digits.substr(0, digits.size() - std::size_t(decimals));
    fraction = digits.substr(digits.size() - std::size_t(decimals));
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString result = QString::fromLatin1(whole);
    if (decimals > 0)
        result += u'.' + QString::fromLatin1(fraction);
    return value < 0 && !zero ? u'-' + result : result;
}

int DecimalPlaces(double value) {
    if (!std::isfinite(value))
        return -1;
    const std::string text = ShortestText(value);
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : int(text.size() - point - 1);
}

QString ShortText(const QString &text, int maxLength) {
    if (text.size() <= maxLength || maxLength < 1)
        return text;
    qsizetype size = maxLength - 1;
    if (size > 0 && text.at(size - 1).isHighSurrogate())
        --size;
    return text.left(size) + QChar(0x2026);
}

QString ShortList(const QStringList &items, int shown) {
    QStringList parts;
    for (qsizetype i = 0; i < items.size() && i < shown; ++i)
        parts << ShortText(items[i]);
    QString text = parts.join(u", "_s);
    if (items.size() > shown)
        text += u" и ещё "_s +
                QLocale(QLocale::Russian, QLocale::Russia).toString(items.size() - shown);
    return text;
}

QString WriteFailureReason(const QString &path, const QString &errorString) {
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    constexpr qint64 AlmostNothing = 1 << 20;
    static const QRegularExpression noSpace(
        u"no space|disk full|нет места|не осталось свободного места"_s,
        QRegularExpression::CaseInsensitiveOption);
    if ((storage.isValid() && storage.isReady() && storage.bytesAvailable() < AlmostNothing) ||
        noSpace.match(errorString).hasMatch())
        return u"На диске нет места"_s;
    return errorString.isEmpty() ? u"ошибка записи"_s : errorString;
}
