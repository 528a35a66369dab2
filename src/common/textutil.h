#pragma once

#include <QChar>
#include <QString>

// Small text and number routines shared by the whole program.

// Every character is one of "0123456789"; true for the empty text.
bool IsAllDigits(const QString &text);
// The digits, commas and minus signs of the text read as an integer; 0 when none are
// left. Throws ConversionError naming the text when the rest is not an integer.
qint64 DigitsToInt(const QString &text);
QString RemoveAll(const QString &text, const QString &part);
QString ReplaceAll(const QString &text, const QString &oldPart, const QString &newPart);
QString PadLeft(const QString &text, int length, QChar fill);
// Empty when text is empty, else prefix + " " + text.
QString PrefixIfNotEmpty(const QString &prefix, const QString &text);
// first + separator + second when both are non-empty, else first + second.
QString JoinNonEmpty(const QString &first, const QString &second, const QString &separator);
// Rounded to that many decimal places, a tie going to the even neighbour.
double RoundDigits(int digits, double value);
// The smaller; b when they are equal.
double MinFloat(double a, double b);
// The folder of the running program file with its trailing "/".
QString ProgramFolder();
