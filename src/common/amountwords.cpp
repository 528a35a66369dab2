#include "common/amountwords.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

const QString TooLarge = u"Слишком большое число"_s;
const QString Minus = u"Минус "_s;

// The amount is rounded as the decimal number that was typed: its shortest decimal text,
// the one that reads back as the same double. So 74.315, held as a double a hair below
// it, still has half a kopeck to round up, and 999999999999.995 is at the bound of words.
constexpr qint64 WordsLimit = 1000000000000LL;
// Every double below this has its whole part representable as a 64-bit integer.
constexpr double FiguresBound = 9223372036854775808.0;

const std::array<QString, 10> Hundreds = {
    u""_s,         u"сто "_s,      u"двести "_s,  u"триста "_s,    u"четыреста "_s,
    u"пятьсот "_s, u"шестьсот "_s, u"семьсот "_s, u"восемьсот "_s, u"девятьсот "_s};
const std::array<QString, 10> Tens = {
    u""_s,           u"десять "_s,     u"двадцать "_s,  u"тридцать "_s,    u"сорок "_s,
    u"пятьдесят "_s, u"шестьдесят "_s, u"семьдесят "_s, u"восемьдесят "_s, u"девяносто "_s};
const std::array<QString, 10> Teens = {
    u"десять "_s,     u"одиннадцать "_s, u"двенадцать "_s, u"тринадцать "_s,   u"четырнадцать "_s,
    u"пятнадцать "_s, u"шестнадцать "_s, u"семнадцать "_s, u"восемнадцать "_s, u"девятнадцать "_s};
// Units 1 and 2 depend on the gender (UnitWord).
const std::array<QString, 10> Units = {u""_s,        u""_s,       u""_s,       u"три "_s,
                                       u"четыре "_s, u"пять "_s,  u"шесть "_s, u"семь "_s,
                                       u"восемь "_s, u"девять "_s};

QString UnitWord(int unit, int gender) {
    if (unit == 1)
        return gender == 1 ? u"один "_s : gender == 2 ? u"одна "_s : u"одно "_s;
    if (unit == 2)
        return gender == 2 ? u"две "_s : u"два "_s;
    return Units[unit];
}

struct Split {
    qint64 roubles = 0;
    int kopecks = 0;
};

// Roubles and kopecks of a non-negative amount below FiguresBound, from its shortest decimal
// text; a fraction of a kopeck of one half or more rounds up.
Split SplitAmount(double amount) {
    // The longest shortest text of a double below 2^63 is that of the smallest denormal.
    std::array<char, 400> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), amount, std::chars_format::fixed);
    const std::string_view digits(text.data(), written.ptr - text.data());
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto digit = [&fraction](std::size_t i) {
        return i < fraction.size() ? fraction[i] - '0' : 0;
    };
    Split s;
    std::from_chars(whole.data(), whole.data() + whole.size(), s.roubles);
    s.kopecks = digit(0) * 10 + digit(1);
    if (digit(2) >= 5)
        ++s.kopecks;
    if (s.kopecks >= 100) {
        s.roubles += 1;
        s.kopecks -= 100;
    }
    return s;
}

QString TwoDigits(int kopecks) {
    return QString::number(kopecks).rightJustified(2, u'0');
}

QString KopeckNoun(int kopecks) {
    if (kopecks / 10 == 1)
        return u"копеек"_s;
    switch (kopecks % 10) {
    case 1:
        return u"копейка"_s;
    case 2:
    case 3:
    case 4:
        return u"копейки"_s;
    default:
        return u"копеек"_s;
    }
}

QString LowerFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

QString GroupInWords(int group, const QString &one, const QString &few, const QString &many,
                     int gender) {
    if (group <= 0 || group > 999)
        return {};
    const int h = group / 100;
    const int t = (group - 100 * h) / 10;
    const int u = group - 100 * h - 10 * t;
    QString s = Hundreds[h];
    if (t == 1) {
        s += Teens[u] + many;
    } else {
        s += Tens[t] + UnitWord(u, gender);
        s += u == 1 ? one : (u >= 2 && u <= 4) ? few : many;
    }
    return s + u' ';
}

QString NumberInWords(const QString &one, const QString &few, const QString &many, double value,
                      int gender) {
    if (std::isnan(value))
        return TooLarge;
    const double magnitude = std::fabs(value);
    if (!(magnitude < static_cast<double>(WordsLimit)))
        return TooLarge;
    const double whole = std::trunc(magnitude);
    qint64 n = static_cast<qint64>(whole);
    if ((magnitude - whole) * 100.0 >= 50.0)
        ++n;
    if (n == 0)
        return u"Ноль "_s + many;
    if (n >= WordsLimit)
        return TooLarge;

    const int milliards = static_cast<int>(n / 1000000000LL);
    const int millions = static_cast<int>(n / 1000000LL % 1000);
    const int thousands = static_cast<int>(n / 1000LL % 1000);
    const int units = static_cast<int>(n % 1000);
    QString text = GroupInWords(milliards, u"миллиард"_s, u"миллиарда"_s, u"миллиардов"_s, 1) +
                   GroupInWords(millions, u"миллион"_s, u"миллиона"_s, u"миллионов"_s, 1) +
                   GroupInWords(thousands, u"тысяча"_s, u"тысячи"_s, u"тысяч"_s, 2) +
                   GroupInWords(units, one, few, many, gender);
    if (units == 0)
        text += many;
    text = text.trimmed();
    if (value < 0)
        return Minus + text;
    text[0] = text[0].toUpper();
    return text;
}

QString SumInWords(double amount) {
    if (std::isnan(amount))
        return TooLarge;
    const double magnitude = std::fabs(amount);
    if (!(magnitude < static_cast<double>(WordsLimit)))
        return TooLarge;
    const Split s = SplitAmount(magnitude);
    if (s.roubles >= WordsLimit)
        return TooLarge;
    const QString words =
        NumberInWords(u"рубль"_s, u"рубля"_s, u"рублей"_s, static_cast<double>(s.roubles), 1) +
        u' ' + TwoDigits(s.kopecks) + u' ' + KopeckNoun(s.kopecks);
    const bool negative = amount < 0 && (s.roubles != 0 || s.kopecks != 0);
    return negative ? Minus + LowerFirst(words) : words;
}

QString FormatSum(double amount) {
    if (amount == 0)
        return u"0-00"_s;
    if (std::isnan(amount))
        return TooLarge;
    const double magnitude = std::fabs(amount);
    if (!(magnitude < FiguresBound))
        return TooLarge;
    const Split s = SplitAmount(magnitude);
    const bool negative = amount < 0 && (s.roubles != 0 || s.kopecks != 0);
    return (negative ? u"-"_s : QString()) + QString::number(s.roubles) + u'-' +
           TwoDigits(s.kopecks);
}
