#pragma once

#include <QChar>
#include <QString>

// Edit masks are kept in the notation the field definitions and the TAXPERIOD rows are
// written in: "mask;save literals;blank", for example "!99/99/0000;1;_", where 0 is a
// required digit, 9 an optional one, L/l a letter, A/a a letter or digit, C/c any
// character (upper case required, lower case optional), # a digit or sign, > and <
// upper and lower case, <> neither, \ a literal next character, / and : the date and
// time separators, and a leading ! keeps optional places as leading blanks.
// Qt's input masks use several of these letters in another meaning (9 is a required
// digit there, 0 an optional one), so this is the one place where the notation is
// read.
struct EditMask {
    QString inputMask;        // for QLineEdit::setInputMask; empty for no mask
    bool saveLiterals = true; // the stored value keeps the mask's literal characters
    QChar blank = u'_';       // the character shown in empty places
};

// Translates a mask of that notation. An empty text gives an empty mask.
EditMask translateEditMask(const QString &mask, QChar dateSeparator = u'/',
                           QChar timeSeparator = u':');

// The Qt input mask alone.
QString qtInputMask(const QString &mask);
