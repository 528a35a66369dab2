#pragma once

#include <QString>

// Amounts of roubles in Russian words and in the figures of printed forms.

// "Одна тысяча двести тридцать четыре рубля 56 копеек"; "Слишком большое число" from
// 999999999999.995 on (and for NaN and infinities).
QString SumInWords(double amount);

// The whole number in words followed by its unit noun (forms for 1, for 2 to 4, for 5
// and more), first letter upper case. Gender: 1 masculine, 2 feminine, other neuter.
QString NumberInWords(const QString &one, const QString &few, const QString &many, double value,
                      int gender);

// One group of three digits (0 to 999) in words with its noun and one trailing space;
// empty for 0.
QString GroupInWords(int group, const QString &one, const QString &few, const QString &many,
                     int gender);

// Roubles in digits, a hyphen and two kopeck digits: "1234-56"; "0-00" for zero.
QString FormatSum(double amount);
