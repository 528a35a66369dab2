#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Small text and number routines shared by the whole program.

// Every character is one of "0123456789"; true for the empty text.
bool IsAllDigits(const QString &text);
// The digits, commas and minus signs of the text read as an integer; 0 when none are
// left. Throws ConversionError naming the text when the rest is not an integer ("1,2",
// "5-") or does not fit in 64 bits.
qint64 DigitsToInt(const QString &text);
// Removes the part again and again, searching from the beginning each time, until none
// is left ("aabb" without "ab" is ""). An empty part leaves the text as it is.
QString RemoveAll(const QString &text, const QString &part);
// Replaces the first occurrence again and again until none is left, so that occurrences
// the replacement creates go too ("aab", "ab" by "ba" gives "baa"). Where that would never
// end (the new part contains the old one, or the replacements keep creating occurrences
// beyond 10000 + 10 per character of the text), each occurrence of the original text is
// replaced once, left to right, instead. An empty old part leaves the text as it is.
QString ReplaceAll(const QString &text, const QString &oldPart, const QString &newPart);
// The fill character put in front until the text has the length.
QString PadLeft(const QString &text, int length, QChar fill);
// Empty when text is empty, else prefix + " " + text.
QString PrefixIfNotEmpty(const QString &prefix, const QString &text);
// first + separator + second when both are non-empty, else first + second.
QString JoinNonEmpty(const QString &first, const QString &second, const QString &separator);
// Rounded to that many decimal places (0 to 5; fewer count as 0, more as 5), a tie at the
// scaled value going to the even neighbour: 0.125 gives 0.12, the double 12.345 (just
// below the half) gives 12.34. NaN and infinities come back unchanged.
double RoundDigits(int digits, double value);
// The number as it was typed, rounded to that many decimal places (0 to 9): its shortest
// decimal text, the one that reads back as the same double, a digit of 5 or more beyond
// the places rounding away from zero ("12345.68" for 12345.675, held a hair below it).
// No exponent, a full stop, a minus sign unless the rounded number is zero; empty for NaN
// and infinities.
QString DecimalText(double value, int decimals);
// The decimal places of the number as it was typed, those of its shortest decimal text
// (3 for 1000.555, 0 for 5); -1 for NaN and infinities.
int DecimalPlaces(double value);
// The smaller; b when they are equal (or either is NaN).
double MinFloat(double a, double b);
// The program file the user starts: the running one, unless SetProgramFile named
// another; empty when neither is known (no application object).
QString ProgramFile();
// Names the program file a program runs for: the desktop program, started by the
// program file the user runs, keeps that file's workplace and settings.
void SetProgramFile(const QString &path);
// The folder of ProgramFile() with its trailing "/"; empty when it is not known.
QString ProgramFolder();
// The text as a message quotes it: whole when it has at most maxLength characters, else
// its first maxLength - 1 characters and "…" (a surrogate pair is not split).
QString ShortText(const QString &text, int maxLength = 60);
// Items for a message: all of them when there are at most shown, else the first shown
// and the count of the rest ("a, b, c и ещё 9 997"); each item as ShortText gives it.
QString ShortList(const QStringList &items, int shown = 3);
// Why writing the file at path failed, for a message: "На диске нет места" when the
// disk that holds it is full (the platform then often says "Unknown error", or nothing),
// else the platform's text.
QString WriteFailureReason(const QString &path, const QString &errorString);
