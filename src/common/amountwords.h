#pragma once

#include <QString>

// Amounts of roubles in Russian words and in the figures of printed forms.
//
// Negative amounts (no caller passes one) are written as their absolute value with a
// sign in front: "Минус пять рублей 50 копеек" in words, "-5-50" in figures. An amount
// that rounds to zero kopecks gets no sign.

// The largest amount of a document: thirteen digits of roubles and two of kopecks. Every
// amount up to it is held to the kopeck by a double (fifteen significant digits), and its
// figures fit the form's field of 18 characters; beyond it kopecks are lost.
inline constexpr double MaxDocumentAmount = 9999999999999.99;
// The same as the check's message and the editor show it.
inline constexpr QStringView MaxDocumentAmountText = u"9 999 999 999 999,99";

// "Одна тысяча двести тридцать четыре рубля 56 копеек"; "Слишком большое число" from
// 999999999999.995 on (the exact decimal: the double nearest to it lies below it and is
// still written out), and for NaN and infinities.
QString SumInWords(double amount);

// The whole number in words followed by its unit noun (forms for 1, for 2 to 4, for 5
// and more), first letter upper case; "Ноль " + the plural noun for zero. Gender: 1
// masculine, 2 feminine, other neuter. The value is rounded to a whole number (a half
// rounds up); "Слишком большое число" from 999999999999.995 on, for NaN and infinities,
// and when the rounding reaches a million milliards.
QString NumberInWords(const QString &one, const QString &few, const QString &many, double value,
                      int gender);

// One group of three digits (0 to 999) in words with its noun and one trailing space;
// empty for 0 (and for a group outside 0 to 999).
QString GroupInWords(int group, const QString &one, const QString &few, const QString &many,
                     int gender);

// Roubles in digits, a hyphen and two kopeck digits: "1234-56"; "0-00" for zero. No
// upper bound within what a 64-bit integer holds; NaN, infinities and amounts of 2^63
// roubles or more, which have no figures, give "Слишком большое число".
QString FormatSum(double amount);
