#pragma once

#include <QString>
#include <optional>

// The VAT line of a payment purpose. Its wording is data (the constants row): the
// lead-in followed by the amount when the VAT is not zero, a whole line when it is.
struct VatTexts {
    QString nds0;    // NDS0: the whole line for a VAT of zero
    QString ndsNot0; // NDSNOT0: the lead-in of the line, the amount follows after a space
};

// Index (from 0) of the first line of the purpose that begins with either text, -1 when
// none does. Lines are separated by CR LF, LF or CR; an empty text matches no line.
int NDSFound(const QString &purpose, const VatTexts &texts);
// The text of that line; empty when there is none.
QString VatLineOf(const QString &purpose, const VatTexts &texts);

// The rate text read as a number in the current locale's notation (a full stop is
// accepted too). Throws ConversionError naming the text when it is not a usable rate.
double ParseVatRate(const QString &rateText);
// The same reading without the error: nothing when the text is no usable rate.
std::optional<double> VatRateOf(const QString &rateText);

// The purpose with its VAT line for the amount at the rate: appended as the last line
// when there is none, else replacing the first one; with an empty rate the first VAT
// line is removed. The VAT is the amount less the amount without VAT, each rounded to
// kopecks (1000 at 20 gives 166-67); a VAT of zero writes the NDS0 text. Throws
// ConversionError (see ParseVatRate) and then no purpose is produced.
QString AddNDS(const QString &purpose, double amount, const QString &rateText,
               const VatTexts &texts);
