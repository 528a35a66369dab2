#pragma once

#include "print/form/printfill.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantMap>

// A filled payment order, the constants row, and the words of a PDF page with their
// places on the sheet in millimetres, read back with pdftotext -bbox.

QVariantMap SamplePaymentOrder();
QVariantMap SampleConstants(bool divideBankPlace, const QString &divider = QStringLiteral(", "));

struct PdfWord {
    QString text;
    QRectF mm; // on the sheet, from its top left corner
};

// Empty with a message in error when pdftotext fails. page: that page only (from 1).
QList<PdfWord> ReadPdfWords(const QString &pdfFile, QString *error, int page = 0);

// Writes the form to a PDF in dir and reads its words back; a failure ends the test.
QList<PdfWord> PrintedWords(const FilledPrintForm &form, const QString &dir);

// The words whose top left corner lies in the box of the band (band coordinates,
// margins added), in reading order, joined by spaces; lines joined by "\n".
QString TextInBandBox(const QList<PdfWord> &words, const MmRect &box);
QList<PdfWord> WordsInBandBox(const QList<PdfWord> &words, const MmRect &box);
